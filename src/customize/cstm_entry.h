// The robot a player's entry shows: its parts, colours and arms from the player data (this
// cabinet's pilot), the entry profile (remote players and bots), or the starting set (no
// player, or a cut-scene's ace under the bots' customisation of the battle's enemy mode).
#pragma once

#include <cstdint>

struct ArmsLoadout;
struct CustomData;
struct RobotAssembly;

// The owner a cut-scene's ace asks its customisation for (the starting set under the bot
// customisation of the battle's enemy mode).
constexpr int CSTM_ACE_OWNER = -2;

// The starting set, any item of the wrong kind put back to the default.
void cstm_starting_custom_data(int player, CustomData* cd);
// The arms a robot shows in a slot (weapon set 0: the record keeps no current set number yet).
int cstm_entry_shown_arms(int player, int slot);
// The part and colour pairs of the four units.
bool cstm_entry_custom_parts(int player, uint16_t items[4][2]);
// The whole customisation: the entry's parts and four arms sets over the starting set.
bool cstm_entry_custom_data(int player, CustomData* out);
// A player's robot in the battle: the entry profile's when it is valid, the starting set's
// otherwise. cstm_player_owner is whose customisation that is: the player, or -1 (the
// starting set).
int cstm_player_owner(int player);
bool cstm_player_robot_parts(int player, uint16_t items[4][2]);
bool cstm_player_robot_loadout(int player, ArmsLoadout& out);
// The robot's assembly from the same customisation (weapon set 0, as the load-out).
bool cstm_player_robot_assembly(int player, RobotAssembly* out);
