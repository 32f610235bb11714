// A headless cabinet for the network tests: the real session task, game-network
// client and set-up receiver, run for a bounded number of frames against the
// stand-in servers. The cabinet that creates the room also plays the room's game
// server (emulation mode) with a small stand-in that answers entries, time queries
// and pings.
//   gncab --cabinet K --match-port N --ping-port N [--frames N] [--battle SECONDS]
//         [--players 1] [--svrmd 0|1] [--lobby 1] [--lobby-server 1] [--log LEVEL]
// Prints "in room creator=C", "game-in from 0x...", "player id N", "session ended".
// With --battle the room's creator runs the real battle server instead; the other
// cabinets set the game up, enter and play a battle of that many seconds, printing
// "battle mode", "battle result factor=F" and "result mode" (the host prints the
// same with " (host)"). With --players each cabinet also runs its player records,
// walks its pilot, and prints "sees player N moving" once another cabinet's pilot
// is seen to move.
// With --svrmd 0 the cabinet runs in the normal server mode: it never hosts, its room's game
// server is outside (the stand-ins need --outside-gs 1; a first gncab in emulation mode, alone
// in its room, is that server). A guest in the battle allows the local-server fallback and
// prints "fallback: this cabinet's own game server" when the room's is lost and its own
// takes over.
// With --lobby the cabinets play an in-shop lobby: the lobby task connects, both meet
// in the lobby ("lobby members 2"), the room's creator presses start, the lobby closes
// on the distributor's answer, both join the battle room and run the game setting up to
// the team selection ("team selection"). The stand-ins need --echo-room 1 and
// --lobby-attr N. With --svrmd 0 the lobby and the battle room are served from outside (the
// stand-ins need --outside-gs 1 too): the first cabinet in the lobby presses its start.
// With --lobby-server 1 the cabinet is that outside lobby server: first in its lobby room in
// emulation mode, it hosts the lobby server with no pilot ("lobby server up", "lobby members
// N", "lobby closed", "lobby reopened"). An empty lobby keeps its clock at its start, so the
// entry time runs from the first member's coming, and a closed lobby is opened afresh once its
// members have gone.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "base/heap.h"
#include "base/log.h"
#include "base/task.h"
#include "core/battlesetup.h"
#include "core/gameflow.h"
#include "modes/gamemode.h"
#include "battle/gs_client_setting.h"
#include "battle/gs_client_setting_internal.h"
#include "battle/gs_lobby_client.h"
#include "battle/gs_lobby_client_internal.h"
#include "gamesrv/gs_lobby_internal.h"
#include "gamenet/game_setup.h"
#include "gamenet/gn_endpoints.h"
#include "gamenet/lifecycle.h"
#include "gamenet/net_clock.h"
#include "gamenet/net_cli.h"
#include "gamenet/gamenet_imports.h"
#include "gamenet/network_task.h"
#include "gamenet/net_sender.h"
#include "gamenet/net_session.h"
#include "gamesrv/gs_server.h"
#include "hud/popup.h"
#include "netform/convert.h"
#include "netform/forms.h"
#include "platform/clock.h"
#include "player/player_system.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;
void on_signal(int) { g_stop = 1; }

int g_cabinet = 1;
int g_match_port = 50001;
int g_ping_port = 50101;
int g_battle_seconds = 0;
int g_result_factor = -1;
bool g_players = false;
bool g_lobby = false;
bool g_lobby_server = false;
int g_server_mode = 1;  // emulation: the room's creator hosts
int g_own_player = -1;  // this cabinet's pilot once it has one
NetForm_GameRule g_room_rule;  // the rule the room's game server last sent
bool g_has_room_rule = false;

// The announcement of a pilot as the game server passes it on.
NetForm_EntryPlayer5 entry_for(int pid, int team, const char* name) {
    NetForm_EntryPlayer5 e;
    e.hdr_flag |= kNetFlagReliable;
    e.pid = int8_t(pid);
    e.team = int8_t(team);
    std::snprintf(e.name, sizeof e.name, "%s", name);
    return e;
}

