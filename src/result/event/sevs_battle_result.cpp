// What one event battle contributed: screen 2 (solo) and screen 5 (team), shown by the
// results modes 3 and 4. Time, result kind, place and points, the grade and performance
// plates, the EP gained; the solo best-EP list or the team bars moving; the awards in the
// seed award window, added to the player's counters when the screen is done.
#include <algorithm>
#include <iterator>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "base/bytes.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "card/card_services.h"
#include "core/battlesetup.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "core/genparam.h"
#include "player/player.h"
#include "result/result_imports.h"
#include "result/event/sevs.h"
#include "result/event/sevs_frame.h"
#include "result/event/sevs_gauge.h"
#include "result/event/sevs_screen_steps.h"
#include "result/event/sevs_screens.h"
#include "result/results/rslt_info.h"
#include "result/results/rslt_task.h"
#include "score/score.h"
#include "score/score_env.h"
#include "score/score_record.h"
#include "sound/sound.h"

namespace {

// Handed to voice() as the award window opens; the team scramble screen, which opens no window,
// plays the voice alone.
constexpr int32_t kVoice = 0x44014B01;
// Indexed by a plate's tier, 0 for the great_ plate down to 3 for the awful_ one, the same order
// as the name tables in common_slots. skip_slot uses the same ids as keys to stop a sound, so both
// places have to read this table.
constexpr int32_t kTierSound[4] = {0x10067, 0x10066, 0x10068, 0x10065};

using namespace sevs;

// The highest rank of the solo or team scramble ranking: the title server's operating
// parameters (the attend answer's `max_scrm_rank` / `max_team_scrm_rank`, general parameter
// bytes 0x5C and 0x5D, signed); none given (0) holds the rank where it is.
int scramble_max_rank(bool team) {
    const uint8_t* gp = gen_param_get(nullptr);
    // The byte is signed, so 0xFF reads as -1 and the max turns it into 0, the same as a missing
    // parameter block.
    return gp ? std::max(0, int(int8_t(gp[team ? 0x5D : 0x5C]))) : 0;
}

constexpr auto own_player = rslt_own_player;

// The shared part: result block, plates, counters, the award window and the awards.
class BattleScreen : public SevsAwardScreen {
protected:
    // ScrambleScreen overwrites most of this after start(), so the shared methods below work from
    // one block whichever battle was fought.
    EventBattleResult result;
    // The event's entry as it stands after the battle; result.entry_before is its counterpart from
    // before. The u16 at 0 has to be non-zero for the EP to count, the u16 at 2 is the battle
    // count, five u16 best values follow from 4, and the signed byte at 14 is the team.
    uint8_t entry[16] = {};
    SevsCounter score;
    bool practice = false;
    // Set by the first apply_awards, so a second call cannot add the counters twice.
    bool applied = false;
    // Minutes in the low 16 bits and seconds in the high 16, ready to be passed as a node
    // callback's argument.
    int32_t time_value = 0;

