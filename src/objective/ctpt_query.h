// The questions the rest of the game asks the control points: owners, counts, states,
// the front line of the home-and-attacker battles, the capture rules, and the spawn spots
// at the points. Every query answers its neutral value (-1, 0, false) without a live task
// or for an index outside the points. Random choices draw from the points' own seeded
// generator (ctpt_seed_random), so a seed replays the same choices. Main thread only.
#pragma once
#include <cstdint>

#include "base/mat.h"
#include "objective/ctpt_data.h"

int ctpt_count_owned(int team);  // 0/1: points owned; other values: the point count
int ctpt_count_points(int team);  // ordinary points owned (other teams: all ordinary)
int ctpt_get_all_owner();
int ctpt_count_home_points(int team);
int ctpt_get_attacker_team(int n);  // n < 0: the battle's attacker
int ctpt_get_point_team(int n);
// The control points a team owns (the valid points whose owning team it is); the valid
// points, counted from the first up to at most `max`.
int ctpt_points_owned_by(int team);
int ctpt_point_count(int max);
bool ctpt_get_point_position(int n, Vec3& out);  // false outside the points
float ctpt_get_point_value(int n);
uint32_t ctpt_get_flags(int n);
bool ctpt_point_is_open(int n);  // a point that is not closed; false outside the points
float ctpt_get_main_radius(int n);
int ctpt_get_state(int n);
bool ctpt_set_point_state(int n, int state);
int ctpt_player_point(int player);  // -2: this cabinet's player
int ctpt_find_team_point(int team);
bool ctpt_is_core(int n);
int ctpt_get_core(int team);
// Whether a side's core point stands open (false without one).
bool ctpt_core_open(int side);
int ctpt_team_base_point(int team);  // the team's base point, -1 none
// The life of a team's core (0 without one).
float ctpt_core_life_of_team(int team);
int ctpt_pick_random_point(int team);
int ctpt_count_home_points_taken();
const char* ctpt_get_point_name(int n);  // null outside the points
int ctpt_get_point_letter(int n);

// Distances and cores. A core stands at its point's position until the core models are
// drawn. Over open ground (no field collision below) there is no nearer core team.
int ctpt_nearer_core_team(const Vec3& pos);
// The side of the field a point lies on: 0 or 1, the nearer of the two base points (a tie
// keeps 0); -1 without both bases or without ground below the point.
int ctpt_field_side_at(const Vec3& pos);
// The team whose base a field side is nearer to: 1 for side 0, 0 for side 1, -1 for none.
inline int point_nearer_base_team(int side) { return side < 0 ? -1 : side == 0 ? 1 : 0; }
int ctpt_find_nearest(const Vec3& pos);
float ctpt_point_distance(int n, const Vec3& pos, int team, float extra_reach);  // 0: out of reach
bool ctpt_any_point_in_range(const Vec3& pos, int team, float extra_reach);
float ctpt_nearest_point_distance(const Vec3& pos, int team, float extra_reach);
bool ctpt_get_core_position(int team, Vec3& out);
bool ctpt_core_is_active(int n);
bool ctpt_core_is_plain_coloured(int n);
bool ctpt_core0_flag14();
bool ctpt_core_flag8_clear(int team);

// Front line.
int ctpt_front_line(int team);  // -1: the attacker's
bool ctpt_line_side(int team, int front, int index);
bool ctpt_on_attacker_side(int team, int index);
int ctpt_line_step(bool forward, int index);
int ctpt_line_forward_point(int team);
int ctpt_second_point(int team);
bool ctpt_others_all_enemy(int team, int index);
bool ctpt_point_deep_inside(int index, int team);
bool ctpt_point_cut_off(int index, int team, int* count);

// The point's model and the stage object it is attached to (kind-4 handles).
bool ctpt_point_node_matrix(int n, int node, Mat4& out);
bool ctpt_point_object_position(int n, Vec3& out);
bool ctpt_point_object_pose(int n, Vec3& pos, Vec3& rot);
bool ctpt_point_object_transform(int n, Vec3& inout);  // a position through its matrix
bool ctpt_point_object_id(int n, int32_t& out);          // -1 when none
int ctpt_point_object_state(int n);                      // -1 without an object
bool ctpt_get_render_params(int n, uint8_t out[40]);     // the definition's render words

// Capture rules.
bool ctpt_point_capturable(int team, int n);
bool ctpt_point_is_locked(int n);

// Spawn spots.
int ctpt_count_spawn_spots(int n, int team);
int ctpt_pick_spawn_spot(int team, SpawnSpot& out, int n);
int ctpt_pick_spawn_spot_facing(int n, SpawnSpot& out, const Vec3& ref, int team, uint32_t required);
// Where a player (re)enters: a spot of the point its bot chose to respawn at (a pilot: the
// point chosen on the sortie screen), else of a random point of its team (any team in battle kind 5); false without control points.
bool ctpt_spawn_spot_for(int player, int team, Vec3& pos, float& facing);
// The reach of a point for the bots' destinations: its own circle, or for a point taken by
// its sub-zones alone, its widest sub-zone; 0 for none.
float ctpt_point_reach(int point);
void ctpt_seed_random(uint32_t seed);
