// The robot controller: the complete movement and motion state of one player's robot,
// with its motion state, its parameter row, the four special movements of the MoveCtrl
// family, the melee-hit table, the collision body and the small queries other code
// makes on it. Created per player; updated once per frame by the movement pipeline.
#pragma once
#include <cfloat>
#include <cstdint>

#include "base/mat.h"
#include "base/objhandle.h"
#include "movectrl/robmotion.h"
#include "movectrl/robparam.h"

struct ColBody;
struct FldBody;

// One field query of the position step, kept for the next step at the same place: asked
// again with the same point and filters while the field is as it was (`fldcol_epoch`), the
// kept answer and the query's recorded hit stand for it.
struct RobFieldProbe {
    uint8_t valid = 0, up = 0;
    uint32_t epoch = 0;
    Vec3 from{};
    uint32_t filter[7]{};
    int32_t result = 0;
    float height = 0;
    // The query's state the call leaves: its masks and its recorded hit.
    uint64_t masks[3]{};
    int16_t hit = 0, hit_poly = 0;
    Vec3 hit_point{};
    float hit_plane[4]{};
    int32_t hit_count_vertices = 0;
    uint16_t hit_idx[4]{};
    FldBody* hit_body = nullptr;
};
constexpr int ROB_FIELD_PROBES = 8;
struct RobCtrl;
struct SoundRequest;

// A special movement that takes over the robot's movement for a while.
class MoveCtrl {
public:
    virtual ~MoveCtrl() = default;
    virtual void start(const Vec3& target, const Vec3& second) = 0;
    virtual void update(RobCtrl& ctrl) = 0;

    uint32_t begin_flags = 0;
    RobCtrl* owner = nullptr;
    Vec3 move_dir{0, 0, 0};
    float move_speed = 0, vert_speed = 0, drive = 0;
    int32_t elapsed = 0;
    uint32_t out_flags = 0;
    float roll = 0, yaw_turn_scale = 0, pitch_turn_scale = 0;
    uint32_t ctl_flags = 0;
    void clear_base();
};

// The four special movements (frame behaviour in robspecial.cpp).
class MoveCtrlSpecialGlideAttack3 : public MoveCtrl {
public:
    Vec3 target{0, 0, 0}, second{0, 0, 0};
    int32_t phase = 0;
    float drop = 0, dive_accel = 0;
    void start(const Vec3& t, const Vec3& s) override;
    void update(RobCtrl& r) override;
};
class MoveCtrlSpecialGlideAttack4 : public MoveCtrlSpecialGlideAttack3 {
public:
    float spin_rate = 0, glide_speed = 0;
    void start(const Vec3& t, const Vec3& s) override;
    void update(RobCtrl& r) override;
};
class MoveCtrlStamp : public MoveCtrl {
public:
    Vec3 target{0, 0, 0}, second{0, 0, 0};
    uint8_t hop = 0;
    void start(const Vec3& t, const Vec3& s) override;
    void update(RobCtrl& r) override;
};
class MoveCtrlAfterFire : public MoveCtrl {
public:
    Vec3 target{0, 0, 0}, second{0, 0, 0};
    void start(const Vec3& t, const Vec3& s) override;
    void update(RobCtrl& r) override;
};

struct MeleeHit {
    uint8_t recorded = 0;
    int32_t value = -1;
    Vec3 point{0, 0, 0};
};

struct AttackChannel {
    int32_t channel_kind = 0;
    int32_t hit_kind = -1;
    bool active = false;
};

// The owner's assembly values the controller reads besides the movement ones.
struct RobCtrlAssembly {
    RobMoveAssembly move;
    float kind3_value = 0, kind3_limit = 1;
    // Slowing, motion playback and energy.
    float slow_sense = 1, upper_motion_speed = 1, heavy_arms_motion_mul = 1;
    float energy_cost_base = 1, energy_cost_mul = 1, energy_regen = 2, energy_regen_mul = 1;
    int32_t air_boost_style = 0;
    float dash_cost_mul = 1, charge_cost_mul = 1, jump_cost_mul = 1, air_step_cost_mul = 1;
    // Boost, dash and air steps.
    int32_t boost_type = 1, boost_style = 0, kneel_kind = 0;
    float dash_time_mul = 1, hit_time_mul = 1, attack_cut = 0;
    uint8_t air_step = 0, air_step_dir = 0, boost_keep_speed = 0;
    float terrain_sense = 1, dash_speed_bonus = 0, boost_length = 1;
    int32_t second_jump_kind = 1, special_arg = 0;
    // Request interface, life cycle, arms-linked motion and sounds.
    int32_t special_kind = 0;  // 1..12, 0 none
    float energy_capacity = 1, range_bonus = 0;
    uint8_t stick_flick = 0;
    int32_t boost_style2 = 0;
    float move_spread_mul = 0, kneel_steady = 0, ground_steady_value = 0, reload_speed_mul = 1;
    uint8_t kneel_steady_block = 0, ground_steady = 0, auto_reload = 0;
};

