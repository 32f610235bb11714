// The item's own weapon: its arms unit (made at placement from the definition's arms id,
// destroyed with the item), the node callbacks the unit aims and fires through, firing at a
// target; the placing weapon's muzzle flash and the portable turret's blocked-gun test;
// robot contact by the robot's collision spheres; bullet hits handed to the kind's handler;
// the collision-query set-up of an item's own queries; the stuck object's details.
#include <algorithm>
#include <cmath>

#include "arms/arms.h"
#include "arms/arms_held.h"
#include "arms/armstable.h"
#include "field/objaccess.h"
#include "effect/effect.h"
#include "field/item_internal.h"
#include "model/scnobj.h"
#include "player/player.h"
#include "model/colworld.h"

using namespace item_detail;

namespace {

ItemBulletHook g_bullet_hooks[ITEM_KIND_COUNT] = {};

ArmsUnit** unit_slot(ItemWork& it) { return reinterpret_cast<ArmsUnit**>(&it.arms); }

// One callback per preset table; the user word is the item key.
bool node_cb(int table, uint32_t key, uint8_t index, Mat4* out) {
    ItemWork* it = item_get(key);
    if (!it || !out) return false;
    if (item_bombing_point(*it, *out)) return true;
    if (it->model && oso_get_preset_node(table, out, 0, nullptr, it->model)) return true;
    // Table 1 falls back to table 0's node.
    if (table == 1 && it->model && oso_get_preset_node(0, out, 0, nullptr, it->model)) return true;
    (void)index;
    item_muzzle_matrix(*it, *out);
    return true;
}
bool node_cb_a(uint32_t key, uint8_t index, Mat4* out) { return node_cb(0, key, index, out); }
bool node_cb_b(uint32_t key, uint8_t index, Mat4* out) { return node_cb(1, key, index, out); }
bool node_cb_c(uint32_t key, uint8_t index, Mat4* out) { return node_cb(2, key, index, out); }

}  // namespace

void item_muzzle_matrix(const ItemWork& it, Mat4& out) {
    out = it.matrix;
    // One unit along the item's own z axis.
    out.m[3] += it.matrix.m[2];
    out.m[7] += it.matrix.m[6];
    out.m[11] += it.matrix.m[10];
}

bool item_node_cb_a(uint32_t key, int index, Mat4* out) { return node_cb_a(key, uint8_t(index), out); }
bool item_node_cb_b(uint32_t key, int index, Mat4* out) { return node_cb_b(key, uint8_t(index), out); }
bool item_node_cb_c(uint32_t key, int index, Mat4* out) { return node_cb_c(key, uint8_t(index), out); }

bool item_arms_setup(ItemWork& it) {
    if (!it.def || it.def->arms_id == 1011 || it.def->arms_id < 0 || it.def->arms_id >= ARMS_COUNT) return false;
    ArmsUnit** slot = unit_slot(it);
    if (*slot) return true;
    if (!arms_unit_create(slot, it.owner) || !*slot) return false;
    ArmsLoadout lo;
    lo.arms[0] = it.def->arms_id;
    lo.count = 1;
    arms_unit_setup_loadout(slot, lo, true);
    arms_unit_set_owner_id(slot, it.key);
    MuzzleRef mz;
    mz.user = it.key;
    mz.cb[0] = node_cb_a;
    mz.cb[1] = node_cb_b;
    mz.cb[2] = node_cb_c;
    arms_unit_set_muzzle(0, mz, slot);
    return true;
}

void item_arms_release(ItemWork& it) {
    ArmsUnit** slot = unit_slot(it);
    // A unit is only handed back while the arms task still holds it (its list goes with it).
    if (*slot && arms_unit_held(*slot)) arms_unit_destroy(slot);
    it.arms = nullptr;
}

bool item_fire_gun(const ItemRefPair& ref, uint32_t target) {
    if (!item_ref_valid(ref, ITEM_KEY_NONE) || !ref.record->arms) return false;
    ItemWork& it = *ref.record;
    Vec3 dir{};
    if (!item_get_gun_dir(ref, dir)) return false;
    TargetSet targets;
    target_set_init(targets);
    if (target < 0xF0000000u) {
        targets.handles[0] = target;
        targets.count = 1;
    }
    const bool fired = arms_unit_fire_at(**unit_slot(it), true, dir, targets);
    it.flags |= IF_FIRED;
    return fired;
}

