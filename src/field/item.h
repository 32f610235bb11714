// Field items: the item task (task 23) and its list of item records, item keys, the
// creation, update and end of an item, placement, flight, the item packet forms, damage,
// hit tests, and the queries and commands other families call. Every call first finds
// the item task and answers its neutral value (false, 0, -1, null) when the task is
// absent or not live. Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/mat.h"
#include "core/neighbour_types.h"
#include "field/item_arms.h"
#include "field/item_table.h"

struct ColBody;
struct SoundRequest;
class AbstractNetForm;
class NetForm_SetItem;
class NetForm_ItemStatus;
class NetForm_UpdateItem2;

constexpr int ITEM_TASK_ID = 23;
constexpr int ITEM_TASK_PRIORITY = 7;
constexpr uint32_t ITEM_KEY_NONE = 0xFFFFFFFFu;
// The list holds at most this many records; placement beyond it is refused (logged).
constexpr int ITEM_LIST_MAX = 1024;
// A late joiner catches an item up by at most this many updates.
constexpr int ITEM_CATCHUP_MAX = 600;

// Status bits of ItemWork::flags.
enum : uint32_t {
    IF_LIVE = 1u << 0,
    IF_DEAD = 1u << 1,
    IF_UNDER_AIM = 1u << 2,
    IF_TRIGGER_REPORTED = 1u << 3,
    IF_NO_AUTO_END = 1u << 4,
    IF_EXTRA_MODEL = 1u << 5,
    IF_CREATED = 1u << 6,
    IF_DEBUG = 1u << 7,
    IF_DEPLOY_MOTION = 1u << 8,
    IF_IMPACT_PLAYED = 1u << 9,
    IF_TRIGGER_AT_END = 1u << 10,
    IF_FIRED = 1u << 11,
    IF_FLYBY_PLAYED = 1u << 12,
    IF_SHOW_MODEL = 1u << 13,
    IF_SURFACE_CHECK = 1u << 14,
    IF_LOCAL_ONLY = 1u << 16,
    IF_TRAIL_REFRESH = 1u << 17,
    IF_MOTION_CHANGED = 1u << 20,
    IF_TRIGGERED = 1u << 21,
    IF_ALT_MODE = 1u << 22,
    IF_BROKEN_BARRIER = 1u << 23,
    IF_HIT = 1u << 24,
};

// The result of the item's last collision query.
struct ItemHit {
    uint32_t handle = ITEM_KEY_NONE;  // -1: none
    uint32_t id = 0;                  // field triangle
    Vec3 point = {0, 0, 0};
    float distance = 0;
    Vec3 normal = {0, 1, 0};
    int32_t part = 0;
};

