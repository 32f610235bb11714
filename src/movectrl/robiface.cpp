// The request interface of a robot controller: movement, posture and action requests
// through the player's holder. Each checks the current motion and stores into the
// controller's request fields; the next pipeline run turns them into motion.
#include <cmath>
#include <initializer_list>

#include "arms/arms.h"
#include "arms/armsparam.h"
#include "arms/armstable.h"
#include "core/launch.h"
#include "movectrl/robctrl.h"
#include "movectrl/robholder.h"
#include "movectrl/robmove.h"
#include "movectrl/seqmot.h"

namespace {

// Turns calls made through a player's holder into changes on one controller. Each entry resolves
// the holder, tests the present motion with the small predicates below (move class, posture, upper
// and lower action type, link states), and then either writes fields itself or forwards to the
// overload that takes the controller directly. Some entries build on others: the directional jump
// goes through the plain jump action, and the special action and link 5 requests go through the
// ground posture request. A false result means the request was refused, though some fields may
// already have been reset by then.
bool one_of(int v, std::initializer_list<int> set) {
    for (int x : set)
        if (v == x) return true;
    return false;
}
// Covers both a null holder pointer and a holder that contains null, so callers need a single
// test.
RobCtrl* ctl(const RobCtrlHolder* h) { return h ? *h : nullptr; }

// Either sign is enough: the stored action state or the move class the lower body is playing.
bool locked(const RobCtrl& c) { return c.action_state == 9 || robmotion_move_class(c.motion, false) == 9; }
bool driven(const RobCtrl& c) { return c.move_mode == 3 || c.move_mode == 4; }
int ut(const RobCtrl& c) { return robmotion_action_type(c.motion, true); }
int lt(const RobCtrl& c) { return robmotion_action_type(c.motion, false); }
int lclass(const RobCtrl& c) { return robmotion_move_class(c.motion, false); }
int lposture(const RobCtrl& c) { return robmotion_posture(c.motion, false); }
// Wider than the ground contact flag: a controller with on_ground set but loco_state 3 already
// counts as airborne.
bool airborne(const RobCtrl& c) {
    const int p = lposture(c);
    return !c.on_ground || (p >= 2 && p <= 4) || (c.loco_state >= 2 && c.loco_state <= 4);
}
// Types 9, 10 and 12 are deliberately absent from the set; callers that care about type 9 test the
// lower body separately.
bool attack_or_busy_type(int t) { return one_of(t, {3, 5, 7, 8, 11}) || (t >= 13 && t <= 21); }

// Falls back to the main unit when cur_link is outside 0 to 7 or that link carries no unit. The
// result can still be null, so callers test it.
ArmsUnit* hands_unit(const RobCtrl& c) {
    const RobMotion& m = c.motion;
    ArmsUnit* u = (m.cur_link >= 0 && m.cur_link <= 7) ? m.links[m.cur_link].unit : nullptr;
    return u ? u : m.main_unit;
}
int slot_arms(ArmsUnit* u, int slot) { return u ? arms_unit_slot_arms_id(&u, slot) : ARMS_NONE; }
// An id out of range yields record 0, which keeps the reference valid. Use group_of where a
// missing weapon must be told apart; it gives -1.
const ArmsRecord& record_of(int id) { return get_arms_record(id >= 0 && id < ARMS_COUNT ? id : 0, false); }
int group_of(int id) { return id >= 0 && id < ARMS_COUNT ? record_of(id).group : -1; }
bool needs_switch(int id) { return id != ARMS_NONE && arms_switch_kind(id) != 0; }
// The weapon of the requested slot while a slot request is pending, else the weapon in the hands.
int weapon_to_check(const RobCtrl& c) {
    // 255 in req_slot means no slot request is pending.
    if (c.motion.req_slot != 255) return slot_arms(hands_unit(c), c.motion.req_slot);
    return robctrl_held_arms(c);
}
// A weapon of list d that still has ammunition and can fire now.
bool list_d_ready(const RobCtrl& c) {
    ArmsUnit* u = hands_unit(c);
    if (!u || !u->current || !arms_in_id_list_d(robctrl_held_arms(c))) return false;
    const ArmsSlot& s = *u->current;
    // A negative mags passes by itself, even with no rounds and none loose.
    const bool ammo = s.mags < 0 || s.rounds > 0 || s.loose > 0 || s.mags > 0;
    return ammo && arms_unit_can_fire(*u);
}

// The link rule of the special actions: the action's index and the unit's link slot
// from the assembly's special value, the given link unit.
void link_rule(RobCtrl& c, int link_unit) {
    RobMotion& m = c.motion;
    const int v = robctrl_assembly(c).special_arg;
    m.index8 = v;
    if (ArmsUnit* u = hands_unit(c)) {
        arms_unit_set_link_slot(&u, v);
        u->link_unit = link_unit;
    }
    if (ut(c) == 6) {
        c.type6_flag = 1;
        m.upper_perm2 |= 4;
    }
}

// Each pointer is optional, and a null one leaves its half of the aim unchanged. look_rot is
// copied from look_angles after the setter has run, so keep that order.
void apply_look(RobCtrl& c, const Vec3* look, const Vec3* dir) {
    if (look) {
        c.look_target = *look;
        robctrl_set_angles(c, look, look);
    }
    if (dir) {
        robctrl_set_look_angles(*dir, c);
        c.look_rot = c.look_angles;
    }
}

// Tilts (0, 0, -speed) by angle about x first, then turns the result by angles, so the tilt is
// relative to the given facing. Swapping the two would tilt about the world's x axis instead. With
// both rotations zero the result is (0, 0, -speed).
Vec3 turned(const Vec3& angles, float angle, float speed) {
    Mat4 R;
    mat_identity(R);
    mat_rot_yxz(R, angles.x, angles.y, angles.z);
    Mat4 X;
    mat_identity(X);
    mat_rot_yxz(X, angle, 0.f, 0.f);
    Vec3 a{}, b{};
    mat_transform_dir(X, Vec3{0, 0, -speed}, a);
    mat_transform_dir(R, a, b);
    return b;
}

}  // namespace

