#include "gamenet/gamenet_imports.h"

#include "core/syssvc.h"
#include "gamenet/net_session.h"
#include "netform/form.h"
#include "netservice/ntau.h"
#include "netservice/nupl.h"
#include "platform/clock.h"
#include "platform/net.h"

namespace {

void drop_form(NetGameSystem, AbstractNetForm&) {}
void drop_player_form(NetSource, AbstractNetForm&) {}
void no_server_start(int, uint8_t, bool) {}
void nothing() {}
bool no() { return false; }
void no_own_player(int) {}
bool not_bot(int) { return false; }
void no_status(bool) {}
bool no_notice(int) { return false; }

GamenetImports make_defaults() {
    GamenetImports t{};
    t.hand_form = drop_form;
    t.hand_player_form = drop_player_form;
    t.start_game_server_task = no_server_start;
    t.stop_game_server_task = nothing;
    t.game_server_working = no;
    t.lobby_is_joined = no;
    t.set_own_player = no_own_player;
    t.player_is_bot = not_bot;
    t.set_status_bit9 = no_status;
    t.run_seeding_hooks = nothing;
    t.closing_notice = no_notice;
    t.auth_failed = ntau_has_auth_error;
    t.session_online = net_is_online;
    t.title_link_level = nupl_get_link_level;
    t.matching_usable = net_is_matching_slot0_usable;
    t.clock_usec = plat_usec;
    t.tcp_local_addr_for_port = plat_tcp_local_addr_for_remote_port;
    t.iface_index_for_addr = plat_iface_index_for_addr;
    t.iface_count = plat_iface_count;
    t.iface_oper_status = plat_iface_oper_status;
    t.reboot = app_reboot;
    return t;
}

}  // namespace

const GamenetImports& gamenet_imports_defaults() {
    static const GamenetImports t = make_defaults();
    return t;
}

GamenetImports& gamenet_imports() {
    static GamenetImports t = gamenet_imports_defaults();
    return t;
}
