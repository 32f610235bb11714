// Impacts and shock waves: what a shot, an explosion or a collision leaves where it hits
// (emitters chosen from the arms' effect row and the hit surface, surface marks, a light
// flash and for some arms a small scene object stuck to the target), and the particle part
// of a shock wave.
#pragma once
#include <cstdint>

#include "effect/effect_manager.h"
#include "effect/effect.h"
#include "effect/efc_tables.h"

struct SoundRequest;
struct EmitterParams;

uint32_t efc_impact_spawn(const EfcImpactArgs& a);
// Impacts asked for so far (an impact whose look has no emitters ends at once, so this is
// what the debug figures show), and the last one's arguments.
int efc_impact_requests();
const EfcImpactArgs& efc_impact_last_request();
uint32_t efc_shockwave_spawn(const EfcShockwaveArgs& a);

class EfcImpact : public Effect {
public:
    explicit EfcImpact(const EfcImpactArgs& a) : args(a) {}
    int start() override;
    int update() override;
    int finish() override;

    EfcImpactArgs args;
    float clip[4] = {0, 1, 0, 3.402823466e+38f};
    uint32_t attribute = 0;
    int32_t material = 0;
    int32_t robot_locator = 0;
    int32_t liquid = 0;
    uint32_t object = 0;  // scene-object handle
    SoundRequest* sound = nullptr;
    ImpactLook look;
    float life = 0.0f;

private:
    void base_step();
    void splash_step();
    void robot_hit_step(int emitter);
    void fixed_step(int emitter);
    void object_step(int32_t loc);
    void params(EmitterParams* p, bool culls) const;
};

class EfcShockwave : public Effect {
public:
    explicit EfcShockwave(const EfcShockwaveArgs& a) : args(a) {}
    int start() override;
    int finish() override;
    EfcShockwaveArgs args;
    uint32_t handle = 0;
};

// The picture a sign impact shows on its face (a texture id; 0 none): the sign sprite's
// texture for arms 644, the shooter's rendered avatar for arms 645.
uint32_t efc_sign_texture(int arms, int shooter);

// Converts an argument record's attachment to a locator triple.
LocatorTriple efc_triple(const EfcAttach& a);
