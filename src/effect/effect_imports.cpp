/*
 * Holds the one table through which effects reach scene actors and positional sound; it is handed
 * out by reference, so a replaced entry holds for every later call through it.
 */
#include "effect/effect_imports.h"

#include "sound/sound.h"

namespace {

bool no_actor(int32_t, Mat4*) { return false; }

// Filled by position: the order must follow the fields of EffectImports.
EffectImports g_imports = {no_actor,          effect_sound_play_at,
                           effect_sound_hold_at,  effect_sound_move, effect_sound_release};

constexpr float kRange = 80.0f;

}  // namespace

EffectImports& effect_imports() { return g_imports; }

void effect_sound_play_at(int32_t cue, const Vec3& pos, float level) {
    snd_se_play_at(cue, &pos, kRange, level, 0.0f, false);
}
SoundRequest* effect_sound_hold_at(int32_t cue, const Vec3& pos, float level) {
    return snd_se_play_at_held(cue, &pos, kRange, level, 0.0f);
}
void effect_sound_move(SoundRequest* h, const Vec3& pos, float level) {
    snd_handle_set_position(&pos, kRange, h, level, 0.0f);
}
void effect_sound_release(SoundRequest** h) { snd_handle_release(h); }