struct ItemWork {
    uint32_t flags = 0;
    uint32_t key = ITEM_KEY_NONE;
    int32_t owner = -1;
    int32_t def_index = 0;
    int32_t serial = 0;
    uint32_t spawn_time = 0;
    const ItemDef* def = nullptr;
    const ItemKindOps* kind_ops = nullptr;
    int32_t kind = 0;  // the definition's kind, clamped
    ColBody* body = nullptr;
    uint32_t target_bits = 0;
    ItemWork* def_next = nullptr;
    ItemWork* def_prev = nullptr;
    float age = 0, state_age = 0, timer = 0;
    int32_t life_frames = 0;
    float step = 1;
    int32_t state = 0;
    int32_t phase = 0;
    uint32_t touched_mask = 0;
    float touch_cooldown = 0;
    float life = 0, life_max = 0;
    float damage_direct = 0;
    int32_t hit_timer = 0;
    float damage_delayed = 0;
    int32_t damage_delay = 0;
    int32_t last_attacker = -1;
    float mark_fade = 0;
    uint32_t detected_mask = 0;
    float radius = 0;
    float mark_time = 0;
    float hover_wait = 0;
    float travel = 0, travel_max = 0;
    float lost_timer = 0;
    int32_t conquest_id = -1, conquest_id_prev = -1, conquest_id_sent = -1;
    Vec3 pos = {0, 0, 0}, prev_pos = {0, 0, 0}, seg_from = {0, 0, 0};
    Vec3 history[2] = {};
    Vec3 net_delta = {0, 0, 0};
    float speed = 0;
    Vec3 vel = {0, 0, 0}, accel = {0, 0, 0};
    Vec3 dir = {0, 0, 1};
    Vec3 dir2 = {0, 0, 1};
    Vec3 rot = {0, 0, 0};
    Vec3 rot_saved[3] = {};
    Vec3 aim = {0, 0, 0};
    float extra_scale = 2, scale = 1;
    float slide = 0.05f;
    ItemHit hit;
    uint32_t query_skip = 0;
    Mat4 matrix{};
    Vec3 up = {0, 0, 1};
    int32_t activate_req = 0, update_req = 0;
    int32_t report_wait = 0;
    int32_t net_smooth = 0;
    void* arms = nullptr;  // the item's own weapon unit, when the arms code gives one
    uint32_t model = 0, extra_model = 0, fx_model = 0, fx_model2 = 0;
    void* trail = nullptr;  // trail effect reference
    SoundRequest* snd[3] = {nullptr, nullptr, nullptr};
    uint32_t attach = ITEM_KEY_NONE;
    int32_t attach_part = 0;
    Vec3 attach_pos = {0, 0, 0}, attach_rot = {0, 0, 0};
    uint32_t aim_target = ITEM_KEY_NONE;
    int32_t repair_wait = 0;
    float repair_vital = 0, repair_time = 0;
    int32_t repair_target = -1;
    Vec3 float_angles = {0, 0, 0};
    float kind_data[16] = {};
    void* side_object[2] = {nullptr, nullptr};
    // The target search's memory: targets found hidden behind walls, skipped for a while.
    uint32_t skip_list[10] = {};
    int32_t skip_count = 0;
};

struct ItemChain {
    ItemWork* first = nullptr;
    int32_t count = 0;
};

struct ItemList;  // the records in creation order (item_task.cpp)

struct ItemTaskWork {
    ItemList* list = nullptr;
    int32_t count = 0;
    ItemChain chains[ITEM_DEF_COUNT];
    // Bit d: chain d holds an item (set as one is linked, cleared as its last is unlinked), so
    // the kind iteration visits only those chains instead of all 160 definitions.
    uint64_t live_chains[(ITEM_DEF_COUNT + 63) / 64] = {};
};

// ---- keys -----------------------------------------------------------------------------
// Owner codes of the key's six owner bits: players 0..23 as they are; the special ids
// each have their own code, so they decode to themselves (see item_owner_code).
uint32_t item_owner_code(int owner);
int item_owner_from_code(uint32_t code);
uint32_t item_key_make(int owner, int def_index, uint32_t serial);
int item_key_owner(uint32_t key);
int item_key_def(uint32_t key);  // bits 14..21; may be above 159 for a foreign key
bool item_key_valid(uint32_t key);  // kind 2 and a definition 0..159
void item_serial_reset(uint32_t next = 0);  // tests

// ---- task and records -----------------------------------------------------------------
void item_task_open();
void item_task_init(void* work);
void item_task_update(void* work);
void item_task_exit(void* work);
void item_task_draw(void* work);
ItemTaskWork* item_task_work();  // null when the task is absent or not live
ItemWork* item_create(uint32_t key, ItemTaskWork& work, int owner, int def_index);
void item_clear(ItemWork& item);
void item_update(ItemWork& item);
ItemWork* item_lookup(ItemTaskWork& work, uint32_t key);
ItemWork* item_get(uint32_t key);
int item_live_count();
void item_free_side_object(void* object);
// Visits every record in list order; stops when the callback returns false.
void item_for_each(bool (*fn)(ItemWork& item, void* user), void* user);

