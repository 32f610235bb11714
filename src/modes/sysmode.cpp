// The system-mode manager: the mode table, the per-frame switch, the error check
// and the mode conditions.
#include "modes/sysmode.h"

#include <cstring>

#include "attract/adv.h"
#include "attract/rank_cache.h"
#include "base/debugflags.h"
#include "base/log.h"
#include "base/task.h"
#include "card/card_services.h"
#include "card/backup.h"
#include "card/bookkeep.h"
#include "card/cardbuild.h"
#include "card/cardtask.h"
#include "card/gamepoints.h"
#include "card/opsetting.h"
#include "card/pdata.h"
#include "core/battlesetup.h"
#include "modes/cardrecovery.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "modes/gamemode.h"
#include "core/inputbanks.h"
#include "core/launch.h"
#include "modes/startcheck.h"
#include "testmenu/net_view.h"
#include "testmenu/net_view_links.h"
#include "hud/closing_notice.h"
#include "hud/logo.h"
#include "hud/overlay_info.h"
#include "hud/popup.h"
#include "ui2d/touch_panel.h"
#include "input/input.h"
#include "input/pad_state.h"
#include "kulib/sysdata.h"
#include "netservice/nickname.h"
#include "platform/board.h"
#include "platform/script.h"
#include "render/screen.h"
#include "ui2d/txt.h"
#include "screens/entry/card_entry.h"
#include "testmenu/dbg_menu.h"
#include "testmenu/testmenu.h"

void sysmode_open_screens_mmgp();   // sysmode_screens.cpp
void mmsw_open();
void mmrt_open();
void mmnw_open();
void mmie_open();
extern const uint32_t TAG_MMSW, TAG_MMRT, TAG_MMNW, TAG_MMIE;

