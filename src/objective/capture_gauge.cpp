// The capture gauge: its eight layout slots, their small state machines, the check and
// lock rules, and the capture beep.
#include "core/gamerule.h"
#include "objective/capture_gauge.h"

#include <algorithm>
#include <cmath>

#include "core/gameflow.h"
#include "hud/feed.h"
#include "objective/ctpt.h"
#include "objective/ctpt_query.h"
#include "objective/objective_internal.h"
#include "objective/stage_info.h"
#include "player/player.h"
#include "ui2d/aet_obj.h"

using namespace objective_detail;

namespace {

// Turns the state of the local player's objective into eight animated layouts and a beep cue.
// Setup creates the layout objects and free releases them; in between, update makes the decisions
// and draw applies the overlay opacity. An update picks the objective, copies its entry, consumes
// the change data of the whole entry table, then advances a small state machine per slot. The step
// values outlast an update, so leaving or switching objectives has to rewind them.
constexpr float kDepth = 20.0f;
constexpr uint32_t kVisible = AET_OBJ_VISIBLE, kLoop = AET_OBJ_LOOP, kPaused = AET_OBJ_PAUSED;

uint32_t layout_id() { return battle_kind() == kBattleKindTeamAether ? CAPTURE_GAUGE_LAYOUT_K6 : CAPTURE_GAUGE_LAYOUT; }

// Composition names: a recon facility's carry the suffix "_s".
struct Names {
    const char *bar, *glow, *flash_blue, *flash_red, *entry, *capturing, *captured;
};
constexpr Names kPointNames{"gauge", "gauge_ef", "blue_ef", "red_ef", "on", "s_tyu", "s_kan"};
constexpr Names kFacilityNames{"gauge_s", "gauge_ef_s", "blue_ef_s", "red_ef_s", "on_s", "s_tyu_s", "s_kan_s"};

bool setup(CaptureGaugeSlot& s, const char* comp, uint32_t flags) {
    return aet_obj_setup_comp(layout_id(), flags | kVisible, &s.layout, comp, kDepth);
}
// From the start to "loop_st", then looping from "loop_st" to the end.
bool setup_intro_loop(CaptureGaugeSlot& s, const char* comp, uint32_t flags) {
    return aet_obj_setup_segment_loop(layout_id(), flags | kVisible, &s.layout, comp, nullptr, "loop_st", "loop_st",
                                      nullptr, kDepth);
}
bool setup_from_loop(CaptureGaugeSlot& s, const char* comp, uint32_t flags) {
    return aet_obj_setup_segment(layout_id(), flags | kVisible, &s.layout, comp, "loop_st", nullptr, kDepth);
}
// An absent or failed layout counts as finished, so slots 3 and 4 return to step 0 instead of
// waiting for an end that never comes.
bool missing_or_finished(const CaptureGaugeSlot& s) {
    return !s.layout || (s.layout->flags & AET_OBJ_FINISHED) || s.layout->failed;
}

int local_player() {
    return has_local_player() ? get_local_player_index() : 0;
}

// The battle's front line for the marks (battle kind 2 only).
int gauge_front_line() {
    ControlPointTaskWork* w = ctpt_work();
    // With -1 for no front line, the `s != f` tests of the callers exclude no point.
    if (!w || battle_kind() != kBattleKindFrontLine || w->attacker_team < 0) return -1;
    return ctpt_front_line(w->attacker_team);
}

bool side(int t, int s) { return ctpt_line_side(t == -1 ? -1 : (t != 0 ? 1 : 0), ctpt_front_line(-1), s); }

}  // namespace

bool capture_beep_step(CaptureBeep& b, float gain, float fill, int32_t now_ms) {
    if (gain > 0.0f && std::isfinite(gain)) {
        // Signed difference: the clock may wrap; no time at all means the fastest rate.
        const int32_t elapsed = int32_t(uint32_t(now_ms) - uint32_t(b.last_gain_ms));
        int beeps = 5;
        if (elapsed > 0) {
            // Gauge units per second: a gain of 0.018 after 100 ms is 0.18, which gives 3 beeps,
            // 400 / 3 = 133 ms apart.
            const float rate = gain / float(elapsed) * 1000.0f;
            beeps = rate < 0.15f ? 2 : rate < 0.2f ? 3 : rate < 0.25f ? 4 : 5;
        }
        b.last_gain_ms = now_ms;
        b.beeps_left = beeps;
        b.beep_interval_ms = 400 / beeps;
    }
    // Tested after the gain, since the step that fills the gauge also brings a gain and would
    // otherwise leave a run going.
    if (fill >= 1.0f) b.beeps_left = 0;
    // A gain does not touch next_beep_ms, so a steady gain, which renews the run on each call,
    // still waits out the interval set at the last beep.
    if (int32_t(uint32_t(now_ms) - uint32_t(b.next_beep_ms)) >= 0 && b.beeps_left > 0) {
        --b.beeps_left;
        b.next_beep_ms = now_ms + b.beep_interval_ms;
        return true;
    }
    return false;
}