// ---- placement --------------------------------------------------------------------------
struct ItemPlaceRequest {
    uint32_t flags = 0;
    uint32_t key = ITEM_KEY_NONE;
    int32_t owner = -1;
    int32_t def_index = -1;
    uint32_t handle = ITEM_KEY_NONE;
    Vec3 pos = {0, 0, 0};
    Vec3 dir = {0, 0, 1};
    Vec3 angles = {0, 0, 0};
    Vec3 aim = {0, 0, 0};
    float life = 0;
    float speed = 0;
    const void* attach_info = nullptr;
    uint8_t alt_mode = 0;
};
enum : uint32_t {
    IPR_ANGLES = 1u << 0,
    IPR_MUZZLE_FLASH = 1u << 1,
    IPR_FLASH_VARIANT3 = 1u << 2,
    IPR_REMOTE_COPY = 1u << 3,
};
void item_place_request_init(ItemPlaceRequest& req);
uint32_t item_place(const ItemPlaceRequest& req);
void item_life_from_activation(ItemWork& item);
bool item_in_arms_reach(const ItemWork& item, const Vec3& point);
bool item_can_be_applied(const ItemWork& item);
const float* item_arms_params(const ItemWork& item);  // the item's arms parameter block
float item_record_float(const ItemWork& item, size_t offset);  // arms record float at a byte offset

// ---- flight -----------------------------------------------------------------------------
bool item_flight_step(ItemWork& item);
void item_move(ItemWork& item, Vec3* dir_out, float speed_limit, bool follow_attach);
bool item_collide(ItemWork& item);
bool item_bounce(ItemWork& item, const Vec3& dir);
void item_orient(Mat4& m, ItemWork& item, bool follow_flight);
void item_face_up(Mat4& m, ItemWork& item);
void item_stick(ItemWork& item);
void item_detach(ItemWork& item, uint32_t cause);
void item_place_matrix(ItemWork& item);
void item_bob(const Vec3* amplitudes, const Vec3* periods, ItemWork& item);
void item_flyby_sound(const Vec3& from, const Vec3& to, ItemWork& item);
int item_release_cause_player(const ItemWork& item, uint32_t cause);

// ---- forms ------------------------------------------------------------------------------
bool item_report_update(ItemWork& item, bool forced);
bool item_report_repair(ItemWork* item);
void item_repair_step(ItemWork& item);
void item_fill_set_form(const ItemWork& item, NetForm_SetItem& form);
void item_fill_status_form(const ItemWork& item, NetForm_ItemStatus& form);
bool item_on_form(AbstractNetForm& form);
void item_apply_update(const NetForm_UpdateItem2* form, ItemTaskWork& work);
void item_hand_to_server();
// Sends a form the item code builds: queued with the player id, seen by the links.
void item_send_form(AbstractNetForm& form, int player_id);
void item_send_my_form(AbstractNetForm& form);

// ---- damage, effects, hit tests ------------------------------------------------------------
bool item_damage(int attacker, uint32_t key, float amount, bool self_blocked, uint32_t attacker_handle, bool splash);
bool item_damage_by_kind(uint32_t key, float amount, int attacker, bool source_kind7, uint32_t attacker_handle);
bool item_damage_by_arms(bool alt, int attacker, uint32_t key, int arms_id, float factor, uint32_t attacker_handle);
void item_damage_step(ItemWork& item);
bool item_blast_damage(ItemWork& item);
void item_area_damage(ItemWork& item);
void* item_trail_start(ItemWork& item);
bool item_explode(ItemWork& item, const Vec3* direction);
void item_impact(ItemWork& item, const Vec3* point, bool play);
void item_trigger_sound(bool play, ItemWork& item);
void item_death_effect(ItemWork& item);
bool item_is_live_bomb(const ItemWork& item);
bool item_hit_test(const Vec3& point, float r, const Vec3& centre, const ItemWork& item, float extra_radius,
                   float* dist_out, const float* angle_limits, int player);
int item_target_kind(uint32_t key);

