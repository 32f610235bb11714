// Start-up: the player module's imports (the tutorial, the hints, customise's parts and
// load-out).
#include "attract/hint.h"
#include "attract/tutorial.h"
#include "base/imports_rows.h"
#include "customize/cstm_entry.h"
#include "player/lifecycle.h"
#include "player/player_imports.h"

namespace {

// tutorial_note_event goes into the table directly, with no translation of event numbers on the
// way, so the player module's constants must equal the tutorial's. A mismatch in either of these
// two stops the build; another shared event number would need its own comparison here.
static_assert(kTutorialPlantEvent == TUT_EV_PLANT && kTutorialDashEvent == TUT_EV_DASH);

void rows(ImportsRows& r) {
    PlayerImports& t = r.table("player", player_imports());
    r.row("tutorial_note_event", t.tutorial_note_event, tutorial_note_event);
    r.row("tutorial_query", t.tutorial_query, tutorial_query);
    r.row("hint_weapon_used", t.hint_weapon_used, hint_weapon_used);
    // The three robot rows come from customise.
    r.row("robot_parts", t.robot_parts, cstm_player_robot_parts);
    r.row("robot_loadout", t.robot_loadout, cstm_player_robot_loadout);
    r.row("robot_assembly", t.robot_assembly, cstm_player_robot_assembly);
}

}  // namespace

void player_imports_check(ImportsRows& r) { rows(r); }

void player_install() {
    ImportsRows r(ImportsRows::kInstall);
    rows(r);
}
