// Robot motion state: what the lower and upper halves of a robot body play (sequence,
// phase, next sequence, variants), the weapon links the animation is built around, the
// requests and transition rules that choose the next sequences, and the per-frame
// advance of each half and its application to the robot model's two motion players.
// Main thread, once per robot per frame.
#pragma once
#include <cstdint>

#include "base/mat.h"

struct ArmsUnit;  // the arms task's unit
struct RobModel;
struct MotionSeqEntry;
struct MotionSeqInfo;

// What the motion reads of a weapon unit; a missing unit answers as if no unit existed.
int robmotion_slot_arms_id(const ArmsUnit* u, int slot);  // 1011 when the slot is missing
int robmotion_current_slot(const ArmsUnit* u);            // -1 none
int robmotion_slot_count(const ArmsUnit* u);
int robmotion_current_variant(const ArmsUnit* u);  // variant of the current slot's charge level
int robmotion_level_count(const ArmsUnit* u);      // charge levels of the current slot
int robmotion_hold_kind(const ArmsUnit* u, int slot);  // hold kind of the slot's part model, 31 none

struct ArmsLink {
    bool has_cell = false;  // the link holds a unit cell (which may be empty)
    ArmsUnit* unit = nullptr;
    int32_t index = 0;
    int32_t arms_id = 1011;  // used when the link has no holder cell
    int32_t kind = 0;
    int32_t slot = -1;  // negative: the unit's current slot
};

// What a motion player's model-data record offers the motion state.
struct RobModelData {
    float speed = 1;
    float part_factors[4] = {1, 1, 1, 1};
    float jump_power = 1;
    float values[2] = {1, 1};
    Vec3 vector{0, 0, 0};
    int32_t word = 0;
    uint32_t flag_value = 0;
    uint8_t flag_byte = 0;
};

// The ground contact the controller hands the model each frame.
struct RobGroundContact {
    int32_t ground_hit = 0, ride_handle = -1;
    int32_t foot_attr[2] = {0, 0}, foot_hit[2] = {-1, -1};
    Vec3 ground_point{0, 0, 0}, foot_point[2] = {{0, 0, 0}, {0, 0, 0}};
    float liquid_height = 0;
    int32_t liquid_hit = 0;
};

// The robot model as the motion state plays it: two motion players (0 lower, 1 upper) that
// keep the controller's motion ids and their timing over each motion's length in the motion
// data (a motion the data does not hold lasts kRobMotionFrames), and the robot model's body,
// which plays the same motions; the body's head-script events of the frame come back to the
// controller. Without a robot model the players keep their timing alone.
constexpr float kRobMotionFrames = 30.0f;

class RobMotionModel {
public:
    RobModel* model = nullptr;
    ArmsUnit* const* arms = nullptr;  // the robot's arms unit (the held weapon's reach)
    const ArmsLink* links = nullptr;  // the controller's eight weapon links (their part models)
    // The players' model-data records: the neutral record until the motion data carries them.
    RobModelData data[2];

    void tick(float step);  // one frame of both players: the frame advances by speed * step

