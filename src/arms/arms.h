// Weapon logic: the arms task (task id 4) with every arms unit, the weapon slots, the
// per-frame unit update and fire dispatch, firing a shot with its hit search, the
// replay of received shots, shot damage and shot forms, requested shots and deployed
// arms. Owners hold an ArmsUnit* holder (null while they have none); every operation
// taking a holder answers its neutral value for an empty holder. Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/mat.h"
#include "base/objhandle.h"

struct ArmsRecord;
struct PlayerShotRequest;

constexpr int ARMS_UNIT_SLOTS = 7;
constexpr int ARMS_REMOTE_ROWS = 11;
constexpr int ARMS_REMOTE_COLS = 12;
extern const int ARMS_LEVEL_VARIANT[5];
int arms_level_variant(int charge_level);  // clamped into 0..4

// The muzzle set of a slot: the part-model instance, the muzzle bytes and the
// callbacks (0: muzzle matrix for a muzzle index, 1: the weapon's root matrix).
struct MuzzleRef {
    uint32_t user = 0;
    uint8_t first = 0, current = 0, count = 1, spare = 0;
    MatSourceFn cb[3] = {nullptr, nullptr, nullptr};
};
bool muzzle_matrix(const MuzzleRef& m, Mat4& out);  // identity and false when declined
bool muzzle_root_matrix(const MuzzleRef& m, Mat4& out);
void muzzle_advance(MuzzleRef& m);

struct TargetSet {
    int32_t count = 0;
    uint32_t handles[6] = {OBJ_HANDLE_NONE, OBJ_HANDLE_NONE, OBJ_HANDLE_NONE,
                           OBJ_HANDLE_NONE, OBJ_HANDLE_NONE, OBJ_HANDLE_NONE};
};
void target_set_init(TargetSet& s);

// A hit descriptor handed with a contact to the hit reactions.
struct HitDesc {
    uint8_t flag = 0;
    int32_t word = 0;
    uint32_t handle = OBJ_HANDLE_NONE;
    int32_t words[6] = {0, 0, 0, 0, 0, 0};
    float scale = 1.0f;
    int32_t word2 = 0;
    float scale2 = 1.0f;
};
void hit_desc_init(HitDesc& d);

struct ArmsLoadout {
    int32_t arms[6] = {1011, 1011, 1011, 1011, 1011, 1011};
    int32_t count = 0;
    int32_t initial = 0;
    int32_t hand = 0;
};

struct ArmsUnit;
using ArmsSlotCallback = void (*)(ArmsUnit& unit, int slot, const int32_t context[10], float scale);

struct ArmsSlot {
    // First, side by side: what a unit's rest test and its per-frame timers read of every
    // slot (most units rest most frames, so the walk of all units reads little else).
    ArmsSlotCallback callback = nullptr;
    uint32_t flags = 0;
    int32_t rounds = 0, reload_state = 0;
    float gauge = 1, gauge_delay = 0;
    int32_t supply_timer = 0, supply_anim = 0;
    float spin = 0, spin_down_step = 0;
    int32_t charge_lock = 0, charge_level = 0, shown_level = 0;
    uint8_t refilled = 0, state_on = 0, reloaded = 0;
    // Second: what the frame's group step and spread step read of the current slot, with
    // a copy of its record's group and spread taken from `kept_record` (the slot's set-up
    // takes it; the records do not change while units live), so that a resting unit reads
    // no record.
    float shot_timer = 0;
    int32_t event_timer = 0;
    int32_t arms_id = 1011;
    int32_t arms_class = 0;
    const ArmsRecord* record = nullptr;
    const ArmsRecord* kept_record = nullptr;
    int32_t record_group = 0;
    float record_spread = 0;
    float shot_load = 0, load_recover_step = 0;
    float frames_per_shot = 0, frames_per_shot2 = 0;
    int32_t mode = 0;
    int32_t mag_size = 1, mags_max = 0;
    int32_t mags = 0;
    int32_t reload_frames = 0, reload_progress = 0;
    float reload_progress_f = 0;
    int32_t loose = 0, loose_max = 0;
    float heat = 0, heat_per_shot = 0;
    int32_t overheat_timer = 0;
    float refill_progress = 0;
    float spin_up_step = 0;
    uint32_t model = 0;
    MuzzleRef muzzle;
    uint32_t class_row = 0;
    int32_t zoom_levels = 0;
    float charge = 0, charge_step2 = 0, charge_step3 = 0;
    float charge_limit = 0;
    int32_t supply_anim_len = 0;
    float remote_timer = 0;
    int32_t charge_count = 0;
};

