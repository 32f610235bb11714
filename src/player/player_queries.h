// The player records' answers as plain functions, for the imports of lower layers (the
// camera, shadows and shock waves of the renderer; the stage's scene events).
#pragma once
struct Vec3;

int player_team_of(int id);   // -1 for no such player
int player_master_index();    // -1 without a master
int player_local_index();     // this cabinet's player, -1 without one
// The world position of this cabinet's robot (its part 2); false without a local robot.
bool player_own_robot_point(float out[3]);
// A player who has entered and can be targeted, with its robot's position (the scene
// events' birds take flight from them); false otherwise, `pos` then untouched.
bool player_entered_targetable_at(int id, Vec3* pos);
