// Screen 8, the final result of an ended ranking event: the ranking date and, for each of
// its up to three periods, the time window, whether the player took part, the score, the
// place or tier and the award; then the seed award window and a won ribbon on the plate.
#include <algorithm>
#include <iterator>
#include <cstdio>
#include <cstring>

#include "base/bytes.h"
#include "base/log.h"
#include "hud/popup.h"
#include "result/result_imports.h"
#include "result/event/sevs.h"
#include "result/event/sevs_frame.h"
#include "result/event/sevs_gauge.h"
#include "result/event/sevs_screen_steps.h"
#include "result/event/sevs_screens.h"
#include "result/results/rslt_frame.h"
#include "result/results/rslt_info.h"
#include "sound/sound.h"

namespace {

// Drives one result screen as a state machine on top of the shared award-screen base class. begin
// decodes the event report and builds sixteen animation slots from it. After that, update handles
// a press first, then the current state, then the sounds, and steps the slots and the seed window
// last. States 0 to 2 wait, show the award window and then announce a ribbon, 3 to 5 replace that
// sequence when the results are missing, and 6 onwards leaves the screen. The steps array shares
// its indices with the slots, which is how a press that skips the animation also silences the
// sounds belonging to it.
constexpr uint32_t kLayout = 0x100008;
constexpr int32_t kVoice = 0x440153AB;
constexpr size_t kWindowsAt = 28;  // the schedule's three windows: start, end (hour << 8 | minute)
constexpr size_t kRibbonsAt = 716;  // the stats block's three ribbon counts (the settlement's sub-tier counters)
const char* const kSuffix[3] = {"1st", "2nd", "3rd"};
using namespace sevs;

void start_loop(AetSlot& s, const char* comp) {
    aet_obj_setup_segment_loop(kLayout, AET_OBJ_LOOP, &s.obj, comp, nullptr, "loop_st", "loop_st", nullptr, 7.0f);
    s.flags = 3;
}
// Maps a digit character to consecutive sprite ids, so '7' with base 0x1200D0 gives 0x1200D7.
// Anything else, such as the padding spaces of a short score, gives -1 instead of an id computed
// from a non-digit.
uintptr_t digit_sprite(char c, uint32_t base) { return c >= '0' && c <= '9' ? uintptr_t(base + uint32_t(c - '0')) : uintptr_t(-1); }

}  // namespace

// "hh:mm〜hh:mm" of a period window; hours of 6 or less are the night after the ranking day.
void sevs_period_text(uint16_t start, uint16_t end, char* out, size_t size) {
    // The hour is in the high byte and the minute in the low one. 0x011E is hour 1, minute 30, and
    // prints as 25:30, while 0x0700 stays 07:00.
    auto hour = [](uint16_t w) { const int h = w >> 8; return h <= 6 ? h + 24 : h; };
    std::snprintf(out, size, "%02d:%02d〜%02d:%02d", hour(start), start & 0xFF, hour(end), end & 0xFF);
}

namespace {

class SEVSRankingEndResult : public SevsAwardScreen {
public:
    // Slot 0 is the background. The rest come in threes, one per period: 1 to 3 hold the base with
    // its time, 4 to 6 the no-participation text, 7 to 9 the tag, 10 to 12 the score and 13 to 15
    // the award.
    AetSlot slots[16] = {};
    uint8_t exists[3] = {};
    // The text callbacks get the addresses of these buffers, so the strings live in the screen and
    // not in a local of setup_slots.
    char times[3][256] = {};
    EventReport result;
    bool missing = false;
    // Sound progress by slot index: 0 is not yet requested, 1 requested, 10 to be stopped, 11
    // finished. sounds() looks at entries 0, 10 and 13.
    int32_t steps[16] = {};
    // Highest ribbon index won over the joined periods, 0 to 2, or -1 for none. It indexes kRibbon
    // directly, hence the clamp where it is computed.
    int32_t best_ribbon = -1;