// On a cache line's start, with its slots too, so that a slot's head above is one line.
struct alignas(64) ArmsUnit {
    // First: what every unit's per-frame update reads, resting or not.
    uint8_t in_use = 0;
    // Set by an update at rest that changed nothing: the next updates are left out while the
    // flags and the owner's inputs stay as they were then and no arms call touched the unit
    // (each clears it: `arms_unit_wake`).
    uint8_t settled = 0;
    uint32_t flags = 0, flags2 = 0;
    uint32_t settled_flags = 0, settled_flags2 = 0;
    float settled_divisor = 0;  // the owner's spread divisor then (the one owner input at rest)
    int32_t owner = -1;
    int32_t hand = 0;
    ArmsSlot* current = nullptr;
    int32_t slot_count = 0, current_slot = 0, previous_slot = 0;
    uint32_t owner_id = 0;
    int32_t trigger_time = 0, pending_shots = 0;
    int32_t special_cooldown = 0;
    void* loop_sound = nullptr;
    void* loop_sound2 = nullptr;
    float spread = 0, spread_ratio = 0, spread_goal_a = 0, spread_a = 0, spread_base = 0.65f;
    float spread_goal_b = 0, spread_b = 0;
    float spread_mul = 1, kick_scale = 1, recharge_scale = 1, charge_scale = 1;
    // The row of `level_variant` the last update wrote and its values, packed (0: none yet):
    // an update that would write the same row again leaves the far line alone.
    uint32_t variant_written = 0;
    alignas(64) ArmsSlot slots[ARMS_UNIT_SLOTS];
    int32_t link_slot = 0, link_unit = 0;
    int32_t strike_state = 0;
    Vec3 strike_point{}, melee_point{};
    int32_t melee_target = -1, melee_part = 0, melee_factor = 0, melee_scale_arg = 0;
    Vec3 aim_dir{};
    TargetSet targets;
    uint8_t motion_blocked = 0;
    void* task_block = nullptr;
    HandleList4 exclude{}, exclude_base{};
    int32_t loop_cue = -1;
    float loop_age = 0;
    float reload_rate = 1;
    Vec3 burst_dir{};
    int32_t burst_count = 0;
    int32_t level_variant[4][6] = {};
    int32_t paired_active[4][6] = {};
    int32_t special_return = -1;  // the slot a one-shot special goes back to
};
static_assert(sizeof(ArmsSlot) % 64 == 0 && offsetof(ArmsUnit, slots) % 64 == 0, "a slot's head on one cache line");
static_assert(offsetof(ArmsSlot, mode) + sizeof(int32_t) <= 128, "the current slot's frame fields on its first two lines");

// Unit flag bits.
namespace aflag {
constexpr uint32_t RELOAD_REQ = 0x1, EDGE = 0x2, HELD = 0x4, FIRE_REQ = 0x8, ZOOM = 0x30, MELEE_WAIT = 0x40;
constexpr uint32_t CONFIRMED = 0x80, SPECIAL = 0x100, STRIKE = 0x200, BLOCKED = 0x400, FIRED = 0x800;
constexpr uint32_t RELOAD_STARTED = 0x1000, SPECIAL_READY = 0x4000, GAUGE_DRAWN = 0x8000;
constexpr uint32_t GAUGE_EVT1 = 0x10000, GAUGE_EVT2 = 0x20000, EXTRA_SLOT = 0x40000;
constexpr uint32_t OWNER_BLOCK = 0x80000, OWNER_BLOCK_PREV = 0x100000, FIRED_NOW = 0x200000;
constexpr uint32_t FIRED_PREV = 0x400000, SLOT_CHANGED = 0x800000, PAIRED = 0x1000000;
constexpr uint32_t AIM_VALID = 0x2000000, FOR_OWNER = 0x4000000, SHOW_EMPTY = 0x8000000;
constexpr uint32_t CHARGE_RELEASED = 0x10000000, NO_ASSEMBLY = 0x20000000, CYCLE_OPEN = 0x40000000;
constexpr uint32_t PILOT_RELOAD = 0x80000000u;
}  // namespace aflag

