// The system-mode manager: the mode table, the per-frame switch, the error check
// and the mode conditions.
#include "core/sysmode.h"

#include <cstdlib>


#include <cstring>

#include "base/log.h"
#include "core/cardrecovery.h"
#include "base/debugflags.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "core/gamemode.h"
#include "base/heap.h"
#include "core/launch.h"
#include "core/startcheck.h"
#include "base/task.h"
#include "input/input.h"
#include "kulib/sysdata.h"
#include "platform/board.h"
#include "platform/clock.h"
#include "platform/script.h"
#include "render/screen.h"
#include "render/txt.h"
#include "ui2d/aet.h"
#include "ui2d/spr.h"

// Runs the machine's operating modes as one task. Each frame mode_manager_update enters a
// requested mode, runs its update and, once a mode is asked for, the exit; the new mode is entered
// on the next frame. The mode functions do not switch by themselves: they write request, or
// deferred with a frame count, into the shared g_state. Questions to other systems go mostly
// through sysmode_call, which a hook can answer in place of the defaults. system_error_check runs
// after the update and can override its request.
void sysmode_open_screens_mmgp();   // sysmode_screens.cpp
void mmsw_open();
void mmrt_open();
void mmnw_open();
void mmie_open();
extern const uint32_t TAG_MMSW, TAG_MMRT, TAG_MMNW, TAG_MMIE;

