// The event screens' gauges, counters, digit rows and node callbacks.
#include "result/event/sevs_gauge.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/bytes.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "result/event/sevs.h"
#include "result/event/sevs_screen_steps.h"
#include "result/results/rslt_frame.h"
#include "result/results/rslt_info.h"
#include "result/results/rslt_task.h"
#include "score/score_event_report.h"
#include "screens/screens_env.h"
#include "sound/sound.h"
#include "render/spr.h"
#include "render/spr_queue.h"
#include "render/spr_shapes.h"
#include "ui2d/spr_text.h"

namespace {

using sevs::draw_slots;
using sevs::finished;
using sevs::has;
using sevs::set_state;
using sevs::state_of;
using sevs::step_slots;

// Drives the event results' EP gauge and team gauge and supplies the callbacks that draw their
// digits and icons. Each gauge is built, updated once per frame, drawn and released. Steps are
// requested through bits in play, which animates them, or skip, which cuts them short, and the
// updates clear 0x2 and 0x4 as those steps end. Some number nodes hold the address of a running
// counter and so follow it as it moves. Counters, splits and gauge records must therefore stay in
// place until the slots are freed.
constexpr float kPrio = 7.0f;
constexpr int32_t kCountSound = 0x101A3, kSplitSound = 0x101A1;
// A looping slot repeats, while a one-shot slot can reach its end, which the state machines below
// wait for with finished.
void setup(AetSlot& s, uint32_t layout, const char* comp, bool loop) {
    if (loop)
        aet_obj_setup_segment_loop(layout, AET_OBJ_LOOP, &s.obj, comp, nullptr, nullptr, nullptr, nullptr, kPrio);
    else
        aet_obj_setup_comp(layout, 0, &s.obj, comp, kPrio);
    s.flags = 3;
}
// A zero or negative frame step counts as no time, so a fade can pause but not run backwards.
float frames() { return frame_step_scale > 0 ? frame_step_scale : 0.0f; }

// Whether a flag was requested: set in the play flags or in the skip flags.
bool requested(uint32_t play, uint32_t skip, uint32_t flag) { return ((play | skip) & flag) != 0; }

// The digit cells' figures fill their cells: a gap of 6 cell units between two keeps them
// apart.
int draw_digits(const SprDraw* s, int value, const char* format, uint32_t first, float advance,
                uint32_t colon = 0, uint32_t minus = 0) {
    constexpr float kGap = 6.0f;
    // Widens the spacing in whichever direction the digits run: an advance of 20 becomes 26 and
    // -20 becomes -26.
    advance += advance < 0 ? -kGap : kGap;
    uint32_t digits[11];
    for (int i = 0; i < 10; ++i) digits[i] = first + uint32_t(i);
    // The eleventh cell serves the one non-digit glyph. A colon wins over a minus, and with
    // neither the zero digit fills it so the cell holds a valid sprite.
    digits[10] = colon ? colon : minus ? minus : first;
    return spr_draw_number(s, value, format, advance, digits);
}
float width_of(uint32_t sprite) { return float(spr_get_width(sprite)); }
// A missing counter is drawn as 0.
int32_t deref(uintptr_t p) { return p ? *reinterpret_cast<const int32_t*>(p) : 0; }

// The name points into the event record and is not copied, so the record has to outlive the gauge.
void title_record(SevsEventTitle& t, const SevsWork* w) {
    t.icon = -1;  // no event icon table yet
    t.has_icon = 0;
    t.name = w ? sevs_event_name(w->event_record) : nullptr;
}

// Composition and node name are chosen by the same test because they belong together. The node
// keeps the address of t, which is why the title lives in the gauge and not on the stack.
void bind_title(AetSlot& s, uint32_t layout, SevsEventTitle& t) {
    setup(s, layout, t.has_icon ? "title_change" : "eve_title", true);
    aet_node_set_callback(t.has_icon ? "change_DM" : "eve_name_DM", &s.obj, sevs_event_name_or_icon, uintptr_t(&t));
}

// The sign of the step gives the direction, and an overshoot lands on the target: value 95, step
// 10, target 100 gives 105, which becomes 100 and clears the bit. The step must not be 0 while the
// value is still below the target, or the count would not end.
void count_step(SevsCounter& c, uint32_t& play, uint32_t flag) {
    if (!(play & flag)) return;
    c.sound.playing = 1;
    c.value += c.step;
    if ((c.step >= 0 && c.value >= c.target) || (c.step < 0 && c.value <= c.target)) {
        c.value = c.target;
        play &= ~flag;
    }
}

}  // namespace

// Makes the looping count sound follow the playing field and has to be called in each update. The
// sound starts on the first call with playing set, is kept up while it stays set and is released
// on the first call without it. A request that returned no handle is tried again on the next call.
void sevs_count_sound_step(SevsCountSound* s) {
    if (!s) return;
    if (s->playing && !s->handle) {
        s->handle = snd_se_request(s->sound, 1.0f, 0, 0.0f, 0.0f);
        if (s->handle) snd_handle_hold(s->handle);
    } else if (s->playing && s->handle) {
        snd_handle_set_volume_pan(s->handle, 1.0f, 0.0f);
    } else if (!s->playing && s->handle) {
        snd_handle_release(&s->handle);
        s->handle = nullptr;
    }
}

