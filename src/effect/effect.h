// What other subsystems use of the effects: the spawns of the short-lived effects and of
// the long-lived ones that their owners write every frame through the reference. Without
// the effect manager (task 13) every spawn gives 0 and every write reaches nothing.
//
// Effect references are the manager's generation-checked effect ids (0 = none): a
// reference kept after its effect died reaches nothing.
#pragma once
#include <cstdint>

#include "base/mat.h"
#include "core/neighbour_types.h"

struct EfcEneZakoInput;

using EfcLocatorCallback = bool (*)(uint32_t first, uint32_t second, float out[16]);
struct EfcStateHolder;   // effect/efc_state.h
struct EfcStateRequest;  // effect/efc_state.h

// The attachment triple of an argument record: a locator callback and its two words
// (callback null: not attached).
struct EfcAttach {
    EfcLocatorCallback callback = nullptr;
    uint32_t first = 0, second = 0;
};

struct EfcShockwaveArgs {
    EfcAttach attach;
    int32_t spawn_group = 2;
    Vec3 pos{0, 0, 0};
    Vec3 dir{0, 1, 0};
    float size = 1.0f;
    int arms = 1011;
    bool attached = false;
};
struct EfcImpactArgs {
    EfcAttach attach;
    int32_t spawn_group = 2;
    uint8_t flags = 0;   // 0 probe from above, 1 no culls, 2 fixed liquid look, 3 no D, 4 no flash, 5 marks only
    uint8_t column = 0;  // colour column 0..2
    int arms = 56;
    int shooter = -1;
    int mode = 0;
    Vec3 pos{0, 0, 0};
    Vec3 shot_dir{0, 1, 0};
    Vec3 normal{0, 1, 0};
    float splash_scale = 1.0f;
    uint32_t hit_id = 0;
    uint32_t attr_override = 0;
    uint32_t material_override = 0;
    uint16_t attach_mode = 0;  // 1 scene-object node, 2 robot part, 3 field item
    int32_t attach_object = 0;
    int32_t attach_node = 0;
    int32_t look_key = 0;
    uint32_t target = 0xFFFFFFFFu;
    float life = 0.0f;  // frames
    int32_t target_sub = -1;
};
struct EfcMuzzleflashArgs {
    EfcAttach attach;
    int32_t spawn_group = 2;
    int arms = 56;
    Vec3 pos{0, 0, 0};
    Vec3 dir{0, 1, 0};
    const EfcAttach* muzzle = nullptr;  // the firing unit's attachment (null: the own triple)
    int16_t column = 0;
    bool auto_end = true;
    uint32_t owner = 0xFFFFFFFFu;  // object handle
    int player = -1;
};
struct EfcBulletArgs {
    EfcAttach attach;
    int32_t spawn_group = 2;
    int arms = 56;
    Vec3 pos{0, 0, 0};
    Vec3 dir{0, 0, 1};
    Vec3 target{1, 0, 0};
    int follow_mode = 0;  // 0 bullet, 1 field item, 2 scene-object node, other: the own triple
    float speed = 0.0f;
    int speed_class = 0;
    int column = 0;
    float object_scale = 1.0f;
    float object_user = 1.0f;
    bool use_target = false, hard_end = false, second_locator = false;
    uint32_t follow_object = 0;
    int32_t follow_node = 0;
};
struct EfcAttackArgs {
    EfcAttach attach;
    int32_t spawn_group = 2;
    int32_t target = -1;    // a player id, or an object handle (nonzero kind)
    int32_t attacker = -1;  // player id
    int arms = 56;
    int mode = 0;           // 1 thrust, other swing
    int part = 2;           // 0..30
    Vec3 pos{0, 0, 0};      // hit position of an object target
    float length = 1.0f;
};
// The chain effect of one throw: a player's arms unit throws a head on a beam, which flies
// out, latches onto a target or comes back.
struct EfcChainArgs {
    EfcAttach attach;
    int32_t spawn_group = 2;
    int arms = 1011;
    uint32_t owner = 0xFFFFFFFFu;   // a player's object handle
    uint32_t target = 0xFFFFFFFFu;  // none
    uint32_t chain_object = 0;      // scene-object id of the chain
};
// The damage stages of a core: kinds 0, 1 team cores, 2, 3 boss cores.
struct EfcCoreArgs {
    EfcAttach attach;
    int32_t spawn_group = 2;
    int kind = 0;
    Vec3 pos_a{0, 0, 0};  // the explosion sound's position
    Vec3 pos_b{0, 0, 0};  // the core object's position
    Vec3 rot{0, 0, 0};
    uint32_t core_instance = 0;   // scene-object handle the effects attach to
    uint32_t owner_instance = 0;  // the boss body whose legs kind 3 follows
    bool enabled = true;
    bool node_emitters = false;
};
// What a core's owner writes (every frame or when it changes).
struct EfcCoreInput {
    bool shown = true, state_shown = true, object_shown = true, nodes_shown = true;
    bool alert = false;
    bool nodes_paused = false;
    // The owner's placement of the core object (a core that moves with its stage object).
    bool placed = false;
    Vec3 pos{0, 0, 0}, rot{0, 0, 0};
};
// The vents of a stage object: type 0 or 1.
struct EfcPortArgs {
    EfcAttach attach;
    int32_t spawn_group = 2;
    int type = 0;
    uint32_t instance = 0;  // scene-object handle
    Vec3 pos{0, 0, 0};      // the sound's position
};
// The field marker's effect.
struct EfcMarkerArgs {
    EfcAttach attach;
    int32_t spawn_group = 2;
    uint32_t instance = 0;  // the marker's scene-object handle
    float radius_a = 30.0f, radius_b = 40.0f;
    float motion_base = 5.0f;
};
struct EfcMarkerInput {
    int32_t state = 0;    // 0..12
    uint32_t events = 0;  // bit 0 flash ring, 1 hide group A, 2 flash spray, 3 hide group B (ORed in)
    Vec3 pos{0, 0, 0}, rot{0, 0, 0}, deploy{0, 0, 0};
    float progress = 0.0f;   // 0..1
    float remaining = 0.0f;  // seconds
    bool fade = false;
};
struct EfcStageArgs {
    uint32_t owner = 0;
    int kind = 2;
    uint32_t instance = 0;
    int node = 0;
    int effect_id = 0;
    bool one_shot = false;
};
// The damage and status effect of one owner: kinds 0 and 1 a player robot (owner = player
// id), 2 a cut-scene robot actor, 3 a scene-object instance (owner = its handle).
struct EfcDamageArgs {
    EfcAttach attach;
    int32_t spawn_group = 2;
    int32_t owner_kind = 0;
    int32_t owner = -1;
};
// What the owner writes every frame through the effect id.
struct EfcDamageInput {
    float life = 1.0f;     // life ratio 0..1
    float barrier = 1.0f;  // barrier ratio 0..1
    float level_gauge = 0.0f, stock_gauge = 0.0f;
    int32_t state = 0;     // 0 destroyed, 1 active, 2 disabled
    uint32_t events = 0;   // one-frame bits, ORed into the effect's
    int32_t param_row = 1011;
};
struct EfcOsoArgs {
    uint32_t object = 0;  // scene-object handle
    int node = 0;
    int value = 2;        // the spawn-group word
    int emitter = 0;
    Vec3 dir{0, 1, 0};
    float scale = 1.0f;
    bool own_locator = true, locator_space = false, has_direction = true, absolute = false;
};
// What a vehicle's owner hands its vehicle effect each frame: shown or not, the levels
// (0..3) of its nine node emitters and its ground slot (dust or spray where the body is
// near the ground).
struct EfcVehicleState {
    bool visible = false;
    int32_t levels[9] = {};
    bool ground = false;
    uint32_t ground_hit = 0;  // the ground triangle
    Vec3 ground_point{0, 0, 0};
};