namespace {

SystemModeState g_state;
SmHook g_hook = nullptr;
int g_mode_frames = 0;          // frames the current mode has run (stand-in timing)
bool g_attract_asked = false;   // attract_requested marked the state
uint64_t g_attract_clock_us = 0;

// Looked up by mode number, so the order must follow the SM_ values. Modes 9 and 10 share a name,
// as do 12 and 16, so a name alone does not identify a mode.
const char* const kModeNames[SM_COUNT] = {
    "boot", "startup notice", "after game", "idle", "attract", "attract id", "attract movie",
    "card entry", "game", "closed", "closed", "card recovery", "unused", "test menu",
    "error screen", "debug menu", "unused", "matching view"};

void request(SystemModeState* s, int mode) { s->request = mode; }
void close_children() { close_current_child_tasks(); }
int variant() { return sysmode_call(SMQ_CABINET_VARIANT); }
int startup_mode() { return sysmode_call(SMQ_STARTUP_MODE); }
void overlay_item(int item, int style) { sysmode_call(SM_OVERLAY_ITEM, item, style); }

bool manager_has_children() {
    TaskInfo* t = find_task(SYSMODE_TASK_ID);
    return t && t->first_child;
}

// ---- mode 0: boot ----
void boot_update(SystemModeState* s) {
    sysmode_call(SM_OVERLAY_HOLD);
    // Boot lasts while the check task is alive, so boot_enter has to open it before this first
    // runs; otherwise the first update would already leave the mode.
    if (task_is_alive(STARTCHECK_TASK_ID)) return;
    int sm = startup_mode();
    if (sm == 2) request(s, SM_CLOSED_10);
    else if (sm == 3) request(s, SM_CLOSED_9);
    else if (variant() == 0 && !s->notice_shown) request(s, SM_NOTICE);
    else request(s, SM_IDLE);
}
void close_exit(SystemModeState*) { close_children(); }
void boot_enter(SystemModeState* s) {
    startup_check_open();
    s->countdown = 1;
    s->update = boot_update;
    s->exit = close_exit;
}

// ---- mode 1: start-up notice ----
void notice_update(SystemModeState* s) {
    sysmode_call(SM_OVERLAY_HOLD);
    if (view_wanted_now()) request(s, SM_NET_VIEW);
    else if (s->countdown <= 0) request(s, startup_mode() == 3 ? SM_CLOSED_9 : SM_IDLE);
}
void notice_exit(SystemModeState* s) {
    // Only a notice that ran its full time counts as shown. If the matching view or an error cuts
    // it short, the flag stays 0 and the test menu or error screen can lead back to it.
    if (s->countdown <= 0) s->notice_shown = 1;
    close_children();
}
void notice_enter(SystemModeState* s) {
    // The count is lowered before each update, the first one included: at 60 frames per second it
    // starts at 600 and reaches 0 for the 600th update.
    s->countdown = int(10.0f * nominal_fps);
    mmsw_open();
    s->update = notice_update;
    s->exit = notice_exit;
}

// ---- mode 2: after-game screen ----
void after_game_update(SystemModeState* s) {
    overlay_item(8, 2);
    if (can_start_game()) request(s, SM_GAME);
    else if (view_wanted_now()) request(s, SM_NET_VIEW);
    else if (!tagged_task_alive(TAG_MMRT) || sysmode_call(SMQ_AFTER_GAME_SKIP)) request(s, SM_ATTRACT);
}
void after_game_enter(SystemModeState* s) {
    mmrt_open();
    s->update = after_game_update;
    s->exit = close_exit;
}

// ---- mode 3: idle ----
void idle_update(SystemModeState* s) {
    overlay_item(8, 2);
    // The order is the priority: a card or touch beats a game start, and attract comes last. The
    // attract button is not asked about when the overlay already reports idle.
    if (card_entry_wanted()) request(s, SM_CARD_ENTRY);
    else if (can_start_game()) request(s, SM_GAME);
    else if (recovery_keys()) request(s, SM_CARD_RECOVERY);
    else if (view_wanted_now()) request(s, SM_NET_VIEW);
    else if (sysmode_call(SMQ_ID_OVERLAY_IDLE) || attract_requested()) request(s, SM_ATTRACT);
}
void idle_exit(SystemModeState*) {
    sysmode_call(SM_NET_CLEAR_PENDING_MATCH);
    close_children();
}
void idle_enter(SystemModeState* s) {
    sysmode_call(SM_OVERLAY_DISPLAY_MODE, 1);
    sysmode_call(SM_ID_OVERLAY_OPEN, SM_IDLE);
    sysmode_call(SM_NET_RESET_MATCH_SLOT);
    s->update = idle_update;
    s->exit = idle_exit;
}

// ---- modes 4..6: attract ----
void attract_exit(SystemModeState*) {
    close_children();
    uint64_t now = plat_usec();
    uint64_t secs = (now - g_attract_clock_us) / 1000000u;
    // The clock moves on by the whole seconds reported, not to now, so fractions are not lost:
    // 12.7 s reports 12 and leaves 0.7 s for the next exit.
    g_attract_clock_us += secs * 1000000u;
    sysmode_call(SM_BOOKKEEP_ATTRACT_TIME, secs > 0x7FFFFFFF ? 0x7FFFFFFF : int(secs));
}
// The checks modes 5 and 6 share with idle; true when a request was made.
bool attract_common(SystemModeState* s) {
    if (s->deferred != -1) return false;
    if (card_entry_wanted()) request(s, SM_CARD_ENTRY);
    else if (can_start_game()) request(s, SM_GAME);
    else if (network_match_accept()) request(s, SM_IDLE);
    else if (recovery_keys()) request(s, SM_CARD_RECOVERY);
    else if (view_wanted_now()) request(s, SM_NET_VIEW);
    else return false;
    return true;
}
void attract_update(SystemModeState* s) {
    overlay_item(8, 2);
    if (s->deferred != -1) return;
    if (card_entry_wanted()) {
        request(s, SM_CARD_ENTRY);
    } else if (can_start_game()) {
        s->deferred = SM_GAME;
        // mode_manager_update counts this down from the same frame on, so the game request is
        // raised at the end of the 15th frame and the game entered on the 16th.
        s->defer_frames = 15;
        sysmode_call(SM_ATTRACT_STOP);
    } else if (network_match_accept()) {
        s->deferred = SM_IDLE;
        s->defer_frames = 15;
        sysmode_call(SM_ATTRACT_STOP);
    } else if (recovery_keys()) {
        request(s, SM_CARD_RECOVERY);
    } else if (view_wanted_now()) {
        request(s, SM_NET_VIEW);
    } else if (sysmode_call(SMQ_ATTRACT_DONE) || attract_requested()) {
        // A step that is a multiple of 5 ends the round in idle. Other steps go to another attract
        // page if the answer is 2, and to the ID mode if not; steps 1 to 4 thus stay in the loop
        // and step 5 leaves it.
        int step = s->attract_step;
        if (step % 5 != 0) request(s, sysmode_call(SMQ_ATTRACT_PAGE, step) == 2 ? SM_ATTRACT : SM_ATTRACT_ID);
        else request(s, SM_IDLE);
    }
}
void attract_enter(SystemModeState* s) {
    s->countdown = 1000;
    int pages = sysmode_call(SM_ATTRACT_ADVANCE, s->attract_step);
    if (pages > 0) s->attract_step = uint8_t(s->attract_step + pages);
    s->update = attract_update;
    s->exit = attract_exit;
}
void attract_id_update(SystemModeState* s) {
    overlay_item(8, 2);
    if (attract_common(s)) return;
    if (sysmode_call(SMQ_ID_OVERLAY_IDLE) || attract_requested()) request(s, SM_ATTRACT_MOVIE);
}
void attract_id_enter(SystemModeState* s) {
    sysmode_call(SM_ID_OVERLAY_OPEN, SM_ATTRACT_ID);
    s->update = attract_id_update;
    s->exit = attract_exit;
}
void attract_movie_update(SystemModeState* s) {
    overlay_item(8, 2);
    if (attract_common(s)) return;
    if (!tagged_task_alive(TAG_MMNW) || attract_requested()) request(s, SM_ATTRACT);
}
void attract_movie_enter(SystemModeState* s) {
    mmnw_open();
    s->update = attract_movie_update;
    // Unlike modes 4 and 5, this one leaves through close_exit, so it reports no attract time
    // itself.
    s->exit = close_exit;
}

// ---- mode 7: card entry ----
void card_entry_update(SystemModeState* s) {
    overlay_item(10, 7);
    // A game that can start now does not wait for the entry screen's result. Result 1 leads to the
    // game, 2 back to idle, and other values keep the mode running.
    if (can_start_game()) {
        request(s, SM_GAME);
        return;
    }
    int r = sysmode_call(SMQ_ENTRY_RESULT);
    if (r == 1) request(s, SM_GAME);
    else if (r == 2) request(s, SM_IDLE);
}
void card_entry_enter(SystemModeState* s) {
    sysmode_call(SM_OPEN_CARD_ENTRY);
    s->update = card_entry_update;
    s->exit = close_exit;
}

// ---- mode 8: game ----
void game_update(SystemModeState* s) {
    if (!game_task_is_running()) request(s, variant() == 1 ? SM_AFTER_GAME : SM_IDLE);
}
// No exit is installed, so leaving the game closes no children from here. Clearing attract_step
// makes the next attract round count from the start.
void game_enter(SystemModeState* s) {
    close_children();
    game_task_open();
    s->attract_step = 0;
    s->update = game_update;
}

// ---- modes 9, 10: closed ----
void closed_enter(SystemModeState*) { close_children(); }

// ---- mode 11: card recovery ----
void recovery_update(SystemModeState* s) {
    if (!mmcr_alive()) request(s, SM_IDLE);
}
void recovery_enter(SystemModeState* s) {
    sysmode_call(SM_OVERLAY_DISPLAY_MODE, 0);
    mmcr_open();
    s->update = recovery_update;
    s->exit = close_exit;
}

// ---- mode 12 ----
void unused12_update(SystemModeState* s) {
    if (!manager_has_children()) request(s, SM_IDLE);
}
void unused12_enter(SystemModeState* s) { s->update = unused12_update; }

// ---- mode 13: test menu ----
void test_menu_update(SystemModeState* s) {
    if (task_is_alive(TEST_MENU_TASK_ID)) return;
    // The notice is tested before start-up mode 3, the reverse of boot; notice_update then goes to
    // SM_CLOSED_9 itself when its time is up.
    if (variant() == 0 && !s->notice_shown) request(s, SM_NOTICE);
    else if (startup_mode() == 3) request(s, SM_CLOSED_9);
    else request(s, SM_IDLE);
}
void test_menu_enter(SystemModeState* s) {
    sysmode_call(SM_OVERLAY_DISPLAY_MODE, 0);
    sysmode_call(SM_OPEN_TEST_MENU);
    s->update = test_menu_update;
}

// ---- mode 14: error screen ----
void error_update(SystemModeState* s) {
    if (tagged_task_alive(TAG_MMIE)) return;
    request(s, (variant() != 0 || s->notice_shown) ? SM_IDLE : SM_NOTICE);
}
void error_exit(SystemModeState* s) {
    // The code must be cleared before the next mode runs, or system_error_check would find it
    // there and ask for the error screen again.
    launch_block.error_code = 0;
    launch_block.error_detail = 0;
    sysmode_call(SM_IO_STATUS_CLEAR);
    sysmode_call(SM_SERVICE_ERROR_CLEAR);
    s->error_after_credit = 0;
    close_children();
}
void error_enter(SystemModeState* s) {
    sysmode_call(SM_OVERLAY_DISPLAY_MODE, 0);
    mmie_open();
    s->update = error_update;
    s->exit = error_exit;
}

// ---- mode 15: debug menu ----
void debug_menu_update(SystemModeState* s) {
    if (!task_is_alive(DEBUG_MENU_TASK_ID)) request(s, SM_IDLE);
}
void debug_menu_enter(SystemModeState* s) {
    sysmode_call(SM_OVERLAY_DISPLAY_MODE, 0);
    sysmode_call(SM_OPEN_DEBUG_MENU);
    s->update = debug_menu_update;
}

// ---- mode 16 ----
void unused16_update(SystemModeState* s) {
    overlay_item(8, 2);
    if (s->countdown <= 0 || !manager_has_children()) request(s, SM_IDLE);
}
void unused16_enter(SystemModeState* s) {
    s->countdown = int(60.0f * nominal_fps);
    s->update = unused16_update;
    s->exit = close_exit;
}

// ---- mode 17: matching-server view ----
void net_view_update(SystemModeState* s) {
    if (sysmode_call(SMQ_NET_VIEW_DONE)) request(s, SM_IDLE);
}
void net_view_enter(SystemModeState* s) {
    sysmode_call(SM_OVERLAY_DISPLAY_MODE, 0);
    sysmode_call(SM_OPEN_NET_VIEW);
    s->update = net_view_update;
    s->exit = close_exit;
}

// One row per mode, found by mode number, so the rows must keep the order of the SM_ values.
struct ModeRow {
    SysModeFn enter, update, exit, draw;
};
// Only the enter column is read; each enter installs its own update and exit.
const ModeRow kModes[SM_COUNT] = {
    {boot_enter, boot_update, close_exit, nullptr},
    {notice_enter, notice_update, notice_exit, nullptr},
    {after_game_enter, after_game_update, close_exit, nullptr},
    {idle_enter, idle_update, idle_exit, nullptr},
    {attract_enter, attract_update, attract_exit, nullptr},
    {attract_id_enter, attract_id_update, attract_exit, nullptr},
    {attract_movie_enter, attract_movie_update, close_exit, nullptr},
    {card_entry_enter, card_entry_update, close_exit, nullptr},
    {game_enter, game_update, nullptr, nullptr},
    {closed_enter, nullptr, nullptr, nullptr},
    {closed_enter, nullptr, nullptr, nullptr},
    {recovery_enter, recovery_update, close_exit, nullptr},
    {unused12_enter, unused12_update, nullptr, nullptr},
    {test_menu_enter, test_menu_update, nullptr, nullptr},
    {error_enter, error_update, error_exit, nullptr},
    {debug_menu_enter, debug_menu_update, nullptr, nullptr},
    {unused16_enter, unused16_update, close_exit, nullptr},
    {net_view_enter, net_view_update, close_exit, nullptr},
};

// The card task's entry bit and the save slot's mode byte follow the mode.
void apply_mode_marks(int mode) {
    // Card entry and game leave the entry bit alone: coming from idle it stays 1 while the slot
    // mode drops to 0. Modes not listed, attract among them, change neither.
    switch (mode) {
    case SM_IDLE:
        sysmode_call(SM_CARD_ENTRY_BIT, 1);
        sysmode_call(SM_SAVE_SLOT_MODE, 1);
        break;
    case SM_BOOT: case SM_NOTICE: case SM_CLOSED_9: case SM_CLOSED_10: case SM_ERROR: case SM_DEBUG_MENU:
        sysmode_call(SM_CARD_ENTRY_BIT, 0);
        sysmode_call(SM_SAVE_SLOT_MODE, 0);
        break;
    case SM_CARD_ENTRY: case SM_GAME:
        sysmode_call(SM_SAVE_SLOT_MODE, 0);
        break;
    default:
        break;
    }
}

void set_error_code(int code) {
    // The first code is kept, so a later fault found here cannot hide the one that came before it.
    if (launch_block.error_code == 0) launch_block.error_code = code;
}
void end_credit() { game_flow().flags |= 1u << 12; }

}  // namespace

