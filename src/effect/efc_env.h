// What the long-lived effect classes ask of the game around them: the battle kind and
// the rule's variant, a running cut-scene, whether field sounds are audible now, and the
// camera's eye. Each question has a default that reads the owner module directly; tests
// and the start-up may install their own answers. Also the nearest-marker record that the
// marker effects fill during the effect update.
#pragma once
#include <cstdint>

#include "base/mat.h"

struct SoundRequest;

// Positional sounds of the long-lived effects (level 1.0 and range 80 unless given): a
// one-shot cue, a held cue whose handle the effect keeps, moves and releases.
struct EfcSound {
    void (*play_at)(int32_t cue, const Vec3& pos, float level) = nullptr;
    SoundRequest* (*hold_at)(int32_t cue, const Vec3& pos, float level) = nullptr;
    void (*move)(SoundRequest* h, const Vec3& pos, float level) = nullptr;
    void (*release)(SoundRequest** h) = nullptr;
};

struct EfcEnv {
    int (*battle_kind)() = nullptr;            // null: the current battle rule's, 0 without one
    bool (*variant_rule)() = nullptr;          // null: the enemy services' variant rule
    bool (*cutscene_playing)() = nullptr;      // null: the attract cut-scene player
    bool (*field_sounds_audible)() = nullptr;  // null: the scene's sound gate
    bool (*camera_eye)(Vec3* out) = nullptr;   // null: the scene camera's eye
    float (*frame_rate)() = nullptr;           // null: 60 frames per second
    EfcSound sound;                            // null entries: the sound layer
};
void efc_set_env(const EfcEnv& env);
const EfcEnv& efc_env();

int efc_battle_kind();
bool efc_variant_rule();
bool efc_cutscene_playing();
bool efc_field_sounds_audible();
Vec3 efc_camera_eye();  // the origin without a camera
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

// Seconds to frames: the integer part of the frame rate times the seconds.
float efc_frames(float seconds);