// ---- movement and posture ----

bool robctrl_set_stick(const Vec3& move, const RobCtrlHolder* h) {
    RobCtrl* c = ctl(h);
    if (!c) return false;
    const bool ok = robctrl_request_move(-1, *c, move);
    // The raw stick is recorded even if the move request was refused.
    c->raw_stick = move;
    return ok;
}

bool robctrl_request_jump(const RobCtrlHolder* h) {
    RobCtrl* c = ctl(h);
    return c && robctrl_request_jump(*c);
}

int robctrl_jump_control(const RobCtrlHolder* h, bool press, bool boost) {
    RobCtrl* c = ctl(h);
    return c ? robctrl_jump_control(*c, press, boost) : 0;
}

bool robctrl_request_dash(const RobCtrlHolder* h, bool boost) {
    RobCtrl* c = ctl(h);
    return c && robctrl_request_dash(*c, boost);
}

bool robctrl_request_jump_action(const RobCtrlHolder* h, bool allow_in_jump) {
    RobCtrl* c = ctl(h);
    if (!c) return false;
    RobMotion& m = c->motion;
    // allow_in_jump lifts just the upper type 5 test; the other refusals still hold.
    if (driven(*c) || lclass(*c) == 9 || m.lower_seq == 27 || (!allow_in_jump && ut(*c) == 5)) return false;
    if (!robctrl_request_action(5, *c, allow_in_jump ? 4 : 0)) return false;
    // Plain defaults, which robctrl_request_jump_dir overwrites after this call returns.
    m.jump_dir = 0;
    m.jump_kind = 1;
    return true;
}

