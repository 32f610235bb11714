// The robot this cabinet's pilot takes into a battle: the one its player data holds (the
// card's, as customise stored it). A pilot without loaded player data, or whose record
// names no parts, takes the starting set like a player without an entry.
#pragma once

struct CustomData;
struct NetForm_GameIn5;

// The player data's customise block when it names a robot; false (nothing written) else.
bool player_data_robot(CustomData* cd);
// The same, for `player` only when it is this cabinet's pilot.
bool pilot_custom_data(int player, CustomData* cd);
// The pilot's entry to the game server carries that robot: parts with their colours, the
// avatar, the four arms sets and the chips; false (the form untouched) without one.
bool player_pilot_profile(NetForm_GameIn5& form);