// The room's game server, as far as the test needs one.
struct StandInServer : ReceiverIF {
    StandInServer() : ReceiverIF(1) {}
    int next_id = 1;
    uint32_t station_of[24] = {};  // the station each guest player was given to
    void send(AbstractNetForm& f) {
        f.hdr_flag |= kNetFlagServer;
        f.src_spid = net_get_sender()->own_spid();
        f.time_stamp = net_get_monotonic_msec32();
        net_get_sender()->send_to_peer(kNetDestRoomEach, f);
    }
    bool on_GameIn5(NetSource source, NetForm_GameIn5&) override {
        // The entry is answered for the station that sent it, whatever its form claims.
        std::printf("game-in from 0x%08x\n", source.peer);
        if (g_players) {
            if (next_id < 24) station_of[next_id] = source.peer;
            NetForm_EntryPlayer5 e = entry_for(next_id, 1, "guest");
            player_system().net_apply_player_form_from(NetSource{-3, 0}, &e);
            send(e);
        }
        NetForm_GameRule rule;
        send(rule);
        NetForm_GameInResponse in;
        in.cli_spid = source.peer;
        in.pid = int8_t(next_id++);
        in.serial = 1000u + uint32_t(g_cabinet);
        send(in);
        NetForm_GameServerStatus st;
        st.current_mode = 3;
        send(st);
        return true;
    }
    bool on_QueryTime(NetSource source, NetForm_QueryTime& q) override {
        NetForm_ResponseTime r;
        r.cli_spid = source.peer;
        r.client_time = q.client_time;
        r.server_time = net_get_monotonic_msec32() + 5000;
        send(r);
        return true;
    }
    // A guest's running state: this cabinet's players see it, and so does the room.
    bool on_Player(NetSource source, NetForm_Player& p) override {
        // Only the station the player was given to speaks for it.
        if (!g_players || p.pid < 0 || p.pid >= 24 || station_of[p.pid] != source.peer) return false;
        player_system().net_apply_player_form_from(NetSource{-3, 0}, &p);
        NetForm_Player relay = p;
        send(relay);
        return true;
    }
    bool on_Ping2(NetSource, NetForm_Ping2& p) override {
        NetForm_Ping2 echo = p;
        send(echo);
        return true;
    }
};

// The game a guest sets up.
NetForm_GameRule guest_rule() {
    NetForm_GameRule rule;
    rule.max_player = 8;
    rule.max_client = 8;
    rule.map_sel_mode = 0;
    rule.stage = 3;
    for (uint8_t& st : rule.stages) st = 0xFF;
    return rule;
}
NetForm_GameOption guest_option() {
    NetForm_GameOption option;
    option.normal_time = g_battle_seconds;
    option.team = -1;
    option.num_cli_diff_end_room = 3;
    option.max_cli_team_diff = 1;
    return option;
}

// A take-over's seeding pass on a guest, as the game's own systems replay it: the game
// setting with the battle clock, then this cabinet's pilot.
void guest_seed() {
    const int pid = net_get_my_player_id();
    if (pid < 0 || pid >= 24) return;
    // The room's rule as the lost server gave it (its battle time and start), else the one asked for.
    NetForm_GameRule rule = g_has_room_rule ? g_room_rule : guest_rule();
    NetForm_GameOption option = guest_option();
    rule.src_spid = net_get_sender()->own_spid();
    NetForm_Master master;
    gs_replay_game_setting(rule, option, master, net_get_sync_time());
    NetForm_Player p;
    p.pid = int8_t(pid);
    NetForm_EntryPlayer5 e = entry_for(pid, 1, "guest");
    gs_replay_member(p, e);
}

// A guest sets the game up (any member may), then asks to enter.
void guest_enter() {
    NetForm_GameRule rule = guest_rule();
    net_send_my_form(rule);
    NetForm_GameOption option = guest_option();
    net_send_my_form(option);
    NetForm_GameIn5 in;
    in.satellite = int8_t(g_cabinet);
    net_send_my_form(in);
}

// Ping and player reports keep a member from timing out; the last one says it has finished.
void keep_alive(bool finished) {
    if (net_get_my_player_id() < 0) return;
    NetForm_Ping2 ping;
    net_send_my_form(ping);
    NetForm_Player p;
    if (finished) p.flag = 0x40000000u;
    net_send_my_form(p);
}

// The session's upward calls of this stand-in cabinet, against the stand-ins in
// emulation (the room's creator hosts).
void install_session() {
    gn_endpoints_use(gn_endpoints_of(g_server_mode, g_cabinet, uint16_t(g_match_port), uint16_t(g_ping_port)));
    GamenetImports& t = gamenet_imports();
    t.hand_player_form = [](NetSource source, AbstractNetForm& f) {
        if (g_players) player_system().net_apply_player_form_from(source, &f);
    };
    t.hand_form = [](NetGameSystem sys, AbstractNetForm& f) {
        if (f.kind() == NetForm_GameRule::KIND) {
            std::printf("rule received\n");
            g_room_rule = static_cast<NetForm_GameRule&>(f);
            g_has_room_rule = true;
        }
        if (f.kind() == NetForm_GameResult::KIND && sys == NetGameSystem::game_mode)
            g_result_factor = static_cast<NetForm_GameResult&>(f).factor;
    };
    if (g_battle_seconds > 0 || g_lobby || g_lobby_server) {
        t.start_game_server_task = start_game_server_task;
        t.stop_game_server_task = stop_game_server_task;
        t.game_server_working = game_server_working;
    }
    if (g_battle_seconds > 0 || g_lobby) t.run_seeding_hooks = guest_seed;
    if (g_lobby) t.lobby_is_joined = lobby_is_joined;
    // A lobby server's room is a lobby: it asks for one and hosts the lobby server there.
    if (g_lobby_server) t.lobby_is_joined = [] { return true; };
}

