// The ranking-battle panel: this battle's ranking figures, the point change, the old and
// new totals, the player's place on the event's five-class gauge and the minutes left in
// the ranking time slot. It writes nothing: the scoring service stored the figures.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "base/bytes.h"
#include "base/log.h"
#include "core/frametiming.h"
#include "core/genparam.h"
#include "result/results/rslt_frame.h"
#include "result/results/rslt_info.h"
#include "result/results/rslt_prize_cells.h"
#include "result/results/rslt_task.h"
#include "result/results/rslt_steps.h"
#include "screens/screens_env.h"
#include "sound/stream.h"
#include "sound/sound.h"
#include "ui2d/touch.h"

using namespace bytes;

namespace {

// Binds the figure's sprites to the nodes `pattern` (%d counts from the character count for
// the first character down to 1 for the last); blanks draw nothing.
void bind_figure(AetSlot& s, const char* pattern, const char* format, int value, uint32_t base, uint32_t minus,
                 uint32_t plus) {
    // Nodes are numbered from the right, so a shorter number still lines up. With "%3d" and 42 the
    // text is " 42" and n is 3: node 3 gets the blank, node 2 the 4 and node 1 the 2.
    uint32_t sprites[8];
    const int n = rslt_figure_sprites(format, value, base, minus, plus, sprites);
    for (int k = 0; k < n; ++k) {
        char node[32];
        std::snprintf(node, sizeof node, pattern, n - k);
        // A sprite id of 0 stands for a character without a picture. Its node still gets a
        // callback, the one that draws nothing.
        if (sprites[k]) aet_node_set_callback(node, &s.obj, rslt_cb_sprite, sprites[k]);
        else aet_node_set_callback(node, &s.obj, rslt_cb_nothing, 0);
    }
}
void bind_total(AetSlot& s, uint32_t total) {
    // The cap is applied while the value is still unsigned, so a huge total shows 9999 instead of
    // turning negative in the cast, and the text never outgrows its four nodes.
    const int v = int(std::min<uint32_t>(total, 9999));
    bind_figure(s, "get_pt%d_DM", "%4d", v, 0xC0085, 0, 0);
    bind_figure(s, "get_pt%d_f_DM", "%4d", v, 0xC0085, 0, 0);
}

constexpr uint32_t kLayout = 0xA000A;
constexpr int32_t kVoice = 0x440150B5;
constexpr int32_t kCueUp = 0x106E6, kCueDown = 0x106E5;
// The ranking event record: three daily time slots at 28 (start, end: hour x 256 + minute),
// five class thresholds (32-bit, highest first) at 48.
constexpr int kSlots = 28, kThresholds = 48;

using rsltui::obj_done;
using rsltui::region_enable;
using rsltui::region_pressed;
using rsltui::elapsed;

// The position in this table is the slot number used all through the panel. Entries 11 and 13 are
// null because their composition depends on the direction of the change; step_once sets them up
// once it is known.
const char* kComps[19] = {"rush_base_blk", "rush_win", "rush_pt_base", "rush_ope", "rush_ope_talk",
                          "rush_ope_touch", "rush_rslt", "combo", "rush_revenge", "rush_mvp", "rush_point",
                          nullptr, "get_rush_point_plus", nullptr, "rush_rank", "rush_rank_you",
                          "rush_battle_limit", "rush_error", "btn_ok"};

void stop_cue(int32_t cue) {
    snd_stop_by_key(cue);
}

}  // namespace

// Maps a total to 0..1 piecewise: each class has a fixed share of the gauge and the total moves
// linearly inside it. With thresholds 1000, 800, 500, 200, 100, a total of 650 lies halfway
// between 500 and 800 and gives 0.7 + 0.2 * 0.5 = 0.8.
float ranking_gauge_ratio(uint32_t p, const uint32_t t[5]) {
    // Each call below is reached only with lo <= p < hi, so the unsigned subtractions cannot wrap.
    // That depends on the order of the tests, highest threshold first.
    auto band = [](uint32_t p, uint32_t lo, uint32_t hi, float base, float width) {
        if (hi <= lo) return base;
        return base + width * float(double(p - lo) / double(hi - lo));
    };
    float r;
    if (p >= t[0]) r = 1.0f;
    else if (p >= t[1]) r = band(p, t[1], t[0], 0.9f, 0.1f);
    else if (p >= t[2]) r = band(p, t[2], t[1], 0.7f, 0.2f);
    else if (p >= t[3]) r = band(p, t[3], t[2], 0.4f, 0.3f);
    else if (p >= t[4]) r = band(p, t[4], t[3], 0.0f, 0.4f);
    else r = 0.0f;
    return std::clamp(r, 0.0f, 1.0f);
}