    int robot_kind() const;  // 0..5; kind 3 selects parameter row 1
    uint32_t events() const;             // event bits of both players this frame
    bool finished(int half) const;       // the player's motion reached its end this frame
    uint32_t current_motion(int half) const;
    float frame(int half) const;
    float length(int half) const;        // frames of the current motion
    float speed(int half) const;
    bool looping(int half) const;
    void set_motion(int half, uint32_t motion);
    void set_frame(int half, float frame);
    void set_speed(int half, float speed);
    void set_loop(int half, bool loop);
    // A fade of the half's body control from the pose shown into the motion just set, over
    // `frames` of its steps (rob_body_blend_lower/upper). The start offset the fade hands
    // back is 0: the body starts a motion at its first frame whatever the fade.
    void blend_start(int half, float frames);
    float blend_value() const { return 0.0f; }
    // A half marked changed drops the frames its last motion ran past its end (the body's
    // carried overshoot) when its new motion starts.
    void mark_changed(int half);
    // The motion offsets 17 and 18 (lower, upper) move the body's foot targets by those
    // vectors for the next pose (the body's IK offsets of the lower half; zero moves nothing).
    void set_offsets(const Vec3& lower, const Vec3& upper);
    // Handovers the body has no place for: its controls keep no pose index (the weapon's
    // posture is the upper motion itself), and start every motion at its first frame.
    void set_pose(int, int) {}
    void set_start_offset(int, float) {}
    // The motion flags word (what is set, then what is cleared), the stance, the aim pitch
    // and the update mode the motion state hands over, kept for the body's players.
    void set_flag_word(uint32_t set, uint32_t clear) { flag_word_ = (flag_word_ | set) & ~clear; }
    // The root motion of the body's last pose, taken once (later calls give none until the
    // body poses again): true and the horizontal world displacement when the flags word
    // frees the root (the melee arms' motions carry the robot), false otherwise. The body
    // itself stays centred on the robot, so the robot goes where the motion's root goes.
    bool take_root_travel(Vec3& out);
    uint32_t flag_word() const { return flag_word_; }
    // The stance value 0..7 (the close-combat move the upper half plays) is the robot
    // model's held-item posture: the model carries that move's piece while it lasts.
    void set_stance(int stance);
    int stance() const { return stance_; }
    // The aim bone's angle (the application's clamped, negated pitch): the body's upper half
    // turns by it about the yaw the last orientation gave.
    void set_aim_pitch(float angle);
    float aim_pitch() const { return aim_pitch_; }
    void set_update_mode(int mode) { update_mode_ = mode; }
    int update_mode() const { return update_mode_; }
    // Value of attack channel i in the upper motion (0 or more: active) and its kind: the
    // upper motion's channel events of this frame.
    int channel(int i, int* kind) const;
    RobModelData model_data(int half) const { return data[half == 1 ? 1 : 0]; }
    void debug_motion_name(uint32_t motion, char* out, int size) const;

    // What the movement pipeline places and asks.
    // The owner places the model; the movement's position of the frame, for the feet.
    void set_position(const Vec3& p) { position_ = p, placed_ = true; }
    void set_orientation(const Vec3& body, const Vec3& aim);
    bool part_matrix(int part, Mat4& out) const;  // world matrix of a slot of the body
    // A foot (17 left, 18 right) is the body's foot slot where its last pose had it from
    // the body's origin, from the position the movement placed the model at this frame
    // (the model's own before that), once the body has posed. The top is the model's size
    // row (the top of its head in the last pose) above that position. The model has no
    // attach point: no attach offset, stance angle 0, motion marker 0.
    bool top_height(float& out) const;
    bool foot_point(int part, Vec3& out) const;
    bool attach_offset(Vec3&, float&) const { return false; }
    float stance_angle() const { return 0.f; }
    int motion_marker(int) const { return 0; }
    void set_tread(bool, float) {}  // no tread parts
    // Lock pose: the motion players and the body's held (or both released).
    void freeze(bool on, int pose_arg, const Vec3* dir, int motion_arg);
    bool frozen() const { return frozen_; }
    // A channel's blade against a melee query (centre, radius): hit point and value.
    bool melee_hit(int channel, const Vec3& centre, float radius, Vec3& point, int& value) const;
    // The foot sound events of this frame (0 first foot, 1 second foot): the number the motion
    // data gives the step (a footstep-table entry), -1 none.
    int foot_event(int foot) const;
    int motion_value2() const { return 0; }  // the second motion value
    // The ground under the robot and its feet as the movement found it this frame: the model
    // takes it for its next update instead of probing the ground again (its effects, shadows).
    void set_ground_contact(const RobGroundContact& g);
    void set_turret_pitch(float) {}  // no turret parts
    // The display bit of a weapon part: slot of the unit of a weapon link.
    void set_part_display(int link, int slot, bool on);

private:
    struct Half {
        uint32_t motion = 0;
        float frame = 0.0f, speed = 1.0f, length = kRobMotionFrames;
        bool loop = true, ended = false;
    } half_[2];
    uint32_t flag_word_ = 0;
    int stance_ = -1, update_mode_ = -1;
    float aim_pitch_ = 0.0f;
    float aim_yaw_ = 0.0f;  // the model's aim yaw of the last orientation
    bool aim_set_ = false;  // an orientation has given the yaw
    bool frozen_ = false, placed_ = false;
    Vec3 position_{0, 0, 0};
    Half& at(int half) { return half_[half == 1 ? 1 : 0]; }
    const Half& at(int half) const { return half_[half == 1 ? 1 : 0]; }
};

