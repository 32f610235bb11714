// Machines: the boardable repair pods, gun pods and vehicles. The machine task (task 25)
// keeps on every cabinet the networked state of each machine (key, type, owner, team,
// life, pose, seats and riders, the batches of damage and repair this cabinet caused, the
// barrier of vehicles); the body of each machine is its vehicle (objective/vehicle.h),
// found by the same key. Life, seats and the barrier are decided by the game server: a
// cabinet sends amounts and requests and applies only the relays. Every call first finds
// the machine task and answers its neutral value (false, 0, -1, null) when it is absent
// or not live. Main thread only.
#pragma once
#include <cstdint>

#include "base/mat.h"
#include "base/objhandle_records.h"

class AbstractNetForm;
class NetForm_SetMachine;

constexpr int MACHINE_TASK_ID = 25;
constexpr int MACHINE_TASK_PRIORITY = 6;
constexpr uint32_t MACHINE_KEY_NONE = 0xFFFFFFFFu;
constexpr int MACHINE_SEATS = 16;
constexpr int MACHINE_PLAYERS = 24;
constexpr int MACHINE_ARMS_NONE = 1011;
// The list holds at most this many records; a spawn or a set form beyond is refused (logged).
constexpr int MACHINE_LIST_MAX = 2048;

// Flag bits of MachineWork::flags.
enum : uint32_t {
    MF_LIVE = 1u << 0,
    MF_REMOVE = 1u << 1,
    MF_INACTIVE = 1u << 2,
    MF_DESTROYED_BY_ME = 1u << 3,
    MF_FIXED_TEAM = 1u << 4,
    MF_REPAIRED_PREV = 1u << 5,
    MF_REPAIRED_NOW = 1u << 6,
    MF_TAKEOVER_A = 1u << 7,
    MF_TAKEOVER_B = 1u << 8,
    MF_REVIVE_PENDING = 1u << 9,
};

struct MachineSeat {
    int16_t changes = 0;  // aim changes not yet sent
    int8_t rider = -1;
    float aim[2] = {0, 0};
    int32_t ammo = -1;  // stored (scaled) count, -1 unknown
};

struct MachineHitInfo {
    int32_t attacker = -1;
    int32_t category = 0;
    int32_t arms = 0;
    float dir = 0;  // radians
    int32_t shooter = -1;
};

struct MachinePlayerEntry {
    int32_t key = -1;  // the machine the player is in
    uint8_t seq = 0;
    uint8_t seq_at_request = 0;
    uint8_t pending = 0;
    int32_t board_timer = 0;  // frames
};

struct MachineWork {
    uint32_t flags = 0;
    int32_t type = 0;
    int32_t cls = 3;
    int32_t age = 0;
    int32_t owner = -1;
    Vec3 pos{0, 0, 0};
    Vec3 speed{0, 0, 0}, vec2{0, 0, 0};
    Mat4 transform{};
    Vec3 rot{0, 0, 0};
    uint32_t key = MACHINE_KEY_NONE;
    float life = 0, life_max = 0, life_prev = 0, life_prev2 = 0;
    int32_t link = -1;  // stage object that carries the machine
    int32_t seat_count = 1;
    MachineSeat seats[MACHINE_SEATS];
    int32_t rider_count = 0;
    uint8_t cflag = 0;
    int32_t team = -1;
    float damage_batch = 0;
    int32_t repair_lockout = 0;
    uint8_t hit_dir = 255;
    MachineHitInfo last_hit;
    MachineHitInfo out_hit;
    float damage_prev = 0, damage_now = 0;
    float burst = 0, burst_timer = 0;
    int32_t batch_attacker = -1;
    int32_t destroyer = -1;
    int32_t pose_changes = 0, pose_cooldown = 0, seat_cooldown = 0;
    int32_t repair_timer = 0;
    float repair_batch = 0, repair_time_batch = 0;
    int32_t repairer = -1;
    uint32_t destroy_time = 0;
    float auto_revive = 0;
    float best_dist[2] = {-1, -1};
    // The barrier (vehicles only).
    int32_t has_barrier = 0, barrier_up = 0;
    float barrier = 0, barrier_max = 10000;
    int32_t barrier_recharge_time = 10, barrier_timer = 0;
    float barrier_damage_batch = 0;
    int32_t barrier_drain = 1000, barrier_regen = 500;
};

struct MachineSpawnParam {
    int32_t key = -1;  // -1: made from owner, serial and type
    int32_t owner = -1;
    int32_t serial = 0;
    int32_t type = 0;
    int32_t team = -1;
    int32_t seat_count = 1;
    int32_t life = 0;  // above 0: life and maximum life
    Vec3 pos{0, 0, 0}, rot{0, 0, 0};
    float auto_revive = 0;
    uint8_t send = 0;
    int32_t link = -1;
    int32_t barrier_max = 0, barrier_recharge = 0, barrier_drain = 0, barrier_regen = 0;
};

