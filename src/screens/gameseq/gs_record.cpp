// The password wait, game-record save and card promotion screens.
#include "screens/gameseq/gs_record.h"
#include "screens/screen_task.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "ui2d/debug_console.h"
#include "base/heap.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "base/task.h"
#include "card/bookkeep.h"
#include "card/card_services.h"
#include "card/cardbuild.h"
#include "card/cardtask.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "core/modes.h"
#include "hud/popup.h"
#include "screens/screens_env.h"
#include "hud/wipe.h"
#include "sound/sound.h"
#include "sound/stream.h"
#include "ui2d/aet.h"
#include "render/spr.h"
#include "ui2d/touch.h"

// Runs three tagged screen tasks: a timed password wait, the save of the play's record to the
// card, and the offer and writing of a promotion card. The two card screens are state machines
// stepped once per update; they poll the card reader, show a notice when something fails and leave
// through a covering wipe. Each task reports by adding to the game flow's result, then closes
// itself, and a final state or spent countdown keeps a further update from reporting twice. What
// init loads or creates, exit gives back. The helpers in the first unnamed namespace are shared by
// the tasks.
const char* const GSCR_SEALED_TEXT =
    "\nカードの書き込みに失敗しました。\n今回のプレイ記録はカードに保存されません。";
const char* const GSCR_FAILED_TEXT = "\nデータの書き込みに失敗しました\nデータは自動的に復旧される場合があります";
const char* const GSCP_UNSUITABLE_TEXT = "\n適正でないカードが挿入されています。";
// Copies the pointer above, so it has to stay below GSCR_SEALED_TEXT in this file.
const char* const GSCP_SEALED_TEXT = GSCR_SEALED_TEXT;
const char* const GSCP_FAILED_TEXT =
    "\nカードの書き込みに失敗しました。\nカードは復旧できる場合があります。スタッフをお呼びください。";

namespace {

constexpr uint32_t kTagSpwd = make_tag("SPWD");
constexpr uint32_t kTagGscr = make_tag("GSCR");
constexpr uint32_t kTagGscp = make_tag("GSCP");
constexpr float kPriority = 7.0f;
constexpr int32_t kCueTick = 0x100E1, kCueYes = 0x100CE, kCueNo = 0x100D7, kCueCancel = 0x100C0;
constexpr int32_t kVoiceOpen = 0x44015779, kVoiceInsert = 0x4401577A, kVoiceUnsuitable = 0x4401577B,
                  kVoiceEjected = 0x4401577C, kVoiceDone = 0x4401577D;
constexpr uint32_t kNoticeFlags = 0x1101, kNoticeFlagsPlain = 0x1000;
constexpr int kNoticeStyle = 8;
constexpr float kNoticeSeconds = 5.0f;


TaskInfo* open_tagged(uint32_t tag, int size, TaskFunc init, TaskFunc update, TaskFunc exit, TaskFunc draw, const char* who) {
    return screen_task_open(tag, size, 6, init, update, exit, draw, who);
}

// The running task closes itself (its keep flag cleared first).
void close_self(uint32_t tag) { screen_task_close(tag, true); }

// Adds to the result only while the flow's next mode is still the caller's own, so a screen that
// closes after the flow has turned elsewhere leaves the result alone.
void raise_result(int mode, int by) {
    GameFlowState& g = game_flow();
    if (g.next_mode == mode) g.result += by;
}

// Rounds the frame scale to whole steps and never goes below 0, so a timer that subtracts it
// cannot run backwards.
int frame_steps() {
    const int s = int(std::lround(frame_step_scale));
    return s < 0 ? 0 : s;
}

void voice(int32_t v) {
    snd_play_voice_exclusive(v);
}
void voices_stop() {
    adx_stop_voices();
}

// The wipe of leaving: started once when none runs, true in the update that covers.
bool wipe_leave(uint8_t& started) {
    if (!started) {
        // A wipe that is already running belongs to someone else: wait for it to end before
        // starting this one, or its cover would be taken for ours.
        if (wipe_is_active()) return false;
        wipe_start(1);
        started = 1;
    }
    if (!wipe_is_active()) return true;  // no wipe task: covered at once
    return wipe_is_covered();
}

// On failure the slot is left null, which notice_done takes as answered. Callers can therefore
// ignore the return value without getting stuck in the waiting state.
bool notice_open(PopupWindow** slot, uint32_t flags, const char* text) {
    if (!popup_open(slot, kNoticeStyle, flags, kNoticeSeconds) || !*slot) {
        log_print(3, "screens: notice window not opened\n");
        *slot = nullptr;
        return false;
    }
    popup_set_text(slot, text);
    return true;
}
void notice_drop(PopupWindow** slot) {
    if (*slot) popup_close(slot);
    *slot = nullptr;
}
// A notice waited for: true once it has a result and has closed (a window that never
// opened counts as answered); a timed-out one takes the default cursor.
bool notice_done(PopupWindow** slot) {
    if (!*slot) return true;
    // Both conditions are needed: the result can be there while the window is still closing, and
    // dropping it then would cut the closing short.
    if (popup_get_result(slot) >= 0 && popup_is_closed(slot)) return true;
    // Setting the cursor does not finish the wait. This update still returns false, and a later
    // one sees the result and the closed window.
    if (popup_is_timed_out(slot)) popup_set_cursor(slot, 4);
    return false;
}

void load_banks(int layout, int sprite) {
    aet_load_bank(layout);
    spr_load_bank(sprite);
}
// Takes the same pair of numbers as load_banks; each load in an init needs its matching free in
// the exit.
void free_banks(int layout, int sprite) {
    aet_free_bank(layout);
    spr_free_bank(sprite);
}

}  // namespace

