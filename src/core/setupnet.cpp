// Rule forms, the stage-information handshake and the status request.
#include "core/setupnet.h"

#include "base/log.h"
#include "core/battlesetup.h"
#include "core/gameforms.h"
#include "netform/forms.h"

namespace {
SetupNetSeam g_seam{};

bool can_send() { return !battle_setup().offline && g_seam.send_form; }
uint32_t receiver_flags() { return g_seam.receiver_flags ? g_seam.receiver_flags() : 0; }
}  // namespace

void setup_set_net_seam(const SetupNetSeam& seam) { g_seam = seam; }
const SetupNetSeam& setup_net_seam() { return g_seam; }

void setup_send_rule_forms() {
    if (g_seam.task_exists && g_seam.task_exists() && g_seam.stamp_battle_start) g_seam.stamp_battle_start();
    NetForm_GameRule rule;
    rule.clear();
    rule.hdr_flag = kNetFlagReliable;
    fill_game_rule_form(&rule);
    if (can_send()) g_seam.send_form(rule);
    NetForm_GameOption option;
    option.clear();
    option.hdr_flag = kNetFlagReliable;
    fill_game_option_form(&option);
    if (can_send()) g_seam.send_form(option);
    if (g_seam.send_game_in) g_seam.send_game_in();
    game::set_stage_id(battle_setup().rule.stages[0]);
}

bool setup_stage_info_step() {
    BattleSetup& s = battle_setup();
    if (s.stage_info_step == 0) {
        if (!g_seam.task_state || g_seam.task_state() != 2) return false;
        const uint32_t f = receiver_flags();
        if (!(f & (1u << 15)) || !(f & (1u << 27)) || !(f & (1u << 12))) return false;
        game::set_stage_id(s.rule.stage);
        if (!s.offline) {
            NetForm_StageInfo info;
            info.clear();
            info.hdr_flag = kNetFlagReliable;
            if (g_seam.player_id) info.pid = int8_t(g_seam.player_id());
            if (g_seam.fill_stage_info) g_seam.fill_stage_info(s.rule.stage, info);
            if (can_send()) g_seam.send_form(info);
        }
        s.stage_info_step = 1;
        return false;
    }
    if (!s.offline && !(receiver_flags() & (1u << 23))) return false;
    return (receiver_flags() & (1u << 26)) != 0;
}

void setup_send_game_server_request() {
    NetForm_GameServerRequest req;
    req.clear();
    req.hdr_flag = kNetFlagReliable;
    req.request = 5;  // status request
    const int32_t id = g_seam.server_id ? g_seam.server_id() : -1;
    req.param16 = int16_t(id);
    if (can_send()) g_seam.send_form(req);
}

bool setup_receiver_ready() {
    if (!g_seam.receiver_state) return false;
    const int state = g_seam.receiver_state();
    return state >= 0 && (receiver_flags() & (1u << 27)) && state != 0 && state != 5 && state != 6;
}
