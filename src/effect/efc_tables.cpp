// The shared effect tables. The arms effect rows are built once from a few families of
// our own values (a table source, not a file: the rows point at shared entry lists);
// the surface rows, flash and size tables are fixed.
#include "effect/efc_tables.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "arms/armsparam.h"
#include "arms/armstable.h"
#include "base/objhandle.h"
#include "effect/emitter.h"
#include "effect/efc_callbacks.h"
#include "effect/locator.h"
#include "model/robmodel.h"
#include "model/scnobj.h"
#include "player/player.h"
#include "model/fldcol.h"

namespace {

constexpr uint32_t LIQUID = 0x20, LIQUID2 = 0x20000;

// Entry lists {kind, flag bits, key, value, scaled}. Look key 0 asks for kind 1: the last
// ordinary entry of each list is of kind 1, after the surface-specific ones.
const EfcListEntry kMarksStd[] = {{9, LIQUID | LIQUID2, 0, 0, 0},
                                  {9, 0x800, 0, 0, 0},
                                  {1, 0, 0, 2, 1},
                                  {0, EFC_LIST_END, 0, 0, 0}};
const EfcListEntry kMarksBlast[] = {{9, LIQUID | LIQUID2, 0, 0, 0},
                                    {1, 0, 0, 9, 1},
                                    {0, EFC_LIST_END, 0, 0, 0}};
const EfcListEntry kMarksNone[] = {{0, EFC_LIST_END, 0, 0, 0}};
// Emitter lists: water and other liquids first, then the ordinary burst.
const EfcListEntry kBurstStd[] = {{9, LIQUID, 0, 3, 0},
                                  {9, LIQUID2, 0, 11, 0},
                                  {1, 0, 0, 20, 1},
                                  {0, EFC_LIST_END, 0, 20, 0}};
const EfcListEntry kBurstBlast[] = {{9, LIQUID, 0, 3, 1},
                                    {9, LIQUID2, 0, 11, 1},
                                    {1, 0, 0, 22, 1},
                                    {0, EFC_LIST_END, 0, 22, 0}};
const EfcListEntry kSparks[] = {{9, LIQUID | LIQUID2, 0, 0, 0}, {1, 0, 0, 21, 0}, {0, EFC_LIST_END, 0, 0, 0}};
const EfcListEntry kSplash[] = {{9, LIQUID, 0, 3, 0}, {9, LIQUID2, 0, 11, 0}, {1, 0, 0, 23, 1},
                                {0, EFC_LIST_END, 0, 0, 0}};
const EfcListEntry kSplashLiquidOnly[] = {{9, LIQUID, 0, 3, 0}, {9, LIQUID2, 0, 11, 0}, {0, EFC_LIST_END, 0, 0, 0}};

const EfcVariant kBeamColours[3] = {{40, 41, 42, 1, 0, 0}, {43, 44, 45, 2, 46, 47}, {48, 49, 0, 3, 0, 0}};

EfcArmsRow g_rows[EFC_ARMS_ROWS];
bool g_rows_built = false;

EfcArmsRow row_base(int id) {
    EfcArmsRow r{};
    r.arms = id;
    r.flags = 0;
    r.scale = 1.0f;
    r.scale2 = 1.0f;
    r.list[0] = kMarksStd;
    r.list[1] = kBurstStd;
    r.list[2] = kSparks;
    r.list[3] = kSplashLiquidOnly;
    r.muzzle = 30;
    r.kind = 0;
    r.param = 0;
    r.chance = 1;
    r.shot = 0;
    r.delayed = 936;
    r.bullet = 31;
    r.shock = 52;
    r.node22 = 0;
    r.variants = nullptr;
    r.carried = 0;
    return r;
}

// Families of the arms by id range; the demo arms sit at the start of the table.
void build_rows() {
    for (int id = 0; id < EFC_ARMS_ROWS; ++id) {
        EfcArmsRow r = row_base(id);
        switch (id % 8) {
        case 0:  // guns: cartridge cases, liquid probe; every other gun never has the delayed case
            r.flags = EFC_ROW_LIQUID_PROBE;
            r.kind = 1;
            r.param = 32;
            r.chance = (id / 8) % 2 ? 0 : 1;
            r.shot = 3;
            break;
        case 1:  // cannons: blast marks and splash, impact object with sound
            r.flags = EFC_ROW_LIQUID_PROBE | EFC_ROW_OBJECT_SOUND;
            r.scale = 1.5f;
            r.scale2 = 2.0f;
            r.list[0] = kMarksBlast;
            r.list[1] = kBurstBlast;
            r.list[3] = kSplash;
            r.object = 0x300000;  // impact objects: file 3, descriptions 0 and 1
            break;
        case 2:  // beams: colour columns, node emitters and lights, soft end
            r.flags = EFC_ROW_SOFT_END | EFC_ROW_NODE_EMITTERS | EFC_ROW_NODE_LIGHTS | EFC_ROW_ARMS_GLOW;
            r.variants = kBeamColours;
            r.kind = 3;
            r.param = 33;
            break;
        case 3:  // launchers: attached shock wave, no culls on the bullet
            r.flags = EFC_ROW_NO_CULLS | EFC_ROW_BLAST_GATE;
            r.kind = 2;
            r.param = 34;
            r.list[3] = kSplash;
            r.object2 = 0x300100;
            r.carried = 35;
            break;
        case 4:  // melee: refused by the attack streak when the blade has its own
            r.flags = EFC_ROW_MELEE_REFUSED;
            r.list[0] = kMarksNone;
            break;
        case 5:  // sticking charges: impact object without sound
            r.flags = EFC_ROW_OBJECT;
            r.object = 0x300100;
            r.kind = 4;
            r.param = 36;
            break;
        case 6:  // robot-hit override
            r.kind = 5;
            r.param = 37;
            r.flash_object = 0x300200;
            break;
        default:
            break;
        }
        g_rows[id] = r;
    }
    // The two sign arms leave a sign object (file 3, description 2) where they hit.
    g_rows[644].object2 = g_rows[645].object2 = 0x300200;
    // No arms: no look at all beyond the ordinary burst.
    g_rows[EFC_ARMS_NONE].list[0] = kMarksNone;
    g_rows[EFC_ARMS_NONE].muzzle = 0;
    g_rows[EFC_ARMS_NONE].bullet = 0;
    g_rows_built = true;
}

int clamp_id(int id) { return std::clamp(id, 0, EFC_ARMS_ROWS - 1); }
int clamp_col(int c) { return std::clamp(c, 0, 2); }

// The list's first entry matching kind n (1 for 0), key k (17 / 18 for material 0 by the
// attribute) or sharing a flag bit with the attribute; the terminator when none does.
const EfcListEntry& list_match(const EfcListEntry* list, int n, int k, uint32_t f) {
    static const EfcListEntry kEnd{0, EFC_LIST_END, 0, 0, 0};
    if (!list) return kEnd;
    const int kind = n == 0 ? 1 : n;
    const int key = k != 0 ? k : (f == 0 ? 17 : 18);
    for (int i = 0; i < 64; ++i) {
        const EfcListEntry& e = list[i];
        if (e.flags == EFC_LIST_END) return e;
        if (e.kind == kind || e.key == key || (e.flags & f)) return e;
    }
    return kEnd;
}

const int32_t kSurfaceRows[9][20] = {
    {0, 0, 0, 0, 0, 110, 114, 115, 115},     {0, 0, 0, 0, 0, 110, 111, 112, 113},
    {0, 0, 0, 0, 0, 110, 111, 112, 113},     {0, 0, 0, 0, 0, 110, 111, 112, 113},
    {0, 0, 0, 0, 0, 110, 1064, 1065, 1065}, {0, 0, 0, 0, 0, 110, 1066, 1067, 1067},
    {0, 0, 0, 0, 0, 110, 116, 117, 117},     {0, 0, 0, 0, 0, 110, 1539, 1540, 1540},
    {0, 0, 0, 0, 0, 110, 111, 112, 113},
};

const EfcFlashEntry kFlash[2][4] = {{{1572, 0, 0}, {1573, 0, 0}, {1574, 1576, 0}, {0, 1575, 0}},
                                    {{1571, 0, 0}, {1571, 0, 0x301C00}, {1571, 0, 0x301C00}, {0, 0, 0x301C00}}};

float record_word_float(const ArmsRecord& r, int word) {
    float f;
    std::memcpy(&f, r.raw + word * 4, 4);
    return std::isfinite(f) ? f : 1.0f;
}

}  // namespace