    // Has to run first in begin(): it resets the result block and fills the counter and the time
    // that common_slots reads. Without a score record the decoder gets a null pointer and size 0.
    void start(SevsWork* w) {
        sevs_find_entry(w->stats, w->event_id, entry);
        result = EventBattleResult{};
        const ScoreRecord* r = score_record(-2);
        sevs_event_battle_decode(r ? r->result : nullptr, r ? sizeof r->result : 0, &result);
        // The award loops index result.awards with this count, and the array is handled as ten
        // entries, so a count outside 0..10 must not get through.
        result.award_count = std::clamp(result.award_count, 0, 10);
        // State 0 of each screen waits for this to reach 0 before it clears the inactive and dim
        // flags set on the next line.
        w->countdown = 60;
        if (frame) frame->flags |= SEVS_F_START | SEVS_F_INACTIVE | SEVS_F_DIM;
        state = 0;
        practice = (battle_setup().rule.flags & 0x8) != 0;
        // A stored value above 0x7FFFFFFF turns negative in the cast and becomes 0. Keeping the
        // target at 0 or more also gives the clamp below a valid range.
        score.target = std::max(0, int32_t(bytes::get_u32le(w->stats.b + pdstats::EVENT_POINT)));
        score.value = std::clamp(result.score_before, 0, score.target);
        // The step grows with the distance: 1200 points to go give 3 * 10 = 30, while 50 points
        // give 50 / 120 = 0, raised to 1, so 3. Without the max a short distance would never be
        // counted up.
        score.step = 3 * std::max(1, (score.target - score.value) / 120);
        // The finite test comes first because clamp lets a NaN through and converting that to int
        // is undefined. 5999 seconds is 99:59, the most that two digits of minutes can show.
        const float secs = std::isfinite(result.seconds) ? std::clamp(result.seconds, 0.0f, 5999.0f) : 0.0f;
        const int whole = int(secs);
        // The shift binds tighter than the or: 125 seconds give 2 | 5 << 16, which is 0x00050002.
        time_value = (whole / 60) | (whole % 60) << 16;
    }
    // Slots 2 (time, result, place, points), 3 (practice), 4..6 (plates), 7 (EP gained).
    void common_slots(SevsWork* w, AetSlot* slots, uint32_t layout, const char* points_comp) {
        // gauge_base sets up the leading slots, and the ones from 2 on are filled here. All are
        // set up paused and wait for the steps functions to resume them.
        gauge_base(slots, layout);
        paused(slots[2], layout, points_comp);
        const int kind = sevs_result_kind(w->result_void != 0);
        const int own = own_player();
        // Without an own player the order is -1, so the place node gets 0 and the points node gets
        // 0 too.
        const int order = own >= 0 ? get_player_team_order(own) : -1;
        // The callbacks carry the number itself in their pointer-sized argument, not a pointer to
        // it. The time goes through uint32_t so that it isn't sign-extended.
        aet_node_set_callback("rslt_time_DM", &slots[2].obj, sevs_time_text, uintptr_t(uint32_t(time_value)));
        aet_node_set_callback("point_01_DM", &slots[2].obj, sevs_result_icon_node, uintptr_t(kind));
        aet_node_set_callback("point_02_DM", &slots[2].obj, sevs_num_large, uintptr_t(intptr_t(order + 1)));
        aet_node_set_callback("point_03_DM", &slots[2].obj, sevs_num_large,
                              uintptr_t(intptr_t(own >= 0 ? score_get_points_sum(own) : 0)));
        paused(slots[3], layout, "mogi");
        aet_obj_set_visible(&slots[3].obj, practice);
        static const char* const kKind[4] = {"great_2d_rslt_1", "good_2d_rslt_1", "bad_2d_rslt_1", "awful_2d_rslt_1"};
        // Slots 4 and 5 get an object even when no plate is chosen. Their r3 holds the plate's
        // tier for plate_sounds and skip_slot, and -1 there means no sound and keeps the tier
        // table from being indexed.
        aet_obj_ensure(&slots[4].obj);
        slots[4].r3 = -1;
        if (kind <= 3) {
            paused(slots[4], layout, kKind[kind]);
            slots[4].r3 = float(kind);
        }
        aet_obj_ensure(&slots[5].obj);
        slots[5].r3 = -1;
        // Kind 4 and a void result show no grade plate. A grade letter other than S, A, B or C
        // falls back to the A plate.
        if (kind != 4 && !w->result_void) {
            const int g = result.grade == 'S' ? 0 : result.grade == 'A' ? 1 : result.grade == 'B' ? 2 : result.grade == 'C' ? 3 : 1;
            static const char* const kGrade[4] = {"great_2d_rslt_2", "good_2d_rslt_2", "bad_2d_rslt_2", "awful_2d_rslt_2"};
            paused(slots[5], layout, kGrade[g]);
            slots[5].r3 = float(g);
        }
        const int v = result.performance;
        // Performance of -10 or less gives the awful_ plate, -9..49 bad_, 50..109 good_ and 110 or
        // more great_; 49 is still bad_ and 50 already good_.
        const int p = v <= -10 ? 3 : v <= 49 ? 2 : v <= 109 ? 1 : 0;
        static const char* const kPerf[4] = {"great_2d_rslt_3", "good_2d_rslt_3", "bad_2d_rslt_3", "awful_2d_rslt_3"};
        paused(slots[6], layout, kPerf[p]);
        slots[6].r3 = float(p);
        paused(slots[7], layout, "get_ep_over");
        sevs_getep_digits_set(&slots[7], result.ep_gained);
        log_print(LOG_SEV_NOTICE,
                  "sevs: event %04x battle: time %02d:%02d, outcome %d, place %d, points %d, EP gained %d, grade %c, "
                  "performance %d, awards %d\n",
                  unsigned(w->event_id), int(time_value & 0xFFFF), int(time_value >> 16), kind, order + 1,
                  own >= 0 ? score_get_points_sum(own) : 0, result.ep_gained, result.grade > ' ' ? result.grade : '-',
                  result.performance, result.award_count);
    }
    void open_seed_and_voice(SevsWork* w) {
        open_seed();
        voice(w, kVoice);
    }
    // Turns the battle's awards into window entries. The list goes to the window even if no award
    // had a grade, so the window then gets a count of 0.
    void show_awards() {
        if (!seed) return;
        SeedAwardList list;
        for (int i = 0; i < result.award_count; ++i) {
            const EventBattleAward& a = result.awards[i];
            const int grade = seed_grade(a.counter);
            if (grade < 1) continue;  // only counters with a grade (29..34) go into boxes
            SeedAwardEntry& e = list.e[list.count++];
            // Grades start at 1 and the window's words at 0, so grade 1 becomes word 0.
            e.grade_word = uint32_t(grade - 1);
            e.seed = int16_t(a.counter);
            // Limits only what is displayed: 40000 would turn negative as int16_t and is shown as
            // 32767, while apply_awards still adds the full amount.
            e.quantity = int16_t(std::min<uint16_t>(a.amount, 0x7FFF));
        }
        seed_window_show_list(seed, list, 1);
    }
    // Counts the awards as decoded, before the grade filter of show_awards. The press handlers use
    // it to decide whether the first press may go straight to the end.
    bool any_award() const { return result.award_count > 0; }
    // The awarded counters 29..34 into the player's stats block, once.
    void apply_awards() {
        if (applied) return;
        applied = true;
        PlayerStats st;
        // Works on a copy of the stats that is written back after the loop. Anything else that
        // changes the stats must do so before this read or after that write, or its change is
        // lost.
        pdata_get_stats(st);
        for (int i = 0; i < result.award_count; ++i) {
            const EventBattleAward& a = result.awards[i];
            // Besides choosing the seed counters, this bounds the index into the totals array
            // below.
            if (a.counter < 29 || a.counter > 34) continue;
            pdata_add_counter(a.counter, a.amount, st);
            // The sum is made in 64 bits and held at INT32_MAX, so a total near the limit stays
            // there and doesn't wrap to a negative number.
            if (int32_t* totals = pdata_seed_totals())
                totals[a.counter] = int32_t(std::min<int64_t>(int64_t(totals[a.counter]) + a.amount, INT32_MAX));
        }
        pdata_set_stats(st);
    }
    // Called on every frame of state 1; a slot's own state makes it act once, as 0 means not
    // started and 1 running. The animations all resume on the same frame, and the rising delays in
    // kAfter put their sounds one after another.
    void plate_sounds(AetSlot* slots) {
        static const int kAfter[3] = {81, 110, 135};
        for (int i = 4; i <= 6; ++i)
            if (state_of(slots[i]) == 0 && has(slots[i])) {
                aet_obj_resume(&slots[i].obj);
                if (slots[i].r3 >= 0) snd_se_request_delayed(kTierSound[int(slots[i].r3)], kAfter[i - 4]);
                set_state(slots[i], 1);
            }
        if (state_of(slots[2]) == 0) {
            aet_obj_resume(&slots[2].obj);
            // One sound requested three times under one id, so the single stop by that key in
            // skip_slot covers all three.
            for (int f : {60, 90, 120}) snd_se_request_delayed(0x10064, f);
            set_state(slots[2], 1);
        }
    }
    // Jumps a slot to its last frame and marks it 10, which no longer reads as 0, so the steps
    // functions won't start it afterwards. Sounds are stopped only for a slot in state 1, as only
    // a started slot can have requested any.
    void skip_slot(AetSlot& s, int index) {
        aet_obj_set_frame_ratio(&s.obj, 1.0f);
        if (state_of(s) == 1) {
            if (index == 2) snd_stop_by_key(0x10064);
            if (index >= 4 && index <= 6 && s.r3 >= 0) snd_stop_by_key(kTierSound[int(s.r3)]);
            if (index == 8) snd_stop_by_key(0x10052);
        }
        set_state(s, 10);
    }
};

// The states run 0 wait, 1 time row and plates, 2 bonus words (front line battles with a bonus
// only), 3 EP gained, 4 award window, 5 EP list moving, 6 leaving; a press that finishes
// everything goes to 7, which the default case handles like 6.
class SEVSResult : public BattleScreen {
public:
    AetSlot slots[10] = {};
    SevsCounter ep;
    SevsEpGauge gauge;
    bool core_hp = false, plant = false;

