// Locomotion velocity (how fast and where the robot's own legs and thrusters carry it,
// and how quickly velocities die away) and the heading step (aim, facing, turning in
// place, spin, roll and the model's orientation).
#include <cmath>
#include <initializer_list>

#include "base/quat.h"
#include "arms/armstable.h"
#include "movectrl/robctrl.h"
#include "movectrl/robmove.h"
#include "movectrl/seqmot.h"

namespace {

// Computes a robot's own velocity and its heading for one step. The locomotion part picks a
// direction, a speed fraction and an extra velocity from the move class, action type and stick,
// then either rebuilds the walking velocity or lets the old one decay. The heading part reads that
// walking velocity to decide how aim and body yaw follow each other, when to request a turn in
// place and what orientation the model gets. State carries over between calls in carry_dir,
// cur_speed and an overrun bit in the motion's hit flags, so each call depends on the one before
// it.
bool one_of(int v, std::initializer_list<int> set) {
    for (int x : set)
        if (v == x) return true;
    return false;
}

float len(const Vec3& v) { return std::sqrt(vec3_dot(v, v)); }

// Turns x and z about the vertical axis and keeps y. For yaw = pi/2, forward (0, 0, -1) becomes
// (-1, 0, 0).
Vec3 rotate_yaw(const Vec3& v, float yaw) {
    const float cs = std::cos(yaw), sn = std::sin(yaw);
    return Vec3{v.x * cs + v.z * sn, v.y, -v.x * sn + v.z * cs};
}

// The robot's forward direction in its own frame is -z; the body rotation turns it.
Vec3 body_to_world(const RobCtrl& c, const Vec3& v) { return rotate_yaw(v, c.rot.y); }
// The inverse of body_to_world, by negating the yaw; applying both returns the same vector up to
// rounding.
Vec3 world_to_body(const RobCtrl& c, const Vec3& v) { return rotate_yaw(v, -c.rot.y); }

// Vectors shorter than this count as zero, which also keeps the normalising steps from dividing by
// nothing.
constexpr float kMinLen = 1e-5f;

}  // namespace