// Works in seconds on a day that runs past midnight. At 23:30:00 with slot_end 0x0100 (01:00), now
// is 84600 and end is 3600 + 86400 = 90000, which leaves 90 minutes.
int ranking_minutes_left(int hour, int minute, int second, uint16_t slot_end) {
    // The day of the time slots starts at 07:00: earlier hours belong to the day before.
    const int now = (hour * 60 + minute) * 60 + second + (hour < 7 ? 86400 : 0);
    const int eh = slot_end >> 8, em = slot_end & 0xFF;
    const int end = (em + eh * 60) * 60 + (eh < 7 ? 86400 : 0);
    // The division drops a started minute, so 59 seconds left counts as 0. A slot that has already
    // ended gives a negative value, which the clamp turns into 0.
    const int m = (end - now) / 60;
    return std::clamp(m, 0, 999);
}

// Leaves state at 0, where update only advances the slots. The ranking record is not read until
// state is 1.
void RsltRankingBattleInfo::begin(RsltWork*) {
    state = step = 0;
    done = 0;
    animating = 0;
    start_ratio = target_ratio = shown_ratio = 0;
    // Time allowed before the panel moves on by itself: when hold runs out, step_once treats it
    // like a press of the OK region.
    hold = 600;
    talk = 0;
    left = total = 0;
    has_record = event_found = 0;
    gauge_sound = 0;
    gauge_cue = 0;
    minutes = -1;
    cues = RsltCueList();
    for (int i = 0; i < 19; ++i) {
        slot_step[i] = 0;
        if (!kComps[i]) continue;
        aet_obj_setup_comp(kLayout, 0, &slots[i].obj, kComps[i], 8.0f);
        // Everything is set up paused and is resumed from step_once, so no slot starts playing
        // before the record has been read.
        if (slots[i].obj) aet_obj_pause(&slots[i].obj);
        // Bit 1 lets draw show the slot and bit 2 lets update advance it.
        slots[i].flags = 3;
    }
    aet_obj_set_visible(&slots[4].obj, false);
    aet_obj_set_visible(&slots[5].obj, false);
    aet_node_set_flags(&slots[15].obj, "rush_rslt_gauge_you.pic", false);
    touch_region_create(&ok, kLayout, "t_ok");
    touch_region_create(&op, kLayout, "t_ope");
    region_enable(ok, false);
    region_enable(op, false);
}

