// Start-up: the effects' imports from the cut-scene player and its actors.
#include "attract/autoscene.h"
#include "base/imports_rows.h"
#include "effect/efc_links.h"
#include "effect/efc_rob.h"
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
    EfcRobLinks rob_fx;  // the robot effects' weapon glow and muzzle idle emitters
    rob_fx.weapon_node_records = efc_link_weapon_node_records;
    efc_rob_set_links(rob_fx);
}

void effect_imports_check(ImportsRows& r) { rows(r); }