    void begin(SevsWork* w) override {
        start(w);
        // An entry whose first u16 is 0 counts as no entry, and the target is then 0.
        ep.target = std::max(0, bytes::get_u16le(entry) ? ep_sum(entry) : 0);
        // The EP shown at the start never exceeds the target, so the counter only has to go up.
        ep.value = std::min(ep_sum(result.entry_before), ep.target);
        ep.step = 3;
        const int battles = bytes::get_u16le(entry + 2);
        int highlight = -1;
        // Finds the first place among the best values that rose. With 50, 40, 30 before and 45
        // gained the list becomes 50, 45, 40: places 1 and 2 both rose, but the first of them, 1,
        // is where the new value went in. It stays -1 if nothing rose.
        for (int i = 0; i < 5 && i < battles; ++i)
            if (bytes::get_u16le(entry + 4 + 2 * size_t(i)) > bytes::get_u16le(result.entry_before + 4 + 2 * size_t(i))) {
                highlight = i;
                break;
            }
        // In other battle kinds both flags stay false, and state 1 goes on to state 3 directly.
        if (battle_setup().rule.battle_kind == kBattleKindFrontLine) {
            core_hp = result.core_hp_bonus != 0;
            plant = result.plant_bonus != 0;
        }
        common_slots(w, slots, SEVS_LAYOUT_REPORT, "point_no_rslt");
        // Both bonus slots are set up whether shown or not, because state 2 waits for the two of
        // them to finish; the unneeded one is only made invisible.
        paused(slots[8], SEVS_LAYOUT_REPORT, "bns_corehp");
        aet_obj_set_visible(&slots[8].obj, core_hp);
        paused(slots[9], SEVS_LAYOUT_REPORT, "bns_plant");
        aet_obj_set_visible(&slots[9].obj, plant);
        // The gauge receives the addresses of this screen's counters, so they have to stay in
        // place until end() releases it.
        sevs_ep_gauge_build(&ep, &score, &gauge, w);
        gauge.highlight = highlight;
        // The list opens with the values from before the battle; new_entry swaps in the current
        // ones once the award window has closed.
        sevs_ep_list_set(&gauge.slots[0], result.entry_before);
        gauge.entry = result.entry_before;
        open_seed_and_voice(w);
    }
    // A press is handled before the state switch, and steps() runs after it, so a state entered on
    // this frame starts its animations on the same frame.
    bool update(SevsWork* w) override {
        bool done = false;
        if (frame && (frame->flags & SEVS_F_PRESSED)) press();
        switch (state) {
        case 0:
            if (w->countdown <= 0) {
                if (frame) frame->flags &= ~(SEVS_F_INACTIVE | SEVS_F_DIM);
                state = 1;
            }
            break;
        case 1:
            // A slot has to be started as well as finished; one that steps() hasn't resumed yet
            // must not let the sequence move on.
            if (state_of(slots[2]) != 0 && finished(slots[2])) state = core_hp || plant ? 2 : 3;
            break;
        case 2:
            if (finished(slots[8]) && finished(slots[9])) state = 3;
            break;
        case 3:
            if (state_of(slots[7]) != 0 && finished(slots[7])) {
                show_awards();
                award_flags();
                state = 4;
            }
            break;
        case 4:
            // The award window blocks the sequence here until it is idle, which keeps the EP list
            // from moving behind it.
            if (seed_idle()) {
                after_window();
                // Requests the gauge's animation; state 5 then waits for the same bit to be
                // cleared again.
                gauge.play |= 0x4;
                new_entry();
                gauge.skip |= 0x2;
                state = 5;
            }
            break;
        case 5:
            if (!(gauge.play & 0x4)) {
                w->countdown = 300;
                state = 6;
            }
            break;
        default:
            // Leaving is the one place where the awards are added, so they reach the stats whether
            // the player watched the whole sequence or pressed through it.
            if (leave_steps(w, 6)) {
                apply_awards();
                done = true;
            }
            break;
        }
        steps();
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
        release(slots, 10);
    }

private:
    void new_entry() {
        sevs_ep_list_set(&gauge.slots[0], entry);
        gauge.entry = entry;
    }
    void press() {
        // Decided before the state is overwritten. While awards are still to be shown, a press in
        // states 0..3 only jumps to the EP step, so the award window opens all the same; a press
        // in a later state, or with no awards at all, ends the sequence.
        const bool finish_now = !any_award() || state > 3;
        state = 3;
        gauge.skip |= 0x2;
        // Slot 7 is marked as started too, so state 3 can go on to the awards without playing the
        // EP animation.
        for (int i : {1, 7, 2, 4, 5, 6, 8, 9}) skip_slot(slots[i], i);
        if (finish_now) {
            state = 7;
            gauge.skip |= 0x4;
            new_entry();
        }
    }
    void steps() {
        if (state == 1) plate_sounds(slots);
        if (state == 2)
            for (int i : {8, 9})
                if (state_of(slots[i]) == 0) {
                    aet_obj_resume(&slots[i].obj);
                    if (i == 8) se(0x10052);
                    set_state(slots[i], 1);
                }
        // Slots 1 and 7 start together, but only 7 brings a sound.
        if (state == 3)
            for (int i : {1, 7})
                if (state_of(slots[i]) == 0) {
                    aet_obj_resume(&slots[i].obj);
                    if (i == 7) se(0x101A2);
                    set_state(slots[i], 1);
                }
    }
};

// The states run 0 wait, 1 time row and plates, 2 EP gained, 3 award window, 4 force points, 5 the
// two teams' bar moving, 6 the gauge's last part, 7 leaving; a finishing press sets 8, which the
// default case also handles. States 4..6 are passed over when no force was contributed.
class SEVSTeamResult : public BattleScreen {
public:
    AetSlot slots[9] = {};
    SevsTeamSplit split;
    SevsTeamGauge gauge;
    float split_step = 0.3f;
    bool last_day = false;