namespace {

bool g_attract_asked = false;   // attract_requested marked the state
bool g_hold_after_boot = false;  // sysmode_hold_after_boot

// Indexed by mode number like kModes, so a new mode needs its entry at the same position in both
// tables.
const char* const kModeNames[SM_COUNT] = {
    "boot", "startup notice", "after game", "idle", "attract", "attract id", "attract movie",
    "card entry", "game", "closed", "closed", "card recovery", "unused", "test menu",
    "error screen", "debug menu", "unused", "matching view"};

// Only notes the wish. mode_manager_update runs the current mode's exit at the end of the same
// frame and enters the new mode on the next one. A second request in the same frame replaces the
// first.
void request(SystemModeState* s, int mode) { s->request = mode; }
void close_children() { close_current_child_tasks(); }
int variant() { return cabinet_variant_from_region(board_settings().region); }
int startup_mode() { return operator_settings().startup_mode; }

// ---- what the modes ask of the subsystems around them ----
// The overlay keeps no request rows for items and styles: the modes' item requests have
// nothing to reach, so the screens show the overlay as its own update decides.
void overlay_item(int, int) {}
// The card task's entry bit follows the idle mode; the save slot's mode byte too (idle
// also forgets the slot's current record).
void card_entry_bit(bool on) { card_task_set_entry(on); }
void save_slot_mode(int mode) {
    // Mode 1 passes -1 and so drops the current record; any other mode hands back the index the
    // slot already has.
    save_slot_set_mode(uint8_t(mode), mode == 1 ? -1 : save_slot_record_index());
}
bool card_present() { return (card_task_flags() & cardflag::ACCEPTED_ANY) != 0; }
bool touched() { return tpdev_get_status() != 0; }
bool popup_window_open() { return popup_window_count() > 0; }
// The network task keeps no match offers (matches come from the lobby): nothing waits to
// be accepted, reset or dropped.
bool match_offer_waits() { return false; }
// Reads the first input bank, which may be missing; then the button counts as not pressed.
bool attract_button() {
    const GameInput* first = game_input_bank(0);
    return first && (first->trigger & 0x100u);
}
void open_side_tasks() {
    rkpl_task_open();   // the ranking fetch
    nickname_task_open();
}

// Looks the manager up by its task id, so it also answers false when the manager is not open.
bool manager_has_children() {
    TaskInfo* t = find_task(SYSMODE_TASK_ID);
    return t && t->first_child;
}

// ---- mode 0: boot ----
void boot_update(SystemModeState* s) {
    info_overlay_touch();
    // The boot mode lasts as long as the check's task. A check that never opened ends it at once.
    if (task_is_alive(STARTCHECK_TASK_ID)) return;
    if (g_hold_after_boot) {
        // The hold is tested on every frame, so this flag keeps the message to a single log line.
        static bool told = false;
        if (!told) log_print(12, "system mode: held after the boot check\n");
        told = true;
        return;
    }
    // The order matters: startup modes 2 and 3 go to their closed screens even with a test battle
    // pending, and a test battle in turn passes over the notice.
    int sm = startup_mode();
    if (sm == 2) request(s, SM_CLOSED_10);
    else if (sm == 3) request(s, SM_CLOSED_9);
    else if (setup_test_battle_pending()) request(s, SM_GAME);  // a test battle's run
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
    info_overlay_touch();
    // The view comes before the countdown, so it can cut the notice short.
    if (view_wanted_now()) request(s, SM_NET_VIEW);
    else if (s->countdown <= 0) request(s, startup_mode() == 3 ? SM_CLOSED_9 : SM_IDLE);
}
void notice_exit(SystemModeState* s) {
    // The notice counts as shown only when its time ran out. If an error or the view cuts it off,
    // notice_shown stays 0, and the error screen or the test menu leads back to it on a variant 0
    // cabinet.
    if (s->countdown <= 0) s->notice_shown = 1;
    close_children();
}
void notice_enter(SystemModeState* s) {
    // Ten seconds in frames, 600 at 60 frames a second. The manager does the counting.
    s->countdown = int(10.0f * nominal_fps);
    mmsw_open();
    s->update = notice_update;
    s->exit = notice_exit;
}

// ---- mode 2: after-game screen ----
void after_game_update(SystemModeState* s) {
    overlay_item(8, 2);
    // A player who can start goes first. Otherwise the screen ends when its task has closed or the
    // skip bit is set, and attract follows.
    if (can_start_game()) request(s, SM_GAME);
    else if (view_wanted_now()) request(s, SM_NET_VIEW);
    else if (!tagged_task_alive(TAG_MMRT) || (game_point_state().state & GP_STATE_AFTER_GAME_SKIP))
        request(s, SM_ATTRACT);
}
void after_game_enter(SystemModeState* s) {
    mmrt_open();
    s->update = after_game_update;
    s->exit = close_exit;
}

// ---- mode 3: idle ----
void idle_update(SystemModeState* s) {
    overlay_item(8, 2);
    // The order is the priority. Card entry is tried before a direct game start, and the logo's
    // end counts only when nothing else wants the screen.
    if (card_entry_wanted()) request(s, SM_CARD_ENTRY);
    else if (can_start_game()) request(s, SM_GAME);
    else if (recovery_keys()) request(s, SM_CARD_RECOVERY);
    else if (view_wanted_now()) request(s, SM_NET_VIEW);
    else if (logo_is_done() || attract_requested()) request(s, SM_ATTRACT);
}
void idle_exit(SystemModeState*) { close_children(); }
void idle_enter(SystemModeState* s) {
    info_overlay_get(1);
    logo_start(SM_IDLE);
    s->update = idle_update;
    s->exit = idle_exit;
}

// ---- modes 4..6: attract ----
void attract_exit(SystemModeState*) {
    // Used by modes 4 and 5, while the movie mode has the plain close_exit. Attract time is
    // therefore booked and the backup committed when a page or the id screen ends, whatever mode
    // comes next.
    close_children();
    bookkeeping_add_attract_time();
    backup_commit();
}
// The checks modes 5 and 6 share with idle; true when a request was made.
bool attract_common(SystemModeState* s) {
    // False means no request was made, and the caller goes on to its own end test. A switch that
    // is already deferred also gives false, so it is not replaced from here.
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
    // While a deferred switch waits for the page to stop, nothing else is considered. A second
    // pass would restart the 15 frames.
    if (s->deferred != -1) return;
    if (card_entry_wanted()) {
        request(s, SM_CARD_ENTRY);
    } else if (can_start_game()) {
        // The page is told to stop and gets 15 frames before the mode changes. This frame already
        // counts as the first, so the request is made in the 15th update, and the game is entered
        // in the one after.
        s->deferred = SM_GAME;
        s->defer_frames = 15;
        adv_request_stop();
    } else if (network_match_accept()) {
        s->deferred = SM_IDLE;
        s->defer_frames = 15;
        adv_request_stop();
    } else if (recovery_keys()) {
        // Recovery, like card entry and the view, does not wait for the page; the exit handler
        // closes it on this frame.
        request(s, SM_CARD_RECOVERY);
    } else if (view_wanted_now()) {
        request(s, SM_NET_VIEW);
    } else if (!adv_task_alive() || attract_requested()) {
        // attract_enter has already moved the step past the pages just shown. At 5 or 10 the round
        // is over and idle follows; at 3 it goes on with another page or the id screen, depending
        // on the kind of the last page.
        int step = s->attract_step;
        if (step % 5 != 0) request(s, adv_prev_page_is_kind2(step) ? SM_ATTRACT : SM_ATTRACT_ID);
        else request(s, SM_IDLE);
    }
}
void attract_enter(SystemModeState* s) {
    s->countdown = 1000;
    // A result of 0 or less leaves the step where it was. The sum is cut to 8 bits, so 255 plus
    // one page becomes 0, which is a multiple of 5 like 255.
    int pages = adv_start_step(s->attract_step);
    if (pages > 0) s->attract_step = uint8_t(s->attract_step + pages);
    s->update = attract_update;
    s->exit = attract_exit;
}
void attract_id_update(SystemModeState* s) {
    overlay_item(8, 2);
    if (attract_common(s)) return;
    // The id screen is followed by the movie, and the movie by the next attract page.
    if (logo_is_done() || attract_requested()) request(s, SM_ATTRACT_MOVIE);
}
void attract_id_enter(SystemModeState* s) {
    logo_start(SM_ATTRACT_ID);
    s->update = attract_id_update;
    s->exit = attract_exit;
}
void attract_movie_update(SystemModeState* s) {
    overlay_item(8, 2);
    if (attract_common(s)) return;
    // A finished movie is noticed by its task having gone; the button ends it early.
    if (!tagged_task_alive(TAG_MMNW) || attract_requested()) request(s, SM_ATTRACT);
}
void attract_movie_enter(SystemModeState* s) {
    mmnw_open();
    s->update = attract_movie_update;
    s->exit = close_exit;
}

// ---- mode 7: card entry ----
void card_entry_update(SystemModeState* s) {
    overlay_item(10, 7);
    // Asked before the screen's own result, so player data that is ready starts the game even if
    // the screen reports 2 on the same frame.
    if (can_start_game()) {
        request(s, SM_GAME);
        return;
    }
    // Results other than 1 and 2 keep the screen open.
    int r = card_entry_result();
    if (r == 1) request(s, SM_GAME);
    else if (r == 2) request(s, SM_IDLE);
}
void card_entry_enter(SystemModeState* s) {
    card_entry_task_open();
    s->update = card_entry_update;
    s->exit = close_exit;
}

// ---- mode 8: game ----
void game_update(SystemModeState* s) {
    // The game mode never ends a credit itself; it waits until the game task has stopped. Only
    // variant 1 has the after-game screen.
    if (!game_task_is_running()) request(s, variant() == 1 ? SM_AFTER_GAME : SM_IDLE);
}
void game_enter(SystemModeState* s) {
    // Leftover screens are closed before the game task opens. The other order would risk closing
    // the new task along with them.
    close_children();
    game_task_open();
    // After a credit the attract round starts again from its first page.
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
    info_overlay_get(0);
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
    // The notice comes first even in startup mode 3, since notice_update itself goes on to the
    // closed screen in that mode.
    if (variant() == 0 && !s->notice_shown) request(s, SM_NOTICE);
    else if (startup_mode() == 3) request(s, SM_CLOSED_9);
    else request(s, SM_IDLE);
}
void test_menu_enter(SystemModeState* s) {
    info_overlay_get(0);
    test_menu_task_open();
    s->update = test_menu_update;
}

// ---- mode 14: error screen ----
void error_update(SystemModeState* s) {
    if (tagged_task_alive(TAG_MMIE)) return;
    // A variant 0 cabinet whose notice was cut off by the error goes back to it; all others go to
    // idle.
    request(s, (variant() != 0 || s->notice_shown) ? SM_IDLE : SM_NOTICE);
}
void error_exit(SystemModeState* s) {
    // Without this, system_error_check would see the same code again in the next mode and come
    // straight back here. The detail must go as well, because an error raised without one leaves
    // the old value standing.
    launch_block.error_code = 0;
    launch_block.error_detail = 0;
    // The I/O-board status is the board's live link state and the network-service glue
    // keeps no error word: clearing the pending code is all there is to clear.
    s->error_after_credit = 0;
    close_children();
}
void error_enter(SystemModeState* s) {
    info_overlay_get(0);
    mmie_open();
    s->update = error_update;
    s->exit = error_exit;
}

// ---- mode 15: debug menu ----
void debug_menu_update(SystemModeState* s) {
    // The menu's task closes itself, so the mode needs no exit handler and returns to idle once
    // the task is gone.
    if (!task_is_alive(DEBUG_MENU_TASK_ID)) request(s, SM_IDLE);
}
void debug_menu_enter(SystemModeState* s) {
    info_overlay_get(0);
    debug_menu_open();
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
    if (!net_view_alive()) request(s, SM_IDLE);
}
void net_view_enter(SystemModeState* s) {
    // Opening the error, recovery, test, debug and view screens passes 0 here, while idle passes
    // 1.
    info_overlay_get(0);
    net_view_mark_opened();   // once per start-up
    net_view_open();
    s->update = net_view_update;
    s->exit = close_exit;
}

// The four handlers have the same signature and get the shared state, so a mode keeps its
// countdown and flags there and not in its row.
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
    // Modes that are not listed leave both marks alone. The attract modes therefore keep what idle
    // set, and card entry and the game change the save slot but not the card task's entry bit.
    switch (mode) {
    case SM_IDLE:
        card_entry_bit(true);
        save_slot_mode(1);
        break;
    case SM_BOOT: case SM_NOTICE: case SM_CLOSED_9: case SM_CLOSED_10: case SM_ERROR: case SM_DEBUG_MENU:
        card_entry_bit(false);
        save_slot_mode(0);
        break;
    case SM_CARD_ENTRY: case SM_GAME:
        save_slot_mode(0);
        break;
    default:
        break;
    }
}