// Computes a launch velocity from dir, asks for the jump action, then fills in the jump's class
// and kind and adds the velocity as an impulse. A null dir is refused. Ground and air jumps differ
// in how the velocity is shaped and in the direction class.
bool robctrl_request_jump_dir(const RobCtrlHolder* h, bool air, const Vec3* dir, bool allow_in_jump, int frames) {
    RobCtrl* c = ctl(h);
    if (!c || !dir || c->ctrl_kind == 2 || locked(*c)) return false;
    RobMotion& m = c->motion;
    const bool busy5 = c->upper_request == 5 || lt(*c) == 5 || ut(*c) == 5;
    if ((!allow_in_jump && busy5) || m.lower_seq == 27 || robctrl_in_second_jump(*c) || driven(*c) ||
        lclass(*c) == 8 || lclass(*c) == 9)
        return false;
    const RobParamCommon& pc = robparam_common();
    Vec3 v{};
    if (!air) {
        // Cutting y to a twentieth before normalising keeps a ground jump nearly flat: (0,1,1)
        // becomes (0,0.05,1), then is scaled to the length held at 0x58. A zero direction gives no
        // velocity.
        v = Vec3{dir->x, dir->y * 0.05f, dir->z};
        const float l = std::sqrt(vec3_dot(v, v));
        v = l > 0.f ? vec3_scale(v, pc.f(0x58) / l) : Vec3{0, 0, 0};
    } else {
        // The height in dir is dropped. After the horizontal part is made unit length, the
        // parameter at 0x60 sets the rise per unit of run, and the whole is rescaled to the speed
        // at 0x5C. A rise of 1 would mean 45 degrees.
        Vec3 f{dir->x, 0.f, dir->z};
        const float l = std::sqrt(vec3_dot(f, f));
        f = l > 0.f ? vec3_scale(f, 1.f / l) : Vec3{0, 0, 0};
        f.y = pc.f(0x60);
        const float l2 = std::sqrt(vec3_dot(f, f));
        v = vec3_scale(f, pc.f(0x5C) / l2);
    }
    v = vec3_scale(v, m.jump_power);
    // The impulse below is added to a running sum, so one NaN or infinity would spoil the velocity
    // from then on. Such a result becomes zero and raises an error flag.
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
        v = Vec3{0, 0, 0};
        app_set_error_flags(1);
    }
    // Must come before the jump fields are written, since it resets jump_dir and jump_kind itself.
    const bool ok = robctrl_request_jump_action(h, allow_in_jump);
    if (ok) {
        if (allow_in_jump) {
            if (ut(*c) == 5) m.upper_perm2 |= 4;
            if (lt(*c) == 5) m.lower_perm2 |= 4;
        }
        // The class is relative to the body's yaw, so the same world direction can give different
        // classes as the robot turns.
        int cls = dir_class4(dir_relative_yaw(v, c->rot.y));
        // An air jump swaps the classes in pairs: 0 with 1, and 2 with 3.
        if (air) cls = cls == 1 ? 0 : cls == 2 ? 3 : cls == 3 ? 2 : 1;
        m.jump_dir = cls;
        m.jump_kind = air ? 2 : 1;
        m.jump_step_prev = m.jump_step;
        m.jump_step = 0;
        if (frames > 0) c->jump_timer = frames;
    }
    // From here on the steps run whether or not the action request was accepted; ok reports just
    // that request.
    c->jump_air = air ? 1 : 0;
    c->jump_req = 1;
    c->action_state = 0;
    // A ground jump from posture 1 gets no impulse and keeps its walking velocity. Other cases add
    // to whatever impulse is already waiting.
    if (!(!air && lposture(*c) == 1)) {
        c->impulse_vel = vec3_add(c->impulse_vel, v);
        c->walk_vel = Vec3{0, 0, 0};
        if (air) robctrl_cancel_link_switches(*c);
    }
    return ok;
}

bool robctrl_set_ground_posture(const RobCtrlHolder* h, int posture) {
    RobCtrl* c = ctl(h);
    if (!c || !c->on_ground) return false;
    const int p = lposture(*c);
    // Posture and loco_state are both tested, because either can show a jump or fall while
    // on_ground is still set.
    if ((p >= 2 && p <= 4) || (c->loco_state >= 2 && c->loco_state <= 4) || robmotion_jump_stage(c->motion) >= 4 ||
        attack_or_busy_type(ut(*c)) || lt(*c) == 9 || needs_switch(weapon_to_check(*c)))
        return false;
    // Postures 0 and 1 are the valid requests; other values are refused.
    if (posture != 0 && posture != 1) return false;
    return robctrl_set_loco_state(*c, posture);
}