// The class branches only choose values: d is the direction in the robot's frame, S the speed
// fraction, e the extra velocity, and damp_walk says whether the old velocity decays or is
// rebuilt. A special movement may then override them, and the velocities are composed at the end.
// A new branch must set damp_walk to suit, because d and S do not reach walk_vel while it is true.
void robctrl_update_locomotion(RobCtrl& c, uint32_t impulse_flags) {
    RobMotion& m = c.motion;
    const RobParam& P = c.params;
    const RobParamCommon& cm = robparam_common();
    const RobCtrlAssembly& as = robctrl_assembly(c);
    const float s = robctrl_frame_step();
    const int n = robctrl_frame_ticks();
    const MotionSeqInfo& low = robmotion_info(m, false);
    const int G = low.move_class, Pp = low.posture, K = robmotion_action_type(m, true);
    const bool A = !c.on_ground;

    const float vc = robctrl_ground_speed(-1, c);
    const float M = stick_level(c.stick_mag);
    // Starts from the lower of last call's speed and the stick level. Easing the stick from 0.8 to
    // 0.3 cuts S to 0.3 at once, while pushing it further leaves S at the old speed for the ramp
    // to raise.
    float S = c.cur_speed < M ? c.cur_speed : M;
    bool damp_walk = len(c.move_input) < kMinLen || vc < kMinLen;
    // When gate is false, the initial damping is dropped and the dash, boost and guard "done"
    // flags no longer stop the movement.
    const bool gate = !(c.move_mode == 5 || c.move_mode == 6 || c.ctrl_kind == 2 || (impulse_flags & 4));
    if (!gate) damp_walk = false;

    Vec3 d = c.move_input;
    Vec3 e{0, 0, 0};
    float drive = 1.f;
    bool overrun = false;
    bool accelerate = false;
    bool damp_ext_only = false;
    const Vec3 facing = world_to_body(c, body_to_world(c, Vec3{0, 0, -1}));  // forward in the robot's frame
    const auto carrying = [&](bool straight) {
        d = straight ? Vec3{0, 0, -1} : facing;
        d = vec3_scale(d, m.model_values[0]);
        if (one_of(K, {7, 11, 13, 17, 21})) d = vec3_scale(d, std::fmin(1.f, P.at(0x38) + 0.2f));
        // The speed comes from the length of d, so model_values[0] sets it. With a length of 0.4,
        // the result on the ground is 0.6; in the air with cur_speed 0.5 it is 0.9.
        S = A ? len(d) + c.cur_speed : len(d) * 1.5f;
        damp_walk = false;
    };

    if (c.move_mode == 3 || c.move_mode == 4) {
        // Outside class 9 the walking velocity is wiped at once. In class 9 it is kept, so the
        // damping below can let it fade.
        if (G != 9) {
            d = e = Vec3{0, 0, 0};
            S = 0.f;
            c.walk_vel = Vec3{0, 0, 0};
        } else {
            d = Vec3{0, 0, 0};
        }
        if (gate) damp_walk = true;
    } else if (G >= 8) {
        d = e = Vec3{0, 0, 0};
        S = 0.f;
        damp_walk = true;
    } else if (G == 0 || G == 1 || G == 2) {
        if (G == 2) {
            const int sub = m.sub_variant;
            // The signs point e against the robot's forward direction: facing is (0, 0, -1), so
            // variants 2 and 3 give (0, 0, 1).
            if (sub == 0 || sub == 1) e = Vec3{-facing.x, 0, 0};
            else if (sub == 2 || sub == 3) e = Vec3{0, 0, -facing.z};
        }
        if (one_of(K, {3, 7, 11, 13, 16, 17, 18, 21})) {
            carrying(false);
        } else if (K == 10) {
            d = vec3_scale(facing, m.model_values[0]);
            S = len(d);
            damp_walk = false;
        } else if (A) {
            S = c.cur_speed;
            // In the air the speed is never raised towards the stick level, only eased down by a
            // fifth of the excess per tick. From 1.0 with M = 0.5 it goes to 0.9, then 0.82.
            if (S > M)
                for (int i = 0; i < n; ++i) S += (M - S) * 0.2f;
        } else if (robmotion_jump_stage(m) >= 3) {
            S = 0.f;
        } else {
            accelerate = true;
            // Bit 8 is the overrun mark left by the previous call. It renews itself here only
            // while the walking velocity stays above the P.at(0xCC) share of the class speed.
            if (m.hit_flags & 8) {
                S = 1.f;
                overrun = P.at(0xCC) * vc < len(c.walk_vel);
            }
        }
    } else if (G == 3 || G == 6 || G == 7) {
        S = 1.f;
        // A finished dash lets the old velocity decay instead of driving it further, unless gate
        // is false.
        if (c.dash_done && gate) {
            damp_walk = true;
            d = Vec3{0, 0, 0};
        } else {
            damp_walk = false;
            const bool lacks = (c.action_state == 3 && !(m.state & RM_DASH3_ENTERED)) ||
                               (c.action_state == 6 && !(m.state & RM_DASH6_ENTERED)) ||
                               (c.action_state == 7 && !(m.state2 & RM2_DASH7_ENTERED));
            // Until the matching "entered" bit is set, the direction of the last call is reused,
            // so the stick cannot steer yet. Action state 7 replaces it with straight ahead in any
            // case.
            if (lacks) d = c.carry_dir;
            overrun = !(robctrl_is_kind3(c) && A && (Pp == 2 || Pp == 4));
            if (c.action_state == 7) d = Vec3{0, 0, -S};
        }
    } else if (G == 4) {
        if (one_of(K, {3, 7, 11, 13, 21})) {
            carrying(true);
        } else {
            S = 1.f;
            if (c.boost_done && gate) {
                damp_walk = true;
                damp_ext_only = true;
            } else if (m.state & RM_BOOST_ENTERED) {
                if (len(d) >= kMinLen) {
                    vec_normalize(d);
                    d = vec3_scale(d, S);
                }
            } else {
                const Vec3 old = c.carry_dir;
                const Vec3 want = vec3_scale(c.move_input, S);
                // Moves the direction a tenth of the way to the stick on each tick. From (0, 0,
                // -1) towards (1, 0, 0), one tick gives (0.1, 0, -0.9), whose length of about
                // 0.906 becomes S unless boost_keep_speed is set. Sharp steering therefore costs
                // speed.
                for (int i = 0; i < n; ++i) c.carry_dir = vec3_add(c.carry_dir, vec3_scale(vec3_sub(want, c.carry_dir), 0.1f));
                if (!as.boost_keep_speed) S = len(c.carry_dir);
                float c0 = 1.f;
                const float lo = len(old), ln = len(c.carry_dir);
                if (lo > kMinLen && ln > kMinLen) c0 = vec3_dot(old, c.carry_dir) / (lo * ln);
                // Rounding can push the quotient just past 1, where acos would return NaN.
                c0 = c0 > 1.f ? 1.f : (c0 < -1.f ? -1.f : c0);
                float a = std::acos(c0) + cm.f(0x50);
                // The clamp to the range pi/2 to 3pi/2 keeps the cosine at or below zero before
                // the common offset is added. The sign of the sum then picks which of the two
                // common factors scales the change in S.
                a = a < float(M_PI / 2) ? float(M_PI / 2) : (a > float(3 * M_PI / 2) ? float(3 * M_PI / 2) : a);
                float cc = std::cos(a) + cm.f(0x44);
                cc = cc > 1.f ? 1.f : (cc < -1.f ? -1.f : cc);
                const float S0 = S;
                S = S + cc * (cc < 0.f ? cm.f(0x4C) : cm.f(0x48));
                // The change may lower S but not raise it above S0. The floor of 0.001 then keeps
                // S from reaching zero or turning negative.
                if (S > S0) S = S0;
                if (S < 0.001f) S = 0.001f;
                d = c.carry_dir;
                damp_walk = false;
            }
            overrun = robctrl_is_kind3(c) ? (A && Pp != 3) : true;
        }
    } else if (G == 5) {
        if (one_of(K, {3, 7, 11, 13, 21})) {
            carrying(true);
        } else {
            S = 1.f;
            if (c.guard_done && gate) {
                damp_walk = true;
                damp_ext_only = true;
            } else {
                Vec3 st = c.move_input;
                if (len(st) >= kMinLen) vec_normalize(st);
                // The 0.27 affects carry_dir and the target of e, not the walking speed, because d
                // is normalised before walk is built.
                d = vec3_scale(st, 0.27f * M);
                if (m.state & RM_GUARD_ENTERED) {
                    e = Vec3{0, 0, 0};
                } else {
                    const Vec3 cur = world_to_body(c, c.extra_vel);
                    e = cur;
                    // Eases the extra velocity 5% of the way to d per tick, in the robot's frame.
                    // From rest towards 0.27, the first tick gives 0.0135.
                    for (int i = 0; i < n; ++i) e = vec3_add(e, vec3_scale(vec3_sub(d, e), 0.05f));
                }
                // Set after e was eased, so e still follows the stick while the walk goes straight
                // ahead.
                if (robctrl_held_type26_flag(c)) d = Vec3{0, 0, -1};
                damp_walk = false;
                if (!robctrl_is_kind3(c) && !c.blocking_arms_motion) {
                    overrun = true;
                } else if (A) {
                    overrun = Pp != 3;
                } else {
                    S = 1.f;
                    overrun = P.at(0x38) * P.at(0x28) < len(c.walk_vel);
                }
            }
        }
    }
    (void)damp_ext_only;

    // Special movement.
    if (c.special) {
        // Replaces whatever the class branch chose, so this must stay behind the branches and
        // ahead of the carry_dir update.
        d = c.special->move_dir;
        S = c.special->move_speed;
        drive = c.special->drive;
        e = Vec3{0, 0, 0};
        // The old velocity decays only if direction, speed and drive are all near zero. If just
        // one is not, the velocity is rebuilt, and a zero direction then stops the walk at once.
        if (len(d) < kMinLen && S < kMinLen && drive < kMinLen) damp_walk = true;
        else damp_walk = false;
    }

    // Replica speed ramp.
    if (c.ctrl_kind == 2) {
        if (G == 4 && !one_of(K, {3, 7, 11, 13, 21})) {
            const int L = int(as.boost_length * cm.f(0x54));
            // Counts one frame per call up to L: with L = 20, the fifth call gives a progress of
            // 0.25. When L is zero or less, progress is 1 straight away.
            if (c.replica_ramp_frames < L) ++c.replica_ramp_frames;
            const float prev = c.ramp_progress;
            c.ramp_progress = L > 0 ? float(c.replica_ramp_frames) / float(L) : 1.f;
            // Comparing with the previous progress sets the mark on the crossing itself; this
            // block does not clear it again.
            if (c.ramp_progress > c.ramp_threshold && prev <= c.ramp_threshold) c.ramp_passed = 1;
        } else {
            c.replica_ramp_frames = 0;
            c.ramp_progress = 0.f;
        }
    }

    // Stored before normalising, because the boost easing of the next call uses its length as well
    // as its direction.
    c.carry_dir = d;
    if (overrun) m.hit_flags |= 8;
    else m.hit_flags &= uint8_t(~8u);

    // Damping factor.
    const bool low_special = one_of(K, {5, 7, 8, 11, 13, 14, 15, 16, 17, 18, 19, 20, 21});
    const bool switching = arms_switch_kind(robctrl_held_arms(c)) != 0 || m.link4_state > 0 || m.link6_state > 0;
    const RobParam& row0 = robparam_row(0);
    float f;
    // The first match wins, so the order matters: move mode 3 beats everything, the listed action
    // types come next and take their factors from parameter row 0, and only then do posture,
    // switching, special state and air or ground decide.
    if (c.move_mode == 3) f = P.drag_keep[3];
    else if (low_special && Pp == 1) f = row0.drag_keep[1];
    else if (low_special && !switching) f = A ? row0.drag_keep[2] : row0.drag_keep[0];
    else if (low_special) f = row0.drag_keep[1];
    else if (Pp == 1 || switching) f = P.drag_keep[1];
    else if (c.special_state == 1 && A) f = P.drag_keep[as.boost_style == 1 ? 7 : 6];
    else if (c.special_state == 5 && A) f = P.drag_keep[9];
    else if (A) f = P.drag_keep[2];
    else if (c.special_state == 1) f = P.drag_keep[as.boost_style == 1 ? 5 : 4];
    else if (c.special_state == 5) f = P.drag_keep[8];
    else f = P.drag_keep[0];
    // The factor applies per tick, so longer steps raise it to the rounded-up tick count. For f =
    // 0.9 and s = 1.5 the result is 0.81; steps up to 1 use f as it is.
    if (s > 1.f) f = std::pow(f, std::ceil(s));

    const float vmin = cm.f(0x00);
    if (len(c.ext_vel) >= kMinLen) {
        c.ext_vel = vec3_scale(c.ext_vel, f);
        // Multiplying alone would never reach zero, so speeds under vmin are cut to a full stop.
        // The walking velocity below follows the same rule.
        if (len(c.ext_vel) < vmin) c.ext_vel = Vec3{0, 0, 0};
    }
    Vec3 walk{};
    if (damp_walk) {
        walk = vec3_scale(c.walk_vel, f);
        if (len(walk) < vmin) walk = Vec3{0, 0, 0};
    }

    // Speed.
    float speed = S;
    if (accelerate) {
        // A zero table entry means the default rate of 0.04. The gain scales with M, so at s = 1 a
        // start from zero reaches any stick level in about 25 calls, and the minimum stops it from
        // overshooting.
        const float acc = P.at(0xD8) != 0.f ? P.at(0xD8) : 0.04f;
        speed = std::fmin(M, S + M * acc * s);
    }

    if (!damp_walk) {
        // Only the direction of d is used from here on; a zero vector stays zero instead of being
        // normalised.
        Vec3 dn = d;
        if (len(dn) >= kMinLen) vec_normalize(dn);
        else dn = Vec3{0, 0, 0};
        // The class speed turns the speed fraction into units per frame; the special
        // movements give their speed in units per frame.
        const float scale = c.special ? 1.f : vc;
        walk = body_to_world(c, vec3_scale(dn, drive * speed * scale));
        walk.y = 0.f;
    }
    // The impulse is added after either path and stored in walk_vel, so a later damped call fades
    // it together with the walk.
    walk = vec3_add(walk, Vec3{c.impulse_vel.x, 0.f, c.impulse_vel.z});
    c.walk_vel = walk;
    c.extra_vel = body_to_world(c, e);
    c.cur_speed = speed;
    // True only on the call in which the robot goes from air to ground, so the landing speed is
    // recorded once per landing.
    if (c.on_ground && !c.was_on_ground) m.landing_vert_speed = c.vert_speed;
}

