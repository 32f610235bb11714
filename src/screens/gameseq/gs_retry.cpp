// The retry and game-over screens.
#include "screens/gameseq/gs_retry.h"
#include "screens/screen_task.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/heap.h"
#include "base/log.h"
#include "base/task.h"
#include "card/card_services.h"
#include "card/cardtask.h"
#include "card/opsetting.h"
#include "card/pdata.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "core/modes.h"
#include "hud/popup.h"
#include "score/material_lottery.h"
#include "screens/gameseq/end_play.h"
#include "screens/screens_env.h"
#include "hud/wipe.h"
#include "sound/stream.h"
#include "sound/sound.h"
#include "ui2d/aet.h"
#include "render/spr.h"
#include "ui2d/touch.h"

// Runs the two screens shown after a battle as tagged tasks whose state lives in their work
// blocks. The retry screen turns the flow's battle outcome into an info line, a voice and three
// button states, then steps through an optional notice, the choice, the end-play dialog and a
// wipe, and adds one to three to the flow's result to report the choice. Its update steps the
// countdown first, then the state machine, the warnings, the operator and the animations. The
// game-over screen plays one animation and then raises the result. Both free their objects before
// the banks behind them.
const char* const GSRT_BALLOON_TEXT = "作戦終了です。お疲れさまでした。";
const char* const GSRT_APTITUDE_TEXT =
    "作戦適性が要求基準を上回りました。\nゲームモード選択に戻ることで、作戦難度を変更できます。";