// ---- the arms task ----
struct ArmsTaskWork;
void* arms_task_open();  // the work block, or null when the task system refuses
ArmsTaskWork* arms_task_work();  // null while the task is not live
int arms_task_remote_arms_id(ArmsUnit* const* holder);
int arms_unit_shown_arms_id(const ArmsUnit& unit, int mode);
bool arms_set_sight(float out[2], bool raw);
void* arms_task_aim_block(uint8_t guidance);
bool arms_task_apply(const PlayerShotRequest& record);
int arms_task_hud_byte();
bool arms_task_set_byte(uint8_t b);
bool arms_task_set_point(const Vec3& p);
bool arms_task_add_hud_flags(int player_id, uint32_t bits);
uint32_t arms_task_hud_bits();
void arms_task_set_hud_bits(uint32_t bits);
void arms_task_set_hud_units(ArmsUnit* const* second, ArmsUnit* const* holder);
int arms_task_unit_count();  // live units of the list (0 without the task)

// ---- slots ----
struct RobotAssembly;
bool arms_slot_init(ArmsSlot& slot, int arms_id, const RobotAssembly* assembly, int slot_index);
void arms_slot_consume_round(ArmsSlot& slot, int owner);
void arms_slot_use_energy(ArmsUnit& unit, ArmsSlot& slot, float amount, bool raw, bool use_params);
void arms_slot_recover_energy(ArmsUnit& unit, ArmsSlot& slot);
bool arms_unit_slot_rounds(int index, ArmsUnit* const* holder, int& mags, int& loose);
bool arms_unit_set_slot_ammo(int index, int rounds, int loose, int mags, ArmsUnit* const* holder);
bool arms_unit_refill_round(int index, ArmsUnit& unit, bool notify);
bool arms_unit_refill_magazine(int index, ArmsUnit& unit);
void arms_unit_reload_step(ArmsUnit& unit);
void arms_unit_heat_step(ArmsUnit& unit);
void arms_unit_spin_down_step(ArmsUnit& unit);
void arms_unit_charge_lock_step(ArmsUnit& unit);
void arms_unit_equipment_step(ArmsUnit& unit);
void arms_unit_end_equipment(ArmsUnit& unit);

// ---- units ----
bool arms_unit_create(ArmsUnit** holder, int owner);
bool arms_unit_setup_loadout(ArmsUnit** holder, const ArmsLoadout& loadout, bool no_assembly);
bool arms_unit_destroy(ArmsUnit** holder);
int arms_unit_refill(ArmsUnit* const* holder, bool all_slots, bool notify, uint8_t mark);
bool arms_unit_set_owner_id(ArmsUnit* const* holder, uint32_t id);
bool arms_unit_set_aux(ArmsUnit* const* holder);
bool arms_unit_set_exclusions(ArmsUnit* const* holder, const HandleList4& list);
bool arms_unit_set_muzzle(int index, const MuzzleRef& muzzle, ArmsUnit* const* holder);
bool arms_unit_pull_trigger(ArmsUnit& unit, bool press);
bool arms_unit_fire_at(ArmsUnit& unit, bool press, const Vec3& direction, const TargetSet& targets);
bool arms_unit_fire_at_point(ArmsUnit& unit, const Vec3& point, const TargetSet& targets);
// Launches the current shot toward a point at once, beside the trigger's one request a
// frame (a salvo's shells due in one frame all leave); false without a slot or a muzzle.
bool arms_unit_launch_at(ArmsUnit& unit, const Vec3& point);
bool arms_unit_fire(ArmsUnit& unit, bool press, const TargetSet& targets);
bool arms_unit_release(ArmsUnit& unit);
bool arms_unit_request_reload(ArmsUnit* const* holder, bool by_pilot);
int arms_unit_select_slot(int index, ArmsUnit* const* holder);
bool arms_unit_toggle_mode(ArmsUnit* const* holder);
bool arms_unit_cancel_mode(ArmsUnit* const* holder);
bool arms_unit_cycle_zoom(ArmsUnit* const* holder);
bool arms_unit_aim_auto(ArmsUnit* const* holder);
bool arms_unit_draw_special_gauge(ArmsUnit* const* holder, int arms_id, float amount, bool raw, bool use_params);
bool arms_unit_slot_refill_step(ArmsUnit* const* holder, int index, float amount);
bool arms_unit_refill_step(ArmsUnit* const* holder, float amount);
void arms_unit_update_charge(bool charging, bool reset, ArmsUnit& unit);
int arms_unit_charge_code(int index, const ArmsUnit& unit);
bool arms_unit_set_charge(int index, ArmsUnit& unit, int code);
bool arms_unit_set_level(ArmsUnit& unit, int level);
int arms_unit_current_variant(ArmsUnit* const* holder);
int arms_unit_level_count(const ArmsUnit& unit);
float arms_slot_level_scale(const ArmsSlot& slot);
const ArmsRecord& arms_slot_level_record(const ArmsSlot& slot);
const float* arms_slot_level_params(const ArmsSlot& slot);