// ---- queries, iteration, commands ----------------------------------------------------------
struct ItemRefPair {
    ItemWork* record = nullptr;
    uint32_t key = ITEM_KEY_NONE;
};
bool item_find(uint32_t key, ItemRefPair* out);
bool item_exists(uint32_t key);
int item_get_kind(uint32_t key);
bool item_get_matrix(Mat4* out, uint32_t key);
uint32_t item_get_attach(uint32_t* out, uint32_t key);
bool item_get_attach_pos(uint32_t key, Vec3& out);
bool item_ref_valid(const ItemRefPair& ref, uint32_t key);
int item_ref_owner(const ItemRefPair& ref);
bool item_get_position(const ItemRefPair& ref, Vec3* out);
bool item_ref_is_placed(const ItemRefPair& ref);
int item_ref_arms_id(const ItemRefPair& ref);
bool item_ref_can_be_applied(const ItemRefPair& ref);
bool item_is_marked(uint32_t key);
// What the map shows of an item beyond its key, owner and position.
struct ItemMapState {
    int kind = -1;            // the item's type word
    uint32_t type_bits = 0;   // bit 2: revealed by the search option
    int usage = 0;
    uint32_t flags = 0;       // bit 0 team 0 (clear: team 1); 0x80000 active; 0x400000 alternate arms
    Vec3 direction{0, 0, 0};
    int frame = 0, end_frame = 0;
    int arms_id = 1011;
    float range = 0;
    bool spotted = false;     // by the other team's sensors
    bool deployed = false;
    Vec3 deployed_pos{0, 0, 0}, deployed_dir{0, 0, 0};
};
bool item_map_state(uint32_t key, ItemMapState& out);

int item_count_kind(int kind, int owner);
// Marks (item flag 2) and counts the owner's items (-1 any) whose kind bit is in the 64-bit mask.
int item_count_by_key(int owner, uint32_t mask_lo, uint32_t mask_hi);
int item_each_touchable(int owner, uint32_t mask_lo, uint32_t mask_hi, void (*fn)(uint32_t key, int owner));

struct ItemIter {
    ItemWork* item = nullptr;
    uint32_t key = ITEM_KEY_NONE;
    int32_t kind = -1;
    int32_t next_def = 0;
    uint32_t filter = 0;
    bool all_kinds = false;
};
bool item_iter_init(ItemIter& it, int kind, uint32_t filter);
bool item_iter_begin(ItemIter& it, int kind, uint32_t filter);
bool item_iter_begin_all(ItemIter& it, uint32_t filter);
bool item_iter_next(ItemIter& it);
bool item_iter_first_in_def(ItemIter& it, uint32_t filter, int def_index);
bool item_iter_next_in_def(uint32_t filter, ItemIter& it);
int item_iter_team(const ItemIter& it);

bool item_remove(uint32_t key);
void item_remove_all();
int item_remove_kinds(int owner, uint32_t mask_lo, uint32_t mask_hi, bool keep_special);
int item_remove_attached(uint32_t handle, const ItemFilter* filter);
int item_remove_near(const Vec3& point);
int item_detach_all(uint32_t handle);
bool item_trigger(int player, uint32_t target, uint32_t key);
bool item_touch(int toucher, uint32_t key, uint32_t target, int mode);
// The robot's body (player 0..23, standing at `at`) against the items it sets off or takes by
// contact: each one it touches is reported (item_touch, mode 0). Answers how many.
int item_robot_contacts(int player, const Vec3& at);
bool item_set_mark(uint32_t key, int detector, float seconds);
uint32_t item_pick_near(const Vec3& centre, float radius, uint32_t mask_lo, uint32_t mask_hi, int player);
void item_mark_step(ItemWork& item);
// Screen picking: circle = (x, y, radius) in centred screen pixels.
bool item_screen_hit(ItemWork& item, const Vec3& circle, float* dist_out);
uint32_t item_pick_screen(const Vec3& circle);
bool item_in_boss_zone(const ItemWork& item);
bool item_get_gun_dir(const ItemRefPair& ref, Vec3& out);
void item_play_shoot_motion(ItemWork& item);
void item_shoot_motion(uint32_t key);
// The first point of segment a..b within the sphere (c, r) (a itself when inside).
bool item_segment_sphere(const Vec3& a, const Vec3& b, const Vec3& c, float r, Vec3& out);
// The large barrier's test against the active cores (teams 0..2) along a segment.
bool item_core_hit(const Vec3& from, const Vec3& to, ItemHit& hit);

