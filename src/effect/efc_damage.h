// The damage and status effect: one long-lived effect per damageable owner (a player
// robot, a cut-scene robot, a scene-object instance) that turns the life ratio, barrier,
// gauges, state and one-frame event bits the owner writes every frame into smoke, sparks
// and fire by damage level, status glows, small scene objects, lights and death bursts.
// Owners reach it only through its effect id (efc_damage_write); the effect asks for its
// owner every update and, once the owner is gone, stops everything it shows and reads
// nothing of it until the owner is back or the effect is killed.
#pragma once
#include <cstdint>

#include "effect/effect_manager.h"
#include "effect/effect.h"
#include "effect/efc_damage_table.h"
#include "model/scnobj.h"

uint32_t efc_damage_spawn(const EfcDamageArgs& a);
// Copies the owner's inputs into the effect (events are ORed in); false for a stale id.
bool efc_damage_write(uint32_t id, const EfcDamageInput& in);
// Cut-scene scripts: life = value clamped to 0..1 when the slot names a living effect.
void efc_damage_set_life(const uint32_t* slot, float value);
// Cut-scene actions on an effect id (nothing while the effect manager is absent or for a stale
// id): the life level clamped to 0..1, event bits or-ed into this frame's, the state word.
void efc_damage_set_level(uint32_t id, float level);
void efc_damage_add_events(uint32_t id, uint32_t bits);
void efc_damage_set_state(uint32_t id, int32_t state);
// The stage objects' damage effects, by owner key (the stage objects call them): one effect
// per key on a scene-object instance, spawned on the key's first report
// while the effect system runs and again after the effect system dropped it; on is the
// object's damage state, level its life 0..1, bits this frame's events.
void efc_damage_report_by_key(int32_t key, uint32_t instance, int on, float level, uint32_t bits);
void efc_damage_release_by_key(int32_t key);

enum EfcDamageObject {
    EDO_DOWNED, EDO_DEATH, EDO_RECOVERY, EDO_GUARD_END, EDO_GUARD_END2, EDO_SPARK, EDO_STATUS, EDO_PARAM,
    EDO_SPIN, EDO_AURA, EDO_SHIELD, EDO_FLASH, EDO_MARKER, EDO_GAUGE_UP, EDO_GAUGE_DOWN, EDO_BARRIER, EDO_COUNT
};

class EfcDamage : public Effect {
public:
    explicit EfcDamage(const EfcDamageArgs& a) : args(a) {}
    int start() override;
    int update() override;
    int finish() override;

    EfcDamageArgs args;
    EfcDamageInput in;  // this frame's inputs
    float life_prev = 1.0f, barrier_prev = 1.0f, level_gauge_prev = 0.0f, stock_gauge_prev = 0.0f;
    int32_t state_prev = 0;
    uint32_t events_prev = 0;
    const DamageRow* row = nullptr;
    float hit_timer = 0, heavy_timer = 0, recovery_timer = 0, spin_timer = 0;
    float aura_ramp = 0, squash_ramp = 0, shield_ramp = 0, barrier_pulse = 0, barrier_flash = 0;
    Vec3 guard{0, 0, 0};
    OsoHandle object[EDO_COUNT] = {};
    uint32_t barrier_light = 0, trail = 0, gauge_light = 0;
    DamageSpot spot[EFC_DAMAGE_SPOTS];
    DamageSplash splash[8];
    int32_t aura_variant = -1;
    bool owner_gone = false;
    int32_t levels[EFC_DAMAGE_SPOTS] = {};  // the levels of the last update (inspection)

private:
    bool owner_present() const;
    bool robot_row() const { return row && row->owner_class == 0; }
    void recreate(int slot, uint32_t id, const AttachPoint& at);
    bool place(int slot, const AttachPoint& at);
    void show(int slot);
    void emit_on_part(int emitter, int part);
    void stop_showing();
    void barrier_look(float dt);
    void objects_step();
};
