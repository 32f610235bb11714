// The final results of an ended event: screen 1 (solo) and screen 4 (team). The result was
// settled when the task chose the event; these screens present it: the EP counting up or
// the team bars filling, the place or the tiers, then the rewards in the seed award window.
// When no result records ever arrived, a notice says the result will be judged later.
#include <algorithm>
#include <iterator>
#include <cstring>

#include "base/bytes.h"
#include "result/event/sevs.h"
#include "result/event/sevs_frame.h"
#include "result/event/sevs_gauge.h"
#include "result/event/sevs_screen_steps.h"
#include "result/event/sevs_screens.h"
#include "result/results/rslt_frame.h"
#include "result/results/rslt_info.h"
#include "sound/sound.h"

namespace {

constexpr int32_t kVoice = 0x44014B21;
// Offset in the player's stats block of the current event score, the end value that start() gives
// the score count.
constexpr size_t kScoreAt = pdstats::EVENT_POINT;
using namespace sevs;

void se_after(int32_t cue, int frames) { snd_se_request_delayed(cue, frames); }

// True when either reward slot holds a kind from 29 to 34 with a positive count. Both press()
// methods use it to decide whether an early press may leave the screen or must stop at the reward
// step first.
bool counter_reward(const EventReport& r) {
    for (const int16_t* reward : {r.reward_a, r.reward_b})
        if (reward[0] >= 29 && reward[0] <= 34 && reward[1] > 0) return true;
    return false;
}

// What both screens share: the result and the score count.
class EndScreen : public SevsAwardScreen {
protected:
    EventReport result;
    // Set by start() from the task's flag. It sends state 0 to the notice steps, keeps forward()
    // from opening the reward window and makes a press leave at once.
    bool missing = false;
    SevsCounter score;

    // Must run first in begin(): the derived screens build their digits, bars and icons from the
    // result and score it fills. The countdown of 60 frames holds state 0 for a second.
    void start(SevsWork* w) {
        w->countdown = 60;
        if (frame) frame->flags |= SEVS_F_START | SEVS_F_INACTIVE | SEVS_F_DIM;
        state = 0;
        missing = w->results_missing != 0;
        // Clearing before the read makes the result come from zeros and not from whatever the
        // buffer held.
        if (missing) std::memset(w->final_result, 0, sizeof w->final_result);
        event_report_read(w->final_result, result);
        // A stored word above the signed range turns negative and is shown as 0.
        const int32_t now = std::max(0, int32_t(bytes::get_u32le(w->stats.b + kScoreAt)));
        score.target = now;
        // The count starts no higher than its target, so the difference below is not negative when
        // the earlier score exceeds the current one.
        score.value = std::min(result.stats_856, now);
        // The step grows with the distance and is at least 3. A gain of 1200 gives 1200 / 120 =
        // 10, so 30; a gain of 50 divides to 0, is raised to 1 and gives 3.
        score.step = 3 * std::max(1, (score.target - score.value) / 120);
    }
    void open_seed_and_voice(SevsWork* w) {
        open_seed();
        voice(w, kVoice);
    }
    void forward() {
        if (!missing) seed_window_forward(&seed, &result);
    }
    // The 5-second wait with the button active after the window.
    void after_window(SevsWork* w) {
        SevsAwardScreen::after_window();
        // Set after the base call so that this value stands whatever the base put in the
        // countdown.
        w->countdown = 300;
    }
};

// States: 0 waits, 1 runs the gauge, 2 plays the score slot, 3 plays the EP slots, 4 waits for the
// reward window, 5 to 7 show the notice, 8 and up leave. A slot's own state is 0 while it is
// paused, 1 once started and 10 when a press has forced it to its end.
class SEVSEndResult : public EndScreen {
public:
    AetSlot slots[4] = {};
    SevsCounter ep;
    SevsEpGauge gauge;
    int32_t fix_score = 0;