// ---- the item's own weapon, contact and bullet hits (item_gun.cpp) ---------------------------
// The arms unit of an item whose definition has an arms id (made at placement, destroyed
// with the item); its muzzle callbacks are the node callbacks below (user word = key).
bool item_arms_setup(ItemWork& item);
void item_arms_release(ItemWork& item);
bool item_node_cb_a(uint32_t key, int index, Mat4* out);  // preset node 0
bool item_node_cb_b(uint32_t key, int index, Mat4* out);  // preset node 1, else 0
bool item_node_cb_c(uint32_t key, int index, Mat4* out);  // preset node 2
void item_muzzle_matrix(const ItemWork& item, Mat4& out);  // `matrix` one unit along its z
// Fires the item's unit at a target (0xF0000000 and above: none) along the gun direction.
bool item_fire_gun(const ItemRefPair& ref, uint32_t target);
// The placing weapon's muzzle flash; `source` is its EfcAttach (null: at the item).
void item_muzzle_flash(const void* source, const ItemWork& item, bool alt);
// The portable turret (arms 561): something between its gun and its foot.
bool item_gun_blocked(const ItemWork& item);
// The next collision query of an item: object kinds in `skip` (bit n: handle kind n) are
// passed over, `include` the body flags required; item_query_reset puts the defaults back.
void item_query_setup(uint32_t skip, uint32_t include, uint32_t mode);
void item_query_reset();
struct ItemContact {
    ItemWork* item = nullptr;
    int player = -1;
    bool hit = false;
    float distance2 = 0;
};
bool item_hit_callback(const float sphere[4], ItemContact& contact);
// A robot's collision spheres touching the item (after its arm delay, once per player).
bool item_robot_touch(const ItemRefPair& ref, int player);
struct ItemAttachInfo {
    uint32_t handle = ITEM_KEY_NONE;
    int32_t part = 0;
    int32_t team = -1;
    bool alive = false;
    Vec3 pos{0, 0, 0};
};
bool item_get_attach_info(uint32_t key, ItemAttachInfo& out);
// The handler of a kind that answers bullet hits (item_on_bullet_hit).
using ItemBulletHook = void (*)(ItemWork& item, const void* bullet);
void item_kind_set_bullet_hook(int kind, ItemBulletHook hook);
// ---- target search (item_target.cpp) -------------------------------------------------------
constexpr int ITEM_SKIP_MAX = 10;
enum : uint32_t { ITC_PLAYERS = 1u << 0, ITC_MACHINES = 1u << 1, ITC_PLANTS = 1u << 2, ITC_ENEMIES = 1u << 3 };
// Filter modes: 1 turret (enemies in the cone), 2 floating turret (no cone), 4 repair device
// and 64 aero repair sentry (damaged friends), 8 floating mine (from the item, +10 reach),
// 16 robot automatic arms (never the owner), 32 portable turret (lead aim on players),
// 128 flying sentry (as 2, not above the axis), 256 robot repair arms (as 4, not the owner).
struct ItemTargetQuery {
    int32_t owner = -1;
    Vec3 item_pos{0, 0, 0};
    Vec3 eye{0, 0, 0};
    Vec3 base_dir{0, 0, 1};
    const float* cone = nullptr;  // pitch and yaw half-angles, null none
    uint32_t* skip_list = nullptr;
    int32_t* skip_count = nullptr;
    float range = 0;
    float bullet_speed = 0;  // units per frame
    int32_t skip_limit = ITEM_SKIP_MAX;
    uint32_t current = ITEM_KEY_NONE;
    uint32_t classes = 0xFFFFFFFFu;
    int32_t filter = 1;
    uint8_t rescan = 1;
};
// Writes the best handle (0xF0000000 and above: none) and, when found, the aim point.
void item_target_scan(uint32_t* out, const ItemTargetQuery& q, Vec3* aim);
// The search of a robot part's gun unit from the gun's matrix (its forward is -z): the nearest
// target of the classes (ITC_*) for the filter mode (16 the automatic arms, 256 the repair
// arms), within the horizontal half-angle and the vertical limit (radians) and the search's
// distance limit (10); its aim point, false when none.
constexpr float ITEM_GUN_UNIT_RANGE = 10.0f;
bool item_gun_unit_target(int owner, const Mat4& from, float half_angle, float vertical, uint32_t classes,
                          uint32_t filter, Vec3* out);
