// Start-up: the effects' imports from the cut-scene player and its actors, and the sound layer.
#include "attract/autoscene.h"
#include "base/imports_rows.h"
#include "effect/effect_imports.h"

namespace {

void rows(ImportsRows& r) {
    EffectImports& t = r.table("effect", effect_imports());
    r.row("actor_matrix", t.actor_matrix, autoscene_get_actor_matrix);
    r.row("sound_play_at", t.sound_play_at, effect_sound_play_at);
    r.row("sound_hold_at", t.sound_hold_at, effect_sound_hold_at);
    r.row("sound_move", t.sound_move, effect_sound_move);
    r.row("sound_release", t.sound_release, effect_sound_release);
}

}  // namespace

void effect_install() {
    ImportsRows r(ImportsRows::kInstall);
    rows(r);
}

void effect_imports_check(ImportsRows& r) { rows(r); }