namespace {

constexpr uint32_t kTagGsrt = make_tag("GSRT");
constexpr uint32_t kTagGsgo = make_tag("GSGO");
constexpr float kPriority = 7.0f;
constexpr int32_t kCueTick = 0x100E1, kCueChosen = 0x100CE, kCueGreyed = 0x100BF;
constexpr int32_t kVoiceDefault = 0x440157C9;
// Either flag is enough: when the end-play dialog closes with one of them set, the screen leaves
// with the end choice instead of offering the buttons again.
constexpr uint32_t kFlowEnding = 0x4000 | 0x10000;
constexpr uint32_t kStatusHold = 0x2 | 0x4 | 0x8;  // player-data status bits 1..3
// This bit is also in the hold set, so it freezes the countdown as well as making the choice state
// leave without a press.
constexpr uint32_t kStatusEnd = 0x8;

const char* const kButtonComp[3] = {"btn_saisen", "btn_menu", "btn_end"};
const char* const kBlackComp[3] = {"btn_saisen_black", "btn_menu_black", "btn_end_black"};
// Indexed by button like the two tables above, so the menu button is touched at "t_end" and the
// end button at "t_end 2".
const char* const kRegionName[3] = {"t_saisen", "t_end", "t_end 2"};
const char* const kWarnComp[4] = {"time_count_01", "time_count_02", "time_count_03", "time_count_04"};

// The 13 frame slots: composition and layout (null: empty slot).
struct FrameRow {
    const char* comp;
    uint32_t layout;
};
const FrameRow kFrame[13] = {
    {nullptr, 0},
    {"waku", GSRT_FRAME_LAYOUT},
    {"hedda_base", GSRT_FRAME_LAYOUT},
    {"time_base", GSRT_FRAME_LAYOUT},
    {"mugen", GSRT_FRAME_LAYOUT},
    {nullptr, 0},
    {"title_base", GSRT_FRAME_LAYOUT},
    {"title_text", GSRT_FRAME_LAYOUT},
    {"ope01_loop", GSRT_FRAME_LAYOUT},
    {"ope01_talk", GSRT_FRAME_LAYOUT},
    {"ope01_touch", GSRT_FRAME_LAYOUT},
    {"hukidasi", GSRT_FRAME_LAYOUT},
    {"base", GSRT_BUTTON_LAYOUT},
};
// Indices into kFrame and the work's slots; a row moved in that table has to be matched here.
enum { kSlotTime = 3, kSlotMugen = 4, kSlotTitle = 6, kSlotTitleText = 7, kSlotTalk = 9, kSlotTouch = 10, kSlotBalloon = 11 };

// Node callbacks; the user value is the work.
bool cb_count(SprDraw* s, uintptr_t user) {
    const GsrtWork* w = reinterpret_cast<const GsrtWork*>(user);
    if (!w || !s) return true;
    char text[8];
    gsrt_count_text(w->countdown, !w->no_countdown, text);
    if (!text[0]) return true;
    AetNode* n = aet_current_node();
    if (!n) return true;
    AetNodeParams p = n->params;
    p.color = color_apply_fade(p.color);
    aet_node_draw_text(&p, text, s);
    return true;
}
// An id of 0 draws nothing, which is how cb_difficulty stays blank outside co-operative play.
bool cb_sprite(SprDraw* s, uintptr_t id) {
    if (s && id) aet_node_draw_sprite(nullptr, s, uint32_t(id));
    return true;
}
bool cb_balloon(SprDraw* s, uintptr_t) {
    if (!s) return true;
    AetNode* n = aet_current_node();
    AetNodeParams p = n ? n->params : AetNodeParams{};
    p.size = 13.0f;
    p.color = 0xff000000;
    aet_node_draw_text(&p, GSRT_BALLOON_TEXT, s);
    return true;
}
bool cb_difficulty(SprDraw* s, uintptr_t user) {
    const GsrtWork* w = reinterpret_cast<const GsrtWork*>(user);
    if (!w) return true;
    return cb_sprite(s, gsrt_difficulty_sprite(is_coop_battle(), w->coop_tier));
}
bool cb_materials(SprDraw* s, uintptr_t) { return cb_sprite(s, gsrt_material_sprite(material_draw_count())); }

// The operator's setting 0x20 takes the countdown away in the in-store battle.
bool no_countdown() { return (op_setting_flags() & 0x20) && game_flow().play_type == 4; }
// A mock battle (the current rule's flag 8, which every locally built rule carries) keeps the
// retry offer while the end dialog is open; otherwise the offer lapses with the countdown.
bool retry_kept() {
    const GameRuleRecord* r = game_flow().rule;
    return r && (r->flags & rflag::MOCK);
}


void close_self(uint32_t tag) { screen_task_close(tag, true); }

// Waits for a wipe already running, then starts its own and answers true once that one covers the
// screen. The caller's byte must keep its value between calls so that the wipe is started once.
bool wipe_leave(uint8_t& started) {
    if (!started) {
        if (wipe_is_active()) return false;
        wipe_start(1);
        started = 1;
    }
    // A wipe that has ended, or did not become active, counts as done, so the caller is not held
    // here for good.
    if (!wipe_is_active()) return true;
    return wipe_is_covered();
}

// The draw flag set here is also what gsrt_update tests before stepping a slot, so loop and hide
// switch motion and display together.
void loop(AetSlot& s, uint32_t layout, const char* comp, float prio) {
    aet_obj_setup_segment_loop(layout, 0, &s.obj, comp, "loop_st", "loop_end", "loop_st", "loop_end", prio);
    s.flags |= AET_SLOT_DRAW;
}
void hide(AetSlot& s) {
    aet_obj_stop(&s.obj);
    s.flags &= ~AET_SLOT_DRAW;
}

// A button as its usability shows it: the normal form looping, or the black form.
void show_button(GsrtWork* w, int i) {
    GsrtButton& b = w->buttons[i];
    if (b.state == 0) {
        hide(b.button);
        loop(b.black, GSRT_BUTTON_LAYOUT, kBlackComp[i], kPriority);
    } else {
        hide(b.black);
        loop(b.button, GSRT_BUTTON_LAYOUT, kButtonComp[i], kPriority);
        if (b.button.obj && i == GSRT_RETRY) aet_node_set_callback("difficulty_DM", &b.button.obj, cb_difficulty, uintptr_t(w));
        if (b.button.obj && i == GSRT_END) aet_node_set_callback("num_DM", &b.button.obj, cb_materials, 0);
    }
}

int default_of(const GsrtWork* w) {
    uint8_t usable[3];
    for (int i = 0; i < 3; ++i) usable[i] = w->buttons[i].state != 0;
    return gsrt_default_choice(usable);
}

bool pressed(const TouchRegion* r) { return r && scr_region_pressed(r); }

}  // namespace


