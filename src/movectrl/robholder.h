// The request and query interface of a robot controller, and its life cycle. The player
// code, bots, received forms and a few other callers drive a robot only through these
// operations; each takes the player's controller holder (the record's RobCtrl pointer,
// null while the player has no robot). With an empty holder every request answers
// false and every query its neutral value (false, 0, -1, or 1011 for arms ids).
// Main thread only.
#pragma once
#include <cstdint>

#include "base/mat.h"

struct RobCtrl;
struct RobCtrlAssembly;
struct RobParam;
struct ArmsUnit;
struct TargetSet;
class RobMotionModel;

using RobCtrlHolder = RobCtrl*;

// ---- life cycle and placement ----
// extra: the owning player's customise item id, read by the robot sounds (may be null).
bool robctrl_create(RobCtrlHolder* h, int player_id, RobMotionModel* model, ArmsUnit* arms_holder,
                    const RobCtrlAssembly* assembly, const int32_t* extra, ArmsUnit* second_holder);
bool robctrl_attach(RobCtrlHolder* h, RobMotionModel* model, const int32_t* extra);
void robctrl_destroy(RobCtrlHolder* h);
void robctrl_free(RobCtrl* c);
void robctrl_reset_energy(const RobCtrlHolder* h);
// A null argument stands for the controller's current value.
void robctrl_place(const RobCtrlHolder* h, const Vec3* pos, const Vec3* rot, const Vec3* aim);
bool robctrl_lock(const RobCtrlHolder* h, int pose_arg, const Vec3* dir, int motion_arg);
bool robctrl_unlock(const RobCtrlHolder* h, const Vec3* look, const Vec3* dir);
int robctrl_live_count();  // controllers with a collision body in the world

// ---- movement and posture requests ----
bool robctrl_set_stick(const Vec3& move, const RobCtrlHolder* h);
bool robctrl_request_jump(const RobCtrlHolder* h);
int robctrl_jump_control(const RobCtrlHolder* h, bool press, bool boost);
bool robctrl_request_dash(const RobCtrlHolder* h, bool boost);
bool robctrl_request_jump_action(const RobCtrlHolder* h, bool allow_in_jump);
bool robctrl_request_jump_dir(const RobCtrlHolder* h, bool air, const Vec3* dir, bool allow_in_jump, int frames);
bool robctrl_set_ground_posture(const RobCtrlHolder* h, int posture);
bool robctrl_force_kneel(const RobCtrlHolder* h);
bool robctrl_stop(const RobCtrlHolder* h);
void robctrl_add_impulse(const RobCtrlHolder* h, const Vec3& v);
bool robctrl_request_move_to(const RobCtrlHolder* h, int kind, const Vec3* target, const Vec3* look);
bool robctrl_request_launch(const RobCtrlHolder* h, const Vec3* target, const Vec3* look, float angle, float speed);
bool robctrl_request_push(const Vec3* angles, const RobCtrlHolder* h, float angle, float speed, bool soft);
void robctrl_snap_to(const RobCtrlHolder* h, const Vec3* pos, const Vec3* look, const Vec3* dir);
void robctrl_follow_net(const Vec3* pos, const Vec3* vel, const RobCtrlHolder* h, const Vec3* look, const Vec3* dir);
int robctrl_set_stick_dir4(const RobCtrlHolder* h, float x, float y);