void capture_beep_reset(CaptureBeep& b) { b.beep_interval_ms = 0; }

bool capture_check_blocked(int s) {
    if (!objective_is_point(s) || battle_kind() != kBattleKindFrontLine) return false;
    ControlPointTaskWork* w = ctpt_work();
    const int f = gauge_front_line();
    // The point on the front line itself stays unmarked; the others are judged by their side of
    // the line as the attacking team sees it.
    return w && s != f && side(w->attacker_team, s);
}

bool capture_lock_blocked(int s) {
    if (!objective_is_point(s)) return false;
    const int f = gauge_front_line();
    const bool r = battle_kind() == kBattleKindFrontLine && s != f && side(ctpt_get_home_team(-1), s);
    // The enemies' capture openings are not reachable yet: a co-op battle locks every point.
    if (is_coop_battle()) return true;
    return r;
}

void capture_gauge_setup(StageInfoTaskWork& w) {
    for (CaptureGaugeSlot& s : w.gauge_slots) {
        if (!s.layout) s.layout = aet_obj_create();
        s.shown = 0;
    }
    // The marks are loaded here because update sets them up again only at a full gauge, yet
    // switches their visibility on every pass through the slots.
    setup_from_loop(w.gauge_slots[6], "check", kLoop);
    setup_from_loop(w.gauge_slots[7], "lock", kLoop);
    w.prev_shown_objective = -1;
}

void capture_gauge_free(StageInfoTaskWork& w) {
    for (CaptureGaugeSlot& s : w.gauge_slots) {
        if (s.layout) aet_obj_free(s.layout);
        // Clearing the whole slot drops the freed pointer and rewinds the step, so a later setup
        // creates a new object.
        s = CaptureGaugeSlot{};
    }
}

void capture_gauge_draw(StageInfoTaskWork& w) {
    // The slots keep their layouts while no objective is shown; this test is what hides them.
    if (w.shown_objective == -1) return;
    const float a = std::clamp(hud_overlay_opacity(), 0.0f, 1.0f);
    for (CaptureGaugeSlot& s : w.gauge_slots) {
        if (!s.layout) continue;
        aet_obj_set_alpha(&s.layout, a);
        aet_obj_draw(s.layout);
    }
}