// Stronger than robctrl_set_ground_posture: the upper body's action type is not tested, and
// whatever it was doing is dropped along with pending requests and movement. A lower action other
// than type 0 still refuses it.
bool robctrl_force_kneel(const RobCtrlHolder* h) {
    RobCtrl* c = ctl(h);
    if (!c || !c->on_ground) return false;
    RobMotion& m = c->motion;
    const int p = lposture(*c);
    if ((p >= 2 && p <= 4) || (c->loco_state >= 2 && c->loco_state <= 4) || robmotion_jump_stage(m) >= 4 ||
        lt(*c) != 0 || needs_switch(weapon_to_check(*c)))
        return false;
    c->dash_frames = c->guard_frames = 0;
    m.hit_timer = 0;
    // Bit 0x10 goes together with the hit timer; the remaining hit flags survive.
    m.hit_flags &= uint8_t(~0x10u);
    c->upper_request = c->lower_request = 0;
    c->action_state = 0;
    c->loco_state = 1;
    // These masks are widened before both sequences are restarted below. lower_perm2 receives 3
    // where the others receive 7, so its bit 4 keeps its former value.
    m.upper_perm |= 7;
    m.lower_perm |= 7;
    m.upper_perm2 |= 7;
    m.lower_perm2 |= 3;
    c->move_target = c->move_input = Vec3{0, 0, 0};
    robctrl_set_move_mode(*c, 0);
    c->walk_vel = Vec3{0, 0, 0};
    c->stick_mag = c->cur_speed = 0.f;
    m.lower_seq = m.upper_seq = 1;
    m.lower_phase = m.upper_phase = 0;
    c->type6_flag = 1;
    return robctrl_set_loco_state(*c, 1);
}

bool robctrl_stop(const RobCtrlHolder* h) {
    RobCtrl* c = ctl(h);
    if (!c) return false;
    // Walking speed and stick input stop here; the impulse, external and vertical velocities are
    // not written, so a push or fall is not cancelled by these lines.
    c->move_target = c->move_input = c->walk_vel = Vec3{0, 0, 0};
    robctrl_set_move_mode(*c, 0);
    c->stick_mag = c->cur_speed = 0.f;
    return true;
}

void robctrl_add_impulse(const RobCtrlHolder* h, const Vec3& v) {
    if (RobCtrl* c = ctl(h)) c->impulse_vel = vec3_add(c->impulse_vel, v);
}

bool robctrl_request_move_to(const RobCtrlHolder* h, int kind, const Vec3* target, const Vec3* look) {
    RobCtrl* c = ctl(h);
    return c && robctrl_request_move_to(*c, kind, target, look);
}

bool robctrl_request_launch(const RobCtrlHolder* h, const Vec3* target, const Vec3* look, float angle, float speed) {
    RobCtrl* c = ctl(h);
    if (!c) return false;
    RobMotion& m = c->motion;
    // Kind 2 gets the move request and then mode 6, without any launch velocity. The mode is set
    // even if the move was refused.
    if (c->ctrl_kind == 2) {
        const bool ok = robctrl_request_move_to(*c, 1, target, look);
        robctrl_set_move_mode(*c, 6);
        return ok;
    }
    if (driven(*c) || lclass(*c) == 9 || ut(*c) == 5 || m.link4_state > 0 || m.link6_state > 0) return false;
    c->launch = 0;
    // While class 8 with index4 1 is playing, another launch is accepted only while still rising.
    if (lclass(*c) == 8 && m.index4 == 1 && c->vert_speed <= 0.f) return false;
    if (!robctrl_request_move_to(*c, 1, target, look)) return false;
    robctrl_set_move_mode(*c, 3);
    // Without a target the previous launch_target is used for the distance below.
    if (target) c->launch_target = *target;
    const Vec3 d = vec3_sub(c->launch_target, c->pos);
    // Compares squared length, so near means closer than 10 units: an offset of (6,0,7) gives 85
    // and is near, while (6,0,8) gives exactly 100 and is not.
    c->launch_near = vec3_dot(d, d) < 100.f ? 1 : 0;
    if (look && m.index4 != 1) {
        Vec3 v = turned(*look, angle, speed);
        // A robot standing on a carrier starts with the carrier's motion added, so the launch is
        // relative to what it rides.
        if (c->prev_ride_handle != -1) v = vec3_add(v, c->ride_carry);
        c->ext_vel = v;
        c->vert_speed = -0.013620348f;
    }
    return true;
}

