// What the bots' behaviour library reads of the stage: stage units (catapults, lifts),
// plants, field objects, items, markers, happenings, enemy objects, zako units and the boss,
// the collision queries, the movement speeds of a robot and the arms values the evaluation
// needs, as plain calls into their owners.
#pragma once
#include <cstdint>

struct BotObjectInfo {
    float position[3] = {};
    float facing[3] = {0, 0, -1};  // the object's forward axis
    float matrix[16] = {};         // row-major; translation in 3, 7, 11 (0: use position)
    int team = -1;
    float life_ratio = 0.0f;
    int kind = 0;                  // plant kind, item type, marker class, gate size ...
    int state = 0;
    float value = 0.0f;            // field object's value, gate or detector size
    bool active = false, in_use = false;
    uint32_t flags = 0;
    // The knowledge scans: an item's type code and owner word, a danger radius, the player
    // that owns the object (-1 none).
    int code = 0;
    int32_t owner_word = -1;
    float radius = 0.0f;
    int owner_player = -1;
};
struct BotUnitInfo {              // a stage-object unit or point
    float position[3] = {};
    float landing[3] = {};
    float yaw = 0.0f;
    int flight_cost = 0;
    bool flag = false;             // unit flag: set for ordinary units, clear for catapults
};
struct BotVehicleSeat {          // the seat a player holds in a vehicle
    int32_t vehicle = -1;
    int seat = -1, seat_count = 0;
    bool used = false, has_arms = false;
    int32_t arms_id = 1011;
    float grade = 0.0f, grade_needed = 0.0f;   // the seat arms unit's grade value and what its arms need
};
struct BotArmsFacts {
    int range_kind = 1;            // 0, 10 or other
    float blast = 0.0f;            // blast radius
    bool flag7 = false;
    float outer = 0.0f, inner = 0.0f, lock = 0.0f;
    int count = 0;                 // the record's first word
    float launch_speed = 0.0f;     // metres per second
    uint32_t class_bits = 0;       // 0x4008 charge-type, 0x4000 with a charge time
    float charge_time = 0.0f;      // seconds
};

// What an obstacle probe hit: the point, the object (its handle; none for the stage), the
// object's id as the bots name it (a machine's id, a control-point object's id; -1 none),
// a field object's kind (-1 unknown), and the hit surface's attribute, material and slope
// (the angle of its normal above the horizontal, radians: pi/2 for a flat floor, 0 for a
// wall).
struct BotProbeHit {
    float point[3] = {};
    uint32_t handle = 0xFFFFFFFFu;
    int32_t id = -1;
    int field_kind = -1;
    uint32_t surface = 0;
    int material = 0;
    float slope = 0.0f;
};

enum BotObjKind : int {
    BOT_OBJ_PLANT, BOT_OBJ_FIELD, BOT_OBJ_ITEM, BOT_OBJ_MARKER, BOT_OBJ_HAPPENING, BOT_OBJ_ENEMY, BOT_OBJ_ZAKO,
    BOT_OBJ_MACHINE, BOT_OBJ_GATE, BOT_OBJ_KINDS
};

// The stage questions of the behaviour library, answered by the modules that hold the data
// (bot/bot_world_real.cpp). Each answers "none there" while its owner is not running.

