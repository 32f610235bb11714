// Live watching: screens 1 (join a room as a watcher) and 2 (follow its battles) of
// the matching-server view.
#include "testmenu/net_watch.h"

#include <cstdio>

#include "base/heap.h"
#include "base/log.h"
#include "base/task.h"
#include "card/card_services.h"
#include "attract/battle_tasks.h"
#include "core/battlesetup.h"
#include "customize/battle_loading.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "customize/gs_loading.h"
#include "gamenet/game_setup.h"
#include "gamenet/net_session.h"
#include "testmenu/net_view_internal.h"
#include "gamenet/network_task.h"
#include "gamenet/quarlet_wrapper.h"
#include "hud/battle_hud.h"
#include "hud/wipe.h"
#include "player/player.h"
#include "player/player_work.h"
#include "render/spr_shapes.h"
#include "testmenu/watch_view.h"

namespace {

namespace wb {

// The watching context: the battle set-up block with a set-up receiver of its own, kept
// for the whole watch. A watcher never sends its own rule, option or entry: it takes the
// room's from the game server.
NetGameSetupImpl* g_receiver = nullptr;

void take_receiver() {
    net_reset_game_setup(g_receiver);
    battle_setup().setup_receiver = g_receiver;
}

// Join: the context made afresh from the current rule, and a credit record asking to
// watch the room, which the next match request carries.
void prepare_context(uint16_t room_attr) {
    take_receiver();
    setup_prepare();
    setup_set_rule_and_option(nullptr, nullptr);
    credit_record_store(0, true, room_attr);
}

void pop_senders() {
    if (NetworkTask* t = net_get_task()) t->pop_senders();
}
bool retry_matching() { return net_retry_matching(); }
bool ms_connected() { return net_is_ms_connected(); }
void send_match_request() { net_send_matching_request(true); }
bool match_failed() { return net_is_match_failed(); }
bool match_done() { return net_is_match_succeeded() && net_is_matching_finished() && net_connect_distributor(); }
bool gs_connected() { return net_is_gs_connected(); }
void leave_lobby(int kind, int flag) { net_leave_lobby(kind, flag); }
void leave_and_close(int kind, int flag) { net_leave_and_close(kind, flag); }

// The battle as the game modes play one: the loading screen of operator 0 without the
// battle voice, and the wipe of kind 0, polled: true in the one covered update.
bool wipe_cover() { return !::wipe_cover(0); }
void loading_open() { gsld_open(0, false); }
void loading_close() { gsld_close(); }

// The play globals of the battle sequence: the set-up's per-battle state.
void reset_play_globals() { setup_prepare(); }
void send_status_request() { net_send_game_server_request(5, 0); }
// The received kinds of the context's receiver (bit 27: the game server's status, bit 12:
// the room's rule) and the status's current mode.
uint32_t gs_flags() { return g_receiver ? g_receiver->received_word0() : 0; }
int gs_state() { return g_receiver && g_receiver->received(27) ? g_receiver->status_mode() : 0; }

void setup_next_battle() {
    set_master_player(-1);
    game_flow().master_state = -1;
    game_flow().master_flags = 0;
    take_receiver();
    setup_prepare();
    setup_set_rule_and_option(nullptr, nullptr);
    game::set_stage_id(battle_setup().rule.stage);
    net_start_time_sync();
    // The fresh receiver holds no status yet: ask for it again.
    send_status_request();
}
// Ready once the battle clock is synchronised, the game server's status says a battle runs
// and the room's rule has come (the stage to load is the room's).
bool battle_ready() {
    const int s = gs_state();
    return net_is_time_synced() && (gs_flags() & (1u << 27)) && (gs_flags() & (1u << 12)) && s != 0 && s != 5 &&
           s != 6;
}
int rule_stage() { return battle_setup().rule.stage; }
int loaded_stage() { return battle_setup().loaded_stage; }
// The stage loaded is the room's, as its rule form gave it.
void start_loading() {
    game::set_stage_id(battle_setup().rule.stage);
    setup_load_start();
}
bool loading() { return setup_load_step(); }
bool pending_stage_current() { return is_pending_stage_current(); }
// As GAME_START and GAME_LOOP do: the battle's tasks, the shared random table, the set-up
// active, the frame timing of a battle and the battle-running flag.
void start_battle() {
    // GAME_START's battle tasks with player 0 as this cabinet's and the watch view over
    // them; the battle HUD's clock starts afresh so that the last battle's end does not end
    // this one.
    set_local_player(0);
    battle_hud_work().phase = PHASE_PREPARING;
    open_battle_tasks();
    watch_view_open();
    setup_build_random_table();
    task_set_hold(false);
    battle_setup().active = 1;
    vsync_mode_requested = 3;
    game_flow().flags |= cflag::IN_BATTLE;
}
void battle_timer_step() { setup_random_update(); }
// The pilots whose record has the entered flag.
int entered_players() {
    int n = 0;
    for (int i = 0; i < kPlayerCount; ++i) {
        const PlayerWork* w = get_player_work(i);
        if (w && (w->flags & pflag::ENTERED)) ++n;
    }
    return n;
}
int battle_phase() { return battle_hud_work().phase == PHASE_ENDED ? 4 : 0; }
void stop_battle_tasks() {
    game_flow().flags &= ~cflag::IN_BATTLE;
    vsync_mode_requested = 0;
    // The battle's tasks are the view's children; the view's own task, since leaving may run
    // from its exit while another task is current.
    if (TaskInfo* t = find_task_by_uid(int32_t(make_tag("NTVW")))) close_child_tasks(t);
}
void end_battle() {
    battle_setup().active = 0;
    battle_setup().random_values.clear();
    setup_load_release();
}
// Leaving: the play of the current player data ends and the context's receiver goes.
void release_context() {
    pdata_end_play();
    if (battle_setup().setup_receiver == g_receiver) battle_setup().setup_receiver = nullptr;
    net_free_game_setup(g_receiver);
}

}  // namespace wb

int g_loads = 0;     // battles loaded since start (tests)
int g_battles = 0;   // battles started since start
int g_join_state = 0, g_join_step = 0, g_watch_state = 0;

bool battle_running() {
    const int s = wb::gs_state();
    return s != 0 && s != 5 && s != 6;
}

// The join screen's connection flow; true when done.
bool connect_flow(ViewWork& w) {
    try {
        if (w.step >= 1 && w.step <= 4 && ntvw_timer_expired(w.timer))
            throw qulib::QuException("lobby connect timeout.", "net_view", 1400);
        switch (w.step) {
        case 0:
            ntvw_timer_start(w.timer, 10000000);
            w.frame_count = 60;
            w.connect_failed = false;
            ntvw_art_text(w, "txt_connect", true);
            w.step = 1;
            break;
        case 1:
            if (wb::retry_matching()) w.step = 2;
            break;
        case 2:
            if (wb::ms_connected()) {
                wb::send_match_request();
                w.step = 3;
            }
            break;
        case 3:
            if (w.frame_count > 0) break;
            if (wb::match_failed()) w.step = 8;
            else if (wb::match_done()) w.step = 4;
            break;
        case 4:
            if (wb::gs_connected()) w.step = 5;
            break;
        case 5:
            w.step = 7;
            break;
        case 7:
            w.timer.running = false;
            ntvw_art_text(w, "txt_success01", false);
            w.frame_count = 60;
            w.step = 9;
            break;
        case 8:
            w.timer.running = false;
            w.connect_failed = true;
            ntvw_art_text(w, "txt_failure_menu", false);
            w.frame_count = 60;
            wb::leave_lobby(1, 0);
            w.step = 9;
            break;
        case 9:
            if (w.frame_count == 0 && ntvw_art_text_done(w)) w.step = 10;
            break;
        case 10:
            if (wb::wipe_cover()) {
                ntvw_art_text_stop(w);
                return true;
            }
            break;
        default:
            w.step = 8;
            break;
        }
    } catch (const qulib::QuException& e) {
        log_print(13, "%s\n", e.what());
        wb::leave_and_close(1, 0);
        w.timer.running = false;
        w.step = 8;
    }
    return false;
}

void end_watched_battle(ViewWork& w) {
    if (w.watched) {
        wb::end_battle();
        w.battle_closed = true;
    }
    w.watched = false;
}

}  // namespace