// Outcome 3 in co-operative play gives "saisen_info_u_01", voice 0x4401568B and the aptitude
// notice; in ordinary play it gives "saisen_info01", the default voice and no notice. Where both
// tests exist, co-operative play goes before event play.
GsrtOutcome gsrt_outcome(int outcome, bool coop, bool event, bool kind56) {
    const int32_t d = kVoiceDefault;
    switch (outcome) {
    case 0:
    case 1:
    case 3:
        if (coop) return {"saisen_info_u_01", outcome == 3 ? 0x4401568B : d, outcome == 3};
        if (event) return {"saisen_info_e_01", 0x44014B18, false};
        return {"saisen_info01", d, false};
    case 2:
        if (coop) return {"saisen_info_u_02", 0x44015685, false};
        if (event) return {"saisen_info_e_02", 0x44014B15, false};
        return {"saisen_info02", 0x440157CA, false};
    case 6:
        return {"saisen_info06", (!coop && event) ? 0x44014B18 : d, false};
    // There is no event test here: whatever is not co-operative takes the event line.
    case 7:
        if (coop) return {"saisen_info_u_05", 0x44015684, false};
        return {"saisen_info_e_05", 0x44014B1A, false};
    case 8:
        if (coop) return {"saisen_info_u_03", 0x44015683, false};
        if (event) return {"saisen_info_e_03", 0x44014B17, false};
        return {"saisen_info03", 0x440157CB, false};
    case 9:
        return {"saisen_info_u_09", 0x44015689, false};
    case 10:
        // The event test comes first here.
        if (event && kind56) return {"saisen_info_s_01", 0x440156DD, false};
        return {"saisen_info05", 0x440157CD, false};
    case 12:
        if (coop) return {"saisen_info_u_04", 0x44015687, false};
        if (event) return {"saisen_info_e_04", 0x44014B19, false};
        return {"saisen_info04", 0x440157CC, false};
    case 13:
        return {"saisen_info_u_07", 0x4401568A, false};
    case 14:
        return {"saisen_info_u_08", 0x4401568A, false};
    case 16:
        return {"saisen_info08", 0x440157B0, false};
    // Outcomes without a case of their own, such as 4 and 5, end up here.
    default:
        if (coop) return {"saisen_info_u_06", d, false};
        if (event) return {"saisen_info_e_06", 0x44014B1B, false};
        return {"saisen_info07", d, false};
    }
}

// Outcome 2 blacks out the menu and keeps retry; outcome 10 blacks out retry and keeps the menu.
// End is usable whatever the outcome, so the default choice has something to fall back on.
bool gsrt_button_usable(int button, int outcome) {
    if (button == GSRT_RETRY) return outcome <= 4;
    if (button == GSRT_MENU) return outcome != 2;
    return true;
}

int gsrt_default_choice(const uint8_t usable[3]) {
    if (usable[GSRT_RETRY]) return GSRT_RETRY;
    if (usable[GSRT_MENU]) return GSRT_MENU;
    return GSRT_END;
}

// Whole seconds rounded down: 660 frames give "11", 659 give "10" and 59 give "00". The clamp
// keeps the text to two digits.
void gsrt_count_text(int32_t frames, bool countdown, char (&out)[8]) {
    out[0] = 0;
    if (countdown) std::snprintf(out, sizeof out, "%02d", std::clamp(frames / 60, 0, 99));
}

