// Start-up: the objectives' imports from the cut-scene player.
#include "attract/autoscene.h"
#include "base/imports_rows.h"
#include "gamenet/net_session.h"
#include "objective/objective_imports.h"

namespace {

int32_t battle_clock_ms() { return int32_t(net_get_sync_time()); }

void rows(ImportsRows& r) {
    ObjectiveImports& t = r.table("objective", objective_imports());
    r.row("objects_visible", t.objects_visible, autoscene_objects_visible);
    r.row("cutscene_playing", t.cutscene_playing, autoscene_is_playing);
    r.row("clock_ms", t.clock_ms, battle_clock_ms);
}

}  // namespace

void objective_install() {
    ImportsRows r(ImportsRows::kInstall);
    rows(r);
}

void objective_imports_check(ImportsRows& r) { rows(r); }