enum : uint32_t {
    RM_LOWER_CHANGED = 1u << 0,
    RM_UPPER_CHANGED = 1u << 1,
    RM_LOWER_DONE = 1u << 2,
    RM_UPPER_DONE = 1u << 3,
    RM_LOWER_PHASE = 1u << 4,
    RM_UPPER_PHASE = 1u << 5,
    RM_LOWER_FINISHED = 1u << 6,  // the lower motion player reported an end this frame
    RM_UPPER_FINISHED = 1u << 7,
    // Entry bits, set in the frame the new sequence enters its movement class, posture or
    // action type (lower classes 3, 6 and 7 are the dashes, 4 the boost, 5 the guard).
    RM_DASH3_ENTERED = 1u << 8,
    RM_BOOST_ENTERED = 1u << 9,   // also: the boost's free direction
    RM_GUARD_ENTERED = 1u << 10,  // also: no extra velocity
    RM_POSTURE2_ENTERED = 1u << 11,
    RM_POSTURE3_ENTERED = 1u << 12,
    RM_RELOAD_ENTERED = 1u << 13,  // upper action type 2
    RM_UPPER_TYPE3_ENTERED = 1u << 14,
    RM_UPPER_IDLE_ENTERED = 1u << 15,  // upper action type 0 from another
    RM_JUMP_STAGE = 1u << 16,
    RM_LOWER_BLEND = 1u << 17,
    RM_UPPER_BLEND = 1u << 18,
    RM_LOWER_HELD = 1u << 19,
    RM_UPPER_HELD = 1u << 20,
    RM_UPPER_TYPE7_ENTERED = 1u << 21,
    RM_UPPER_TYPE8_ENTERED = 1u << 22,
    RM_LOWER_TYPE9_ENTERED = 1u << 23,
    RM_UPPER_TYPE10_ENTERED = 1u << 24,
    RM_LOWER_IDLE_ENTERED = 1u << 25,  // lower action type 0 from another
    RM_UPPER_TYPE11_ENTERED = 1u << 26,
    RM_DASH6_ENTERED = 1u << 27,
    RM_LOCKED = 1u << 28,
    RM_HIT_TIMER = 1u << 29,  // also: landed with a grade
    RM_CHANNELS = 1u << 30,
    RM_CHANNEL1_ON = 1u << 31,
};

// The motion flags word.
enum : uint32_t {
    RMF_LINK4_HELD = 1u << 1,  // the weapon is held by link 4
    RMF_LINK6_HELD = 1u << 2,  // ... by link 6
    RMF_AIR_STEP = 1u << 3,    // an air step is allowed
    RMF_KEEP_STANCE = 1u << 5,
    RMF_FORCE_RESTART = 1u << 6,   // both halves restart their motions (cleared when used)
    RMF_NO_BLEND = 1u << 7,        // the next sequence enters without a blend
    RMF_UPPER_FLAG2 = 1u << 8,     // the upper model data's second flag
    RMF_SPECIAL_SWITCH = 1u << 10, // a special-link switch runs
    RMF_RELOAD_SCALED = 1u << 11,  // the reload speed is scaled by the assembly
    RMF_TYPE_SWITCHED = 1u << 12,  // the weapon in the hands switched type in place
    RMF_LINK5_SWITCH = 1u << 13,   // a link-5 switch started: arms switches wait
};