// Runs one call of the sequence and returns true when the panel is over. The switch moves step
// along and raises ev_ flags; the blocks after it act on those flags in the same call, so slots
// and sounds change in one place whichever path raised them.
bool RsltRankingBattleInfo::step_once() {
    if (hold > 0) hold -= elapsed();
    const bool skip = hold <= 0 || region_pressed(ok) || rslt_is_time_up();
    if (talk > 0) talk -= float(frame_step_scale);
    // The flags live for a single call, otherwise the slots would be set up and the sounds started
    // again on the next one.
    ev_first = ev_ok = ev_change = ev_skip = ev_close = 0;
    auto gauge_end = [&] {
        animating = 0;
        // Snaps to the exact target, since the interpolation stops before left reaches 0.
        shown_ratio = target_ratio;
        if (gauge_sound) {
            stop_cue(gauge_cue);
            gauge_sound = 0;
        }
    };
    if (animating) {
        left -= elapsed();
        // With total 30 and left 12 the gauge has covered 18/30, or 0.6, of the way. Testing total
        // first also keeps the division away from zero.
        if (left < 1 || total <= 0) gauge_end();
        else shown_ratio = start_ratio + (target_ratio - start_ratio) * float(total - left) / float(total);
    }
    auto start_anim = [&](int frames) {
        animating = 1;
        left = frames;
        // A gauge that does not move makes no sound. The chosen cue is remembered so that
        // gauge_end or end() can stop the same one.
        if (!gauge_sound && target_ratio != shown_ratio) {
            gauge_cue = target_ratio > shown_ratio ? kCueUp : kCueDown;
            scr_se(gauge_cue);  // held until the gauge stops
            gauge_sound = 1;
        }
    };
    // Jumps to the closing steps from steps 2 to 5. The gauge gets left = 0, so the next call's
    // gauge_end puts it on its target, and ev_change makes the new total appear even if step 3 was
    // never passed.
    auto skip_path = [&] {
        ev_skip = 1;
        step = 7;
        if (left > 0 && !animating) start_anim(0);
        else if (animating) left = 0;
        if (rec.new_total != rec.prev_total) ev_change = 1;
        stop_cue(0x10064);
        stop_cue(0x101A2);
        // Replaces what remained of the long wait with a short one, so the final figures stay up
        // briefly before step 8 closes the panel.
        hold = 45;
        cues.stop_all();
    };
    switch (step) {
    case 0: {
        // Without a record or its event there is nothing to show: the panel ends before any slot
        // is resumed.
        if (!has_record || !event_found) return true;
        uint32_t t[5];
        for (int i = 0; i < 5; ++i) t[i] = get_u32le(event + kThresholds + 4 * i);
        target_ratio = ranking_gauge_ratio(rec.new_total, t);
        start_ratio = shown_ratio = ranking_gauge_ratio(rec.prev_total, t);
        // If both totals map to the same place, for example both at or above the top threshold,
        // left stays 0 and step 4 goes on without moving the gauge.
        if (std::fabs(target_ratio - start_ratio) >= 1e-5f) left = total = 30;
        scr_se(0x106B2);
        ev_first = 1;
        step = 1;
    }
        [[fallthrough]];
    case 1:
        // skip is not looked at here, so the window always finishes playing in before the panel
        // can be hurried along.
        if (!obj_done(slots[1])) break;
        region_enable(ok, true);
        ev_ok = 1;
        step = 2;
        [[fallthrough]];
    case 2:
        if (skip) {
            skip_path();
            break;
        }
        if (!obj_done(slots[3])) break;
        {
            region_enable(op, true);
            snd_play_voice_exclusive(kVoice);
            // talk counts down at the top of step_once, and step_frame_slots shows the talking
            // form while it is above 0.
            talk = float(adx_get_voice_length(kVoice));
        }
        step = 3;
        [[fallthrough]];
    case 3:
        if (skip) {
            skip_path();
            break;
        }
        if (!obj_done(slots[12])) break;
        // An unchanged total has no new figure and no gauge movement, so steps 4 and 5 are passed
        // over.
        if (rec.new_total == rec.prev_total) {
            step = 6;
            break;
        }
        ev_change = 1;
        step = 4;
        break;
    case 4:
        if (skip) {
            skip_path();
            break;
        }
        if (!obj_done(slots[11])) break;
        // left still holds the value from step 0, because it only counts down while animating is
        // set.
        if (left > 0) {
            start_anim(left);
            step = 5;
        } else
            step = 6;
        break;
    case 5:
        if (skip) {
            skip_path();
            break;
        }
        if (!animating) step = 6;
        break;
    case 6:
        if (skip) {
            // The player has already seen everything here, so step 8 need not wait, unlike after
            // skip_path.
            hold = 0;
            step = 7;
        }
        break;
    case 7:
        if (!obj_done(slots[18])) break;
        region_enable(ok, false);
        region_enable(op, false);
        step = 8;
        [[fallthrough]];
    case 8:
        if (hold > 0) break;
        ev_close = 1;
        scr_se(0x100E5);
        step = 9;
        break;
    case 9:
        // step_frame_slots started the closing segment of slot 0 in the call that raised ev_close,
        // so this waits for that segment and not for the earlier loop.
        if (obj_done(slots[0])) return true;
        break;
    default: return true;
    }

    // Slots that carry sounds and figures.
    if (ev_first) {
        cues.request(rec.cp < 0 ? 0x106E7 : 0x106B1, 75);
        cues.request(rec.bo < 0 ? 0x106E7 : 0x106B1, 105);
        cues.request(0x106B1, 135);
        cues.request(0x101AB, 35);
        if (rec.new_total != rec.prev_total) cues.request(rec.change < 0 ? 0x106E9 : 0x106E8, 155);
        // The range -99..999 is what fits the three characters of "%3d" with the minus sign
        // included.
        bind_figure(slots[6], "point_cp%d_DM", "%3d", std::clamp(rec.cp, -99, 999), 0xC03B6, 0xC03C0, 0);
        bind_figure(slots[6], "point_bo%d_DM", "%3d", std::clamp(rec.bo, -99, 999), 0xC03B6, 0xC03C0, 0);
        // NaN is tested first because clamp would pass it through and converting it to int is
        // undefined. A ratio of 0.456 is shown as 45; the fraction is dropped.
        const float ba = std::isnan(rec.ba) ? 0.0f : std::clamp(rec.ba * 100.0f, 0.0f, 100.0f);
        bind_figure(slots[6], "point_ba%d_DM", "%3d", int(ba), 0xC03B6, 0xC03C0, 0);
        bind_total(slots[10], rec.prev_total);
        bind_figure(slots[12], "get_pt_%d_DM", "%+4d", std::clamp(rec.change, -99, 999), 0xC0079, 0xC0083, 0xC0084);
        // The base, the window and the operator play in to "loop_st"; the others whole.
        for (int i : {0, 1, 3}) rsltprize::play(slots[i], nullptr, "loop_st", false), slot_step[i] = 0;
        for (int i : {2, 6, 10, 12, 13, 14, 15, 18}) aet_obj_resume(&slots[i].obj);
        if (rec.combo) aet_obj_resume(&slots[7].obj);
        if (rec.revenge) aet_obj_resume(&slots[8].obj);
        if (rec.mvp) aet_obj_resume(&slots[9].obj);
        aet_obj_setup_comp(kLayout, 0, &slots[13].obj, rec.change < 0 ? "rush_battle_minus" : "rush_battle_up", 8.0f);
        slots[13].flags = 3;
        if (rec.in_slot) {
            aet_obj_set_visible(&slots[17].obj, false);
            const std::tm now = scr_local_time();
            // Holds the index inside the three time slots. Each takes four bytes, start then end:
            // slot 1 has its start at 32 and its end at 34.
            const int s = std::clamp(rec.slot, 0, 2);
            const int16_t start = int16_t(get_u16le(event + kSlots + 4 * s));
            // A start with its top bit set reads as negative and gives no time left: minutes stays
            // -1 and slot 16 stays paused.
            if (start >= 0) {
                minutes = ranking_minutes_left(now.tm_hour, now.tm_min, now.tm_sec, get_u16le(event + kSlots + 4 * s + 2));
                bind_figure(slots[16], "limit_f%d_DM", "%3d", minutes, 0xC03B6, 0, 0);
                aet_obj_resume(&slots[16].obj);
            }
        } else {
            aet_obj_set_visible(&slots[16].obj, false);
            aet_obj_resume(&slots[17].obj);
        }
    }
    if (ev_change) {
        const bool up = rec.new_total >= rec.prev_total;
        aet_obj_setup_comp(kLayout, 0, &slots[11].obj, up ? "rush_point_plus" : "rush_point_minus", 8.0f);
        slots[11].flags = 3;
        aet_obj_set_segment(&slots[11].obj, nullptr, "loop_st");
        bind_total(slots[11], rec.new_total);
        aet_obj_resume(&slots[11].obj);
        // The previous total's digits give way to the new one.
        for (int k = 1; k <= 4; ++k) {
            char node[24];
            std::snprintf(node, sizeof node, "get_pt%d_DM", k);
            aet_node_set_visible_by_name(node, &slots[10].obj, false);
            std::snprintf(node, sizeof node, "get_pt%d_f_DM", k);
            aet_node_set_visible_by_name(node, &slots[10].obj, false);
        }
        scr_se(up ? 0x101A2 : 0x106F6);
    }
    if (ev_skip) {
        // Sends the figures to their last frame but leaves the base, the window and the operator's
        // forms alone, as step_frame_slots runs those. It must follow the ev_change block so that
        // the newly set up slot 11 is included.
        for (int i = 0; i < 19; ++i)
            if (slots[i].obj && i != 0 && i != 1 && i != 3 && i != 4 && i != 5) aet_obj_set_frame_ratio(&slots[i].obj, 1.0f);
        stop_cue(0x106F6);
    }
    step_frame_slots();
    // The marker's animation runs opposite to the gauge: a ratio of 0.8 puts it at 0.2 of its
    // length.
    aet_node_set_frame_ratio(&slots[15].obj, "rush_rslt_gauge_you.pic", 1.0f - shown_ratio);
    return false;
}