// ---- SPWD ----

TaskInfo* spwd_open() {
    // No exit function: the work holds a countdown and no banks, objects or windows to release.
    return open_tagged(kTagSpwd, int(sizeof(SpwdWork)), spwd_init, spwd_update, nullptr, spwd_draw, "spwd");
}

void spwd_init(void* p) {
    SpwdWork* w = static_cast<SpwdWork*>(p);
    *w = SpwdWork{};
    w->countdown = 300;
}

void spwd_update(void* p) {
    SpwdWork* w = static_cast<SpwdWork*>(p);
    // The task may be updated again after close_self, and without this return the result would be
    // raised a second time.
    if (w->countdown <= 0) return;  // already reported
    w->countdown -= 1;
    if (w->countdown <= 0) {
        raise_result(PASSWORD, 1);
        close_self(kTagSpwd);
    }
}

void spwd_draw(void* p) {
    const SpwdWork* w = static_cast<const SpwdWork*>(p);
    con_locate_cell(10.0f, 10.0f);
    // Whole seconds at 60 updates each: 300 shows 5, and 59 already shows 0.
    con_printf("PASSWORD (%d)", w->countdown / 60);
}

// ---- GSCR ----

TaskInfo* gscr_open() {
    return open_tagged(kTagGscr, int(sizeof(GscrWork)), gscr_init, gscr_update, gscr_exit, gscr_draw, "gscr");
}
GscrWork* gscr_work() { return screen_work<GscrWork>(kTagGscr); }

void gscr_init(void* p) {
    GscrWork* w = static_cast<GscrWork*>(p);
    *w = GscrWork{};
    load_banks(18, 64);
    w->timer = GSCR_HOLD;
    aet_obj_create_array(w->objs, 2);
    scr_movie_start();
    // A card sealed before the save starts gets no upload at all. The screen goes straight to
    // state 6 with its notice, and neither the friend data is compacted nor the animation set up.
    if (card_get_data_count(0) > 0 && card_get_block_status(-1) != 0x80000000u && card_is_sealed(0)) {
        notice_open(&w->notice, kNoticeFlags, GSCR_SEALED_TEXT);
        w->state = 6;
        return;
    }
    pdata_friend_compact();
    w->state = 0;
    aet_obj_setup_comp(GSCR_LAYOUT, 0, &w->objs[0].obj, nullptr, kPriority);
    aet_obj_set_segment_loop2(&w->objs[0].obj, "loop_st", "loop_end", "loop_st", "loop_end", "loop_end", nullptr);
    w->objs[0].flags |= AET_SLOT_DRAW;
}

