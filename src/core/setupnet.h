// The battle set-up's exchanges with the game server: sending the rule, option and
// entry forms, the stage-information handshake and the status request. The session task
// and its set-up receiver are the core's imports; without them nothing is sent.
#pragma once
#include <cstdint>

class AbstractNetForm;
class NetForm_StageInfo;

void setup_send_rule_forms();
bool setup_stage_info_step();
void setup_send_game_server_request();
bool setup_receiver_ready();
