// Start-up: the objectives' imports from the cut-scene player, the battle clock, the network's
// queue and the sound layer; the vehicles' team colours.
#include "attract/hint.h"
#include "base/imports_rows.h"
#include "gamenet/net_session.h"
#include "objective/objective_imports.h"
#include "objective/vehicle.h"

namespace {

void eruption_view() { hint_request_eruption_view(); }
int32_t battle_clock_ms() { return int32_t(net_get_sync_time()); }

void rows(ImportsRows& r) {
    ObjectiveImports& t = r.table("objective", objective_imports());
    r.row("clock_ms", t.clock_ms, battle_clock_ms);
    r.row("queue_form", t.queue_form, net_queue_form);
    r.row("loop_start", t.loop_start, objective_sound_loop_start);
    r.row("loop_move", t.loop_move, objective_sound_loop_move);
    r.row("loop_stop", t.loop_stop, objective_sound_loop_stop);
    r.row("play_cue", t.play_cue, objective_sound_play);
    r.row("screen_cue", t.screen_cue, objective_sound_screen_cue);
    r.row("eruption_view", t.eruption_view, eruption_view);
}

}  // namespace

void objective_install() {
    ImportsRows r(ImportsRows::kInstall);
    rows(r);
}

void objective_imports_check(ImportsRows& r) { rows(r); }
