// Bullets: the pool of 256 records of the bullet task (task id 22), their descriptions,
// creation and release, the per-frame flight with its collision sweep, the behaviour
// kinds and the hit consequences. Every cabinet flies its own copies; only the cabinet
// simulating the owner applies direct damage. Main thread only.
#pragma once
#include <cstdint>

#include "arms/arms.h"

class AbstractNetForm;

constexpr int BULLET_POOL_SIZE = 256;
constexpr int BULLET_KINDS = 14;
constexpr float BULLET_GRAVITY = -0.0027240694f;

// The bits of a bullet description's flags (16 and 19 only pass on to the trail effect).
namespace bdesc {
constexpr uint32_t ENDS_AT_RANGE = 1u << 0;      // ends at `range`
constexpr uint32_t THIRD_PERSON = 1u << 1;       // muzzle flash and cartridge at creation, fly-by sound
constexpr uint32_t TEAM0 = 1u << 2;              // the owner's team, set at creation
constexpr uint32_t TEAM1 = 1u << 3;
constexpr uint32_t OWN_VIEW = 1u << 4;           // seen from the shooter's own view: no flash, lowered trail
constexpr uint32_t EFFECT_KIND3 = 1u << 5;       // every effect uses effect kind 3
constexpr uint32_t PILOT_GUIDED = 1u << 6;       // kept in step by the bullet form
constexpr uint32_t SUB_BULLET = 1u << 7;         // released by a splitting bullet (short fuse)
constexpr uint32_t WIDE = 1u << 8;               // swept as a box of half extent `size`
constexpr uint32_t TIMED = 1u << 9;              // arms on contact or at its fuse, ends later
constexpr uint32_t ANCHOR_POS = 1u << 10;        // position follows an anchor set from outside
constexpr uint32_t ANCHOR_DIR = 1u << 11;        // direction likewise
constexpr uint32_t MUZZLE_FLASH = 1u << 12;      // flash and cartridge at creation (without OWN_VIEW)
constexpr uint32_t NO_SWEEP = 1u << 13;          // no collision sweep (air strikes until they fall)
constexpr uint32_t NO_MUZZLE_FLASH = 1u << 14;
constexpr uint32_t INERT = 1u << 15;             // no shock wave, impact effect or damage
constexpr uint32_t TARGET_POINT = 1u << 17;      // target_point is explicit (or relative to anchor_target)
constexpr uint32_t TARGETED = 1u << 18;          // a targeted shot: a missile keeps its lock at start
constexpr uint32_t ALT_RECORD = 1u << 20;        // the arms id's alternate-mode record
constexpr uint32_t CHARGED = 1u << 21;
constexpr uint32_t PROXIMITY = 1u << 22;         // a resting grenade watches for enemies
constexpr uint32_t STICK = 1u << 23;             // sticks to the object hit
constexpr uint32_t START_SOUND = 1u << 24;
constexpr uint32_t INIT = 1u << 31;              // set by bullet_desc_init
}  // namespace bdesc

struct BulletDesc {
    uint32_t flags = bdesc::INIT | bdesc::THIRD_PERSON;
    int32_t owner = 0;
    int32_t kind = 0;
    Vec3 position{}, direction{}, target_point{};
    int32_t arms_id = 1011;
    float max_distance = 0, speed = 0, range = 0;
    const MuzzleRef* attachment = nullptr;
    uint32_t homing_target = OBJ_HANDLE_NONE, anchor_target = OBJ_HANDLE_NONE;
    int32_t anchor_part = 0;
    HandleList4 hits{0, {{OBJ_HANDLE_NONE, 0}, {OBJ_HANDLE_NONE, 0}, {OBJ_HANDLE_NONE, 0}, {OBJ_HANDLE_NONE, 0}}};
    uint32_t source = 0;
    int32_t charge_stage = 0;
    uint32_t net_id = OBJ_HANDLE_NONE;
    uint32_t target = OBJ_HANDLE_NONE;
    uint8_t target_part = 255;
    Vec3 size{};
    uint32_t spare = 0;
};
void bullet_desc_init(BulletDesc& d);
void bullet_desc_copy(BulletDesc& dst, const BulletDesc& src);