// ---- action requests ----
bool robctrl_request_special(const RobCtrlHolder* h, int arg, bool pressed);
bool robctrl_request_action_10(const RobCtrlHolder* h, int variant);
bool robctrl_request_action_15_guarded(const RobCtrlHolder* h);
bool robctrl_select_slot(const RobCtrlHolder* h, bool show, int slot);
bool robctrl_link4_req(const RobCtrlHolder* h, int arg, bool on, const Vec3* look, const Vec3* dir);
bool robctrl_link5_req(const RobCtrlHolder* h, int mode);
bool robctrl_link6_req(const RobCtrlHolder* h, bool on, const Vec3* dir);
bool robctrl_type12_req(const RobCtrlHolder* h, const Vec3* dir, int mode, const Vec3* look);
void robctrl_clear_link5(const RobCtrlHolder* h);
bool robctrl_set_free_aim(const RobCtrlHolder* h, bool primary, const TargetSet* targets);
bool robctrl_request_reload(const RobCtrlHolder* h);
bool robctrl_cycle_zoom(const RobCtrlHolder* h);
bool robctrl_set_special_index_3(const RobCtrlHolder* h);
// The melee query the robot model tests a channel's blade against.
struct RobMeleeQuery {
    Vec3 centre{};
    float radius = 0;
};
bool robctrl_collect_melee_hits(const RobCtrlHolder* h, int target, const RobMeleeQuery& query, int* out_new,
                                int* out_old);
bool robctrl_get_turn_rates(float out[2], const RobCtrlHolder* h);

// ---- queries ----
bool robctrl_is_airborne(const RobCtrlHolder* h);
bool robctrl_motion_flag_any(const RobCtrlHolder* h);
bool robctrl_is_locked(const RobCtrlHolder* h);
bool robctrl_lower_class_is_3(const RobCtrlHolder* h);
bool robctrl_lower_class_is_4(const RobCtrlHolder* h);
bool robctrl_is_dashing(const RobCtrlHolder* h);
bool robctrl_is_double_jump(const RobCtrlHolder* h);
int robctrl_jump_stage(const RobCtrlHolder* h);
bool robctrl_arms_ready(const RobCtrlHolder* h);
bool robctrl_link4_settled(const RobCtrlHolder* h);
bool robctrl_link4_active(const RobCtrlHolder* h);
bool robctrl_type12_ready(const RobCtrlHolder* h);
bool robctrl_type12_idle(const RobCtrlHolder* h);  // true without a controller
bool robctrl_query_type12_middle(const RobCtrlHolder* h);
bool robctrl_link5_active(const RobCtrlHolder* h);
bool robctrl_link5_pose(const RobCtrlHolder* h);
bool robctrl_link6_active(const RobCtrlHolder* h);
bool robctrl_link6_live(const RobCtrlHolder* h);
bool robctrl_link6_level2(const RobCtrlHolder* h);
bool robctrl_link7_active(const RobCtrlHolder* h);
bool robctrl_is_holding(const RobCtrlHolder* h);
bool robctrl_link4_holds_weapon(const RobCtrlHolder* h);
int robctrl_lower_class(const RobCtrlHolder* h);
int robctrl_lower_posture(const RobCtrlHolder* h);
int robctrl_holder_action_type(const RobCtrlHolder* h, bool upper);
bool robctrl_is_jump_action(const RobCtrlHolder* h);
bool robctrl_upper_is_2(const RobCtrlHolder* h);
bool robctrl_on_object(const RobCtrlHolder* h, int32_t handle);
bool robctrl_upper_is_19_start(const RobCtrlHolder* h);
bool robctrl_upper_is_19(const RobCtrlHolder* h);
bool robctrl_special_motion_busy(const RobCtrlHolder* h, bool check);
bool robctrl_in_link7(const RobCtrlHolder* h);
bool robctrl_in_link6(const RobCtrlHolder* h);
bool robctrl_upper_is_plain(const RobCtrlHolder* h);
bool robctrl_seq_flag_20_40(const RobCtrlHolder* h);
bool robctrl_can_guard(const RobCtrlHolder* h);
bool robctrl_model_is_kind3(const RobCtrlHolder* h);
bool robctrl_arms_range(const RobCtrlHolder* h, float* out);
const RobParam& robctrl_params(const RobCtrlHolder* h);
void robctrl_copy_look_yaw(const RobCtrlHolder* h, Vec3* out);
bool robctrl_stick_flick(const RobCtrlHolder* h);