const EfcArmsRow& efc_arms_row(int arms_id) {
    if (!g_rows_built) build_rows();
    return g_rows[clamp_id(arms_id)];
}

namespace {
const EfcVariant* variant_of(int arms_id, int column) {
    const EfcArmsRow& r = efc_arms_row(arms_id);
    return r.variants ? &r.variants[clamp_col(column)] : nullptr;
}
}  // namespace

int efc_arms_muzzle_emitter(int arms_id, int column) {
    const EfcVariant* v = variant_of(arms_id, column);
    return v && v->muzzle ? v->muzzle : efc_arms_row(arms_id).muzzle;
}
int efc_arms_bullet_emitter(int arms_id, int column) {
    const EfcVariant* v = variant_of(arms_id, column);
    return v && v->bullet ? v->bullet : efc_arms_row(arms_id).bullet;
}
int efc_arms_row_value(int arms_id, int column) {
    const EfcVariant* v = variant_of(arms_id, column);
    return v ? v->row_value : 0;
}
int efc_lookup_row_param(int arms_id) { return efc_arms_row(arms_id < 0 ? 0 : arms_id).param; }
int efc_arms_extra_value(int arms_id, int column) {
    const EfcVariant* v = variant_of(arms_id, column);
    return v && v->extra ? v->extra : efc_arms_row(arms_id).param;
}
int efc_arms_node22_emitter(int arms_id, int column) {
    const EfcVariant* v = variant_of(arms_id, column);
    return v && v->node22 ? v->node22 : efc_arms_row(arms_id).node22;
}