// Refused while launch is not -1, so one push or launch cannot replace another. With null angles
// the launch mark is set but no velocity changes.
bool robctrl_request_push(const Vec3* angles, const RobCtrlHolder* h, float angle, float speed, bool soft) {
    RobCtrl* c = ctl(h);
    if (!c || c->ctrl_kind == 2 || driven(*c) || lclass(*c) == 9 || ut(*c) == 5 || c->launch != -1) return false;
    c->launch = soft ? 1 : 2;
    if (angles) {
        const Vec3 v = turned(*angles, angle, speed);
        // Unlike robctrl_request_launch, which keeps the full vector in ext_vel, the vertical part
        // goes to vert_speed and ext_vel stays horizontal, so the rise is not counted twice.
        c->vert_speed = v.y;
        c->ext_vel = Vec3{v.x, 0.f, v.z};
        c->walk_vel = Vec3{0, 0, 0};
    }
    return true;
}

void robctrl_snap_to(const RobCtrlHolder* h, const Vec3* pos, const Vec3* look, const Vec3* dir) {
    RobCtrl* c = ctl(h);
    if (!c || !c->model) return;
    if (pos) {
        // The old position must be saved before the new one replaces it. The same holds in
        // robctrl_follow_net.
        c->net_prev_pos = c->net_pos;
        c->net_pos = *pos;
        c->net_vel = Vec3{0, 0, 0};
        c->net_has_vel = 0;
        c->net_snap = 1;
    }
    apply_look(*c, look, dir);
}

// Differs from robctrl_snap_to in selecting move mode 6 and leaving net_snap alone. Each pointer
// is optional.
void robctrl_follow_net(const Vec3* pos, const Vec3* vel, const RobCtrlHolder* h, const Vec3* look, const Vec3* dir) {
    RobCtrl* c = ctl(h);
    if (!c || !c->model) return;
    if (pos) {
        c->net_prev_pos = c->net_pos;
        c->net_pos = *pos;
        c->net_vel = Vec3{0, 0, 0};
        c->net_has_vel = 0;
        robctrl_set_move_mode(*c, 6);
    }
    // Handled after the position, whose block clears the velocity. With pos alone the speed
    // becomes zero; with both, vel wins; with vel alone the position stays.
    if (vel) {
        c->net_vel = *vel;
        c->net_has_vel = 1;
    }
    if (look) {
        c->look_target = *look;
        robctrl_set_angles(*c, nullptr, look);
    }
    if (dir) {
        robctrl_set_look_angles(*dir, *c);
        c->look_rot = c->look_angles;
    }
}

int robctrl_set_stick_dir4(const RobCtrlHolder* h, float x, float y) {
    RobCtrl* c = ctl(h);
    if (!c) return -1;
    // y is tested before x, so a diagonal push resolves vertically: (0.9, 0.9) gives 3. Both axes
    // inside 0.8 give -1.
    c->stick_dir4 = y <= -0.8f ? 2 : y >= 0.8f ? 3 : x <= -0.8f ? 1 : x >= 0.8f ? 0 : -1;
    return c->stick_dir4;
}

// ---- actions ----

