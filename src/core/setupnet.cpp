// Rule forms, the stage-information handshake and the status request.
#include "core/setupnet.h"

#include "base/log.h"
#include "core/battlesetup.h"
#include "core/core_imports.h"
#include "core/gameforms.h"
#include "netform/forms.h"

namespace {
// Sends to the game server unless the battle is offline.
void send(AbstractNetForm& form) {
    if (!battle_setup().offline) core_imports().net_send_form(form);
}
uint32_t receiver_flags() { return core_imports().setup_receiver_flags(); }
}  // namespace

// The session task's start time is not stamped here: it is the base of the battle clock
// before the time synchronisation, which the battle already reads (docs/decisions/core.md).
void setup_send_rule_forms() {
    NetForm_GameRule rule;
    rule.clear();
    rule.hdr_flag = kNetFlagReliable;
    fill_game_rule_form(&rule);
    send(rule);
    NetForm_GameOption option;
    option.clear();
    option.hdr_flag = kNetFlagReliable;
    fill_game_option_form(&option);
    send(option);
    core_imports().net_send_game_in();
    game::set_stage_id(battle_setup().rule.stages[0]);
}

bool setup_stage_info_step() {
    BattleSetup& s = battle_setup();
    if (s.stage_info_step == 0) {
        if (core_imports().net_task_state() != 2) return false;
        const uint32_t f = receiver_flags();
        if (!(f & (1u << 15)) || !(f & (1u << 27)) || !(f & (1u << 12))) return false;
        game::set_stage_id(s.rule.stage);
        if (!s.offline) {
            NetForm_StageInfo info;
            info.clear();
            info.hdr_flag = kNetFlagReliable;
            info.pid = int8_t(core_imports().net_player_id());
            core_imports().fill_stage_info(s.rule.stage, info);
            send(info);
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
    const int32_t id = core_imports().net_server_id();
    req.param16 = int16_t(id);
    send(req);
}

bool setup_receiver_ready() {
    const int state = core_imports().setup_receiver_state();
    return state >= 0 && (receiver_flags() & (1u << 27)) && state != 0 && state != 5 && state != 6;
}