void efc_impact_look(int arms_id, uint32_t attr, ImpactLook* out, int kind_value, int key_value, int column) {
    if (!out) return;
    const EfcArmsRow& r = efc_arms_row(arms_id);
    ImpactLook l;
    l.scale = r.scale;
    const EfcListEntry& a = list_match(r.list[0], kind_value, key_value, attr);
    l.mark = a.value;
    l.mark_size = a.scaled ? r.scale2 * r.scale : r.scale2;
    const EfcListEntry& b = list_match(r.list[1], kind_value, key_value, attr);
    l.emitter_b = b.value;
    l.rate_b = b.scaled ? r.scale : 1.0f;
    const EfcListEntry& c = list_match(r.list[2], kind_value, key_value, attr);
    l.emitter_c = c.value;
    l.rate_c = c.scaled ? r.scale : 1.0f;
    const EfcListEntry& d = list_match(r.list[3], kind_value, key_value, attr);
    l.emitter_d = d.value;
    l.rate_d = d.scaled ? r.scale : 1.0f;
    if (d.flags == EFC_LIST_END) {
        const EfcVariant* v = variant_of(arms_id, column);
        if (v && v->list_d) l.emitter_d = v->list_d;
    }
    *out = l;
}

int efc_arms_mark_group(int arms_id, int material, uint32_t attr) {
    return list_match(efc_arms_row(arms_id).list[0], 1, material, attr).value;
}

int efc_surface_class(uint32_t a, int m, int liquid) {
    if (a & 0x20) return 0;
    if ((a & 0x20000) || liquid == 2) return 6;
    if (m == 25) return 7;
    if (a & 0x290) return 1;
    if (a & 0x100) return 2;
    if (a & 0x48) return 3;
    if (a & 0x1000) return 4;
    if (a & 0x200000) return 5;
    if (m >= 2 && m <= 4) return 1;
    return 8;
}

int efc_surface_emitter(uint32_t key, uint32_t attr, int material) {
    static const int kByClass[9] = {1054, 1052, 1053, 1053, 1055, 1055, 1056, 1543, 0};
    if (key != 0x601000 && key != 0x601400) return 0;
    return kByClass[efc_surface_class(attr, material, 0)];
}

void efc_surface_row(uint32_t attr, int material, int size_index, int32_t out[2]) {
    static const int kSecond[9] = {1591, 1589, 1590, 1590, 1592, 1592, 1593, 1594, 0};
    out[0] = out[1] = 0;
    if (size_index == 1) out[1] = kSecond[efc_surface_class(attr, material, 0)];
    if (size_index == 2) out[0] = 1588;
}

const int32_t* efc_surface_emitter_row(int c) { return kSurfaceRows[std::clamp(c, 0, 8)]; }

int efc_player_variant(int player, int mode, int* level_index, int arms_id, uint32_t handle) {
    if (level_index) *level_index = 0;
    if (player < 0 || player > 23) return -1;
    if (!is_player_present(player)) return -1;
    if (mode == 0) {
        const uint32_t kind = obj_handle_kind(handle);
        if (handle != OBJ_HANDLE_NONE && kind != 0 && kind != 2) return -1;
    }
    // The variant follows the arms' family; the level index its grade by the stars.
    const ArmsRecord& rec = get_arms_record(arms_id >= 0 && arms_id <= 1010 ? arms_id : 0, false);
    if (level_index) *level_index = std::clamp(int(rec.stars), 0, 3);
    return std::clamp(get_arms_group(arms_id) & 3, 0, 3);
}