void capture_gauge_update(StageInfoTaskWork& w) {
    const int me = local_player();
    // 1. The objective shown.
    int s = me >= 0 && me < 24 ? w.player_objective[me] : -1;
    if (objective_is_point(s) && ctpt_get_state(s) == 3) s = -1;
    if (s < -1 || s >= STAGE_INFO_ENTRIES) s = -1;
    w.shown_objective = s;
    // 2. Its entry.
    const int own = get_player_team(me);
    bool flash = false;
    float gain = 0, fill = 0, gauge = 0;
    int owner = -1;
    if (s >= 0) {
        const StageInfoEntry& e = w.entries[s];
        flash = e.changed != 0;
        // The gauge is signed, positive toward team 0. A move from 0.40 to 0.42 gives -0.02 here,
        // which is flipped to a gain for team 0 and stays a loss for team 1.
        gain = e.prev_gauge - e.gauge;
        if (own == 0) gain = -gain;
        // Without its sign the value is 1 when either team has filled the gauge, so "full" below
        // needs the owner to tell whose it is.
        fill = std::fabs(e.gauge);
        gauge = e.gauge;
        owner = e.owner;
    }
    // 3. The only place these two are reset.
    for (StageInfoEntry& e : w.entries) {
        // Covers the whole table and comes before the early return, so a change or gain made while
        // the player was elsewhere neither flashes nor beeps when he arrives. It must follow the
        // copy above.
        e.changed = 0;
        e.prev_gauge = e.gauge;
    }
    // 4-5.
    const int p = w.prev_shown_objective;
    w.prev_shown_objective = s;
    CaptureGaugeSlot* slot = w.gauge_slots;
    // Going from objective 3 straight to 5 spends one update here; the next one finds 5 in both
    // and starts the machines. Coming from none (-1) goes straight on.
    if (s == -1 || (s != p && p != -1)) {
        // An owner of -1, 0 or 1 differs from 2, so the badge is refreshed on the next run, and 0
        // in slot 4 lets the flourish play again. Slots 3 and 4 keep their step and play out.
        slot[2].shown = 2;
        slot[4].shown = 0;
        for (int i : {0, 1, 5, 6, 7}) slot[i].step = 0;
        capture_beep_reset(w.beep);
        return;
    }
    // 6. The slot machines.
    const bool facility = objective_is_facility(s);
    const Names& n = facility ? kFacilityNames : kPointNames;
    const int home = ctpt_get_home_team(-1);
    const bool check = capture_check_blocked(s), lock = capture_lock_blocked(s);
    const bool defence = false;  // the enemies' co-op mode is not reachable yet
    const bool full = std::fabs(fill - 1.0f) < 1e-5f;
    const bool mine = owner == own && owner != -1;
    // 0: the bar.
    if (slot[0].step == 0) {
        setup(slot[0], n.bar, kPaused);
        slot[0].step = 1;
    }
    if (slot[0].step == 1 && slot[0].layout) {
        const float x = own == 1 ? gauge : -gauge;
        AetObj* o = slot[0].layout;
        // The bar is paused and placed by hand. For team 0 a gauge of 0.5 gives x = -0.5, so (1 +
        // 0.5) * 0.5 = 0.75 of the way from start to end.
        const float frame = o->start + (1.0f - x) * 0.5f * (o->end - o->start);
        aet_obj_set_frame(&slot[0].layout, std::clamp(frame, o->start, o->end));
    }
    // 1: the glow.
    if (slot[1].step == 0) {
        setup(slot[1], n.glow, kLoop);
        slot[1].step = 1;
    }
    // 2: the owner badge of a facility.
    if (owner != slot[2].shown) {
        // Blue is the player's own team and red the other, whatever their numbers.
        if (facility && owner != -1) setup(slot[2], owner == own ? "blue_s" : "red_s", kPaused);
        else aet_obj_stop(&slot[2].layout);
        if (slot[2].layout && slot[2].layout->flags) slot[2].layout->flags |= kPaused;
        slot[2].shown = owner;
    }
    // 3: the change flash.
    if (slot[3].step == 0) {
        // A change that arrives while a flash still plays is dropped, not queued, because the
        // entry's flag was already cleared above.
        if (flash && owner != -1) {
            setup(slot[3], mine ? n.flash_blue : n.flash_red, 0);
            screen_cue(65553);
            slot[3].step = 1;
        }
    } else if (missing_or_finished(slot[3])) {
        aet_obj_stop(&slot[3].layout);
        slot[3].step = 0;
    }
    // 4: the entry flourish.
    if (slot[4].step == 0) {
        // While a mark is up, shown stays 0, so the flourish is held back until both marks are
        // gone.
        if (slot[4].shown == 0 && !check && !lock) {
            setup(slot[4], n.entry, 0);
            slot[4].step = 1;
            slot[4].shown = 1;
        }
    } else if (missing_or_finished(slot[4])) {
        aet_obj_stop(&slot[4].layout);
        slot[4].step = 0;
    }
    // 5: the caption.
    if (slot[5].step == 0) {
        setup(slot[5], n.capturing, kLoop);
        slot[5].step = 1;
    }
    // Not an else of the step above: on entering an objective already full and his own, the slot
    // goes from step 0 to 2 in one update.
    if (slot[5].step == 1) {
        if (full && mine) {
            if ((!check && !lock) || flash) setup_intro_loop(slot[5], n.captured, kLoop);
            else setup_from_loop(slot[5], n.captured, kLoop);
            slot[5].step = 2;
        }
    } else if (slot[5].step == 2 && !(full && mine)) {
        // The capturing caption returns on the next update, through step 0.
        aet_obj_stop(&slot[5].layout);
        slot[5].step = 0;
    }
    // Has to follow the setups, which pass the visible flag again.
    aet_obj_set_visible(&slot[5].layout, !((lock && !defence) || (check && own == home)));
    // 6: the check mark.
    if (slot[6].step == 0 && full && owner != home) {
        // Only a change seen in this update plays the lead-in. Step 1 then holds until the
        // objective is left.
        if (flash) setup_intro_loop(slot[6], "check", kLoop);
        else setup_from_loop(slot[6], "check", kLoop);
        slot[6].step = 1;
    }
    aet_obj_set_visible(&slot[6].layout, check);
    // 7: the lock mark.
    if (slot[7].step == 0 && full && (!defence || owner == own)) {
        if (flash && is_coop_battle()) setup_intro_loop(slot[7], "lock", kLoop);
        else setup_from_loop(slot[7], "lock", kLoop);
        slot[7].step = 1;
    }
    aet_obj_set_visible(&slot[7].layout, lock);
    for (CaptureGaugeSlot& g : w.gauge_slots)
        if (g.layout && g.layout->flags) aet_obj_update(g.layout);
    // 7. The capture beep.
    if (capture_beep_step(w.beep, gain, fill, clock_ms())) screen_cue(facility ? 67204 : 67198);
}