// A hit on a machine.
struct MachineHit {
    uint32_t key = MACHINE_KEY_NONE;
    float amount = 0;
    int32_t arms = MACHINE_ARMS_NONE;
    const Vec3* point = nullptr;
    int32_t shooter = -1;
    uint8_t flags = 0;  // bit 1 full rate, 2 counted only, 4 category 3, 5 burst, 6 friendly refusal
};

// Machines are referred to by the shared (key, record) reference `MachineRef`
// (base/objhandle_records.h), filled by machine_find; its record is a MachineWork.
inline MachineRef machine_ref_none() { return MachineRef{MACHINE_KEY_NONE, nullptr}; }

struct MachineList;
struct MachineTaskWork {
    MachineList* list = nullptr;
    int32_t count = 0;
    uint16_t added = 0;
    MachinePlayerEntry players[MACHINE_PLAYERS];
};

// ---- keys and classes ----------------------------------------------------------------
uint32_t machine_key_make(int owner, int type, int serial);
int machine_key_type(uint32_t key);   // bits 12..19
int machine_key_owner(uint32_t key);  // bits 20..27 as a signed byte
// 0 repair pod, 1 gun pod, 2 vehicle; 3 (no class) above type 10.
int machine_class_of_type(int type);
int machine_type_class(uint32_t key);

// ---- the task --------------------------------------------------------------------------
void machine_open_task();
MachineTaskWork* machine_task_work();  // null while the task is absent or not live
void machine_task_init(void* work);
void machine_task_update(void* work);
void machine_task_exit(void* work);
void machine_task_draw(void* work);

// ---- records -------------------------------------------------------------------------
uint32_t machine_spawn(const MachineSpawnParam& param);
uint32_t machine_warp(uint32_t key, int owner, int team, const Vec3* pos, const Vec3* rot);
uint32_t machine_respawn(uint32_t key);
bool machine_resend_state(uint32_t key);  // the set form of the record as it stands
MachineWork* machine_add_record(MachineTaskWork& work, uint32_t key);
MachineWork* machine_lookup(MachineTaskWork& work, uint32_t key);
void machine_record_setup(MachineWork& m, const MachineSpawnParam* param);
void machine_record_update(MachineWork& m);
void machine_record_release(MachineWork& m);
float machine_default_life(int cls);

// ---- damage, repair, barrier ---------------------------------------------------------
bool machine_damage(int attacker, const MachineHit& hit);
bool machine_add_repair(uint32_t key, int repairer, float amount, bool direct, bool fast);
void machine_flush_repair(MachineWork& m);
void machine_barrier_damage(int attacker, uint32_t key, float amount, uint8_t flags);
// The factor a damage amount of a kind takes against a machine of a target kind (0..11;
// others read row 0): our own table, see docs/decisions/field.md.
float machine_kind_factor(int target_kind);
int machine_target_kind(uint32_t key);  // 0..11
bool machine_damage_by_kind(int attacker, MachineHit hit);
// The amount is the arms value against the machine's target kind times `scale`.
bool machine_damage_by_arms(int attacker, MachineHit hit, bool alt, float scale);
void machine_barrier_damage_by_kind(int attacker, uint32_t key, float amount, uint8_t flags);
void machine_barrier_damage_by_arms(int attacker, uint32_t key, int arms_id, bool alt, float scale, uint8_t flags);
// A boss's area hit, added straight into the damage batch (no team test: the caller chose
// the bosses). The attacker is kept only when it is this cabinet's player; `enemy` is the
// boss's enemy id, sent as the shooter.
bool machine_boss_hit(uint32_t key, float amount, int attacker, uint32_t enemy);
// Asks the game server to raise (true) or lower the barrier, on the driver's account.
bool machine_request_barrier(MachineWork& m, bool up);

// ---- the vehicle code's writers -------------------------------------------------------
bool machine_set_motion(const Vec3& rot, uint32_t key, const Vec3& pos, uint8_t cflag);
void machine_set_pose(const Vec3& rot, const Vec3& pos, uint32_t key);
void machine_set_seat_aim(int seat, uint32_t key, float a, float b);

// ---- forms ---------------------------------------------------------------------------
bool machine_on_form(AbstractNetForm& form);
int machine_hand_to_server();
void machine_fill_set_form(const MachineWork& m, NetForm_SetMachine& f);