// Whether the effect manager runs.
bool efc_available();
int efc_spawn_impact(const EfcImpactArgs& a);
int efc_spawn_muzzleflash(const EfcMuzzleflashArgs& a);
// A one-shot effect by its id at a point (a happening unit's pick-up or vanish); 0 when
// effects are off or the id is none.
int efc_spawn_at_pose(int effect_id, const Vec3& pos);
// Long-lived effects the owner writes every frame through the reference; a write to a
// reference whose effect has gone reaches nothing and answers false.
EffectRef efc_spawn_core(const EfcCoreArgs& a);
bool efc_core_write(EffectRef e, const EfcCoreInput& in);
void efc_core_set_life(EffectRef e, float life);
EffectRef efc_spawn_marker(const EfcMarkerArgs& a);
bool efc_marker_write(EffectRef e, const EfcMarkerInput& in);
EffectRef efc_spawn_stage(const EfcStageArgs& a);
EffectRef efc_spawn_damage(const EfcDamageArgs& a);
bool efc_damage_write(EffectRef e, const EfcDamageInput& in);
// Moves a one-shot effect that follows no locator (nothing for an attached one).
void efc_set_position(EffectRef e, Vec3 p);
int locator_create(EfcLocatorCallback cb, int instance, int node);
// Matrix n (0..5) of the effect's locator; identity for no effect or no manager.
const Mat4& efc_object_matrix(EffectRef e, int n);
void effect_kill(EffectRef& e);  // ends the effect and clears the reference
// The vehicle effect on a body model (scene-object handle); 0 when none.
EffectRef efc_spawn_vehicle(uint32_t body);
void efc_vehicle_state(EffectRef e, const EfcVehicleState& s);
// Enemy and field-object effects (effect/efc_enemy.h, effect/efc_aether.h): spawns by
// model handle, writes by reference (false, or nothing, once the effect has gone).
EffectRef efc_spawn_ene_zako(uint32_t model);
bool efc_ene_zako_write(EffectRef e, const EfcEneZakoInput& in);
EffectRef efc_spawn_ene_obj(int sub_kind, uint32_t model);
void efc_ene_obj_bits(EffectRef e, uint32_t bits);
EffectRef efc_spawn_aether_obj(const Mat4& a, const Mat4& b, Vec3 gate);
void efc_aether_obj_bits(EffectRef e, uint32_t bits);
// State-switched node effects of a weapon-like part (the holder is the owner's
// effect-state block).
void efc_state_request(EfcStateHolder* holder, const EfcStateRequest& r);
