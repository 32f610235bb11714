// The battle set-up's exchanges with the game server: sending the rule, option and entry
// forms, the stage-information handshake and the status request. It sits above the battle
// subsystems and the session: the session task, its set-up receiver (the battle set-up
// block's `setup_receiver`), the player entry and the objectives' stage information are
// plain calls. Without the session task nothing is sent and the handshake waits.
#pragma once

void setup_send_rule_forms();
bool setup_stage_info_step();
void setup_send_game_server_request();
bool setup_receiver_ready();
