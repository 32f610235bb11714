// The tutorial task: phases, the selection screen with its game-point prices, the play
// phase shell around the step scripts, and the query and event entry points.
#include "attract/tutorial.h"

#include "attract/tutorial_battle.h"
#include "attract/tutorial_script.h"

#include <cstdio>
#include <new>

#include "base/heap.h"
#include "base/log.h"
#include "sound/stream.h"
#include "ui2d/aet.h"
#include "ui2d/aet_obj.h"
#include "render/spr.h"
#include "base/task.h"
#include "base/task_open.h"
#include "card/card_services.h"
#include "card/prices.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "core/modes.h"
#include "hud/msg_window.h"
#include "hud/overlay_entries.h"
#include "hud/popup.h"
#include "hud/wipe.h"
#include "player/player.h"
#include "screens/gameseq/end_play.h"
#include "sound/sound.h"

const char* const TUTORIAL_CONFIRM_TEXT[2] = {
    "%dGPを消費して、基本操作のチュートリアルを受けます。\nよろしいですか？",
    "%dGPを消費して、ゲームルールのチュートリアルを受けます。\nよろしいですか？",
};

namespace {

// The information overlay's entry records: the entry in both banks held in the state for the
// frames, its repeat count advanced (nothing while the overlay does not run).
void overlay_entry_hold(int entry, int state, int frames) {
    for (int bank = 0; bank < INFO_ENTRY_BANKS; ++bank)
        if (InfoEntryRecord* r = info_overlay_record(bank, entry)) {
            r->state = state;
            r->timer = frames;
            ++r->repeat;
        }
}

constexpr uint32_t kTag = make_tag("TUTO");
constexpr uint32_t kHoldFlags = cflag::PLAY_STOPPED | cflag::POINTS_OUT;

TaskInfo* live_task() {
    TaskInfo* t = find_task_by_uid(int32_t(kTag));
    if (!t || !(t->flags & (TASK_ACTIVE | TASK_INIT_PENDING)) || !t->work) return nullptr;
    return t;
}

void cue(int32_t id) { snd_se_request(id, 1.0f, SND_MERGE, 0.0f, 0.0f); }

// A popup over the screen holds the choice and the countdown.
bool popup_open() { return popup_is_busy(); }

// Without the wipe task nothing covers the screen, so nothing is waited for.
bool wipe_covered() { return !wipe_work() || wipe_is_covered(); }

// The confirmation window is open from the request until it has closed again.
bool window_open(const TutorialWork* w) {
    const MsgWindow* m = w->msgwin;
    return m && (m->open_request || (m->state != MSGWIN_CLOSED && m->state != MSGWIN_RESET));
}

int frames_of(float seconds) { return int(seconds * nominal_fps + 0.5f); }

int price_of(int kind) {
    const GpTutorialPrices p = gp_price_settings();
    return kind == 0 ? p.basic : p.rules;
}

// The player's game points cover the price (points are kept as a float; prices are whole).
bool covers(int kind) { return float(price_of(kind)) <= pdata_get_game_points(); }

void select_enter(TutorialWork* w) {
    w->cursor = 2;
    w->timer = frames_of(float(TUTORIAL_SELECT_SECONDS));
    w->music = 114;
    w->select_state = 0;
    w->choice = -1;
    w->last_second = -1;
    tutorial_select_setup(w);
}

void select_leave(TutorialWork* w) { tutorial_select_free(w); }

void play_enter(TutorialWork* w) {
    w->play_state = 0;
    w->music = 116;
    w->cpu_friend = w->cpu_enemy = -1;
    w->events = 0;
    w->battle_kind = 1;
    game_pause_word |= 0x80000000u;  // armed: the scripts may ask for the pause
    tutorial_custom_swap_in(w);
    if (w->kind == 0) tutorial_basic_setup(w);
    else if (w->kind == 1) tutorial_rule_setup(w);
    // The battle the script plays in.
    if (!tutorial_battle_enter(w)) w->play_state = 7;
}

void play_leave(TutorialWork* w) {
    if (w->kind == 0) tutorial_basic_cleanup(w);
    else if (w->kind == 1) tutorial_rule_cleanup(w);
    tutorial_battle_leave(w);
    tutorial_area_free(w);
    tutorial_custom_restore(w);
    w->battle_kind = 0;
    game_pause_word = 0;
}

// Accepts or refuses a touched choice (state 1).
void select_choose(TutorialWork* w, int choice) {
    if (choice == 2) {
        cue(TUT_CUE_ACCEPT);
        w->choice = 2;
        w->decided = 1;
        w->select_state = 4;
        return;
    }
    if (!w->affordable[choice] || w->done[choice]) {
        cue(TUT_CUE_REFUSE);
        return;
    }
    cue(TUT_CUE_ACCEPT);
    w->choice = choice;
    w->cursor = choice;
    w->decided = 1;
    char text[256];
    std::snprintf(text, sizeof text, TUTORIAL_CONFIRM_TEXT[choice], price_of(choice));
    // Yes and no in the middle-sized frame; the time limit answers no.
    if (msgwin_open(&w->msgwin, MSGWIN_YES | MSGWIN_NO, -1, 1, frames_of(float(TUTORIAL_CONFIRM_SECONDS)))) {
        msgwin_set_text(text, &w->msgwin);
        w->msgwin->priority = 20.0f;
    }
    // Without a window (it could not be made) there is no one to ask: the touch stands for yes.
    w->select_state = 2;
}

// The answer yes: the points are checked again and charged together with the start, so
// points spent while the window was open never buy a free tutorial.
void select_answer_yes(TutorialWork* w) {
    const int choice = w->choice;
    if (!covers(choice)) {
        log_print(11, "tutorial: %d game points no longer cover the price %d", int(pdata_get_game_points()),
                price_of(choice));
        w->affordable[choice] = 0;
        cue(TUT_CUE_REFUSE);
        w->select_state = 1;
        return;
    }
    pdata_expend_game_points(float(price_of(choice)));
    w->select_state = 4;
}

void select_update(TutorialWork* w) {
    const uint32_t gflags = game_flow().flags;
    const bool countdown_held = (gflags & kHoldFlags) || w->select_state == 4 || w->select_state == 5;
    if (!countdown_held) {
        w->timer -= int(frame_step_scale);
        if (w->timer < 0) w->timer = 0;
    }
    const bool popup = popup_open();
    if (!popup && w->timer < 1) gsqt_hide_once();
    w->affordable[0] = covers(0);
    w->affordable[1] = covers(1);
    w->decided = 0;

    const bool window = window_open(w);
    switch (w->select_state) {
    case 0: w->select_state = 1; break;
    case 1: {
        if (window || popup || (gflags & kHoldFlags)) break;
        const int choice = w->timer < 1 ? 2 : tutorial_select_touched(w);
        if (choice >= 0 && choice <= 2) select_choose(w, choice);
        break;
    }
    case 2: {
        const int answer = w->msgwin ? w->msgwin->choice : MSGWIN_CHOICE_YES;
        if (answer == MSGWIN_CHOICE_YES) select_answer_yes(w);
        else if (answer == MSGWIN_CHOICE_NO || !window) w->select_state = 3;  // no, or closed unanswered
        break;
    }
    case 3:
        if (!window) w->select_state = 1;
        break;
    case 4:
        if (window) break;
        if (w->choice == 0 || w->choice == 1) {
            w->next_phase = 1;
            w->kind = w->choice;
            cue(TUT_CUE_START);
        } else {
            w->next_phase = 2;
        }
        w->wipe_pending = 1;
        w->select_state = 5;
        break;
    default: break;
    }

    // Under ten seconds the cue marks every whole second.
    const int seconds = w->timer / int(nominal_fps);
    if (w->timer < frames_of(10.0f) && seconds != w->last_second && w->select_state < 4) cue(TUT_CUE_COUNT);
    w->last_second = seconds;
    tutorial_select_animate(w);
}

void play_fail(TutorialWork* w) {
    w->play_state = 7;
    w->battle_state = 0;
    if (w->next_phase == -1) w->next_phase = 2;
}

void play_update(TutorialWork* w) {
    // The script runs only in a battle: one that cannot be made or fails ends the tutorial
    // as a failed battle does.
    const bool running = tutorial_battle_step(w);
    if (w->play_state == 7) return play_fail(w);
    if (!running) return;
    if (w->play_state != 6) return play_fail(w);
    if (w->next_phase != -1) return;  // the script has finished; the phase changes next frame
    if (w->kind == 0) tutorial_basic_step(w);
    else if (w->kind == 1) tutorial_rule_step(w);
    else return play_fail(w);
    tutorial_area_guide(w);
}

void leave_phase(TutorialWork* w) {
    if (w->phase == 0) select_leave(w);
    else if (w->phase == 1) play_leave(w);
}

void tutorial_init(void* p) {
    aet_load_bank(18);
    aet_load_bank(5);
    spr_load_bank(64);
    spr_load_bank(6);
    auto* w = new (p) TutorialWork();
    w->phase = -1;
    w->next_phase = 0;
    goal_display_init(&w->goal);
    help_panel_init(&w->help);
    camera_shot_init(&w->camera_shot);
    msgwin_create(&w->msgwin);
}

void tutorial_update(void* p) {
    auto* w = static_cast<TutorialWork*>(p);
    if (w->wipe_pending) {
        if (!wipe_is_active() && !wipe_covered()) wipe_start(1);
        if (wipe_covered()) w->wipe_pending = 0;
        return;
    }
    if (w->next_phase != -1) {
        leave_phase(w);
        w->phase = w->next_phase;
        w->next_phase = -1;
        if (w->phase == 0) select_enter(w);
        else if (w->phase == 1) play_enter(w);
        else {
            GameFlowState& g = game_flow();
            if (g.mode == TUTORIAL) g.result = 1;  // the mode handler goes on to SELECT
            close_current_task();
            return;
        }
    }
    w->held = popup_open() || (game_flow().flags & kHoldFlags);
    if (w->phase == 0) {
        overlay_entry_hold(3, 7, 10);
        select_update(w);
    }
    else if (w->phase == 1) play_update(w);
    goal_display_update(&w->goal);
    help_panel_update(&w->help);
    msgwin_update(w->msgwin);
    // The music to keep playing; a track is asked for once each time it changes.
    if (w->music != -1 && w->music != w->music_asked) snd_bgm_change(w->music);
    w->music_asked = w->music;
}

void tutorial_exit(void* p) {
    auto* w = static_cast<TutorialWork*>(p);
    leave_phase(w);
    goal_display_free(&w->goal);
    help_panel_free(&w->help);
    camera_shot_release(&w->camera_shot);
    msgwin_release(&w->msgwin);
    w->~TutorialWork();
    aet_free_bank(18);
    aet_free_bank(5);
    spr_free_bank(6);
    spr_free_bank(64);
    adx_stop_voices();
}

void tutorial_draw(void* p) {
    auto* w = static_cast<TutorialWork*>(p);
    if (w->phase == 0) tutorial_select_draw(w);
    else if (w->phase == 1 && (w->kind == 0 || w->kind == 1)) {
        dbg_print("tutorial (%d)\n\n", w->timer / int(nominal_fps));
        for (AetObj* o : w->play_objects)
            if (o && !o->failed) aet_obj_draw(o);
    }
    help_panel_draw(&w->help);
    goal_display_draw(&w->goal);
    msgwin_draw(w->msgwin);
}

}  // namespace

