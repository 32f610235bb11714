// Core and port effects. A core shows its damage stages (rising only) by its life ratio:
// the stage emitter, the core object's motion and emitters on its effect nodes, a hit
// pulse, and three explosions once destroyed. A port drives a stage object's vents by the
// state the object writes: motions, vent emitters bound to its attach nodes, a light node
// and a looped sound that follows the state while field sounds are audible.
#pragma once
#include <cstdint>

#include "effect/effect_manager.h"
#include "effect/effect.h"
#include "model/scnobj.h"

struct SoundRequest;

uint32_t efc_core_spawn(const EfcCoreArgs& a);
bool efc_core_write(uint32_t id, const EfcCoreInput& in);
// Raises the stage to that of the life (4 below 0.00001, 3 below 0.25001, 2 below 0.50001,
// 1 below 0.75001, else 0); the stage never goes down.
void efc_core_set_life(uint32_t id, float life);
int efc_core_stage_of(float life);

class EfcCore : public Effect {
public:
    explicit EfcCore(const EfcCoreArgs& a) : args(a) {}
    int start() override;
    int update() override;
    int finish() override;

    EfcCoreArgs args;
    EfcCoreInput in;
    bool started = false, alert_prev = false;
    float life = 1.0f, life_prev = 1.0f;
    int32_t stage = 0, stage_prev = 5;
    uint32_t state_emitter = 0, light = 0, alert_emitter = 0;
    OsoHandle object = 0;
    int variant = 0;
    Vec3 place_pos{0, 0, 0}, place_rot{0, 0, 0}, place2_pos{0, 0, 0}, place2_rot{0, 0, 0};
    struct NodeGroup {
        int32_t count = 0;
        uint32_t handle[8] = {};
        int32_t node[8] = {};
    } group[2];
    float pulse[4] = {1, 1, 1, 1};
    float hit_timer = 0.0f;
    float explosion_timer = 0.0f;
    int32_t explosions = 0;
};

uint32_t efc_port_spawn(const EfcPortArgs& a);
// State 0 closed, 1 opening, 2 venting; switches bit 0 light node on, bit 1 hidden (one
// frame: written every frame to stay set).
bool efc_port_write(uint32_t id, int state, uint32_t switches);

class EfcPort : public Effect {
public:
    explicit EfcPort(const EfcPortArgs& a) : args(a) {}
    int start() override;
    int update() override;
    int finish() override;

    EfcPortArgs args;
    int32_t state = 0, state_prev = 0;
    uint32_t switches = 0, switches_prev = 0;
    int32_t vent_count = 0;
    SoundRequest* sound = nullptr;
    int32_t sound_cue = -1;
};