// State 1 reads the record and falls straight into state 2, which runs the sequence; state 4 means
// finished and keeps returning true while the slots go on being updated.
bool RsltRankingBattleInfo::update(RsltWork*) {
    bool result = state >= 4;
    if (state == 1) {
        has_record = rslt_ranking(rec);
        // The event is looked up only after the record was read, since event_id comes from it.
        event_found = has_record && gen_param_find_event(event, rec.event_id) >= 0;
        state = 2;
    }
    if (state == 2 && step_once()) {
        state = 4;
        result = true;
    }
    for (AetSlot& s : slots)
        if (s.obj && (s.flags & 2)) aet_obj_update(s.obj);
    done = result;
    return result;
}

// The base and window (0, 1), the operator (3), its talking (4) and touched (5) forms: each
// waits at "loop_st" and then loops; the closing plays them out.
void RsltRankingBattleInfo::step_frame_slots() {
    for (int i : {0, 1, 3}) {
        AetSlot& s = slots[i];
        int& st = slot_step[i];
        // slot_step is 0 while playing in, 1 while looping and 2 once closing. Closing is tested
        // first so that it also works on a slot still playing in, and 2 keeps it from starting
        // twice.
        if (ev_close && st < 2) {
            rsltprize::play(s, "loop_end", nullptr, false);
            st = 2;
        } else if (st == 0 && ((i == 3 && rsltprize::obj_done(s)) || (i != 3 && ev_ok))) {
            rsltprize::play(s, "loop_st", "loop_end", true);
            st = 1;
        }
    }
    AetSlot& talking = slots[4];
    // Forces the branch below that hides the talking form, even if the voice has time left.
    if (ev_close) talk = 0;
    if (talk > 0 && slot_step[4] == 0) {
        aet_obj_set_visible(&talking.obj, true);
        aet_obj_restart(&talking.obj);
        aet_obj_resume(&talking.obj);
        slot_step[4] = 1;
    } else if (talk <= 0 && slot_step[4] == 1) {
        aet_obj_pause(&talking.obj);
        aet_obj_set_visible(&talking.obj, false);
        slot_step[4] = 0;
    }
    AetSlot& touched = slots[5];
    if (ev_close) {
        aet_obj_set_visible(&touched.obj, false);
        // The value 2 shuts out later touches. Before closing, a new press restarts the touched
        // form even while it is still playing.
        slot_step[5] = 2;
    } else if (slot_step[5] < 2 && op && !(op->attr & TOUCH_ATTR_NO_HITS) && scr_region_pressed(op)) {
        aet_obj_set_visible(&touched.obj, true);
        aet_obj_restart(&touched.obj);
        aet_obj_resume(&touched.obj);
        slot_step[5] = 1;
    } else if (slot_step[5] == 1 && rsltprize::obj_done(touched)) {
        aet_obj_set_visible(&touched.obj, false);
        slot_step[5] = 0;
    }
}