SystemModeState& sysmode_state() { return g_state; }
int sysmode_mode() { return sysmode_state().mode; }

const char* sysmode_name(int mode) { return (mode >= 0 && mode < SM_COUNT) ? kModeNames[mode] : "?"; }

void sysmode_set_hook(SmHook hook) { g_hook = hook; }

int sysmode_standin_frames() {
    static const int frames = [] {
        const char* s = std::getenv("QVD_TEST_STANDIN_FRAMES");
        long n = s ? std::strtol(s, nullptr, 10) : 0;
        return n >= 1 && n <= 3600 ? int(n) : SYSMODE_STANDIN_FRAMES;
    }();
    return frames;
}

// Answers when no hook is set. g_mode_frames rises after each update, so a limit of 60 is first
// met on the 61st update of a mode; card entry then gets 2 and falls back to idle.
int sysmode_default_answer(int op, int a, int b) {
    switch (op) {
    case SMQ_CLOSING_ALLOWS_PLAY: return 1;
    case SMQ_CABINET_VARIANT: return cabinet_variant_from_region(board_settings().region);
    case SMQ_IO_STATUS: return input_started() ? io_board_status() : 0;
    case SM_ATTRACT_ADVANCE: return 1;
    case SMQ_ATTRACT_DONE:
    case SMQ_ID_OVERLAY_IDLE:
    case SMQ_LAYOUT_ANIM_DONE:
        return g_mode_frames >= sysmode_standin_frames();
    case SMQ_MOVIE_PLAYING: return g_mode_frames < sysmode_standin_frames();
    case SMQ_ENTRY_RESULT: return g_mode_frames >= sysmode_standin_frames() ? 2 : 0;
    case SMQ_NET_VIEW_DONE: return 1;
    case SMQ_ATTRACT_SOUND: return 1;
    case SM_SPRITE_BANK:
        if (b) spr_load_bank(a);
        else spr_free_bank(a);
        return 0;
    case SM_LAYOUT_BANK:
        if (b) aet_load_bank(a);
        else aet_free_bank(a);
        return 0;
    default: return 0;
    }
}

