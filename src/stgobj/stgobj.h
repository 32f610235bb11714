// Stage objects: the task (id 12) that owns what a stage places on its static field (the
// stage-object set of ambient props, turrets, breakable walls and floors, doors and moving
// floors), drives the scene events and places the stage's movable field parts as dynamic
// bodies; task 11 advances the moving floors. Objects come from list word 3 of the stage
// layout file and a compiled template table; each has a scene-object instance, a body and
// a field object of the objectives (through the stage imports). Main thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "base/geom.h"
#include "base/mat.h"
#include "model/scnobj.h"

struct ArmsUnit;
struct ColBody;
struct SoundRequest;
struct TaskInfo;

constexpr int STGOBJ_KINDS = 8;
constexpr int STGOBJ_TID = 12;
constexpr int STGOBJ_FLOOR_TID = 11;

struct StgHitShape {  // sphere: w, cx, cy, cz, r; quad: w then four corners
    float v[13];
};
struct StgTemplate {
    int32_t value = 0;
    uint32_t model_id = 0;
    const char* model_name = nullptr;
    int32_t hit_shape_type = 0;  // 0 spheres, 1 quads
    int32_t hit_shape_count = 0;
    const StgHitShape* hit_shapes = nullptr;
    int32_t sound_step = -1, sound_final = -1;
};
struct StgNameEntry {
    const char* name = nullptr;
    int32_t mode = 0;
};
const StgTemplate& stgobj_template(int kind, int index);  // empty template outside the table
uint32_t stgobj_template_model(int kind, int index);      // the model id, 0 when found by name
int stgobj_turret_variant(int template_index);
// The model the scene preloads for a stage-object set record (kind clamped to the table,
// a turret's template by its variant under the rule).
uint32_t stgobj_set_model(int kind, int index);

enum : uint32_t {
    STGO_REVIVED = 0x1, STGO_DESTROYED = 0x2, STGO_DOOR_OPEN = 0x4, STGO_DOOR_OPENING = 0x8, STGO_DOOR_CLOSING = 0x10,
    STGO_ITEM_CLEAR = 0x20, STGO_FLOOR_STARTED = 0x40, STGO_HIDDEN = 0x80, STGO_FLOOR_HELD = 0x100,
};

struct StgObject {
    int32_t owner_key = -1;
    const uint8_t* layout = nullptr;  // 48-byte layout record
    const StgTemplate* tmpl = nullptr;
    uint32_t model_id = 0;
    const StgNameEntry* name_entry = nullptr;
    int32_t index = 0;
    int32_t kind = 0;  // layout kind, clamped
    int32_t team = -1, colour_team = -1;
    float tint = 1.0f;
    Vec3 pos{0, 0, 0}, rot{0, 0, 0};
    ColBody* body = nullptr;
    int32_t saved_collision = -1;
    OsoHandle oso_handle = 0;
    int32_t parent_owner = -1;
    uint32_t flags = 0;
    int32_t state = 0;  // 0 waiting for the field object, 1 first live frame, 2 live
    float life_ratio = 1.0f, prev_life_ratio = 1.0f;
    int32_t break_stage = 0, prev_break_stage = 0, break_stage_count = 1;
    SoundRequest* kind_sound[2] = {nullptr, nullptr};
    int32_t channel_entry[2] = {0, 0};
    float turret_speed = 0;
    SoundRequest* loop_sound = nullptr;
    SoundRequest* repair_sound = nullptr;
    float repair_timer = 0;
    uint32_t door_bits = 0;
    float door_timer[24] = {};
    float floor_start = 0;
    Mat4 floor_matrix, floor_prev_matrix;
    Vec3 floor_velocity{0, 0, 0};
    Vec3 step_home_pos{0, 0, 0};
    Mat4 step_home_matrix;
    Vec3 step_pos{0, 0, 0};
    int32_t effect_level = 0;  // damage effect on (1) or off (0)
    uint32_t effect_bits = 0;  // the damage effect's bits (the stage imports' damage_effect)
    uint8_t hid_body = 0;      // the hide step disabled the body
    // Turrets: the arms unit, its weapon, the turning loop and the shots fired.
    ArmsUnit* arms = nullptr;
    const void* arms_task = nullptr;  // the arms task's work the unit belongs to
    int32_t turret_arms_id = 111;
    int32_t turret_variant = 0;       // the arms variant its unit is made with
    SoundRequest* turn_sound = nullptr;
    int32_t turret_shots = 0;
    StgObject();
};