// For leaving while a count still runs: drops the handle whatever the playing field says.
void sevs_count_sound_release(SevsCountSound* s) {
    if (s && s->handle) {
        snd_handle_release(&s->handle);
        s->handle = nullptr;
    }
}

void sevs_event_thresholds(const uint8_t* record, uint32_t out[5]) {
    // The thresholds are little-endian words, four bytes apart. Without a record all five are 0.
    for (int k = 0; k < 5; ++k) out[k] = record ? bytes::get_u32le(record + sevsrec::THRESHOLDS + 4 * size_t(k)) : 0;
}

// Returns a pointer into the record, and only when a terminator lies within the field. An
// unterminated name would make the text code read on past it, so it gives an empty string instead.
const char* sevs_event_name(const uint8_t* record) {
    if (!record || !std::memchr(record + sevsrec::NAME, 0, sevsrec::NAME_LEN)) return "";
    return reinterpret_cast<const char*>(record + sevsrec::NAME);
}

// Follows the same rule as the name: a text without a terminator inside its field counts as empty.
const char* sevs_event_info(const uint8_t* record) {
    if (!record || !std::memchr(record + sevsrec::INFO, 0, sevsrec::INFO_LEN)) return "";
    return reinterpret_cast<const char*>(record + sevsrec::INFO);
}

// Expects thresholds in falling order. Each band takes a fixed share of the height, and d ends as
// the floor of the band found: 1.0, 0.9, 0.7, 0.4 or 0. With 1000, 800, 600, 400, 200 and 700 EP,
// band 2 is found, its floor is 0.7, half of its 0.2 is filled, and the result is 0.8.
float sevs_ep_gauge_height(uint32_t ep, const uint32_t t[5]) {
    static const float kW[5] = {0.0f, 0.1f, 0.2f, 0.3f, 0.4f};
    float d = 1.0f;
    int j = 0;
    for (; j < 5; ++j) {
        d -= kW[j];
        if (ep >= t[j]) break;
    }
    // Below the lowest threshold the loop ends at 5. Index 4 with a fraction of 0 then gives the
    // bottom of the gauge.
    if (j == 5) j = 4;
    const uint32_t upper = t[std::max(j - 1, 0)], lower = t[j];
    // The first test keeps the unsigned subtraction from wrapping, the second avoids dividing by
    // zero. At j 0 both bounds are the same entry, so the height is exactly 1.0; five zero
    // thresholds end there as well.
    const float g = (ep < lower || upper == lower) ? 0.0f : float(double(ep - lower) / double(upper - lower));
    return std::clamp(kW[j] * g + d, 0.0f, 1.0f);
}

void sevs_ep_list_set(AetSlot* slot, const uint8_t* entry) {
    if (!slot) return;
    static const char* const kNodes[5] = {"1st_ep_DM", "2nd_ep_DM", "3rd_ep_DM", "4th_ep_DM", "5th_ep_DM"};
    const int battles = entry ? bytes::get_u16le(entry + 2) : 0;
    for (int i = 0; i < 5; ++i) {
        int32_t v = 0;
        // Positions beyond the number of battles get -1, which sevs_num_ep shows as a fixed
        // sprite: with 3 battles the fourth and fifth nodes get it. Without an entry all five show
        // 0.
        if (entry) v = i < battles ? int32_t(bytes::get_u16le(entry + 4 + 2 * size_t(i))) : -1;
        aet_node_set_callback(kNodes[i], &slot->obj, sevs_num_ep, uintptr_t(intptr_t(v)));
    }
}

void sevs_ep_gauge_build(SevsCounter* ep, SevsCounter* score, SevsEpGauge* g, SevsWork* w) {
    if (!g) return;
    g->ep = ep;
    g->score = score;
    g->play = g->skip = 0;
    // No tier is highlighted until the screen stores 0 to 4 here; the flashes start only for a
    // value in that range.
    g->highlight = -1;
    // Resets the sound handle to null, so a gauge that is built again must be released first to
    // give back a sound still held.
    for (SevsCounter* c : {ep, score})
        if (c) c->sound = SevsCountSound{kCountSound, nullptr, 0};
    title_record(g->title, w);
    setup(g->slots[0], SEVS_LAYOUT_REPORT, "base_no", true);
    // Bound to the address of the value, so the number moves along with count_step.
    if (ep) aet_node_set_callback("eve_score_DM", &g->slots[0].obj, sevs_num_score4, uintptr_t(&ep->value));
    setup(g->slots[1], SEVS_LAYOUT_REPORT, "yaji", false);
    // Paused because its frame stands for a height, not for time; the ratio set at the end of the
    // build places it.
    aet_obj_pause(&g->slots[1].obj);
    // These two stay empty until the update sets up the tier flash and the plus effect.
    aet_obj_ensure(&g->slots[2].obj);
    aet_obj_ensure(&g->slots[3].obj);
    g->slots[2].flags = g->slots[3].flags = 3;
    bind_title(g->slots[4], SEVS_LAYOUT_REPORT, g->title);
    uint32_t t[5];
    sevs_event_thresholds(w ? w->event_record : nullptr, t);
    // Uses the target, not the running value, so the arrow stands at its final height while the
    // number still counts.
    aet_obj_set_frame_ratio(&g->slots[1].obj, sevs_ep_gauge_height(uint32_t(ep ? ep->target : 0), t));
}

