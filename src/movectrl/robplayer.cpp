// The player update's view of the movement: input words into requests, one pipeline
// run, what the record copies back, and the questions other subsystems ask of a player's
// controller.
#include <cmath>

#include "arms/arms.h"
#include "base/quat.h"
#include "movectrl/robctrl.h"
#include "movectrl/robmotion.h"
#include "movectrl/robmove.h"
#include "movectrl/seqmot.h"
#include "player/player_move.h"

void robctrl_write_input(RobCtrl& c, const PlayerCtrlInput& in) {
    const float s = robctrl_frame_step();
    // Turning: the aim stick's x turns the body, its y tilts the look.
    c.rot.y = angle_wrap_pi(c.rot.y - in.stick[2] * PLAYER_STICK_TURN * c.params.turn_factor * s);
    robctrl_set_look_angles(Vec3{in.stick[3] * 0.5f, c.rot.y, 0.f}, c);
    // A replica is driven by its received positions, not by controls.
    if (c.ctrl_kind == 2) return;
    const Vec3 move{in.stick[0], 0.f, -in.stick[1]};
    c.raw_stick = move;
    // A running dash keeps its direction until it ends.
    const int G = robmotion_move_class(c.motion, false);
    const bool dashing = G == 3 || G == 6 || G == 7 || c.action_state == 3 || c.action_state == 6 ||
                         c.action_state == 7;
    if (!dashing) robctrl_request_move(-1, c, move);
    if (in.trigger & ROB_BTN_DASH) robctrl_request_dash(c, true);
    // A press starts a jump (or, in the air, asks for the second jump); holding the
    // button in the air runs the jump control, which lets the robot float down.
    if ((in.trigger & ROB_BTN_JUMP) && c.on_ground) robctrl_request_jump(c);
    else if (!c.on_ground && (in.on & ROB_BTN_JUMP)) robctrl_jump_control(c, (in.trigger & ROB_BTN_JUMP) != 0, true);
}

bool robctrl_run(RobCtrl& c) {
    if (!c.model) return false;
    robctrl_update(c);
    return true;
}

void robctrl_read_back(const RobCtrl& c, PlayerCtrlResult& out) {
    out.pos = c.pos;
    out.velocity = vec3_add(c.walk_vel, Vec3{c.ext_vel.x, c.vert_speed, c.ext_vel.z});
    out.view_angles = c.aim_rot;
    out.motion_speed = c.cur_speed;
}

// A replica's mode is the follow mode of this cabinet, not its owner's, so it answers 0.
int robctrl_motion_state(const RobCtrl& c) { return c.ctrl_kind == 2 ? 0 : c.move_mode; }
bool robctrl_airborne(const RobCtrl& c) { return !c.on_ground; }
int robctrl_motion_entry_type(const RobCtrl& c) { return robmotion_action_type(c.motion, true); }
bool robctrl_crouching(const RobCtrl& c) { return robmotion_posture(c.motion, false) == 1; }

// The heading step's own test of a running turn: a turn variant is set and the turn
// motion has not reported its end.
bool robctrl_turning(const RobCtrl& c) {
    if (c.move_mode != 2 || c.motion.sub_variant < 0) return false;
    return !(robmotion_move_class(c.motion, false) == 1 && (c.motion.state & RM_LOWER_FINISHED));
}

// Variants 4 and 5 are the about-turn (a turn of more than 0.9 pi).
bool robctrl_wide_view(const RobCtrl& c) { return robctrl_turning(c) && c.motion.sub_variant >= 4; }

int robctrl_lock_counter(const RobCtrl& c) {
    const ArmsUnit* u = robmotion_unit_holder(c.motion);
    if (!u) u = c.motion.main_unit;
    if (!u || !u->current) return 0;
    return u->current->charge_lock > 0 ? u->current->charge_lock : 0;
}