struct StgLineEnd {
    Vec3 pos{0, 0, 0}, rot{0, 0, 0}, attach{0, 0, 0};
    OsoHandle oso = 0;
};
struct StgLine {
    int32_t index = 0;
    StgLineEnd end[2];
    int32_t type = 0;
    Vec3 join_pos{0, 0, 0}, leave_pos{0, 0, 0};
    float pitch = 0, yaw = 0;
    StgLineEnd saved[2];
    float saved_pitch = 0, saved_yaw = 0;
    int32_t parent_owner = -1;
};
struct StgLauncher {
    const uint8_t* layout = nullptr;
    int32_t index = 0;
    Vec3 pos{0, 0, 0}, rot{0, 0, 0};
    OsoHandle oso_handle = 0;
    ColBody* body = nullptr;  // used when the model offers no collision slot
    Vec3 launch_pos{0, 0, 0};
    float launch_elevation = 0, launch_speed = 0;
    uint8_t used = 0;
    int32_t parent_owner = -1;
    int32_t long_range = 0;
    Vec3 aim_pos{0, 0, 0};
    int32_t aim_frames = 120;
};

struct StgProp {
    const uint8_t* layout = nullptr;
    OsoHandle oso_handle = 0;
};
struct StgSpot {
    const uint8_t* layout = nullptr;
    int32_t index = 0;
    int32_t team = -1;  // the control point's team, -1 none
    Vec3 pos{0, 0, 0}, rot{0, 0, 0};
    OsoHandle oso_handle = 0;
    int32_t parent_owner = -1;
    SoundRequest* sound = nullptr;  // a held sound kept at the spot, released at exit
};

// A port (list word 5) or a marker post (list word 6): its instance, team, effect level
// (0..2) and flags for the effect, and for posts the marker it created.
struct StgPort {
    const uint8_t* layout = nullptr;
    int32_t index = 0;
    int32_t team = -1;
    int32_t point_id = -1;     // ports: the control point; posts: the post id
    int32_t enabled = 1;
    int32_t spawn_index = -1;  // ports: the vehicle spawn served, -1 none
    uint8_t touched = 0;
    OsoHandle oso_handle = 0;
    uint32_t effect = 0;       // the port effect's id (0 none)
    int32_t effect_level = 0;
    int32_t colour_set = 2;    // 0 own side, 1 other side, 2 neutral
    int32_t marker_id = -1;    // posts: the created marker
    int32_t timer = 0;         // posts: the countdown its marker last told (frames)
    int32_t tgif_kind = 5;     // the target display's kind: 5 ports, 11 posts
};

// A vehicle spawn of the layout: the vehicle it placed and when it enters play again.
struct StgVehicleSpawn {
    int32_t index = 0;
    uint8_t present = 1;         // 1 while its vehicle is alive
    int32_t respawn_frames = 0;  // countdown while absent
    int32_t vehicle_key = -1;    // the machine key, -1 none
    int32_t state = 0;           // 0 waiting to appear, 1 in play
};

struct StgObjWork {
    uint32_t flags = 0;  // bit 1 marker post, bit 2 stage-object sounds enabled
    int32_t stage_id = 0;
    uint8_t reveal_time = 1;  // seconds an intruder's markers and items are shown for
    std::vector<ColBody*> field_bodies;
    std::vector<StgLine> lines;
    std::vector<StgLauncher> launchers;
    std::vector<StgObject> objects;
    std::vector<StgSpot> spots;
    std::vector<StgProp> props;
    std::vector<StgPort> ports, posts;
    OsoHandle decoration = 0;
    std::vector<StgVehicleSpawn> vehicle_spawns;
    uint32_t vehicle_presence = 0;  // bit 0x10 a type-5 vehicle in play, 0x20 a type-9 one
};

