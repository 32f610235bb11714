/*
 * Forwards the effects' questions to the game rule, the scene camera and the imported sound calls.
 * Each forward that could meet a missing rule, camera, cue or handle tests for it first, so
 * callers can pass a negative cue or a null handle. The only state kept here is the nearest-marker
 * record and the frame rate.
 */
#include "effect/efc_env.h"

#include "core/gameflow.h"
#include "core/gamerule.h"
#include "effect/effect_camera.h"
#include "effect/effect_imports.h"
#include "render/camera/camera.h"
#include "stage/scnev.h"

namespace {
EfcNearestMarker g_marker;
constexpr float kFrameRate = 60.0f;
float g_frame_rate = kFrameRate;
}  // namespace

int efc_battle_kind() {
    const GameRuleRecord* r = game_flow().rule;
    return r ? r->battle_kind : 0;
}
bool efc_variant_rule() { return game_rule_enemy_variant(); }
bool efc_cutscene_playing() { return game_cutscene_playing(); }
bool efc_field_sounds_audible() { return scnev_sound_gate(); }

Vec3 efc_camera_eye() {
    Vec3 e{0, 0, 0};
    if (const Camera* c = effect_scene_camera()) e = Vec3{c->eye[0], c->eye[1], c->eye[2]};
    return e;
}

void efc_sound_play_at(int32_t cue, const Vec3& pos, float level) {
    if (cue >= 0) effect_imports().sound_play_at(cue, pos, level);
}
SoundRequest* efc_sound_hold_at(int32_t cue, const Vec3& pos, float level) {
    return cue < 0 ? nullptr : effect_imports().sound_hold_at(cue, pos, level);
}
void efc_sound_move(SoundRequest* h, const Vec3& pos, float level) {
    if (h) effect_imports().sound_move(h, pos, level);
}
void efc_sound_release(SoundRequest** h) {
    if (h && *h) effect_imports().sound_release(h);
}

const EfcNearestMarker& efc_nearest_marker() { return g_marker; }
void efc_nearest_marker_reset() { g_marker = EfcNearestMarker{}; }
// The first offer after a reset is taken at any distance; a later one must be strictly nearer, so
// on a tie the earlier marker stays.
void efc_nearest_marker_offer(float distance, float radius) {
    if (g_marker.set && !(distance < g_marker.distance)) return;
    g_marker.set = true;
    g_marker.distance = distance;
    g_marker.radius = radius;
}

// Cuts off the fraction: at 60 frames per second, 0.99 seconds is 59.4 and gives 59.
float efc_frames(float seconds) { return float(int(g_frame_rate * seconds)); }
void efc_set_frame_rate(float fps) { g_frame_rate = fps > 0.0f ? fps : kFrameRate; }
