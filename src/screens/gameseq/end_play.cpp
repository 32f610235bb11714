// The end-play and continue overlays.
#include "screens/gameseq/end_play.h"
#include "screens/screen_task.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/heap.h"
#include "base/log.h"
#include "base/task.h"
#include "card/bookkeep.h"
#include "card/cardbuild.h"
#include "card/opsetting.h"
#include "card/card_services.h"
#include "card/pdata.h"
#include "card/prices.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "core/modes.h"
#include "core/gamesettings.h"
#include "core/launch.h"
#include "hud/popup.h"
#include "input/input.h"
#include "kulib/credit.h"
#include "score/score_box.h"
#include "screens/entry/entry_notice.h"
#include "screens/modeselect/mode_select.h"
#include "screens/screens_env.h"
#include "hud/wipe.h"
#include "sound/sound.h"
#include "ui2d/touch.h"

namespace {

constexpr uint32_t kTagGsqt = make_tag("GSQT");
constexpr uint32_t kTagGsct = make_tag("GSCT");
// Counted in frames at 60 to the second, so 600 matches the ten seconds that open_dialog gives the
// popup.
constexpr int32_t kIdleCountdown = 600;
constexpr float kNoticePriority = 25.0f;
constexpr int32_t kCueTick = 0x100E1, kCueBought = 0x100CB, kCueRefused = 0x100CC;

// Player-data status bits 1..3 (bit 3: end requested) and the per-play and request bits.
constexpr uint32_t kStatusBlocking = 0x2 | 0x4 | 0x8;

const AetSetupRow kButtonRow = {GSQT_LAYOUT, "btn_end", {}, AET_ROW_PAUSE};
const AetSetupRow kFilterRow = {GSQT_LAYOUT, "filter_btn_end", {}, AET_ROW_PAUSE};

// The dialog texts.
constexpr const char* kLostWith = "残りのＧＰは失われます（残量に応じて、素材と交換されます）。\n";
constexpr const char* kLostWithout = "残りのＧＰは失われます。\n";
constexpr const char* kPenalty = "クラスポイントやミッション時間を減点される場合があります。";
constexpr const char* kCustomise = "カスタマイズ中の場合、確定していない変更内容は失われます。";
// The literal is split after the first \x1b because a hex escape swallows every hex digit that
// follows it; joined up, the c would become part of the escape.
constexpr const char* kRedOpen = "\x1b" "c#0xffff0000" "\x1b" "?-1" "\x1d";
constexpr const char* kRedClose = "\x1b" "?0" "\x1d";

bool wipe_active() {
    return wipe_is_active();
}

// The continue's purchase is one game-point purchase (cost entry 4) paid from the coin credit.
constexpr int kGpPurchaseEntry = 4;
// Both tests must pass: the flag for the entry, and a cost state of exactly 2. gsct_update asks
// when the player answers, not when the notice opens, so the credit is judged as it stands at that
// moment.
bool credit_can_pay_purchase() {
    return ku_credit_flag(kGpPurchaseEntry) && kuCreditGetCostState(0, kGpPurchaseEntry) == 2;
}
bool purchases_allowed() { return (op_setting_flags() & 0x8) != 0; }

// Ending the play early is a co-operative battle's question: outside one, no. Inside one no
// battle state is named that forbids it, so it is allowed.
bool coop_end_allowed() { return is_coop_battle(); }

// Bit 0x100 in either of the first two switch words counts as a touch. Without switch words there
// is no touch.
bool continue_touched() {
    const uint32_t* sw = input_switch_words();
    return sw && ((sw[0] | sw[1]) & 0x100u);
}

int frame_steps() {
    const int s = int(std::lround(frame_step_scale));
    return s < 0 ? 0 : s;
}

void duck(float v) { snd_bgm_set_volume(v); }
// Takes the address of the owner's pointer and leaves it null, so closing a second time does
// nothing.
void notice_close(PopupWindow** s) {
    if (*s) popup_close(s);
    *s = nullptr;
}
// Succeeds only if the popup code reports success and the pointer was filled, so callers may use
// the popup without another null test.
bool notice_open(PopupWindow** s, int style, uint32_t flags, float seconds) {
    return popup_open(s, style, flags, seconds) && *s;
}

// ---- GSQT ----

struct Eligibility {
    bool eligible = false;
    // Disabled greys the button and stops touches, but does not stop the dialog. A request from
    // the retry or select screen can still open it while eligible holds.
    bool disabled = false;
};

// Judges the current game mode alone; gsqt_update then takes further conditions off the result.
// Modes that aren't listed give neither flag, so the dialog can't open there.
Eligibility eligibility(const GsqtWork* w) {
    const GameFlowState& g = game_flow();
    Eligibility e;
    switch (g.mode) {
    case SELECT:
        e.eligible = true;
        e.disabled = gsms_is_on_main();
        break;
    case CUSTOMIZE:
    case TUTORIAL:
    case STAFFROLL:
        e.eligible = true;
        break;
    case GAME_LOOP: {
        e.eligible = !is_pending_stage_current() && (!is_coop_battle() || coop_end_allowed());
        // The daily limit applies to play types 1 and 2 only. With a limit of 3, two ends used
        // leave the button live and the third greys it for the rest of the day's count.
        const int used = save_slot_day_ends();
        e.disabled = (g.play_type == 1 || g.play_type == 2) && !w->no_limit && used >= w->daily_limit;
        break;
    }
    case RETRY:
        e.eligible = true;
        e.disabled = true;
        break;
    default:
        break;
    }
    return e;
}

// Picks the case for gsqt_dialog_text. Outside a battle it is 2. In a battle, 1 is for plays whose
// text names no daily limit, 0 is for a limit of one and 3 for a larger one. The no_limit test
// must come before the last line, which only looks at plays still at 0.
int text_case(const GsqtWork* w) {
    const GameFlowState& g = game_flow();
    if (g.mode != GAME_LOOP) return 2;
    int c = 0;
    if (is_play_type_3_or_solo_flag() || event_play_code() != 0 || is_coop_battle() || w->by_request ||
        g.play_type == 4 || g.play_type == 5)
        c = 1;
    if (w->no_limit) c = 1;
    if (c == 0 && w->daily_limit > 1) c = 3;
    return c;
}

// Callers set by_request, and for a requested notice notice_style, before the call, because the
// text case, the popup style and the flags are all chosen from them here.
void open_dialog(GsqtWork* w) {
    const bool in_battle = game_flow().mode == GAME_LOOP;
    w->text_case = text_case(w);
    const bool card = card_is_usable(0);
    int style;
    uint32_t flags;
    if (w->by_request) {
        style = w->notice_style ? 4 : 3;
        flags = card ? 0x191 : 0x111;
    } else {
        style = in_battle ? 1 : 2;
        flags = card ? 0x296 : 0x216;
    }
    gsqt_dialog_text(w->text_case, !gp_exchange_off(), w->daily_limit, w->text, int(sizeof w->text));
    if (notice_open(&w->dialog, style, flags, 10.0f)) {
        popup_set_text(&w->dialog, w->text);
        popup_set_priority(&w->dialog, kNoticePriority);
        log_print(14, "gsqt: the end dialog opens (style %d)\n", style);
    } else {
        log_print(2, "gsqt: the end notice could not be opened\n");
    }
    duck(0.5f);
    // The state moves on even when no popup opened. step_state then reads the null dialog as a
    // cancel, and back_to_idle restores the volume lowered just above.
    w->state = 2;
}

void back_to_idle(GsqtWork* w) {
    notice_close(&w->dialog);
    w->state = 1;
    duck(1.0f);
}

// The end of the play: the unspent points are exchanged and forfeited once per credit.
void exchange(GsqtWork* w) {
    // The flag lives in the task's work and is cleared only by gsqt_init. A second end in the same
    // task draws nothing, keeps total at 0 and goes straight to the stop signal.
    const bool first = !w->exchanged;
    w->exchanged = 1;
    int total = 0;
    // Emptied on every call so that pairs from an earlier draw can't be credited or shown again.
    for (MaterialPair& p : w->materials) p = {-1, 0};
    if (first) {
        total = material_draw(w->materials);
        // The balance has to be read before the forfeit below sets it to zero. A NaN, infinite or
        // non-positive balance is kept out of the bookkeeping.
        const float gp = pdata_get_game_points();
        if (std::isfinite(gp) && gp > 0) bookkeeping_add_forfeited_gp(gp);
        pdata_forfeit_game_points(0.0f);
    }
    if (total < 1 || gp_exchange_off()) {
        // The stop is signalled before returning to idle, while by_request still tells who asked;
        // the next idle step clears it.
        set_gsqt_stop(w->by_request);
        back_to_idle(w);
        return;
    }
    // The counters are changed in a local copy of the stats, so nothing reaches the player data
    // until pdata_set_stats.
    PlayerStats stats;
    pdata_get_stats(stats);
    for (const MaterialPair& p : w->materials)
        if (p.material >= 1 && p.count > 0) pdata_add_counter(p.material, p.count, stats);
    pdata_set_stats(stats);
    notice_close(&w->dialog);
    if (notice_open(&w->dialog, 5, 0x2001, 5.0f)) {
        popup_set_text_callback(&w->dialog, gsqt_material_text, reinterpret_cast<uintptr_t>(w));
        popup_set_priority(&w->dialog, kNoticePriority);
    }
    // With materials to show, the stop signal waits until state 6, after the player has read the
    // notice and it has closed.
    w->state = 5;
}

// Runs one step per frame. A confirmed end goes 1, 2, 3 and then either straight back to 1 or
// through 5 and 6; a refused one goes 1, 2, 4, 1. Only states 1 and 2 look at usable, so a
// confirmed end runs to its finish even though confirming sets a status bit that makes usable
// false.
void step_state(GsqtWork* w, bool usable) {
    GameFlowState& g = game_flow();
    switch (w->state) {
    case 0:
        w->state = 1;
        break;
    case 1: {
        // Refilled on every idle frame, so the countdown starts from the full 600 when the dialog
        // opens.
        w->countdown = kIdleCountdown;
        w->by_request = 0;
        // A requested notice goes before the button and the other requests, and is not opened
        // again once a stop has been confirmed.
        if (w->notice_request && !(g.flags & cflag::STOP_CONFIRMED) && usable) {
            w->by_request = 1;
            open_dialog(w);
        } else if (usable || w->by_request) {
            const bool touched = w->touch_enabled && scr_region_pressed(w->end_region);
            if (w->retry_request || w->select_request || touched) open_dialog(w);
        }
        break;
    }
    case 2: {
        // If the play leaves an eligible state while the question is up, for instance when a wipe
        // starts, the dialog is withdrawn as if it had been refused.
        if (!usable) {
            notice_close(&w->dialog);
            w->state = 4;
            break;
        }
        // One tick per whole second crossed with five seconds or less left.
        const int before = w->prev_countdown;
        // Rounding up makes the tick fall on the whole second: going from 301 to 300 changes 6 to
        // 5 and ticks, while 300 to 299 stays at 5. At zero both values stay equal, so the cue
        // stops.
        if (w->countdown <= 300 && (before + 59) / 60 != (w->countdown + 59) / 60) scr_se(kCueTick);
        const int result = w->dialog ? popup_get_result(&w->dialog) : 1;  // no notice: cancelled
        if (result == POPUP_ANSWER_OK || result == POPUP_ANSWER_YES) {
            w->state = 3;
            pdata_current().status |= 0x8;
            pdata_set_session_flag(false);
            g.flags |= cflag::STOP_CONFIRMED;
            // Counts toward the limit that eligibility compares, and only for a battle of the
            // limited play types; ending from a menu costs nothing.
            if (g.mode == GAME_LOOP && is_play_type_1_or_2()) save_slot_count_day_end();
        } else if (result == POPUP_ANSWER_NO) {
            // A timeout decides nothing here. It moves the popup's cursor, and the state keeps
            // waiting for a result.
            w->state = 4;
        } else if (popup_is_timed_out(&w->dialog)) {
            popup_set_cursor(&w->dialog, 4);
        }
        break;
    }
    case 3:
        // Waits for the question to close first, because exchange uses the same dialog pointer for
        // the materials notice.
        if (popup_is_closed(&w->dialog)) exchange(w);
        break;
    case 4:
        if (popup_is_closed(&w->dialog)) back_to_idle(w);
        break;
    case 5:
        // A materials notice that could not open counts as read.
        if (!w->dialog || popup_get_result(&w->dialog) == POPUP_ANSWER_OK)
            w->state = 6;
        else if (popup_is_timed_out(&w->dialog))
            popup_set_cursor(&w->dialog, 0);
        break;
    case 6:
        if (popup_is_closed(&w->dialog)) {
            set_gsqt_stop(w->by_request);
            back_to_idle(w);
        }
        break;
    default:
        break;
    }
}

// Animates the button from the touch region: set up at rest, loop while held, play the tail after
// release, then set up afresh. A press that is already down when the tail ends goes to step 1 and
// starts the loop again.
void step_button(GsqtWork* w) {
    AetObj** b = &w->button.obj;
    const bool held = w->end_region && (w->end_region->state & TOUCH_HELD);
    switch (w->button_step) {
    case 0:
        aet_obj_setup_table(&kButtonRow, &w->button, 1, 24.0f);
        w->button_step = 1;
        break;
    case 1:
        if (held) {
            aet_obj_set_segment_loop(b, "loop_st", "loop_st", "loop_st", "loop_end");
            if (*b) (*b)->flags |= AET_OBJ_LOOP;
            aet_obj_resume(b);
            w->button_step = 2;
        }
        break;
    case 2:
        if (!held) {
            aet_obj_set_segment(b, "loop_end", nullptr);
            if (*b) (*b)->flags &= ~AET_OBJ_LOOP;
            w->button_step = 3;
        }
        break;
    case 3:
        if (!*b || aet_obj_is_finished(b)) w->button_step = held ? 1 : 0;
        break;
    default:
        w->button_step = 0;
        break;
    }
    w->button.flags |= AET_SLOT_DRAW;
    if (!w->filter_ready) {
        aet_obj_setup_table(&kFilterRow, &w->filter, 1, 24.0f);
        w->filter_ready = 1;
    }
    // The grey cover hides only while touches are accepted. Since touch_enabled needs the idle
    // state, the cover is also drawn while a dialog is up.
    if (w->touch_enabled)
        w->filter.flags &= ~AET_SLOT_DRAW;
    else
        w->filter.flags |= AET_SLOT_DRAW;
}

void gsct_release(GsctWork* w) {
    notice_close(&w->notice);
}

}  // namespace