// The field object of a stage object (the objectives' plant).
struct StgPlant {
    float life = 0, max_life = 0;
    uint32_t flags = 0;  // bit 10 ready, bit 7 / bit 5 damage-effect state, bit 0 locked (repair)
    uint8_t door = 0;    // bit 0: the door is open
    int32_t last_repairer = -1;
};
// Inputs of the damage polls (beams, damage zones, repair items), as the weapon, marker and
// item systems report them this frame.
struct StgBeam {
    uint32_t id = 0;  // the bullet's identity for its per-target memory
    Vec3 pos{0, 0, 0};
    float radius = 0;
    uint32_t attacker = 0;
    bool local = true;  // the owner is simulated on this cabinet
    int32_t category = 0;
    bool active = true;
    float damage = 0, damage_per_second = 0;
    float attacker_factor = 1;
};
struct StgZone {
    Vec3 pos{0, 0, 0};
    float radius = 0, value = 0;
    uint32_t owner = 0;
    bool local = true;
};
struct StgRepairItem {
    int32_t kind = 0;  // 21, 5 or 23
    Vec3 pos{0, 0, 0};
    float age_frames = 0, delay_seconds = 0;
    int32_t target_key = -1;
    int32_t player = -1;
    bool local = true;
    int32_t side = -1;
    int32_t category = 0;
    bool alternate = false;
    float strength[6] = {};  // the item's arms record columns
};

// A machine a turret may aim at: its key (category in bits 12..19), life ratio, side and
// position.
struct StgMachine {
    int32_t key = -1;
    float life_ratio = 0;
    int32_t side = -1;
    Vec3 pos{0, 0, 0};
};

// A marker or an item as the intruder step reads it: its id (marker index or item key), team
// (-1 none), position, and for items the kind and arms id.
struct StgFieldThing {
    int32_t id = -1;
    int32_t team = -1;
    Vec3 pos{0, 0, 0};
    int32_t kind = -1;
    int32_t arms_id = -1;
};

// The master announcement check of a kind: on the master cabinet, when the shared word has
// `may` set and `done` clear, sets `done`, queues the NetForm_Master with the new word and
// answers true (the kind creates its objects with the announce argument); false otherwise.
bool stgobj_master_announce(uint16_t may, uint16_t done);

TaskInfo* stgobj_task_create();
TaskInfo* stgobj_floor_task_create();
StgObjWork* stgobj_work();
// The stage's marker posts let a pilot sortie at a marker (flag bit 1 of the set, from the
// posts' layout); false without the task.
bool stgobj_has_sortie_markers();
void stgobj_init(void* work);
void stgobj_update(void* work);
void stgobj_draw(void* work);
void stgobj_exit(void* work);
void stgobj_floor_step(void* work);

// Set (stgobj_set.cpp).
// While a stage object of this cabinet's team stands, the other team's markers and items
// (of the intruder kinds) on this team's side of the field are shown to every player.
void stgobj_intruder_step(StgObjWork& w);
StgObject* stgobj_find_object(int32_t owner_key);
int32_t stgobj_owner_by_link(int32_t link_id);
int stgobj_set_collision_by_kind(int kind, bool disable);
void stgobj_save_collision();
int stgobj_restore_collision(int kind);

// Damage and repair (stgobj_damage.cpp).
struct StgPollPacket {
    int32_t owner_key = -1;
    int32_t team = -1;
    Vec3 pos{0, 0, 0}, rot{0, 0, 0};
    int32_t type = 0, count = 0;
    const StgHitShape* shapes = nullptr;
};
void stgobj_packet_matrix(const StgPollPacket& p, Mat4& m);  // translate, then rotate z, x, y
bool stgobj_shapes_touch(const StgPollPacket& p, const float sphere[4], float* weight = nullptr);
void stgobj_poll_damage(const StgPollPacket& p);
void stgobj_poll_attacks(const StgPollPacket& p);
void stgobj_poll_repair(StgObject& o);
void stgobj_damage_reset();  // forgets the beams' per-target memory