// The per-frame search of a behaviour: holds a target for 20 frames between full scans and
// empties the skip list after 20 frames without a target. Returns `out`.
uint32_t* item_find_target(ItemWork& item, const Vec3& eye, uint32_t* out, Vec3* aim, const float* cone,
                           uint32_t classes, int filter);

// ---- behaviours ---------------------------------------------------------------------------
// Registers the built behaviour kinds' hooks (the item task's opening calls it).
void item_behaviours_register();
void item_turret_register();  // kinds 4 (turrets) and 15 (repair device)
// ---- sensing ------------------------------------------------------------------------------
float item_sense_range(const ItemWork& item);
// Whether a point (with its previous position as `second`, null: none) lies in the item's
// sensing field.
bool item_in_sense_range(const Vec3& p, const ItemWork& item, const Vec3* second);
// Swept plane: true when a·(p - c1) x b·(q - c0) <= 0; `cross` gets p moved onto the plane.
bool item_plane_cross(const Vec3& a, const Vec3& b, const Vec3& p, Vec3* cross, const Vec3& c1, const Vec3& c0,
                      const Vec3& q);
// The spotting time, in seconds, of a sensor's arms id.
float get_arms_spot_time(int arms_id);
// One scan of a sensor item: spots, reports and marks the robots, items, markers and
// enemies in its field for its owner; the number of robots found.
int item_sense(ItemWork& item);

void item_mine_register();
void item_boomerang_register();  // kind 20
void item_sensor_register();     // kinds 7, 9, 14, 19, 32 and 34
void item_support_register();    // kinds 0, 5, 6, 13, 21, 23 and 33
void item_bit_register();        // kind 16
// A bit's goal by its target: the target's point plus the offset of the target's group and
// the slot (x and y a fifth, a player's one lower, while fastened to an enemy).
Vec3 bit_attack_point(const ItemWork& item, int slot, bool fastened);
// The anchor of a held shield: the owner's robot part 2, moved forward and up for the arms
// ids 641 and 793; the origin without a robot.
Vec3 esd_anchor(int owner, int arms_id, bool alt);
// A bullet struck a held shield at `point`: a ripple shows there when it is within reach.
void esd_hit_ripple(ItemWork& item, const Vec3& point);
// The point, part and handle a repair arrow flies to (its aim target: a player in the battle,
// a living machine, a plant); false when the target is gone.
bool repair_arrow_target(const ItemWork& item, Vec3& out, int& part, uint32_t& handle);
// Holds a boomerang in the air for a while (its owner's button or a peer's report); false
// for anything else or a boomerang already held.
bool boomerang_hold(uint32_t key);  // kinds 3 (jumping), 18 (directional), 28 (impact mines), 30 (time bomb)
void item_aircraft_register();  // kinds 25 (support bomber) and 26 (large recon plane)
// The bomber's bombing point as its weapon's muzzle while it runs (false otherwise).
bool item_bombing_point(const ItemWork& item, Mat4& out);
void item_sentry_register();  // kinds 17, 27, 29 (hovering and flying sentries) and 22 (remote)
// A remote sentry's aim received from its owner's cabinet: reached over 12 frames.
bool item_remote_sentry_receive_aim(ItemWork& item, const Vec3& aim);

// The n-th deployed turret (kind 4) of a player: position and gun direction.
bool item_turret_of_player(int player, int n, Vec3& pos, Vec3& dir);