// Walks this cabinet's pilot, announces it, and reports other pilots that move.
void step_players(StandInServer& server, int, long frame) {
    static float seen_x[kPlayerCount] = {};
    static int seen_moves[kPlayerCount] = {};
    static bool reported[kPlayerCount] = {};
    PlayerSystem& ps = player_system();
    ps.update_frame();
    PlayerWork& me = ps.records()[size_t(g_own_player)];
    me.pos.x = float(frame) * 0.1f;
    const bool host = net_get_sender()->is_room_creator();
    if (frame % 6 == 0) {
        NetForm_Player run;
        netform_player_reset(run);
        ps.player_fill_net_form(g_own_player, run);
        if (host) {
            server.send(run);
            if (frame % 60 == 0) {
                NetForm_EntryPlayer5 e = entry_for(0, 0, "host");
                server.send(e);
            }
        } else {
            net_send_my_form(run);
        }
    }
    for (int i = 0; i < kPlayerCount; ++i) {
        const PlayerWork& w = ps.records()[size_t(i)];
        if (i == g_own_player || !(w.flags & pflag::SNAPSHOT)) continue;
        if (w.pos.x > seen_x[i]) {
            seen_x[i] = w.pos.x;
            if (++seen_moves[i] >= 3 && !reported[i]) {
                reported[i] = true;
                std::printf("sees player %d moving\n", i);
            }
        }
    }
}

// The lobby scenario: lobby, battle room, game setting up to the team selection.
int run_lobby(long frames) {
    popup_task_open();  // the lobby's notice windows
    GameRuleRecord& rule = battle_setup().rule;
    rule.max_player = 8;
    rule.max_client = 8;
    rule.map_sel_mode = 0;
    rule.stage = 3;
    for (uint8_t& st : rule.stages) st = 0xFF;
    GameFlowState& g = game_flow();
    g.play_type = 4;  // the in-shop lobby
    g.flags = 0;
    g.mode = LOBBY;
    g.result = 0;
    if (!lobby_task_open()) return 1;
    bool met = false, pressed = false, setting = false;
    long linger = -1;
    for (long f = 0; f < frames && !g_stop; ++f) {
        run_tasks();
        // The start confirmation, and every other notice: answered "start now".
        for (PopupWindow* w = popup_front(); w; w = w->next)
            if (w->result == -1) {
                PopupWindow* slot = w;
                popup_set_cursor(&slot, 2);
            }
        gsm::LobbyManager* m = gsm::live_lobby_manager();
        if (std::getenv("GNCAB_TRACE") && f % 30 == 0) {
            TaskInfo* t = find_task_by_uid(int32_t(make_tag("LOBY")));
            const gsm::LobbyTaskWork* w = t ? static_cast<const gsm::LobbyTaskWork*>(task_get_work(t)) : nullptr;
            const gmst::GameSettingWork* gw = gmst::game_setting_work();
            std::fprintf(stderr, "f%ld lobby state %d step %d manager %d flags 0x%x members %d ms %d gs %d setting %d\n", f,
                         w ? w->state : -1, w ? w->step : -1, m ? m->state : -1, m ? m->flags : 0u,
                         m ? m->member_count() : 0, int(net_is_ms_connected()), int(net_is_gs_connected()),
                         gw ? gw->state : -1);
        }
        if (m && !met && m->member_count() >= 2 && (m->flags & 0x01)) {
            met = true;
            std::printf("lobby members %d\n", m->member_count());
        }
        // The room's creator starts the lobby; in the normal server mode nobody here created it,
        // and the first member in it does.
        const bool starter = g_server_mode == 0 ? net_get_my_player_id() == 0 : net_get_sender()->is_room_creator();
        if (m && met && !pressed && m->state == 2 && starter && m->start_delay <= 0.0f) {
            pressed = true;
            m->flags |= 0x04;
        }
        if (!setting && !find_task_by_uid(int32_t(make_tag("LOBY")))) {
            std::printf("lobby done result=%d\n", g.result);
            if (g.result != 1) return 1;
            setting = true;
            g.mode = GAME_SETTING;
            g.result = 0;
            if (!game_setting_open()) return 1;
        }
        if (setting && linger < 0) {
            const gmst::GameSettingWork* w = gmst::game_setting_work();
            if (w && w->state == 2) {
                std::printf("team selection\n");
                linger = f + 240;  // the other cabinet gets there too
            } else if (!w && g.result != 0) {
                std::printf("game setting ended result=%d\n", g.result);
                return 1;
            }
        }
        if (linger >= 0 && f >= linger) return 0;
        plat_sleep_us(16000);
    }
    return g_stop ? 0 : 1;
}