// An object of a family (a BotObjKind or a knowledge scan's family, bot/knowledge/
// bot_knowledge_sets.h) by key or id; false: missing.
bool bot_world_object(int family, int32_t key, BotObjectInfo* out);
// The keys of a family the knowledge scans offer, by index: the count takes a snapshot the
// keys then read.
int bot_world_source_count(int family);   // 0..4096
int32_t bot_world_source_key(int family, int index);   // -1 none
// Stage-object units (the launchers, every one a catapult) and stage points (lifts).
int bot_world_unit_count();
bool bot_world_unit(int index, BotUnitInfo* out);
bool bot_world_stage_point(int index, float out[3]);
// Gates of the field-object task's list by their index there, for the nearest-gate search.
int bot_world_gate_key_count();   // 0..256
int32_t bot_world_gate_key(int index);   // -1 none
// The boss's position (co-operative battles); false without a main boss.
bool bot_world_boss_position(float out[3]);
// True when a line between the points is blocked by a dynamic body (the free point's line).
bool bot_world_line_blocked(const float from[3], const float to[3]);
// Whether a ceiling lies above the point (the bombard probe).
bool bot_world_ceiling(const float point[3]);
// The robot's travel speed (which 0: arrival timer, 1: travel estimate), metres per frame,
// from the parameter row its controller runs on (row 0 without one); 0 when it is not a
// positive number.
float bot_world_move_speed(int player, int which);
// The arms values of an arms id from the arms table; ids outside 0..1010 and a process that
// loaded no table: the default facts.
BotArmsFacts bot_world_arms(int arms_id);
// Gas units of the scene events: units up to the first missing one, active while the bots
// may see them warn or vent, whether a sphere touches a unit's shape; the squared distance
// from a point (a sphere to its centre, a box to the box), whether the point lies in the
// unit's shape, and the penetration query (depth inside and the way out).
int bot_world_gas_count();                             // 0..256
bool bot_world_gas_active(int unit);
bool bot_world_gas_contains(int unit, const float centre[3], float radius);
float bot_world_gas_dist2(int unit, const float p[3]);   // FLT_MAX without the unit
bool bot_world_gas_inside(int unit, const float p[3]);
bool bot_world_gas_way_out(int unit, const float p[3], float* depth, float dir[3]);
// The line of fire: whether a dynamic body lies on the line, the shooter, the target (kind,
// id) and the machine the shooter sits in ignored.
bool bot_world_fire_line_blocked(const float from[3], const float to[3], int target_kind, int32_t target_id,
                                 int32_t own_machine, int shooter);
// Co-operative battles: the enemy manager holds an active request for a control point.
bool bot_world_enemy_request_active(int point);
// The vehicle seat a player sits in; false without a vehicle manager (with one and no seat:
// true with the seat unused).
bool bot_world_vehicle_seat(int player, BotVehicleSeat* out);
// The obstacle probes of the moving bots: a sphere swept against the collision world's meshes
// (the player's own bodies excluded) with what it hit; the same against the field collision;
// the stage unit a short line meets (-1 none) and whether it runs. The ground probe is
// bot/bot_stage.h's.
bool bot_world_probe(const float from[3], const float to[3], float radius, int player, BotProbeHit* out);
bool bot_world_static_probe(const float from[3], const float to[3], float radius);
int32_t bot_world_unit_probe(const float from[3], const float to[3], bool* active);
// An enemy object's destination point lowered onto the dynamic bodies below it (the object
// exists); false: left as it is.
bool bot_world_lower_onto_bodies(int32_t enemy_object, float pos[3]);
// The sighting's line from the bot's eye to the target's held arms: whether a dynamic body
// lies on it.
bool bot_world_sight_line_blocked(const float from[3], const float to[3]);
// The height of the field collision's ground under a point (the arcing aim's probe); false:
// none found.
bool bot_world_ground_height(const float p[3], float* out);

// The boss in target ids (its enemy id, the boss record's handle), -1 none.
int32_t bot_boss_value();
// The line of fire's stage test: whether the stage lies between two points.
bool bot_stage_segment_hit(const float from[3], const float to[3]);
// The held arms unit's muzzle point; false without one (callers take the robot's bone-2 point).
bool bot_muzzle_point(int player, float out[3]);
// Whether a target of kind 26 is a plant of the enemy manager's boss.
bool bot_boss_plant(int32_t id);

// The enemy member a robot's enemy link ties it to (co-operative battles): its subtype 0..3 and
// its state word (-1 without a member), whether it is ready, and the enemy manager's test
// before line-weapon enemies (arms kind 80) count as dangers (it holds for a robot tied to no
// member).
int bot_enemy_member_subtype(int32_t link);
int bot_enemy_member_state(int32_t link);
bool bot_enemy_member_ready(int32_t link);
bool bot_line_danger_self_test(int32_t link);