int efc_flash_lookup(int arms_id, int mode, int player, uint32_t handle, EfcFlash* out) {
    EfcFlash f;
    int level = 0;
    const int v = efc_player_variant(player, mode, &level, arms_id, handle);
    if (v < 0) {
        if (out) *out = f;
        return -1;
    }
    static const float kLevels[4] = {0.4f, 0.6f, 0.8f, 1.0f};
    f.entry = kFlash[mode == 1 ? 1 : 0][std::clamp(v, 0, 3)];
    f.level = kLevels[std::clamp(level, 0, 3)];
    const ArmsRecord& rec = get_arms_record(arms_id >= 0 && arms_id <= 1010 ? arms_id : 0, false);
    f.scale = record_word_float(rec, 50);
    f.life_scale = record_word_float(rec, 51);
    if (out) *out = f;
    return v;
}

// ---- emitter sets ----

void efc_node_emitters_sync(EfcNodeEmitters* set, int emitter, uint32_t instance, const int nodes[4],
                            int draw_layer) {
    if (!set) return;
    if (emitter == 0) {
        efc_node_emitters_stop(set);
        return;
    }
    for (int i = 0; i < 4; ++i) {
        if (set->handle[i] || !nodes) continue;
        LocatorTriple t;
        t.callback = efc_cb_oso_node;
        t.first = instance;
        t.second = uint32_t(nodes[i]);
        const int32_t loc = locator_create(t);
        EmitterParams p;
        emitter_params_init(&p, draw_layer);
        p.flags |= 1u << 2;  // attached
        emitter_spawn(&set->handle[i], emitter, loc, p);
    }
}

void efc_node_emitters_stop(EfcNodeEmitters* set) {
    if (!set) return;
    for (uint32_t& h : set->handle) emitter_stop(&h);
}

void efc_vec_pair_init(EfcVecPair* r) {
    if (r) *r = EfcVecPair{};
}

void efc_emitters_stop16(EfcHandleCount table[16]) {
    for (int i = 0; i < 16; ++i) {
        emitter_stop(&table[i].handle);
        table[i].count = 0;
    }
}
void efc_emitters_kill16(EfcHandleCount table[16]) {
    for (int i = 0; i < 16; ++i) {
        emitter_kill(&table[i].handle);
        table[i].count = 0;
    }
}

// ---- ground ----

uint32_t collision_hit_id(const FldColQuery& q) { return fldcol_query_hit_id(q); }

uint32_t efc_hit_attribute(uint32_t hit_id, const Vec3& point) { return hit_id ? fldcol_hit_attr(hit_id, &point) : 0; }
int efc_hit_material(uint32_t hit_id, const Vec3& point) { return hit_id ? fldcol_hit_material(hit_id, &point) : 0; }

int efc_ground_probe(const Vec3& point, const Vec3& ref, bool probe, bool liquid, uint32_t* hit_id, Vec3* hit_point,
                     float plane[4]) {
    FldColQuery q;
    fldcol_query_init(q);
    // Solid ground; with the liquid flag every body (liquids are told by their attributes).
    if (liquid) q.include = 0xFFFFFFFFu;
    const Vec3 start{point.x, point.y + 0.01f, point.z};
    const Vec3 end{point.x, point.y - 9999.0f, point.z};
    Vec3 hit;
    if (!fldcol_segment_query(end, q, hit, start)) return 0;
    const uint32_t id = fldcol_query_hit_id(q);
    Vec3 n;
    float d;
    if (id && fldcol_triangle_plane(id, n, d)) {
        if (vec3_dot(n, ref) - d > -0.01f && plane) {
            plane[0] = n.x, plane[1] = n.y, plane[2] = n.z, plane[3] = d;
        }
    }
    if (probe && point.y - hit.y < 2.0f) {
        if (hit_id) *hit_id = id;
        if (hit_point) *hit_point = hit;
    }
    return 1;
}

int efc_ground_burst(const EfcGroundBurst& r) {
    float height = r.point.y;
    int cls = 1;
    if (r.probe) {
        FldColQuery q;
        fldcol_query_init(q);
        q.include = 16 | 128 | 4;
        const Vec3 start{r.point.x, r.point.y + 100.0f, r.point.z};
        const Vec3 end{r.point.x, r.point.y - 9999.0f, r.point.z};
        Vec3 hit;
        if (!fldcol_segment_query(end, q, hit, start)) return 0;
        if (r.max_height > 0.0f && hit.y - r.point.y > r.max_height) return 0;
        height = hit.y;
        const uint32_t id = fldcol_query_hit_id(q);
        cls = efc_surface_class(efc_hit_attribute(id, hit), efc_hit_material(id, hit), 0);
    }
    const int32_t* row = efc_surface_emitter_row(cls);
    const int e = r.variant == 0 ? row[5] : r.variant == 2 ? row[7] : r.variant == 3 ? row[8] : row[6];
    if (!emitter_groups_ready()) return e;
    EmitterParams p;
    emitter_params_init(&p, int(r.word & 3));
    const float pos[3] = {r.point.x, height + 0.01f, r.point.z};
    const float plane[4] = {0, 1, 0, height};
    p.position = pos;
    p.clip_plane = plane;
    p.scale = r.scale;
    return emitter_spawn(nullptr, e, 0, p);
}

