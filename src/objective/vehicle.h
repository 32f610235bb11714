// Vehicles: the moving, drawn and collidable body of every machine (field/machine.h).
// The vehicle task (task 63) keeps one Vehicle per machine with its type block, models,
// collision bodies, motion, sixteen seats with their mounted weapons, and sounds. Every
// accessor answers its empty value (false, -1, null, 0) while the task is absent.
// Main thread only.
#pragma once
#include <cstdint>

#include "base/mat.h"
#include "effect/efc_state.h"

struct ArmsUnit;
struct ColBody;

constexpr int VEHICLE_TASK_ID = 63;
constexpr int VEHICLE_TASK_PRIORITY = 6;
constexpr int VEHICLE_TYPES = 11;
constexpr int VEHICLE_SEATS = 16;
constexpr int VEHICLE_SOUND_SLOTS = 11;
constexpr int VEHICLE_PARTS = 8;
constexpr int VEHICLE_PARAMS = 26;

// Vehicle::flags.
enum : uint32_t {
    VF_LIVE = 1u << 0,
    VF_REMOVE = 1u << 1,
    VF_SUPPRESSED = 1u << 2,
    VF_SHOWN = 1u << 3,
    VF_SUB_SHOWN = 1u << 4,
    VF_THIRD_SHOWN = 1u << 5,
    VF_IN_PLAY = 1u << 6,
    VF_SIMULATED = 1u << 7,
    VF_LOCAL_RIDER = 1u << 8,
    VF_BLAST = 1u << 9,
    VF_RESTING = 1u << 10,
    VF_IN_AREA = 1u << 11,
    VF_ON_WATER = 1u << 12,
    VF_BARRIER = 1u << 13,
};

// VehicleType::flags.
enum : uint32_t {
    VTF_IMMOVABLE = 1u << 0,
    VTF_KEY_IN_OWNERS = 1u << 1,
    VTF_AREA_REPAIR = 1u << 3,
    VTF_SOLID = 1u << 4,
    VTF_WATCH_RIDERS = 1u << 5,
};

// VehicleSeatDef::flags.
enum : uint32_t {
    VSF_YAW_FIXED = 1u << 0,
    VSF_SUB_VISIBILITY = 1u << 1,
    VSF_GUNNER = 1u << 2,
    VSF_VIEW_FROM_AIM = 1u << 3,
    VSF_NO_TURN_SOUND = 1u << 4,
};

// Sound event bits: bit n plays the type's sound slot n.
enum : uint32_t {
    VSE_IDLE_GROUND = 1u << 0,
    VSE_IDLE_WATER = 1u << 1,
    VSE_MOVE_GROUND = 1u << 2,
    VSE_MOVE_WATER = 1u << 3,
    VSE_ASCEND = 1u << 4,
    VSE_DESCEND = 1u << 5,
    VSE_EXHAUSTED = 1u << 6,
    VSE_DESTROYED = 1u << 7,
    VSE_REPAIRED = 1u << 8,
    VSE_TURRET = 1u << 9,
    VSE_NEW_MOVE = 1u << 10,
};

struct VehicleSeatDef {
    uint32_t flags = 0;
    int32_t arms = 1011;  // 1011: no weapon
    int32_t pitch_node = 0, yaw_node = 0, base_node = 0, barrel_node = 0;  // body node ids, 0 none
};
struct VehicleHitZone {
    float multiplier;
    int32_t part;
    int32_t node;
};
struct VehicleSphere {
    float x, y, z, r;
};
struct VehicleHazard {
    int32_t kind;  // 0 ordinary, 1 vital, 2 barrier point
    float x, y, z, r, reach;
};
struct VehiclePartDef {
    int32_t node = 0;
    int32_t mask = 0;    // movement bits; 0: driven by the velocity
    int32_t source = 0;  // 0 forward, 1 vertical, 2 sideways
    int32_t target = 0;  // angle 0 x, 1 y, 2 z
    float scale = 0, offset = 0, angle0 = 0, angle1 = 0;
};
struct VehicleSoundSlot {
    int32_t id = 0;
    uint8_t looping = 0;
    float hold = 0;  // frames
};