// The second state word.
enum : uint32_t {
    RM2_CHANNEL0_ON = 1u << 0,
    RM2_CHANNEL1_HIT = 1u << 1,
    RM2_CHANNEL0_HIT = 1u << 2,
    RM2_POSTURE4_ENTERED = 1u << 3,
    RM2_UPPER_TYPE13_ENTERED = 1u << 4,
    RM2_UPPER_TYPE14_ENTERED = 1u << 5,
    RM2_UPPER_TYPE14 = 1u << 6,  // while the upper action type is 14
    RM2_UPPER_TYPE15_ENTERED = 1u << 7,
    RM2_UPPER_TYPE16_ENTERED = 1u << 8,
    RM2_UPPER_TYPE17_ENTERED = 1u << 9,
    RM2_UPPER_TYPE18_ENTERED = 1u << 10,
    RM2_UPPER_TYPE19_ENTERED = 1u << 11,
    RM2_CHANNEL3_ON = 1u << 12,
    RM2_CHANNEL2_ON = 1u << 13,
    RM2_CHANNEL3_HIT = 1u << 14,
    RM2_CHANNEL2_HIT = 1u << 15,
    RM2_SWITCH_ENTERED = 1u << 16,  // upper action type 4, the weapon switch
    RM2_UPPER_TYPE20_ENTERED = 1u << 17,
    RM2_DASH7_ENTERED = 1u << 18,
    RM2_UPPER_TYPE21_ENTERED = 1u << 19,
};

struct RobMotion {
    uint8_t lower_phase = 0, upper_phase = 0, next_lower_phase = 0, next_upper_phase = 0;
    uint8_t phase_requests = 0;  // bit 0 upper, bit 1 lower
    uint8_t follow_flags = 0, entry_flags = 0, hit_flags = 0;
    uint8_t upper_perm = 0, lower_perm = 0, lower_perm2 = 0, upper_perm2 = 0;
    uint32_t motion_events = 0, state = 0, state2 = 0, switch_events = 0;
    int32_t channel_motion = -1;
    int32_t channel_kind[4] = {0, 0, 0, 0};
    float channel_len[4] = {0, 0, 0, 0};
    float channel_frame[4] = {0, 0, 0, 0};
    int32_t reload_frames = 0;
    int32_t move_dir_class = -1, move_dir_latched = -1, move_dir_prev = -1, move_dir_prev_raw = -1;
    int32_t jump_dir = -1;
    int32_t lower_variant = -1, next_lower_variant = -1, upper_variant = -1, next_upper_variant = -1;
    int32_t jump_kind = 0;
    int32_t sub_variant = -1, sub_variant_prev = -1;
    int32_t index4_req = 0, index4 = 0, index4_prev = 0;
    int32_t index3 = -1;
    int32_t jump_step = 0, jump_step_prev = 0;
    ArmsUnit* main_unit = nullptr;
    ArmsUnit* second_handle = nullptr;
    uint8_t switch_byte = 255, req_slot = 255, req_slot2 = 255, req_type_ab = 255, switch_stage = 255;
    uint8_t switch_flag = 0, link4_state = 0, link4_flag = 0, link4_arg = 0, link5_flag = 0, link5_state = 0;
    uint8_t type12_state = 0, link6_state = 0, link6_level = 0, link6_flag = 0;
    int32_t switch_reason = 0;
    int32_t arms_override = -1, special_arms = -1, last_arms = -1;
    Vec3 lower_offset{0, 0, 0}, upper_offset{0, 0, 0};
    float motion_rate = 1, second_rate = 1, upper_rate = 1;
    int32_t hit_timer = 0;
    uint32_t lower_seq = 0, next_lower_seq = 0, upper_seq = 0, next_upper_seq = 0;
    uint32_t prev_lower_seq = 0, prev_upper_seq = 0, upper_base_seq = 0;
    float upper_speed = 1, lower_speed = 1;
    float part_factors[4] = {1, 1, 1, 1};
    float jump_power = 1;
    float model_values[2] = {1, 1};
    Vec3 model_vectors[2] = {{0, 0, 0}, {0, 0, 0}};
    int32_t model_word = 0;
    float type20_speed = 1;
    int32_t upper_row = 2, lower_row = 2;
    uint8_t alt_pose = 0;
    int32_t alt_frames = 0, alt_toggle = 0;
    int32_t index6 = 0, index7 = 0, index8 = 0;
    uint8_t reset_to_base = 0;
    // The body's own arms units (null while absent): the two sub-units of a dual weapon per
    // player slot, the body arms of the two body groups, the pose item and the second body set.
    ArmsUnit* dual_units[4][2] = {{nullptr, nullptr}, {nullptr, nullptr}, {nullptr, nullptr}, {nullptr, nullptr}};
    ArmsUnit* body_units[2][12] = {};
    ArmsUnit* pose_unit = nullptr;
    ArmsUnit* body_units2[12] = {};
    int32_t link7_state = 0;
    float body_arms_level = 0;  // graded against a body weapon's first parameter for its fire level
    float reload_factor = 1;  // the owner assembly's reload and jump factors
    float jump_factor = 1;
    int32_t cur_link = 0, next_link = -1, alt_link = -1, active_link = -1;  // link indexes, -1 none
    ArmsLink links[8];
    ArmsUnit* builtin_a = nullptr;  // arms 575, held by link 4
    ArmsUnit* builtin_b = nullptr;  // arms 351, held by link 5
    uint32_t motion_flags = 0;
    int32_t owner_player = -1;  // the player whose robot this is
    float foot_heights[4] = {0, 0, 0, 0};  // rises of the two feet (foot placement)
    float landing_vert_speed = 0;          // the last vertical speed before a landing
};

