// Start-up: the objectives' imports from the cut-scene player.
#include "attract/autoscene.h"
#include "base/imports_rows.h"
#include "objective/objective_imports.h"

namespace {

void rows(ImportsRows& r) {
    ObjectiveImports& t = r.table("objective", objective_imports());
    r.row("objects_visible", t.objects_visible, autoscene_objects_visible);
    r.row("cutscene_playing", t.cutscene_playing, autoscene_is_playing);
}

}  // namespace

void objective_install() {
    ImportsRows r(ImportsRows::kInstall);
    rows(r);
}

void objective_imports_check(ImportsRows& r) { rows(r); }