// The text is cut to fit cap and stays terminated. It is emptied first, so an unknown case leaves
// an empty string and not old text.
void gsqt_dialog_text(int c, bool exchange, int limit, char* out, int cap) {
    if (!out || cap <= 0) return;
    out[0] = 0;
    const char* lost = exchange ? kLostWith : kLostWithout;
    switch (c) {
    case 0:
        std::snprintf(out, size_t(cap), "%s%s\n%s※全国対戦中の強制終了は、１日１回です。%s", lost, kPenalty, kRedOpen,
                      kRedClose);
        break;
    case 1:
        std::snprintf(out, size_t(cap), "%s%s", lost, kPenalty);
        break;
    case 2:
        std::snprintf(out, size_t(cap), "%s%s", lost, kCustomise);
        break;
    case 3:
        std::snprintf(out, size_t(cap), "%s%s\n%s※全国対戦中の強制終了は、１日%d回です。%s", lost, kPenalty, kRedOpen,
                      limit, kRedClose);
        break;
    default:
        break;
    }
}

// Reads exactly three pairs, so the caller must pass at least that many. Pairs with a negative
// material or no count are skipped.
void gsqt_material_lines(const MaterialPair* pairs, char* out, int cap) {
    if (!out || cap <= 0) return;
    out[0] = 0;
    if (!pairs) return;
    size_t used = 0;
    for (int i = 0; i < 3; ++i) {
        if (pairs[i].material < 0 || pairs[i].count <= 0) continue;
        // Keeps the number within 1 to 34 before the name is looked up; 40, for example, prints
        // the name of 34.
        const int m = pairs[i].material < 1 ? 1 : pairs[i].material > 34 ? 34 : pairs[i].material;
        const int n = std::snprintf(out + used, size_t(cap) - used, "%s × %d\n", material_name(m), pairs[i].count);
        // snprintf returns the length it wanted, so a result that reaches the space left means the
        // line was cut. Stopping here keeps used below cap and the next size from wrapping round.
        if (n < 0 || used + size_t(n) >= size_t(cap)) break;
        used += size_t(n);
    }
}