void gscr_update(void* p) {
    GscrWork* w = static_cast<GscrWork*>(p);
    if (w->timer > 0) w->timer -= 1;
    // Slots without an object or the draw flag are skipped, which covers the sealed path, where no
    // animation was set up.
    for (AetSlot& s : w->objs)
        if (s.obj && (s.flags & AET_SLOT_DRAW)) aet_obj_update(s.obj);
    switch (w->state) {
    case 0:
        // Tried again in each update until the upload starts. The time limits below count only
        // when this attempt has failed.
        if (save_slot_upload_start()) {
            // While the hold timer runs, a refused start is simply retried. After it, an unusable
            // card fails at once, and the short circuit means start_waits grows only for a usable
            // card, up to GSCR_START_WAIT updates.
            w->state = 1;
        } else if (w->timer <= 0 && (!card_is_usable(0) || ++w->start_waits >= GSCR_START_WAIT)) {
            // A card that cannot take the record (pulled out, its reader lost) fails the save
            // once the screen's hold is over: the write would never start, and the credit
            // waited for it for ever. The write-failure notice shows and the credit ends.
            log_print(3, "gscr: the play's record is not saved (%s)\n",
                      card_is_usable(0) ? "the card's writer never became free" : "the card cannot be used");
            w->state = 4;
        }
        break;
    case 1: {
        // The writer's success byte is read only once it is idle again.
        if (w->timer > 0 || card_is_processing(0)) break;
        const SaveUploadState& u = save_upload_state();
        if (u.state == 2) break;
        // Only a result of exactly 1 leads to the success path; any other value shows the failure
        // notice.
        w->state = u.result == 1 ? 2 : 4;
        break;
    }
    case 2:
        // Done once in a state of its own, so that state 3 can wait for the animation to finish
        // without resetting it again in each update.
        aet_obj_reset_segment(&w->objs[0].obj);
        w->state = 3;
        break;
    case 3:
        if (!w->objs[0].obj || w->objs[0].obj->failed || !w->objs[0].obj->scene ||
            aet_obj_is_finished(&w->objs[0].obj))
            w->state = 7;  // an animation that could not be set up counts as played out
        break;
    case 4:
        aet_obj_stop(&w->objs[0].obj);
        w->objs[0].flags &= ~AET_SLOT_DRAW;
        notice_open(&w->notice, kNoticeFlags, GSCR_FAILED_TEXT);
        w->state = 5;
        break;
    // State 5 follows a failed write and state 6 a sealed card found in gscr_init; from here on
    // both leave the same way.
    case 5:
    case 6:
        if (notice_done(&w->notice)) {
            notice_drop(&w->notice);
            w->state = 7;
        }
        break;
    case 7:
        if (wipe_leave(w->wipe_started)) {
            raise_result(GAME_RECORD, 1);
            close_self(kTagGscr);
            w->state = 8;  // reported: nothing more to do before the exit
        }
        break;
    default:
        break;
    }
}

void gscr_exit(void* p) {
    GscrWork* w = static_cast<GscrWork*>(p);
    // Objects and the notice go before the banks they may draw from. The calls also cover an exit
    // in the middle of the save, since notice_drop accepts an empty slot.
    aet_obj_free_array(w->objs, 2);
    notice_drop(&w->notice);
    free_banks(18, 64);
    scr_movie_stop();
}

void gscr_draw(void* p) {
    GscrWork* w = static_cast<GscrWork*>(p);
    aet_obj_draw_array(w->objs, 2);
}

// ---- GSCP ----