    void begin(SevsWork* w) override {
        start(w);
        // Without results the EP counter keeps its defaults, and state 0 then branches to the
        // notice before the gauge is ever started.
        if (!missing) {
            ep.value = 0;
            ep.target = ep_sum(result.slot);
            ep.step = 3 * std::max(1, ep.target / 180);
        }
        fix_score = ep_sum(result.slot);
        gauge_base(slots, SEVS_LAYOUT_REPORT);
        paused(slots[2], SEVS_LAYOUT_REPORT, "point_no_last2");
        aet_node_set_callback("fix_score_DM", &slots[2].obj, sevs_num_large, uintptr_t(fix_score));
        paused(slots[3], SEVS_LAYOUT_REPORT, "get_ep_finish");
        sevs_finish_digits_set(&slots[3], result);
        sevs_ep_gauge_build(&ep, &score, &gauge, w);
        sevs_ep_list_set(&gauge.slots[0], result.slot);
        gauge.entry = result.slot;
        open_seed_and_voice(w);
    }
    bool update(SevsWork* w) override {
        bool done = false;
        // Handled before the switch, so the state a press chooses is acted on in this same frame.
        if (frame && (frame->flags & SEVS_F_PRESSED)) press();
        switch (state) {
        case 0:
            if (w->countdown <= 0) {
                if (missing) {
                    state = 5;
                } else {
                    if (frame) frame->flags &= ~(SEVS_F_INACTIVE | SEVS_F_DIM);
                    // Bit 0x2 starts the gauge's count here; state 1 waits until the bit is clear
                    // again.
                    gauge.play |= 0x2;
                    state = 1;
                }
            }
            break;
        case 1:
            if (!(gauge.play & 0x2)) state = 2;
            break;
        case 2:
            // The nonzero check keeps a slot that is still paused from passing as finished.
            // slot_steps() starts it after the switch, in the frame that enters the state.
            if (state_of(slots[2]) != 0 && finished(slots[2])) state = 3;
            break;
        case 3:
            // Slot 1 starts together with slot 3, but only slot 3 is waited for.
            if (state_of(slots[3]) != 0 && finished(slots[3])) {
                forward();
                award_flags();
                state = 4;
            }
            break;
        case 4:
            if (seed_idle()) {
                after_window(w);
                state = 8;
            }
            break;
        case 5: case 6: case 7:
            notice_steps(w, 5, 8);
            break;
        // Covers 8, the timed wait reached after the rewards or the notice, and 9, which a press
        // sets directly.
        default:
            done = leave_steps(w, 8);
            break;
        }
        slot_steps();
        step_slots(slots, int(std::size(slots)));
        sevs_ep_gauge_update(&gauge);
        update_seed();
        return done;
    }
    void draw(SevsWork*) override {
        draw_slots(slots, int(std::size(slots)));
        sevs_ep_gauge_draw(&gauge);
        draw_seed();
    }
    void end(SevsWork*) override {
        sevs_ep_gauge_release(&gauge);
        release(slots, 4);
    }

private:
    void press() {
        if (missing) {
            state = 9;
            return;
        }
        // Worked out before the state is overwritten. With a reward of kind 30 and count 2, a
        // press in state 1 skips to state 3 so the rewards still follow, and a second press in
        // state 4 leaves. Without such a reward the first press already goes to 9.
        const bool finish_now = !counter_reward(result) || state > 3;
        state = 3;
        gauge.skip |= 0x2;
        for (int i : {1, 2, 3}) {
            aet_obj_set_frame_ratio(&slots[i].obj, 1.0f);
            if (i == 2 && state_of(slots[2]) == 1) snd_stop_by_key(0x10064);
            // State 10 is not 0, so slot_steps() will not resume the slot or play its sound again.
            set_state(slots[i], 10);
        }
        if (finish_now) state = 9;
    }
    // Runs every frame; the check for state 0 makes each slot start once.
    void slot_steps() {
        if (state == 2 && state_of(slots[2]) == 0) {
            aet_obj_resume(&slots[2].obj);
            se_after(0x10064, 61);
            set_state(slots[2], 1);
        }
        if (state == 3) {
            if (state_of(slots[1]) == 0) {
                aet_obj_resume(&slots[1].obj);
                set_state(slots[1], 1);
            }
            if (state_of(slots[3]) == 0) {
                aet_obj_resume(&slots[3].obj);
                static const int32_t kTier[4] = {0x1019F, 0x1019C, 0x1019D, 0x1019E};
                // Places 1 to 50 (0 to 49 here) share one cue. Place 51, or a negative value,
                // falls back to the cue of the score tier, clamped to the table.
                se(result.place_less_one >= 0 && result.place_less_one <= 49 ? 0x1019B
                                                                             : kTier[std::clamp(result.score_tier, 0, 3)]);
                set_state(slots[3], 1);
            }
        }
    }
};

// States: 0 waits, 1 fills the team bars, 2 plays the outcome banner in slot 7, 3 plays the score
// and tier slots, 4 plays the EP slots, 5 waits for the reward window, 6 to 8 show the notice, 9
// and up leave.
class SEVSTeamEndResult : public EndScreen {
public:
    AetSlot slots[8] = {};
    SevsTeamSplit split;
    SevsTeamGauge gauge;