void sevs_ep_gauge_update(SevsEpGauge* g) {
    if (!g) return;
    // Cleared first and set again by count_step only while a count runs. This is how the sound
    // ends in the update after the last step.
    for (SevsCounter* c : {g->ep, g->score})
        if (c) c->sound.playing = 0;
    // The skip leaves the play bit to count_step right below: at target 100 with step 10 it
    // reaches 110, returns to 100 and clears the bit in the same update.
    if ((g->skip & 0x2) && g->ep) {
        g->ep->value = g->ep->target;
        g->skip &= ~0x2u;
    }
    if (g->ep) count_step(*g->ep, g->play, 0x2);
    static const char* const kFlash[5] = {"ep_f_1st", "ep_f_2nd", "ep_f_3rd", "ep_f_4th", "ep_f_5th"};
    const bool valid = g->highlight >= 0 && g->highlight <= 4;
    AetSlot& best = g->slots[2];
    // Has to stand before the skip branch, which clears both 0x4 bits. That way a skipped step
    // still shows the highlighted tier.
    if (state_of(best) == 0 && requested(g->play, g->skip, 0x4) && valid) {
        setup(best, SEVS_LAYOUT_REPORT, kFlash[g->highlight], true);
        set_state(best, 1);
    }
    AetSlot& plus = g->slots[3];
    if (g->skip & 0x4) {
        // State 2 is handled by the switch below in this same update, so a skipped effect
        // disappears at once.
        if (state_of(plus) == 1) set_state(plus, 2);
        g->play &= ~0x4u;
        g->skip &= ~0x4u;
        snd_stop_by_key(0x101AB);
    }
    switch (state_of(plus)) {
    case 0:
        if (g->play & 0x4) {
            if (valid) {
                setup(plus, SEVS_LAYOUT_REPORT, "ep_plus_fla", false);
                scr_se(0x101AA);
                snd_se_request_delayed(0x101AB, 30);
                set_state(plus, 1);
            } else {
                // With no valid tier there is nothing to play, and the bit is dropped so a screen
                // waiting for it can go on.
                g->play &= ~0x4u;
            }
        }
        break;
    case 1:
        if (finished(plus)) {
            // The step counts as over here, while the object itself is stopped by state 2 in the
            // next update.
            g->play &= ~0x4u;
            set_state(plus, 2);
        }
        break;
    case 2:
        aet_obj_stop(&plus.obj);
        set_state(plus, 0);
        break;
    }
    step_slots(g->slots, 5);
    for (SevsCounter* c : {g->ep, g->score})
        if (c) sevs_count_sound_step(&c->sound);
}

void sevs_ep_gauge_draw(SevsEpGauge* g) {
    if (g) draw_slots(g->slots, 5);
}

// The counters belong to the caller; only the sounds they hold are released along with the slots.
void sevs_ep_gauge_release(SevsEpGauge* g) {
    if (!g) return;
    for (SevsCounter* c : {g->score, g->ep})
        if (c) sevs_count_sound_release(&c->sound);
    aet_obj_free_array(g->slots, 5);
}

bool sevs_team_split_by_time(SevsTeamSplit* s) {
    if (!s) return true;
    const float p = s->duration == 0 ? 1.0f
                                      : std::clamp(float(s->duration - s->frames_left) / float(s->duration), 0.0f, 1.0f);
    // Summed as doubles because two large int32 totals could overflow. With no points at all each
    // side gets half.
    const double sum = double(s->total_vova) + double(s->total_ziv);
    const float e = sum == 0 ? 0.5f : float(double(s->total_vova) / sum);
    s->shown_vova = int32_t(float(s->total_vova) * p);
    s->shown_ziv = int32_t(float(s->total_ziv) * p);
    s->share_vova = e * p;
    s->share_ziv = (1.0f - e) * p;
    return s->frames_left <= 0;
}

// Raises both sides by the same step up to their totals, so the smaller total is reached first.
// Returns true once both are reached, and also for a null split so that nobody waits on it.
bool sevs_team_split_step(SevsTeamSplit* s, float step) {
    if (!s) return true;
    s->running_vova = std::min(s->running_vova + step, float(s->total_vova));
    s->running_ziv = std::min(s->running_ziv + step, float(s->total_ziv));
    if (s->running_vova <= 0 && s->running_ziv <= 0) {
        // While neither side has points the bar is split in half, and even remembers that it
        // started from there.
        s->share_vova = s->share_ziv = 0.5f;
        s->even = 1;
    } else if (s->even && s->running_ziv <= 0) {
        // Starting from an even bar, a side that scores alone grows from half to full instead of
        // jumping: 50 of 200 gives (0.25 + 1) * 0.5 = 0.625.
        s->share_vova = s->total_vova == 0 ? 0.0f : (s->running_vova / float(s->total_vova) + 1.0f) * 0.5f;
        s->share_ziv = 1.0f - s->share_vova;
    } else if (s->even && s->running_vova <= 0) {
        s->share_ziv = s->total_ziv == 0 ? 0.0f : (s->running_ziv / float(s->total_ziv) + 1.0f) * 0.5f;
        s->share_vova = 1.0f - s->share_ziv;
    } else {
        const float sum = s->running_vova + s->running_ziv;
        // A sum near zero is not divided by; the whole share then goes to the other side.
        s->share_vova = sum < 1e-5f ? 0.0f : s->running_vova / sum;
        s->share_ziv = 1.0f - s->share_vova;
    }
    s->shown_vova = int32_t(s->running_vova);
    s->shown_ziv = int32_t(s->running_ziv);
    // Compares the truncated numbers, so the count is over only when both displays show their full
    // totals.
    if (s->shown_vova >= s->total_vova && s->shown_ziv >= s->total_ziv) {
        s->even = 0;
        return true;
    }
    return false;
}

