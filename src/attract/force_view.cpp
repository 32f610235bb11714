/*
 * Plays the standings screen of an event between two camps: an opening voice, a gauge that fills
 * while both point counts run up, then a result voice with its balloon text. force_view_open reads
 * the event record, settles the leader and builds the layout entries; force_view_step then runs
 * once a frame until it returns true, with force_view_draw beside it and force_view_close at the
 * end. Each step moves the state first and lets the entries follow, and the signals they raise are
 * read in the next step. The entries' callbacks keep pointers into the ForceView, so it must not
 * move while they exist.
 */
#include "attract/force_view.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "base/bytes.h"
#include "core/frametiming.h"
#include "score/event_sched.h"
#include "sound/sound.h"
#include "sound/stream.h"
#include "ui2d/aet_obj.h"
#include "render/spr.h"
#include "ui2d/spr_text.h"

namespace {

constexpr uint32_t kLayout = 0x70003;

// Indexed by final * 3 + leader, where leader is 0 for VOVA, 1 for ZIV and 2 for a tie. A final
// result led by ZIV gives 1 * 3 + 1 = 4, the ZIV victory text.
const char* const kBalloon[6] = {
    "現在、VOVA陣営が優勢です。\nZIV陣営の皆さんは、諦めずにがんばってください！",
    "現在、ZIV陣営が優勢です。\nVOVA陣営の皆さんは、諦めずにがんばってください！",
    "現在、両陣営の勢力値は拮抗しています。",
    "今回の勢力戦イベントでは、VOVA陣営が勝利しました。\nVOVA陣営の皆さん、おめでとうございます！",
    "今回の勢力戦イベントでは、ZIV陣営が勝利しました。\nZIV陣営の皆さん、おめでとうございます！",
    "今回の勢力戦イベントは、両陣営引き分けでした。",
};
// Same index as kBalloon, so the two tables must keep the same order for voice and text to agree.
const int32_t kResultVoice[6] = {0x44014B2B, 0x44014B2C, 0x44014B2A, 0x44014B35, 0x44014B36, 0x44014B34};
constexpr int32_t kOpeningVoice = 0x44014B29, kFinalOpeningVoice = 0x44014B33;

// The position is the entry's slot number, used as a bare index throughout. Null slots are filled
// separately: 5 and 6 by the reactions, 7 by the title, 18 when a final gauge is full, 20 to 23 by
// the intro and the results.
const char* const kFixed[FORCE_ENTRIES] = {
    "bg_rank", "logo_VOVA", "logo_ZIV", "op_VOVA", "op_ZIV", nullptr, nullptr, nullptr,
    "op_SYS", "op_SYS_voice", "fuki", "gau_under", "gau_VOVA", "gau_ZIV", "gau_VOVA_fla", "gau_ZIV_fla",
    "gau_fla_under", "gau_top", nullptr, "score", nullptr, nullptr, nullptr, nullptr,
};

// A zero or negative scale counts as one frame, so the timers still run down.
int step_frames() { return frame_step_scale > 0 ? int(frame_step_scale) : 1; }

// An empty or failed slot counts as finished, so an intro that could not be loaded does not hold
// the screen in state 1.
bool entry_done(AetObj* const* slot) { return !*slot || (*slot)->failed || aet_obj_is_finished(slot); }

// voice_time is what the states wait on; an unknown length becomes 0, so the wait ends at once.
void play_voice(ForceView* v, int32_t id) {
    snd_play_voice_exclusive(id);
    const int len = adx_get_voice_length(id);
    v->voice_time = len > 0 ? float(len) : 0.0f;
    ++v->voices_played;
}

void set_loop(AetObj** e, bool on) {
    if (!*e || (*e)->failed) return;
    if (on) (*e)->flags |= AET_OBJ_LOOP;
    else (*e)->flags &= ~AET_OBJ_LOOP;
}

// Visibility and playback switch together, so a hidden entry resumes from the frame where it was
// paused.
void show(AetObj** e, bool on) {
    aet_obj_set_visible(e, on);
    if (on) aet_obj_resume(e);
    else aet_obj_pause(e);
}

// An intro from the start to "loop_st", then a loop from "loop_st".
void setup_intro_loop(AetObj** e, const char* comp) {
    aet_obj_release(e);
    aet_obj_setup_segment_loop(kLayout, 0, e, comp, nullptr, "loop_st", "loop_st", nullptr, 7.0f);
    set_loop(e, true);
}

// Needs leader, final, both results and the record already filled in, so it comes last in
// force_view_open.
void setup_entries(ForceView* v) {
    AetObj** e = v->entries;
    for (int i = 0; i < FORCE_ENTRIES; ++i)
        if (kFixed[i]) aet_obj_setup_comp(kLayout, 0, &e[i], kFixed[i], 7.0f);
    for (int i : {0, 3, 4, 8, 9, 10, 11, 17, 19}) set_loop(&e[i], true);
    // The logos loop over their opening stretch; only the leader's shows.
    for (int side = 0; side < 2; ++side) {
        // A tie has leader 2, which matches neither side and hides both logos.
        AetObj** logo = &e[1 + side];
        aet_obj_set_segment_loop(logo, nullptr, "loop_st", nullptr, "loop_st");
        set_loop(logo, true);
        aet_obj_set_visible(logo, v->leader == side);
    }
    show(&e[9], false);
    aet_obj_set_segment_loop(&e[10], nullptr, "loop_st", "loop_st", nullptr);
    aet_obj_pause(&e[10]);
    // Packs final into the low 16 bits and leader above them: a final tie gives 0x20001.
    // force_cb_balloon takes them apart again.
    aet_node_set_callback("fukidashi_DM", &e[10], force_cb_balloon, uintptr_t(v->final) | (uintptr_t(v->leader) << 16));
    // The gauges 12 and 13 stay paused because their frame is set from the fill ratio each step;
    // 14 to 16 wait for their cue.
    for (int i : {12, 13, 14, 15, 16}) aet_obj_pause(&e[i]);
    aet_obj_set_visible(&e[14], false);
    aet_obj_set_visible(&e[15], false);
    aet_obj_set_visible(&e[16], false);
    aet_node_set_callback("force_VOVA_DM", &e[19], force_cb_vova, uintptr_t(v));
    aet_node_set_callback("force_ZIV_DM", &e[19], force_cb_ziv, uintptr_t(v));
    // The title: the event-title sprite when the event has one, else the event name.
    v->title = EventTitleRec{};
    v->title.sprite = rank_event_title_sprite(v->event_id);
    v->title.has_sprite = v->title.sprite >= 0;
    // Ends the name inside the record itself, since a name that fills the whole field has no
    // terminator; title.text then points into that record.
    v->record[GP_EVENT_NAME_OFS + GP_EVENT_NAME_LEN - 1] = 0;
    v->title.text = reinterpret_cast<const char*>(v->record + GP_EVENT_NAME_OFS);
    setup_intro_loop(&e[7], v->title.has_sprite ? "title_change" : "title");
    aet_node_set_callback(v->title.has_sprite ? "change_DM" : "eve_title_DM", &e[7], event_title_cb, uintptr_t(&v->title));
    aet_obj_setup_segment(kLayout, 0, &e[20], v->final ? "saishuu" : "tochuu", nullptr, "loop_st", 7.0f);
    // Held until state 0 restarts it.
    aet_obj_pause(&e[20]);
    static const char* const kResult[2][3] = {{"win_VOVA", "draw_VOVA", "lose_VOVA"}, {"win_ZIV", "draw_ZIV", "lose_ZIV"}};
    const int results[2] = {v->vova_result, v->ziv_result};
    for (int side = 0; side < 2; ++side) {
        AetObj** r = &e[21 + side];
        // Results are 0 for a win, 1 for a draw and 2 for a loss, the order of kResult's columns;
        // the clamp keeps the index inside the row.
        aet_obj_setup_comp(kLayout, 0, r, kResult[side][std::clamp(results[side], 0, 2)], 7.0f);
        set_loop(r, true);
        show(r, false);
    }
    // On a tie slot 23 stays empty.
    if (v->leader == 0 || v->leader == 1) {
        aet_obj_setup_comp(kLayout, 0, &e[23], v->leader == 0 ? "win_VOVA_over" : "win_ZIV_over", 7.0f);
        show(&e[23], false);
    }
}

// The operators' reactions from the verdict on: a smile for the side that wins or leads,
// anger for the side that loses or trails, nothing on a draw.
void setup_reactions(ForceView* v) {
    static const char* const kFace[2][2] = {{"op_VOVA_warai", "op_VOVA_ikari"}, {"op_ZIV_warai", "op_ZIV_ikari"}};
    const int results[2] = {v->vova_result, v->ziv_result};
    for (int side = 0; side < 2; ++side) {
        if (results[side] == 1) continue;
        setup_intro_loop(&v->entries[5 + side], kFace[side][results[side] == 0 ? 0 : 1]);
    }
    // Set on a draw too, so the set-up runs just once.
    v->reactions_set = 1;
}

// What the entries do in a step, after the state has moved on; they raise the signals the
// state machine reads in the next step.
void entries_follow(ForceView* v, int f) {
    AetObj** e = v->entries;
    // The intro of "tochuu" / "saishuu": at its end it loops from "loop_st".
    if (v->state >= 1 && !(v->under_state & 0x1) && entry_done(&e[20])) {
        aet_obj_set_segment_loop(&e[20], "loop_st", nullptr, "loop_st", nullptr);
        set_loop(&e[20], true);
        // The under_state bits each mark a step that must happen once: 0x1 intro looping, 0x2 glow
        // looping, 0x4 glow's end playing, 0x8 glow stopped.
        v->under_state |= 0x1;
    }
    // Raised again in each step, because force_view_step clears the signals before calling here.
    if (v->under_state & 0x1) v->signals |= FORCE_SIGNAL_INTRO;
    if (v->state == 3 && e[18] && entry_done(&e[18])) v->signals |= FORCE_SIGNAL_FLASH_OVER;
    // The gauge cue sounds while the gauge counts.
    if (v->state == 2) {
        // Requested once and held; a request that returns null is tried again in the next step.
        if (!v->gauge_cue) {
            v->gauge_cue = snd_se_request(FORCE_GAUGE_CUE, 1.0f, 2, 0.0f, 0.0f);
            if (v->gauge_cue) snd_handle_hold(v->gauge_cue);
        }
    } else if (v->gauge_cue) {
        snd_handle_release(&v->gauge_cue);
        v->gauge_cue = nullptr;
    }
    aet_obj_set_frame_ratio(&e[12], v->fill_vova);
    aet_obj_set_frame_ratio(&e[13], v->fill_ziv);
    // The leader's flash blinks in 30-frame halves once the gauge has filled.
    if (v->state >= 3 && (v->leader == 0 || v->leader == 1)) {
        AetObj** fl = &e[14 + v->leader];
        v->flash += f;
        show(fl, true);
        // Flash counts 0 to 29 are opaque, 30 to 59 transparent, and so on.
        aet_obj_set_alpha(fl, (v->flash / 30) % 2 ? 0.0f : 1.0f);
    }
    // The final result's gauge glow: a loop in the gauge's second half, then its end.
    if (v->final) {
        // At a nominal 60 frames a second gauge_length is 180, so the limit is 90 + 60 = 150
        // frames left and the glow starts after 30 frames of counting.
        if (!(v->under_state & 0x2) && v->state == 2 && v->gauge_timer <= v->gauge_length / 2 + 60) {
            aet_obj_set_segment_loop(&e[16], "loop_st", "loop_end", "loop_st", "loop_end");
            set_loop(&e[16], true);
            show(&e[16], true);
            v->under_state |= 0x2;
        }
        if ((v->under_state & 0x2) && !(v->under_state & 0x4) && v->state >= 3) {
            set_loop(&e[16], false);
            aet_obj_set_segment(&e[16], "loop_end", nullptr);
            v->under_state |= 0x4;
        } else if ((v->under_state & 0x4) && !(v->under_state & 0x8) && entry_done(&e[16])) {
            aet_obj_stop(&e[16]);
            v->under_state |= 0x8;
        }
    }
    if (v->state >= 4 && v->final && !v->results_shown) {
        for (int i : {21, 22, 23}) show(&e[i], true);
        for (int side = 0; side < 2; ++side)
            if (v->leader == side) {
                // The winner's logo leaves its opening stretch and loops over the part from
                // "loop_st" on.
                aet_obj_set_segment_loop(&e[1 + side], "loop_st", nullptr, "loop_st", nullptr);
                set_loop(&e[1 + side], true);
            }
        v->results_shown = 1;
    }
    // An interim view jumps from state 2 to 5, so its reactions start as soon as the gauge is
    // full, ahead of the result voice.
    if (v->state >= 4 && !v->reactions_set) setup_reactions(v);
    // The system operator talks while a voice plays.
    show(&e[9], v->voice_time > 0);
    if (v->balloon_on) aet_obj_resume(&e[10]);
}

}  // namespace