int sysmode_call(int op, int a, int b) { return g_hook ? g_hook(op, a, b) : sysmode_default_answer(op, a, b); }

void screen_draw_text(int x, int y, const char* text) {
    if (!text) return;
    txt_reset(10);
    txt_set_size(12, 12);
    // A negative x centres the text on half the screen width. The flag is cleared after printing
    // so that it does not carry over to later text.
    txt_locate(x < 0 ? screen_width() / 2 : float(x), float(y));
    if (x < 0) txt_set_flags(TXT_CENTRE);
    txt_print(text);
    txt_set_flags(0);
}

// Tagged tasks share one tid and differ by uid, which holds the tag; tagged_task_alive relies on
// both. Returns null when no task record is free, so callers must test the result.
TaskInfo* open_tagged_task(uint32_t tag, int priority, int work_size) {
    TaskInfo* t = open_task(work_size, TASK_TID_TAGGED, int32_t(tag), priority);
    if (!t) {
        log_print(11, "sysmode: no free task record for a screen\n");
        return nullptr;
    }
    t->flags |= TASK_SCREEN;
    return t;
}

// A task that is already closing counts as gone, so a mode can move on while it shuts down.
bool tagged_task_alive(uint32_t tag) {
    TaskInfo* t = find_task_by_uid(int32_t(tag));
    return t && t->tid == TASK_TID_TAGGED && !(t->flags & TASK_CLOSING);
}

