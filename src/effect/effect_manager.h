// The effect manager (task 13) and the effect base: every effect that lives longer than
// one call is an object derived from Effect, created from an argument record derived from
// EfcArgs. The manager owns the effect list, the locators, the particle system and runs
// their per-frame update and draw passes. Main thread only.
//
// Effect ids are generation-checked handles (slot index in the low 16 bits, generation in
// the high 16 bits, never 0), so an owner that keeps an id after the effect died gets
// nothing back instead of a freed object.
#pragma once
#include <cstdint>

#include "effect/locator.h"

constexpr int EFFECT_MAX = 1024;  // living effects at once; a spawn beyond fails

class Effect {
public:
    virtual ~Effect() = default;
    virtual int start() { return 1; }
    virtual int finish() { return 1; }
    virtual int update() { return 1; }
    virtual int draw() { return 1; }
    int32_t alive = 0;
    int32_t locator = 0;
    uint32_t id = 0;
};

struct EfcArgs {
    virtual ~EfcArgs() = default;
    virtual uint32_t spawn() const = 0;
    LocatorTriple attach;
    int32_t spawn_group = 2;  // low two bits: the draw layer of the effect's emitter requests
};

struct EffectManagerWork {
    bool list_ready = false;
    float time_scale = 1.0f;  // below 0.00001 in magnitude freezes the particles
};

// Null before init and from the start of exit.
extern EffectManagerWork* effect_manager;

void effect_manager_open();
void effect_manager_init(void* work);
void effect_manager_update(void* work);
void effect_manager_draw(void* work);
void effect_manager_exit(void* work);
// The same steps without the task system (tests, tools): init on a work record of its own.
bool effect_manager_start();
void effect_manager_stop();

// The spawn rule shared by every spawn function: takes ownership of `e`, attaches the
// locator of `attach`, calls start and lists the effect. The id, or 0 (e is deleted).
uint32_t efc_spawn_effect(Effect* e, const LocatorTriple& attach);
// Appends an effect that holds its slot (the spawn rule gave it its id) at the end of the
// list; false when it holds none or is listed already, so no effect is walked twice.
bool efc_list_push(Effect* e);
Effect* effect_from_id(uint32_t id);   // null for 0, a stale id or no manager
void effect_kill_ref(uint32_t* slot);   // clears the alive flag and the slot
int effect_count();                     // listed effects, dead ones included
Effect* effect_listed(int n);           // the n-th listed effect in spawn order, null past the end
uint32_t effect_current_owner();        // the effect whose operation runs now, 0 outside
float effect_time_scale();              // 1 without a manager
// The frame step times the effect time scale: what every effect timer falls by per update.
float efc_frame_time_scale();