    void begin(SevsWork* w) override {
        start(w);
        last_day = result_imports().days_left(w->event_id) == 0;
        // Only the value 1 selects the second team; any other byte, negative ones included, counts
        // as team 0.
        const int side = int8_t(entry[14]) == 1 ? 1 : 0;
        split = SevsTeamSplit{};
        // Of the five values read, the first two are used here, as the teams' current totals.
        uint32_t t[5];
        sevs_event_thresholds(w->event_record, t);
        split.total_vova = std::max(0, int32_t(t[0]));
        split.total_ziv = std::max(0, int32_t(t[1]));
        // The bar starts from the totals before the battle, held to the current ones so that it
        // only has to move forward.
        split.running_vova = float(std::clamp(result.team_before[0], 0, split.total_vova));
        split.running_ziv = float(std::clamp(result.team_before[1], 0, split.total_ziv));
        // A step of 0 moves nothing but brings the shown values in line with the running ones just
        // set; the lines below compare those shown values with the totals.
        sevs_team_split_step(&split, 0.0f);
        // The first team still short of its total is taken as the gainer, so team 0 wins if both
        // are short; -1 means that neither has anything to gain.
        const int gainer = split.shown_vova < split.total_vova ? 0 : split.shown_ziv < split.total_ziv ? 1 : -1;
        const double left = double(split.total_vova) + double(split.total_ziv) - split.shown_vova - split.shown_ziv;
        // A sixtieth of the remaining distance per step: 600 points left give 10. With 6 left it
        // would be 0.1, so the floor of 0.3 applies and the bar doesn't crawl.
        split_step = std::max(0.3f, float(left / 60.0));
        common_slots(w, slots, SEVS_LAYOUT_TEAM, "point_2d_rslt");
        aet_obj_setup_segment_loop(SEVS_LAYOUT_TEAM, AET_OBJ_LOOP, &slots[8].obj, "raid_bonus_EP", nullptr, "loop_st",
                                   "loop_st", nullptr, 7.0f);
        aet_obj_pause(&slots[8].obj);
        slots[8].flags = 3;
        // The bonus shows only if the player's own team is the gaining one and the rule carries
        // that team's flag.
        aet_obj_set_visible(&slots[8].obj, side == gainer && rule_has_team_flag(side));
        sevs_team_gauge_build(&split, &score, &gauge, w);
        // With no gainer the gauge takes the player's own side.
        gauge.side = gainer < 0 ? side : gainer;
        gauge.state |= 0x1 | (last_day ? 0x2u : 0u);
        gauge.force = result.force_points;
        gauge.your_team = side;
        open_seed_and_voice(w);
    }
    bool update(SevsWork* w) override {
        bool done = false;
        // Cleared on every frame and set again only in state 5, so the counting sound is on just
        // while the bar moves.
        split.sound.playing = 0;
        if (frame && (frame->flags & SEVS_F_PRESSED)) press();
        switch (state) {
        case 0:
            if (w->countdown <= 0) {
                if (frame) frame->flags &= ~(SEVS_F_INACTIVE | SEVS_F_DIM);
                state = 1;
            }
            break;
        case 1:
            if (state_of(slots[2]) != 0 && finished(slots[2])) state = 2;
            break;
        case 2:
            if (state_of(slots[7]) != 0 && finished(slots[7])) {
                show_awards();
                award_flags();
                state = 3;
            }
            break;
        case 3:
            if (seed_idle()) {
                after_window();
                if (!last_day && practice) gauge.play |= 0x8;  // the practice gauge runs
                // On the last day, in practice, or without force or contribution there is nothing
                // to animate on the team bar, so the screen goes straight to leaving, with a
                // countdown of 180 where the full sequence gets 300.
                if (last_day || practice || result.force_points <= 0 || !result.team_contribution) {
                    w->countdown = 180;
                    state = 7;
                } else {
                    gauge.play |= 0x2;  // the force points
                    state = 4;
                }
            }
            break;
        case 4:
            if (!(gauge.play & 0x2)) {
                gauge.state |= 0x4;
                state = 5;
            }
            break;
        case 5:
            split.sound.playing = 1;
            // Returns true once the bar has arrived; only then is the gauge's last part requested,
            // and state 6 waits for its bit to clear.
            if (sevs_team_split_step(&split, split_step)) {
                gauge.state |= 0x8;
                gauge.play |= 0x4;
                state = 6;
            }
            break;
        case 6:
            if (!(gauge.play & 0x4)) {
                w->countdown = 300;
                state = 7;
            }
            break;
        default:
            if (leave_steps(w, 7)) {
                apply_awards();
                done = true;
            }
            break;
        }
        steps();
        step_slots(slots, int(std::size(slots)));
        sevs_team_gauge_update(&gauge);
        update_seed();
        return done;
    }
    void draw(SevsWork*) override {
        draw_slots(slots, int(std::size(slots)));
        sevs_team_gauge_draw(&gauge);
        draw_seed();
    }
    void end(SevsWork*) override {
        sevs_team_gauge_release(&gauge);
        release(slots, 9);
    }

private:
    void press() {
        // The same rule as on the solo screen, with state 2 as the EP step: a press up to there
        // with awards pending still leads to the award window.
        const bool finish_now = !any_award() || state > 2;
        state = 2;
        for (int i : {2, 4, 5, 6, 1, 7}) skip_slot(slots[i], i);
        // The bonus loops, so it is let out of its loop instead of being set to its last frame.
        // Adding 1 to its state keeps steps() from starting it again.
        aet_obj_play_out(&slots[8].obj, "loop_st", nullptr);
        aet_obj_resume(&slots[8].obj);
        set_state(slots[8], state_of(slots[8]) + 1);
        if (finish_now) {
            // The running values go to the totals first, and the zero step after that makes the
            // shown ones follow.
            split.running_vova = float(split.total_vova);
            split.running_ziv = float(split.total_ziv);
            state = 8;
            sevs_team_split_step(&split, 0.0f);
            // Mirrors the choice made in state 3: only the gauge parts that would have been played
            // are skipped, the practice part or the two force parts.
            if (!last_day) {
                if (practice)
                    gauge.skip |= 0x8;
                else if (result.force_points > 0 && result.team_contribution)
                    gauge.skip |= 0x2 | 0x4;
            }
        }
    }
    void steps() {
        if (state == 1) plate_sounds(slots);
        if (state == 2)
            for (int i : {1, 7, 8})
                if (state_of(slots[i]) == 0) {
                    aet_obj_resume(&slots[i].obj);
                    if (i == 7) se(0x101A2);
                    set_state(slots[i], 1);
                }
    }
};

}  // namespace

// The screen is allocated with new and handed over as a raw pointer, so the caller owns it.
SEVSBase* sevs_make_battle_result(bool team) {
    if (team) return new SEVSTeamResult;
    return new SEVSResult;
}

