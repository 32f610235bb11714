// The bots' stage questions beyond the behaviour library's (bot/behave/bot_world.h, served in
// bot_world_real.cpp too): the lifts' motion and the teams' base points; and the robot values
// of the self state that the movement controller holds.
#pragma once
#include <cstdint>

struct BotSelfState;
struct RobCtrl;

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