// The outside lobby server: match, distributor, the lobby room (created here), then the lobby
// server the session task starts in it, kept fresh for each group.
int run_lobby_server(long frames) {
    int stage = 0, members_shown = 0;
    bool up_shown = false, closed_shown = false, reopening = false;
    for (long f = 0; f < frames && !g_stop; ++f) {
        run_tasks();
        plat_sleep_us(16000);
        if (stage == 0 && net_is_matching_slot0_usable() && net_retry_matching()) stage = 1;
        if (stage == 1 && net_is_match_failed()) return 1;
        if (stage == 1 && net_is_matching_finished() && net_connect_distributor()) stage = 2;
        if (stage == 2 && net_is_gs_connected()) {
            std::printf("in room creator=%d\n", net_get_sender()->is_room_creator() ? 1 : 0);
            if (!net_get_sender()->is_room_creator()) return 1;
            stage = 3;
        }
        if (stage == 3 && !net_is_gs_connected()) {
            std::printf("session ended\n");
            return 1;
        }
        gsm::GsLobbyImpl* s = gsm::live_lobby_server();
        if (reopening) {
            if (s || game_server_working()) continue;  // the old one still closing
            start_game_server_task(1, 0, false);
            reopening = false;
            std::printf("lobby reopened\n");
            continue;
        }
        if (!s) continue;
        if (!up_shown) std::printf("lobby server up\n");
        up_shown = true;
        int members = 0;
        for (const gsm::LobbyMember& m : s->members) members += m.index >= 0 ? 1 : 0;
        const bool closed = (s->flags & 0x04) != 0;
        if (members == 0 && !closed) s->start_ms = net_get_monotonic_msec32();
        if (members > 0 && members != members_shown) std::printf("lobby members %d\n", members);
        members_shown = members;
        if (closed && !closed_shown) std::printf("lobby closed\n");
        closed_shown = closed;
        if (closed && members == 0) {
            // The group has gone on to its battle room (its members timed out of the lobby):
            // the next group gets a new lobby.
            stop_game_server_task();
            reopening = true;
            closed_shown = false;
        }
    }
    return g_stop ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::signal(SIGTERM, on_signal);
    std::signal(SIGINT, on_signal);
    long frames = 60 * 90;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        const int v = std::atoi(argv[i + 1]);
        if (a == "--cabinet") g_cabinet = v;
        else if (a == "--match-port") g_match_port = v;
        else if (a == "--ping-port") g_ping_port = v;
        else if (a == "--frames") frames = v;
        else if (a == "--battle") g_battle_seconds = v;
        else if (a == "--players") g_players = v != 0;
        else if (a == "--lobby") g_lobby = v != 0;
        else if (a == "--svrmd") g_server_mode = v;
        else if (a == "--lobby-server") g_lobby_server = v != 0;
        else if (a == "--log") log_set_level(std::clamp(v, 0, 15));
    }
    if (g_cabinet < 1 || g_cabinet > 200 || frames <= 0 || g_battle_seconds < 0 || g_battle_seconds > 600 ||
        g_match_port < 1 || g_match_port > 65535 || g_ping_port < 1 || g_ping_port > 65535 || g_server_mode < 0 ||
        g_server_mode > 1 || (g_lobby_server && g_server_mode != 1)) {
        std::fprintf(stderr, "gncab: --cabinet takes 1..200, --frames a positive count, the ports 1..65535, --svrmd 0 or 1 (1 for a lobby server)\n");
        return 2;
    }
    task_system_init();
    install_session();
    net_session_task_open();
    if (!net_get_task()) return 1;
    if (g_lobby_server) {
        const int rc = run_lobby_server(frames);
        close_all_tasks();
        return rc;
    }
    if (g_lobby) {
        const int rc = run_lobby(frames);
        close_all_tasks();
        return rc;
    }
    std::unique_ptr<StandInServer> server;
    if (g_battle_seconds == 0) server = std::make_unique<StandInServer>();
    NetGameSetupImpl* setup = nullptr;
    net_reset_game_setup(setup);
    int stage = 0;
    int rc = 1;
    bool host_battle = false;
    bool fell_back = false;
    long linger = 0;
    for (long f = 0; f < frames && !g_stop; ++f) {
        run_tasks();
        if (std::getenv("GNCAB_TRACE") && f % 30 == 0) {
            NetworkTask* t = net_get_task();
            ncli::NetCli* c = t ? t->client : nullptr;
            std::fprintf(stderr, "f%ld stage %d state 0x%x ping %d slot0 known %d usable %d addr %d\n", f, stage,
                         c ? c->state() : 0, c ? int(c->wrapper().ping_initialised()) : -1,
                         c ? int(c->slot(0).address_known) : -1, c ? int(c->slot(0).usable) : -1,
                         t ? t->local_address : 0);
        }
        switch (stage) {
            case 0:
                if (net_is_matching_slot0_usable() && net_retry_matching()) stage = 1;
                break;
            case 1:
                if (net_is_matching_finished() && net_connect_distributor()) stage = 2;
                if (net_is_match_failed()) f = frames;
                break;
            case 2:
                if (net_is_gs_connected()) {
                    const bool creator = net_get_sender()->is_room_creator();
                    std::printf("in room creator=%d\n", creator ? 1 : 0);
                    if (g_battle_seconds > 0) {
                        stage = creator ? 10 : 20;
                        if (!creator) guest_enter();
                        break;
                    }
                    if (!creator) {
                        NetForm_GameIn5 in;
                        in.satellite = int8_t(g_cabinet);
                        net_send_my_form(in);
                    }
                    stage = creator ? 4 : 3;
                    if (creator && g_players) {
                        g_own_player = 0;
                        player_system().enter_local(0, false, 0, "host");
                    }
                }
                break;
            case 3:
                if (net_get_my_player_id() >= 0 && setup->received(NetForm_GameServerStatus::KIND)) {
                    std::printf("player id %d\n", net_get_my_player_id());
                    if (g_players) {
                        g_own_player = net_get_my_player_id();
                        player_system().enter_local(g_own_player, false, 1, "guest");
                    }
                    net_start_time_sync();
                    stage = 4;
                }
                break;
            case 10:  // battle host: its own server runs the modes
                if (gs_current_mode() == 4 && !host_battle) {
                    host_battle = true;
                    std::printf("battle mode (host)\n");
                }
                if (host_battle && gs_current_mode() == 5) {
                    std::printf("result mode (host)\n");
                    linger = f + 180;  // the guests still hear the result
                    stage = 11;
                }
                break;
            case 11:
                if (f >= linger) {
                    rc = 0;
                    f = frames;
                }
                break;
            case 20:  // battle guest
            case 21:
            case 22:
                if (stage >= 21 && !fell_back && net_is_fallback_active()) {
                    fell_back = true;
                    std::printf("fallback: this cabinet's own game server\n");
                }
                if (f % 30 == 0) keep_alive(stage == 22);
                if (stage == 20 && net_get_my_player_id() >= 0 && setup->received(NetForm_GameServerStatus::KIND) &&
                    setup->status_mode() == 4) {
                    std::printf("player id %d\nbattle mode\n", net_get_my_player_id());
                    NetForm_Query q;
                    q.request = 0;
                    net_send_my_form(q);
                    NetForm_StageInfo si;
                    net_send_my_form(si);
                    // As the battle's HUD does: a lost game server hands the battle to this cabinet's own.
                    net_set_fallback_allowed(true);
                    stage = 21;
                } else if (stage == 21 && g_result_factor >= 0) {
                    std::printf("battle result factor=%d\n", g_result_factor);
                    keep_alive(true);
                    stage = 22;
                } else if (stage == 22 && setup->status_mode() == 5) {
                    std::printf("result mode\n");
                    rc = 0;
                    f = frames;
                }
                break;
            case 4:
                // In the room until the link goes: a lost game server ends the session.
                if (!net_is_gs_connected()) {
                    std::printf("session ended\n");
                    rc = 0;
                    f = frames;
                }
                break;
        }
        if (g_players && g_own_player >= 0 && server) step_players(*server, stage, f);
        plat_sleep_us(16000);
    }
    if (g_stop) rc = 0;
    if (rc != 0) std::printf("stopped at stage %d\n", stage);
    net_free_game_setup(setup);
    close_all_tasks();
    return rc;
}
