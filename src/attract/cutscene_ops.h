// Small operations that live with the cut-scene code and are called from all over the
// game: a rotation by three angles in the object's own frame, the view draw-distance
// presets, the release of a held effect, avatar and emblem holders, the argument record
// of scene effects and the field-object lookup. Main thread only.
#pragma once
#include <cstdint>

#include "base/mat.h"
#include "effect/efc_scene.h"  // the scene effects' argument record

// M <- M*Rx(ax), then M*Ry(ay), then M*Rz(az); a step whose angle equals 0.0 is skipped.
void mtx_rotate_xyz(Mat4& m, float ax, float ay, float az);

struct ViewPreset {
    float v[5];
};
// Presets 0 (battle view), 1 (caption scenes), 2 (a camera view mode); index clamped.
void get_view_preset(int index, ViewPreset* out);
// The loaded stage scene's draw distances from view preset `index` (0 near, 2 far).
void view_preset_apply_to_stage(int index);

// Ends a held effect (when effects run and the reference holds one) and nulls the reference.
void effect_kill_ref(uint32_t& ref);

struct AvatarInst;
struct EmblemInst;
AvatarInst* holder_clear(AvatarInst*& holder);
EmblemInst* holder_clear(EmblemInst*& holder);
void avatar_holder_release(AvatarInst*& holder);
void emblem_holder_release(EmblemInst*& holder);

// Field-object lookup: out = the object of `key`, null without the field-object task.
using AetherFinder = void* (*)(int32_t key);
void cutscene_set_aether_finder(AetherFinder f);
void* aether_lookup(int32_t key, void** out);