    void begin(SevsWork* w) override {
        w->countdown = 60;
        if (frame) frame->flags |= SEVS_F_START | SEVS_F_INACTIVE | SEVS_F_DIM;
        missing = w->results_missing != 0;
        // Cleared before decoding, so a missing report is read as zeros and not as whatever the
        // buffer held before.
        if (missing) std::memset(w->final_result, 0, sizeof w->final_result);
        event_report_read(w->final_result, result);
        sevs_frame_award_ribbons(result.sub_tiers, frame, false);
        state = 0;
        // A start word with its top bit set marks a period that was not held: 0xFFFF reads as -1
        // and fails the test, 0x0A00 passes.
        for (int i = 0; i < 3; ++i) exists[i] = int16_t(bytes::get_u16le(w->event_record + kWindowsAt + 4 * size_t(i))) >= 0;
        for (auto& t : times) t[0] = 0;
        best_ribbon = -1;
        for (const EventReportRow& r : result.rows)
            if (r.valid) best_ribbon = std::max(best_ribbon, std::clamp(r.sub_tier, -1, 2));
        // Needs result, exists and missing already filled in, since they decide which slots are
        // visible.
        setup_slots(w);
        open_seed();
        voice(w, kVoice);
    }

    bool update(SevsWork* w) override {
        bool done = false;
        if (frame && (frame->flags & SEVS_F_PRESSED)) press();
        switch (state) {
        case 0:
            // With missing results the frame flags set in begin stay as they are and control goes
            // to the notice states; otherwise the frame is made active before the award sequence.
            if (w->countdown <= 0) {
                if (missing) {
                    state = 3;
                } else {
                    if (frame) frame->flags &= ~(SEVS_F_INACTIVE | SEVS_F_DIM);
                    state = 1;
                }
            }
            break;
        case 1:
            if (finished(slots[0])) {
                if (seed) seed_window_show_event_result(seed, result);
                award_flags();
                state = 2;
            }
            break;
        case 2:
            // The ribbon waits for the seed window to go idle. The counts handed to the frame here
            // come from the stats block, whereas begin passed the report's sub_tiers with the last
            // argument false.
            if (seed_idle()) {
                after_window();
                if (best_ribbon >= 0) {
                    result_imports().voice_play(best_ribbon == 2 ? 0x440153D3 : 0x440153C9);
                    uint16_t now[3];
                    for (int i = 0; i < 3; ++i) now[i] = bytes::get_u16le(w->stats.b + kRibbonsAt + 2 * size_t(i));
                    sevs_frame_award_ribbons(now, frame, true);
                }
                w->countdown = 300;
                state = 6;
            }
            break;
        case 3: case 4: case 5:
            notice_steps(w, 3, 6);
            break;
        // Handles state 6, reached by the normal sequence with a countdown of 300, and state 7,
        // which press() sets to go past it.
        default:
            done = leave_steps(w, 6);
            break;
        }
        sounds();
        step_slots(slots, int(std::size(slots)));
        update_seed();
        return done;
    }

    void draw(SevsWork*) override {
        draw_slots(slots, int(std::size(slots)));
        draw_seed();
    }

    void end(SevsWork*) override {
        release(slots, 16);
    }

private:
    int32_t place_sound = -1;

    bool took_part(int i) const { return result.rows[i].valid != 0; }
    // For a held period with results, exactly one of part = true and part = false holds, so either
    // the score group or the no-participation text appears. With missing results or a period not
    // held, both are false and both groups stay hidden.
    bool shown(int i, bool part) const { return !missing && exists[i] && took_part(i) == part; }