NetWatchState net_watch_state() {
    NetWatchState s{};
    s.join_state = g_join_state;
    s.join_step = g_join_step;
    s.watch_state = g_watch_state;
    s.loads = g_loads;
    s.battles = g_battles;
    return s;
}

// ---------------------------------------------------------------- join screen

void ntvw_join_enter(ViewWork& w) {
    w.step = 0;
    w.state = 0;
    ntvw_art_enter(w);
}

void ntvw_join_run(ViewWork& w) {
    switch (w.state) {
    case 0:
        w.context = true;
        wb::pop_senders();
        wb::prepare_context(w.watch_attr);
        w.state = 1;
        break;
    case 1:
        if (connect_flow(w)) w.state = w.connect_failed ? 3 : 2;
        break;
    case 2:
        w.requested_screen = 2;
        break;
    case 3:
        w.requested_screen = 0;
        break;
    default:
        break;
    }
    g_join_state = w.state;
    g_join_step = w.step;
}

void ntvw_join_leave(ViewWork& w) {
    // A failed join goes back to the status screen: the watching context is not kept.
    if (w.requested_screen == 0 && w.context) {
        wb::release_context();
        w.context = false;
    }
    ntvw_art_leave(w);
}
void ntvw_join_draw(ViewWork& w) { ntvw_art_draw(w); }