void set_error_code(int code) {
    // The first error stays, as in the start-up check, so a later board fault cannot hide its
    // cause.
    if (launch_block.error_code == 0) launch_block.error_code = code;
}
// Only raises a bit in the game flow. The mode stays SM_GAME until game_update sees that the game
// task has stopped.
void end_credit() { game_flow().flags |= 1u << 12; }

}  // namespace

void sysmode_open_debug_menu() {
    const int m = sysmode_state().mode;
    // Nothing happens in these four modes: a boot check, a credit or a test menu is not
    // interrupted, and an open debug menu is not opened twice.
    if (m == SM_BOOT || m == SM_GAME || m == SM_TEST_MENU || m == SM_DEBUG_MENU) return;
    // As a deferred request, so that the manager's own update runs the current mode's exit
    // (the attract closes its page and its movie) before the menu opens; a credit that is
    // already on its way keeps its turn.
    if (sysmode_state().request != -1 || sysmode_state().deferred != -1) return;
    sysmode_state().deferred = SM_DEBUG_MENU;
    // With no frames to wait, the manager's next update turns this into a request and runs the
    // exit; the menu opens in the update after that.
    sysmode_state().defer_frames = 0;
}
const char* sysmode_name(int mode) { return (mode >= 0 && mode < SM_COUNT) ? kModeNames[mode] : "?"; }

