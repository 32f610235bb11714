// The effect operations other subsystems call, over the effect manager's classes.
#include "effect/effect.h"

#include "effect/effect_manager.h"
#include "effect/efc_aether.h"
#include "effect/efc_core.h"
#include "effect/efc_damage.h"
#include "effect/efc_enemy.h"
#include "effect/efc_impact.h"
#include "effect/efc_marker.h"
#include "effect/efc_melee.h"
#include "effect/efc_scene.h"
#include "effect/efc_shot.h"
#include "effect/efc_state.h"
#include "effect/emitter.h"
#include "effect/locator.h"

// The pointer is set as the last step of effect_manager_init, so true also means that the
// particles, emitter groups and marks have been set up.
bool efc_available() { return effect_manager != nullptr; }
// The cast keeps the bits: a result of 0x80000000 or above turns negative, so compare it with 0
// and do not test for greater than 0.
int efc_spawn_impact(const EfcImpactArgs& a) { return int(efc_impact_spawn(a)); }
int efc_spawn_muzzleflash(const EfcMuzzleflashArgs& a) { return int(efc_muzzleflash_spawn(a)); }

int efc_spawn_at_pose(int effect_id, const Vec3& pos) {
    if (effect_id <= 0 || !emitter_groups_ready()) return 0;
    const float p[3] = {pos.x, pos.y, pos.z};
    EmitterParams params;
    emitter_params_init(&params, 2);
    // The record takes the address of p, a local array, so it must not outlive this call.
    params.position = p;
    return emitter_fire(0, effect_id, params);
}
EffectRef efc_spawn_core(const EfcCoreArgs& a) { return efc_core_spawn(a); }
EffectRef efc_spawn_marker(const EfcMarkerArgs& a) { return efc_marker_spawn(a); }
EffectRef efc_spawn_damage(const EfcDamageArgs& a) { return efc_damage_spawn(a); }
void efc_state_request(EfcStateHolder* holder, const EfcStateRequest& r) { efc_switch_state_effects(holder, r); }

EffectRef efc_spawn_stage(const EfcStageArgs& a) {
    EfcStageFields f;
    f.spawn_group = a.kind;
    f.instance = a.instance;
    f.node = a.node;
    f.emitter = a.effect_id;
    f.one_shot = a.one_shot ? 1 : 0;
    // The argument type picks the overload for EfcStageFields; passing a here would call this
    // function again without end.
    return efc_spawn_stage(f);
}

// Of the effects, only a bullet's trail takes a position of its own (its head); the others
// keep their place in their locators.
void efc_set_position(EffectRef e, Vec3 p) { efc_bullet_move(e, p); }

// Packs the callback and its two words for the LocatorTriple overload; a negative number keeps its
// bits, so -1 becomes 0xFFFFFFFF.
int locator_create(EfcLocatorCallback cb, int instance, int node) {
    LocatorTriple t;
    t.callback = cb;
    t.first = uint32_t(instance);
    t.second = uint32_t(node);
    return locator_create(t);
}

const Mat4& efc_object_matrix(EffectRef e, int n) {
    const Effect* fx = effect_from_id(e);
    if (!fx) return locator_identity();
    // n is clamped, so -3 reads matrix 0 and 9 reads matrix 5.
    return locator_get_matrix(fx->locator, n < 0 ? 0 : n > 5 ? 5 : n);
}

// Only marks the effect as dead; its finish and deletion follow in the clean-up of an update pass
// or at the manager's exit.
void effect_kill(EffectRef& e) { effect_kill_ref(&e); }

EffectRef efc_spawn_vehicle(uint32_t body) {
    if (!body) return 0;
    EfcVehicleArgs a;
    a.vehicle = body;
    return efc_spawn_vehicle(a);
}

void efc_vehicle_state(EffectRef e, const EfcVehicleState& s) {
    // Null for a stale id and equally for a live effect of another class, so a mixed-up reference
    // writes nothing.
    auto* fx = dynamic_cast<EfcVehicle*>(effect_from_id(e));
    if (!fx) return;
    fx->active = s.visible ? 1 : 0;
    for (int k = 0; k < 9 && k < EFC_VEHICLE_SLOTS; ++k) fx->slots[k].state = s.levels[k];
    // The last slot is the ground's; it is set after the loop, so it wins should the levels reach
    // that far.
    EfcVehicleSlot& g = fx->slots[EFC_VEHICLE_SLOTS - 1];
    g.state = s.ground ? 1 : 0;
    g.ground_hit = s.ground_hit;
    g.ground_point = s.ground_point;
}

EffectRef efc_spawn_ene_zako(uint32_t model) {
    EfcEneZakoArgs a;
    a.model = model;
    return efc_spawn_ene_zako(a);
}

EffectRef efc_spawn_ene_obj(int sub_kind, uint32_t model) {
    EfcEneObjArgs a;
    a.sub_kind = sub_kind;
    a.model = model;
    return efc_spawn_ene_obj(a);
}
void efc_ene_obj_bits(EffectRef e, uint32_t bits) { efc_ene_obj_add_bits(e, bits); }

EffectRef efc_spawn_aether_obj(const Mat4& a, const Mat4& b, Vec3 gate) {
    EfcAetherObjArgs r;
    r.a = a;
    r.b = b;
    // gate carries three sizes, not a position.
    r.width = gate.x, r.above = gate.y, r.below = gate.z;
    return efc_spawn_aether_obj(r);
}
void efc_aether_obj_bits(EffectRef e, uint32_t bits) { efc_aether_obj_add_bits(e, bits); }