// ---- scramble battles: screens 6 (solo) and 7 (team) ----

bool sevs_scrm_rank_is_edge(int rank) { return rank == 0 || rank == 3; }
// Ranks 0 and 3 count as edges. ScrambleScreen::edge() uses this to show the no-down cover and to
// choose the "2" variants of the points plate.
bool sevs_tscrm_rank_is_edge(int rank) { return rank == 0 || rank == 3; }

// Maps rank points from -100..100 onto a gauge ratio of 0..1 by (points + 100) * 0.005. With 20
// points before and a delta of 30 the ratio runs from 0.6 to 0.75 and the figure ends at 50. Only
// the ratios are clamped: 90 plus 30 stops the bar at 1 while target_points is 120.
void sevs_scrm_gauge_begin(SevsScrmGauge* g, int rank, int max_rank, int sub, int32_t delta, float before) {
    *g = SevsScrmGauge{};
    // start keeps the rank from before the battle; live differing from it is what later marks a
    // rank change for the display and for store_rank.
    g->live = g->start = rank;
    g->max_rank = max_rank;
    g->sub = sub;
    g->delta = delta;
    g->target_points = float(delta) + before;
    g->shown = before;
    g->target_ratio = std::clamp((float(delta) + before + 100.0f) * 0.005f, 0.0f, 1.0f);
    g->ratio = std::clamp((before + 100.0f) * 0.005f, 0.0f, 1.0f);
    // A delta of 0 takes the gain's sound.
    g->sound.sound = delta >= 0 ? 0x10594 : 0x10593;
}

// One frame of the rank-point gauge; at its end the rank moves by the flags and a changed
// rank starts again from the middle of its gauge.
void sevs_scrm_gauge_step(SevsScrmGauge* g, bool up, bool down, float step_factor, bool finish_now) {
    if (!g->animating && !finish_now) return;
    if (!finish_now) {
        g->sound.playing = 1;
        // The step is scaled by the frame time, and the min and max stop the bar exactly on its
        // target. A delta of 0 moves nothing, so the end test below holds on the first call.
        if (g->delta > 0) g->ratio = std::min(g->ratio + g->step * step_factor, g->target_ratio);
        if (g->delta < 0) g->ratio = std::max(g->ratio - g->step * step_factor, g->target_ratio);
        // The figure is derived from the bar, so both move together: a ratio of 0.75 shows 50. The
        // next line keeps rounding from carrying it past the target.
        g->shown = 200.0f * g->ratio - 100.0f;
        g->shown = g->delta >= 0 ? std::min(g->shown, g->target_points) : std::max(g->shown, g->target_points);
    }
    // Takes the exact target values at the end, so no rounding remains from the steps. finish_now
    // arrives here directly, even if the gauge was never started.
    if (finish_now || std::fabs(g->ratio - g->target_ratio) < 1e-5f) {
        g->shown = g->target_points;
        g->ratio = g->target_ratio;
        if (up) ++g->live;
        if (down) --g->live;
        if (g->live != g->start) {
            g->live = std::clamp(g->live, 0, std::max(0, g->max_rank));
            g->target_points = g->shown = 0;
            g->ratio = g->target_ratio = 0.5f;
        }
        // State 5 of the scramble screen waits for this, then compares live with start to see
        // whether the rank change has to be shown.
        g->animating = 0;
    }
}

namespace {

// The states run 0 wait, 1 time row and plates, 2 EP gained, 3 award window, 4 EP list moving, 5
// rank gauge, 6 rank up or down (only if the rank changed), 7 leaving; a finishing press sets 8.
// The slots' r0 serves as their progress: 0 not started, 1 running, 10 done.
class ScrambleScreen : public BattleScreen {
public:
    explicit ScrambleScreen(bool team_) : team(team_) {}
    AetSlot slots[17] = {};
    SevsCounter ep;
    SevsEpGauge gauge;
    SevsScrmGauge rank;
    ScrambleBattleResult block;
    // 0 means a normal battle with its points plate, 1 puts the info_mogi notice across the gauge,
    // 2 the info_ld one.
    int32_t info_mode = 0;
    int32_t shown_points = 0;
    int32_t steps[17] = {};

    void begin(SevsWork* w) override {
        ScrambleBattleResult b;
        const ScoreRecord* r = score_record(-2);
        // The block's layout is chosen by the battle kind in the score environment, not by this
        // screen's team flag.
        sevs_scramble_decode(r ? r->result : nullptr, r ? sizeof r->result : 0,
                             score_env().battle_kind == kBattleKindTeamAether, &b);
        block = b;
        block.award_count = std::clamp(block.award_count, 0, 10);
        start(w);  // reads the plain battle block: fill it from the scramble one
        // The team screen gets no awards, which makes any_award() false and lets its first press
        // finish everything.
        result.award_count = team ? 0 : block.award_count;
        std::copy(block.awards, block.awards + 10, result.awards);
        result.seconds = block.seconds;
        result.score_before = block.score_before;
        std::memcpy(result.entry_before, block.entry_before, 16);
        result.ep_gained = block.ep_gained;
        result.performance = block.performance;
        result.grade = block.grade;
        // start() worked out this value, the step and the time from the plain decoding, so they
        // are computed again from the scramble values. The target came from the stats and stays as
        // it is.
        score.value = std::clamp(result.score_before, 0, score.target);
        score.step = 3 * std::max(1, (score.target - score.value) / 120);
        const float secs = std::isfinite(block.seconds) ? std::clamp(block.seconds, 0.0f, 5999.0f) : 0.0f;
        time_value = (int(secs) / 60) | (int(secs) % 60) << 16;
        const int rank_byte = team ? pdstats::TEAM_SCRM_RANK : pdstats::SCRM_RANK;
        const int live = w->stats.b[rank_byte];
        // The range the gauge can show; a value that isn't finite starts it in the middle, at 0.
        const float before = std::isfinite(block.points_before) ? std::clamp(block.points_before, -100.0f, 100.0f) : 0.0f;
        // The byte after the rank is its sub value. This has to come before setup(), which reads
        // the rank, its limit and the ratio.
        sevs_scrm_gauge_begin(&rank, live, scramble_max_rank(team), w->stats.b[rank_byte + 1],
                              block.gauge_change, before);
        info_mode = 0;
        // The practice notice needs a contribution and a battle the network didn't abort. The info
        // flag is tested afterwards and so wins over it.
        if (practice && block.contribution && !(game_flow().flags & cflag::NET_ABORT)) info_mode = 1;
        if (block.info_flag) info_mode = 2;
        ep.target = std::max(0, bytes::get_u16le(entry) ? ep_sum(entry) : 0);
        ep.value = std::min(ep_sum(result.entry_before), ep.target);
        ep.step = 3;
        int highlight = -1;
        for (int i = 0; i < 5 && i < bytes::get_u16le(entry + 2); ++i)
            if (bytes::get_u16le(entry + 4 + 2 * size_t(i)) > bytes::get_u16le(result.entry_before + 4 + 2 * size_t(i))) {
                highlight = i;
                break;
            }
        setup(w);
        sevs_ep_gauge_build(&ep, &score, &gauge, w);
        gauge.highlight = highlight;
        sevs_ep_list_set(&gauge.slots[0], result.entry_before);
        gauge.entry = result.entry_before;
        if (team)
            voice(w, kVoice);  // no award window for the team
        else
            open_seed_and_voice(w);
    }

