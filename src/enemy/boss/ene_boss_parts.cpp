// The boss's parts and the part list: building from the model's named nodes, the field
// objects that hold their hit points, lookups, positions, state tests and group requests.
// A part whose field object could not be made, or whose node is 0, is skipped by every
// per-frame step and never matches a lookup (logged once per part).
#include "enemy/object/ene_obj.h"
#include "enemy/boss/ene_boss_parts.h"

#include <algorithm>
#include <cstdio>

#include "base/log.h"
#include "base/log_levels.h"
#include "base/mtxstack.h"
#include "enemy/boss/ene_boss.h"
#include "enemy/ene_data.h"
#include "enemy/ene_manager.h"
#include "base/enemy_id_fields.h"
#include "model/scnobj.h"
#include "sound/sound.h"
#include "model/colworld.h"

namespace {

// Builds the boss's parts from the named nodes of its model and answers questions about them. For
// each node found, a part is filled from the kind table, given a field object that holds its hit
// points, and then given a model and, for some kinds, a collision sphere; the field object comes
// first because its key becomes the part's id and the sphere's owner. Parts whose field object
// could not be made can be attached later by ene_parts_attach_field_objects. The open, close and
// repair requests only set state bits on the parts. The list owns its parts, and
// ene_part_list_free deletes them with it.
struct KindRow {
    const char* format;
    int hp_param;   // -1: fixed hit points below
    int hp_fixed;
    int damage_param;   // -1: 0
    uint32_t model, model_variant;
    Vec3 offset;
    float radius;
};
// Indexed by part kind, so the row order is fixed: the kind tests in this file (2 for guarded, 5
// for sub-core) rely on it. Each format takes the part's index plus one.
constexpr KindRow kKinds[6] = {
    {"WEP_A_%02d_01", 10, 0, 15, 0x2800100u, 0x2801c00u, {0, 0, -3.1f}, 2.5f},
    {"WEP_B_%02d_01", 9, 0, 14, 0x2800200u, 0x2801d00u, {0, 17.0f, -15.0f}, 9.0f},
    {"WEP_C_%02d_01", -1, 14000, -1, 0x600a00u, 0x600a00u, {0, 2.0f, 0}, 1.5f},
    {"WEP_D_%02d_01", 11, 0, 16, 0x2800c00u, 0x2802300u, {0, 0, -1.4f}, 3.6f},
    {"WEP_E_%02d_01", 12, 0, 17, 0x2800d00u, 0x2802400u, {0, -5.3f, -5.7f}, 13.5f},
    {"SUBCR%02d", 13, 0, -1, 0x2800b00u, 0x2802200u, {0, -1.44f, 1.8f}, 3.2f},
};
constexpr int kTableA[20] = {0, 0, 1, 2, 2, 2, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr int kTableB[4] = {0, 1, 2, 1};
// Shared by kinds 4 and 5, so parts of both kinds with the same index get the same link; index 0
// gives 2 for either.
constexpr int kLinks[4] = {2, 0, 1, 3};

bool usable(const BossPart& p) { return p.key >= 0 && p.node != 0; }

bool world_matrix(uint32_t object, Mat4& out) {
    const OsoNode* n = object ? oso_get_node_matrix(0, object) : nullptr;
    if (!n) return false;
    out = n->world;
    return true;
}

Vec3 transform(const Mat4& m, const Vec3& v) {
    // The matrix is stored by rows with the translation in elements 3, 7 and 11, the same elements
    // the position getters read.
    return Vec3{m.m[0] * v.x + m.m[1] * v.y + m.m[2] * v.z + m.m[3], m.m[4] * v.x + m.m[5] * v.y + m.m[6] * v.z + m.m[7],
                m.m[8] * v.x + m.m[9] * v.y + m.m[10] * v.z + m.m[11]};
}

bool request_reaches(BossPartList* list, const BossPart& p, int counter) {
    // Both conditions must hold: the counter has reached the part's threshold, and enough
    // sub-cores are lost. A part with a need of 2 ignores requests while only one sub-core is
    // gone.
    return counter >= p.phase_threshold && ene_count_lost_subcores(list) >= p.subcore_need;
}

void setup_model(BossPart& p) {
    // Needs the key already set, so the field object has to be requested before this runs.
    p.id = p.key;
    const KindRow& k = kKinds[p.kind];
    p.shape_offset = k.offset;
    p.radius = k.radius;
    if (p.kind == 0 || p.kind == 3) p.flags |= BOSS_PF_HIDE_CLOSED;
    if (p.kind == 2) p.flags |= BOSS_PF_GUARDED | BOSS_PF_ALWAYS_COLLIDE;
    if (p.kind == 5) p.flags |= BOSS_PF_SUBCORE;
    // The zeros are what remains if the node cannot be read, because ene_part_node_transform then
    // leaves its outputs untouched.
    Vec3 pos{0, 0, 0}, rot{0, 0, 0};
    ene_part_node_transform(p, &rot, &pos);
    OsoDesc d;
    d.id = ene_is_variant_rule() ? k.model_variant : k.model;
    d.pos = pos;
    d.rot = rot;
    p.object = oso_pool_ready() ? oso_create_desc(d) : 0;
    if (p.object) {
        oso_play_motion("default0", p.object, 0.0f);
        if (p.motion_state == 1) {
            oso_play_motion("close0", p.object, 0.0f);
            p.flags |= BOSS_PF_HELD_CLOSED;
        }
    }
    // Guns and sub-cores take shots on a sphere about the shape offset, owned by the part's
    // field object, so a bullet's hit reaches that object's hit points.
    if (p.object && (p.kind == 0 || p.kind == 3 || p.kind == 5))
        if (ColBody** slot = oso_get_collision_slot(p.object)) {
            colbody_create(slot, p.shape_offset.x, p.shape_offset.y, p.shape_offset.z, p.radius, 1032u);
            // The new body is placed at once from the node's transform, the same one the model was
            // created with.
            colbody_set_matrix(&pos, &rot, slot);
            colbody_set_owner(slot, uint32_t(p.key));
        }
}

}  // namespace

// Refused while the field-object task is not up yet: the boss update attaches it later.
int ene_part_make_plant(bool authority, BossPart& p) {
    constexpr int kSubcoreFallMessage = 26;
    // Kind times 32 plus index gives each part its own number as long as the index stays below 32,
    // the limit ene_parts_build keeps: kind 5, index 1 is 161.
    return ene_boss_plant_create(6, p.kind * 32 + p.index, p.team, p.hit_points, authority, ene_get_param(27),
                                 p.kind == 5 ? kSubcoreFallMessage : -1);
}

void ene_part_ref_clear(BossPartRef& r) { r = BossPartRef(); }

int ene_part_threshold(int kind, int index) {
    if (kind == 0 && index >= 0 && index < 20) return kTableA[index];
    if (kind == 1 && index >= 0 && index < 4) return kTableB[index];
    return 0;
}

int ene_part_link(int kind, int index) {
    return (kind == 4 || kind == 5) && index >= 0 && index < 4 ? kLinks[index] : -1;
}

BossPartList* ene_part_list_create() { return new BossPartList(); }

void ene_part_release(BossPart& p) {
    ene_sound_release(p.loop_sound);
    p.damage_effect = nullptr;
    if (p.object) oso_destroy(&p.object);
    p.object = 0;
}

void ene_part_list_free(BossPartList* list) {
    if (!list) return;
    // Each part is released before it is deleted, since its sound and scene object are reached
    // only through it.
    for (BossPart* p : list->parts) {
        ene_part_release(*p);
        delete p;
    }
    delete list;
}

bool ene_part_add(int index, BossPartList* list, int kind, uint32_t boss_object, int team, uint32_t boss_handle,
                  float hit_divisor, int need) {
    (void)boss_handle;
    if (!list || kind < 0 || kind > 5 || index < 0) return false;
    char name[50];
    // Node names count from 1, so kind 0, index 0 looks for "WEP_A_01_01".
    std::snprintf(name, sizeof name, kKinds[kind].format, index + 1);
    const int node = oso_find_node(boss_object, name);
    // False means the model has no such node, and ene_parts_build takes it as the end of that
    // kind.
    if (node <= 0) return false;
    // A part that already exists counts as success, so a repeated build goes on to the next index
    // without adding a second copy.
    if (ene_find_part_slot(list, kind, index)) return true;
    auto* p = new BossPart();
    const KindRow& k = kKinds[kind];
    p->kind = kind;
    p->index = index;
    p->team = team;
    p->boss_object = boss_object;
    p->node = node;
    const float hp = k.hp_param >= 0 ? ene_get_param(k.hp_param) : float(k.hp_fixed);
    // A divisor of zero or less leaves the table value whole; otherwise 14000 with a divisor of 4
    // gives 3500. This must be set before the field object is made, which takes its hit points
    // from here.
    p->hit_points = hit_divisor > 0 ? int(hp / hit_divisor) : int(hp);
    p->boss_damage = k.damage_param >= 0 ? int(ene_get_param(k.damage_param)) : 0;
    p->phase_threshold = ene_part_threshold(kind, index);
    p->link = ene_part_link(kind, index);
    p->subcore_need = need;
    if (kind == 2) p->state_bits |= BOSS_PS_KIND2;
    if (kind == 5) p->state_bits |= BOSS_PS_SUBCORE;
    list->parts.push_back(p);
    // Attach: the field object, then the model.
    const bool authority = ene_is_master();
    if (authority) p->state_bits |= BOSS_PS_AUTHORITY;
    p->key = ene_part_make_plant(authority, *p);
    if (authority) p->refresh_timer = 3.0f * 60.0f;
    float hp_now = 0, hp_max = 0;
    // Falls back to 0 when there is no field object or its life cannot be read; the test on the
    // maximum also prevents a division by zero.
    p->prev_hit_ratio = p->key >= 0 && ene_boss_plant_life(p->key, hp_now, hp_max) && hp_max > 0 ? hp_now / hp_max : 0.0f;
    p->phase = 3;
    setup_model(*p);
    log_print(LOG_SEV_NOTICE, "enemy: boss part %d/%d: %d hit points\n", kind, index, p->hit_points);
    return true;
}

int ene_parts_attach_field_objects(BossPartList* list, float hit_divisor, bool share, bool authority) {
    if (!list) return 0;
    int missing = 0;
    for (BossPart* p : list->parts) {
        if (p->node == 0) continue;
        if (share && hit_divisor > 0) {
            const KindRow& k = kKinds[p->kind];
            // Starts again from the table value, not from the part's current hit points, so
            // repeated calls with a new divisor do not divide twice.
            const float hp = k.hp_param >= 0 ? ene_get_param(k.hp_param) : float(k.hp_fixed);
            p->hit_points = int(hp / hit_divisor);
        }
        // With share set, parts that already have a field object go on to the create call too, so
        // that the new hit points are passed along; the part then keeps its old key.
        if (p->key >= 0 && !share) continue;
        const int key = ene_part_make_plant(authority, *p);
        if (key < 0) {
            ++missing;
            continue;
        }
        if (p->key >= 0) continue;
        // Key and id change together, because lookups and hit lists use the id while damage goes
        // by the key.
        p->key = p->id = key;
        if (authority) p->state_bits |= BOSS_PS_AUTHORITY, p->refresh_timer = 3.0f * 60.0f;
        p->prev_hit_ratio = 1.0f;
        // The collision sphere was created with the old negative key as its owner. Without the new
        // owner, a shot on the sphere would not lead to this field object.
        if (ColBody** slot = p->object ? oso_get_collision_slot(p->object) : nullptr; slot && *slot)
            colbody_set_owner(slot, uint32_t(key));
    }
    return missing;
}

bool ene_parts_build(BossPartList* list, uint32_t boss_object, int team, uint32_t boss_handle, float hit_divisor,
                     uint32_t subcore_mask) {
    if (!list || !boss_object) return false;
    for (int kind = 0; kind <= 5; ++kind)
        for (int i = 0; i < 32; ++i) {
            // A set bit makes that sub-core wait for two lost ones: with a mask of 5, indexes 0
            // and 2 get a need of 2 and the others 0.
            const int need = kind == 5 && (subcore_mask >> i & 1u) ? 2 : 0;
            // The first missing number ends the kind, so nodes must be numbered without gaps: with
            // 01, 02 and 04 in the model, 04 is never built.
            if (!ene_part_add(i, list, kind, boss_object, team, boss_handle, hit_divisor, need)) break;
        }
    return true;
}

BossPart* ene_find_boss(BossPartList* list, int key) {
    if (!list || key < 0) return nullptr;
    for (BossPart* p : list->parts)
        if (p->key == key && usable(*p)) return p;
    return nullptr;
}

void ene_get_boss(int key, BossPart** out) {
    if (!out) return;
    // With no boss the output is set to null, so the caller never keeps an old pointer.
    BossRecord* b = ene_boss();
    *out = b ? ene_find_boss(b->parts, key) : nullptr;
}

BossPart* ene_next_boss_part(BossPartList* list, const BossPart* part) {
    if (!list || !part) return nullptr;
    auto it = std::find(list->parts.begin(), list->parts.end(), part);
    // The end is tested before the step, because an iterator at the end must not be advanced; a
    // part not in the list and the last part both give null.
    if (it == list->parts.end() || ++it == list->parts.end()) return nullptr;
    return *it;
}

BossPart* ene_find_part_slot(BossPartList* list, int kind, int index) {
    if (!list) return nullptr;
    for (BossPart* p : list->parts)
        if (p->kind == kind && p->index == index) return p;
    return nullptr;
}

int ene_count_lost_subcores(BossPartList* list) {
    if (!list) return 0;
    int n = 0;
    for (const BossPart* p : list->parts) {
        if (p->kind != 5) continue;
        float hp = 0, mx = 0;
        // A sub-core without a field object, or whose life cannot be read, counts as lost as well,
        // so it cannot hold back parts that wait for lost sub-cores.
        if (p->key < 0 || !ene_boss_plant_life(p->key, hp, mx) || hp <= 0) ++n;
    }
    return n;
}

bool ene_part_get_matrix(const BossPart& p, Mat4& out) { return world_matrix(p.object, out); }

bool ene_part_get_position(const BossPart& p, Vec3& out) {
    Mat4 m;
    if (!world_matrix(p.object, m)) return false;
    out = Vec3{m.m[3], m.m[7], m.m[11]};
    return true;
}

bool ene_part_get_center(const BossPart& p, Vec3& out) {
    Mat4 m;
    if (!world_matrix(p.object, m)) return false;
    out = transform(m, p.shape_offset);
    return true;
}

bool ene_part_get_base(const BossPart& p, Vec3& out) {
    Mat4 m;
    if (!world_matrix(p.object, m)) return false;
    // One radius further back along the part's own z axis than the centre: kind 0 has an offset of
    // -3.1 and a radius of 2.5, so its base lies at -5.6.
    out = transform(m, Vec3{p.shape_offset.x, p.shape_offset.y, p.shape_offset.z - p.radius});
    return true;
}

bool ene_part_get_aim_point(const BossPart& p, int kind, Vec3& out) {
    switch (kind) {
    case 1: return ene_part_get_center(p, out);
    case 3:
        if (!ene_part_get_center(p, out)) return false;
        // The lift is along world y, after the transform, so it does not tilt with the part.
        out.y += 2.0f;
        return true;
    case 5: return ene_part_get_base(p, out);
    default: return ene_part_get_position(p, out);
    }
}

void ene_part_node_transform(const BossPart& p, Vec3* rot, Vec3* pos) {
    const OsoNode* n = p.node && p.boss_object ? oso_get_node_matrix(p.node, p.boss_object) : nullptr;
    if (!n) return;
    if (pos) *pos = Vec3{n->world.m[3], n->world.m[7], n->world.m[11]};
    if (rot) mtx_get_euler_zyx(&n->world, rot);
}

bool ene_part_is_inactive(const BossPart& p) {
    const BossRecord* b = ene_boss();
    // Only motion state 1 counts as inactive here, while ene_part_is_threat demands state 0. A
    // part in another state is therefore neither inactive nor a threat.
    return !b || !(b->flags & BOSS_F_TARGETABLE) || p.motion_state == 1 || (p.flags & BOSS_PF_HIDDEN);
}

bool ene_part_is_threat(const BossPart& p) {
    const BossRecord* b = ene_boss();
    if (!b || !(b->flags & BOSS_F_TARGETABLE) || (p.flags & BOSS_PF_HIDDEN) || p.motion_state != 0 || p.kind == 2)
        return false;
    float hp = 0, mx = 0;
    return usable(p) && ene_boss_plant_life(p.key, hp, mx) && hp > 0;
}

void ene_parts_request_repair(BossPartList* list, int counter) {
    if (!list) return;
    // Repair clears both other requests, while an open request clears only close. A repair
    // followed by an open leaves both bits set.
    for (BossPart* p : list->parts)
        if (request_reaches(list, *p, counter)) p->state_bits = (p->state_bits & ~(BOSS_PS_CLOSE | BOSS_PS_OPEN)) | BOSS_PS_REPAIR;
}

void ene_parts_request_open(BossPartList* list, int counter) {
    if (!list) return;
    for (BossPart* p : list->parts)
        if (request_reaches(list, *p, counter)) p->state_bits = (p->state_bits & ~BOSS_PS_CLOSE) | BOSS_PS_OPEN;
}

void ene_parts_close_all(BossPartList* list) {
    if (!list) return;
    // Kind 2 parts are passed over and keep the requests they have; on the others, close cancels a
    // waiting open or repair.
    for (BossPart* p : list->parts)
        if (!(p->state_bits & BOSS_PS_KIND2))
            p->state_bits = (p->state_bits & ~(BOSS_PS_OPEN | BOSS_PS_REPAIR)) | BOSS_PS_CLOSE;
}

void ene_parts_set_hidden(BossPartList* list, bool hidden) {
    if (!list) return;
    // Only the flag changes, not the model. The flag alone makes the part shut to damage,
    // inactive, and no threat.
    for (BossPart* p : list->parts) p->flags = hidden ? (p->flags | BOSS_PF_HIDDEN) : (p->flags & ~BOSS_PF_HIDDEN);
}

void ene_parts_set_placement(BossPartList* list, const OsoFade* fade) {
    if (!list) return;
    for (BossPart* p : list->parts)
        if (p->object) oso_set_fade(p->object, fade);
}
