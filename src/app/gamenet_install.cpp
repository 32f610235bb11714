// Start-up: the network session's imports (the owners of the received battle forms, the
// game server this cabinet hosts, the player module, the take-over's seeding, the
// closing-time notice) and the battle set-up over the session.
#include "arms/bullet.h"
#include "base/bytes.h"
#include "base/imports_rows.h"
#include "battle/battle_forms.h"
#include "core/battlesetup.h"
#include "core/gameflow.h"
#include "battle/gameforms.h"
#include "modes/gamemode.h"
#include "enemy/ene_forms.h"
#include "field/happening.h"
#include "field/item.h"
#include "field/machine.h"
#include "field/marker.h"
#include "gamenet/game_setup.h"
#include "gamenet/gamenet_imports.h"
#include "gamenet/lifecycle.h"
#include "gamenet/net_session.h"
#include "gamenet/network_task.h"
#include "battle/gs_lobby_client.h"
#include "gamesrv/gs_server.h"
#include "hud/closing_notice.h"
#include "hud/hud_request.h"
#include "hud/msg_comm.h"
#include "netform/forms.h"
#include "objective/objective.h"
#include "objective/stage_info.h"
#include "player/player.h"
#include "player/player_system.h"
#include "player/player_work.h"

#include <cstdio>

namespace {

// A take-over hands the new server what this cabinet knows of the battle.
void seed_new_server() {
    // First the game setting with the battle clock and this cabinet's players, then one
    // server step, so that the new server runs the battle before the objects come.
    game_replay_setting_to_server();
    robots_replay_to_server();
    game_server_task_step();
    objective_hand_control_points_to_server();
    machine_hand_to_server();
    item_hand_to_server();
    objective_hand_plants_to_server();
    marker_report_to_server();
    // The enemy state (terms, this cabinet's robots and zako), the field objects, then the
    // battle situation this cabinet last received, when it received one.
    ene_server_takeover();
    objective_hand_field_objects_to_server();
    const uint8_t* situation = battle_setup().situation;
    if (situation[0] != 0) gs_seed_situation_value(bytes::get_u16le(situation));
    happening_hand_to_server();
}

void set_own_player(int id) { set_local_player(id); }
bool player_is_bot(int id) { return is_player_bot(id); }
// The closing-time notice stops play when the national network has closed.
bool closing_notice_stops_play(int flag) { return closing_notice_national_closed(flag != 0); }
void set_game_in_flag(bool on) {
    if (!has_local_player()) return;
    PlayerWork* w = get_player_work(-2);
    if (!w) return;
    if (on)
        w->flags |= pflag::GAME_IN;
    else
        w->flags &= ~pflag::GAME_IN;
}

void rows(ImportsRows& r) {
    GamenetImports& t = r.table("gamenet", gamenet_imports());
    r.row("hand_form", t.hand_form, battle_hand_form);
    r.row("hand_player_form", t.hand_player_form, battle_hand_player_form);
    r.row("start_game_server_task", t.start_game_server_task, start_game_server_task);
    r.row("stop_game_server_task", t.stop_game_server_task, stop_game_server_task);
    r.row("game_server_working", t.game_server_working, game_server_working);
    r.row("lobby_is_joined", t.lobby_is_joined, lobby_is_joined);
    r.row("set_own_player", t.set_own_player, set_own_player);
    r.row("player_is_bot", t.player_is_bot, player_is_bot);
    r.row("set_status_bit9", t.set_status_bit9, set_game_in_flag);
    r.row("run_seeding_hooks", t.run_seeding_hooks, seed_new_server);
    r.row("closing_notice", t.closing_notice, closing_notice_stops_play);
    const GamenetImports& real = gamenet_imports_defaults();
    r.row("auth_failed", t.auth_failed, real.auth_failed);
    r.row("session_online", t.session_online, real.session_online);
    r.row("title_link_level", t.title_link_level, real.title_link_level);
    r.row("matching_usable", t.matching_usable, real.matching_usable);
    r.row("clock_usec", t.clock_usec, real.clock_usec);
    r.row("tcp_local_addr_for_port", t.tcp_local_addr_for_port, real.tcp_local_addr_for_port);
    r.row("iface_index_for_addr", t.iface_index_for_addr, real.iface_index_for_addr);
    r.row("iface_count", t.iface_count, real.iface_count);
    r.row("iface_oper_status", t.iface_oper_status, real.iface_oper_status);
    r.row("reboot", t.reboot, real.reboot);
}

}  // namespace

void gamenet_imports_check(ImportsRows& r) { rows(r); }

void gamenet_install() {
    ImportsRows r(ImportsRows::kInstall);
    rows(r);
}