void sevs_team_gauge_build(SevsTeamSplit* split, SevsCounter* score, SevsTeamGauge* g, SevsWork* w) {
    if (!g) return;
    g->split = split;
    g->score = score;
    if (score) score->sound = SevsCountSound{kCountSound, nullptr, 0};
    if (split) split->sound = SevsCountSound{kSplitSound, nullptr, 0};
    g->play = g->skip = g->state = 0;
    title_record(g->title, w);
    AetSlot* s = g->slots;
    setup(s[0], SEVS_LAYOUT_TEAM, "base_2d", false);
    if (split) {
        // Both nodes take addresses of the shown values, so each split step appears without
        // binding them again.
        aet_node_set_callback("ziv_force_DM", &s[0].obj, sevs_num_ziv, uintptr_t(&split->shown_ziv));
        aet_node_set_callback("vova_force_DM", &s[0].obj, sevs_num_vova, uintptr_t(&split->shown_vova));
    }
    // Left empty here because their compositions depend on the side, team or force, which the
    // update reads.
    for (int i : {1, 2, 5, 7, 8}) {
        aet_obj_ensure(&s[i].obj);
        s[i].flags = 3;
    }
    setup(s[3], SEVS_LAYOUT_TEAM, "gauge_ZIV", false);
    // The two bars stay paused; the update sets their frame from the shares, so frame position
    // means filled length.
    aet_obj_pause(&s[3].obj);
    setup(s[4], SEVS_LAYOUT_TEAM, "gauge_VOVA", false);
    aet_obj_pause(&s[4].obj);
    setup(s[6], SEVS_LAYOUT_TEAM, "gauge_cover", true);
    setup(s[9], SEVS_LAYOUT_TEAM, "final_day_mask", true);
    aet_obj_setup_segment_loop(SEVS_LAYOUT_TEAM, AET_OBJ_LOOP, &s[10].obj, "mogi_gau", nullptr, "loop_st", "loop_st",
                               nullptr, kPrio);
    s[10].flags = 3;
    // Held until play or skip asks for 0x8.
    aet_obj_pause(&s[10].obj);
    bind_title(s[11], SEVS_LAYOUT_REPORT, g->title);
}