namespace {

const char* const kButtonNames[3] = {"btn_yes", "btn_no", "btn_cancel"};
const char* const kRegionNames[3] = {"t_yes", "t_no", "t_cancel"};
const char* const kPageNames[3] = {"page01", "page02", "page03"};
const char* const kWarnNames[4] = {"count_01", "count_02", "count_03", "count_04"};

// Regions are created disabled and enabled while their button is shown.
void region_enable(TouchRegion* r, bool on) {
    if (!r) return;
    if (on) r->attr &= ~TOUCH_ATTR_NO_HITS;
    else r->attr |= TOUCH_ATTR_NO_HITS;
}

bool card_in() { return (card_task_flags() & cardflag::ACCEPTED_ANY) != 0; }
bool reader_busy() { return card_is_busy(0); }
// Wider than reader_busy: it also covers a card operation in progress. Button presses and the move
// to the next state wait on this one.
bool reader_processing() { return card_is_processing(0) || reader_busy(); }

// "time_DM": the seconds left in the node's own font.
bool cb_time(SprDraw* s, uintptr_t user) {
    const GscpWork* w = reinterpret_cast<const GscpWork*>(user);
    if (!w || !s) return true;
    char text[8];
    std::snprintf(text, sizeof text, "%3d", gscp_seconds_shown(w->countdown));
    aet_node_draw_text(nullptr, text, s);
    return true;
}

// Sets the component up from the start of its loop, so calling it in every update would restart
// the animation. Callers test the draw flag or a remembered value first.
void loop_slot(GscpWork* w, int i, const char* comp) {
    AetSlot& s = w->slots[i];
    aet_obj_setup_segment_loop(GSCP_LAYOUT, 0, &s.obj, comp, "loop_st", "loop_end", "loop_st", "loop_end",
                               w->priority);
    s.flags |= AET_SLOT_DRAW;
}
void hide_slot(GscpWork* w, int i) {
    aet_obj_stop(&w->slots[i].obj);
    w->slots[i].flags &= ~AET_SLOT_DRAW;
}

// Resets step together with state, because each state numbers its steps from 0; setting state
// alone would enter the next one halfway through.
void set_state(GscpWork* w, int s) {
    w->state = s;
    w->step = 0;
}

// Reports no press while the reader works, so a touch cannot change the choice during a card
// operation. With several regions pressed, the lowest index wins.
int pressed_button(const GscpWork* w) {
    if (reader_processing()) return -1;
    for (int i = 0; i < 3; ++i)
        if (w->buttons[i].region && w->buttons[i].shown && scr_region_pressed(w->buttons[i].region)) return i;
    return -1;
}

// Plays one button's life in slot 7 + t: hidden (0), appearing (1), looping (3), pressed (5) and
// leaving (10, 11). The rest of the screen only sets shown; this function catches up when the
// current animation allows it.
void step_button(GscpWork* w, int t, int pressed) {
    GscpButton& b = w->buttons[t];
    AetSlot& s = w->slots[7 + t];
    switch (b.step) {
    case 0:
        if (!b.shown) break;
        region_enable(b.region, true);
        aet_obj_setup_segment(GSCP_LAYOUT, 0, &s.obj, kButtonNames[t], nullptr, "loop_st", w->priority);
        s.flags |= AET_SLOT_DRAW;
        b.step = 1;
        break;
    case 1:
        if (!aet_obj_is_finished(&s.obj)) break;
        aet_obj_set_segment_loop(&s.obj, "loop_st", "loop_end", "loop_st", "loop_end");
        b.step = 3;
        break;
    case 3:
        // Tested before shown, because gscp_update may already have cleared shown for this very
        // press; the other order would skip the pressed animation.
        if (pressed == t) {
            aet_obj_set_segment(&s.obj, "loop_end", "point");
            b.step = 5;
        } else if (!b.shown) {
            b.step = 10;
        }
        break;
    case 5:
        if (aet_obj_is_finished(&s.obj)) b.step = 10;
        break;
    case 10:
        region_enable(b.region, false);
        aet_obj_set_segment(&s.obj, "point", nullptr);
        b.step = 11;
        break;
    case 11:
        if (aet_obj_is_finished(&s.obj)) {
            aet_obj_stop(&s.obj);
            s.flags &= ~AET_SLOT_DRAW;
            b.step = 0;
        }
        break;
    default:
        b.step = 0;
        break;
    }
}

void show_page(GscpWork* w) {
    // shown_page starts at -1, so the first update sets page 0 up. After that a page is set up
    // only when it changes.
    if (w->page == w->shown_page) return;
    w->shown_page = w->page;
    loop_slot(w, 3, kPageNames[w->page]);
    if (w->page == 2) loop_slot(w, 2, "title");
}

}  // namespace