struct RobCtrl {
    Vec3 pos{}, prev_pos{}, walk_vel{}, extra_vel{}, push_vel{}, anchor{}, anchor_offset{};
    uint32_t status = 0;
    Vec3 net_pos{}, net_prev_pos{}, net_vel{};
    uint8_t net_has_vel = 0;
    Vec3 ground_point{};
    int32_t ground_hit = 0, ride_handle = -1;
    Vec3 foot_point[2]{};
    int32_t foot_attr[2] = {0, 0}, foot_hit[2] = {-1, -1};
    uint8_t foot_supported[2] = {0, 0};
    Vec3 centre_point{};
    int32_t centre_attr = 0, centre_hit = -1;
    uint8_t on_ground = 0, was_on_ground = 0, jump_air = 0, jump_req = 0, special_seq_on = 0, type55_fired = 0;
    uint8_t jump_phase = 0, jump_boost = 1, near_ceiling = 0;
    uint32_t motion_fx = 0, motion_fx2 = 0;
    float liquid_height = FLT_MAX;
    int32_t liquid_hit = 0, immersion = 0, prev_immersion = 0, liquid_kind = 0;
    Vec3 rot{}, aim_rot{}, look_rot{};
    int32_t dash_frames = 0, posture_frames = 0, guard_frames = 0, hover_frames = 0;
    float air_height = 0, energy_max = 1, energy = 1;
    int32_t energy_lock = 0;
    Vec3 slide_vel{};
    int32_t slide_count = 0;
    Vec3 impulse_vel{}, impulse_last{}, ext_vel{};
    float vert_speed = 0, lift = 0, landing_speed = 0;
    uint8_t gravity_on = 1;
    int32_t ctrl_kind = 0;
    MeleeHit melee_hits[24][4];
    // Bit H of word ch: melee_hits[H][ch] is recorded (every other entry is at its rest
    // values), so the frame's clear and the arms step's contact walk touch only those.
    uint32_t melee_recorded[4] = {};
    uint8_t melee_hit_seen[24][4] = {};
    uint32_t motion_word = 0;
    uint8_t motion_word_hi = 0;
    int32_t reported_arms = -1;
    int32_t param_variant = 0, launch = -1;
    const RobCtrlAssembly* assembly = nullptr;
    RobParam params{};
    RobMotionModel* model = nullptr;
    int32_t player_id = 0;
    uint32_t ctl_flags = 0;
    float slow_strength = 0;
    int32_t carried_handle = -1, move_mode = 0, prev_move_mode = 0, gait = 2;
    uint8_t body_samples = 0, dash_done = 0, boost_done = 0, guard_done = 0, heavy_fall = 0, free_aim = 0,
            prev_free_aim = 0, reload_req = 0;
    int32_t type12_mode = 0;
    uint32_t aim_target_count = 0;
    int32_t aim_targets[6] = {-1, -1, -1, -1, -1, -1};
    int32_t target_handle = -1, special_arg = 0;
    uint8_t net_snap = 0;
    float stick_mag = 0, cur_speed = 0;
    int32_t action_state = -1, loco_state = -1, upper_request = -1, lower_request = -1;
    Vec3 move_input{}, carry_dir{}, raw_stick{}, move_target{}, look_target{}, look_angles{};
    uint8_t boost_req = 0, boost_req_prev = 0, boost_held = 0;
    int32_t boost_window = 0;
    uint8_t type8_pressed = 0, type15_pressed = 0, type19_toggle = 0;
    int32_t boost_idle = 0, fall_clamp = 0, prev_fall_clamp = 0;
    ColBody* body = nullptr;
    uint8_t body_registered = 0;
    SoundRequest* sounds[19] = {};  // held movement sounds (null: silent)
    int32_t sound_cues[19] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    const int32_t* player_data = nullptr;  // the owner's customise item id (robot sounds)
    RobMotion motion;
    float ground_speed = 1;
    int32_t fx_hold = 0;
    uint8_t overheat = 0, action_count = 0, sounds_on = 0;
    float turn_speed_factor = 1, body_scale = 1;
    uint8_t item_slot_on = 0, air_step_started = 0, launch_near = 0;
    Vec3 launch_target{};
    int32_t pending_slot = -1, pending_count = 0;
    uint8_t hover_low = 0;
    int32_t type6_flag = 0, jump_timer = 0;
    uint8_t shot_started = 0, slot_return_ok = 1;
    float spin_angle = 0, spin_base = 0;
    int32_t hit_report = -1, prev_ride_handle = -1;
    float submersion = FLT_MAX;
    float turn_motion_length = 24, turn_frames = 20;
    uint8_t spin_active = 0, blocking_arms_motion = 0, stomp_landed = 0;
    int32_t special_state = 0, second_jump = 0;
    MoveCtrl* special = nullptr;
    MoveCtrlSpecialGlideAttack3 glide_attack3;
    MoveCtrlSpecialGlideAttack4 glide_attack4;
    MoveCtrlStamp stamp;
    MoveCtrlAfterFire after_fire;
    uint8_t forced_kneel = 0, guard_lock = 0, ramp_active = 0;
    int32_t ramp_frames = 0;
    float ramp_start = 0, ramp_progress = 0;
    int32_t stick_dir4 = -1;
    float camera_values[2] = {0.06f, 2.f};
    float ramp_threshold = 0.2f;
    uint8_t ramp_passed = 0;
    float boost_timer = 0;
    uint8_t boost_kept = 0, flick_boost = 0;
    Vec3 stick_hist[5]{};
    int32_t special_timer = -1;
    uint8_t fire_held = 0;
    int32_t charge_row = -1, charge_row_prev = -1;  // charge level rows of the held weapon (-1 none)

