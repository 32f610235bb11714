// Shared helpers of the machine files (not for other subsystems).
#pragma once
#include <list>

#include "field/field_imports.h"
#include "field/machine.h"

struct MachineList {
    std::list<MachineWork> records;
};


namespace machine_detail {
bool controlled_here(int player);
int team_of(int player);
bool friendly_fire();
float frame_rate();  // 60
float frame_step();
int my_player_id();  // the network's id of this cabinet's player (else the local index), -1 none
bool is_my_player(int player);
// Queues a form for the game server on a player's account; the links' observer sees it.
void send_form(AbstractNetForm& form, int player_id);
inline bool player_ok(int p) { return p >= 0 && p < MACHINE_PLAYERS; }
}  // namespace machine_detail