    bool update(SevsWork* w) override {
        bool done = false;
        rank.sound.playing = 0;
        if (frame && (frame->flags & SEVS_F_PRESSED)) press();
        switch (state) {
        case 0:
            if (w->countdown <= 0) {
                if (frame) frame->flags &= ~(SEVS_F_INACTIVE | SEVS_F_DIM);
                state = 1;
            }
            break;
        case 1:
            if (int(slots[2].r0) != 0 && finished(slots[2])) state = 2;
            break;
        case 2:
            if (int(slots[6].r0) != 0 && finished(slots[6])) {
                if (team) {
                    state = 3;  // the team screen goes on without an award window
                } else {
                    show_awards();
                    award_flags();
                    state = 3;
                }
            }
            break;
        case 3:
            if (seed_idle()) {
                after_window();
                gauge.play |= 0x4;
                sevs_ep_list_set(&gauge.slots[0], entry);
                gauge.entry = entry;
                gauge.skip |= 0x2;
                state = 4;
            }
            break;
        case 4:
            if (!(gauge.play & 0x4)) {
                // The rank gauge starts only when the EP gauge has finished, so the two never move
                // at once.
                rank.animating = 1;
                state = 5;
            }
            break;
        case 5:
            // Both rank flags go in on each frame, but take effect only on the frame the gauge
            // arrives.
            sevs_scrm_gauge_step(&rank, block.rank_up, block.rank_down, frame_time_factor(), false);
            if (!rank.animating) {
                // An unchanged rank has no plate to show and goes straight to leaving.
                if (rank.live == rank.start) {
                    w->countdown = 300;
                    state = 7;
                } else {
                    state = 6;
                }
            }
            break;
        case 6:
            if (int(slots[updown()].r0) != 0 && finished(slots[updown()])) {
                w->countdown = 300;
                state = 7;
            }
            break;
        default:
            if (leave_steps(w, 7)) {
                // The two calls each read the stats, change them and write them back, so they have
                // to run one after the other; a copy held across both would lose one of the
                // changes.
                if (!team) apply_awards();
                store_rank();
                done = true;
            }
            break;
        }
        slot_steps();
        step_slots(slots, int(std::size(slots)));
        sevs_ep_gauge_update(&gauge);
        // Runs after the switch, since state 5 turns the playing flag on during the gauge step.
        sevs_count_sound_step(&rank.sound);
        update_seed();
        return done;
    }

    void draw(SevsWork*) override {
        // The points plate is left out here and drawn by draw_late, so the EP gauge drawn at the
        // end of this method doesn't cover it.
        for (int i = 0; i < count(); ++i)
            if (i != plate() && (slots[i].flags & AET_SLOT_DRAW) && slots[i].obj && !slots[i].obj->failed)
                aet_obj_draw(slots[i].obj);
        sevs_ep_gauge_draw(&gauge);
    }
    void draw_late(SevsWork*) override {
        AetSlot& p = slots[plate()];
        if ((p.flags & AET_SLOT_DRAW) && p.obj && !p.obj->failed) aet_obj_draw(p.obj);
        draw_seed();
    }
    void end(SevsWork*) override {
        sevs_ep_gauge_release(&gauge);
        sevs_count_sound_release(&rank.sound);
        release(slots, 17);
    }

private:
    bool team;
    int stored = 0;
    // Slot indexes: the team screen has its next-rank slot at 10, the later ones follow it.
    int at(int solo_index) const { return team && solo_index >= 10 ? solo_index + 1 : solo_index; }
    int count() const { return team ? 17 : 16; }
    // 13 on the solo screen and 14 on the team one; updown() is 15 and 16 in the same way. Indexes
    // from 10 on have to go through at() unless the code is for one screen only.
    int plate() const { return at(13); }
    int updown() const { return at(15); }
    // Uses the live rank, so the answer can change once the gauge has moved the rank; slot_steps
    // asks again for that reason.
    bool edge() const { return team ? sevs_tscrm_rank_is_edge(rank.live) : sevs_scrm_rank_is_edge(rank.live); }