// ---- the manager task ----
void mode_manager_open() {
    TaskInfo* t = open_task(0, SYSMODE_TASK_ID, SYSMODE_TASK_ID, 1);
    if (!t) {
        log_print(11, "sysmode: no free task record for the manager\n");
        return;
    }
    t->work = &g_state;
    t->init = mode_manager_init;
    t->update = mode_manager_update;
    t->exit = mode_manager_exit;
    t->draw = mode_manager_draw;
    t->flags |= TASK_RUN_PAUSED;
    sysmode_open_screens_mmgp();
    sysmode_call(SM_OPEN_SIDE_TASKS);
}

void mode_manager_init(void*) {
    std::memset(&g_state, 0, sizeof g_state);
    // The first mode is set as a request too, so that the first update enters it in the usual way.
    g_state.mode = g_state.request = launch_block.test_mode > 0 ? SM_TEST_MENU : SM_BOOT;
    // The memset left 0 here, which is a valid mode number; without the -1 the first update would
    // turn it into a request for boot.
    g_state.deferred = -1;
    g_state.defer_frames = 0;
    g_state.error_after_credit = 0;
    g_mode_frames = 0;
    g_attract_asked = false;
    g_attract_clock_us = plat_usec();
}

void mode_manager_update(void*) {
    SystemModeState* s = &g_state;
    if (s->request != -1) {
        int next = s->request;
        if (next < 0 || next >= SM_COUNT) {
            log_print(11, "sysmode: request for mode %d ignored\n", next);
            s->request = -1;
        } else {
            s->mode = next;
            s->request = -1;
            s->enter = kModes[next].enter;
            // Cleared before enter runs, so that a mode which installs no update or exit does not
            // inherit the last mode's.
            s->update = s->exit = s->draw = nullptr;
            g_mode_frames = 0;
            g_attract_asked = false;
            log_print(12, "system mode %d (%s)\n", next, sysmode_name(next));
            plat_script_mode_entered(sysmode_name(next), false);
            apply_mode_marks(next);
            if (s->enter) s->enter(s);
        }
    }
    if (s->countdown > 0) --s->countdown;
    if (s->update) s->update(s);
    ++g_mode_frames;
    if (s->defer_frames > 0) --s->defer_frames;
    if (s->deferred != -1 && s->defer_frames <= 0) {
        s->request = s->deferred;
        s->deferred = -1;
    }
    // An error wins over a request made in this frame. The request stays set after the exit has
    // run, and the next frame enters it.
    if (system_error_check()) s->request = SM_ERROR;
    else if (s->request == -1) return;
    if (s->exit) s->exit(s);
    // s->mode still names the mode being left, so the second value is 1 only when the game follows
    // card entry.
    if (s->request == SM_GAME) sysmode_call(SM_SOUND_PREV_CARD_ENTRY, s->mode == SM_CARD_ENTRY);
}