    void setup_slots(SevsWork* w) {
        aet_obj_setup_comp(kLayout, 0, &slots[0].obj, "bg_base", 7.0f);
        slots[0].flags = 3;
        char text[8];
        // The stored month counts from zero, so 0 prints as "01" and 11 as "12". The clamp keeps
        // the text at exactly two characters, which the loop below relies on; the day is used
        // without an offset.
        std::snprintf(text, sizeof text, "%02d", std::clamp(int(result.date[2]) + 1, 0, 99));
        for (int k = 0; k < 2; ++k) {
            char node[24];
            std::snprintf(node, sizeof node, "month%02d_DM", k + 1);
            aet_node_set_callback(node, &slots[0].obj, sevs_sprite_node, digit_sprite(text[k], 0x1200D0));
        }
        std::snprintf(text, sizeof text, "%02d", std::clamp(int(result.date[3]), 0, 99));
        for (int k = 0; k < 2; ++k) {
            char node[24];
            std::snprintf(node, sizeof node, "day%02d_DM", k + 1);
            aet_node_set_callback(node, &slots[0].obj, sevs_sprite_node, digit_sprite(text[k], 0x1200D0));
        }
        for (int i = 0; i < 3; ++i) {
            // Each window takes four bytes, a start word and then an end word, so the third period
            // begins at offset 36.
            const uint8_t* win = w->event_record + kWindowsAt + 4 * size_t(i);
            char comp[32], node[32];
            std::snprintf(comp, sizeof comp, "base_%s", kSuffix[i]);
            start_loop(slots[1 + i], comp);
            sevs_period_text(bytes::get_u16le(win), bytes::get_u16le(win + 2), times[i], sizeof times[i]);
            std::snprintf(node, sizeof node, "time_%s_DM", kSuffix[i]);
            aet_node_set_callback(node, &slots[1 + i].obj, aet_node_text_callback, uintptr_t(times[i]));
            aet_obj_set_visible(&slots[1 + i].obj, !missing && exists[i]);
            std::snprintf(comp, sizeof comp, "no_join_%s", kSuffix[i]);
            start_loop(slots[4 + i], comp);
            aet_node_set_callback("no_join_DM", &slots[4 + i].obj, aet_node_text_callback, uintptr_t("参加なし"));
            aet_obj_set_visible(&slots[4 + i].obj, shown(i, false));
            std::snprintf(comp, sizeof comp, "tag_%s", kSuffix[i]);
            start_loop(slots[7 + i], comp);
            aet_obj_set_visible(&slots[7 + i].obj, shown(i, true));
            std::snprintf(comp, sizeof comp, "score_%s", kSuffix[i]);
            start_loop(slots[10 + i], comp);
            aet_obj_set_visible(&slots[10 + i].obj, shown(i, true));
            if (shown(i, true)) score_nodes(slots[10 + i], result.rows[i]);
            // The award slot gets an object even when no animation is started for it, and the else
            // branch then hides that object.
            aet_obj_ensure(&slots[13 + i].obj);
            slots[13 + i].flags = 3;
            if (shown(i, true)) {
                const EventReportRow& r = result.rows[i];
                // A sub_tier below zero means no ribbon, which selects the composition without
                // one; the ribbon node is likewise bound only when there is a ribbon to show.
                std::snprintf(comp, sizeof comp, r.sub_tier < 0 ? "get_seed_%s" : "get_ribon_seed_%s", kSuffix[i]);
                start_loop(slots[13 + i], comp);
                aet_node_set_callback("seed_icon_DM", &slots[13 + i].obj, sevs_counter_grade_icon, uintptr_t(r.seed_kind));
                aet_node_set_callback("seed_num_DM", &slots[13 + i].obj, sevs_times_text, uintptr_t(intptr_t(r.seed_count)));
                if (r.sub_tier >= 0)
                    aet_node_set_callback("ribon_DM", &slots[13 + i].obj, sevs_prize_grade_icon, uintptr_t(r.sub_tier));
            } else {
                aet_obj_set_visible(&slots[13 + i].obj, false);
            }
        }
    }

    // Fills the digits and then either a numeric place or a tier sprite, never both. Every node
    // receives a callback, with -1 for those left unused.
    static void score_nodes(AetSlot& s, const EventReportRow& r) {
        char text[8];
        // Right-aligned to four characters: 85 becomes two spaces and "85", so the first two nodes
        // get -1. The clamp prevents a fifth digit.
        std::snprintf(text, sizeof text, "%4d", std::clamp(int32_t(r.value), 0, 9999));
        for (int k = 0; k < 4; ++k) {
            char node[24];
            std::snprintf(node, sizeof node, "score_%02d_DM", k + 1);
            aet_node_set_callback(node, &s.obj, sevs_sprite_node, digit_sprite(text[k], 0x1201C3));
        }
        uintptr_t finish[3] = {uintptr_t(-1), uintptr_t(-1), uintptr_t(-1)};
        uintptr_t rank = uintptr_t(-1);
        // The stored place is one less than the real one, so 0 to 49 means places 1 to 50. A
        // stored 11 is place 12: the ones node gets 0x12028B and the tens node 0x12028A. For
        // places 1 to 9 the tens entry stays -1, so no leading zero is set.
        if (r.count_less_one >= 0 && r.count_less_one <= 49) {
            const int p = r.count_less_one + 1;
            finish[0] = 0x1200DF;
            finish[1] = 0x120289 + uintptr_t(p % 10);
            if (p / 10) finish[2] = 0x120289 + uintptr_t(p / 10);
        } else {
            static const uint32_t kTier[4] = {0x1200DE, 0x1200DB, 0x1200DC, 0x1200DD};
            // Any place outside 1 to 50 falls back to the tier, clamped so that the table index
            // stays valid.
            rank = kTier[std::clamp(r.tier, 0, 3)];
        }
        for (int k = 0; k < 3; ++k) {
            char node[24];
            std::snprintf(node, sizeof node, "finish_%02d_f_DM", k);
            aet_node_set_callback(node, &s.obj, sevs_sprite_node, finish[k]);
        }
        aet_node_set_callback("rank_DM", &s.obj, sevs_sprite_node, rank);
    }