TaskInfo* open_tagged_task(uint32_t tag, int priority, int work_size) {
    // The tag is stored as the task's unique id under a shared task id, and that pair is what
    // tagged_task_alive looks for.
    TaskInfo* t = open_task(work_size, TASK_TID_TAGGED, int32_t(tag), priority);
    if (!t) {
        log_print(11, "sysmode: no free task record for a screen\n");
        return nullptr;
    }
    // The handlers are not set here; the caller fills them in on the returned record and must be
    // ready for null.
    t->flags |= TASK_SCREEN;
    return t;
}

bool tagged_task_alive(uint32_t tag) {
    TaskInfo* t = find_task_by_uid(int32_t(tag));
    // A task that is closing already counts as gone, so a mode can move on without waiting for its
    // record to be freed. The task id test keeps out another kind of task whose unique id equals
    // the tag.
    return t && t->tid == TASK_TID_TAGGED && !(t->flags & TASK_CLOSING);
}

// Affects boot_update alone: once the check has ended, no next mode is requested.
void sysmode_hold_after_boot() { g_hold_after_boot = true; }

// ---- the manager task ----
void mode_manager_open() {
    TaskInfo* t = open_task(0, SYSMODE_TASK_ID, SYSMODE_TASK_ID, 1);
    if (!t) {
        log_print(11, "sysmode: no free task record for the manager\n");
        return;
    }
    // The task asks for no work memory of its own and points at the shared state, which functions
    // outside the task, such as can_start_game's callers and sysmode_open_debug_menu, reach
    // directly.
    t->work = &sysmode_state();
    t->init = mode_manager_init;
    t->update = mode_manager_update;
    t->exit = mode_manager_exit;
    t->draw = mode_manager_draw;
    t->flags |= TASK_RUN_PAUSED;
    sysmode_open_screens_mmgp();
    open_side_tasks();
}