// A table is needed because the sprite ids do not run in tier order: tier 0 is 0xC00B1, tier 1 is
// 0xC00B0. A tier outside 0..3 takes the nearest end.
uint32_t gsrt_difficulty_sprite(bool coop, int tier) {
    static const uint32_t k[4] = {0xC00B1, 0xC00B0, 0xC00B3, 0xC00B2};
    return coop ? k[std::clamp(tier, 0, 3)] : 0;
}

uint32_t gsrt_material_sprite(int count) { return 0x40029Du + uint32_t(std::clamp(count, 0, 9)); }

// Tested from the shortest time up, so the first match is the most urgent: 4 seconds fails the
// first two tests and gives 2.
int gsrt_warning_of(int seconds) {
    if (seconds <= 1) return 4;
    if (seconds <= 3) return 3;
    if (seconds <= 5) return 2;
    if (seconds <= 10) return 1;
    return 0;
}

TaskInfo* gsrt_open() {
    return screen_task_open(kTagGsrt, int(sizeof(GsrtWork)), 6, gsrt_init, gsrt_update, gsrt_exit, gsrt_draw, "gsrt");
}
GsrtWork* gsrt_work() { return screen_work<GsrtWork>(kTagGsrt); }

void gsrt_init(void* p) {
    GsrtWork* w = static_cast<GsrtWork*>(p);
    *w = GsrtWork{};
    w->countdown = GSRT_COUNTDOWN;
    w->second_timer = 60;
    // Read once here, so a change of the setting does not affect a screen already up.
    w->no_countdown = no_countdown();
    w->coop_tier = coop_difficulty();
    aet_load_bank(18);
    spr_load_bank(64);
    aet_load_bank(10);
    spr_load_bank(12);
    aet_obj_create_array(w->slots, 13);
    for (int i = 0; i < 13; ++i) {
        if (!kFrame[i].comp) continue;
        if (i == kSlotMugen && !w->no_countdown) continue;
        if (i == kSlotTouch) continue;  // played when the operator is touched
        loop(w->slots[i], kFrame[i].layout, kFrame[i].comp, kPriority);
    }
    w->outcome = game_flow().notice_kind;
    const GsrtOutcome o = gsrt_outcome(w->outcome, is_coop_battle(), is_event_play(), is_aether_battle());
    w->aptitude = o.aptitude;
    for (int i = 0; i < 3; ++i) {
        GsrtButton& b = w->buttons[i];
        touch_region_create(&b.region, GSRT_BUTTON_LAYOUT, kRegionName[i]);
        b.state = gsrt_button_usable(i, w->outcome) ? 1 : 0;
        // The outcome changes the retry line alone; the menu and end lines are fixed.
        const char* info = i == 0 ? o.info : (i == 1 ? "menu_info01" : "end_info01");
        aet_obj_setup_segment_loop(GSRT_BUTTON_LAYOUT, 0, &b.info.obj, info, "loop_st", "loop_end", "loop_st",
                                   "loop_end", kPriority);
        b.info.flags |= AET_SLOT_DRAW;
        show_button(w, i);
    }
    // Needs the states of all three buttons, hence after the loop. choice starts at the default
    // too, because a forced leave reports it without a press.
    w->default_choice = w->choice = default_of(w);
    if (w->slots[kSlotTime].obj) aet_node_set_callback("count_DM", &w->slots[kSlotTime].obj, cb_count, uintptr_t(w));
    for (int i : {kSlotTitle, kSlotTitleText})
        if (w->slots[i].obj) aet_node_set_callback("title_txt_DM", &w->slots[i].obj, cb_sprite, 0x4001A8);
    if (w->slots[kSlotBalloon].obj) aet_node_set_callback("hukidasi_DM", &w->slots[kSlotBalloon].obj, cb_balloon, 0);
    touch_region_create(&w->op_region, GSRT_FRAME_LAYOUT, "t_op");
    w->voice = o.voice;
    w->voice_left = float(adx_get_voice_length(o.voice));
    snd_play_voice_exclusive(o.voice);
    const CardSlot* slot = card_get_slot(0);
    if (slot && (slot->flags & cardflag::SEALED) && (slot->flags & cardflag::PLAY_RECORD))
        log_print(14, "gsrt: the sealed card keeps no play record\n");
    scr_movie_start();
}