namespace {
// Our own rows for the body actions: {selector, node emitter by column 0..2, position
// emitter, object, duration factor, keep}. Objects are the impact objects of file 3.
struct PlayerEffectRow {
    int selector;
    int32_t node[3];
    int32_t position;
    uint32_t object;
    float duration;
    bool keep;
};
constexpr PlayerEffectRow kPlayerEffects[12] = {
    {0, {0, 0, 0}, 0, 0, 1.2f, false},                    // 0 none
    {0, {1900, 1900, 1900}, 0, 0x300000, 1.2f, false},    // 1 (A11)
    {1, {1901, 1902, 1903}, 1910, 0x300100, 1.2f, false},  // 2 (A17 with A2 or A12)
    {1, {1901, 1902, 1903}, 0, 0x300100, 1.2f, false},     // 3 (A17)
    {2, {1904, 1905, 1906}, 1911, 0x300200, 1.0f, false},  // 4 (A21 with A2 or A12)
    {2, {1904, 1905, 1906}, 0, 0x300200, 1.0f, false},     // 5 (A21)
    {0, {0, 0, 0}, 0, 0, 1.2f, false},                     // 6 unused
    {0, {0, 0, 0}, 0, 0, 1.2f, false},                     // 7 unused
    {0, {1907, 1907, 1907}, 1912, 0x300000, 2.0f, true},   // 8 (B7)
    {3, {1908, 1908, 1908}, 0, 0x300100, 1.2f, false},     // 9 (B10)
    {3, {1909, 1909, 1909}, 0, 0x300100, 1.2f, false},     // 10 (B11)
    {0, {0, 0, 0}, 1913, 0x300200, 1.5f, true},            // 11 (B12)
};
}  // namespace

bool efc_player_effect_row(int player, int index, EfcPlayerEffect* out, int* column) {
    if (player >= -6 && player <= -4) return false;
    if (player < 0 || player >= kPlayerCount) return false;
    const PlayerEffectRow& r = kPlayerEffects[std::clamp(index, 0, 11)];
    // The selector picks one of three per-player state values; the player records keep
    // none of them yet, so every selector reads 0 (column 0).
    const int col = 0;
    if (column) *column = col;
    if (out) {
        out->node_emitter = r.node[col];
        out->position_emitter = r.position;
        out->object = r.object;
        out->duration = r.duration;
        out->keep = r.keep;
    }
    return true;
}

// ---- booster profiles ----

namespace {
// Our rows: the plain booster, and the thrust units' (owner values 205, 665).
const EfcPartEffectRow kPartRows[EFC_PART_EFFECT_ROWS] = {
    {0, 56, 72, 0, 0},
    {205, 57, 73, 2282, 1071},
    {665, 58, 74, 2304, 1072},
};
}  // namespace

const EfcPartEffectRow& efc_part_effect_row(int i) { return kPartRows[std::clamp(i, 0, EFC_PART_EFFECT_ROWS - 1)]; }

void efc_part_effect_offsets(EfcPartEffects* out, const RobModel* m, uint32_t part_flags) {
    if (!out) return;
    *out = EfcPartEffects{};
    out->row = kPartRows[0];
    if (!m) return;
    for (int i = 1; i < EFC_PART_EFFECT_ROWS; ++i)
        if (rob_act_find_by_value(const_cast<RobModel*>(m), kPartRows[i].part_value)) {
            out->row = kPartRows[i];
            break;
        }
    if (part_flags & 0x200u) out->offset = Vec3{0.071f, 0.185f, 0}, out->dir = Vec3{-0.7071f, 0, 0.7071f};
    if (part_flags & 0x400u) out->offset = Vec3{0.071f, -0.037f, 0}, out->flag = true;
    if (part_flags & 0x800u) out->offset = Vec3{0, 0.07f, 0}, out->flag = true;
    if (part_flags & 0x2000u) out->offset = Vec3{-0.05f, 0.025f, 0.2f};
}
