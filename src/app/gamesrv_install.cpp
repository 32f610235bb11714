// Start-up: the lobby's and the game setting's imports from the front end's loading screen.
#include "gamesrv/gamesrv_imports.h"

#include "base/imports_rows.h"
#include "customize/gs_loading.h"

namespace {
void rows(ImportsRows& r) {
    GamesrvImports& t = r.table("gamesrv", gamesrv_imports());
    r.row("loading_hold", t.loading_hold, gsld_hold_one_frame);
    r.row("loading_release", t.loading_release, gsld_release_for_battle);
    r.row("loading_handover", t.loading_handover, gsld_release_for_battle);
}
}  // namespace

void gamesrv_install() {
    ImportsRows r(ImportsRows::kInstall);
    rows(r);
}

void gamesrv_imports_check(ImportsRows& r) { rows(r); }