void mode_manager_exit(void*) { startup_free_resident_objsets(); }

void mode_manager_draw(void*) {
    if (g_state.draw) g_state.draw(&g_state);
}

bool system_error_check() {
    SystemModeState* s = &g_state;
    // These two modes are exempt; otherwise the code still set would end the error screen in the
    // very frame it opened.
    if (s->mode == SM_ERROR || s->mode == SM_TEST_MENU) return false;
    const bool game = s->mode == SM_GAME;
    const int code = launch_block.error_code;
    if (code == 0) {
        int st = sysmode_call(SMQ_IO_STATUS);
        if (st == 0) return false;
        // Status -104 gives code 16, and -108 to -105 give 17. During a game only the mark is set
        // and no code is stored; the status is asked for again each frame, so if it persists the
        // screen comes up once the game mode is left.
        if ((st >= -108 && st <= -105) || st == -104) {
            s->error_after_credit = 1;
            if (game) return false;
            set_error_code(st == -104 ? 16 : 17);
            return true;
        }
        if (game) {
            end_credit();
            return false;
        }
        set_error_code(15);
        return true;
    }
    // These codes let a running game finish: the flag is raised on each frame, and the error
    // screen follows when the mode is no longer SM_GAME. Code 21 waits as well but does not raise
    // the flag; the remaining codes break in at once.
    if (code == 13 || code == 14 || code == 22) {
        if (!game) return true;
        end_credit();
        return false;
    }
    if (code == 21) {
        if (!game) return true;
        s->error_after_credit = 1;
        return false;
    }
    return true;
}