struct VehicleType {
    int32_t body_model = 0, sub_model = 0, attach_node = 0, third_model = 0, extra_model = 0;
    int32_t move_kind = 0;  // 0 fixed, 1 light ground vehicle, 2 hovering tank
    uint32_t flags = 0;
    VehicleHitZone zones[3] = {{1, 0, 0}, {2.5f, 21, 0}, {1, 24, 0}};
    float params[VEHICLE_PARAMS] = {};
    VehicleSphere pushout[5] = {};
    int32_t pushout_count = 0;
    Vec3 contacts[4] = {};
    int32_t contact_count = 0;
    uint32_t filter = 0;
    float probe_height = 0, suspension = 0;
    VehicleSphere shapes[2] = {};
    int32_t shape_count = 0;
    VehicleHazard hazards[4] = {};
    int32_t hazard_count = 0;
    float unread_f = 0;
    int32_t unread_i = 0;
    float footprint[6] = {};  // corner x, y, z, width, depth, height
    int32_t footprint_code = 2;
    VehicleSeatDef seats[VEHICLE_SEATS];
    int32_t seat_count = 0;
    VehiclePartDef parts[VEHICLE_PARTS];
    int32_t part_count = 0;
    Vec3 exits[5] = {};  // left, right, back, front, top
    uint8_t exit_order[4] = {};
    VehicleSoundSlot sounds[VEHICLE_SOUND_SLOTS];
};

struct VehicleContact {
    uint32_t flags = 0;  // bit 0 a point below the ground, bit 1 below or within the suspension
    float floor = -3.4028235e38f, ceiling = 3.4028235e38f;
    uint32_t surface = 0;
    Vec3 tested{0, 0, 0};
    float plane_height = 0;
    Vec3 normal{0, 0, 0};
    uint32_t wall_surface = 0;
    uint32_t ground_id = 0;
    int32_t push_hits[12] = {};
    int32_t states[4] = {};  // 0 no ground, 1 free, 2 touching, 3 dug in
    Vec3 points[4] = {};
    Vec3 normal_copy{0, 0, 0};
    float scale = 1.0f;
};

// The step's collision against the stage's meshes as it last ran (vehicle_motion.cpp):
// what it read and what it wrote. A vehicle at rest asks the same of an unchanged stage
// every frame and is answered from here.
struct VehicleStepMemo {
    bool valid = false;
    uint64_t epoch = 0;
    Vec3 cand{0, 0, 0}, rot{0, 0, 0}, pos{0, 0, 0};
    Mat4 matrix{};
    uint32_t ignore[4] = {};
    int32_t ignore_count = 0;
    VehicleSphere pushout[5] = {};
    int32_t pushout_count = 0;
    Vec3 contacts[4] = {};
    int32_t contact_count = 0;
    float probe_height = 0, suspension = 0;
    VehicleContact before;
    // What it gave.
    VehicleContact after;
    Vec3 result{0, 0, 0};
};

struct VehicleInput {
    float axis[3] = {0, 0, 0};
    int32_t spare = 0;
    uint8_t ascend = 0, descend = 0, spare_b[2] = {0, 0};
    float speed_scale = 0;  // below 1e-5: none
    float turn = 1.0f;
};

struct VehicleSeat {
    const VehicleSeatDef* def = nullptr;
    int8_t rider = -1;
    uint8_t changed = 0, has_weapon = 0, trigger_held = 0;
    ArmsUnit* weapon = nullptr;
    EfcStateHolder fx_state;  // the weapon's state-switched node effects (seat 0 of types 5, 9)
    Vec3 view{0, 0, 0};
    float aim[2] = {0, 0}, rest[2] = {0, 0}, target[2] = {0, 0}, prev[2] = {0, 0};  // pitch, yaw
    int32_t ease = 0;
    uint8_t first_frame = 1, limit = 5;
    Mat4 node{};
    void* sound = nullptr;
    Vec3 last_dir{0, 0, -1};
    float timer = -1.0f;
    float barrel = 0;  // the barrel node's x angle (radians), moved by the shot hook
};

