// Start-up: the effects' imports from the cut-scene player and its actors.
#include "attract/autoscene.h"
#include "base/imports_rows.h"
#include "effect/effect_imports.h"

namespace {

void rows(ImportsRows& r) {
    EffectImports& t = r.table("effect", effect_imports());
    r.row("cutscene_playing", t.cutscene_playing, autoscene_is_playing);
    r.row("actor_matrix", t.actor_matrix, autoscene_get_actor_matrix);
}

}  // namespace

void effect_install() {
    ImportsRows r(ImportsRows::kInstall);
    rows(r);
}

void effect_imports_check(ImportsRows& r) { rows(r); }