void gsrt_update(void* p) {
    GsrtWork* w = static_cast<GsrtWork*>(p);
    PlayerData& pd = pdata_current();
    // Kept for the tick further down, which sounds when this frame has crossed into another whole
    // second.
    const int before = w->countdown;
    // Time also runs during the notice and the end-play dialog, so it can be used up before a
    // button is pressed. It stands still while state 4 waits for the wipe.
    if (w->state != 4 && !(pd.status & kStatusHold) && !w->no_countdown && w->countdown > 0) w->countdown -= 1;

    switch (w->state) {
    case 0:
        if (w->aptitude) {
            if (popup_open(&w->notice, 8, 0x1101, 0.0f) && w->notice) popup_set_text(&w->notice, GSRT_APTITUDE_TEXT);
            w->state = 1;
        } else {
            w->state = 3;
        }
        break;
    case 1:
        // If the notice could not be opened, the choice starts at once instead of waiting for an
        // answer that cannot come.
        if (!w->notice) {
            w->state = 3;
        } else if (popup_get_result(&w->notice) == 0) {
            w->state = 2;
        } else if (popup_is_timed_out(&w->notice)) {
            popup_set_cursor(&w->notice, 4);
        }
        break;
    case 2:
        if (!w->notice || popup_is_closed(&w->notice)) {
            if (w->notice) popup_close(&w->notice);
            w->notice = nullptr;
            w->state = 3;
        }
        break;
    case 3: {
        // Presses are ignored while a popup or wipe is up; a countdown that ran out meanwhile
        // takes effect on the first free frame.
        if (popup_is_busy() || wipe_is_active()) break;
        int choice = -1;
        for (int i = 0; i < 3; ++i) {
            if (!pressed(w->buttons[i].region)) continue;
            if (w->buttons[i].state == 0) {
                scr_se(kCueGreyed);
            } else if (choice < 0) {
                // With several usable buttons pressed in one frame, the lowest index wins.
                choice = i;
            }
        }
        // Time up acts as a press of the default button and follows the same path, end-play dialog
        // included.
        if (choice < 0 && !w->no_countdown && w->countdown <= 0) choice = w->default_choice;
        // A choice made while the player data is continuing is dropped. The countdown stays at 0,
        // so a timed-out default is picked again on a later frame.
        if (pdata_is_continuing() || (pd.status & kStatusEnd)) choice = -1;
        if (pd.status & kStatusEnd) {
            w->state = 4;
            break;
        }
        if (choice < 0) break;
        w->choice = choice;
        GsrtButton& b = w->buttons[choice];
        b.state = 2;
        aet_obj_set_segment(&b.button.obj, "loop_end", nullptr);
        scr_se(kCueChosen);
        if (choice == GSRT_END) {
            // Ending is not settled yet: the dialog may bring the player back to the buttons, so
            // the screen waits in state 5 instead of leaving.
            gsqt_request_from_retry();
            w->state = 5;
        } else {
            w->state = 4;
        }
        break;
    }
    case 4:
        if (wipe_leave(w->wipe_started)) {
            GameFlowState& g = game_flow();
            // Retry, menu and end add 1, 2 and 3. The test keeps the choice from advancing the
            // flow when it is asking for another mode.
            if (g.next_mode == RETRY) g.result += 1 + w->choice;
            close_self(kTagGsrt);
            // State 6 has no case of its own, so a further update does not raise the result again.
            w->state = 6;
        }
        break;
    case 5:
        // Stands before the busy test so that retry can lapse while the dialog is open. Setting
        // the state to 0 makes this happen once. Without a countdown the time stays at 660 and the
        // offer does not lapse.
        if (w->buttons[0].state != 0 && w->countdown <= 0 && !retry_kept()) {
            w->buttons[0].state = 0;
            aet_obj_setup_segment_loop(GSRT_BUTTON_LAYOUT, 0, &w->buttons[0].info.obj, "saisen_info08", "loop_st",
                                       "loop_end", "loop_st", "loop_end", kPriority);
            show_button(w, 0);
            w->default_choice = default_of(w);
            leave_session_if_joined();
        }
        if (gsqt_is_busy()) break;
        if (game_flow().flags & kFlowEnding) {
            w->choice = GSRT_END;
            w->state = 4;
        } else {
            // The dialog closed without an end: the button goes back from pressed to usable and
            // the choice opens again. If the time is already up, the default is taken on a
            // following frame.
            w->buttons[GSRT_END].state = 1;
            show_button(w, GSRT_END);
            w->choice = w->default_choice;
            w->state = 3;
        }
        break;
    default:
        break;
    }

    // Time warnings: each threshold once; time going back up starts them over.
    if (!w->no_countdown) {
        const int seconds = w->countdown / 60;
        const int level = gsrt_warning_of(seconds);
        if (level < w->warning_level) {
            hide(w->warning);
            w->warning_level = 0;
        }
        // From 660, the first counted frame gives 659, which is 10 whole seconds and level 1; 359
        // gives level 2, 239 level 3 and 119 level 4. Comparing with the stored level plays each
        // once.
        if (level > w->warning_level) {
            aet_obj_setup_segment(GSRT_FRAME_LAYOUT, 0, &w->warning.obj, kWarnComp[level - 1], nullptr, nullptr, 11.0f);
            w->warning.flags |= AET_SLOT_DRAW;
            w->warning_level = level;
        }
        if (before / 60 != w->countdown / 60) scr_se(kCueTick);
    }
    // The operator talks while the line plays, for its length (muted or not); a touch plays
    // its reaction once.
    if (w->voice_left > 0) w->voice_left -= float(frame_step_scale);
    const bool talking = w->voice_left > 0;
    if (talking) {
        aet_obj_resume(&w->slots[kSlotTalk].obj);
        w->slots[kSlotTalk].flags |= AET_SLOT_DRAW;
    } else {
        aet_obj_pause(&w->slots[kSlotTalk].obj);
        w->slots[kSlotTalk].flags &= ~AET_SLOT_DRAW;
    }
    // A touch during the reaction is ignored, so it runs to its end instead of restarting; the
    // draw flag doubles as the mark that it is playing.
    if (pressed(w->op_region) && !(w->slots[kSlotTouch].flags & AET_SLOT_DRAW)) {
        aet_obj_setup_segment(GSRT_FRAME_LAYOUT, 0, &w->slots[kSlotTouch].obj, "ope01_touch", nullptr, nullptr,
                              kPriority);
        w->slots[kSlotTouch].flags |= AET_SLOT_DRAW;
    } else if ((w->slots[kSlotTouch].flags & AET_SLOT_DRAW) && aet_obj_is_finished(&w->slots[kSlotTouch].obj)) {
        hide(w->slots[kSlotTouch]);
    }
    for (AetSlot& s : w->slots)
        if (s.obj && (s.flags & AET_SLOT_DRAW)) aet_obj_update(s.obj);
    for (GsrtButton& b : w->buttons)
        for (AetSlot* s : {&b.info, &b.button, &b.black})
            if (s->obj && (s->flags & AET_SLOT_DRAW)) aet_obj_update(s->obj);
    if (w->warning.obj && (w->warning.flags & AET_SLOT_DRAW)) aet_obj_update(w->warning.obj);
}