TaskInfo* tutorial_task_open() {
    TaskInfo* t = open_task_with(int(sizeof(TutorialWork)), TUTORIAL_TASK_ID, int32_t(kTag), TUTORIAL_PRIORITY,
                                 {tutorial_init, tutorial_update, tutorial_exit, tutorial_draw});
    if (!t) return nullptr;
    t->flags |= 0x210;
    return t;
}

TutorialWork* tutorial_work() {
    TaskInfo* t = live_task();
    return t ? static_cast<TutorialWork*>(t->work) : nullptr;
}

bool tutorial_running() {
    const TaskInfo* t = find_task_by_uid(int32_t(kTag));
    return t && (t->flags & TASK_ACTIVE) && t->work;
}

bool tutorial_query(int kind) {
    const TaskInfo* t = find_task_by_uid(int32_t(kTag));
    if (!t || !(t->flags & 0x3) || !t->work || kind < 0 || kind > 14) return false;
    const auto* w = static_cast<const TutorialWork*>(t->work);
    switch (kind) {
    case 1: case 3: case 5: case 7: case 9: case 10: return w->kind == 0;
    case 4: return w->step != 583;
    case 14: return w->step != 592 && w->step != 603;
    default: return game_flow().mode == TUTORIAL;
    }
}

void tutorial_note_event(uint32_t bit, int player) {
    TutorialWork* w = tutorial_work();
    if (!w || w->battle_kind != 1) return;
    if (bit != TUT_EV_DESTROYED) {
        if (player == -4 || player == -5 || player == -6) return;
        if (player != -2 && player != get_local_player_index()) return;
        w->events |= bit;
        return;
    }
    w->events |= bit;
    if (player >= 0 && is_player_cpu(player)) w->events |= TUT_EV_CPU_DESTROYED;
}