// Launchers and line objects (stgobj_lines.cpp).
int stgobj_launcher_touch(int player);
int stgobj_line_near(int player);
int stgobj_line_near_point(const Vec3& p);  // the same for a robot position
int stgobj_point_count();
int stgobj_unit_count();
const StgLine* stgobj_line(int n);
const StgLauncher* stgobj_launcher(int n);

// Static props, spots, the decoration and vehicle-spawn layouts (stgobj_props.cpp).
uint32_t stgobj_prop_model(int type);  // 0 outside 0..9
bool stgobj_decoration_ground(const Vec3& p, float* height);  // true without a decoration
int stgobj_vehicle_spawn_near(const Vec3& pos);
const uint8_t* stgobj_vehicle_spawn_layout(int n);
// Frames until spawn n's vehicle enters play again (0: in play or unknown).
int stgobj_vehicle_spawn_countdown(int n);
// Creates the vehicles of the spawns that have none (the vehicle and machine tasks must be
// open; the stage objects' update calls it every frame). `announce` (the master's
// announcement has just fired): the new machines are sent, and those made before are sent
// again as they stand (a late master's refresh).
void stgobj_vehicle_spawns_create(bool announce);
int stgobj_prop_count();
int stgobj_prop_model_type(int n);  // 10 when missing
int stgobj_spot_count();
// Spot n's place (position, rotation (0, y, 0)) and its layout flags (bit 0 flat top); the
// static props' places (layout position and rotation): 0 / false when missing.
int stgobj_get_spot(int n, Vec3* pos, Vec3* rot);
uint32_t stgobj_spot_flags(int n);
bool stgobj_prop_place(int n, Vec3* pos, Vec3* rot);
// Hands spot n a held sound (null: none) that it keeps at its place, silent while the
// stage-object sounds are off or muted, and releases at exit; a sound it held before is
// released. False when there is no such spot (the caller keeps its sound).
bool stgobj_spot_set_sound(int n, SoundRequest* sound);
// Ports and marker posts (stgobj_ports.cpp).
int stgobj_port_find(int team, const float sphere[4]);  // the first port of the team touching it, -1
int stgobj_port_count();
const StgPort* stgobj_port(int n);
int stgobj_post_count();
const StgPort* stgobj_post(int n);
void stgobj_port_touch(int n);  // the vehicle code marks a port touched for this frame
// A marker tells the post of its index (the one that created it) its countdown to drop or
// respawn, in frames; nothing without such a post.
void stgobj_set_countdown(int post_index, int frames);
int stgobj_spot_near(const float query[4]);

// Queries (stgobj_query.cpp).
struct StgObjectInfo {
    Vec3 pos, rot;
    float life_ratio;
    int32_t team, owner_key;
};
int stgobj_object_info(StgObjectInfo* out, int32_t key);
int stgobj_get_object_matrix(int32_t key, Mat4* out);
int stgobj_get_object_state(int32_t key);  // flag bit 7 (hidden), -1 without the object
bool stgobj_list_contains(int team);
int stgobj_get_floor_velocity(int32_t key, Vec3* out);
int stgobj_get_floor_point_velocity(int32_t key, const Vec3& p, Vec3* out);
int stgobj_get_floor_matrix(int32_t key, Mat4* out);
int stgobj_set_floor_held(int32_t key, bool held);
int stgobj_object_count();
int stgobj_floor_turn_rate(int32_t key, Vec3* out);
int32_t stgobj_object_parent(int32_t key);
int stgobj_floor_step_offset(Vec3* out, int32_t key);
int stgobj_object_turret_template(int32_t key);
// Lifts (moving floors) by the object's key: the movement vector of the lift (mode 0: an
// object that is no lift leads once to its parent lift) and its platform's position (the
// translation of the moving part's matrix). False, with the vector zeroed, otherwise.
bool stgobj_lift_motion(int mode, int32_t key, Vec3* out);
bool stgobj_lift_platform(int32_t key, Vec3* out);
// The lift whose platform holds the ground a robot stands on: `hit_id` is the field
// collision's hit word of that ground (body handle << 16 | triangle); the key of the moving
// floor whose collision body places that field mesh, -1 for any other ground.
int32_t stgobj_lift_of_ground(uint32_t hit_id);