int gscp_seconds_shown(int32_t countdown) {
    if (countdown <= 0) return 0;
    const int s = countdown / 60;
    // The cap keeps the number to the three digits of "%3d".
    return s > 999 ? 999 : s;
}

// Stages rise as time runs out: 11 seconds gives 0, 10 gives 1, 5 gives 2, 2 gives 3, and 1 or 0
// gives 4. The stage less one indexes kWarnNames.
int gscp_warning_of(int32_t seconds) {
    if (seconds <= 1) return 4;
    if (seconds <= 2) return 3;
    if (seconds <= 5) return 2;
    if (seconds <= 10) return 1;
    return 0;
}

TaskInfo* gscp_open() {
    return open_tagged(kTagGscp, int(sizeof(GscpWork)), gscp_init, gscp_update, gscp_exit, gscp_draw, "gscp");
}
GscpWork* gscp_work() { return screen_work<GscpWork>(kTagGscp); }

void gscp_init(void* p) {
    GscpWork* w = static_cast<GscpWork*>(p);
    *w = GscpWork{};
    w->countdown = GSCP_COUNTDOWN;
    w->priority = kPriority;
    w->chosen = -1;
    w->shown_page = -1;
    load_banks(18, 64);
    load_banks(15, 17);
    // Slot use: 1 background, 2 title, 3 page, 4 and 5 the countdowns of states 0 and 1, 6 the
    // warning, 7 to 9 the buttons, 10 the reader information.
    aet_obj_create_array(w->slots, 11);
    loop_slot(w, 1, "bg");
    aet_obj_setup_segment_loop(GSCP_LAYOUT, 0, &w->slots[2].obj, "title", "loop_st", "loop_end", "loop_st",
                               "loop_end", w->priority);
    w->slots[2].flags &= ~AET_SLOT_DRAW;  // drawn on page 3 only
    for (int i = 0; i < 3; ++i) {
        touch_region_create(&w->buttons[i].region, GSCP_LAYOUT, kRegionNames[i]);
        region_enable(w->buttons[i].region, false);
        w->buttons[i].shown = 1;
    }
    // Cancel stays hidden through the yes/no question; state 1 brings it up.
    w->buttons[2].shown = 0;
    card_slot_set_flag(0, true);
    card_slot_set_hold(0, false);
    card_slot_set_bit14(0, false);
    voice(kVoiceOpen);
    scr_movie_start();
}