void gsrt_exit(void* p) {
    GsrtWork* w = static_cast<GsrtWork*>(p);
    aet_obj_free_array(w->slots, 13);
    aet_obj_free_array(&w->warning, 1);
    for (GsrtButton& b : w->buttons) {
        aet_obj_free_array(&b.info, 1);
        aet_obj_free_array(&b.button, 1);
        aet_obj_free_array(&b.black, 1);
        if (b.region) touch_region_destroy(&b.region);
    }
    if (w->op_region) touch_region_destroy(&w->op_region);
    if (w->notice) popup_close(&w->notice);
    w->notice = nullptr;
    aet_free_bank(18);
    spr_free_bank(64);
    aet_free_bank(10);
    spr_free_bank(12);
    // A quick choice can leave while the operator's line is still playing, so it is cut here.
    adx_stop_voices();
    scr_movie_stop();
}

void gsrt_draw(void* p) {
    GsrtWork* w = static_cast<GsrtWork*>(p);
    aet_obj_draw_array(w->slots, 13);
    aet_obj_draw_array(&w->warning, 1);
    for (GsrtButton& b : w->buttons) {
        aet_obj_draw_array(&b.info, 1);
        aet_obj_draw_array(&b.button, 1);
        aet_obj_draw_array(&b.black, 1);
    }
}