// ---------------------------------------------------------------- watch screen

void ntvw_watch_enter(ViewWork& w) {
    w.state = 0;
    w.step = 0;
    w.wait_count = 0;
    w.ended = false;
}

void ntvw_watch_run(ViewWork& w) {
    // The end button drawn on this screen leaves it as the debug exit key does.
    if (w.in.debug_exit || w.end_pressed) w.state = 12;
    w.end_pressed = false;
    switch (w.state) {
    case 0:
        w.watched = false;
        w.resend = false;
        wb::reset_play_globals();
        [[fallthrough]];
    case 1:
        wb::send_status_request();
        ntvw_timer_start(w.timer, 10000000);
        w.state = 2;
        break;
    case 2:
        if (ntvw_timer_expired(w.timer)) {
            w.state = 12;
            break;
        }
        if (wb::gs_flags() & 0x8000000u) {
            if (battle_running()) {
                w.state = 3;
            } else {
                w.resend = true;
                ntvw_timer_start(w.timer, 3000000);
                w.state = 11;
            }
        }
        break;
    case 3:
        wb::setup_next_battle();
        w.battle_closed = false;
        ntvw_timer_start(w.timer, 10000000);
        w.wait_count = 0;
        w.state = 4;
        break;
    case 4:
        if (ntvw_timer_expired(w.timer)) {
            w.state = 12;
            break;
        }
        if (wb::battle_ready()) {
            w.same_stage = w.watched && wb::rule_stage() == wb::loaded_stage();
            if (!w.same_stage && w.watched) {
                wb::end_battle();
                w.watched = false;
            }
            w.state = 5;
        }
        break;
    case 5:
        wb::loading_open();
        if (!w.same_stage) {
            wb::start_loading();
            ++g_loads;
        }
        w.frame_count = 300;
        w.state = 6;
        break;
    case 6:
        if (wb::loading() || w.frame_count > 0) break;
        if (wb::gs_connected() && wb::pending_stage_current()) {
            wb::loading_close();
            w.watched = true;
            w.state = 11;
        } else {
            w.state = 8;
        }
        break;
    case 7:
        wb::start_battle();
        ++g_battles;
        w.state = 9;
        break;
    case 8:
        if (wb::wipe_cover()) {
            wb::loading_close();
            w.state = 7;
        }
        break;
    case 9:
        wb::battle_timer_step();
        if (wb::entered_players() == 0) w.ended = true;
        if (w.ended || wb::battle_phase() == 4) w.state = 10;
        break;
    case 10:
        if (!wb::wipe_cover()) break;
        wb::stop_battle_tasks();
        w.watched = true;
        w.state = 11;
        if (w.ended) {
            w.watched = false;
            wb::end_battle();
            w.battle_closed = true;
            w.state = 12;
        }
        w.ended = false;
        break;
    case 11:
        ++w.wait_count;
        if (w.wait_count > 10800 || w.ended) {
            w.state = 12;
            break;
        }
        if (w.resend && ntvw_timer_expired(w.timer)) {
            wb::send_status_request();
            ntvw_timer_start(w.timer, 3000000);
        }
        if (battle_running()) {
            w.resend = false;
            w.state = 3;
        }
        break;
    case 12:
        w.ended = false;
        end_watched_battle(w);
        w.requested_screen = 0;
        break;
    default:
        w.state = 12;
        break;
    }
    g_watch_state = w.state;
}

void ntvw_watch_leave(ViewWork& w) {
    wb::leave_lobby(0, 0);
    wb::pop_senders();
    wb::stop_battle_tasks();
    if (w.context) {
        // The battle of the context ends once, here unless the watch already ended it.
        if (!w.battle_closed) wb::end_battle();
        w.battle_closed = true;
        w.watched = false;
        wb::release_context();
        w.context = false;
    }
    wb::loading_close();
    w.wait_count = 0;
}

void ntvw_watch_draw(ViewWork& w) {
    if (w.wait_count <= 0) return;
    const int width = 1280, height = 768;
    static const char kWaiting[] = "WAITING FOR A NEXT BATTLE\n";
    ntvw_draw_banner(width / 2, 100, kWaiting);
    spr_draw_spinner(w.wait_count, 7.0f, float(width / 2), float(height - 80));
}