struct BulletHit {
    uint32_t handle = OBJ_HANDLE_NONE;
    uint32_t attribute = 0, material = 0;
    Vec3 point{}, normal{}, extra{};
    uint16_t hit_kind = 0, second = 0;
    uint32_t key = 0;
    int32_t part = 0;
    int32_t words[2] = {};
};
void bullet_hit_clear(BulletHit& h);

struct BulletWork;
struct BulletPool;
using BulletOp = void (*)(BulletWork& b, BulletPool& pool);

struct BulletKindRow {
    int32_t word0, word1;
    float spare, back_off, gravity;
    uint32_t query_flags;
    float model_scale, distance_jitter;
    uint8_t trail_byte, inherit_velocity;
    int32_t effect_kind;
    BulletOp start, update, draw, end;
};
const BulletKindRow& bullet_kind_row(int kind);  // clamped into 0..13

struct BulletArmsQuirk {
    int32_t ids[7];
    uint8_t drop_override;
    float drop;
    uint8_t extra_end_sound;
};
const BulletArmsQuirk* bullet_arms_quirk(int arms_id);

struct BulletWork {
    BulletDesc d;
    MuzzleRef muzzle;
    uint32_t state = 0;
    const BulletKindRow* row = nullptr;
    const BulletArmsQuirk* quirk = nullptr;
    uint32_t slot_handle = 0;
    int32_t row_word0 = 0;
    float age = 0, age_step = 0, max_age = 0, speed_pf = 0, speed0_pf = 0, step_len = 0, travelled = 0;
    float timer_a = 0, timer_b = 0;
    Vec3 pos{}, pos_prev{}, pos_sweep{}, pos_start{}, pos_start2{}, stick_offset{}, anchor_pos{}, model_offset{};
    Vec3 dir{}, dir0{}, anchor_dir{}, accel{}, vel{};
    float pitch = 0, yaw = 0, roll = 0;
    Vec3 spin{}, homing_point{};
    Mat4 world{};
    BulletHit hit;
    uint32_t hit_kinds = 0x8000, hit_surface = 0;
    int32_t hit_result = 0;
    uint32_t query_mask = 8191;
    uint32_t stuck_to = OBJ_HANDLE_NONE;
    int32_t stuck_part = 0;
    uint32_t trail_efc = 0, efc2 = 0;
    int32_t net_mode = 0, net_countdown = 0, net_period = 12, remote_hold = 0, phase = 0;
    BulletWork *next = nullptr, *prev = nullptr;
    struct HitSet* hit_set = nullptr;
    int32_t extra[11] = {};
    void* sound = nullptr;
    void* sound2 = nullptr;
    // The two latest received states of a remote pilot-guided missile (older, newer).
    Vec3 path_p0{}, path_p1{}, path_d0{}, path_d1{}, path_a0{}, path_a1{};
    uint32_t model2 = 0;  // the beam's or the strike field's model instance (0 none)
    float fade = 1.0f;    // the beam's and the strike field's fade
    float field_size = 0; // the strike field's size
};

struct BulletPool {
    BulletWork rec[BULLET_POOL_SIZE];
    int32_t live = 0;
    BulletWork* head[BULLET_KINDS] = {};
    int32_t kind_count[BULLET_KINDS] = {};
};