void sevs_team_gauge_update(SevsTeamGauge* g) {
    if (!g) return;
    AetSlot* s = g->slots;
    // Side 0 is VOVA and 1 is ZIV; the clamp keeps the lookup inside the two names.
    const int side = std::clamp(g->side, 0, 1);
    const char* v_or_z[2] = {"VOVA", "ZIV"};
    char comp[32];
    if (state_of(s[1]) == 0) {
        std::snprintf(comp, sizeof comp, "your_team_%s", v_or_z[std::clamp(g->your_team, 0, 1)]);
        setup(s[1], SEVS_LAYOUT_TEAM, comp, true);
        set_state(s[1], 1);
    }
    if (state_of(s[2]) == 0 && (g->state & 0x4)) {
        std::snprintf(comp, sizeof comp, "point_%s_fla", v_or_z[side]);
        setup(s[2], SEVS_LAYOUT_TEAM, comp, true);
        // State bits 0x4 and 0x8 are one-time orders to start and stop this flash, so each is
        // cleared when it is carried out.
        g->state &= ~0x4u;
        set_state(s[2], 1);
    } else if (state_of(s[2]) == 1 && (g->state & 0x8)) {
        aet_obj_stop(&s[2].obj);
        g->state &= ~0x8u;
        set_state(s[2], 0);
    }
    const float vova = g->split ? g->split->share_vova : 0.0f, ziv = g->split ? g->split->share_ziv : 0.0f;
    // Slot 3 is the ZIV bar and slot 4 the VOVA bar. Without a split both stand empty.
    aet_obj_set_frame_ratio(&s[3].obj, std::clamp(ziv, 0.0f, 1.0f));
    aet_obj_set_frame_ratio(&s[4].obj, std::clamp(vova, 0.0f, 1.0f));
    // 5: the side's gauge flash fades over 30 frames.
    switch (state_of(s[5])) {
    case 0:
        if (requested(g->play, g->skip, 0x4)) {
            std::snprintf(comp, sizeof comp, "gauge_%s_fla", v_or_z[side]);
            setup(s[5], SEVS_LAYOUT_TEAM, comp, false);
            aet_obj_pause(&s[5].obj);
            // Frozen at the ratio its bar has now, so the flash covers just the filled part. It
            // does not follow later changes of the share.
            aet_obj_set_frame_ratio(&s[5].obj, std::clamp(side == 0 ? vova : ziv, 0.0f, 1.0f));
            s[5].r1 = 30.0f;
            set_state(s[5], 1);
        }
        break;
    case 1:
        s[5].r1 = std::max(0.0f, s[5].r1 - frames());
        // The slot's r1 holds the frames left, so with 15 left the flash is at alpha 0.5.
        aet_obj_set_alpha(&s[5].obj, s[5].r1 / 30.0f);
        if (s[5].r1 <= 0) set_state(s[5], 2);
        break;
    case 2:
        aet_obj_stop(&s[5].obj);
        g->play &= ~0x4u;
        g->skip &= ~0x4u;
        // The switch has no case for state 3, so the flash does not start again.
        set_state(s[5], 3);
        break;
    }
    // 7: the raid bonus.
    if (state_of(s[7]) == 0 && (g->state & 0x1) && requested(g->play, g->skip, 0x2) && rule_has_team_flag(side)) {
        std::snprintf(comp, sizeof comp, "raid_bonus_%s", v_or_z[side]);
        aet_obj_setup_segment_loop(SEVS_LAYOUT_TEAM, AET_OBJ_LOOP, &s[7].obj, comp, nullptr, "loop_st", "loop_st",
                                   nullptr, kPrio);
        s[7].flags = 3;
        set_state(s[7], 1);
    } else if (state_of(s[7]) == 1 && (g->skip & 0x2)) {
        // Relies on the 0x2 skip bit still being set here. The force points block below clears it,
        // so placed after that block the bonus would miss the skip.
        aet_obj_play_out(&s[7].obj, "loop_st", nullptr);
        set_state(s[7], 2);
    }
    // 8: the force points.
    if (state_of(s[8]) == 0 && requested(g->play, g->skip, 0x2)) {
        // The clamp matches the layouts, which have either one or two digits.
        const int f = std::clamp(g->force, 0, 99);
        std::snprintf(comp, sizeof comp, f >= 10 ? "gein_force2_%s" : "gein_force1_%s", v_or_z[side]);
        setup(s[8], SEVS_LAYOUT_TEAM, comp, false);
        if (f >= 10) {
            // The low 1 asks the callback for the tens digit; the units nodes below get the same
            // points with a low half of 0.
            const uintptr_t tens = uintptr_t(f) << 16 | 1;
            aet_node_set_callback("point_force_4_DM", &s[8].obj, sevs_num_force_digit, tens);
            aet_node_set_callback("point_force_3_DM", &s[8].obj, sevs_num_force_digit, tens);
        }
        for (const char* n : {"point_force_2_DM", "point_force_1_DM"})
            aet_node_set_callback(n, &s[8].obj, sevs_num_force_digit, uintptr_t(f) << 16);
        scr_se(0x101A4);
        set_state(s[8], 1);
    } else if (state_of(s[8]) == 1) {
        // Jumps to the last frame instead of stopping, so the points stay on view after a skip.
        if (g->skip & 0x2) aet_obj_set_frame_ratio(&s[8].obj, 1.0f);
        if ((g->skip & 0x2) || finished(s[8])) {
            g->play &= ~0x2u;
            g->skip &= ~0x2u;
            snd_stop_by_key(0x101A4);
            set_state(s[8], 2);
        }
    }
    // Unlike the one-time bits 0x4 and 0x8, this one is a level: the mask shows for as long as the
    // screen keeps it set.
    aet_obj_set_visible(&s[9].obj, (g->state & 0x2) != 0);
    if (state_of(s[10]) == 0 && requested(g->play, g->skip, 0x8)) {
        aet_obj_resume(&s[10].obj);
        // Leaving state 0 makes sure the animation is resumed only once.
        set_state(s[10], 1);
    }
    step_slots(s, 12);
    if (g->score) sevs_count_sound_step(&g->score->sound);
    if (g->split) sevs_count_sound_step(&g->split->sound);
}

void sevs_team_gauge_draw(SevsTeamGauge* g) {
    if (g) draw_slots(g->slots, 12);
}

void sevs_team_gauge_release(SevsTeamGauge* g) {
    if (!g) return;
    if (g->score) sevs_count_sound_release(&g->score->sound);
    if (g->split) sevs_count_sound_release(&g->split->sound);
    aet_obj_free_array(g->slots, 12);
}

// Shows the magnitude without its sign, capped at the five places there are. For 407 the highest
// place is 3, so nodes 1 to 3 get 7, 0 and 4 while nodes 4 and 5 get -1, which sevs_sprite_node
// leaves blank.
void sevs_getep_digits_set(AetSlot* slot, int32_t value) {
    if (!slot) return;
    // Widened before taking the absolute value, because the lowest int32 has no positive
    // counterpart in 32 bits.
    const int64_t m = std::min<int64_t>(std::llabs(int64_t(value)), 99999);
    // Starts at 1 so that a value of 0 still shows one digit.
    int highest = 1;
    for (int n = 1; n <= 5; ++n) {
        int64_t p = 1;
        for (int k = 1; k < n; ++k) p *= 10;
        if ((m / p) % 10 != 0) highest = n;
    }
    for (int n = 1; n <= 5; ++n) {
        int64_t p = 1;
        for (int k = 1; k < n; ++k) p *= 10;
        const int d = int((m / p) % 10);
        const bool shown = n <= highest;
        char node[24];
        // Each place has two nodes, named _n_ and _f_, which show the same digit from two sprite
        // rows and must change together.
        std::snprintf(node, sizeof node, "getep_%d_n_DM", n);
        aet_node_set_callback(node, &slot->obj, sevs_sprite_node, shown ? uintptr_t(0x1201CD + d) : uintptr_t(-1));
        std::snprintf(node, sizeof node, "getep_%d_f_DM", n);
        aet_node_set_callback(node, &slot->obj, sevs_sprite_node, shown ? uintptr_t(0x1201D7 + d) : uintptr_t(-1));
    }
}