// Queries (an index outside 0..slot_count-1 reads the current slot).
int arms_unit_slot_arms_id(ArmsUnit* const* holder, int index);
int arms_unit_slot_paired_arms(ArmsUnit* const* holder, int index);
int arms_unit_slot_group(ArmsUnit* const* holder, int index);
bool arms_unit_slot_is_full(ArmsUnit* const* holder, int index);
bool arms_unit_is_full(ArmsUnit* const* holder);
bool arms_unit_slot_is_reloading(int index, const ArmsUnit& unit);
int arms_unit_current_slot(ArmsUnit* const* holder);
int arms_unit_slot_count(ArmsUnit* const* holder);
bool arms_unit_is_zoomed(ArmsUnit* const* holder);
bool arms_unit_flag_bit14(ArmsUnit* const* holder);
float arms_unit_special_gauge(ArmsUnit* const* holder);
int arms_unit_shots_left(ArmsUnit* const* holder);
// The bullets a slot has left: its loaded rounds and its spare magazines' (what the
// ammunition gauge counts; unlimited magazines count one); 0 without a unit.
int arms_unit_slot_bullets(ArmsUnit* const* holder, int index);
float arms_unit_ammo_ratio(ArmsUnit* const* holder);
float arms_unit_zoom_value(int level, ArmsUnit* const* holder);
bool arms_unit_muzzle_pos(int index, Vec3& out, ArmsUnit* const* holder);
bool arms_slot_muzzle_pos(Vec3& out, const ArmsSlot& slot);
ArmsUnit* arms_unit_find_by_muzzle(ArmsSlot** out_slot, uint32_t owner_id, int arms_id, int muzzle);
bool arms_unit_end_group(ArmsUnit* const* holder, int group);  // the equipment-state ends
inline bool arms_unit_end_group29(ArmsUnit* const* h) { return arms_unit_end_group(h, 29); }
inline bool arms_unit_end_group26(ArmsUnit* const* h) { return arms_unit_end_group(h, 26); }
inline bool arms_unit_end_group39(ArmsUnit* const* h) { return arms_unit_end_group(h, 39); }
inline bool arms_unit_end_group55(ArmsUnit* const* h) { return arms_unit_end_group(h, 55); }
inline bool arms_unit_clear_slots(ArmsUnit* const* h) { return arms_unit_end_group(h, 66); }
inline bool arms_unit_end_group74(ArmsUnit* const* h) { return arms_unit_end_group(h, 74); }
inline bool arms_unit_end_group27(ArmsUnit* const* h) { return arms_unit_end_group(h, 27); }

