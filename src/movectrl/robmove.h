// The per-frame movement of a robot controller: the pipeline and its steps (speed and
// direction rules, collision queries, the position step, locomotion, heading, energy,
// frame bookkeeping, anchor and fall clamp, camera parameters), the special movement
// actions' frame behaviour, the requests the pilot's controls make, and the weapon
// switch rules. Main thread, once per robot per frame.
#pragma once
#include <cstdint>

#include "base/mat.h"

struct SoundRequest;

struct RobCtrl;
struct RobCtrlAssembly;
struct RobMotion;
struct ArmsUnit;
class RobMotionModel;

// The frame step s (frame step scale x speed factor) and the whole frames of this tick.
float robctrl_frame_step();
int robctrl_frame_ticks();
// Tests: a fixed step and tick count instead of the frame timing (step <= 0 restores it).
void robctrl_set_frame_time(float step, int ticks);

const RobCtrlAssembly& robctrl_assembly(const RobCtrl& c);
int robctrl_held_arms(const RobCtrl& c);  // arms id of the current slot of the unit in the hands

// Pipeline.
void robctrl_update(RobCtrl& c);

// One frame of a thrown robot (a launcher's throw): position and velocity in and out; kind3
// for a robot of kind 3 (its own parameter row).
void robmove_throw_step(Vec3* pos, Vec3* vel, bool kind3);

// Speed, direction and impulse rules.
float dir_relative_yaw(const Vec3& d, float heading);
int dir_class4(float w);
int dir_class9(float w);
float stick_level(float x);
float robctrl_ground_speed(int cls_override, RobCtrl& c);
bool robctrl_follow_motion(RobCtrl& c, const Vec3& step);
bool robctrl_follow_step(RobCtrl& c, const Vec3& target, Vec3& step, float s);
uint32_t robctrl_apply_impulses(RobCtrl& c);
void robctrl_slope_step(const Vec3& v, RobCtrl& c, uint32_t impulse_flags);
void robctrl_update_ride(RobCtrl& c);
float terrain_reduced(float g, float sense);

// Collision queries.
uint32_t robctrl_field_sweep(bool wide, const Vec3& o, Vec3& e, const Vec3& s, float r, float* out_h, bool end_check);
bool robctrl_body_floor(RobCtrl& c, Vec3& p, const Vec3& probe_offset, const Vec3& fallback, float* out_floor, float k,
                        bool no_snap);
uint32_t robctrl_body_sweep(RobCtrl& c, Vec3& p, float* out_h, const Vec3& b, uint8_t* out_samples);
int robctrl_immersion_class(const RobMotionModel* model, float y, float x);
void robctrl_push_apart(RobCtrl& c, const Vec3& p, const Vec3& v, Vec3& out);
void robctrl_smooth_push(Vec3& push, const RobCtrl& c);

// Steps of the pipeline.
uint32_t robctrl_update_position(RobCtrl& c, uint32_t impulse_flags);
void robctrl_update_locomotion(RobCtrl& c, uint32_t impulse_flags);
uint32_t robctrl_update_heading(RobCtrl& c);
void robctrl_update_energy(RobCtrl& c);
bool robctrl_prepare_frame(RobCtrl& c);
bool robctrl_update_boost_dash(RobCtrl& c);
void robctrl_finish_frame(RobCtrl& c, uint32_t result, uint32_t heading);
void robctrl_update_anchor(RobCtrl& c, uint32_t status_before);
void robctrl_update_fall_clamp(RobCtrl& c);
bool robctrl_motion_blocks_action(const RobCtrl& c);

struct CameraFollowParams {
    float rate = 0, secondary = 0, param = 0;
    int32_t mode = 0;
    int32_t reserved = 0;  // on input, a non-zero second byte asks for the forced values
    int32_t arms_id = 1011;
};
void robctrl_get_camera_params(const RobCtrl& c, CameraFollowParams* p);

// Requests (the subset the pilot's walk, dash, turn and jump controls use).
bool robctrl_set_action_state(RobCtrl& c, int state);
bool robctrl_set_loco_state(RobCtrl& c, int posture);
bool robctrl_request_move(int walk, RobCtrl& c, const Vec3& move);
bool robctrl_request_turn(RobCtrl& c, int variant);
bool robctrl_request_action(int type, RobCtrl& c, uint8_t flags);
bool robctrl_request_dash(RobCtrl& c, bool boost);
void robctrl_set_look_angles(const Vec3& angles, RobCtrl& c);
int robctrl_jump_step(RobCtrl& c, bool start, bool press, bool airborne);
bool robctrl_request_jump(RobCtrl& c);
int robctrl_jump_control(RobCtrl& c, bool press, bool boost);

// The type-specific form of an action request: each half whose transition allows the type
// and whose next sequence does not keep its motion takes it.
bool robctrl_request_kept(RobCtrl& c, int type, uint8_t flags);
bool robctrl_request_action_8(RobCtrl& c, bool instant);
bool robctrl_request_action_15(RobCtrl& c);
bool robctrl_request_action_19(RobCtrl& c);
bool robctrl_set_look_target(RobCtrl& c, const Vec3& angles);
// target / look null: the robot's own position / body angles.
bool robctrl_request_move_to(RobCtrl& c, int kind, const Vec3* target, const Vec3* look);
bool robctrl_allow_air_step(RobCtrl& c);