    // True when a joined period carries a positive count of a seed_kind from 29 to 34. press()
    // uses it to decide whether the first press may leave at once.
    bool counter_award() const {
        for (const EventReportRow& r : result.rows)
            if (r.valid && r.seed_kind >= 29 && r.seed_kind <= 34 && r.seed_count > 0) return true;
        return false;
    }

    // Skips ahead. If counter_award() holds and the state is still 0 or 1, the press only jumps
    // the animations to their end and resumes at state 1, so the award window is still shown; a
    // press in a later state leaves. Without such an award the first press leaves directly.
    void press() {
        if (missing) {
            state = 7;
            return;
        }
        // Must be evaluated before state is overwritten on the next line.
        const bool finish_now = !counter_award() || state > 1;
        state = 1;
        for (int i = 0; i < 16; ++i) {
            if (slots[i].obj) aet_obj_set_frame_ratio(&slots[i].obj, 1.0f);
            // Sounds already requested are marked for stopping, which sounds() does later in the
            // same update. Those not yet requested go straight to 11 and are never started.
            if (steps[i] == 1) steps[i] = 10;
            else if (steps[i] == 0) steps[i] = 11;
        }
        if (finish_now) state = 7;
    }

    // Requests each group of sounds once, with delays, and stops it by key after a press. The
    // three periods share one set of sounds, picked from the best result among them.
    void sounds() {
        static const int32_t kPlace[5] = {0x1019F, 0x1019C, 0x1019D, 0x1019E, 0x1019B};
        static const int32_t kRibbon[3] = {0x106ED, 0x106EF, 0x106EE};
        if (steps[0] == 0) {
            snd_se_request_delayed(0x106EB, 0);
            steps[0] = 1;
        } else if (steps[0] == 10) {
            snd_stop_by_key(0x106EB);
            steps[0] = 11;
        }
        if (steps[10] == 0 && !missing) {
            int best = 0, tier = 3;
            bool placed = false;
            // A lower tier is better, so the minimum is kept, starting from 3. A place within the
            // first 50 in any joined period overrides the tier and selects entry 4 of kPlace.
            for (const EventReportRow& r : result.rows) {
                if (!r.valid) continue;
                best = std::max(best, std::clamp(int32_t(r.value), 0, 9999));
                if (r.count_less_one >= 0 && r.count_less_one <= 49) placed = true;
                tier = std::min(tier, std::clamp(r.tier, 0, 3));
            }
            const int digits = best >= 1000 ? 4 : best >= 100 ? 3 : best >= 10 ? 2 : 1;
            // One sound per digit of the best score, the last digit's earliest: 850 has three
            // digits and requests delays of 60, 50 and 40.
            for (int d = 0; d < digits; ++d) snd_se_request_delayed(0x106F0, 60 - 10 * d);
            place_sound = kPlace[placed ? 4 : tier];
            snd_se_request_delayed(place_sound, 120);
            steps[10] = 1;
        } else if (steps[10] == 10) {
            snd_stop_by_key(0x106F0);
            // place_sound remembers which key was requested, since the choice is made only once;
            // -1 means there is nothing to stop.
            if (place_sound >= 0) snd_stop_by_key(place_sound);
            steps[10] = 11;
        }
        if (steps[13] == 0 && !missing) {
            snd_se_request_delayed(0x106F1, 178);
            snd_se_request_delayed(0x106F2, 223);
            if (best_ribbon >= 0) {
                snd_se_request_delayed(0x106F1, 320);
                snd_se_request_delayed(kRibbon[best_ribbon], 348);
            }
            steps[13] = 1;
        } else if (steps[13] == 10) {
            snd_stop_by_key(0x106F1);
            snd_stop_by_key(0x106F2);
            if (best_ribbon >= 0) snd_stop_by_key(kRibbon[best_ribbon]);
            steps[13] = 11;
        }
    }

};

}  // namespace

// The class is local to this file, so this is the way to create one. The caller receives a newly
// allocated object and owns it.
SEVSBase* sevs_make_ranking_result() { return new SEVSRankingEndResult; }