// Bullet state bits used outside the bullet code.
// The bits of a live bullet's state.
namespace bstate {
constexpr uint32_t LIVE = 1u << 0;
constexpr uint32_t DESCENDING = 1u << 1;         // kind 7: coming down onto its target
constexpr uint32_t RESTING = 1u << 2;            // stopped or stuck; kind 13: fading
constexpr uint32_t END = 1u << 3;                // end requested
constexpr uint32_t FLYBY_PLAYED = 1u << 4;
constexpr uint32_t RETRAIL = 1u << 5;            // make the trail effect again next update
constexpr uint32_t FUSE_WARNING = 1u << 6;       // tells the trail
constexpr uint32_t CONTACT_SOUND = 1u << 7;      // first contact sound played
constexpr uint32_t PASSED_SHIELD = 1u << 8;      // no impact effect on kind-7 hits
constexpr uint32_t TOUCHED_SHIELD = 1u << 9;     // tells the trail
constexpr uint32_t LOCK = 1u << 10;              // homing lock held
constexpr uint32_t CRITICAL = 1u << 11;
constexpr uint32_t SHIELD_AGAIN = 1u << 12;      // the next sweep reports shield-like surfaces again
constexpr uint32_t SENDS_FORMS = 1u << 13;       // sends its bullet form now and then
constexpr uint32_t GUIDANCE = 1u << 14;          // pilot guidance on (the owner is zoomed in)
constexpr uint32_t KEEP = 1u << 15;              // age, range and distance do not end it
constexpr uint32_t REMOTE_ENDED = 1u << 16;      // the owner's cabinet ended this copy
constexpr uint32_t DESIGNATED_HIT = 1u << 17;    // the designated-target hit is done
constexpr uint32_t FIELD_EFFECT = 1u << 18;      // its warning or field effect is out
constexpr uint32_t HOLD = 1u << 19;              // kind 2: stays put this update
constexpr uint32_t TRAIL_HANDED = 1u << 20;      // the trail was handed over, not released with it
constexpr uint32_t SHOCK = 1u << 21;             // shock wave started
constexpr uint32_t IGNORE_LAST_BODY = 1u << 22;  // the next sweep skips the enemy body hit last
constexpr uint32_t NO_LIGHT = 1u << 23;
constexpr uint32_t HIDDEN = 1u << 24;
constexpr uint32_t WAS_HIDDEN = 1u << 25;
constexpr uint32_t NO_SHOCKWAVE = 1u << 26;      // ends without a shock wave
constexpr uint32_t OWNER_GONE = 1u << 27;
constexpr uint32_t HIT_ALIVE = 1u << 28;         // hit a target that still had life
constexpr uint32_t HIT_MOVING = 1u << 29;        // hit a moving body: the next sweep includes them
constexpr uint32_t BEAM_HIT = 1u << 30;
constexpr uint32_t HOMING_UNLOCKED = 1u << 31;   // homing started without a lock
}  // namespace bstate

// The task and the pool.
void* bullet_task_open();
BulletPool* bullet_pool();  // null while the task is not open
// Tests and tools: a pool of their own (null detaches; nothing ends).
void bullet_pool_attach(BulletPool* pool);
void bullet_pool_reset(BulletPool& pool);
void bullet_task_update_pool(BulletPool& pool);
BulletWork* bullet_create(BulletPool& pool, const BulletDesc& d);
BulletWork* bullet_spawn(const BulletDesc& d);
bool bullet_release(BulletWork& b, BulletPool& pool);
bool bullet_check_end(BulletWork& b, BulletPool& pool);
BulletWork* bullet_pool_find_net_id(BulletPool& pool, uint32_t net_id);
bool bullet_find_by_net_id(uint32_t net_id, BulletWork** out, uint32_t* out_id);
void bullet_mark_owner_gone(int player_id);
uint32_t bullet_new_net_id(int owner);
uint32_t bullet_owner_code(int owner);

// Flight primitives.
void bullet_update_one(BulletPool& pool, BulletWork& b);
void bullet_velocity_from_direction(BulletWork& b);
void bullet_direction_from_velocity(BulletWork& b);
void bullet_move_step(BulletWork& b, bool range_limited, float cap);
void ballistic_position(const Vec3& accel, const Vec3& u, const Vec3& p0, float t, Vec3* pos, Vec3* vel);
void bullet_move_ballistic(BulletWork& b);
bool bullet_sweep(BulletWork& b, uint32_t extra_flags);
void bullet_note_hit(BulletWork& b);
void bullet_back_off(BulletWork& b, Vec3& out, float distance);
void bullet_rebuild_world(BulletWork& b);
bool bullet_arms_explosive(const BulletWork& b);
void bullet_flyby_sound(BulletWork& b);
bool hit_is_soft_surface(const BulletHit& h);
void bullet_tumble_matrix(BulletWork& b);