// Weapon switch rules.
bool arms_type_has_switch_motion(int arms_type);
int arms_switch_kind(int arms_id);
bool robmotion_switch_value_differs(int arms_id, const RobMotion& m);
bool robctrl_switch_arms_ready(const RobCtrl& c);
bool robctrl_arms_switch_blocked(const RobCtrl& c, bool check_arms);
int robmotion_pick_switch_target(RobMotion& m, int* code);

// The player update's view of a controller: the pilot's stick moves and turns the robot,
// button bit 0 jumps (held: the jump control), bit 1 dashes with boost; one pipeline run
// (false without a model); what the record copies back.
struct PlayerCtrlInput;
struct PlayerCtrlResult;
void robctrl_write_input(RobCtrl& c, const PlayerCtrlInput& in);
bool robctrl_run(RobCtrl& c);
void robctrl_read_back(const RobCtrl& c, PlayerCtrlResult& out);
// What other subsystems ask of a player's controller.
int robctrl_motion_state(const RobCtrl& c);  // the movement mode; a replica's is 0
bool robctrl_airborne(const RobCtrl& c);
int robctrl_motion_entry_type(const RobCtrl& c);  // action type of the current upper entry
bool robctrl_crouching(const RobCtrl& c);          // lower posture 1
// Turning in place: the turn motion of movement mode 2 runs (the camera turns with the body).
bool robctrl_turning(const RobCtrl& c);
// The about-turn runs: the camera widens its view over the turn motion's length.
bool robctrl_wide_view(const RobCtrl& c);
// Frames of charge lock left on the held unit's current slot (0 none): the robot's actions wait.
int robctrl_lock_counter(const RobCtrl& c);
constexpr uint32_t ROB_BTN_JUMP = 1u << 0;
constexpr uint32_t ROB_BTN_DASH = 1u << 1;
// The robots with a body in the world (push-apart partners).
void robctrl_live_add(RobCtrl& c);
void robctrl_live_remove(RobCtrl& c);

// A slot's part: state and set-up motion with a flag (1 shown, 0 put away) at time 0.
void robmotion_arms_parts_play(ArmsUnit* u, int slot, int flag);
uint32_t robmotion_arms_part_flags(const ArmsUnit* u, int slot);
void robmotion_reset_weapon_switch(RobMotion& m);
void robmotion_update_weapon_switch(RobMotion& m, int mode, float value);
bool robmotion_update_upper_arms(RobMotion& m, RobMotionModel* model, int mode, float value);

// The unit's special (strike) sequence: started and ended by the arms code.
bool robctrl_arms_special_start(ArmsUnit* u);
void robctrl_arms_special_end(ArmsUnit* u);
// A slot of a unit that has nothing left to fire and may be skipped (index -1: the current slot).
bool robctrl_slot_is_dry(ArmsUnit* u, int index);

// Weapon slot requests and special-link switches.
bool robctrl_request_arms_slot(RobCtrl& c, int slot, bool quick, bool show);
bool robctrl_switch_link4(RobCtrl& c, bool on, const Vec3* look, const Vec3* dir, int arg);
bool robctrl_switch_link5(int mode, RobCtrl& c);
bool robctrl_switch_link6(const Vec3* dir, RobCtrl& c, bool on);
bool robctrl_request_type12(RobCtrl& c, int mode, const Vec3* look, const Vec3* dir);
bool robctrl_is_type12_middle(const RobCtrl& c);
bool robctrl_is_holding(const RobCtrl& c);
bool robctrl_cancel_link_switches(RobCtrl& c);

// Motion state word.
void robctrl_pack_motion_word(RobCtrl& c);
void robctrl_apply_motion_word(RobCtrl& c);
// The player code stores a received word, its byte and the owner's reported arms id.
void robctrl_receive_motion_word(RobCtrl& c, uint32_t word, uint8_t hi, int reported_arms);
int seqinfo_action_type_packed(int hi_bit, int low_byte);

// Motion effect words, jump timer, stick flick.
void robctrl_update_motion_fx(RobCtrl& c);
void robctrl_update_jump_timer(RobCtrl& c);
bool robctrl_stick_flick(RobCtrl& c);

// Robot movement sounds.
void robctrl_sound_play_held(const RobCtrl& c, SoundRequest** handle, int32_t cue, float volume);
void robctrl_sound_stop_held(SoundRequest** handle);
void robctrl_sound_release_all(RobCtrl& c);
void robctrl_update_sounds(RobCtrl& c);

// Arms-linked motion control.
bool robctrl_update_arms_motion(RobCtrl& c);
uint8_t robctrl_update_arms_ready(RobCtrl& c);
void robctrl_update_arms_visibility(RobCtrl& c);