// The object accessors' questions about stage objects (field/objaccess.h): the places of
// points (their end 0), launcher units and spots; and the position, pose, rate of turn,
// activity (not hidden), key and matrix of a stage object by key or of the one a point,
// unit or spot is linked to. False / -1 when it is missing.
// Which stage object a question is about: the object itself (by handle or index), or the
// object linked to a stage-object point, launcher unit or spot.
enum class StgObjVia { Object, Point, Unit, Spot };
bool stgobj_point_place(int32_t index, Vec3* out);
bool stgobj_unit_place(int32_t index, Vec3* out);
bool stgobj_spot_place(uint32_t key, Vec3* out);
bool stgobj_position(StgObjVia via, uint32_t id, Vec3* out);
bool stgobj_pose(StgObjVia via, uint32_t id, Vec3* pos, Vec3* rot);
bool stgobj_turn_rate(StgObjVia via, uint32_t id, Vec3* out);
bool stgobj_is_active(StgObjVia via, uint32_t id);
int32_t stgobj_stage_object(StgObjVia via, uint32_t id);
bool stgobj_part_matrix(StgObjVia via, uint32_t id, int part, Mat4* out);

// Turrets (stgobj_turret.cpp).
struct StgTurretParams {
    float h_fov = 80, v_fov = 80, range = 90, bullet_speed = 0, turn_speed = 30;  // degrees, units, per second
};
struct StgTurretTarget {
    uint32_t handle = 0xFFFFFFFFu;  // a player id, or a machine key with kind 1; none: all ones
    Vec3 aim{0, 0, 0};
    float dist_sq = 0;
    int32_t machine_key = -1;
};
StgTurretParams stgobj_turret_params(int arms_id);
int stgobj_turret_arms_id(int variant);  // 111, 802, 803
// Squared distance of a point the turret base (matrix, forward -Z) sees within its fields
// of view and range; -1 otherwise.
float stgobj_turret_sees(const Mat4& base, const StgTurretParams& p, const Vec3& point);
StgTurretTarget stgobj_turret_find_target(const StgObject& o, const Mat4& node, const Mat4& base);
float stgobj_turret_turn(const Vec3& forward, const Vec3& dir, float limit, Vec3* out);
bool stgobj_turret_position(int32_t owner_key, Vec3* out);
void stgobj_set_mode3_flag(bool on);
// As the mode-3 flag, and the base decorations (nodes "NEWBASE_AUTH" and "IFF_TOWER") of
// those objects shown (on) or hidden (off): the battle-end cut-scenes hide them.
void stgobj_set_base_nodes(bool on);
int stgobj_get_point(int n, Vec3* end0, Vec3* end1);
int stgobj_line_angles(int n, Vec3* out);
int32_t stgobj_line_parent(int n);
int stgobj_line_floor_velocity(Vec3* out, int n);
int stgobj_line_point_velocity(Vec3* out, int n, const Vec3& p);
// Moves along a line's ride path: key = line index (bits 0..15), bit 16 rides backwards.
int stgobj_line_ride(uint32_t key, float step, float* param, Vec3* pos, Vec3* angles);
int stgobj_get_unit(int n, Vec3* pos, Vec3* rot, float* elevation, float* speed);
int stgobj_launcher_aim(int n, Vec3* aim, int* frames);
bool stgobj_launcher_distance_mode(int n);
bool stgobj_launcher_long_range(int n);
int stgobj_launcher_used(int n);
// The hidden bit of the stage object launcher n rides on (false without a parent).
bool stgobj_launcher_parent_hidden(int n);
void stgobj_clear_launcher_marks();
// Launchers (not marked used) whose throw, stepped by the robot movement's throw step for
// up to three seconds, reaches one of the spheres before anything blocks it or it falls 5
// below its start; each such launcher is marked used. 0 without the throw step.
int stgobj_count_launchers_reaching(int count, const Sphere* spheres);
