// The effects' imports: the cut-scene player of the front end above (the battle layer may not
// include it), asked where a scene actor stands (whether one plays is the core's
// `game_cutscene_playing`), and the sound
// layer's positional cues, kept as entries because tests hear what plays. Defaults: a game
// without cut-scenes (no actor) and the sound layer (range 80). Start-up installs
// the real cut-scene player (effect_install). Tests replace the entries
// (tests/support/scoped_imports.h).
#pragma once
#include <cstdint>

#include "base/mat.h"

struct SoundRequest;

struct EffectImports {
    bool (*actor_matrix)(int32_t actor, Mat4* out);  // false: no such actor
    // A one-shot cue at a position; a held cue (its handle, null none), its move, its release.
    void (*sound_play_at)(int32_t cue, const Vec3& pos, float level);
    SoundRequest* (*sound_hold_at)(int32_t cue, const Vec3& pos, float level);
    void (*sound_move)(SoundRequest* h, const Vec3& pos, float level);
    void (*sound_release)(SoundRequest** h);
};

EffectImports& effect_imports();
// The sound layer's requests the cue entries start with.
void effect_sound_play_at(int32_t cue, const Vec3& pos, float level);
SoundRequest* effect_sound_hold_at(int32_t cue, const Vec3& pos, float level);
void effect_sound_move(SoundRequest* h, const Vec3& pos, float level);
void effect_sound_release(SoundRequest** h);
// Start-up: the real functions, and the check of each entry.
class ImportsRows;
void effect_install();
void effect_imports_check(ImportsRows& rows);