bool robctrl_request_special(const RobCtrlHolder* h, int arg, bool pressed) {
    RobCtrl* c = ctl(h);
    if (!c) return false;
    RobMotion& m = c->motion;
    const RobCtrlAssembly& as = robctrl_assembly(*c);
    const int k = as.special_kind, U = ut(*c), L = lt(*c);
    if (driven(*c) || lclass(*c) == 9 || U == 5 || c->upper_request == 5 || m.link5_state > 0 || m.link6_state > 0 ||
        m.link4_state > 0 || robmotion_jump_stage(m) > 3 || needs_switch(weapon_to_check(*c)) || L == 1)
        return false;
    ArmsUnit* u = hands_unit(*c);
    const int held = robctrl_held_arms(*c);
    if (m.req_type_ab != 255 && int(m.req_type_ab) != record_of(held).type_ab && u &&
        needs_switch(arms_unit_slot_paired_arms(&u, -1)))
        return false;
    bool served;
    // Kind 1, the posture change, is admitted in each branch. During upper type 8 kind 6 may also
    // run, and during type 19 kind 11, because those kinds act on their own running action. So
    // kind 4 during type 3 is refused.
    if (one_of(U, {3, 7, 11, 13, 14, 15, 16, 17, 18, 20, 21})) served = k == 1;
    else if (U == 8) served = k == 1 || k == 6;
    else if (U == 19) served = k == 1 || k == 11;
    else served = L != 9 || k == 1;
    if (!served) return false;
    c->special_timer = 0;
    // Unfired shots block every kind except 1 and 2.
    if (k != 1 && k != 2 && u && arms_unit_has_pending_shots(&u)) return false;
    // With heavy_fall set, readiness comes from the unit's flag and a missing unit counts as not
    // ready; otherwise any positive energy will do.
    const bool energy = c->heavy_fall ? (u && (u->flags & aflag::SPECIAL_READY)) : c->energy > 0.f;
    const bool plain = one_of(U, {0, 2, 6});
    switch (k) {
        case 1:
            // The one kind that uses arg, as the posture wanted.
            return pressed && robctrl_set_ground_posture(h, arg);
        case 2:
            if (!pressed || L != 0 || !energy) return false;
            c->action_state = 0;
            return robctrl_request_kept(*c, 9, 0);
        case 3:
            if (!pressed || airborne(*c)) return false;
            if (!robctrl_request_kept(*c, 10, 4)) return false;
            m.index6 = as.special_arg;
            return true;
        case 4:
        case 5:
            if (!pressed || !plain) return false;
            c->action_state = 0;
            if (!robctrl_request_action(k == 4 ? 7 : 11, *c, 4)) return false;
            link_rule(*c, k == 4 ? 0 : 2);
            return true;
        case 6:
            // While type 8 runs, both press and release are passed on. Starting it needs a press
            // from a plain upper type, so a stray release is ignored.
            if (U != 8 && !(plain && pressed)) return false;
            c->action_state = 0;
            return robctrl_request_action_8(*c, pressed);
        case 7:
            // Without energy this kind still works from posture 0, but not from the others.
            if (!pressed || !plain || (!energy && lposture(*c) != 0)) return false;
            c->action_state = 0;
            if (lposture(*c) == 2 || lposture(*c) == 4) c->loco_state = 3;
            if (!robctrl_request_action(14, *c, 4)) return false;
            link_rule(*c, 5);
            return true;
        case 8:
        case 9:
        case 10:
            if (!pressed || !plain) return false;
            c->action_state = 0;
            // Kinds 8, 9 and 10 map to actions 16, 17 and 18, with link units 7, 8 and 9.
            if (!robctrl_request_action(16 + (k - 8), *c, 4)) return false;
            link_rule(*c, 7 + (k - 8));
            return true;
        case 11:
            if (!pressed || !(plain || U == 19)) return false;
            c->action_state = 0;
            return robctrl_request_action_19(*c);
        case 12:
            if (!pressed || !(plain || U == 4)) return false;
            return robctrl_switch_link6(nullptr, *c, true);
        default:
            return false;
    }
}

bool robctrl_request_action_10(const RobCtrlHolder* h, int variant) {
    RobCtrl* c = ctl(h);
    if (!c) return false;
    RobMotion& m = c->motion;
    const int G = lclass(*c), U = ut(*c);
    // Requires an idle or lightly moving lower body: class 0 to 2, on the ground, not in posture
    // 1, with no link state, jump stage or busy action.
    if (driven(*c) || !(G == 0 || G == 1 || G == 2) || U == 5 || m.link4_state > 0 || m.link5_state > 0 ||
        m.link6_state > 0 || m.type12_state > 0 || airborne(*c) || c->loco_state == 1 || lposture(*c) == 1 ||
        robmotion_jump_stage(m) > 0 || (robmotion_info(m, false).flags & 0x20) ||
        one_of(U, {3, 7, 8, 11}) || (U >= 13 && U <= 21) || lt(*c) == 9 || needs_switch(weapon_to_check(*c)))
        return false;
    m.index6 = variant;
    return robctrl_request_kept(*c, 10, 4);
}