    void begin(SevsWork* w) override {
        start(w);
        // Any value other than 1 counts as side 0, which keeps the index into kSide in range.
        const int side = int8_t(result.slot[14]) == 1 ? 1 : 0;
        const int outcome = std::clamp(result.team_result, 0, 2);
        split = SevsTeamSplit{};
        if (!missing) {
            uint32_t t[5];
            sevs_event_thresholds(w->event_record, t);
            // For a team event the first two threshold words are read as the two teams' totals.
            split.total_vova = std::max(0, int32_t(t[0]));
            split.total_ziv = std::max(0, int32_t(t[1]));
            split.duration = split.frames_left = 180;
            // Places the bars for the full 180 frames left, before the first update.
            sevs_team_split_by_time(&split);
        }
        gauge_base(slots, SEVS_LAYOUT_TEAM);
        paused(slots[2], SEVS_LAYOUT_TEAM, "point_2d_last");
        // Outcome 0 is a win for the player's side, 1 a draw, 2 a loss. Side 1 with outcome 2
        // gives winner 0; a draw gives 2, which is neither side.
        const int winner = outcome == 0 ? side : outcome == 2 ? 1 - side : 2;
        aet_node_set_callback("shouri_DM", &slots[2].obj, sevs_team_outcome_icon, uintptr_t(winner));
        aet_node_set_callback("juneip_DM", &slots[2].obj, sevs_team_tier_icon, uintptr_t(std::clamp(result.counter_tier, 0, 3)));
        aet_node_set_callback("player_eve_2daip_DM", &slots[2].obj, sevs_team_tier_icon,
                              uintptr_t(std::clamp(result.personal_tier, 0, 3)));
        static const char* const kOutcome[3] = {"great_2d_last_1", "good_2d_last_1", "bad_2d_last_1"};
        paused(slots[3], SEVS_LAYOUT_TEAM, kOutcome[outcome]);
        // In slots 3, 4, 5 and 7, r3 keeps the index of the chosen animation, so that start_slot()
        // and stop_sounds() pick the same cue from the sound tables.
        slots[3].r3 = float(outcome);
        static const char* const kTier2[4] = {"great_2d_last_2", "good_2d_last_2", "bad_2d_last_2", "awful_2d_last_2"};
        static const char* const kTier3[4] = {"great_2d_last_3", "good_2d_last_3", "bad_2d_last_3", "awful_2d_last_3"};
        const bool t_ok = result.counter_tier >= 0 && result.counter_tier <= 3;
        const bool p_ok = result.personal_tier >= 0 && result.personal_tier <= 3;
        paused(slots[4], SEVS_LAYOUT_TEAM, t_ok ? kTier2[result.counter_tier] : "good_2d_last_2");
        // A tier outside 0 to 3 shows the "good" animation, so the index stored is 1 to match it.
        slots[4].r3 = float(t_ok ? result.counter_tier : 1);
        paused(slots[5], SEVS_LAYOUT_TEAM, p_ok ? kTier3[result.personal_tier] : "good_2d_last_3");
        slots[5].r3 = float(p_ok ? result.personal_tier : 1);
        paused(slots[6], SEVS_LAYOUT_TEAM, "get_ep_over");
        sevs_getep_digits_set(&slots[6], result.total);
        static const char* const kSide[2][3] = {{"win_VOVA", "draw_VOVA", "lose_VOVA"}, {"win_ZIV", "draw_ZIV", "lose_ZIV"}};
        paused(slots[7], SEVS_LAYOUT_TEAM, kSide[side][outcome]);
        slots[7].r3 = float(outcome);
        sevs_team_gauge_build(&split, &score, &gauge, w);
        gauge.your_team = side;
        gauge.side = side;
        open_seed_and_voice(w);
    }
    bool update(SevsWork* w) override {
        bool done = false;
        // Cleared every frame and set again only in state 1, so the bar sound's flag drops as soon
        // as the filling ends or is skipped.
        split.sound.playing = 0;
        if (frame && (frame->flags & SEVS_F_PRESSED)) press();
        switch (state) {
        case 0:
            if (w->countdown <= 0) {
                if (missing) {
                    state = 6;
                } else {
                    if (frame) frame->flags &= ~(SEVS_F_INACTIVE | SEVS_F_DIM);
                    // Countdown and duration must start equal, since state 1 copies the countdown
                    // into frames_left: at 90 the bars are halfway through their time.
                    w->countdown = split.duration = 180;
                    state = 1;
                }
            }
            break;
        case 1:
            split.frames_left = w->countdown;
            split.sound.playing = 1;
            if (sevs_team_split_by_time(&split)) {
                // The button is inactive and dimmed again while the outcome banner plays; state 2
                // lifts this when slot 7 has finished.
                if (frame) frame->flags |= SEVS_F_INACTIVE | SEVS_F_DIM;
                state = 2;
            }
            break;
        case 2:
            if (state_of(slots[7]) != 0 && finished(slots[7])) {
                if (frame) frame->flags &= ~(SEVS_F_INACTIVE | SEVS_F_DIM);
                state = 3;
            }
            break;
        case 3:
            // Slots 2 to 5 start together, and slot 2 alone decides when the state ends.
            if (state_of(slots[2]) != 0 && finished(slots[2])) state = 4;
            break;
        case 4:
            if (state_of(slots[6]) != 0 && finished(slots[6])) {
                forward();
                award_flags();
                state = 5;
            }
            break;
        case 5:
            if (seed_idle()) {
                after_window(w);
                state = 9;
            }
            break;
        case 6: case 7: case 8:
            notice_steps(w, 6, 9);
            break;
        default:
            done = leave_steps(w, 9);
            break;
        }
        slot_steps();
        step_slots(slots, int(std::size(slots)));
        sevs_team_gauge_update(&gauge);
        update_seed();
        return done;
    }
    void draw(SevsWork*) override {
        // Slot 7 is left out here and drawn by draw_late().
        for (int i = 0; i < 7; ++i)
            if ((slots[i].flags & AET_SLOT_DRAW) && slots[i].obj && !slots[i].obj->failed) aet_obj_draw(slots[i].obj);
        sevs_team_gauge_draw(&gauge);
        draw_seed();
    }
    void draw_late(SevsWork*) override {
        if ((slots[7].flags & AET_SLOT_DRAW) && slots[7].obj && !slots[7].obj->failed) aet_obj_draw(slots[7].obj);
    }
    void end(SevsWork*) override {
        sevs_team_gauge_release(&gauge);
        release(slots, 8);
    }

private:
    static constexpr int32_t kTierSound[4] = {0x10067, 0x10066, 0x10068, 0x10065};
    static constexpr int32_t kOutcomeSound[3] = {0x101AE, 0x101AC, 0x101AD};

