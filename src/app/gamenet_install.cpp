// Start-up: the network session's imports (the owners of the received battle forms, the
// game server this cabinet hosts, the player module, the take-over's seeding, the
// closing-time notice), the battle set-up over the session and the matching-server view.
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
#include "hud/battle_hud.h"
#include "hud/closing_notice.h"
#include "hud/hud_request.h"
#include "hud/msg_comm.h"
#include "hud/wipe.h"
#include "netform/forms.h"
#include "objective/objective.h"
#include "objective/stage_info.h"
#include "player/player.h"
#include "player/player_system.h"
#include "player/player_work.h"
#include "attract/battle_tasks.h"
#include "customize/gs_loading.h"
#include "testmenu/dbg_menu.h"
#include "testmenu/watch_view.h"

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

// Live watching's battle, as the game modes play one: the loading screen of operator 0
// without the battle voice, the wipe of kind 0, and GAME_START's battle tasks with player 0
// as this cabinet's and the watch view over them; the battle HUD's clock starts afresh so
// that the last battle's end does not end this one.
void watch_loading_screen(bool open) {
    if (open) gsld_open(0, false);
    else gsld_close();
}
bool watch_wipe_covered() { return !wipe_cover(0); }
void watch_open_battle() {
    set_local_player(0);
    battle_hud_work().phase = PHASE_PREPARING;
    open_battle_tasks();
    watch_view_open();
}
int entered_player_count() {
    int n = 0;
    for (int i = 0; i < kPlayerCount; ++i) {
        const PlayerWork* w = get_player_work(i);
        if (w && (w->flags & pflag::ENTERED)) ++n;
    }
    return n;
}
bool battle_hud_ended() { return battle_hud_work().phase == PHASE_ENDED; }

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
    r.row("debug_exit_pressed", t.debug_exit_pressed, dbg_exit_pressed);
    r.row("view_input", t.view_input, gamenet_imports_defaults().view_input);
    r.row("watch_loading_screen", t.watch_loading_screen, watch_loading_screen);
    r.row("watch_wipe_covered", t.watch_wipe_covered, watch_wipe_covered);
    r.row("watch_open_battle", t.watch_open_battle, watch_open_battle);
    r.row("set_master_player", t.set_master_player, set_master_player);
    r.row("entered_player_count", t.entered_player_count, entered_player_count);
    r.row("battle_hud_ended", t.battle_hud_ended, battle_hud_ended);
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