// Life cycle. Construction creates the built-in units A (arms 575, link 4) and B (arms 351,
// link 5) and the pose unit (link 6) when the arms task is live; the reset keeps every
// unit; destruction releases them all.
void robmotion_construct(RobMotion& m, ArmsUnit* main_unit, ArmsUnit* second_handle);
void robmotion_reset(RobMotion& m);
void robmotion_destroy(RobMotion& m);
// The model-independent part of the set-up for a model: sequences 1, phases and factors.
void robmotion_setup_state(RobMotion& m);

// The body's arms units. Units belong to the main unit's owner (-1 without a main unit).
int robmotion_owner(const RobMotion& m);
void robmotion_create_builtin_units(RobMotion& m);  // A and B made again, held by links 4 and 5
void robmotion_create_pose_unit(RobMotion& m);      // made again, held by link 6
void robmotion_release_units(RobMotion& m);         // every body unit released, fields null
// The body units of both groups and the second body set, made again for the owner.
void robmotion_setup_body_units(RobMotion& m);
// The pose item: index 0..5 arms 573, 642, 643, 644, 645, 573; any other index none. The
// parts the previous pose weapon attached to the model are removed first (model may be null).
void robmotion_setup_pose_arms(RobModel* model, RobMotion& m, int index);
// A dual weapon's two sub-units for player slot 0..3: made from the dual-arms map when the
// weapon is of arms type 60 and mapped (true), else released (false). Slot 4 or more: false,
// nothing changes.
bool robmotion_setup_dual_arms(RobMotion& m, int slot, int arms_id);
// The sub-arms pair of a dual weapon; false when the id is not mapped.
bool robmotion_dual_pair(int arms_id, int out[2]);
// Fire events of the upper motion. A dual weapon's sub-unit (the second of the pair when
// `second`) takes the charge level and pulls its trigger; body unit `index` of a group, or of
// the second set, pulls its trigger, a group's unit at its fire level. False without the unit.
bool robmotion_fire_dual(RobMotion& m, int slot, bool second, int level);
bool robmotion_fire_body(RobMotion& m, int group, int index, bool second_set);
// The fire level of a body weapon: 3 when the level is at most -param, 2 at most -param/2,
// else 1; a parameter of 0 or less counts as 1.
int robmotion_body_fire_level(float level, float param);

