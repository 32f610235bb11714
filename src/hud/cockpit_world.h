// What the cockpit HUD reads of the battle around it: the pilot's sight, the machines and
// items it points at, the killer's standing, the robot's names and ribbons. Plain calls to
// the owners (arms, field, score, player records); the cockpit's pieces share them.
#pragma once
#include <cstdint>

struct Vec3;

namespace ckw {
bool sight_position(float out[2]);  // centre origin, y up; false (0, 0) without arms
bool tutorial_running();            // the tutorial task runs with a work block
bool tutorial_silent();             // it shows its selection screen (its mode word 0): a silent HUD
int quiet_level();                  // "-Q"
bool has_emblem(int player);
int defeat_display_mode();          // 1 shows the defeat window
int killer_momentum(int player);
int killer_rank(int player);        // the place in the all-players list, -1 absent
const char* arms_name(int arms);
int arms_type(int arms);            // 0 A, 1 B, -1 none
int arms_stars(int arms);           // 0..10
uint32_t arms_icon(int arms);       // 0 none
// The own player's machine (life ratio, type, the vehicle's boost, driving) and its shield.
bool own_machine(float* life, int* type, float* boost, bool* driver);
bool own_shield(float* ratio, float* recharge, bool* up);
bool own_marker(float* life_ratio, float* timer, int* cls, int* state, int* owner_team);
int machine_rider(int seat);        // of the own machine; -1 empty
bool marker_reason(int key, int* cls, int* owner_team, int* state);
bool item_position(int key, Vec3* out);
bool attacker_position(uint32_t handle, int attacker, Vec3* out);
bool escape_active(int* area);
bool escape_point(int index, Vec3* world, int* area);
bool quest_shown();
int class_index(int player);
int class_points(int player);
bool ribbons(int player, int counts[3]);
}  // namespace ckw