void item_muzzle_flash(const void* source, const ItemWork& it, bool alt) {
    if (!it.def) return;
    EfcMuzzleflashArgs a;
    const auto* at = static_cast<const EfcAttach*>(source);
    if (at && at->callback) a.attach = *at;
    a.spawn_group = alt ? 3 : 2;
    a.arms = it.def->arms_id;
    a.pos = it.pos;
    a.dir = it.dir;
    a.owner = it.key;
    a.player = it.owner;
    efc_spawn_muzzleflash(a);
}

bool item_gun_blocked(const ItemWork& it) {
    if (!it.def || it.def->arms_id != 561 || !colworld()) return false;
    Mat4 m;
    if (!it.model || !oso_get_preset_node(0, &m, 0, nullptr, it.model)) return false;
    const Vec3 from{m.m[3], m.m[7], m.m[11]};
    const Vec3 to{it.pos.x, it.pos.y + 1.5f, it.pos.z};
    const int team = team_of(it.owner);
    colquery_set_masks(team == 0 ? 0x2000u : team == 1 ? 0x4000u : 0u);
    ColIgnoreList l;
    l.items[l.count++] = {it.key, 0};
    colquery_set_ignore_list(&l);
    const bool blocked = colquery_line_any({from, 0.0f, to});
    colquery_set_ignore_list(nullptr);
    return blocked;
}

void item_query_setup(uint32_t skip, uint32_t include, uint32_t mode) {
    (void)mode;
    colquery_set_masks(0x20u);
    // The skip bits name object kinds (bit n: handle kind n) the query passes over.
    colquery_set_default_flags(include, ~skip & 0x1FFFu);
}

void item_query_reset() {
    colquery_set_default_flags(0, 0);
    colquery_set_ignore_list(nullptr);
}

bool item_hit_callback(const float sphere[4], ItemContact& contact) {
    if (!sphere || !contact.item) return false;
    float d2 = 0;
    if (!item_hit_test({sphere[0], sphere[1], sphere[2]}, sphere[3], contact.item->pos, *contact.item, 0, &d2, nullptr,
                       contact.player))
        return false;
    contact.hit = true;
    contact.distance2 = d2;
    return true;
}

bool item_robot_touch(const ItemRefPair& ref, int player) {
    if (!item_ref_valid(ref, ITEM_KEY_NONE) || player < 0 || player >= 24) return false;
    ItemWork& it = *ref.record;
    if (it.age < it.def->arm_delay * 60.0f || (it.touched_mask & (1u << player))) return false;
    if ((it.target_bits & 4u) && !friendly_fire() && team_of(it.owner) == team_of(player)) return false;
    // The robot's body: the spheres of its collision body in the world.
    ColBody* b = nullptr;
    if (!colworld_first_body(&b)) return false;
    const uint32_t robot = obj_handle_make(0, uint32_t(player));
    ItemContact c;
    c.item = &it;
    c.player = player;
    for (; b; b = b->next) {
        if (b->owner != robot) continue;
        for (int i = 0; i < int(b->shapes.size()); ++i) {
            Sphere s{};
            if (!colbody_shape_sphere(b, i, &s)) continue;
            const float sp[4] = {s.x, s.y, s.z, s.r};
            if (item_hit_callback(sp, c)) return true;
        }
    }
    return false;
}

bool item_get_attach_info(uint32_t key, ItemAttachInfo& out) {
    out = ItemAttachInfo{};
    ItemWork* it = item_get(key);
    if (!it || (it->def->flags & ITEM_DEF_NEVER_STICKS) || it->attach >= 0xF0000000u) return false;
    out.handle = it->attach;
    out.part = it->attach_part;
    out.team = obj_handle_team(it->attach);
    out.alive = obj_handle_is_alive(it->attach);
    return obj_handle_position(it->attach, &out.pos);
}

void item_kind_set_bullet_hook(int kind, ItemBulletHook hook) {
    if (kind >= 0 && kind < ITEM_KIND_COUNT) g_bullet_hooks[kind] = hook;
}

bool item_on_bullet_hit(const void* bullet, uint32_t key) {
    ItemWork* it = item_get(key);
    if (!it || !(it->flags & IF_LIVE)) return false;
    const bool handled = (it->kind == 13 && it->def->arms_id != 703) || it->kind == 19;
    if (!handled || it->kind < 0 || it->kind >= ITEM_KIND_COUNT || !g_bullet_hooks[it->kind]) return false;
    g_bullet_hooks[it->kind](*it, bullet);
    return true;
}