// Both arguments are clamped, so the index stays within 0 to 5 and a leader above 2 reads as a
// tie.
const char* force_balloon_text(int final, int leader) {
    final = final < 0 ? 0 : final > 1 ? 1 : final;
    leader = leader < 0 ? 0 : leader > 2 ? 2 : leader;
    return kBalloon[final * 3 + leader];
}

std::vector<int32_t> force_view_voice_ids() {
    std::vector<int32_t> ids = {kOpeningVoice, kFinalOpeningVoice};
    ids.insert(ids.end(), std::begin(kResultVoice), std::end(kResultVoice));
    return ids;
}

// The reset drops the entry pointers without releasing them, so a view that is already open must
// go through force_view_close first.
void force_view_open(ForceView* v, uint16_t id) {
    *v = ForceView();
    v->event_id = id;
    const uint32_t st = event_sched_eval_id(id);
    // Bit 0x02 outweighs 0x40: with both set the view is an interim one.
    v->final = !(st & 0x02) && (st & 0x40) ? 1 : 0;
    int32_t vova = 0, ziv = 0;
    // Without a record both counts stay 0, which shows as a tie.
    if (gen_param_find_event(v->record, id) >= 0) {
        vova = int32_t(bytes::get_u32le(v->record + 864));
        ziv = int32_t(bytes::get_u32le(v->record + 868));
    }
    // The leader is decided on the stored values; the gauges show negative points as 0.
    v->leader = vova > ziv ? 0 : vova < ziv ? 1 : 2;
    v->vova_result = v->leader == 0 ? 0 : v->leader == 1 ? 2 : 1;
    v->ziv_result = v->leader == 1 ? 0 : v->leader == 0 ? 2 : 1;
    // With -5 against -10 VOVA still leads, yet both counts show 0 and the gauge splits in half.
    v->vova = vova < 0 ? 0 : vova;
    v->ziv = ziv < 0 ? 0 : ziv;
    v->result_voice = kResultVoice[v->final * 3 + v->leader];
    play_voice(v, v->final ? kFinalOpeningVoice : kOpeningVoice);
    v->gauge_length = v->gauge_timer = int(nominal_fps * 3.0f);
    // The timer still equals the length here, so counts and fills start at 0.
    force_view_gauge(v);
    setup_entries(v);
}