    void setup(SevsWork* w) {
        const uint32_t L = SEVS_LAYOUT_REPORT;
        gauge_base(slots, L);
        paused(slots[2], L, team ? "point_no_rslt_tscramble" : "point_no_rslt_scramble");
        AetObj** s2 = &slots[2].obj;
        aet_node_set_callback("rslt_time_DM", s2, sevs_time_text, uintptr_t(uint32_t(time_value)));
        const int own = own_player();
        if (team) {
            aet_node_set_callback("point_01_DM", s2, sevs_result_icon_node, uintptr_t(sevs_result_kind(w->result_void != 0)));
            // The own team's battle score and its lead over the other team (both 0 outside the two teams).
            const int side = own >= 0 ? get_player_team(own) : -1;
            const bool teamed = side == 0 || side == 1;
            const int team_score = teamed ? score_env().team_points[side] : 0;
            // The lead is negative when the own team is behind; going through intptr_t keeps its
            // sign in the callback's argument.
            const int team_lead = teamed ? team_score - score_env().team_points[1 - side] : 0;
            aet_node_set_callback("point_02_DM", s2, sevs_num_large, uintptr_t(intptr_t(team_score)));
            aet_node_set_callback("point_03_DM", s2, sevs_num_large, uintptr_t(intptr_t(team_lead)));
            aet_node_set_callback("point_04_DM", s2, sevs_num_large,
                                  uintptr_t(intptr_t(own >= 0 ? score_get_points_sum(own) : 0)));
        } else {
            aet_node_set_callback("point_01_DM", s2, sevs_num_large_centred, uintptr_t(intptr_t(block.player_counter)));
            // Whole and decimal parts go to separate nodes: a share of 0.125 is 12.5 percent,
            // which gives 12 here and 1250 % 100 = 50 for the decimals. The upper limit keeps pct
            // * 100 within an int.
            const float pct = std::isfinite(block.y) ? std::clamp(block.y * 100.0f, 0.0f, 99999.0f) : 0.0f;
            aet_node_set_callback("point_02_DM", s2, sevs_num_large_scaled, uintptr_t(int(pct)));
            aet_node_set_callback("point_02dp_DM", s2, sevs_num_large_scaled2, uintptr_t(int(pct * 100.0f) % 100));
            const int order = own >= 0 ? get_player_team_order(own) : -1;
            aet_node_set_callback("point_03_DM", s2, sevs_num_large, uintptr_t(intptr_t(order + 1)));
        }
        paused(slots[3], L, "mogi");
        aet_obj_set_visible(&slots[3].obj, practice);
        const bool rated = !w->result_void && !is_unrated_battle();
        static const char* const k2[4] = {"great_2d_rslt_2", "good_2d_rslt_2", "bad_2d_rslt_2", "awful_2d_rslt_2"};
        static const char* const k3[4] = {"great_2d_rslt_3", "good_2d_rslt_3", "bad_2d_rslt_3", "awful_2d_rslt_3"};
        aet_obj_ensure(&slots[4].obj);
        aet_obj_ensure(&slots[5].obj);
        slots[4].r3 = slots[5].r3 = -1;
        if (team) {
            const int kind = sevs_result_kind(w->result_void != 0);
            if (kind <= 3) paused(slots[4], L, k2[kind]), slots[4].r3 = float(kind);
            const int v = block.performance;
            // The team limits differ from the plain battle's: -10 or less is awful_, -9..109 bad_,
            // 110..199 good_ and 200 or more great_.
            const int p = v <= -10 ? 3 : v <= 109 ? 2 : v <= 199 ? 1 : 0;
            paused(slots[5], L, k3[p]);
            slots[5].r3 = float(p);
        } else if (rated) {
            // The first solo plate goes by the product of the two values: 0.5 * 0.3 = 0.15 is
            // above 0.1 and not above 0.2, so tier 1. A product that isn't finite counts as 0 and
            // gets the lowest plate.
            const float xy = std::isfinite(block.x * block.y) ? block.x * block.y : 0.0f;
            const int v = xy <= 0.05f ? 3 : xy <= 0.1f ? 2 : xy <= 0.2f ? 1 : 0;
            paused(slots[4], L, k2[v]);
            slots[4].r3 = float(v);
            const int g = block.grade == 'S' ? 0 : block.grade == 'B' ? 2 : block.grade == 'C' ? 3 : 1;
            paused(slots[5], L, k3[g]);
            slots[5].r3 = float(g);
        }
        paused(slots[6], L, "get_ep_over");
        sevs_getep_digits_set(&slots[6], block.ep_gained);
        paused(slots[7], L, team ? "tsc_gauge" : "scr_gauge");
        bind_gauge();
        log_print(LOG_SEV_NOTICE,
                  "sevs: event %04x %sscramble (battle kind %d): time %02d:%02d, place %d, rank %d, rank points %+d "
                  "(gauge %+d)%s%s, EP gained %d, contribution %d\n",
                  unsigned(w->event_id), team ? "team " : "", int(score_env().battle_kind), int(time_value & 0xFFFF),
                  int(time_value >> 16),
                  own >= 0 ? get_player_team_order(own) + 1 : 0, rank.live, int(block.shown_change), int(block.gauge_change),
                  block.rank_up ? ", rank up" : "", block.rank_down ? ", rank down" : "", int(block.ep_gained),
                  int(block.contribution));
        aet_obj_setup_comp(L, AET_OBJ_LOOP, &slots[8].obj, team ? "aether_wav_tsc" : "aether_wav", 7.0f);
        slots[8].flags = 3;
        aet_obj_set_visible(&slots[8].obj, info_mode == 0);
        paused(slots[9], L, "scr_gauge_cover");
        if (team) {
            aet_obj_setup_comp(L, AET_OBJ_LOOP, &slots[10].obj, "sc_gauge_nextrank", 7.0f);
            slots[10].flags = 3;
            // Two 16-bit halves: the sub value low and the next rank high, so live 1 passes 2 <<
            // 16. It is hidden at the highest rank, where there is no next one.
            aet_node_set_callback("tscrank_DM", &slots[10].obj, sevs_rank_icon_plain_node,
                                  uintptr_t(rank.sub) | uintptr_t(rank.live + 1) << 16);
            aet_obj_set_visible(&slots[10].obj, rank.live < rank.max_rank);
        }
        aet_obj_setup_comp(L, AET_OBJ_LOOP, &slots[at(10)].obj, "scr_gauge_nodown", 7.0f);
        slots[at(10)].flags = 3;
        aet_obj_set_visible(&slots[at(10)].obj, edge());
        aet_obj_setup_comp(L, AET_OBJ_LOOP, &slots[at(11)].obj, "scr_gauge_black", 7.0f);
        slots[at(11)].flags = 3;
        aet_obj_set_visible(&slots[at(11)].obj, info_mode != 0);
        aet_obj_ensure(&slots[at(12)].obj);
        slots[at(12)].flags = 3;
        if (info_mode)
            aet_obj_setup_segment_loop(L, AET_OBJ_LOOP, &slots[at(12)].obj, info_mode == 1 ? "info_mogi" : "info_ld", nullptr,
                                       nullptr, nullptr, nullptr, 7.0f);
        AetSlot& plate_slot = slots[plate()];
        aet_obj_ensure(&plate_slot.obj);
        plate_slot.flags = 3;
        // With a notice across the gauge the slot keeps an object but no composition, and
        // slot_steps won't start it either.
        if (info_mode == 0) {
            const bool gain = block.shown_change >= 0;
            const char* comp = gain ? (edge() ? "srankpoint_plus2" : "srankpoint_plus")
                                    : (edge() ? "srankpoint_minus2" : "srankpoint_minus");
            aet_obj_setup_comp(L, 0, &plate_slot.obj, comp, 7.0f);
            plate_slot.flags = 3;
            if (gain) {
                aet_node_set_callback("getsp_DM", &plate_slot.obj, sevs_num_rank_gain, uintptr_t(block.shown_change));
            } else {
                // The loss travels as a 16-bit two's complement number in the upper half: -12
                // becomes 0xFFF4 and the argument 0xFFF40000. Bit 0 tells the second node's call
                // from the first.
                const uintptr_t v = uintptr_t(uint32_t(uint16_t(int16_t(block.shown_change)))) << 16;
                aet_node_set_callback("lostsp_DM", &plate_slot.obj, sevs_num_rank_loss, v);
                aet_node_set_callback("lostsp_l_DM", &plate_slot.obj, sevs_num_rank_loss, v | 1);
            }
            // Puts the plate where the gauge stands before it moves. An edge rank measures from 0
            // to 100, so 40 points give 0.4 and anything negative 0; elsewhere it is the gauge's
            // own ratio.
            aet_obj_set_frame_ratio(&plate_slot.obj, edge() ? std::clamp(block.points_before * 0.01f, 0.0f, 1.0f) : rank.ratio);
            aet_obj_pause(&plate_slot.obj);
            aet_obj_set_visible(&plate_slot.obj, false);
        }
        paused(slots[at(14)], L, "scrank_max");
        aet_obj_set_visible(&slots[at(14)].obj, rank.live >= rank.max_rank);
        aet_obj_ensure(&slots[updown()].obj);
        slots[updown()].flags = 3;
        // A rise takes precedence if both flags are set. The plate stays paused and invisible
        // until state 6.
        if (block.rank_up || block.rank_down) {
            aet_obj_setup_comp(L, 0, &slots[updown()].obj, block.rank_up ? "scrank_up" : "scrank_down", 7.0f);
            slots[updown()].flags = 3;
            aet_obj_pause(&slots[updown()].obj);
            aet_obj_set_visible(&slots[updown()].obj, false);
        }
    }