// ---- GSGO ----

TaskInfo* gsgo_open() {
    return screen_task_open(kTagGsgo, int(sizeof(GsgoWork)), 6, gsgo_init, gsgo_update, gsgo_exit, gsgo_draw, "gsgo");
}

void gsgo_close() { screen_task_close(kTagGsgo, false); }
GsgoWork* gsgo_work() { return screen_work<GsgoWork>(kTagGsgo); }

// The card flag is read once and decides the cue, the voice, the visible node and the later
// reminder. The animation itself is built on the first update.
void gsgo_init(void* p) {
    GsgoWork* w = static_cast<GsgoWork*>(p);
    *w = GsgoWork{};
    aet_load_bank(13);
    spr_load_bank(15);
    w->card = (game_flow().flags & cflag::HAS_CARD) != 0;
    scr_se(w->card ? 0x1001D : 0x1001C);
    if (w->card) {
        snd_play_voice_exclusive(0x44015770);
    }
}

void gsgo_update(void* p) {
    GsgoWork* w = static_cast<GsgoWork*>(p);
    GameFlowState& g = game_flow();
    switch (w->state) {
    case 0: {
        aet_obj_setup_id(&w->obj, GSGO_LAYOUT, kPriority);
        aet_node_set_visible_by_name(w->card ? "nocard" : "card", &w->obj, false);
        const uint32_t pf = pdata_current().status;
        // Both status bits have to be set for the quest nodes to stay visible.
        if (!((pf & 0x200000) && (pf & 0x400000))) {
            aet_node_set_visible_by_name("quest_success1", &w->obj, false);
            aet_node_set_visible_by_name("quest_success2", &w->obj, false);
        }
        w->state = 1;
        break;
    }
    case 1:
        // Compared with >= because a step may jump past frame 210; held_sound keeps the cue to one
        // time.
        if (w->obj && w->obj->head >= 210.0f && w->card && !w->held_sound) {
            scr_se(0x100C1);  // the reminder to take the card
            w->held_sound = 1;
        }
        if (w->obj) aet_obj_update(w->obj);
        // A missing object counts as finished, so an animation that could not be built does not
        // stall the flow.
        if (!w->obj || aet_obj_is_finished(&w->obj)) {
            w->state = 2;
            if (g.next_mode == GAMEOVER) g.result += 1;
        }
        break;
    // The screen does not close itself: later updates go on raising the result while the flow
    // still asks for GAMEOVER, until gsgo_close is called.
    default:
        if (g.next_mode == GAMEOVER) g.result += 1;
        break;
    }
}

void gsgo_exit(void* p) {
    GsgoWork* w = static_cast<GsgoWork*>(p);
    aet_obj_release(&w->obj);
    aet_free_bank(13);
    spr_free_bank(15);
}

void gsgo_draw(void* p) {
    GsgoWork* w = static_cast<GsgoWork*>(p);
    if (w->obj) aet_obj_draw(w->obj);
}