// ---- entering, riding and leaving ------------------------------------------------------
// 8-bit serial comparison: true when a is b or newer (the signed 8-bit a - b is 0..127).
bool seq_not_older(uint8_t a, uint8_t b);
void machine_enter(uint32_t key, int player);
void machine_change_seat(uint32_t key, int player, int seat);
void machine_leave(uint32_t key, int player);
// Takes back a seat asked for and not yet given: the answer to the ask is refused when it
// comes, and the game server is told the player leaves (it frees a seat it gave meanwhile).
void machine_withdraw(uint32_t key, int player);
bool machine_withdraw_rec(MachineTaskWork& w, uint32_t key, int player);
bool machine_request_enter(MachineTaskWork& w, uint32_t key, int player);
bool machine_request_seat(MachineTaskWork& w, uint32_t key, int player, int seat);
bool machine_leave_rec(MachineTaskWork& w, uint32_t key, int player);
bool machine_seat_player(MachineTaskWork& w, uint32_t key, int player, int seat, int ammo, bool notice);
bool machine_unseat_player(MachineTaskWork& w, uint32_t key, int player);
bool machine_is_available(uint32_t key, int player);
bool machine_in_reach(const Vec3& pos, const MachineWork& m);
int32_t machine_find_enterable(int player);
// The machine under a sight line of range 400 from `from` along `dir`; -1 none.
int32_t machine_pick(const Vec3& from, const Vec3& dir, Vec3& point);
// Ammunition stored in the seat's byte: counts of arms with a capacity above 254 are
// divided by (capacity / 255 + 1).
int machine_ammo_encode(int capacity, int count);
int machine_ammo_decode(int capacity, int stored);

// ---- queries -------------------------------------------------------------------------
int32_t machine_of_player(int player);
MachineWork* machine_find_record(uint32_t key);
bool machine_find(uint32_t key, MachineRef& out);
bool machine_set_team(uint32_t key, int team);
bool machine_get_team_by_key(uint32_t key, int& out);
int machine_get_seat_of(int player, uint32_t key);
int machine_get_rider(int seat, uint32_t key);
int machine_get_first_rider(uint32_t key);
int machine_get_rider_count(uint32_t key);
int machine_get_seat_count(uint32_t key);
int machine_get_count();
int32_t machine_get_by_index(int n);
// Writes the keys in list order, at most `length` of them; returns the record count.
int machine_list_keys(uint32_t* keys, int length);
bool machine_set_inactive(uint32_t key, int flag);
bool machine_get_inactive(uint32_t key, uint8_t& out);
bool machine_get_link(int32_t& out, uint32_t key);
int machine_board_timer(int player);  // frames
// The carrying stage object: its position, a point it carries, its state bit.
bool machine_link_position(Vec3& out, uint32_t key);
bool machine_link_transform(Vec3& point, uint32_t key);
// The linked stage object's position and rotation (`rot` may be null); both zeroed first.
bool machine_link_pose(Vec3& pos, uint32_t key, Vec3* rot);
bool machine_link_state(uint32_t key);

bool machine_handle_matches(const MachineRef& h, uint32_t key);
int machine_handle_type_class(const MachineRef& h);
int machine_get_type(const MachineRef& h);
int machine_get_team(const MachineRef& h);
float machine_get_life(const MachineRef& h);
float machine_get_max_life(const MachineRef& h);
float machine_get_life_ratio(const MachineRef& h);
// The life ratio and type class of the machine with this key; false when there is none.
bool machine_life_state(uint32_t key, float& life_ratio, int& type_class);
float machine_get_old_life(const MachineRef& h);
float machine_get_last_damage(const MachineRef& h);
int machine_get_destroyer(const MachineRef& h);
float machine_get_down_time(const MachineRef& h);
bool machine_get_position(Vec3* pos, Vec3* rot, const MachineRef& h);
bool machine_get_facing(Vec3& rot, const MachineRef& h);
int machine_get_cflag(const MachineRef& h);
bool machine_get_seat_aim(int seat, float& a, float& b, const MachineRef& h);
int machine_get_seat_ammo(int arms, int seat, const MachineRef& h);
bool machine_set_seat_ammo(int arms, int seat, const MachineRef& h, int count);
int machine_count_riders_h(const MachineRef& h);
bool machine_is_inactive(const MachineRef& h);
bool machine_get_last_hit(MachineHitInfo& out, const MachineRef& h);
bool machine_was_repaired(const MachineRef& h);
bool machine_revive_flag(const MachineRef& h);
bool machine_is_type9(const MachineRef& h);
bool machine_barrier_is_up(const MachineRef& h);
float machine_barrier_ratio(const MachineRef& h);
float machine_barrier_recharge_ratio(const MachineRef& h);
bool machine_barrier_request(const MachineRef& h, bool state);