// The per-frame update from the model (events, attack channels, model-data factors);
// returns bit 2i when channel i is on this frame and bit 2i+1 when it ended.
uint32_t robmotion_update_from_model(RobMotion& m, const RobMotionModel* model, int ticks, float step);

// Queries.
int arms_link_arms_id(const RobMotion& m, int link);
int arms_link_arms_type(const RobMotion& m, int link);
int robmotion_arms_id(const RobMotion& m);
bool robmotion_arms_changed(const RobMotion& m);
int robmotion_hold_kind(const RobMotion& m);
int robmotion_dir_class(const RobMotion& m);
ArmsUnit* robmotion_unit_holder(const RobMotion& m);
void robmotion_select_link(RobMotion& m, int index);

// Weapon-switch slot requests: -1 stores 255 (none); otherwise the owning player's first
// usable arms slot at or after the value (255 when there is none).
void robmotion_request_slot(RobMotion& m, int value);
void robmotion_request_slot2(RobMotion& m, int value);

// Attach callbacks of the body's arms (player id, ignored argument, out matrix with the
// translation in elements 3, 7 and 11); all return true.
bool robmotion_attach_position(int player, int arg, Mat4& out);
bool robmotion_attach_raised(int player, int arg, Mat4& out);
bool robmotion_attach_bone_turned(int player, int arg, Mat4& out);
bool robmotion_attach_bone2(int player, int arg, Mat4& out);
bool robmotion_attach_held_weapon(int player, int arg, Mat4& out);

// Sequences of the halves.
const MotionSeqEntry& robmotion_resolve(const RobMotion& m, bool upper, uint32_t seq, int index4);
const MotionSeqInfo& robmotion_info(const RobMotion& m, bool upper);
int robmotion_action_type(const RobMotion& m, bool upper);
int robmotion_move_class(const RobMotion& m, bool upper);
int robmotion_posture(const RobMotion& m, bool upper);
int seqmot_variant_offset(uint32_t seq, const RobMotion& m);
int seqmot_next_sequence(uint32_t cur, int action, const RobMotion& m, int cls, int posture);

// Requests and transition rules.
void robmotion_request(int cls, RobMotion& m, int posture, int lower_action, int upper_action);
void robmotion_request_lower(int action, int cls, RobMotion& m, int posture);
bool robmotion_request_allowed(int posture, int cls, const RobMotion& m, bool upper, int action);
bool robmotion_can_transition(const RobMotion& m, int cls, int posture, int action);
bool robmotion_check_transition(int cls, int action, const RobMotion& m, bool upper, uint8_t perm, int posture);
bool robmotion_phase_done(const RobMotion& m, bool upper);
int robmotion_last_phase(const RobMotion& m, bool upper);
int robmotion_jump_stage(const RobMotion& m);
bool robmotion_in_seq_45_48(const RobMotion& m);
bool robmotion_in_seq_127_130(const RobMotion& m);
bool robmotion_holds_type_44_79(const RobMotion& m);

// Advance and application.
uint32_t robmotion_change_flags(const RobMotion& m, const MotionSeqInfo& info, int action, int cls, int posture, bool upper);
uint32_t robmotion_advance_half(RobMotion& m, bool upper, bool* blend);
bool robmotion_update_lower(RobMotionModel* model, RobMotion& m);
// weapon_mode and weapon_value: the controller's kind and upper motion speed, for the
// weapon effects of the step.
bool robmotion_update_upper(RobMotion& m, RobMotionModel* model, int weapon_mode = 0, float weapon_value = 1.0f);
void robmotion_update_entry_flags(RobMotion& m, bool upper);
// step: the frame step times the game speed factor. kind: 0 this cabinet, 1 bot, 2 remote.
void robmotion_apply(RobMotion& m, RobMotionModel* model, bool no_follow, bool copy, const float* aim_pitch, int kind,
                     float step);
