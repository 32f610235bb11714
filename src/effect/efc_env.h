// What the long-lived effect classes ask of the game around them, each a plain question to
// its owner: the battle kind (the current rule's, 0 without one) and the rule's variant, a
// running cut-scene, whether field sounds are audible now (the scene's sound gate), the
// camera's eye, and the positional sounds (through the effects' imports). Also the
// nearest-marker record that the marker effects fill during the effect update, and the
// frame rate the effects' timings count in.
#pragma once
#include <cstdint>

#include "base/mat.h"

struct SoundRequest;

int efc_battle_kind();
bool efc_variant_rule();
bool efc_cutscene_playing();
bool efc_field_sounds_audible();
Vec3 efc_camera_eye();  // the origin without a camera
// Positional sounds of the long-lived effects (level 1.0 and range 80 unless given): a
// one-shot cue, a held cue whose handle the effect keeps, moves and releases.
void efc_sound_play_at(int32_t cue, const Vec3& pos, float level = 1.0f);
SoundRequest* efc_sound_hold_at(int32_t cue, const Vec3& pos, float level = 1.0f);
void efc_sound_move(SoundRequest* h, const Vec3& pos, float level = 1.0f);
void efc_sound_release(SoundRequest** h);

// The marker area closest to the camera this frame (horizontal distance), reset by the
// effect manager before the effects update.
struct EfcNearestMarker {
    bool set = false;
    float distance = 0.0f;
    float radius = 0.0f;
};
const EfcNearestMarker& efc_nearest_marker();
void efc_nearest_marker_reset();
void efc_nearest_marker_offer(float distance, float radius);

// Seconds to frames: the integer part of the frame rate times the seconds. The rate is 60
// frames per second unless set (efc_set_frame_rate; a rate not above 0 sets 60 again).
float efc_frames(float seconds);
void efc_set_frame_rate(float fps);