// The value is the work pointer that exchange handed to the popup, so the work must outlive the
// notice. gsqt_exit closes the dialog for that reason before the task ends.
void gsqt_material_text(SprDraw* box, uintptr_t value) {
    const GsqtWork* w = reinterpret_cast<const GsqtWork*>(value);
    if (!w || !box) return;
    char text[512];
    gsqt_material_lines(w->materials, text, int(sizeof text));
    entry_txt_print(text, box);
}

// ---- GSQT task ----

void gsqt_init(void* p) {
    GsqtWork* w = static_cast<GsqtWork*>(p);
    std::memset(w, 0, sizeof *w);
    aet_obj_create_array(&w->button, 1);
    aet_obj_create_array(&w->filter, 1);
    touch_region_create(&w->end_region, GSQT_LAYOUT, "t_end");
    if (w->end_region) w->end_region->group = int32_t(GSQT_TOUCH_LAYER);
    w->state = 0;
    for (MaterialPair& m : w->materials) m = {-1, 0};
    w->daily_limit = game_settings_block().forced_ends_per_day;
    // A setting of zero means unlimited, not that no ends are allowed.
    w->no_limit = w->daily_limit == 0;
    w->countdown = kIdleCountdown;
}

void gsqt_update(void* p) {
    GsqtWork* w = static_cast<GsqtWork*>(p);
    // Kept before the step below so that state 2 can tell whether a whole second was crossed.
    w->prev_countdown = w->countdown;
    if (w->countdown > 0) w->countdown -= frame_steps();
    if (w->countdown < 0) w->countdown = 0;
    const Eligibility e = eligibility(w);
    const GameFlowState& g = game_flow();
    bool usable = e.eligible;
    if (pdata_current().status & kStatusBlocking) usable = false;
    if (wipe_active()) usable = false;
    // The touch layer matters only when idle. Switching it off while the dialog is up therefore
    // does not cancel the dialog.
    if (w->state == 1 && !touch_group_enabled(GSQT_TOUCH_LAYER)) usable = false;
    if (w->block_request) usable = false;
    if (g.flags & (cflag::PLAY_STOPPED | cflag::POINTS_OUT)) usable = false;
    // Stored for gsqt_request_notice, which may be called between updates and relies on this last
    // verdict.
    w->usable = usable;
    w->block_request = 0;
    // Must be settled before step_state and step_button, which read it for the touch test and the
    // grey cover.
    w->touch_enabled = usable && !e.disabled && w->state == 1;
    // The greyed button takes no hits, so a touch on it reaches whatever lies under it.
    if (w->end_region) {
        if (e.disabled) w->end_region->attr |= TOUCH_ATTR_NO_HITS;
        else w->end_region->attr &= ~uint32_t(TOUCH_ATTR_NO_HITS);
    }
    step_state(w, usable);
    step_button(w);
    aet_obj_update(w->button.obj);
    aet_obj_update(w->filter.obj);
    // Requests last for one update. One that arrives while a dialog is up is dropped here and not
    // kept for later.
    w->notice_request = w->retry_request = w->select_request = 0;
}