// Shows a place from 1 to 50 as digits and otherwise one tier sprite in the middle node. Place 27
// puts the fixed sprite 0x1201A2 in node 00, digit 7 (0x12019C) in node 01 and digit 2 (0x120197)
// in node 02. Below 10 the tens node stays blank.
void sevs_finish_digits_set(AetSlot* slot, const EventReport& r) {
    if (!slot) return;
    const int place = r.place_less_one + 1;
    uintptr_t sprite[3] = {uintptr_t(-1), uintptr_t(-1), uintptr_t(-1)};
    if (place >= 1 && place <= 50) {
        sprite[0] = 0x1201A2;
        sprite[1] = 0x120195 + uintptr_t(place % 10);
        if (place / 10) sprite[2] = 0x120195 + uintptr_t(place / 10);
    } else {
        static const uint32_t kTier[4] = {0x1201A3, 0x12019F, 0x1201A0, 0x1201A1};
        // Taken for a place of 0 or less or above 50; the clamp keeps the tier inside the table.
        sprite[1] = kTier[std::clamp(r.score_tier, 0, 3)];
    }
    for (int i = 0; i < 3; ++i) {
        char node[24];
        std::snprintf(node, sizeof node, "finish_%02d_n_DM", i);
        aet_node_set_callback(node, &slot->obj, sevs_sprite_node_glow, sprite[i]);
        std::snprintf(node, sizeof node, "finish_%02d_f_DM", i);
        aet_node_set_callback(node, &slot->obj, sevs_sprite_node_glow, sprite[i]);
    }
}

// Returns 0 for a decisive win, 1 for another win, 2 for a result that is neither won nor
// decisive, 3 for a decisive one not won, and 4 for unrated or void battles. A missing or invalid
// summary has no winner and is not decisive, so it gives 2.
int sevs_result_kind(bool result_void) {
    if (is_unrated_battle() || result_void) return 4;
    const GameResultSummary* o = game_flow().game_result;
    const bool valid = o && o->valid;
    // 255 stands for no winner. As -1 it fails the range test below, so it cannot match the own
    // side.
    const int winner = valid ? (o->winner == 255 ? -1 : int(o->winner)) : -1;
    const bool decisive = valid && o->flag0 != 0;
    const int own = rslt_own_side();
    if (winner >= 0 && winner == own) return decisive ? 0 : 1;
    return decisive ? 3 : 2;
}

// ---- number callbacks ----