void RsltRankingBattleInfo::end(RsltWork*) {
    // The panel can be ended while the gauge is moving, and its cue is held until something stops
    // it.
    if (gauge_sound) stop_cue(gauge_cue), gauge_sound = 0;
    for (AetSlot& s : slots) aet_obj_release(&s.obj);
    touch_region_destroy(&ok);
    touch_region_destroy(&op);
}

void RsltRankingBattleInfo::draw(RsltWork*) {
    for (AetSlot& s : slots)
        if (s.obj && (s.flags & 1)) aet_obj_draw(s.obj);
}

// Turns formatted text into one sprite id per character. With "%3d", 42 and base 0xC03B6 the
// result is 0, 0xC03BA, 0xC03B8; the return value is the number of entries filled.
int rslt_figure_sprites(const char* format, int value, uint32_t base, uint32_t minus, uint32_t plus, uint32_t out[8]) {
    char text[16];
    // snprintf returns the length it wanted to write, so the cap of 8 protects out. A negative
    // return means a format error, skips the loop and is reported as 0.
    const int n = std::min(std::snprintf(text, sizeof text, format ? format : "%d", value), 8);
    for (int k = 0; k < n; ++k) {
        const char c = text[k];
        out[k] = c >= '0' && c <= '9' ? base + uint32_t(c - '0') : c == '-' ? minus : c == '+' ? plus : 0;
    }
    return std::max(n, 0);
}