void gsqt_exit(void* p) {
    GsqtWork* w = static_cast<GsqtWork*>(p);
    if (w->dialog) {
        notice_close(&w->dialog);
        duck(1.0f);
    }
    touch_region_destroy(&w->end_region);
    aet_obj_free_array(&w->button, 1);
    aet_obj_free_array(&w->filter, 1);
}

void gsqt_draw(void* p) {
    GsqtWork* w = static_cast<GsqtWork*>(p);
    // From level 2 up the button and its cover are not drawn, though the update still runs and
    // requests still work.
    const int quiet = int(launch_block.quiet_level);
    if (quiet >= 2) return;
    aet_obj_draw_array(&w->button, 1);
    aet_obj_draw_array(&w->filter, 1);
}

TaskInfo* gsqt_open() {
    return screen_task_open(kTagGsqt, int(sizeof(GsqtWork)), 6, gsqt_init, gsqt_update, gsqt_exit, gsqt_draw, "gsqt", TASK_PROTECTED | TASK_RUN_PAUSED);
}

bool gsqt_close() { return screen_task_close(kTagGsqt, true); }

GsqtWork* gsqt_work() { return screen_work<GsqtWork>(kTagGsqt); }

// A new task counts as busy until its first update moves it from state 0 to 1. Without the task
// the answer is false.
bool gsqt_is_busy() {
    const GsqtWork* w = gsqt_work();
    return w && w->state != 1;
}