// With 300 against 100 points and 90 of 180 frames left, p is 0.5 and s is 0.75: the counts show
// 150 and 50, the fills 0.375 and 0.125. The full fills add up to 1. Returns true once the timer
// has run out.
bool force_view_gauge(ForceView* v) {
    const float p = v->gauge_length > 0 ? float(v->gauge_length - v->gauge_timer) / float(v->gauge_length) : 1.0f;
    const float sum = float(v->vova) + float(v->ziv);
    const float s = sum > 0 ? float(v->vova) / sum : 0.5f;
    v->shown_vova = int(float(v->vova) * p);
    v->shown_ziv = int(float(v->ziv) * p);
    v->fill_vova = s * p;
    v->fill_ziv = (1.0f - s) * p;
    return v->gauge_timer <= 0;
}

// A final view runs through states 0, 1, 2, 3, 4, 7, 8, 9 and an interim one through 0, 1, 2, 5,
// 6, 7, 8, 9. True means the screen is over; the entries are no longer updated then.
bool force_view_step(ForceView* v) {
    const int f = step_frames();
    if (v->voice_time > 0) v->voice_time -= frame_time_factor();
    const uint32_t signals = v->signals;
    switch (v->state) {
    case 0:
        aet_obj_restart(&v->entries[20]);
        aet_obj_resume(&v->entries[20]);
        v->state = 1;
        break;
    case 1:
        if (signals & FORCE_SIGNAL_INTRO) v->state = 2;
        break;
    case 2:
        v->gauge_timer -= f;
        if (v->gauge_timer < 0) v->gauge_timer = 0;
        if (force_view_gauge(v)) {
            if (v->final) {
                // Created only now so that it plays from its start; state 3 waits for its end.
                aet_obj_setup_comp(kLayout, 0, &v->entries[18], "gau_fla_over", 7.0f);
                v->state = 3;
            } else {
                // An interim view has no closing flash and waits one second instead.
                v->hold = int(nominal_fps);
                v->state = 5;
            }
        }
        break;
    case 3:
        if (signals & FORCE_SIGNAL_FLASH_OVER) {
            play_voice(v, v->result_voice);
            v->balloon_on = 1;
            snd_se_request(0x101DE, 1.0f, 2, 0.0f, 0.0f);
            v->state = 4;
        }
        break;
    case 5:
        v->hold -= f;
        if (v->hold <= 0) {
            play_voice(v, v->result_voice);
            v->balloon_on = 1;
            v->state = 6;
        }
        break;
    case 4:
    case 6:
        // The balloon stays for the length of the voice plus five more seconds.
        if (v->voice_time <= 0) {
            v->hold = int(nominal_fps * 5.0f);
            v->state = 7;
        }
        break;
    case 7:
        v->hold -= f;
        if (v->hold <= 0) v->state = 8;
        break;
    // State 9 falls to the default case, so further calls keep returning true.
    case 8: v->state = 9; return true;
    default: return true;
    }
    // Must come between the switch and entries_follow: later, it would wipe the signals just
    // raised for the next step.
    v->signals = 0;
    entries_follow(v, f);
    for (AetObj* e : v->entries)
        if (e && !e->failed) aet_obj_update(e);
    return false;
}