// Works on a local aim and on c.rot directly, and writes aim back only near the end. The result is
// 2 by default; it drops to 0 when a requested slot needs a weapon switch that is not yet under
// way, and move mode 2 replaces it altogether.
uint32_t robctrl_update_heading(RobCtrl& c) {
    RobMotion& m = c.motion;
    const float s = robctrl_frame_step();
    const int n = robctrl_frame_ticks();
    const MotionSeqInfo& low = robmotion_info(m, false);
    const int lower_type = low.action_type, upper_type = robmotion_action_type(m, true);
    uint32_t out = 2;
    int F = arms_switch_kind(robctrl_held_arms(c));
    int Fr = F;
    // Slot 255 means no request; Fr then equals the switch kind of the held weapon.
    if (m.req_slot != 255 && m.main_unit) {
        Fr = arms_switch_kind(robmotion_slot_arms_id(m.main_unit, m.req_slot));
    }
    if (Fr != 0 && F == 0) out &= ~2u;

    float w = 0.f;
    int cls = -1;
    if (len(c.walk_vel) >= 1e-5f) {
        // In classes 0 and 1 the angle is the lead of the body over the aim, otherwise the
        // direction of travel relative to the body. A robot at rest keeps cls = -1, which the turn
        // in place below requires.
        w = (low.move_class == 0 || low.move_class == 1) ? c.rot.y - c.aim_rot.y : dir_relative_yaw(c.walk_vel, c.rot.y);
        cls = dir_class9(w);
    }
    const Vec3 prev_rot = c.rot, prev_aim = c.aim_rot;
    Vec3 aim = c.aim_rot;
    bool allow_turn = true;
    if (c.move_mode != 3 && c.move_mode != 4) {
        aim.x = c.look_angles.x;
        aim.y = c.look_angles.y;
        aim.z = 0.f;
        if (low.posture == 1 && c.model) aim.y = angle_wrap_pi(aim.y + c.model->stance_angle());
    } else {
        // In these two modes look_target sets the aim. Mode 3 gives the body the whole rotation,
        // mode 4 only the yaw, and neither may start a turn in place.
        aim = c.look_target;
        if (c.move_mode == 3) c.rot = aim;
        else c.rot = Vec3{c.rot.x, aim.y, c.rot.z};
        c.target_rot = aim;
        allow_turn = false;
    }
    // The code below tests F only against zero, so 14 serves to skip the aim adjustments and take
    // the switch path.
    if (lower_type == 8 || m.link6_state == 1 || (robctrl_is_kind3(c) && low.posture == 1 && F == 0)) F = 14;
    if (F == 0) {
        if (Fr != 0) {
            // Closes a tenth of the gap to the body yaw per unit of step: a gap of 1 radian at s =
            // 1 moves the aim by 0.1.
            aim.y = angle_wrap_pi(aim.y + angle_wrap_pi(c.rot.y - aim.y) * 0.1f * s);
        } else if (robctrl_is_kind3(c)) {
            if (cls != -1) aim.y = c.rot.y;
        } else if (std::fabs(w) < 0.9424778f && !(lower_type != 0 && lower_type == upper_type) &&
                   (cls == 0 || cls == 5 || cls == 6)) {
            for (int i = 0; i < n; ++i) {
                // Wrapping the difference takes the short way round across the +/-pi seam. A tiny
                // remainder is added whole, so the approach ends exactly on target.
                const float diff = angle_wrap_pi((c.rot.y - w) - aim.y);
                aim.y = angle_wrap_pi(std::fabs(diff) < 1e-5f ? aim.y + diff : aim.y + diff * 0.1f);
            }
        } else if (cls != -1) {
            aim.y = c.rot.y;
        }
    }
    const int held = robctrl_held_arms(c);
    if (one_of(held, {744, 745, 746, 871, 973}) && low.posture != 1 && lower_type == 0 && c.upper_request == 1 &&
        (m.upper_perm & 4))
        aim.y = c.rot.y;
    const bool keep_body = ((low.posture >= 2 && low.posture <= 4) && upper_type != 8) ||
                           one_of(upper_type, {5, 9, 14, 15, 16, 17, 18, 19, 20}) || (low.flags & 0x60) ||
                           c.move_mode == 3;
    if (keep_body) {
        if (robmotion_jump_stage(m) >= 1 || robmotion_in_seq_127_130(m))
            aim.y = angle_wrap_pi(c.rot.y - (prev_rot.y - prev_aim.y));
        if (m.state & RM_LOWER_TYPE9_ENTERED) {
            c.spin_base = c.rot.y;
            c.spin_angle = c.rot.y - float(M_PI);
        }
        // Copies the whole body rotation, pitch and roll included. Taking this branch also means
        // that no turn is requested.
        aim = c.rot;
    } else if (F != 0) {
        robctrl_request_turn(c, -1);
    } else if (allow_turn && !(c.move_mode == 5 || c.move_mode == 6) && !(low.flags & 6) && cls == -1) {
        const float D = angle_wrap_pi(aim.y - c.rot.y);
        const float k = c.turn_speed_factor;
        const float ad = std::fabs(D);
        int base = -1;
        // The limits are 162, 72 and 36 degrees; smaller gaps request nothing.
        if (ad > 2.8274333f) {
            base = 4;
            c.turn_frames = 4.f * k;
        } else if (ad > 1.2566371f) {
            base = 2;
            // Scales the length with the angle inside the band. With k = 1 it runs from 2 at 72
            // degrees to 4 at 162, so a gap of 1.5 radians gives about 2.31.
            c.turn_frames = 2.f * ((1.f - (2.8274333f - ad) * 2.f / float(M_PI)) * k + 1.f);
        } else if (ad > 0.6283185f) {
            base = 0;
            c.turn_frames = 3.f * (1.f - (1.2566371f - ad) * 5.f / float(M_PI)) * k + 1.f;
        }
        // A negative gap takes the even index and a positive one the odd: D = -1.5 requests turn
        // 2, D = 1.5 requests 3. A robot already in class 1 must finish that motion first, so a
        // running turn is not restarted.
        if (base >= 0 && (c.action_state == 0 || c.action_state == 1) &&
            (low.move_class != 1 || (m.state & RM_LOWER_FINISHED)))
            robctrl_request_turn(c, base + (D < 0.f ? 0 : 1));
    }
    if (upper_type == 9) {
        // Spin: the body and aim turn by one full turn over the spinning motion's length
        // (spin constant 2: 2 x pi per motion), at the motion's playback rate, and stop at
        // the spin base.
        constexpr float kSpinConstant = 2.f;
        const float len = c.model ? c.model->length(1) : 0.f;
        // Without a model the length is 0, and this check prevents the division by it. The local
        // len hides the vector helper of the same name inside this block.
        if (len > 0.f) {
            float step = s * m.motion_rate * kSpinConstant * float(M_PI) / len;
            if (c.spin_angle - step < c.spin_base) step = c.spin_angle - c.spin_base;
            if (step < 0.f) step = 0.f;
            c.spin_angle -= step;
            aim.y -= step;
            c.rot.y -= step;
        }
        c.spin_active = 1;
    }
    // Both yaws drift by the same amount, so the angle between aim and body stays the same.
    aim.y -= float(n) * c.yaw_drift;
    c.rot.y -= float(n) * c.yaw_drift;
    // Roll fades by a tenth per call when no special movement runs. A special movement sets it
    // through bit 0 of its flags, or else leaves it untouched.
    if (!c.special) c.rot.z *= 0.9f;
    else if (c.special->ctl_flags & 1) c.rot.z = c.special->roll;
    // The steps above add and subtract freely, so both yaws are wrapped before they are stored and
    // compared again in the next call.
    aim.y = angle_wrap_pi(aim.y);
    c.rot.y = angle_wrap_pi(c.rot.y);
    c.aim_rot = aim;
    c.target_rot = aim;
    // A turret weapon (group 41) takes the aim pitch itself; the body aims level.
    {
        const int held = robctrl_held_arms(c);
        // The range check comes first because held may lie outside the table. Only target_rot
        // loses its pitch; aim_rot keeps it.
        if (held >= 0 && held < ARMS_COUNT && get_arms_record(held, false).group == 41 && c.model) {
            c.model->set_turret_pitch(c.target_rot.x);
            c.target_rot.x = 0.f;
        }
    }
    // Turning in place: bit 1 stays clear while the turn motion runs.
    if (c.move_mode == 2) {
        // A negative sub variant means no turn motion is running, and so does a finished class 1
        // motion; both return 2.
        const bool running = m.sub_variant >= 0 && !(low.move_class == 1 && (m.state & RM_LOWER_FINISHED));
        out = running ? 0u : 2u;
    }
    // The model faces +z: its yaw is the body yaw turned by pi.
    if (c.model)
        c.model->set_orientation(Vec3{c.rot.x, angle_wrap_pi(c.rot.y + float(M_PI)), c.rot.z},
                                 Vec3{aim.x, angle_wrap_pi(aim.y + float(M_PI)), aim.z});
    return out;
}