bool sevs_num_small(SprDraw* s, uintptr_t p) {
    // In these callbacks a parameter named p is the address of an int32 read at drawing time,
    // while v is the number itself. Binding the wrong kind would print an address or dereference a
    // number.
    draw_digits(s, deref(p), "%d", 0x1201C3, -width_of(0x1201C3));
    return true;
}
bool sevs_num_score4(SprDraw* s, uintptr_t p) {
    // Clamped so the number cannot outgrow its four columns.
    draw_digits(s, std::clamp(deref(p), 0, 9999), "%4d", 0x1201EB, -width_of(0x1201EB));
    return true;
}
bool sevs_num_large(SprDraw* s, uintptr_t v) {
    draw_digits(s, int(intptr_t(v)), "%d", 0x12027E, -width_of(0x12027E), 0x120288);
    return true;
}
bool sevs_num_days(SprDraw* s, uintptr_t v) {
    draw_digits(s, int(intptr_t(v)), "%d", 0x1201E1, -width_of(0x1201E1));
    return true;
}
bool sevs_num_force_digit(SprDraw* s, uintptr_t v) {
    // The value is (points << 16) | want-tens.
    const uint32_t high = uint32_t(v >> 16) & 0xFFFF, low = uint32_t(v) & 0xFFFF;
    // Points of 37 arrive as 37 << 16: with a low half of 1 this draws 3, with 0 it draws 7.
    draw_digits(s, low ? int(high / 10 % 10) : int(high % 10), "%d", 0x1201B8, width_of(0x1201B8));
    return true;
}
bool sevs_num_ziv(SprDraw* s, uintptr_t p) {
    uint32_t digits[11];
    // The two teams' digits alternate in the sprite table, so this set takes every second sprite
    // and cannot use draw_digits, which expects ten in a row. Digit 3 is 0x1201AB here and
    // 0x1201AA in the VOVA set.
    for (int i = 0; i < 10; ++i) digits[i] = 0x1201A5 + 2 * uint32_t(i);
    digits[10] = 0x1201A5;
    spr_draw_number(s, deref(p), "%d", -width_of(0x1201A5), digits);
    return true;
}
bool sevs_num_vova(SprDraw* s, uintptr_t p) {
    uint32_t digits[11];
    for (int i = 0; i < 10; ++i) digits[i] = 0x1201A4 + 2 * uint32_t(i);
    digits[10] = 0x1201A4;
    spr_draw_number(s, deref(p), "%d", -width_of(0x1201A4), digits);
    return true;
}
bool sevs_num_large_centred(SprDraw* s, uintptr_t v) {
    draw_digits(s, int(intptr_t(v)), "\x02%d", 0x12027E, width_of(0x12027E), 0x120288);
    return true;
}
bool sevs_num_large_scaled(SprDraw* s, uintptr_t v) {
    // The advance follows the node's horizontal scale so shrunken digits move closer together. The
    // gap added by draw_digits is not scaled: width 40 at scale 0.5 gives -20, then -26.
    draw_digits(s, int(intptr_t(v)), "%d", 0x12027E, -width_of(0x12027E) * (s ? s->scale[0] : 1.0f), 0x120288);
    return true;
}
bool sevs_num_large_scaled2(SprDraw* s, uintptr_t v) {
    draw_digits(s, int(intptr_t(v)), "%02d", 0x12027E, -width_of(0x12027E) * (s ? s->scale[0] : 1.0f), 0x120288);
    return true;
}
bool sevs_num_signed3(SprDraw* s, uintptr_t v) {
    uint32_t digits[11] = {0x12020F};
    // Zero lies apart from the others: 0 is 0x12020F, while 1 to 9 run from 0x120211 to 0x120219.
    for (int i = 1; i < 10; ++i) digits[i] = 0x120210 + uint32_t(i);
    digits[10] = 0x12021A;
    spr_draw_number(s, std::clamp(int(intptr_t(v)), -999, 999), "%d", -width_of(0x12020F), digits);
    return true;
}
bool sevs_num_plus_centred(SprDraw* s, uintptr_t v) {
    if (!s) return true;
    const int m = std::abs(int(intptr_t(v)));
    char text[16];
    const int n = std::snprintf(text, sizeof text, "%d", m);
    const float digit = width_of(0x1201F5), sign = width_of(0x1200A2);
    SprDraw d = *s;
    // Moves the start left by half the width of sign and digits: three digits of 20 and a sign of
    // 16 begin 38 to the left of the node. The digits then follow the sign.
    d.pos[0] -= (float(n) * digit + sign) / 2;
    d.sprite_id = 0x1200A2;
    spr_draw(&d);
    d.pos[0] += sign;
    draw_digits(&d, m, "%d", 0x1201F5, digit);
    return true;
}
bool sevs_num_ep(SprDraw* s, uintptr_t v) {
    const int value = int(intptr_t(v));
    // A negative value is the mark sevs_ep_list_set gives to battles that were not played.
    if (value < 0) return sevs_sprite_node(s, 0x1201FF);
    draw_digits(s, value, "%4d", 0x1201F5, -width_of(0x1201F5));
    return true;
}

namespace {
// One colour set for a rank change: ten digit sprites, and the sign glyph that goes into the
// eleventh cell.
struct RankSet {
    uint32_t digits[10];
    uint32_t sign;
};
// The size of the whole value selects the set: up to 4, 5 to 9, or 10 and more. The two small sets
// have sprites only for digits they can show, and the other cells repeat a neighbour so that each
// holds a valid sprite. A gain of 3 uses 0x20867, 7 uses 0x2085B, and 12 uses 0x20849 and 0x2084A.
RankSet gain_set(int v) {
    RankSet r{};
    if (v <= 4) {
        for (int i = 0; i < 10; ++i) r.digits[i] = i < 4 ? 0x20864 + uint32_t(i) : 0x20868;
        r.sign = 0x20869;
    } else if (v <= 9) {
        for (int i = 0; i < 10; ++i) r.digits[i] = i <= 5 ? 0x20859 : 0x2085A + uint32_t(i - 6);
        r.sign = 0x2085E;
    } else {
        for (int i = 0; i < 10; ++i) r.digits[i] = 0x20848 + uint32_t(i);
        r.sign = 0x20852;
    }
    return r;
}
// Mirrors gain_set for negative values, with limits at -4 and -9. A loss of 3 uses 0x20861 and a
// loss of 7 uses 0x20855.
RankSet loss_set(int v) {
    RankSet r{};
    if (v >= -4) {
        static const uint32_t k[4] = {0x2085F, 0x2085F, 0x20860, 0x20861};
        for (int i = 0; i < 10; ++i) r.digits[i] = i < 4 ? k[i] : 0x20862;
        r.sign = 0x20863;
    } else if (v >= -9) {
        for (int i = 0; i < 10; ++i) r.digits[i] = i <= 5 ? 0x20853 : 0x20854 + uint32_t(i - 6);
        r.sign = 0x20858;
    } else {
        for (int i = 0; i < 10; ++i) r.digits[i] = 0x2083D + uint32_t(i);
        r.sign = 0x20847;
    }
    return r;
}
void draw_rank_set(SprDraw* s, int value, const char* format, const RankSet& set, uint32_t extra_flags) {
    uint32_t digits[11];
    std::memcpy(digits, set.digits, sizeof set.digits);
    digits[10] = set.sign;
    SprDraw d = *s;
    d.flags |= extra_flags;
    // All digits advance by the width of the zero cell, which keeps the spacing even within a set.
    spr_draw_number(&d, value, format, width_of(set.digits[0]), digits);
}
}  // namespace

