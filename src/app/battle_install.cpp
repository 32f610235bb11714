// Start-up: the lobby's and the game setting's imports from the front end's loading screen.
#include "battle/battle_imports.h"

#include "base/imports_rows.h"
#include "customize/gs_loading.h"

namespace {
void rows(ImportsRows& r) {
    BattleImports& t = r.table("battle", battle_imports());
    r.row("loading_hold", t.loading_hold, gsld_hold_one_frame);
    r.row("loading_release", t.loading_release, gsld_release_for_battle);
    r.row("loading_handover", t.loading_handover, gsld_release_for_battle);
}
}  // namespace

void battle_install() {
    ImportsRows r(ImportsRows::kInstall);
    rows(r);
}

void battle_imports_check(ImportsRows& r) { rows(r); }
