// The mode-select task.
#include "screens/modeselect/mode_select.h"

#include <cstring>

#include "base/heap.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "base/task.h"
#include "base/task_open.h"
#include "card/card_services.h"
#include "card/pdata.h"
#include "core/core_imports.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "core/modes.h"
#include "hud/popup.h"
#include "score/event_sched.h"
#include "score/score_tables.h"
#include "screens/gameseq/end_play.h"
#include "screens/modeselect/ms_exercise.h"
#include "screens/modeselect/ms_info.h"
#include "screens/modeselect/ms_main.h"
#include "screens/screens_env.h"
#include "hud/wipe.h"
#include "sound/movie_task.h"
#include "ui2d/aet.h"
#include "render/spr.h"

// Runs the mode select as one task whose work record is shared with the current screen object.
// Each update counts the timers, then either advances a requested wipe or lets the screen switch
// run, and updates the screen. Screens steer the task through fields of that record, and a
// decision is turned into game flow values before the task closes. This variable outlives the
// task: init copies it in and exit writes it back, so reopening goes on with the time left.
int32_t mode_select_time_left = 900;

namespace {

constexpr uint32_t kTag = make_tag("GSMS");
constexpr int32_t kCueTick = 0x100E1;
constexpr uint32_t kPauseFlags = 0x20 | 0x4000 | 0x10000;
constexpr uint32_t kCardPlay = 0x1000000;
// Player status: a menu screen ran this frame, a menu session is open, the free time is
// spent before game points, this frame's menu time is free.
constexpr uint32_t kStatusMenuFrame = 0x100, kStatusMenuSession = 0x200, kStatusFreeFrame = 0x400,
                   kStatusReserve = 0x800;

// Rounds the frame scale to whole timer steps (0.4 gives 0, 1.6 gives 2); the clamp keeps a
// negative scale from adding time.
int frame_steps() {
    const int s = int(frame_step_scale + 0.5f);
    return s < 0 ? 0 : s;
}

}  // namespace

int ms_grade_band() { return grade_band_of_sum(core_imports().grade_sum()); }
int32_t ms_team_word() { return int32_t(pdata_team_word()); }
bool ms_rush_player_qualifies(uint16_t, int) { return false; }  // no rush entries in the player data
void mode_select_reset_time() { mode_select_time_left = 900; }

std::vector<std::string> mode_select_script_waits() { return {"event join lit", "coop join lit", "in-shop start lit"}; }

int mode_select_play_type(int choice, int exercise_list) {
    static constexpr int kTypes[8] = {3, 1, 2, 8, 6, 5, 7, 9};
    if (choice == 0) return exercise_list == 1 ? 4 : 3;
    return choice >= 0 && choice < 8 ? kTypes[choice] : 3;
}

// The caller owns the new object, which gsms_exit releases through screen_object_release; an
// unknown number gives null.
ModeSelectBase* mode_select_create(ModeSelectWork*, int number) {
    switch (number) {
    case 0:
        return new ModeSelectMain;
    case 1:
    case 2:
        return new ModeSelectInfo(number == 2);
    case 3:
        return new ModeSelectExercise;
    default:
        return nullptr;
    }
}

void gsms_init(void* p) {
    ModeSelectWork* w = static_cast<ModeSelectWork*>(p);
    *w = ModeSelectWork{};
    w->select_time = mode_select_time_left;
    w->choice = -1;
    w->current_screen = -1;
    w->pending_screen = 0;
    // Seeded from the same time so that the first update sees no false change of second: reopened
    // with 330 frames this is 5, and 329 is still 5, so no cue sounds.
    w->select_seconds = int32_t(float(w->select_time) * (1.0f / 60.0f));
    w->exercise_list = -1;
    w->solo_setting = ExerciseSetting{};
    w->store_setting = ExerciseSetting{};
    w->regular_event = event_sched_find_active(3, 0, 27);
    w->coop_event = event_sched_find_active(3, 0, 4);
    w->rush_event = event_sched_find_active(3, 0, 32);
    aet_load_bank(18);
    aet_load_bank(4);
    spr_load_bank(64);
    spr_load_bank(5);
    PlayerData& pd = pdata_current();
    pd.status |= kStatusMenuSession;
    if (game_flow().flags & kCardPlay) pd.status |= kStatusReserve;
}