bool force_cb_vova(SprDraw* s, uintptr_t view) {
    const auto* v = reinterpret_cast<const ForceView*>(view);
    if (!s || !v) return true;
    char t[16];
    // Read from the view at each draw, so the number runs up with the gauge.
    std::snprintf(t, sizeof t, "%d", int(v->shown_vova));
    spr_draw_text(-1, t, s, 0, 0xFFFFFFFFu, 0, 0);
    return true;
}

bool force_cb_ziv(SprDraw* s, uintptr_t view) {
    const auto* v = reinterpret_cast<const ForceView*>(view);
    if (!s || !v) return true;
    char t[16];
    std::snprintf(t, sizeof t, "%d", int(v->shown_ziv));
    spr_draw_text(-1, t, s, 0, 0xFFFFFFFFu, 0, 0);
    return true;
}

// user holds the packed values themselves and not a pointer.
bool force_cb_balloon(SprDraw* s, uintptr_t user) {
    if (!s) return true;
    spr_draw_text(-1, force_balloon_text(int(user & 0xFFFF), int((user >> 16) & 0xFFFF)), s, 16.0f, 0xFF000000u, 0, 0);
    return true;
}

void force_view_draw(ForceView* v) {
    for (AetObj* e : v->entries)
        if (e && !e->failed) aet_obj_draw(e);
}

void force_view_close(ForceView* v) {
    // The cue is still held when the view closes while the gauge is counting.
    if (v->gauge_cue) snd_handle_release(&v->gauge_cue);
    v->gauge_cue = nullptr;
    // Taken by reference so that the release works on the slot itself and not on a copy of the
    // pointer.
    for (AetObj*& e : v->entries) aet_obj_release(&e);
}