struct Vehicle {
    uint32_t flags = 0;
    int32_t type = -1;
    const VehicleType* block = nullptr;
    int32_t stage_object = -1;  // the stage object it was placed from, -1 none
    Vec3 exits[5] = {};
    int32_t control = 0;  // 1 driven here, 2 simulated here, 3 following the network
    uint8_t move_bits = 0, move_bits_prev = 0;
    float repair_glow = 0;
    Vec3 pos{0, 0, 0}, rot{0, 0, 0};
    float heading = 0;
    Vec3 vel{0, 0, 0};
    Mat4 matrix{};
    Vec3 spawn{0, 0, 0};
    Vec3 hist_pos[2] = {}, hist_rot[2] = {};  // newest, older
    int32_t attached = -1;
    Vec3 attach_pos{0, 0, 0}, attach_rot{0, 0, 0};
    uint32_t key = 0xFFFFFFFFu;
    float life_ratio_prev = 0, life_ratio = 0;
    float revive_fade = 0, handover = 0;
    int32_t idle = 0, area = 0;
    float wobble_timer = 0;
    Vec3 wobble{0, 0, 0};
    float barrier_pulse = 0;
    int32_t interp = 0;
    int32_t placement = 0;  // 0 not placed, 1 placed and waiting, 2 settled
    uint32_t body = 0, sub = 0, third = 0;  // model instances
    uint32_t effect = 0;  // the vehicle effect (an effect reference, 0 none)
    uint32_t damage_effect = 0;  // the damage effect (an effect reference, 0 none)
    uint8_t burning = 1;         // the damage effect shows the body standing (off while wrecked)
    int32_t material = 0;  // the body's material variant: 1 an enemy's, 0 ours or no team
    int32_t emitters[9] = {};  // the levels handed to the vehicle effect this frame
    VehicleInput input;
    float drive[3] = {0, 0, 0};  // sideways, vertical, forward
    float gauge = 1.0f;
    Vec3 part_angles[VEHICLE_PARTS] = {};
    void* sounds[VEHICLE_SOUND_SLOTS] = {};
    uint32_t events = 0;
    float hold[VEHICLE_SOUND_SLOTS] = {};
    float alarm = 0;
    VehicleContact contact;
    VehicleStepMemo step_memo;
    int32_t seat_count = 0;
    VehicleSeat seats[VEHICLE_SEATS];
};

// The work block of the vehicle task: the list in creation order.
struct VehicleList;
struct VehicleManager {
    VehicleList* list = nullptr;
    int32_t count = 0;
};

// ---- type blocks ----------------------------------------------------------------------
// The type's block (a type outside 0..10 reads type 0's); types 5 and 8 share one.
const VehicleType& vehicle_type(int type);
VehicleType& vehicle_type_edit(int type);
void vehicle_types_convert(VehicleType& block);
// Movement parameters before conversion, as the table keeps them.
void vehicle_types_reset();

// ---- the task and the records ---------------------------------------------------------
void vehicle_task_open();
VehicleManager* vehicle_manager();
void vehicle_task_init(void* work);
void vehicle_task_update(void* work);
void vehicle_task_exit(void* work);
void vehicle_task_draw(void* work);
Vehicle* vehicle_create(VehicleManager* manager);
Vehicle* vehicle_find(uint32_t key);
// Writes the vehicle of `key` into *out (null without a manager or such a vehicle) and
// answers out. The accessors take that vehicle pointer; a null one gives their empty answer.
Vehicle** vehicle_get(uint32_t key, Vehicle** out);
int vehicle_count();
Vehicle* vehicle_at(int index);  // list order; null past the end
void vehicle_init(Vehicle& v);
// `known`: the key of a machine already learned from a form, which keeps its state.
bool vehicle_setup(const Vec3& pos, Vehicle& v, int type, int stage_index, const Vec3& rot, float value, bool send,
                   int32_t attached, uint32_t known = 0xFFFFFFFFu);
// A stage object's vehicle: created, set up, and (for an object whose definition holds it
// back) suppressed with its machine inactive. The machine key, -1 when none was made.
uint32_t vehicle_spawn_stage(const Vec3& pos, const Vec3& rot, int type, int index, float value, bool send,
                             int32_t link, bool suppressed);
bool vehicle_place_from_net(uint32_t key, bool placed, const Vec3& pos, const Vec3& rot);
uint32_t vehicle_warp(const Vec3& pos, uint32_t key, const Vec3& rot);
void vehicle_release(Vehicle& v);
void vehicle_purge(VehicleManager& m);