void gscp_update(void* p) {
    GscpWork* w = static_cast<GscpWork*>(p);
    // Counts frame steps, unlike countdown, which loses 1 per update. It runs in every state but
    // matters only after state 3 sets it.
    w->success_timer -= frame_steps();
    if (w->state == 0 || w->state == 1) {
        const int before = w->countdown;
        if (w->countdown > 0) w->countdown -= 1;
        // Ticks when the whole second changes: 1200 to 1199 goes from 20 to 19 and sounds, 1199 to
        // 1198 does not.
        if (before / 60 != w->countdown / 60)
            scr_se(kCueTick);
    }
    const int pressed = pressed_button(w);

    switch (w->state) {
    case 0: {
        w->page = 0;
        // Even the timeout waits for a busy reader, so a card being taken in is not answered with
        // "no".
        if (reader_busy()) break;
        int choice = pressed;
        if (w->countdown <= 0) choice = 1;
        // Comes last on purpose: an inserted card means yes, even over a press on "no" or a
        // countdown that has just run out.
        if (card_in()) choice = 0;
        if (choice == 1) {
            scr_se(kCueNo);
            w->chosen = 1;
            set_state(w, 5);
        } else if (choice == 0) {
            scr_se(kCueYes);
            w->chosen = 0;
            set_state(w, 1);
            // The same countdown is reused for the wait for a card, so the seconds start afresh in
            // state 1.
            w->countdown = GSCP_CARD_WAIT;
            card_slot_set_flag(0, true);
            card_slot_set_hold(0, false);
            w->buttons[0].shown = 0;
            w->buttons[1].shown = 0;
            if (!card_in()) voice(kVoiceInsert);
        }
        break;
    }
    case 1: {
        w->page = 1;
        // Cancel waits until the yes button has fully left the screen. cancel_shown lets it be
        // raised only once, so a later clearing of shown is not undone here.
        if (w->buttons[0].step != 0) {
            w->buttons[2].shown = 0;
        } else if (!w->cancel_shown) {
            w->cancel_shown = 1;
            w->buttons[2].shown = 1;
        }
        const CardSlot* slot = card_get_slot(0);
        const bool reading = slot && (slot->flags & cardflag::READING);
        switch (w->step) {
        case 0:
            // The card is judged only when it is in and the reader has finished with it; before
            // that the blank test could see an incomplete read.
            if (card_in() && !reader_processing() && !reading) {
                if (card_is_blank(0)) {
                    set_state(w, 2);
                    // Leaves the whole update, so the new state's page and elements are first
                    // handled in the next one.
                    return;
                }
                w->step = 1;
            }
            break;
        case 1:
            notice_open(&w->notice, kNoticeFlagsPlain, GSCP_UNSUITABLE_TEXT);
            voice(kVoiceUnsuitable);
            w->step = 2;
            break;
        case 2:
            // A notice that never opened also passes, so an unsuitable card is still ejected. Step
            // 0 then waits for another card.
            if (!w->notice || popup_is_timed_out(&w->notice) || popup_is_closed(&w->notice)) {
                card_request_eject(0);
                voice(kVoiceEjected);
                notice_drop(&w->notice);
                w->step = 0;
            }
            break;
        default:
            w->step = 0;
            break;
        }
        if (pressed == 2) scr_se(kCueCancel);
        // Neither cancel nor the timeout leaves while the notice is open or the reader works; a
        // countdown at 0 stays there and takes effect once both are clear.
        if (w->state == 1 && !w->notice && !reader_processing() && (pressed == 2 || w->countdown <= 0)) {
            w->buttons[2].shown = 0;
            set_state(w, 5);
        }
        break;
    }
    case 2:
        w->page = 1;
        if (w->step == 0) {
            if (!card_make_new_record()) log_print(3, "gscp: the new card record was not built\n");
            if (!card_request_write(0, nullptr, false, nullptr)) log_print(3, "gscp: card write not requested\n");
            // Marks that a write was attempted, not that it succeeded; state 5 combines it with
            // write_failed to choose the result.
            w->card_written = 1;
            w->step = 1;
        } else if (!reader_processing()) {
            set_state(w, card_write_failed(0) ? 4 : 3);
        }
        break;
    case 3:
        w->page = 2;
        if (w->step == 0) {
            bookkeeping_count_promotion_card();
            voice(kVoiceDone);
            // 480 frame steps, about 8 seconds at 60 per second, before the screen leaves by
            // itself.
            w->success_timer = 480;
            w->step = 1;
        } else if (w->success_timer <= 0) {
            set_state(w, 5);
        }
        break;
    case 4:
        w->page = 1;
        if (w->step == 0) {
            w->write_failed = 1;
            log_print(3, "gscp: the promotion card write failed\n");
            notice_open(&w->notice, kNoticeFlags, card_is_sealed(0) ? GSCP_SEALED_TEXT : GSCP_FAILED_TEXT);
            w->step = 1;
        } else if (notice_done(&w->notice)) {
            notice_drop(&w->notice);
            set_state(w, 5);
        }
        break;
    case 5:
        if (wipe_leave(w->wipe_started)) {
            card_slot_set_flag(0, false);
            // The result stays NONE when no write was attempted, as after "no", cancel or a
            // timeout. The card flag above is cleared whichever mode comes next.
            if (game_flow().next_mode == CARD_PROMOTION) {
                int r = GSCP_RESULT_NONE;
                if (w->card_written) r = w->write_failed ? GSCP_RESULT_FAILED : GSCP_RESULT_WRITTEN;
                game_flow().result += r;
            }
            close_self(kTagGscp);
            w->state = 6;
        }
        break;
    default:
        break;
    }

    // Elements shown by state and page.
    show_page(w);
    // The draw flag doubles as "already set up", so each element starts once on entering its state
    // and is hidden once on leaving it.
    if (w->state == 0) {
        if (!(w->slots[4].flags & AET_SLOT_DRAW)) loop_slot(w, 4, "countdown_20");
    } else if (w->slots[4].flags & AET_SLOT_DRAW) {
        hide_slot(w, 4);
    }
    if (w->state == 1) {
        if (!(w->slots[5].flags & AET_SLOT_DRAW)) {
            loop_slot(w, 5, "countdown_L");
            if (w->slots[5].obj) aet_node_set_callback("time_DM", &w->slots[5].obj, cb_time, uintptr_t(w));
        }
        const int warn = gscp_warning_of(gscp_seconds_shown(w->countdown));
        if (warn > 0) {
            // r3 remembers the stage being shown, so the warning restarts only when the stage
            // changes, for instance from 1 to 2 when the display falls from 6 to 5.
            if (!(w->slots[6].flags & AET_SLOT_DRAW) || w->slots[6].r3 != float(warn)) {
                loop_slot(w, 6, kWarnNames[warn - 1]);
                w->slots[6].r3 = float(warn);
            }
        }
    } else {
        if (w->slots[5].flags & AET_SLOT_DRAW) hide_slot(w, 5);
        if (w->slots[6].flags & AET_SLOT_DRAW) hide_slot(w, 6);
    }
    const bool info = reader_processing();
    if (info && !(w->slots[10].flags & AET_SLOT_DRAW)) {
        // The component is picked when the reader starts working and is kept until it stops; a
        // change of state in between does not swap it.
        loop_slot(w, 10, w->state == 2 ? "info_02" : "info_01");
    } else if (!info && (w->slots[10].flags & AET_SLOT_DRAW)) {
        hide_slot(w, 10);
    }
    // Runs after the state switch, so the buttons react in the same update to what the state has
    // just shown or hidden.
    for (int t = 0; t < 3; ++t) step_button(w, t, pressed);
    for (AetSlot& s : w->slots)
        if (s.obj && (s.flags & AET_SLOT_DRAW)) aet_obj_update(s.obj);
}

void gscp_exit(void* p) {
    GscpWork* w = static_cast<GscpWork*>(p);
    aet_obj_free_array(w->slots, 11);
    for (GscpButton& b : w->buttons) {
        if (b.region) touch_region_destroy(&b.region);
        b.region = nullptr;
    }
    notice_drop(&w->notice);
    free_banks(15, 17);
    free_banks(18, 64);
    // Puts back the bit that gscp_init cleared, whichever way the screen ended.
    card_slot_set_bit14(0, true);
    voices_stop();
    scr_movie_stop();
}

void gscp_draw(void* p) {
    GscpWork* w = static_cast<GscpWork*>(p);
    aet_obj_draw_array(w->slots, 11);
}