void mode_manager_init(void*) {
    std::memset(&sysmode_state(), 0, sizeof sysmode_state());
    // The mode is also set as a request, so the first update enters it in the normal way and the
    // enter handler runs. Boot or test menu is decided by the launch block.
    sysmode_state().mode = sysmode_state().request = launch_block.test_mode > 0 ? SM_TEST_MENU : SM_BOOT;
    // -1 means nothing is waiting. The zero left by the memset would be mode 0 and send the
    // cabinet back to boot.
    sysmode_state().deferred = -1;
    sysmode_state().defer_frames = 0;
    sysmode_state().error_after_credit = 0;
    g_attract_asked = false;
}

void mode_manager_update(void*) {
    SystemModeState* s = &sysmode_state();
    // A request left by the previous frame is carried out first. The new mode's enter and its
    // first update run in the same frame, so what enter opens is already visible to update.
    if (s->request != -1) {
        int next = s->request;
        // The number indexes kModes, so one outside the table is logged and dropped, and the mode
        // stays as it is.
        if (next < 0 || next >= SM_COUNT) {
            log_print(11, "sysmode: request for mode %d ignored\n", next);
            s->request = -1;
        } else {
            s->mode = next;
            s->request = -1;
            s->enter = kModes[next].enter;
            // Cleared before enter runs, so a mode that installs no handler does not inherit the
            // previous one's. Without this the game mode would leave with the exit of whatever
            // came before it.
            s->update = s->exit = s->draw = nullptr;
            g_attract_asked = false;
            log_print(12, "system mode %d (%s)\n", next, sysmode_name(next));
            plat_script_mode_entered(sysmode_name(next), false);
            // Done before enter, so the card task and the save slot already have the new mode's
            // marks when its screen opens.
            apply_mode_marks(next);
            if (s->enter) s->enter(s);
        }
    }
    // Counted before the update and stopped at 0, so the modes can test for <= 0 without keeping a
    // flag.
    if (s->countdown > 0) --s->countdown;
    // The closed modes install no update and therefore never ask to leave; an error or a deferred
    // request is what moves them on.
    if (s->update) s->update(s);
    if (s->defer_frames > 0) --s->defer_frames;
    // Handled after the update, so a deferred switch that falls due replaces a request the mode
    // made on this same frame.
    if (s->deferred != -1 && s->defer_frames <= 0) {
        s->request = s->deferred;
        s->deferred = -1;
    }
    // Comes last and overrides any request, so a pending error wins over a game start or a screen
    // change decided a moment ago.
    if (system_error_check()) s->request = SM_ERROR;
    else if (s->request == -1) return;
    // The old mode leaves on the frame of the request while its handlers are still set; the new
    // ones are installed at the start of the next update.
    if (s->exit) s->exit(s);
    // The sound layer keeps nothing that differs for a credit that comes from card entry:
    // the entry music carries on by itself, the attract pages have stopped their sound.
}