    void bind_gauge() {
        shown_points = int32_t(std::lround(rank.shown));
        // The solo gauge packs the rank low and the sub value high, the team gauge the other way
        // round; swapping them would draw the wrong icon.
        aet_node_set_callback("sc_rank_DM", &slots[7].obj, sevs_rank_icon_node,
                              uintptr_t(team ? rank.sub : rank.live) | uintptr_t(team ? rank.live : rank.sub) << 16);
        aet_node_set_callback("srp_DM", &slots[7].obj, sevs_num_signed3, uintptr_t(intptr_t(shown_points)));
        aet_obj_set_frame_ratio(&slots[7].obj, rank.ratio);
    }

    void press() {
        // The team screen always finishes on the first press. On the solo screen a press up to
        // state 2 with awards pending goes to the EP step, so the award window is still shown.
        const bool finish_now = team || !any_award() || state > 2;
        if (!team) state = 2;
        gauge.skip |= 0x1 | 0x2;
        for (int i : {1, 6, 2, 4, 5}) skip_slot(slots[i], i);
        // Slot 10 is the next rank's picture only on the team screen, so the solo one must not
        // skip it here.
        if (team) skip_slot(slots[10], 10);
        if (finish_now) {
            state = 8;
            gauge.skip |= 0x4;
            sevs_ep_list_set(&gauge.slots[0], entry);
            gauge.entry = entry;
            // Raised to 10 so that slot_steps takes these slots as done and doesn't start them;
            // max leaves a higher value alone.
            for (int i : {7, plate(), updown()}) slots[i].r0 = std::max(slots[i].r0, 10.0f);
            // Moves the gauge to its end and applies the rank change at once, so store_rank sees
            // the new rank even though the animation was cut short.
            sevs_scrm_gauge_step(&rank, block.rank_up, block.rank_down, 1.0f, true);
        }
    }

    void slot_steps() {
        if (state == 1) plate_sounds(slots);
        if (state == 2 || state == 3)
            for (int i : {1, 6})
                if (int(slots[i].r0) == 0) {
                    aet_obj_resume(&slots[i].obj);
                    if (i == 6) se(0x101A2);
                    slots[i].r0 = 1;
                }
        aet_obj_set_visible(&slots[3].obj, practice);
        // Done once, on the first frame after the gauge has finished, because only then does the
        // live rank hold its final value for the frame's plate, the next rank and the cover.
        if (state >= 6 && int(slots[7].r0) < 10) {
            slots[7].r0 = 10;
            if (rank.live != rank.start && frame) {
                sevs_plate_set_scramble_rank(&frame->parts[0], uint16_t(rank.live), uint16_t(rank.sub));
            }
            if (team && rank.live != rank.start)
                aet_node_set_callback("tscrank_DM", &slots[10].obj, sevs_rank_icon_plain_node,
                                      uintptr_t(rank.sub) | uintptr_t(rank.live + 1) << 16);
            aet_obj_set_visible(&slots[at(10)].obj, edge());
        }
        // The callback arguments are copies of the values, so they have to be bound again on each
        // frame for the figure, the icon and the bar to follow the moving gauge.
        bind_gauge();
        if (team) aet_obj_set_visible(&slots[10].obj, rank.live < rank.max_rank);
        AetSlot& p = slots[plate()];
        // The points plate starts with the rank gauge, and its r0 makes this happen once.
        if (state == 5 && int(p.r0) == 0 && info_mode == 0 && has(p)) {
            aet_obj_set_visible(&p.obj, true);
            aet_obj_resume(&p.obj);
            se(block.shown_change >= 0 ? 0x105A1 : 0x105A0);
            p.r0 = 1;
        }
        aet_obj_set_visible(&slots[at(14)].obj, rank.live >= rank.max_rank);
        AetSlot& ud = slots[updown()];
        // Reached only when the rank changed, so a live rank not above the start means a fall.
        if (state == 6 && int(ud.r0) == 0) {
            se(rank.live > rank.start ? 0x10596 : 0x10595);
            aet_obj_set_visible(&ud.obj, true);
            aet_obj_resume(&ud.obj);
            ud.r0 = 1;
        }
    }

    void store_rank() {
        // Nothing is written when the rank stayed the same, and stored keeps a second call from
        // writing again.
        if (stored || rank.live == rank.start) return;
        stored = 1;
        PlayerStats st;
        pdata_get_stats(st);
        const int at_byte = team ? pdstats::TEAM_SCRM_RANK : pdstats::SCRM_RANK;
        st.b[at_byte] = uint8_t(std::clamp(rank.live, 0, 255));
        // A changed rank starts with its sub value at 0.
        st.b[at_byte + 1] = 0;
        pdata_set_stats(st);
    }
};

}  // namespace

// As with sevs_make_battle_result, the caller owns the new screen.
SEVSBase* sevs_make_scramble_result(bool team) { return new ScrambleScreen(team); }
