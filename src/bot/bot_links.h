// What the bots' core reads of its neighbours that have no service of their own yet: the
// control points and base areas of the stage, the battle clock, the ground under a point,
// the communication sender and the enemy manager's targets. One links record; a null entry
// gives the "nothing there" answer (no points, no base areas, no clock limit, no ground, no
// enemy manager). The start-up wires the real providers once they exist.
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

struct BotStageLinks {
    // Control points 0..count-1 of the control-point task; points 0 and 1 are the teams' bases.
    int (*point_count)() = nullptr;
    bool (*point_position)(int point, float out[3]) = nullptr;
    float (*point_radius)(int point) = nullptr;
    uint32_t (*point_flags)(int point) = nullptr;        // stage information: bit 2 disabled, bit 4 far point
    int (*point_owner)(int point) = nullptr;             // owning team, -1 none
    bool (*point_in_area)(int point, const float pos[3]) = nullptr;
    int (*points_held)(int team) = nullptr;
    int (*base_area_team)(int player) = nullptr;         // team whose base area holds the robot, -1
    bool (*base_under_attack)(int team) = nullptr;
    float (*time_left)() = nullptr;                      // seconds; null: no limit
    bool (*ground_probe)(const float from[3], BotGroundHit* out) = nullptr;   // downward, 9999 units
    void (*send_comm)(int from, int to, int kind) = nullptr;   // notify and send a message kind
    // The enemy manager's state in co-operative battles (null: no enemy manager).
    bool (*coop_enemy)(struct BotCoopEnemy* out) = nullptr;
    // The state of the group of the robot's targeted enemy (null: -1, none).
    int (*coop_target_group_state)(int player) = nullptr;
    // The HUD's co-operative order flag: an order announcement holds (null: clear).
    bool (*coop_order_flag)() = nullptr;
    // Whether something dynamic blocks the line from player `from`'s arms to player `to`'s head; null: clear.
    bool (*sight_blocked)(int from, int to) = nullptr;
    // Detectors of the field equipment and the gates (the stage's list of capturable points).
    int (*detector_count)() = nullptr;
    bool (*detector)(int index, BotDetector* out) = nullptr;
    int (*gate_count)() = nullptr;
    bool (*gate)(int index, BotGate* out) = nullptr;
    bool (*gate_contains)(int index, const float pos[3]) = nullptr;
    // A player's battle record: its score word.
    int (*score_word)(int player) = nullptr;
    // What the navigation set-up and upkeep read of the stage. Null: none of each (no lift
    // stops, no lifts, nothing under a cell, gate switch off, no gas units).
    int (*lift_stop_count)() = nullptr;
    bool (*lift_stop_pair)(int index, float a[3], float b[3]) = nullptr;
    int (*lift_count)() = nullptr;
    bool (*lift)(int index, float pos[3], int* id) = nullptr;   // field objects of type 5
    // The two probes of a cell's centre (the rays start 0.5 below and 2.5 above it): barrier
    // keys (0xFFFFFFFF none) and the stage unit the cell rides on (-1).
    bool (*cell_probe)(const float centre[3], uint32_t keys[2], int* unit) = nullptr;
    bool (*object_alive)(uint32_t key) = nullptr;               // null: every barrier stands
    bool (*gate_switch)() = nullptr;
    int (*gas_count)() = nullptr;
    bool (*gas_contains)(int unit, const float centre[3], float radius) = nullptr;
    bool (*gas_active)(int unit) = nullptr;
    // The respawn choice: the control point a repair pod (machine key) belongs to, -1 none.
    int (*pod_point)(int32_t pod) = nullptr;
};
// What the bots read of the enemy manager in co-operative battles.
struct BotCoopEnemy {
    bool boss = false;        // a main boss exists
    int boss_state = 0;
    float presence = 0.0f;    // the boss's presence ratio (1: fully present)
    bool raid = false;        // the raid flag
    int wave_state = 0;       // the wave record's state
};
bool bot_coop_enemy(BotCoopEnemy* out);   // false without an enemy manager
void bot_set_stage_links(const BotStageLinks& links);
const BotStageLinks& bot_stage_links();

// Convenience readers over the links (the null answers above).
int bot_cp_count();
bool bot_cp_position(int point, float out[3]);
float bot_cp_radius(int point);
uint32_t bot_cp_flags(int point);
int bot_cp_owner(int point);
float bot_time_left();

// What the bots read of the control points beyond the control-point task's own answers, and
// of the robots. Nothing keeps a point's stage-information gauge, its side, the co-operative
// rejection or the capturable list yet: those answer 0, "taken", "not rejected" and -1.
float bot_cp_gauge(int point);
bool bot_cp_accepts(int point);
bool bot_cp_coop_rejected(int point);
int bot_cp_side_sign(int point);           // +1 team 0's side, -1 team 1's, 0 none
int bot_front_point_for(int team);         // battle kind 2: the next point of its front line, -1
int bot_capturable_point(int slot);        // the ordered list of capturable points, -1
// The control point the robot's locked enemy goes for (its enemy record's point), -1.
int bot_coop_target_point(int player);
// The robot is in its special hold state (its arms run a thrown or designated strike).
bool bot_special_hold(int player);
// The ratio word of a player's battle record; false while no record keeps one.
bool bot_ratio_word(int player, float* out);
// The field objects that serve as respawn points in battle kinds 5 and 6 (none listed yet).
int bot_respawn_object_count();
bool bot_respawn_object(int index, float out[3]);