bool robctrl_request_action_15_guarded(const RobCtrlHolder* h) {
    RobCtrl* c = ctl(h);
    if (!c) return false;
    const RobMotion& m = c->motion;
    const int U = ut(*c);
    // When type 15 is already playing, the long list of refusals is skipped, so a repeated request
    // still reaches robctrl_request_action_15.
    if (U != 15) {
        ArmsUnit* u = hands_unit(*c);
        const int req = m.req_slot != 255 ? int(m.req_slot) : -1;
        if (airborne(*c) || driven(*c) || one_of(U, {3, 7, 8, 11, 13, 14}) || (U >= 16 && U <= 21) ||
            m.lower_seq == 27 || lt(*c) == 9 || m.link4_state > 0 || m.type12_state > 0 || m.link6_state > 0 ||
            needs_switch(robctrl_held_arms(*c)) || needs_switch(slot_arms(u, req)))
            return false;
    }
    if (lclass(*c) == 9 || U == 5 || c->upper_request == 5) return false;
    return robctrl_request_action_15(*c);
}

bool robctrl_select_slot(const RobCtrlHolder* h, bool show, int slot) {
    RobCtrl* c = ctl(h);
    return c && robctrl_request_arms_slot(*c, slot, false, show);
}

bool robctrl_link4_req(const RobCtrlHolder* h, int arg, bool on, const Vec3* look, const Vec3* dir) {
    RobCtrl* c = ctl(h);
    return c && robctrl_switch_link4(*c, on, look, dir, arg);
}

bool robctrl_link5_req(const RobCtrlHolder* h, int mode) {
    RobCtrl* c = ctl(h);
    if (!c) return false;
    // Asks for posture 0 first and ignores the answer, so the link request goes ahead even where
    // the posture change is refused.
    robctrl_set_ground_posture(h, 0);
    return robctrl_switch_link5(mode, *c);
}

bool robctrl_link6_req(const RobCtrlHolder* h, bool on, const Vec3* dir) {
    RobCtrl* c = ctl(h);
    return c && robctrl_switch_link6(dir, *c, on);
}

bool robctrl_type12_req(const RobCtrlHolder* h, const Vec3* dir, int mode, const Vec3* look) {
    RobCtrl* c = ctl(h);
    return c && robctrl_request_type12(*c, mode, look, dir);
}

void robctrl_clear_link5(const RobCtrlHolder* h) {
    RobCtrl* c = ctl(h);
    if (!c) return;
    RobMotion& m = c->motion;
    m.link5_flag = m.link5_state = m.type12_state = 0;
    // Withdraws just the override 351; a different one stays in force.
    if (m.arms_override == 351) m.arms_override = -1;
}

bool robctrl_set_free_aim(const RobCtrlHolder* h, bool primary, const TargetSet* targets) {
    RobCtrl* c = ctl(h);
    if (!c) return false;
    const int U = ut(*c), g = group_of(robctrl_held_arms(*c));
    // Groups 23 and 67 need ground contact. Group 79 takes a non-primary request only while upper
    // type 1 is playing.
    if (U == 4 || U == 5 || c->upper_request == 4 || c->upper_request == 5 || robmotion_jump_stage(c->motion) == 4 ||
        ((g == 23 || g == 67) && !c->on_ground) || (g == 79 && U != 1 && !primary))
        return false;
    if (primary && list_d_ready(*c)) c->action_state = 0;
    c->free_aim = primary ? 1 : 2;
    c->aim_target_count = 0;
    // Clears the whole list first, so entries beyond the new count read -1 and no target of an
    // earlier request lingers.
    for (int32_t& t : c->aim_targets) t = -1;
    if (targets) {
        // The count is held to 0 to 6: 9 becomes 6 and -2 becomes 0.
        const int n = targets->count < 0 ? 0 : targets->count > 6 ? 6 : targets->count;
        c->aim_target_count = uint32_t(n);
        for (int i = 0; i < n; ++i) c->aim_targets[i] = int32_t(targets->handles[i]);
    }
    return true;
}

bool robctrl_request_reload(const RobCtrlHolder* h) {
    RobCtrl* c = ctl(h);
    if (!c) return false;
    const int U = ut(*c);
    if (U == 1 || U == 4 || c->upper_request == 4 || robmotion_jump_stage(c->motion) == 4) return false;
    c->reload_req = 1;
    return true;
}

