// Small operations that live with the cut-scene code and are called from all over the
// game: a rotation by three angles in the object's own frame, the release of a held effect, avatar and emblem holders, the argument record
// of scene effects and the field-object lookup. Main thread only.
#pragma once
#include <cstdint>

#include "base/mat.h"
#include "effect/efc_scene.h"  // the scene effects' argument record
#include "stage/view_preset.h"  // the view presets, with the stage scene they set

// M <- M*Rx(ax), then M*Ry(ay), then M*Rz(az); a step whose angle equals 0.0 is skipped.
void mtx_rotate_xyz(Mat4& m, float ax, float ay, float az);


// Ends a held effect (when effects run and the reference holds one) and nulls the reference.
void effect_kill_ref(uint32_t& ref);

struct AvatarInst;
struct EmblemInst;
AvatarInst* holder_clear(AvatarInst*& holder);
EmblemInst* holder_clear(EmblemInst*& holder);
void avatar_holder_release(AvatarInst*& holder);
void emblem_holder_release(EmblemInst*& holder);

// The outside settings the cut-scene parts switch for the length of a scene and put back at
// its exit: the effect and particle draw level with particle spawning, the effects'
// boss-scene flag, the stage's environment-set keys and view-matrix override and its
// volume-test switch, the robot models' draw scale and kind-4 parameter. Their readers in the
// effect, stage and model code are not built yet; the record holds what the scenes ask.
struct CutsceneSwitches {
    int32_t draw_level = 0;    // effects and emitters below it hide
    bool spawning = true;      // new particle emitters start
    bool boss_scene = false;
    int32_t env_keys[6] = {};  // the last row's set ids per environment category (first 0: off)
    bool env_view_override = false;
    Mat4 env_view;
    bool volume_test = false;
    float draw_scale = 1.0f;
    float kind4_param = 0.0f;
};
CutsceneSwitches& cutscene_switches();
void cutscene_switches_reset();
// Bit 3 of the current stage's attribute byte; the stage table keeps no attribute byte yet (false).
bool cutscene_stage_volume_bit();

// Field-object lookup: out = the object of `key`, null without the field-object task.
using AetherFinder = void* (*)(int32_t key);
void cutscene_set_aether_finder(AetherFinder f);
void* aether_lookup(int32_t key, void** out);