// ---- motion -----------------------------------------------------------------------------
bool vehicle_set_input(Vehicle* v, const VehicleInput& in);
bool vehicle_get_pose(Vec3* rot, Vec3* pos, const Vehicle* v);
void vehicle_set_pose(const Vec3& pos, Vehicle& v, const Vec3& rot);
void vehicle_step_local(Vehicle& v);
void vehicle_step_remote(Vehicle& v);
void vehicle_motion(Vehicle& v);  // authority, control state and the step of one frame
void vehicle_build_matrix(const Vec3& pos, const Vec3& rot, Mat4& out);
void vehicle_ground_follow(const Mat4& m, Vehicle& v, Vec3& pos, VehicleContact& c);
void vehicle_push_walls(Vehicle& v, Vec3& pos, const Mat4& m, VehicleContact& c);
void vehicle_push_vehicles(const Mat4& m, Vehicle& v, Vec3& pos);
void vehicle_ground_clamp(Vec3& pos, const Vehicle& v);
// Up vector to x and z tilt angles (both 0 for a vector with every component below 1e-5).
void vehicle_tilt_from_up(const Vec3& up, float& x, float& z);

// ---- seats, riders and mounted weapons ---------------------------------------------------
int vehicle_find_seat(const Vehicle* v, int player);
void vehicle_seat_arms_setup(Vehicle& v);
void vehicle_seats_update(Vehicle& v);
void vehicle_seats_aim_update(Vehicle& v);
struct VehicleTarget {
    int32_t words[7] = {0, -1, -1, -1, -1, -1, -1};
};
void vehicle_seat_fire(Vehicle& v, int seat, uint8_t mode, uint8_t trigger, const VehicleTarget& target);
bool vehicle_seat_aim(int seat, const float aim[2], Vehicle& v);
bool vehicle_seat_node_pose(int seat, int node, const Vehicle* v, Vec3& pos, Vec3& angles);
bool vehicle_seat_view_angles(Vec3& out, const Vehicle* v, int seat);
bool vehicle_get_seat_aim(int seat, Vec3& out, const Vehicle* v);
ArmsUnit* const* vehicle_get_seat_weapon(const Vehicle* v, int seat);
// Node lookups of a seat weapon (the arms code's muzzle callbacks; user word = machine key):
// preset node `index` (0..7) of table 0, 1 or 2 of the vehicle's sub-model, else its body.
bool vehicle_seat_node_lookup(int table, uint32_t key, int index, Mat4* out);
// A seat weapon fired: for types 5 and 9, seat 0's barrel rises 1 degree (flag set) or
// sinks 3 degrees, kept within 0..80 degrees. False when nothing was moved.
// It also asks for seat 0's node effects (body attach nodes 60..62) by the weapon's arms id
// `value`, the flag clamped to 0..4 as the state and `byte` as the hidden byte.
bool vehicle_seat_shot(uint32_t key, int seat, int flag, int value = 1011, uint8_t byte = 0);
// A revived vehicle rebuilds its seat weapons' model records (mount and muzzle set).
void vehicle_seat_models_rebuild(Vehicle& v);

// ---- per-frame update and presentation ------------------------------------------------
void vehicle_update(Vehicle& v);
// The body's shadow: cast into the camera's cascades, or (ridden by this cabinet's player)
// into the map around the player, whose target follows the vehicle; none for a type
// without the rider bit.
void vehicle_light_pass(Vehicle& v);
void vehicle_sound_pass(Vehicle& v);
void vehicle_parts_pass(Vehicle& v);
void vehicle_sounds_stop(Vehicle& v);
// The levels (0..3) of the vehicle effect's nine emitters for movement bits.
void vehicle_emitter_levels(uint8_t move_bits, int32_t out[9]);

// ---- queries for other families -------------------------------------------------------
bool vehicle_get_marker_point(const Vehicle* v, int row, Vec3& out);
bool vehicle_get_node_matrix(const Vehicle* v, int node, Mat4& out);
bool vehicle_is_wrecked(const Vehicle* v);
bool vehicle_is_shown(const Vehicle* v);
bool vehicle_is_movable_target(const Vehicle* v, bool exclude);
void vehicle_type_action(Vehicle* v, int index);
float vehicle_hit_zone_multiplier(int type, int zone);
int vehicle_hit_zone_of(int type, int part);
int vehicle_turret_weapon_id(int low, const Vehicle* v);
bool vehicle_is_turret_weapon_id(int identity);
// Whether a point (with its radius) can reach the machine's vehicle.
bool vehicle_reach_check(uint32_t key, const Vec3& point, float radius);
