// The real providers of the behaviour library's world links (bot/behave/bot_world.h) from
// the modules that hold the data: stage-object lifts, the enemy manager's members, boss
// plants and requests, the held arms' muzzle, the dynamic bodies on a line of fire, the
// teams' base points and the vehicles' seats; and the robot values of the self state that
// the movement controller holds. Start-up fills the links once; tests call these directly.
#pragma once
#include <cstdint>

struct BotSelfState;
struct BotWorldLinks;
struct RobCtrl;

// Sets the entries this build can serve (the others are left as they are).
void bot_world_fill_providers(BotWorldLinks& links);

// The robot's movement values from its controller and its assembly values: dash, jump and
// button action kinds with their variants, the most jumps and the jumps made, the dash
// state and duration, hovering, airborne, height, vertical speed and the boost gauge.
// A null controller leaves the state as it is.
void bot_self_robot_values(const RobCtrl* ctrl, BotSelfState& s);

// A lift stage object: its movement this frame and its platform position; false: unknown.
bool bot_lift_motion(int32_t lift, float move[3], float platform[3]);

// The team's base point, the stage entry the bots throw and retreat towards; false without
// the control points or a base for the team.
bool bot_team_stage_entry(int team, float out[3]);