// Hits and their consequences.
void bullet_apply_damage(BulletWork& b);
void* bullet_start_shockwave(BulletWork& b, const Vec3* second, bool segment, uint32_t exclude = OBJ_HANDLE_NONE);
float bullet_shockwave_radius(const BulletWork& b);
void bullet_apply_lasting(BulletWork& b);
bool bullet_force_target_hit(BulletWork& b);
bool bullet_uses_target_lock(const BulletWork& b);
bool arms_alt_hit_rule(const BulletWork& b);
void bullet_blast(BulletWork& b, uint32_t exclude = OBJ_HANDLE_NONE);
void bullet_spawn_impact(BulletWork& b, bool final_hit);
void bullet_hit_sound(BulletWork& b);
void bullet_end_sound(BulletWork& b);
bool bullet_in_reach(const Vec3& point, const BulletWork& b, const Vec3& target, float radius, uint32_t target_handle);
bool bullet_test_hit(int team, const Vec3& target, float radius, BulletWork& b, uint32_t key, uint8_t* out);
bool bullet_hitset_add(BulletWork& b, uint32_t key);
bool bullet_hitset_remove(BulletWork& b, uint32_t key);
bool bullet_hitset_has(const BulletWork& b, uint32_t key);

// ---- bullet forms and public access ----
class NetForm_Bullet;
bool bullet_send_form(BulletWork& b, bool final_form);
bool bullet_apply_form(const AbstractNetForm& form);
// Writes the form of a bullet without sending it (what bullet_send_form queues).
void bullet_fill_form(const BulletWork& b, bool final_form, NetForm_Bullet& out);

uint32_t bullet_get_slot_handle(const BulletWork& b);
bool bullet_get_matrix(Mat4* out, uint32_t handle);
bool bullet_set_anchor_position(uint32_t handle, const Vec3& point);
bool bullet_set_anchor_direction(uint32_t handle, const Vec3& v);
bool bullet_set_slot_visible(uint32_t handle, bool visible);
void bullet_take_trail(uint32_t* out_effect, uint32_t handle);
bool bullet_end_by_handle(uint32_t* handle);

struct BulletIter {
    BulletWork* rec = nullptr;
    uint32_t net_id = OBJ_HANDLE_NONE;
};
int bullet_kind_first(uint32_t mask, BulletWork** out, int kind);
BulletWork* bullet_list_next_match(BulletWork* from, uint32_t mask);
bool bullet_iter_first(int kind, uint32_t mask, BulletIter* out);
bool bullet_iter_next(BulletIter* it);
bool bullet_iter_position(const BulletIter& it, Vec3* out);
bool bullet_iter_target_point(const BulletIter& it, Vec3* out);
const ArmsRecord* bullet_iter_arms_record(const BulletIter& it);
bool bullet_iter_flag18(const BulletIter& it);
bool bullet_strike_warns(const BulletIter& it, const Vec3& point, float seconds, float radius);

bool handle_list4_has(const HandleList4& list, uint32_t handle, uint32_t value);
struct DamageSource {
    int32_t attacker = 0, count = 0, arms_id = 1011;
    int32_t zero[3] = {};
    int32_t minus_one = -1, zero2 = 0;
    uint8_t zero_byte = 0, alt = 0;
    int32_t zero3 = 0;
};
void damage_source_init(DamageSource& r, int attacker, int count, int arms_id, bool alt);
struct NodeEffectParams {
    uint32_t id = 0;
    int32_t word0 = 0;
    float scale0 = 1.0f;
    int32_t word1 = 0;
    float scale1 = 1.0f;
    uint8_t bytes[4] = {1, 0, 1, 0};
};
void bullet_params_init(NodeEffectParams& r);