// Holds for the next update only, so a caller that wants the overlay blocked for longer must call
// this every frame. It also withdraws a question that is already open.
bool gsqt_hide_once() {
    GsqtWork* w = gsqt_work();
    if (!w) return false;
    w->block_request = 1;
    return true;
}

bool gsqt_request_notice(uint8_t style) {
    GsqtWork* w = gsqt_work();
    if (!w) return false;
    w->notice_request = 1;
    w->notice_style = style;
    // The request opens the dialog at once when the overlay is idle.
    if (w->state == 1 && w->usable && !(game_flow().flags & cflag::STOP_CONFIRMED)) {
        // Set before open_dialog, which reads it. The request flag stays up, but by the next
        // update the state is 2, so it does not open a second dialog.
        w->by_request = 1;
        open_dialog(w);
    }
    return true;
}

bool gsqt_request_from_retry() {
    GsqtWork* w = gsqt_work();
    if (!w) return false;
    w->retry_request = 1;
    return true;
}

bool gsqt_request_from_select() {
    GsqtWork* w = gsqt_work();
    if (!w) return false;
    w->select_request = 1;
    return true;
}

// ---- GSCT task ----

void gsct_init(void* p) {
    GsctWork* w = static_cast<GsctWork*>(p);
    std::memset(w, 0, sizeof *w);
    // Starting from the present value keeps the first update from taking the running countdown for
    // a raised one.
    w->last_countdown = pdata_get_continue_countdown();
    const uint32_t flags = card_is_usable(0) ? 0xA8 : 0x28;
    if (!notice_open(&w->notice, 0, flags, 20.0f)) log_print(2, "gsct: the continue notice could not be opened\n");
    duck(0.5f);
}

