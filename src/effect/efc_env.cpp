#include "effect/efc_env.h"

#include "core/gameflow.h"
#include "core/gamerule.h"
#include "effect/effect_camera.h"
#include "effect/effect_imports.h"
#include "enemy/ene_data.h"
#include "render/camera/camera.h"
#include "sound/sound.h"
#include "stage/scnev.h"

namespace {
EfcEnv g_env;
EfcNearestMarker g_marker;
constexpr float kFrameRate = 60.0f;
}  // namespace

void efc_set_env(const EfcEnv& env) { g_env = env; }
const EfcEnv& efc_env() { return g_env; }

int efc_battle_kind() {
    if (g_env.battle_kind) return g_env.battle_kind();
    const GameRuleRecord* r = game_flow().rule;
    return r ? r->battle_kind : 0;
}
bool efc_variant_rule() { return g_env.variant_rule ? g_env.variant_rule() : ene_is_variant_rule(); }
bool efc_cutscene_playing() { return g_env.cutscene_playing ? g_env.cutscene_playing() : effect_imports().cutscene_playing(); }
bool efc_field_sounds_audible() { return g_env.field_sounds_audible ? g_env.field_sounds_audible() : scnev_sound_gate(); }

Vec3 efc_camera_eye() {
    Vec3 e{0, 0, 0};
    if (g_env.camera_eye) {
        g_env.camera_eye(&e);
        return e;
    }
    if (const Camera* c = effect_scene_camera()) e = Vec3{c->eye[0], c->eye[1], c->eye[2]};
    return e;
}

namespace {
constexpr float kRange = 80.0f;
}

void efc_sound_play_at(int32_t cue, const Vec3& pos, float level) {
    if (cue < 0) return;
    if (g_env.sound.play_at) return g_env.sound.play_at(cue, pos, level);
    snd_se_play_at(cue, &pos, kRange, level, 0.0f, false);
}
SoundRequest* efc_sound_hold_at(int32_t cue, const Vec3& pos, float level) {
    if (cue < 0) return nullptr;
    if (g_env.sound.hold_at) return g_env.sound.hold_at(cue, pos, level);
    return snd_se_play_at_held(cue, &pos, kRange, level, 0.0f);
}
void efc_sound_move(SoundRequest* h, const Vec3& pos, float level) {
    if (!h) return;
    if (g_env.sound.move) return g_env.sound.move(h, pos, level);
    snd_handle_set_position(&pos, kRange, h, level, 0.0f);
}
void efc_sound_release(SoundRequest** h) {
    if (!h || !*h) return;
    if (g_env.sound.release) return g_env.sound.release(h);
    snd_handle_release(h);
}

const EfcNearestMarker& efc_nearest_marker() { return g_marker; }
void efc_nearest_marker_reset() { g_marker = EfcNearestMarker{}; }
void efc_nearest_marker_offer(float distance, float radius) {
    if (g_marker.set && !(distance < g_marker.distance)) return;
    g_marker.set = true;
    g_marker.distance = distance;
    g_marker.radius = radius;
}

float efc_frames(float seconds) {
    const float rate = g_env.frame_rate ? g_env.frame_rate() : kFrameRate;
    return float(int(rate * seconds));
}