    // Ceiling, body floor, ride record and currents of the position step.
    Vec3 ceiling_point{};
    int32_t ceiling_hit = 0, ceiling_attr = -1;
    float ceiling_height = FLT_MAX, body_ground_height = 0;
    int32_t ride_obj = -1;  // handle of the ride object (-1 none)
    Vec3 ride_carry{}, ride_offset{}, ride_point{}, ride_motion{};
    float current_strength = 0;
    int32_t current_node = 0;
    uint8_t deep_liquid = 0, no_collision = 0, strict_blocked = 0, follow_blocked = 0;
    uint8_t extra_top_count = 0;
    Vec3 extra_tops[3]{};
    float yaw_drift = 0;
    Vec3 target_rot{};
    int32_t replica_ramp_frames = 0;
    int32_t robot_class[2] = {1, 1};  // class byte of the model's preset row
    // The position step's field queries of the last step, by the place that asks them.
    RobFieldProbe field_probes[ROB_FIELD_PROBES]{};
};

void robctrl_construct(RobCtrl& c, const RobCtrlAssembly* assembly, int player_id, ArmsUnit* main_unit,
                       ArmsUnit* second_handle);
void robctrl_init_state(RobCtrl& c);
void robctrl_reset_params(RobCtrl& c, int variant);
void robctrl_reset(RobCtrl& c);
void robctrl_select_special(RobCtrl& c);
void move_ctrl_begin(uint32_t begin_flags, MoveCtrl& mc, RobCtrl& c, const Vec3& target, const Vec3& second);
void robctrl_register_body(RobCtrl& c);
void robctrl_unregister_body(RobCtrl& c);
void robctrl_record_melee_hit(int target, int channel, const Vec3& point, RobCtrl& c, int value);
void robctrl_clear_melee_hits(RobCtrl& c);

const Vec3* robctrl_get_ground_point(RobCtrl& c, Vec3* out);
void robctrl_set_angles(RobCtrl& c, const Vec3* rot, const Vec3* aim_rot);
const Vec3* robctrl_get_look_rot(RobCtrl& c, Vec3* out);
void robctrl_set_move_mode(RobCtrl& c, int mode);
float robctrl_landing_impact(const RobCtrl& c);
bool robctrl_in_second_jump(const RobCtrl& c);
bool robctrl_is_kind3(const RobCtrl& c);
bool robctrl_kind3_floats(const RobCtrl& c);
bool robctrl_assembly_kind3_flag(const RobCtrl& c);
bool robctrl_holds_glide_weapon(const RobCtrl& c);
bool robctrl_holds_arms_218_789(const RobCtrl& c);
bool robctrl_holds_arms_558(const RobCtrl& c);
bool robctrl_holds_special_arms(const RobCtrl& c);
bool robctrl_held_type26_flag(const RobCtrl& c);
bool robctrl_upper_busy(const RobCtrl& c);
bool action_type_is_plain(int action_type);
bool robctrl_get_attack_channels(AttackChannel out[4], const RobCtrl& c);
int robctrl_action_type(const RobCtrl& c, bool upper);
int robctrl_move_class(const RobCtrl& c, bool upper);

// Effective parameters of the frame from the base row and the owner's assembly;
// carried_load is the load of a carried field object (0 when none).
void robctrl_update_effective_params(RobCtrl& c, float carried_load);
// The effective update with the speed factor s, gravity scale v and drag factor k; the
// new motion speed factor also becomes the motion state's playback factor.
void robctrl_scale_params(RobCtrl& c, float s, float v, float k, float carried_load);
