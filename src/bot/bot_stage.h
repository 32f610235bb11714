// What the bots' core reads of the stage and its neighbours, as plain calls into their
// owners: the control points and their areas (the control-point task), the teams' base
// areas and the base alarm (the control points and the stage objects), the battle clock, the
// communication messages, the detectors and gates (the stage information and the
// field-object task), the players' score words and the repair pods' points. Each answers
// "nothing there" while its owner is not running (no points, no clock limit). The ground
// probe, the danger sight line and the co-operative enemies below are served with the
// behaviour library's stage facts (bot/bot_world_real.cpp).
#pragma once
#include <cstdint>

struct BotGroundHit {
    uint32_t attr = 0;      // the hit triangle's attribute bits
    int32_t material = 0;   // its material byte
};

struct BotDetector {
    float position[3] = {};
    float radius = 0.0f;
    int owner = -1;           // team that owns it
    int guard = -1;           // team that guards it
    bool unreachable = false; // in the navigation upkeep's unreachable list
};
struct BotGate {
    float position[3] = {};
    bool open_or_ready = false;   // passes one of its two state tests
};
// What the bots read of the enemy manager in co-operative battles.
struct BotCoopEnemy {
    bool boss = false;        // a main boss exists
    int boss_state = 0;
    float presence = 0.0f;    // the boss's presence ratio (1: fully present)
    bool raid = false;        // the raid flag
    int wave_state = 0;       // the wave record's state
};

// Control points 0..count-1 of the control-point task (at most 32, the presence table's
// size); points 0 and 1 are the teams' bases.
int bot_cp_count();
bool bot_cp_position(int point, float out[3]);
float bot_cp_radius(int point);             // the point's reach: its radius or its widest zone
uint32_t bot_cp_flags(int point);           // the point's flag word (bit 0x04 closed, 0x20 a base)
int bot_cp_owner(int point);                // owning team, -1 none
bool bot_cp_in_area(int point, const float pos[3]);   // inside one of its capture zones
int bot_points_held(int team);
// The team whose base area (the area of its base point) holds the robot, -1 none.
int bot_base_area_team(int player);
// The bot task's pass (census and decisions), in which the control points stay as they are:
// the base areas asked in it are kept per robot and position until its end.
void bot_stage_pass_begin();
void bot_stage_pass_end();
// The stage reports the team's base under attack (a live base object of the team stands).
bool bot_base_under_attack(int team);
float bot_time_left();                      // seconds; 9999 without a battle clock
// The ground straight down from the point (the field collision's, or a body's above it): its
// triangle's attribute bits and material; false when it meets none or no collision world is
// attached.
bool bot_ground_probe(const float from[3], BotGroundHit* out);
// Whether the probe can answer at all (a collision world is attached): without it the ground
// is unknown rather than missing.
bool bot_ground_probe_ready();
// A bot's message of a kind to a player: the bots simulated here hear it and it is sent.
void bot_send_comm(int from, int to, int kind);
// The co-operative enemies of the enemy manager:
// false without an active enemy manager; the locked enemy's record state, -1 none; the HUD's order flag.
bool bot_coop_enemy(BotCoopEnemy* out);
// Where a robot boards the downed boss (its entry, on the ground); false while the boss is
// not down or has no entry.
bool bot_coop_boss_boarding_place(float out[3]);
int bot_coop_target_group_state(int player);
bool bot_coop_order_flag();
// Whether a dynamic body blocks the line from player `from`'s held arms to player `to`'s eye.
bool bot_sight_blocked(int from, int to);
// Detectors of the field equipment (the recon facilities) and the gates (the stage's list of
// capturable points).
int bot_detector_count();
bool bot_detector(int index, BotDetector* out);
int bot_gate_count();
bool bot_gate(int index, BotGate* out);
bool bot_gate_contains(int index, const float pos[3]);
// A player's battle record: its score word (in the Aether battles the Aether it carries, else
// its running total), 0 without a record.
int bot_score_word(int player);
// The stage's gate switch (the cells of the gate list close while it is on).
bool bot_gate_switch();
// The respawn choice: the control point a repair pod (machine key) belongs to, -1 none.
int bot_pod_point(int32_t pod);

// What the bots read of the control points beyond the control-point task's own answers, and
// of the robots. Nothing keeps a point's side or the co-operative rejection yet: every point
// accepts, none is rejected and none has a side (0).
float bot_cp_gauge(int point);
bool bot_cp_accepts(int point);
bool bot_cp_coop_rejected(int point);
int bot_cp_side_sign(int point);           // +1 team 0's side, -1 team 1's, 0 none
int bot_front_point_for(int team);         // battle kind 2: the next point of its front line, -1
// The ordered list of capturable points: the gate list (a slot names the gate of that index),
// -1 past its end.
int bot_capturable_point(int slot);
// Co-operative battles: the control point the enemies' manager sends the enemy unit the
// robot stands for (its enemy link) to, -1 none; the boss's point (the core it fights for, -1
// without a boss or before it has come).
int bot_coop_target_point(int player);
int bot_coop_boss_point();
// The robot is in its special hold state (its arms run a thrown or designated strike).
bool bot_special_hold(int player);
// The ratio word of a player's battle record; false while no record keeps one.
bool bot_ratio_word(int player, float* out);
// The scene's battle-area state at a point: 0 inside the play area, 1 on its border (partly
// covered by the area map), 2 outside.
int bot_area_state(const float p[3]);
// The objects of the field-object task's first kind list (its id and position each), at most
// `max`; 0 while the task does not run.
struct BotFieldObject {
    int32_t id = -1;
    float position[3] = {};
};
int bot_field_objects_first_list(BotFieldObject* out, int max);
// The field objects that serve as respawn points in battle kinds 5 and 6 (none listed yet).
int bot_respawn_object_count();
bool bot_respawn_object(int index, float out[3]);
