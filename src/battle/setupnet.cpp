// Rule forms, the stage-information handshake and the status request.
#include "battle/setupnet.h"

#include "base/log.h"
#include "core/battlesetup.h"
#include "battle/gameforms.h"
#include "gamenet/game_setup.h"
#include "gamenet/net_session.h"
#include "gamenet/network_task.h"
#include "netform/forms.h"
#include "objective/stage_info.h"
#include "player/player.h"

namespace {
// Sends to the game server unless the battle is offline.
void send(AbstractNetForm& form) {
    if (!battle_setup().offline) net_send_my_form(form);
}
const NetGameSetupImpl* receiver() { return static_cast<const NetGameSetupImpl*>(battle_setup().setup_receiver); }
uint32_t receiver_flags() {
    const NetGameSetupImpl* r = receiver();
    return r ? r->received_word0() : 0u;
}
// The session task's state: 2 in a battle session, 0 without the task.
int session_state() {
    const NetworkTask* t = net_get_task();
    return t ? t->svr.state : 0;
}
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
    send_game_in(PlayerId(-1));
    game::set_stage_id(battle_setup().rule.stages[0]);
}

bool setup_stage_info_step() {
    BattleSetup& s = battle_setup();
    if (s.stage_info_step == 0) {
        if (session_state() != 2) return false;
        const uint32_t f = receiver_flags();
        if (!(f & (1u << 15)) || !(f & (1u << 27)) || !(f & (1u << 12))) return false;
        game::set_stage_id(s.rule.stage);
        if (!s.offline) {
            NetForm_StageInfo info;
            info.clear();
            info.hdr_flag = kNetFlagReliable;
            info.pid = int8_t(net_get_my_player_id());
            stage_info_fill_form(info);  // reads the scene's current stage, set just above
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
    const NetworkTask* t = net_get_task();
    const int32_t id = t ? int32_t(t->params.game_server_id) : int32_t(-1);
    req.param16 = int16_t(id);
    send(req);
}

bool setup_receiver_ready() {
    const NetGameSetupImpl* r = receiver();
    const int state = r ? r->status_mode() : -1;
    return state >= 0 && (receiver_flags() & (1u << 27)) && state != 0 && state != 5 && state != 6;
}