void gsms_update(void* p) {
    ModeSelectWork* w = static_cast<ModeSelectWork*>(p);
    GameFlowState& g = game_flow();
    w->paused = (g.flags & kPauseFlags) != 0;
    const int steps = frame_steps();
    // With two steps a frame the time can pass zero (1 becomes -1), so spent time is tested as
    // "not above 0". The popup's time below runs on even while paused.
    if (w->select_time > 0 && !w->paused && !w->timer_hold && !w->timer_hold2) w->select_time -= steps;
    if (w->popup_time > 0) w->popup_time -= steps;
    const int32_t s = int32_t(float(w->select_time) * (1.0f / 60.0f));
    // Sounds once per new second under ten: 600 frames is 10 and silent, 599 gives 9 and the first
    // cue, 59 gives 0 and the last.
    if (s < 10 && s != w->select_seconds) scr_se(kCueTick);
    w->select_seconds = s;
    const int32_t ps = int32_t(float(w->popup_time) * (1.0f / 60.0f));
    if (ps < 5 && ps != w->popup_seconds) scr_se(kCueTick);
    w->popup_seconds = ps;
    w->rush_state = w->rush_event ? event_sched_eval_id(w->rush_event) : 0;

    // While a wipe is requested no screen switch runs. The request drops once the screen is
    // covered, and the switch follows on the next update, so the change itself isn't seen.
    if (w->wipe_request) {
        if (!wipe_is_active()) {
            wipe_start(1);
        }
        if (wipe_is_covered()) w->wipe_request = 0;
    } else {
        screen_switch_step(ScreenOwner::ModeSelect, w->screen, w->current_screen, w->pending_screen, w,
                           mode_select_create, false);
    }
    if (w->screen) w->screen->update(w);
    if (w->confirmed) gsqt_hide_once();
    PlayerData& pd = pdata_current();
    pd.status |= kStatusMenuFrame;
    // A frame held by timer_hold counts as free even with no time left; timer_hold2 stops the
    // countdown but gives no free frame by itself.
    if (w->select_time > 0 || w->timer_hold) pd.status |= kStatusFreeFrame;

    // A decision made along with a wipe waits until the request has dropped, which can happen
    // earlier in this same update.
    if (w->decided && !w->wipe_request) {
        const int type = mode_select_play_type(w->choice, w->exercise_list);
        if (g.next_mode == SELECT) ++g.result;
        g.play_type = type;
        if (w->store_coop) g.flags2 |= 0x8;
        log_print(LOG_STAMP | LOG_SEV_NOTICE, "mode select: entry %d chosen (play type %d, event 0x%04x%s)\n", w->choice,
                  type, unsigned(g.event_code), w->store_coop ? ", in the store" : "");
        w->decided = 0;
        // gsms_close refuses a protected task, so when this task itself is running it lifts its
        // protection and marks itself closing directly.
        if (TaskInfo* t = task_current(); t && t->work == w) {
            t->flags &= ~TASK_PROTECTED;
            t->flags |= TASK_CLOSING;
        } else {
            gsms_close();
        }
    }
}

void gsms_exit(void* p) {
    ModeSelectWork* w = static_cast<ModeSelectWork*>(p);
    mode_select_time_left = w->select_time;
    // The screen and the popup go while the layout and sprite banks loaded in init are still
    // there.
    screen_object_release(w->screen, w);
    if (w->popup) {
        popup_close(&w->popup);
        w->popup = nullptr;
    }
    aet_free_bank(4);
    aet_free_bank(18);
    spr_free_bank(5);
    spr_free_bank(64);
    scr_movie_stop();
    // Only the two bits set at init are cleared; the per-frame bits set by the update are left
    // alone.
    pdata_current().status &= ~(kStatusMenuSession | kStatusReserve);
}

void gsms_draw(void* p) {
    ModeSelectWork* w = static_cast<ModeSelectWork*>(p);
    if (w->screen) w->screen->draw(w);
}

TaskInfo* gsms_open() {
    TaskInfo* t = open_task_with(int(sizeof(ModeSelectWork)), TASK_TID_TAGGED, int32_t(kTag), 6,
                                 {gsms_init, gsms_update, gsms_exit, gsms_draw}, "gsms");
    if (!t) return nullptr;
    t->flags |= TASK_SCREEN;
    return t;
}

bool gsms_close() {
    TaskInfo* t = find_task_by_uid(int32_t(kTag));
    // A task still waiting for its init can be closed too, whereas gsms_work gives null until the
    // task is active.
    if (!t || t->tid != TASK_TID_TAGGED || !(t->flags & (TASK_ACTIVE | TASK_INIT_PENDING))) return false;
    if (t->flags & TASK_PROTECTED) return false;
    t->flags |= TASK_CLOSING;
    return true;
}

ModeSelectWork* gsms_work() {
    TaskInfo* t = find_task_by_uid(int32_t(kTag));
    return t && t->tid == TASK_TID_TAGGED && (t->flags & TASK_ACTIVE) && t->work ? static_cast<ModeSelectWork*>(t->work)
                                                                                  : nullptr;
}

bool gsms_is_on_main() {
    const ModeSelectWork* w = gsms_work();
    // Also false before the first switch, while current_screen is still -1.
    return w && w->current_screen == 0;
}