    void press() {
        if (missing) {
            state = 10;
            return;
        }
        // As on the solo screen, but the EP step is state 4 here: an early press with a counter
        // reward stops there, any other press leaves through 10.
        const bool finish_now = !counter_reward(result) || state > 4;
        state = 4;
        split.frames_left = split.duration = 0;
        for (int i : {7, 2, 3, 4, 5, 1, 6}) {
            aet_obj_set_frame_ratio(&slots[i].obj, 1.0f);
            // Tested before the slot is set to 10, because only a slot in state 1 has started its
            // sounds.
            if (state_of(slots[i]) == 1) stop_sounds(i);
            set_state(slots[i], 10);
        }
        if (finish_now) state = 10;
    }
    void stop_sounds(int i) {
        if (i == 7) snd_stop_by_key(kOutcomeSound[std::clamp(int(slots[7].r3), 0, 2)]);
        if (i == 2) snd_stop_by_key(0x10064);
        if (i >= 3 && i <= 5) snd_stop_by_key(kTierSound[std::clamp(int(slots[i].r3), 0, 3)]);
        if (i == 6) snd_stop_by_key(0x101A2);
    }
    void start_slot(int i) {
        // slot_steps() calls this every frame, so a slot already started or skipped must return
        // here or its sounds would repeat.
        if (state_of(slots[i]) != 0) return;
        aet_obj_resume(&slots[i].obj);
        set_state(slots[i], 1);
        switch (i) {
        case 7: se(kOutcomeSound[std::clamp(int(slots[7].r3), 0, 2)]); break;
        case 2:
            for (int f : {2, 32, 60}) se_after(0x10064, f);
            break;
        case 3: case 4: case 5: {
            static const int kAfter[3] = {21, 51, 77};
            // Staggers the three tier cues although their slots start together: slot 3 after 21
            // frames, slot 4 after 51, slot 5 after 77.
            se_after(kTierSound[std::clamp(int(slots[i].r3), 0, 3)], kAfter[i - 3]);
            break;
        }
        case 6: se(0x101A2); break;
        default: break;
        }
    }
    void slot_steps() {
        if (state == 2) start_slot(7);
        if (state == 3)
            for (int i : {2, 3, 4, 5}) start_slot(i);
        if (state == 4)
            for (int i : {1, 6}) start_slot(i);
    }
};

}  // namespace

// Returns a new object that the caller owns; begin() has to run before update() or draw(), as it
// fills the slots and the gauge.
SEVSBase* sevs_make_end_result(bool team) {
    if (team) return new SEVSTeamEndResult;
    return new SEVSEndResult;
}