// The object sets loaded by the start-up check outlive it and belong to the manager's lifetime.
void mode_manager_exit(void*) { startup_free_resident_objsets(); }

void mode_manager_draw(void*) {
    if (sysmode_state().draw) sysmode_state().draw(&sysmode_state());
}

bool system_error_check() {
    SystemModeState* s = &sysmode_state();
    // The error screen must not be interrupted by the very error it shows, and the test menu has
    // to stay usable with a fault present.
    if (s->mode == SM_ERROR || s->mode == SM_TEST_MENU) return false;
    const bool game = s->mode == SM_GAME;
    const int code = launch_block.error_code;
    if (code == 0) {
        // The board is asked only when no code is pending and input has started; otherwise it
        // counts as good.
        int st = input_started() ? io_board_status() : 0;
        if (st == 0) return false;
        // Outside a game, -106 gives error 17 and -104 gives 16. During a game the credit is
        // played to its end: only the mark is set, and as the status is read again on each frame,
        // a fault that persists is raised once the game mode is left.
        if ((st >= -108 && st <= -105) || st == -104) {
            s->error_after_credit = 1;
            if (game) return false;
            set_error_code(st == -104 ? 16 : 17);
            return true;
        }
        if (game) {
            // Any other board status, -3 for example, ends the credit early. No code is stored
            // yet; error 15 follows after the game if the status is still bad.
            end_credit();
            return false;
        }
        set_error_code(15);
        return true;
    }
    // These codes end a running credit and stay pending, so the first check outside the game mode
    // returns true and opens the error screen.
    if (code == 13 || code == 14 || code == 22) {
        if (!game) return true;
        end_credit();
        return false;
    }
    // Code 21 also waits for the credit, but lets it run on without asking it to end.
    if (code == 21) {
        if (!game) return true;
        s->error_after_credit = 1;
        return false;
    }
    // All remaining codes, such as 20 from the network check, switch to the error screen at once,
    // even in the middle of a game.
    return true;
}

bool can_start_game() {
    if (info_overlay_is_busy()) return false;
    const PlayerData& p = pdata_current();
    const uint32_t state = uint32_t(p.state), status = uint32_t(p.status);
    // Needs a non-zero state without bit 0x40 and a status without bit 0x1000: state 0x01 with
    // status 0 may start, state 0x41 may not.
    return state != 0 && !(state & 0x40u) && !(status & 0x1000u);
}

bool card_entry_wanted() {
    // An open popup or the closing notice blocks entry, so a touch meant for the popup does not
    // also open the card screen.
    if (!closing_notice_allows_play() || popup_window_open()) return false;
    return card_present() || touched();
}

bool attract_requested() {
    // While a switch is already on its way the button is ignored, so it cannot skip the page a
    // second time.
    if (sysmode_state().deferred != -1) return false;
    if (!attract_button()) return false;
    g_attract_asked = true;
    return true;
}

bool network_match_accept() {
    if (sysmode_state().deferred != -1) return false;
    if (!match_offer_waits()) return false;
    sysmode_state().attract_step = 0;
    return true;
}

bool view_wanted_now() { return (app_ctrl_flags & 0x20u) && net_view_wanted(); }

// The overlay test is added here and not in recovery_key_combo, which reports the bare keys.
bool recovery_keys() { return !info_overlay_is_busy() && recovery_key_combo(); }

// Both combinations need the operator's service switch held, so a player's grip buttons
// alone never reach them (the test switch itself restarts the cabinet into the test menu).
bool recovery_key_combo() { return (board_push_switches().held & 0x2u) && (input_left_pad().pressed & 0x200u); }
bool operator_gp_keys() { return (board_push_switches().held & 0x2u) && (input_left_pad().pressed & 0x400u); }
