// The battle set-up's exchanges with the game server: sending the rule, option and
// entry forms, the stage-information handshake and the status request. The network
// client is reached through a seam; without one nothing is sent.
#pragma once
#include <cstdint>

class AbstractNetForm;
class NetForm_StageInfo;

struct SetupNetSeam {
    bool (*task_exists)();                       // the network task exists
    int (*task_state)();                         // its state (2: in a battle session)
    int32_t (*server_id)();                      // the game server's id, -1 without one
    void (*stamp_battle_start)();                // the task's battle-start time from the network clock
    bool (*send_form)(AbstractNetForm& form);    // to the game server
    void (*send_game_in)();                      // this cabinet's player entry
    uint32_t (*receiver_flags)();                // bits of the set-up receiver
    int (*receiver_state)();                     // its state; -1 without a receiver
    bool (*fill_stage_info)(int stage, NetForm_StageInfo& form);  // the stage's objective data
    int32_t (*player_id)();                      // this cabinet's player id
};
void setup_set_net_seam(const SetupNetSeam& seam);
const SetupNetSeam& setup_net_seam();

void setup_send_rule_forms();
bool setup_stage_info_step();
void setup_send_game_server_request();
bool setup_receiver_ready();
