// Small operations that live with the cut-scene code and are called from all over the
// game: a rotation by three angles in the object's own frame, the view draw-distance
// presets, the release of a held effect, avatar and emblem holders, the argument record
// of scene effects and the field-object lookup. Main thread only.
#pragma once
#include <cstdint>

#include "base/mat.h"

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

// The argument record of a scene effect (an effect by id with a place, a turn, a colour
// and a scale).
struct EfcAsArgs {
    int32_t base[3] = {0, 0, 0};
    int32_t base_word0 = 2, base_word1 = 0, base_word2 = 3;
    int32_t effect_id = 0;
    float pos[3] = {0, 0, 0};
    float rot[3] = {0, 0, 0};
    float colour[4] = {1, 1, 1, 1};
    float scale = 1.0f;
    uint8_t flag[4] = {0, 0, 0, 0};  // flag[1]: valid (the effect follows)
    int32_t object_id = 0;           // the spare word after the flag bytes
    int32_t flag_word = 0x281;
    int32_t spare[2] = {0, 0};
};

// Field-object lookup: out = the object of `key`, null without the field-object task.
using AetherFinder = void* (*)(int32_t key);
void cutscene_set_aether_finder(AetherFinder f);
void* aether_lookup(int32_t key, void** out);