bool sevs_num_rank_gain(SprDraw* s, uintptr_t v) {
    const int value = int(intptr_t(v));
    // Gains and losses have separate callbacks, and each draws nothing for the other's sign. A
    // value of 0 counts as a gain.
    if (!s || value < 0) return true;
    draw_rank_set(s, value, "\x02:%d", gain_set(value), 0);
    return true;
}
bool sevs_num_rank_loss(SprDraw* s, uintptr_t v) {
    // The loss sits in the upper half as a signed 16-bit number and the low half is a switch for
    // draw flag 4: -12 with the switch on arrives as 0xFFF40001.
    const int value = int(int16_t(uint16_t(uint32_t(v) >> 16)));
    if (!s || value >= 0) return true;
    draw_rank_set(s, value, "\x02%d", loss_set(value), (uint32_t(v) & 0xFFFF) ? 4u : 0u);
    return true;
}

bool sevs_sprite_node(SprDraw* s, uintptr_t sprite) {
    // The value -1 means an empty place, which lets the digit setters blank a node without
    // unbinding it.
    if (!s || uint32_t(sprite) == 0xFFFFFFFFu) return true;
    SprDraw d = *s;
    d.sprite_id = uint32_t(sprite);
    spr_draw(&d);
    return true;
}
bool sevs_sprite_node_glow(SprDraw* s, uintptr_t sprite) {
    if (!s || uint32_t(sprite) == 0xFFFFFFFFu) return true;
    SprDraw d = *s;
    d.sprite_id = uint32_t(sprite);
    // The added flag is the only difference from sevs_sprite_node; it is set on the copy, so later
    // nodes are not affected.
    d.flags |= 64;
    spr_draw(&d);
    return true;
}
bool sevs_result_icon_node(SprDraw* s, uintptr_t kind) {
    static const uint32_t k[5] = {0x12026B, 0x120275, 0x120276, 0x12027A, 0x120277};
    // Compared as unsigned, so a negative kind ends on the last entry just like one that is too
    // large.
    return sevs_sprite_node(s, k[std::min<uintptr_t>(kind, 4)]);
}
bool sevs_team_tier_icon(SprDraw* s, uintptr_t tier) {
    static const uint32_t k[4] = {0x12016A, 0x120151, 0x120152, 0x120153};
    return sevs_sprite_node(s, k[std::min<uintptr_t>(tier, 3)]);
}
bool sevs_team_outcome_icon(SprDraw* s, uintptr_t outcome) {
    static const uint32_t k[3] = {0x120159, 0x120167, 0x120154};
    if (!s) return true;
    SprDraw d = *s;
    d.sprite_id = k[std::min<uintptr_t>(outcome, 2)];
    d.flags |= 8;
    spr_draw(&d);
    return true;
}
bool sevs_times_text(SprDraw* s, uintptr_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "×%d", int(intptr_t(value)));
    // The text lives on the stack and is gone after this call, so it is handed on for drawing at
    // once and cannot be bound to a node.
    return rslt_cb_text(s, uintptr_t(text));
}
bool sevs_text_2d(SprDraw* s, uintptr_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%2d", int(intptr_t(value)));
    // The printer's gothic at a 16-pixel cell, as the battle time: a zero cell drew nothing.
    spr_draw_text(10, text, s, 16.0f, 0xFFFFFFFFu, 2, 0);
    return true;
}
bool sevs_time_text(SprDraw* s, uintptr_t v) {
    char text[16];
    // The low half is the first field and wraps at 100, the upper half is the second and wraps at
    // 60: 0x001E0005 prints 05:30.
    std::snprintf(text, sizeof text, "%02d:%02d", int(uint32_t(v) & 0xFFFF) % 100, int(uint32_t(v) >> 16) % 60);
    // The printer's gothic at a 24-pixel cell: bitmap font 20 draws only on the immediate
    // path, never from a layout's node, and a zero cell drew nothing.
    spr_draw_text(10, text, s, 24.0f, 0xFFCDFE46u, 0, 0);
    return true;
}
bool sevs_counter_grade_icon(SprDraw* s, uintptr_t counter) {
    const int c = int(intptr_t(counter));
    // Only counters 29 to 34 have a grade icon; for others the node stays empty.
    if (c < 29 || c > 34) return true;
    // Grades 1 to 6 map to six sprites in a row, so grade 3 gives 0x120007. The clamp sends grades
    // outside that range to the nearest end.
    const int g = std::clamp(seed_grade(c) - 1, 0, 5);
    return sevs_sprite_node(s, 0x120005 + uintptr_t(g));
}
bool sevs_prize_grade_icon(SprDraw* s, uintptr_t index) {
    static const uint32_t k[3] = {0x210E6, 0x210FC, 0x210ED};
    return sevs_sprite_node(s, k[std::min<uintptr_t>(index, 2)]);
}
