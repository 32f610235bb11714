// Live watching: screens 1 (join a room as a watcher) and 2 (follow its battles) of
// the matching-server view.
#include "gamenet/net_watch.h"

#include <cstdio>

#include "base/log.h"
#include "gamenet/net_view_internal.h"
#include "gamenet/quarlet_wrapper.h"
#include "ui2d/spr_shapes.h"

namespace {

NetWatchBattle g_null;
// Never null: it starts at the do-nothing default and returns to it on a null install, so the
// screens use it without a check. An installed battle is not owned here and must outlive its use.
NetWatchBattle* g_battle = &g_null;

int g_loads = 0;     // battles loaded since start (tests)
int g_battles = 0;   // battles started since start
int g_join_state = 0, g_join_step = 0, g_watch_state = 0;

bool battle_running(NetWatchBattle& b) {
    const int s = b.gs_state();
    return s != 0 && s != 5 && s != 6;
}

// The join screen's connection flow; true when done.
bool connect_flow(ViewWork& w) {
    NetWatchBattle& b = *g_battle;
    try {
        // Steps 1 to 4 share the one ten-second timer started in step 0, so a slow early step
        // leaves less time for the later ones. The test comes before the switch, so an expiry wins
        // over an answer arriving in the same frame.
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
            if (b.retry_matching()) w.step = 2;
            break;
        case 2:
            if (b.ms_connected()) {
                b.send_match_request();
                w.step = 3;
            }
            break;
        case 3:
            // The match result is not looked at until the 60 frames set in step 0 have run out,
            // which keeps the connect text up for at least that long.
            if (w.frame_count > 0) break;
            if (b.match_failed()) w.step = 8;
            else if (b.match_done()) w.step = 4;
            break;
        case 4:
            if (b.gs_connected()) w.step = 5;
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
            b.leave_lobby(1, 0);
            w.step = 9;
            break;
        case 9:
            if (w.frame_count == 0 && ntvw_art_text_done(w)) w.step = 10;
            break;
        case 10:
            // Asked again on each call until the screen is covered; the text is stopped only then,
            // so its removal is not seen.
            if (b.wipe_cover()) {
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
        // The session is closed at once, and the next call runs step 8, which sets connect_failed
        // and shows the failure text. A time-out and a refused match therefore end the same way.
        b.leave_and_close(1, 0);
        w.timer.running = false;
        w.step = 8;
    }
    return false;
}

void end_watched_battle(ViewWork& w) {
    if (w.watched) {
        g_battle->end_battle();
        w.battle_closed = true;
    }
    w.watched = false;
}

}  // namespace

NetWatchBattle& net_watch_battle() { return *g_battle; }
void net_watch_battle_install(NetWatchBattle* battle) { g_battle = battle ? battle : &g_null; }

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
    NetWatchBattle& b = *g_battle;
    switch (w.state) {
    case 0:
        // From here on somebody has to release the context: the join screen when it returns to the
        // status screen, otherwise the watch screen when it is left.
        w.context = true;
        b.pop_senders();
        b.prepare_context(w.watch_attr);
        w.state = 1;
        break;
    case 1:
        // connect_flow also returns true after a failure, once its text has been shown;
        // connect_failed tells the two outcomes apart.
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
        g_battle->release_context();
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
    NetWatchBattle& b = *g_battle;
    // The end button drawn on this screen leaves it as the debug exit key does.
    if (w.in.debug_exit || w.end_pressed) w.state = 12;
    w.end_pressed = false;
    // The usual path is 0 or 1 ask for the status, 2 wait for it, 3 set up, 4 wait until ready, 5
    // and 6 load, 8 cover the screen, 7 start, 9 play, 10 stop, 11 wait for the next battle and
    // back to 3. Note that 8 comes before 7. State 12 is the way out.
    switch (w.state) {
    case 0:
        w.watched = false;
        w.resend = false;
        b.reset_play_globals();
        [[fallthrough]];
    case 1:
        b.send_status_request();
        ntvw_timer_start(w.timer, 10000000);
        w.state = 2;
        break;
    case 2:
        if (ntvw_timer_expired(w.timer)) {
            w.state = 12;
            break;
        }
        if (b.gs_flags() & 0x8000000u) {
            if (battle_running(b)) {
                w.state = 3;
            } else {
                // The room is active but between battles: wait in state 11 and repeat the request
                // every three seconds until one runs.
                w.resend = true;
                ntvw_timer_start(w.timer, 3000000);
                w.state = 11;
            }
        }
        break;
    case 3:
        b.setup_next_battle();
        // Cleared at set-up, not at the start of play, so that a battle given up while it waits or
        // loads is still ended by ntvw_watch_leave.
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
        if (b.battle_ready()) {
            // Loading can be skipped only if an earlier battle's stage is still held. With stage 3
            // loaded and watched, a next battle on stage 3 reuses it; one on stage 4 ends the old
            // battle first and then loads.
            w.same_stage = w.watched && b.rule_stage() == b.loaded_stage();
            if (!w.same_stage && w.watched) {
                b.end_battle();
                w.watched = false;
            }
            w.state = 5;
        }
        break;
    case 5:
        b.loading_open();
        if (!w.same_stage) {
            b.start_loading();
            ++g_loads;
        }
        w.frame_count = 300;
        w.state = 6;
        break;
    case 6:
        // Even a reused stage keeps the loading screen up for the 300 frames set in state 5.
        if (b.loading() || w.frame_count > 0) break;
        if (b.gs_connected() && b.pending_stage_current()) {
            b.loading_close();
            w.watched = true;
            w.state = 11;
        } else {
            w.state = 8;
        }
        break;
    case 7:
        b.start_battle();
        ++g_battles;
        w.state = 9;
        break;
    case 8:
        if (b.wipe_cover()) {
            b.loading_close();
            w.state = 7;
        }
        break;
    case 9:
        b.battle_timer_step();
        // An empty battle ends the watching altogether, while phase 4 only ends this battle and
        // leads to the wait for the next.
        if (b.entered_players() == 0) w.ended = true;
        if (w.ended || b.battle_phase() == 4) w.state = 10;
        break;
    case 10:
        if (!b.wipe_cover()) break;
        b.stop_battle_tasks();
        w.watched = true;
        w.state = 11;
        if (w.ended) {
            // With watched cleared here, state 12 does not end the same battle a second time.
            w.watched = false;
            b.end_battle();
            w.battle_closed = true;
            w.state = 12;
        }
        w.ended = false;
        break;
    case 11:
        ++w.wait_count;
        // The count restarts at each set-up, so this limits one wait between battles, not the
        // whole visit: the 10801st step gives up.
        if (w.wait_count > 10800 || w.ended) {
            w.state = 12;
            break;
        }
        // Requests are repeated only when the wait began without a battle. After a watched battle
        // resend is off, and the state is just observed.
        if (w.resend && ntvw_timer_expired(w.timer)) {
            b.send_status_request();
            ntvw_timer_start(w.timer, 3000000);
        }
        if (battle_running(b)) {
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
    NetWatchBattle& b = *g_battle;
    b.leave_lobby(0, 0);
    b.pop_senders();
    b.stop_battle_tasks();
    if (w.context) {
        // The battle of the context ends once, here unless the watch already ended it.
        if (!w.battle_closed) b.end_battle();
        w.battle_closed = true;
        w.watched = false;
        // The context goes last, after its battle has been ended.
        b.release_context();
        w.context = false;
    }
    b.loading_close();
    w.wait_count = 0;
}

void ntvw_watch_draw(ViewWork& w) {
    // The wait count doubles as the sign that the screen is waiting, and it also drives the
    // spinner's animation.
    if (w.wait_count <= 0) return;
    const int width = 1280, height = 768;
    static const char kWaiting[] = "WAITING FOR A NEXT BATTLE\n";
    ntvw_draw_banner(width / 2, 100, kWaiting);
    spr_draw_spinner(w.wait_count, 7.0f, float(width / 2), float(height - 80));
}
