// The static data and helpers behind the damage and status effect: attach points that
// name a robot part or a node of a scene object, effect sets (candidate points with
// emitter indexes), the damage table that gives each kind of damageable owner its looks,
// the spots that keep up to eight emitters of a damage level on distinct points, and the
// one-shot bursts and liquid splashes of a death.
#pragma once
#include <cfloat>
#include <cstdint>

#include "base/mat.h"
#include "effect/locator.h"

struct AttachPoint {
    int32_t kind = 0, value = 0;
};
inline bool operator==(const AttachPoint& a, const AttachPoint& b) { return a.kind == b.kind && a.value == b.value; }

struct EffectSet {
    const AttachPoint* points = nullptr;
    uint8_t count = 0;
    uint8_t emitters = 0;  // at most 8 are used
    uint8_t mode = 0;      // 0 plain, 1 ground burst, 2 directed
    float scale = 1.0f;
    int32_t emitter[2] = {0, 0};  // variant 0, variant 1
};

constexpr int EFC_DAMAGE_SPOTS = 15;
constexpr int EFC_DAMAGE_ROWS = 35;

struct DamageRow {
    int32_t owner_kind = 0;
    int32_t owner_class = 0;  // 0 player robot, 1 cut-scene robot, 2 object
    const char* name = "";
    const EffectSet* spots[EFC_DAMAGE_SPOTS] = {};  // five level records each, or null
    const EffectSet* burst_a = nullptr;
    const EffectSet* burst_b = nullptr;
    const EffectSet* splash = nullptr;
    const EffectSet* downed = nullptr;
    uint32_t downed_object = 0, death_object = 0;
    float recovery_scale[3] = {1, 1, 1};
    uint8_t death_level = 0;
};
const DamageRow& efc_damage_row(int index);  // 0..34, clamped
// The first row for the owner kind and, for kind 3, the instance's object name after its
// first "_"; null when none matches (or the instance is stale, or has no "_").
const DamageRow* efc_emitter_set_lookup(int owner_kind, int32_t owner);

// Attach points of an owner (kinds 0, 1 player robot by player id, 2 cut-scene actor,
// 3 scene-object instance handle).
int efc_point_node(int owner_kind, int32_t owner, const AttachPoint& p);  // -1 when it does not resolve
bool efc_point_locator(int owner_kind, int32_t owner, const AttachPoint& p, LocatorTriple* out);
bool efc_point_matrix(int owner_kind, int32_t owner, const AttachPoint& p, Mat4* out);
bool efc_point_position(int owner_kind, int32_t owner, const AttachPoint& p, Vec3* out);

struct DamageSlot {
    int32_t emitter = 0;
    AttachPoint point;
    uint32_t handle = 0;
};
struct DamageSpot {
    const EffectSet* def = nullptr;  // five level records; null: unused
    int32_t variant = 0;
    DamageSlot slot[8];
};
void efc_damage_spot_update(DamageSpot* spot, int level, int owner_kind, int32_t owner, int32_t group_word);
AttachPoint efc_damage_spot_pick(const DamageSpot* spot, const EffectSet& level);
void efc_damage_spot_stop(DamageSpot* spot);  // particles finish
void efc_damage_spot_kill(DamageSpot* spot);  // particles removed

// One burst of a set at its points (not attached to a locator).
void efc_damage_burst(int owner_kind, int32_t owner, const EffectSet* set, int32_t group_word);

struct DamageSplash {
    float height = FLT_MAX;
    int32_t state = 0;  // 0 idle, 1 pending, 2 falling onto liquid, 3 done
};
void efc_damage_splash_arm(DamageSplash entries[8], const EffectSet* set);
void efc_damage_splash_update(DamageSplash entries[8], const EffectSet* set, int owner_kind, int32_t owner,
                              int32_t group_word);

// The emitter request of the damage effects: draw layer from the group word, relative to
// the locator, the set's scale.
struct EmitterParams;
void efc_damage_params(EmitterParams* p, int32_t group_word, float scale);