// ---- the frame update and fire dispatch ----
void arms_unit_update(ArmsUnit& unit);
bool arms_unit_dispatch_fire(ArmsUnit& unit);
bool arms_unit_mode_fire(ArmsUnit& unit);
bool arms_unit_can_fire(const ArmsUnit& unit);
bool arms_unit_is_dry(const ArmsUnit& unit);
bool arms_unit_slot_can_reload(int index, const ArmsUnit& unit);
bool arms_unit_current_is_shooter(const ArmsUnit& unit);
bool arms_unit_trigger_ready(const ArmsUnit& unit);
bool arms_unit_ready_this_frame(ArmsUnit* const* holder);
bool arms_unit_has_pending_shots(ArmsUnit* const* holder);
bool arms_unit_fire_group55(ArmsUnit* const* holder);
bool arms_unit_take_group55_flag(ArmsUnit* const* holder);
bool arms_unit_begin_special_state(ArmsUnit* const* holder);
bool arms_unit_end_special_state(ArmsUnit* const* holder);
bool arms_unit_alt_fire_active(ArmsUnit* const* holder, int arms_id);
const ArmsRecord* arms_unit_find_slot_record(ArmsUnit* const* holder, int arms_id);
const int32_t* arms_unit_level_variant(int index, int row, ArmsUnit* const* holder);
bool arms_unit_set_link_slot(ArmsUnit* const* holder, int slot);
// The part actions of a unit's slots (index -1: search slots 0..3, the current one only
// with include_current): whether a live one has flag 0x400 (0x800), and its handle.
bool arms_unit_find_part_flag400(ArmsUnit* const* holder, int index, bool include_current, uint32_t* handle);
bool arms_unit_find_part_flag800(ArmsUnit* const* holder, int index, bool include_current, uint32_t* handle);
bool arms_unit_mark_part(ArmsUnit* const* holder, int index);        // flag 0x40 on the slot's part
bool arms_unit_part_call(ArmsUnit* const* holder, int index, bool b);  // shows or hides the slot's part
void handle_list4_copy(HandleList4& dst, const HandleList4& src);
bool arms_unit_select_slot_index(ArmsUnit& unit, int index);
bool arms_unit_switch_type(ArmsUnit& unit, int index, bool silent);
void arms_unit_spread_step(ArmsUnit& unit);

// ---- part models (each slot's weapon on the owner's robot model) ----
struct RobModel;
bool arms_unit_setup_part_models(RobModel* robot_model, ArmsUnit* const* holder);
bool arms_unit_reset_part_models(RobModel* robot_model, ArmsUnit* const* holder);
bool arms_unit_part_motion(ArmsUnit* const* holder, int flag, float time);  // the current slot
bool arms_unit_part_setup(ArmsUnit* const* holder, int flag, float time);
bool arms_unit_slot_part_motion(ArmsUnit* const* holder, int index, int flag, float time);
bool arms_unit_slot_part_setup(int index, ArmsUnit* const* holder, int flag, float time);
bool arms_unit_play_reload(ArmsUnit* const* holder);
uint32_t arms_unit_slot_model(int index, const ArmsUnit& unit);  // the slot's part model (0 none)
// Whether a unit is still in the arms task's list (an owner's pointer outlives the task).
bool arms_unit_is_live(const ArmsUnit* unit);
// The gun units of robot parts (a deployed gun that aims and fires by itself): a weapon unit
// of the part's player equipped with `weapon`, the part's muzzles its own (muzzle, frame and
// locator); a checked handle, 0 when none could be made (no arms task, a full table, a bad
// id). Firing sends the current shot toward a point; a stale handle does nothing.
uint32_t arms_gun_unit_create(int player, int weapon, uint32_t part);
void arms_gun_unit_free(uint32_t unit);
bool arms_gun_unit_fire(uint32_t unit, const Vec3& at);
ArmsUnit* arms_gun_unit(uint32_t unit);  // the live unit of a handle, null otherwise

// An 8-entry list of hits on other targets. A ninth target is refused (-1) and marked in
// `overflowed`: the eighth entry keeps its damage.
struct OtherHit {
    uint32_t handle = OBJ_HANDLE_NONE;
    float damage = 0, distance = 0;
    int32_t part = 0;
    uint8_t pending = 0;
};
struct HitList8 {
    OtherHit e[8];
    int32_t count = 0;
    bool overflowed = false;
};
int hit_list_add(HitList8& list, uint32_t handle, int part, float damage, float distance);