bool robctrl_cycle_zoom(const RobCtrlHolder* h) {
    RobCtrl* c = ctl(h);
    if (!c) return false;
    const int U = ut(*c), held = robctrl_held_arms(*c);
    ArmsUnit* u = hands_unit(*c);
    const uint32_t flags = held != ARMS_NONE ? record_of(held).flags : 0;
    if ((flags & 0x40) && (U == 4 || c->upper_request == 4)) return false;
    // Group 73 is stricter: no zoom during a free aim request, a jump or lower sequence 27, and
    // without guard_lock the upper body must be in type 0.
    if (group_of(held) == 73 &&
        (c->free_aim != 0 || U == 5 || c->upper_request == 5 || c->motion.lower_seq == 27 || (!c->guard_lock && U != 0)))
        return false;
    return u && arms_unit_cycle_zoom(&u);
}

bool robctrl_set_special_index_3(const RobCtrlHolder* h) {
    RobCtrl* c = ctl(h);
    if (!c) return false;
    // Posture 1 is ended by asking for loco_state 0.
    if (lposture(*c) == 1) c->loco_state = 0;
    c->motion.special_arms = 3;
    return true;
}

// True means the channels were tested, not that anything was struck; the counts tell that. Either
// count pointer may be null.
bool robctrl_collect_melee_hits(const RobCtrlHolder* h, int target, const RobMeleeQuery& query, int* out_new,
                                int* out_old) {
    RobCtrl* c = ctl(h);
    if (!c) return false;
    const RobMotion& m = c->motion;
    const int U = ut(*c);
    if (U == 4 || U == 5 || c->upper_request == 4 || c->upper_request == 5 || robmotion_jump_stage(m) == 4 ||
        !(m.state & RM_CHANNELS))
        return false;
    int fresh = 0, old = 0;
    for (int ch = 0; ch < 4; ++ch) {
        if (m.channel_len[ch] < 0.f) continue;
        // The range test guards the table index. A channel that already struck this target adds to
        // old without asking the model again, so with channel 0 seen and channel 2 newly touching,
        // the result is one old and one new.
        if (target >= 0 && target <= 23 && c->melee_hit_seen[target][ch]) {
            ++old;
            continue;
        }
        Vec3 point{};
        int value = 0;
        if (c->model && c->model->melee_hit(ch, query.centre, query.radius, point, value)) {
            robctrl_record_melee_hit(target, ch, point, *c, value);
            ++fresh;
        }
    }
    if (out_new) *out_new = fresh;
    if (out_old) *out_old = old;
    return true;
}

// Writes the yaw rate to out[0] and the pitch rate to out[1]. Both start from the robot's own
// turn_factor, and the ordinary attack cases below scale pitch alone.
bool robctrl_get_turn_rates(float out[2], const RobCtrlHolder* h) {
    RobCtrl* c = ctl(h);
    if (!c || !out) return false;
    const float b = c->params.turn_factor;
    const RobParamCommon& pc = robparam_common();
    const float f_type26 = pc.f(0x70), f_slow = pc.f(0x74), f_attack = pc.f(0x78), f_one = pc.f(0x7C);
    out[0] = out[1] = b;
    // A special controller with this flag replaces the action rules entirely with its own two
    // scales.
    if (c->special && (c->special->ctl_flags & 2)) {
        out[0] = c->special->yaw_turn_scale * b;
        out[1] = c->special->pitch_turn_scale * b;
        return true;
    }
    const int G = lclass(*c), U = ut(*c);
    const bool a558 = robctrl_holds_arms_558(*c);
    // Outside classes 3 to 7, attacking uses a single factor regardless of the weapon held.
    if (G < 3 || G > 7) {
        if (one_of(U, {3, 7, 11, 13, 14, 16, 17, 18, 20, 21})) out[1] = f_attack * b;
    } else if (G == 5) {
        out[0] = b;
        if (robctrl_held_type26_flag(*c)) out[1] = f_type26 * b;
        // Class 5 multiplies, so a type 26 weapon used in an attack such as type 7 ends at b *
        // f_type26 * f_slow. The branch below assigns instead and has no type 26 factor.
        if (U == 3) out[1] *= a558 ? f_one : f_slow;
        else if (one_of(U, {7, 11, 13, 21})) out[1] *= f_slow;
    } else {
        if (U == 3) out[1] = a558 ? b : f_slow * b;
        else if (one_of(U, {7, 11, 13, 21})) out[1] = f_slow * b;
    }
    return true;
}