void gsct_update(void* p) {
    GsctWork* w = static_cast<GsctWork*>(p);
    PlayerData& pd = pdata_current();
    const int c = pdata_get_continue_countdown();
    w->touched = 0;
    // A countdown that went up was refilled, so the popup is set to match: 600 frames show as 10
    // seconds. Touches are ignored on that frame.
    if (c > w->last_countdown) {
        popup_set_countdown(&w->notice, float(c) / 60.0f);
    } else {
        w->touched = continue_touched();
    }
    w->last_countdown = c;
    switch (w->state) {
    case 0:
        // A notice that could not open counts as shown, so the countdown still runs.
        if (!w->notice || w->notice->state >= 1) {
            pd.per_play &= ~pdplay::CONTINUE_PENDING;
            w->state = 1;
        }
        break;
    case 1:
        if (c > 0) {
            const int result = popup_get_result(&w->notice);
            if (result == POPUP_ANSWER_GP) {
                const bool pay = credit_can_pay_purchase();
                const bool allowed = purchases_allowed();
                // The purchase is only requested here. State 2 waits for the player-data code to
                // confirm it.
                if (pay && allowed) {
                    pd.play_request |= 0x2;
                    w->state = 2;
                    w->timer = 30;
                    scr_se(kCueBought);
                } else {
                    // Puts the answered notice back to its open, unanswered state so that the
                    // player can choose again while the countdown goes on.
                    PopupWindow* n = w->notice;
                    n->result = -1;
                    n->flags &= ~POPUP_W_ANSWERED;
                    n->state = 1;
                    scr_se(kCueRefused);
                }
            } else if (result < 0 && w->touched) {
                // A touch without an answer hurries the countdown. The value is read again because
                // c was taken before the change.
                if (pdata_continue_hurry())
                    popup_set_countdown(&w->notice, float(pdata_get_continue_countdown()) / 60.0f);
            }
        } else {
            w->state = 3;
            notice_close(&w->notice);
        }
        // The state is tested again because the code above may just have left state 1; the pending
        // bit must not be raised on that frame.
        if (w->state == 1 && pdata_get_continue_state() != -1) pd.per_play |= pdplay::CONTINUE_PENDING;
        break;
    case 2:
        if (w->timer > 0) w->timer -= frame_steps();
        // The order matters: confirmation is not asked for until the notice has closed.
        if (popup_is_closed(&w->notice) && pdata_continue_confirm()) {
            notice_close(&w->notice);
            w->state = 3;
        }
        break;
    case 3:
        // The task stays in this state, clearing the bit, until gsct_follow_continue closes it.
        if (popup_is_closed(&w->notice)) pd.per_play &= ~pdplay::CONTINUE_PENDING;
        break;
    default:
        break;
    }
}

void gsct_exit(void* p) {
    GsctWork* w = static_cast<GsctWork*>(p);
    gsct_release(w);
    duck(1.0f);
}

TaskInfo* gsct_open() {
    return screen_task_open(kTagGsct, int(sizeof(GsctWork)), 6, gsct_init, gsct_update, gsct_exit, nullptr, "gsct");
}

void gsct_close() { screen_task_close(kTagGsct, false); }

void gsct_follow_continue(bool open) {
    if (open)
        gsct_open();
    else
        gsct_close();
}

GsctWork* gsct_work() { return screen_work<GsctWork>(kTagGsct); }
