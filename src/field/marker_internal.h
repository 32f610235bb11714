// Shared helpers of the marker files (not for other subsystems).
#pragma once
#include <list>

#include "field/field_imports.h"
#include "field/marker.h"

struct MarkerList {
    std::list<MarkerWork> records;  // stable addresses while others are added
};

namespace marker_detail {
inline bool player_ok(int p) { return p >= 0 && p < MARKER_PLAYERS; }
int my_player();           // this cabinet's player id, -1 none
bool here(int player);     // simulated here
int team_of(int player);   // -1 none
bool friendly_fire();
bool coop_battle();
float frames_of(float seconds);
void send(AbstractNetForm& form, int player_id);
void set_state(MarkerWork& m, int state);
MarkerTaskWork* work();

// ---- what the markers and happenings ask of their neighbours (marker_world.cpp) ----
struct MarkerContact {
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 1, 0};
    uint32_t surface = 0;  // surface flag bits of the hit
    int material = -1;
};
// Collision with the marker's key as owner: a sphere swept from `from` to `to`, the first
// surface on a segment; true and the contact on a hit.
bool probes_ready();  // a collision world answers the probes
bool probe_sweep(const Vec3& from, const Vec3& to, float radius, uint32_t key, MarkerContact& out);
bool probe_segment(const Vec3& from, const Vec3& to, uint32_t key, MarkerContact& out);
// A line of sight blocked by a body (that player's own robot excluded; -1 none).
bool probe_line_blocked(const Vec3& from, const Vec3& to, int exclude_player);
int area_coverage(const Vec3& p);  // the area map: 0 open, 1 partly covered, 2 fully covered
bool robot_node_matrix(int player, int node, Mat4& out);
// A control point's capture zones (at most `max`) and whether the enemy manager holds an
// active timed request of it.
int point_zones(int point, Vec3* centres, float* radii, int max);
bool point_requested(int point);
bool goal_position(int marker_team, Vec3& out);  // the other team's core
// An enemy boss's lethal area reaching (p, r): damage, boss kind and id.
bool boss_area(const Vec3& p, float r, float& damage, int& kind, uint32_t& id);
// A shock wave reaching the centre that has not hit `key` yet: the damage it deals (0 for
// waves that spare markers), its owner and source; the wave then lists the key as hit.
bool shock_hit(uint32_t key, const Vec3& centre, float& damage, int& shooter, uint32_t& source);
void blast(uint32_t key, const Vec3& centre, float radius, int power, int owner, int wave_class);
bool objects_visible();
bool sounds_permitted();
bool timers_held();  // the battle flow holds the field timers
uint32_t model_create(uint32_t object_id);  // 0 none
void model_release(uint32_t model);
// Places the model (colour set 0 own, 1 other, 2 neutral, 100 white).
void model_place(uint32_t model, const Vec3& pos, const Vec3& rot, bool shown, int motion, int colour_set,
                 float strength);
bool model_node_matrix(uint32_t model, int node, Mat4& out);
void stage_countdown(int spawn_index, int frames);
void hud_event_flag(int flag);
void happening_notice(int kind, int phase);
bool hud_happenings_blocked();
void set_alerts(int kind);
void unit_effect(int effect_id, const Vec3& pose);
void fill_arms_gauge(int player);
}  // namespace marker_detail
