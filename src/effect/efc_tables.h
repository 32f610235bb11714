// The shared effect tables: the arms effect rows (one per arms id, 1011 = no arms), the
// surface classes and their emitter rows, the flash lookup and the small emitter-set
// routines the effect classes share. The rows are the program's own data (efc_tables.cpp);
// every lookup clamps the arms id to 0..1011 and the colour column to 0..2.
#pragma once
#include <cstdint>

#include "base/mat.h"

constexpr int EFC_ARMS_ROWS = 1012;
constexpr int EFC_ARMS_NONE = 1011;

// Row flags.
enum : uint32_t {
    EFC_ROW_LIQUID_PROBE = 1u << 0,
    EFC_ROW_SOFT_END = 1u << 1,
    EFC_ROW_BLAST_GATE = 1u << 2,
    EFC_ROW_MELEE_REFUSED = 1u << 3,
    EFC_ROW_NODE_EMITTERS = 1u << 5,
    EFC_ROW_NODE_LIGHTS = 1u << 6,
    EFC_ROW_OBJECT_SOUND = 1u << 7,
    EFC_ROW_ARMS_GLOW = 1u << 8,
    EFC_ROW_NO_CULLS = 1u << 9,
    EFC_ROW_OBJECT = 1u << 10,
};

// One entry of a row's list; a list ends with flag bits 0xFFFFFF (whose value is the
// list's answer when nothing matched).
struct EfcListEntry {
    int32_t kind;
    uint32_t flags;
    int32_t key;
    int32_t value;
    int32_t scaled;
};
constexpr uint32_t EFC_LIST_END = 0xFFFFFF;

struct EfcVariant {
    int32_t muzzle, bullet, node22, row_value, list_d, extra;
};

struct EfcArmsRow {
    int32_t arms;
    uint32_t flags;
    float scale, scale2;
    const EfcListEntry* list[4];  // A marks, B, C, D emitters
    int32_t muzzle;
    int32_t kind;   // 1 cartridge, 2 attached shock wave, 3 bullet trail, 4 surface emitter, 5 robot hit
    int32_t param;  // the attached-hit emitter
    int32_t chance, shot;
    int32_t delayed;
    int32_t bullet;
    int32_t shock;
    uint32_t object, object2, flash_object;
    int32_t node22;
    const EfcVariant* variants;  // three colour columns or null
    int32_t carried;
};

struct ImpactLook {
    float scale = 1.0f;
    int32_t mark = 0;
    float mark_size = 1.0f;
    int32_t emitter_b = 0;
    float rate_b = 1.0f;
    int32_t emitter_c = 0;
    float rate_c = 1.0f;
    int32_t emitter_d = 0;
    float rate_d = 1.0f;
};

struct EfcFlashEntry {
    int32_t first, second;
    uint32_t object;
};
struct EfcFlash {
    EfcFlashEntry entry{0, 0, 0};
    float scale = 1.0f, level = 1.0f, life_scale = 1.0f;
};

const EfcArmsRow& efc_arms_row(int arms_id);
int efc_arms_muzzle_emitter(int arms_id, int column);
int efc_arms_bullet_emitter(int arms_id, int column);
int efc_arms_row_value(int arms_id, int column);
int efc_lookup_row_param(int arms_id);
int efc_arms_extra_value(int arms_id, int column);
int efc_arms_node22_emitter(int arms_id, int column);
void efc_impact_look(int arms_id, uint32_t attr, ImpactLook* out, int kind_value, int key_value, int column);
int efc_arms_mark_group(int arms_id, int material, uint32_t attr);
int efc_surface_class(uint32_t attr, int material, int liquid);
int efc_surface_emitter(uint32_t object_key, uint32_t attr, int material);
void efc_surface_row(uint32_t attr, int material, int size_index, int32_t out[2]);
const int32_t* efc_surface_emitter_row(int surface_class);  // 20 words
// The flash record of a player's arms (mode 0 shot, 1 hit); -1 when the player has none.
int efc_flash_lookup(int arms_id, int mode, int player, uint32_t handle, EfcFlash* out);
int efc_player_variant(int player, int mode, int* level_index, int arms_id, uint32_t handle);

// Emitter sets.
struct EfcNodeEmitters {
    uint32_t handle[4] = {0, 0, 0, 0};
};
void efc_node_emitters_sync(EfcNodeEmitters* set, int emitter, uint32_t instance, const int nodes[4], int draw_layer);
void efc_node_emitters_stop(EfcNodeEmitters* set);
struct EfcVecPair {
    int32_t count = 0;
    Vec3 a{0, 0, 0}, b{0, 0, 0};
    uint8_t flag = 0;
};
void efc_vec_pair_init(EfcVecPair* r);
struct EfcHandleCount {
    uint32_t handle = 0;
    int32_t count = 0;
};
void efc_emitters_stop16(EfcHandleCount table[16]);
void efc_emitters_kill16(EfcHandleCount table[16]);

struct EfcGroundBurst {
    uint32_t word = 2;  // low two bits: draw layer
    int variant = 0;
    Vec3 point{0, 0, 0};
    float scale = 1.0f;
    float max_height = 0.0f;
    bool probe = false;
};
int efc_ground_burst(const EfcGroundBurst& r);
// A line from 0.01 above `point` down; 0 without a hit. Writes the plane when the
// reference lies above it (or less than 0.01 below); with `probe` and a hit less than 2.0
// below the point also the hit id and the hit point.
int efc_ground_probe(const Vec3& point, const Vec3& ref, bool probe, bool liquid, uint32_t* hit_id, Vec3* hit_point,
                     float plane[4]);

// Body tag << 16 | triangle of a query's hit; 0 without one.
struct FldColQuery;
uint32_t collision_hit_id(const FldColQuery& q);
// The 24-bit surface attribute of a triangle (with the stage's attribute at the point when
// the triangle asks for it) and its material; 0 without a triangle.
uint32_t efc_hit_attribute(uint32_t hit_id, const Vec3& point);
int efc_hit_material(uint32_t hit_id, const Vec3& point);

// Effect records of a player's body actions 0..11 (clamped; 0 none): the node emitter of
// the row's column, a position emitter, the object, its duration factor (seconds of the
// object's fade) and whether the object outlives the action (it then ends with its motion).
// False for the master player ids -4..-6 and ids without a player record.
struct EfcPlayerEffect {
    int32_t node_emitter = 0, position_emitter = 0;
    uint32_t object = 0;
    float duration = 1.2f;
    bool keep = false;
};
bool efc_player_effect_row(int player, int index, EfcPlayerEffect* out, int* column);

// The booster profile of a robot: the part-effect row of the first part action the model
// carries (by its owner value; the first row when none), and the offset record its part
// flags give (a later flag bit overrides an earlier one).
struct EfcPartEffectRow {
    int32_t part_value;  // the part action's owner value (0: the plain row)
    int32_t booster, side, alt_booster, light;
};
struct EfcPartEffects {
    EfcPartEffectRow row{};
    bool flag = false;
    Vec3 offset{0, 0, 0}, dir{0, 0, 1};
};
struct RobModel;
void efc_part_effect_offsets(EfcPartEffects* out, const RobModel* m, uint32_t part_flags);
constexpr int EFC_PART_EFFECT_ROWS = 3;
const EfcPartEffectRow& efc_part_effect_row(int i);  // clamped