bool can_start_game() {
    if (sysmode_call(SMQ_OVERLAY_BLOCKING)) return false;
    uint32_t state = uint32_t(sysmode_call(SMQ_PLAYER_STATE));
    uint32_t status = uint32_t(sysmode_call(SMQ_PLAYER_STATUS));
    // State must be nonzero with bit 6 clear, and status must have bit 12 clear: state 0x01 with
    // status 0 passes, state 0x41 does not.
    return state != 0 && !(state & 0x40u) && !(status & 0x1000u);
}

bool card_entry_wanted() {
    if (!sysmode_call(SMQ_CLOSING_ALLOWS_PLAY) || sysmode_call(SMQ_POPUP_OPEN)) return false;
    return sysmode_call(SMQ_CARD_PRESENT) || sysmode_call(SMQ_TOUCH);
}

bool attract_requested() {
    if (g_state.deferred != -1) return false;
    if (!sysmode_call(SMQ_ATTRACT_BUTTON)) return false;
    g_attract_asked = true;
    return true;
}

// This is more than a test: an offer is accepted at once and the attract round reset, so call it
// only where the result is acted on.
bool network_match_accept() {
    if (g_state.deferred != -1) return false;
    if (sysmode_call(SMQ_NET_MATCH_OFFER) != 1) return false;
    sysmode_call(SM_NET_ACCEPT_MATCH);
    g_state.attract_step = 0;
    return true;
}

// Bit 5 of app_ctrl_flags gates the question; while it is clear, SMQ_VIEW_WANTED is not asked.
bool view_wanted_now() { return (app_ctrl_flags & 0x20u) && sysmode_call(SMQ_VIEW_WANTED); }

bool recovery_keys() { return !sysmode_call(SMQ_OVERLAY_BLOCKING) && sysmode_call(SMQ_RECOVERY_KEYS); }
