// Frame bookkeeping of the controller (the prepare and finish steps, boost start and dash
// durations), the energy gauge, the motion anchor, the fall clamp, the action-blocking
// test and the camera-follow parameters.
#include <cmath>
#include <initializer_list>

#include "arms/arms.h"
#include "movectrl/robctrl.h"
#include "movectrl/robmove.h"
#include "movectrl/seqmot.h"

namespace {

bool one_of(int v, std::initializer_list<int> set) {
    for (int x : set)
        if (v == x) return true;
    return false;
}

// A downward speed used in two ways: as the value vert_speed is held at on the ground, and, scaled
// by gravity_scale, as the slope that bends the top of a jump in robctrl_prepare_frame.
constexpr float kHeavyGravity = -0.01362034771591425f;

// The common factor of the energy gauge costs. robctrl_prepare_frame uses the same product to
// decide whether an air step can be afforded, so the test and the later charge have to stay in
// step.
float cost_base(const RobCtrl& c) {
    const RobCtrlAssembly& a = robctrl_assembly(c);
    return a.energy_cost_base * c.params.at(0x10C) * a.energy_cost_mul;
}

// Two separate id ranges count as guard sequences even when the move class is not 5.
// robctrl_finish_frame relies on this to keep guard_frames running and to hold a special state
// through them.
bool in_guard_seq(const RobMotion& m) {
    const uint32_t q = m.lower_seq;
    return (q >= 127 && q <= 130) || (q >= 173 && q <= 176);
}

}  // namespace

// ---- energy ----

void robctrl_update_energy(RobCtrl& c) {
    // The frame's costs are summed as a negative number in C, then applied to the gauge as h.
    // After that R decides whether anything may recover, and an empty gauge runs on energy_lock
    // instead. With jump_boost at zero the gauge and the lock both stay as they were.
    if (c.ctrl_kind == 2 || !c.jump_boost) return;
    const RobMotion& m = c.motion;
    const RobParam& P = c.params;
    const RobCtrlAssembly& as = robctrl_assembly(c);
    const float s = robctrl_frame_step();
    const MotionSeqInfo& low = robmotion_info(m, false);
    const int G = low.move_class, Pp = low.posture, K = robmotion_action_type(m, true);
    const uint32_t W = m.state, W2 = m.state2;
    const float B = cost_base(c);
    const bool crouched = Pp >= 2 && Pp <= 4;
    const int jp = c.jump_phase;
    float C = 0.f;
    if (c.heavy_fall) {
        // The gauge pays only for an air step; the motion's costs go to the energy gauge of
        // the main unit's special slot.
        if (c.air_step_started) C -= B * P.at(0x138) * as.air_step_cost_mul;
        ArmsUnit* mu = m.main_unit;
        if (robctrl_motion_blocks_action(c) && mu && mu->in_use && mu->slot_count > 3) {
            const bool a558 = robctrl_holds_arms_558(c);
            // T collects start costs, which come from entry flags and jump phases. guard scales
            // the running drain, which is paid only when T stays zero.
            float T = 0.f, guard = 1.f;
            if (G == 5) {
                if (W & RM_UPPER_TYPE3_ENTERED) T += P.at(0x180) * (a558 ? P.at(0x1AC) : 1.f);
                if (W & RM_UPPER_TYPE7_ENTERED) T += P.at(0x184);
                if (W & RM_UPPER_TYPE11_ENTERED) T += P.at(0x188);
                if (W2 & RM2_UPPER_TYPE13_ENTERED) T += P.at(0x18C);
                if (W2 & RM2_UPPER_TYPE21_ENTERED) T += P.at(0x1B8);
                if (K == 3 && a558) guard = P.at(0x1B0);
            }
            // In a posture other than 2 or 3 this entry sets guard to zero, so unless another term
            // raises T, the slot is charged an amount of zero for the frame.
            if (W2 & RM2_UPPER_TYPE14_ENTERED) {
                if (Pp == 2) T += P.at(0x1A4);
                else if (Pp == 3) T += P.at(0x1A8);
                else guard = 0.f;
            }
            if (jp == 1 && (W & RM_POSTURE2_ENTERED)) T += P.at(0x194);
            if (jp == 3) T += (W2 & RM2_POSTURE4_ENTERED) ? P.at(0x19C) : P.at(0x190);
            if (W & RM_DASH6_ENTERED) T += P.at(0x1A0);
            if (W & RM_LOWER_TYPE9_ENTERED) T += P.at(0x198);
            if (W2 & RM2_DASH7_ENTERED) T += P.at(0x1B4);
            ArmsSlot& sp = mu->slots[3];
            // A start cost replaces the running drain and is not added to it. With P(0x110) = 2
            // and T = 3 the slot pays 6; with T = 0 and guard = 1 it pays 2. The fourth argument
            // tells the two kinds of charge apart.
            if (T > 0.f) arms_slot_use_energy(*mu, sp, T * P.at(0x110), true, false);
            else arms_slot_use_energy(*mu, sp, P.at(0x110) * guard, false, false);
        }
    } else {
        // Rates multiplied by s scale with the frame step. Rates without s are charged whole in
        // each frame their condition holds, which is why most of them hang on an entry flag.
        const auto term = [&](float rate) { C -= B * rate; };
        if (G == 6 && (W & RM_DASH6_ENTERED)) term(P.at(crouched ? 0x150 : 0x14C));
        if (G == 7 && (W2 & RM2_DASH7_ENTERED)) term(P.at(crouched ? 0x178 : 0x174));
        if (G == 3 && (W & RM_DASH3_ENTERED)) term(P.at(crouched ? 0x130 : 0x12C) * as.dash_cost_mul);
        // In posture 3 the running cost of class 4 applies only during one of the five listed
        // action types; in other postures it applies regardless of the action.
        if (G == 4 && !(Pp == 3 && !one_of(K, {3, 7, 11, 13, 21}))) {
            float r = P.at(0x114) * s;
            if (c.ramp_progress > 0.f) r *= as.charge_cost_mul;
            // This assigns r afresh, so the charge multiplier from the line before has no effect
            // for this combination.
            if (K == 3 && robctrl_holds_arms_558(c)) r = P.at(0x114) * s * P.at(0x170);
            term(r);
        }
        // Class 4 is left out here and in the similar terms below because its running cost above
        // already applies during these actions.
        if ((W & RM_UPPER_TYPE3_ENTERED) && G != 4) term(P.at(0x134) * (robctrl_holds_arms_558(c) ? P.at(0x16C) : 1.f));
        if ((W & RM_UPPER_TYPE7_ENTERED) && G != 4) term(P.at(0x13C));
        if (W & RM_LOWER_TYPE9_ENTERED) term(P.at(0x140));
        if ((W & RM_UPPER_TYPE11_ENTERED) && G != 4) term(P.at(0x154));
        if ((W2 & RM2_UPPER_TYPE13_ENTERED) && G != 4) term(P.at(0x158));
        if ((W2 & RM2_UPPER_TYPE21_ENTERED) && G != 4) term(P.at(0x17C));
        if ((W2 & RM2_UPPER_TYPE14_ENTERED) && Pp == 3) term(P.at(0x168));
        // Entering posture 2 costs the 0x118 rate from an ordinary class and the 0x11C rate from
        // classes 3, 4, 6 and 7, while class 5 adds no jump cost here.
        if (jp == 1 && (W & RM_POSTURE2_ENTERED)) {
            if (G < 3 || G > 7) term(P.at(0x118) * as.jump_cost_mul);
            else if (G != 5) term(P.at(0x11C) * as.jump_cost_mul);
        }
        if (jp == 1 && (W & RM_POSTURE3_ENTERED) && (G == 3 || G == 6 || G == 7)) term(P.at(0x11C) * as.jump_cost_mul);
        if (jp == 2) term(P.at(0x120) * s);
        if (jp == 3) {
            // The three costs of jump phase 3 exclude each other: entering posture 4 comes first,
            // then a type 14 start, then the flat rate.
            if (W2 & RM2_POSTURE4_ENTERED) term(P.at(as.air_boost_style == 1 ? 0x148 : 0x144));
            else if (W2 & RM2_UPPER_TYPE14_ENTERED) term(P.at(0x164));
            else term(P.at(0x128));
        }
        if (jp == 4) {
            if (Pp == 4) term(P.at(as.air_boost_style == 1 ? 0x160 : 0x15C));
            else term(P.at(0x124) * s);
        }
        if (c.air_step_started) term(P.at(0x138) * as.air_step_cost_mul);
    }
    // Overspending leaves no debt: with energy 5 and costs of 8, h is -3 and becomes 0. The small
    // threshold also turns a float remainder into an exact zero, so the empty branch below is sure
    // to see it.
    float h = c.energy + C;
    if (h <= 0.0001f) h = 0.f;

    // R says whether the gauge may recover and whether the lock may count down. Costs have already
    // been taken by now, so R does not affect them.
    bool R = true;
    if (c.move_mode == 3 || c.move_mode == 4 || G == 9) {
        R = true;
    } else if (G == 3 || G == 4 || G == 6 || G == 7) {
        R = false;
    } else {
        // In the air, recovery stops when there is no launch (-1) unless the kind 3 float applies.
        // Launch value 2 stops it even for a floating robot, and other launch values let it go on.
        if (!c.on_ground && ((!robctrl_kind3_floats(c) && c.launch == -1) || c.launch == 2)) R = false;
        if (robmotion_jump_stage(m) >= 1 && m.lower_seq != 27 &&
            !((c.special_state == 1 || c.special_state == 5) && c.heavy_fall))
            R = false;
        if (robctrl_in_second_jump(c) && m.lower_seq != 27) R = false;
        if (m.jump_step != 0) R = false;
        int wid = robctrl_held_arms(c);
        // A requested slot takes the place of the held weapon in this test, so recovery stops as
        // soon as a weapon with a switch motion is asked for. 255 stands for no request.
        if (m.req_slot != 255 && m.main_unit) wid = robmotion_slot_arms_id(m.main_unit, m.req_slot);
        if (arms_switch_kind(wid) != 0) R = false;
        if (m.switch_reason == 2 || m.switch_reason == 6) R = false;
        if (low.action_type == 9) R = false;
    }
    const bool halved = robctrl_is_kind3(c) && (c.liquid_kind == 1 || c.liquid_kind == 3) && c.hover_low;
    float recovery = 0.f;
    if (h <= 0.f) {
        // The first empty frame only starts the lock at 120 and raises overheat; counting begins
        // on a later frame. While R is false the lock stands still.
        if (c.energy_lock <= 0) {
            c.energy_lock = int32_t(60.f * 2.f);
            c.overheat = 1;
        } else if (R) {
            // The cast drops the fraction, so the count is coarse: energy_regen * s = 3.5 gives a
            // step of 3, and halving makes it 1. At 3 per frame the 120 units take 40 counting
            // frames.
            int step = int(as.energy_regen * s);
            if (halved) step /= 2;
            // A lock must end: below one unit per frame the lock still counts down by one.
            if (step < 1) step = 1;
            c.energy_lock -= step;
        }
        // The gauge comes back full at once in the frame the lock runs out, with no gradual refill
        // from zero.
        if (c.energy_lock <= 0) h = c.energy_max;
    } else if (h < c.energy_max && R) {
        // A regen multiplier below 1 counts as 1, so it can speed recovery but not slow it. With
        // energy_regen 60, s = 1 and a multiplier of 0.5 the gain is 60 / 120 = 0.5 for the frame.
        recovery = as.energy_regen * s * std::fmax(as.energy_regen_mul, 1.f) / 120.f;
        if (halved) recovery *= 0.5f;
    }
    // The cap also trims the last step: 99.8 plus 0.5 with a maximum of 100 ends at 100.
    c.energy = std::fmin(c.energy_max, h + recovery);
}

// ---- anchor, fall clamp, action blocking, camera ----

void robctrl_update_anchor(RobCtrl& c, uint32_t status_before) {
    const RobMotion& m = c.motion;
    // The anchor snaps to the position when either state bit of 0x11 is set, when status bit 0
    // differs from status_before, or when status bit 1 is already set. The snap sets bit 1 itself,
    // so further calls keep snapping until robctrl_prepare_frame clears it.
    if ((m.state & 0x11u) || ((c.status ^ status_before) & 1u) || (c.status & 2u)) {
        c.anchor_offset = Vec3{0, 0, 0};
        c.anchor = c.pos;
        c.status |= 2u;
    } else if (robmotion_move_class(m, false) == 2) {
        // In class 2 the anchor moves by its own offset in the horizontal plane and takes only its
        // height from the robot, so the two can drift apart. Any other class pulls it back onto
        // the position.
        c.anchor.x += c.anchor_offset.x;
        c.anchor.z += c.anchor_offset.z;
        c.anchor.y = c.pos.y;
    } else {
        c.anchor_offset = Vec3{0, 0, 0};
        c.anchor = c.pos;
    }
    // Looking at the previous mode as well keeps this bit set for one more frame after mode 5 is
    // left; mode 6 has no such extra frame.
    if (c.prev_move_mode == 5 || c.move_mode == 5 || c.move_mode == 6) c.status |= 4u;
    else c.status &= ~4u;
}

void robctrl_update_fall_clamp(RobCtrl& c) {
    if (c.ctrl_kind != 2) {
        // The old state has to be saved before the switch below overwrites it, so that a
        // transition can be seen by comparing the two.
        c.prev_fall_clamp = c.fall_clamp;
        const int ph = c.jump_phase;
        // Phase 1 is exempt because a jump can be in that phase while the robot still stands on
        // the ground; resetting then would lose its start.
        if (c.on_ground && ph != 1) {
            c.fall_clamp = 0;
        } else {
            // Each call makes one transition. Starting at 0 with lift at zero, airborne phases 1,
            // 2, 2, 4 give states 1, 2, 2, 3, and the next call returns to 0 unless lift is above
            // zero. State 3 depends on lift alone, whatever the phase.
            switch (c.fall_clamp) {
                case 0: c.fall_clamp = (ph != 0 || c.air_step_started) ? 1 : 0; break;
                case 1: c.fall_clamp = (c.lift > 0.f || ph == 4) ? 3 : (ph == 2 ? 2 : 0); break;
                case 2: c.fall_clamp = ph == 2 ? 2 : (ph == 3 ? 1 : (ph == 4 ? 3 : 0)); break;
                case 3: c.fall_clamp = c.lift > 0.f ? 3 : 0; break;
                default: c.fall_clamp = 0; break;
            }
        }
    }
    // From here on the work is for the model, and it runs for ctrl_kind 2 as well, which skips the
    // state machine above.
    if (!c.model) return;
    const MotionSeqInfo& low = robmotion_info(c.motion, false);
    const int G = low.move_class, Pp = low.posture;
    // Tread speed is nonzero only in classes 4 and 5 outside postures 2 to 4: -1 for latched
    // direction 1, 1.5 for the others.
    if ((G == 4 || G == 5) && !(Pp >= 2 && Pp <= 4)) c.model->set_tread(true, c.motion.move_dir_latched == 1 ? -1.f : 1.5f);
    else if (G == 8 && c.motion.index4 >= 3 && c.motion.index4 <= 9) c.model->set_tread(false, 0.f);
    else c.model->set_tread(true, 0.f);
}

bool robctrl_motion_blocks_action(const RobCtrl& c) {
    const RobMotion& m = c.motion;
    const MotionSeqInfo& low = robmotion_info(m, false);
    if (c.heavy_fall)
        return (m.state & RM_DASH6_ENTERED) || (m.state & RM_LOWER_TYPE9_ENTERED) || (m.state2 & RM2_DASH7_ENTERED) || (m.state2 & RM2_UPPER_TYPE14_ENTERED) ||
               (c.jump_phase >= 1 && c.jump_phase <= 4);
    if (low.move_class == 5) return low.posture != 3 || one_of(low.action_type, {3, 7, 11, 13, 21});
    return false;
}

// The structure is both input and output: rate and the second byte of reserved are read before
// they are overwritten, so the caller must set them ahead of each call.
void robctrl_get_camera_params(const RobCtrl& c, CameraFollowParams* p) {
    if (!p) return;
    const RobMotion& m = c.motion;
    const MotionSeqInfo& low = robmotion_info(m, false);
    const int G = low.move_class, Pp = low.posture, K = robmotion_action_type(m, true), D = m.move_dir_latched;
    float rate = 0.35f, param = 0.01f;
    int mode = 0;
    const float caller = p->rate;
    if (G == 2) {
        // While status bit 1 marks a snapped anchor, the caller's own rate is kept but capped at
        // 0.35: 0.2 stays 0.2 and 0.6 becomes 0.35. Without the snap the rate is 0.5.
        rate = !(c.status & 2u) ? 0.5f : (caller <= 0.35f ? caller : 0.35f);
    } else if (G == 4) {
        const bool charged = c.ramp_progress > c.ramp_threshold;
        const float plain[5] = {0.18f, 0.09f, 0.07f, 0.12f, 0.5f};
        const float fast[5] = {c.camera_values[0], 0.12f, 0.08f, 0.13f, 0.5f};
        // A direction outside 0 to 3 maps to the fifth entry, which is 0.5 in both tables and
        // keeps the index within bounds.
        const int i = (D >= 0 && D <= 3) ? D : 4;
        rate = charged ? fast[i] : plain[i];
        if (charged) {
            mode = 6;
            if (i == 0) param = c.camera_values[1];
        } else if (i == 0) {
            param = 2.f;
            mode = 5;
        }
    } else if (G == 3 || G == 6 || G == 7) {
        rate = 0.03f;
        if (D == 0) {
            mode = 5;
            param = (Pp >= 2 && Pp <= 4) ? 2.f : 3.f;
        } else if (D == 1) {
            rate = 0.12f;
        } else if (D == 2) {
            rate = 0.08f, param = 2.f, mode = 1;
        } else if (D == 3) {
            rate = 0.13f, param = 1.f, mode = 2;
        } else {
            rate = 0.5f;
        }
    }
    // These action types override only the rate; mode and param keep what the move class chose
    // above.
    if (G >= 3 && G <= 7 && one_of(K, {3, 7, 11, 13, 14, 20, 21})) rate = 0.04f;
    // The caller's flag comes last so that it wins over class and action. reserved is cleared
    // below, so the flag lasts for one call.
    if ((p->reserved >> 8) & 0xFF) {
        rate = 0.5f, param = 0.01f, mode = 4;
    }
    p->rate = rate;
    // secondary uses a fixed 0.3 in postures 2 to 4 or during a launch, and otherwise follows the
    // final rate, including the overrides above.
    p->secondary = ((Pp >= 2 && Pp <= 4) || c.launch != -1) ? 0.3f : rate;
    p->param = param;
    p->mode = mode;
    p->reserved = 0;
    p->arms_id = robctrl_held_arms(c);
}

// ---- prepare, boost and dash, finish ----

bool robctrl_update_boost_dash(RobCtrl& c) {
    RobMotion& m = c.motion;
    const RobCtrlAssembly& as = robctrl_assembly(c);
    const RobParamCommon& cm = robparam_common();
    const int ticks = robctrl_frame_ticks();
    const MotionSeqInfo& low = robmotion_info(m, false);
    const int G = low.move_class, Pp = low.posture, T = low.action_type, K = robmotion_action_type(m, true);
    // The window runs down before the early returns, so it also expires while the robot is locked
    // or in a state that cannot boost.
    if (c.boost_window > 0) {
        c.boost_window -= ticks;
        if (c.boost_window < 0) c.boost_window = 0;
    }
    if (c.ctrl_kind == 2 || (m.state & RM_LOCKED)) return false;
    if (c.move_mode == 3 || c.move_mode == 4 || G == 8 || G == 9 || K == 5 || T == 9 || c.action_state == 8) {
        // The three done flags are set together so that no dash, boost or guard counts as still
        // running in these states.
        c.dash_done = c.boost_done = c.guard_done = 1;
        return false;
    }
    const int held = robctrl_held_arms(c);
    // A start needs a fresh press: robctrl_finish_frame copies boost_req to boost_req_prev and
    // then clears it, so a request repeated each frame passes here once. A special state still in
    // progress also blocks it.
    const bool wanted = c.boost_req && !c.boost_req_prev && c.boost_held && (m.link5_state == 0 || m.link5_state == 2) &&
                        c.special_state == 0 && c.upper_request != 5 &&
                        !(one_of(held, {744, 745, 746, 871, 973}) && c.free_aim == 1);
    const int window = cm.i(0x90);
    bool start = false;
    // Boosting takes two presses. With a window of 20 and one tick per frame, the first press sets
    // 20; a second one nine frames later finds 11 and starts. A press after the window has reached
    // 0 merely opens it again. The inequality rejects a window that has not run down at all since
    // it was opened.
    if (wanted && c.boost_window > 0 && c.boost_window != window) start = true;
    if (c.boost_held && c.boost_window <= 0) c.boost_window = window;
    ArmsUnit* hu = (m.cur_link >= 0 && m.cur_link <= 7 && m.links[m.cur_link].unit) ? m.links[m.cur_link].unit
                                                                                    : m.main_unit;
    // With shots still to fire only the plain dashes (types 1 and 5) start.
    if (start && hu && arms_unit_has_pending_shots(&hu) && as.boost_type != 1 && as.boost_type != 5) return false;
    if (start) {
        c.special_state = 0;
        if (as.boost_type == 1) {
            c.dash_frames = 0;
            m.hit_timer = 0;
            m.hit_flags &= uint8_t(~0x10u);
            c.move_input = c.raw_stick;
            c.special_state = 1;
            // With a centred stick there is no direction to dash in, so forward is requested. Gait
            // 5 with the type 26 flag goes forward whatever the stick says.
            if ((c.gait == 5 && robctrl_held_type26_flag(c)) ||
                (c.move_input.x == 0.f && c.move_input.y == 0.f && c.move_input.z == 0.f))
                robctrl_request_move(c.gait, c, Vec3{0, 0, -1});
            c.gait = 6;
            robctrl_set_action_state(c, 6);
        } else if (as.boost_type == 5) {
            c.dash_frames = 0;
            m.hit_timer = 0;
            m.hit_flags &= uint8_t(~0x10u);
            c.special_state = 5;
            // Unlike type 1, this dash ignores the stick and requests forward in each case.
            robctrl_request_move(c.gait, c, Vec3{0, 0, -1});
            c.gait = 7;
            robctrl_set_action_state(c, 7);
        } else if ((as.boost_type >= 2 && as.boost_type <= 4) || as.boost_type == 6) {
            // Arms-linked boost motions: a glide attack (7), a charge (11), a strike (13) or
            // the type-21 rush, with the held unit's link slot and boost mode.
            const bool style6_ok = as.boost_style != 6 || (robctrl_holds_arms_218_789(c) && c.heavy_fall && hu &&
                                                           (hu->flags & aflag::SPECIAL_READY));
            // Only action types 0, 2 and 6 can be interrupted by a linked boost. Gait and action
            // state are set before the request, but special_state changes only once the request
            // has been accepted.
            if (style6_ok && (K == 0 || K == 2 || K == 6)) {
                c.upper_request = c.lower_request = 0;
                c.gait = c.heavy_fall ? 5 : 4;
                robctrl_set_action_state(c, c.gait);
                bool ok;
                if (as.boost_type == 6) {
                    ok = robctrl_request_kept(c, 21, 0);  // counts the action
                } else {
                    ok = robctrl_request_action(as.boost_type == 2 ? 7 : as.boost_type == 3 ? 11 : 13, c, 4);
                }
                if (ok) {
                    // Both tables are indexed by boost_type, and the zeros at 0, 1 and 5 pad types
                    // handled in other branches. Type 2 requests action 7 with state 3 and link
                    // mode 1; type 3 requests action 11 with state 2 and mode 3. Type 6 leaves the
                    // unit's link fields alone.
                    static const int kState[7] = {0, 0, 3, 2, 4, 0, 6};
                    static const int kMode[7] = {0, 0, 1, 3, 4, 0, 0};
                    c.special_state = kState[as.boost_type];
                    m.index8 = as.boost_style;
                    if (as.boost_type != 6 && hu) {
                        arms_unit_set_link_slot(&hu, as.boost_style);
                        hu->link_unit = kMode[as.boost_type];
                    }
                    m.hit_timer = 0;
                    m.hit_flags &= uint8_t(~0x10u);
                    if (K == 6) {
                        c.type6_flag = 1;
                        m.upper_perm2 |= 4;
                    }
                }
            }
        }
        if (c.special_state != 0) c.special_timer = 1;
    }
    // Dash durations.
    if (G == 3 || G == 6 || G == 7) {
        // b is the limit for posture 3 and a the one for the other postures. The assembly
        // multiplier affects class 3 only, and the cast truncates: 30 * 1.25 = 37.5 becomes 37, so
        // the dash ends once dash_frames reaches 38.
        int a = 0, b = 0;
        if (G == 3) {
            a = int(float(cm.i(0x1C)) * as.dash_time_mul);
            b = int(float(cm.i(0x20)) * as.dash_time_mul);
        } else if (G == 6) {
            a = as.boost_style == 1 ? cm.i(0x28) : cm.i(0x24);
            b = as.boost_style == 1 ? cm.i(0x30) : cm.i(0x2C);
        } else {
            a = cm.i(0x34);
            b = cm.i(0x38);
        }
        bool end = false;
        if (Pp == 3) end = c.dash_frames > b;
        else if (Pp == 2 || Pp == 4) end = c.action_state == 0 || c.dash_frames > a;
        else end = c.dash_frames > a;
        if (end) {
            // With gait 4 an expired dash tries to go over into class 4 movement. Only when that
            // request is refused does the dash count as done, and then the stop request below
            // follows.
            if (c.gait == 4) {
                c.boost_done = 0;
                c.dash_done = robctrl_request_move(4, c, c.move_input) ? 0 : 1;
            } else {
                c.dash_done = 1;
            }
            if (c.dash_done && !robctrl_is_kind3(c) && !c.blocking_arms_motion) robctrl_request_move(c.gait, c, Vec3{0, 0, 0});
        }
    }
    if (G == 4) {
        // robctrl_finish_frame resets gait to 2, so class 4 movement ends by default unless a gait
        // from 3 to 7 was chosen again for this frame.
        bool end = !(c.gait >= 3 && c.gait <= 7);
        const bool released = std::sqrt(vec3_dot(c.move_input, c.move_input)) < 0.00001f;
        if (released) {
            // A short grace period bridges a released stick. From 5, with one tick per frame, four
            // released frames still move along carry_dir; the fifth reaches 0 and is no longer
            // carried. Moving the stick restores the full 5.
            c.boost_idle -= ticks;
            if (c.boost_idle < 0) c.boost_idle = 0;
        } else {
            c.boost_idle = 5;
        }
        if (!end && c.boost_idle > 0 && released) {
            c.move_input = c.carry_dir;
            c.gait = 4;
            if (!robctrl_request_move(4, c, c.carry_dir)) end = true;
        }
        // The listed attacks and the entry frame override the end decided above; otherwise a move
        // could be stopped in the very frame it began.
        if (one_of(K, {3, 7, 11, 13, 21}) || (m.state & RM_BOOST_ENTERED)) end = false;
        c.boost_done = end ? 1 : 0;
        if (end && !((robctrl_is_kind3(c) || c.blocking_arms_motion) && Pp >= 2 && Pp <= 4))
            robctrl_request_move(c.gait, c, Vec3{0, 0, 0});
    }
    if (c.gait == 5) c.guard_done = 0;
    if (G == 5) {
        bool end = true;
        // Leaving the guard for a dash or gait 3 returns before the end handling, which would
        // otherwise follow the new move with a stop request.
        if (c.gait == 3 || c.gait == 6 || c.gait == 7) {
            robctrl_request_move(c.gait, c, c.move_input);
            return true;
        }
        if (c.gait == 4 || c.gait == 5) end = !c.heavy_fall;
        if (one_of(K, {3, 7, 11, 13, 21})) {
            c.guard_done = 0;
            end = false;
        }
        if (end) {
            c.guard_done = 1;
            if (!((robctrl_is_kind3(c) || c.blocking_arms_motion) && Pp >= 2 && Pp <= 4))
                robctrl_request_move(c.gait, c, Vec3{0, 0, 0});
        }
    }
    return true;
}

bool robctrl_prepare_frame(RobCtrl& c) {
    RobMotion& m = c.motion;
    const uint32_t ch = robmotion_update_from_model(m, c.model, robctrl_frame_ticks(), robctrl_frame_step());
    // Each column of melee_hit_seen belongs to two bits of the returned word, and either one
    // clears it in each row. For i = 2 the mask is 3 << 4 = 0x30.
    for (int i = 0; i < 4; ++i)
        if (ch & (3u << (2 * i)))
            for (auto& row : c.melee_hit_seen) row[i] = 0;
    // Drops the anchor snap and the mode 5 and 6 mark, so that robctrl_update_anchor has to decide
    // both anew. Without this a single snap would hold from then on.
    c.status &= ~6u;
    c.spin_active = 0;
    // In these two modes the anchor is taken from net_pos and the local vertical speed is replaced
    // by the ground value. Lift is cleared in mode 5 but kept in mode 6.
    if (c.move_mode == 5 || c.move_mode == 6) {
        c.stick_mag = 0.f;
        c.vert_speed = kHeavyGravity;
        if (c.move_mode == 5) c.lift = 0.f;
        c.anchor = c.net_pos;
    }
    robctrl_apply_motion_word(c);
    const MotionSeqInfo& low = robmotion_info(m, false);
    if (c.action_state == 9 || low.move_class == 9) return true;
    robctrl_update_boost_dash(c);
    // Read after the boost step so that a motion change made there is already visible to the
    // request rules below.
    const int K = robmotion_action_type(m, true), Pp = robmotion_posture(m, false);
    if (c.ctrl_kind == 2 || (m.state & RM_LOCKED)) {
        if ((m.type12_state == 2 || m.type12_state == 3) && K != 12) m.type12_state = 0;
    } else {
        // Action type 5 claims both halves, and the test after it then skips the remaining request
        // rules.
        if (K == 5) c.upper_request = c.lower_request = 5;
        if (c.upper_request != 5) {
            if ((K == 14 || K == 20) && (Pp == 2 || Pp == 3)) c.upper_request = c.lower_request = K;
            // Type 8 ends once its button is no longer reported, except in phase 0, which is
            // allowed to finish. The pressed flag is cleared each frame, so the input has to renew
            // it.
            if (K == 8 && !(c.type8_pressed || m.lower_phase == 0)) c.upper_request = c.lower_request = 0;
            if (K == 12 && (m.type12_state == 2 || m.type12_state == 3)) c.upper_request = c.lower_request = 0;
            if ((m.type12_state == 2 || m.type12_state == 3) && K != 12) m.type12_state = 0;
            // Type 15 lasts only while pressed, whereas type 19 follows a toggle that survives
            // between frames. The toggle is dropped when neither the motion nor the request is
            // type 19.
            if (K == 15 && !c.type15_pressed) c.upper_request = c.lower_request = 0;
            else if (K == 19) c.upper_request = c.lower_request = c.type19_toggle ? 19 : 0;
            else if (c.upper_request != 19) c.type19_toggle = 0;
            // Three-phase aimed actions hold in their middle phase only for secondary free aim.
            ArmsUnit* hu = (m.cur_link >= 0 && m.cur_link <= 7 && m.links[m.cur_link].unit) ? m.links[m.cur_link].unit
                                                                                            : m.main_unit;
            const bool usable = !hu || robmotion_current_slot(hu) != 3;
            for (int half = 1; half >= 0; --half) {
                const bool upper = half == 1;
                // A last phase of 2 means phases 0 to 2, so phase 1 is the middle one. Both halves
                // are checked because either may be in the action without the other.
                if (robmotion_action_type(m, upper) != 1 || robmotion_last_phase(m, upper) != 2) continue;
                if ((upper ? m.upper_phase : m.lower_phase) != 1) continue;
                if (c.free_aim == 2 && usable) {
                    c.upper_request = c.lower_request = 1;
                } else {
                    c.upper_request = c.lower_request = 0;
                    if (upper) m.upper_perm2 |= 4;
                    else m.lower_perm2 |= 4;
                }
            }
        }
        // Kneel release.
        const RobCtrlAssembly& as = robctrl_assembly(c);
        // With kneel_kind 1 the robot stays down here unless the kneel was forced. Otherwise it
        // stands up when action 5 is requested or when the lower sequence carries neither bit of
        // 0x60.
        if (!(as.kneel_kind == 1 && !c.forced_kneel) && Pp == 1 &&
            (c.upper_request == 5 || !(low.flags & 0x60u))) {
            c.forced_kneel = 0;
            c.loco_state = 0;
        }
    }
    const RobCtrlAssembly& as = robctrl_assembly(c);
    // The comparison uses the same product robctrl_update_energy charges for a started air step,
    // so a step is not offered when the gauge holds no more than its price.
    if (as.air_step && c.energy > cost_base(c) * as.air_step_cost_mul * c.params.at(0x138)) robctrl_allow_air_step(c);
    // Standing up for a stance or a weapon that switches with a motion.
    bool stand = m.link4_state == 1 || m.link6_state == 1;
    if (!stand && m.req_slot != 255) {
        ArmsUnit* hu = (m.cur_link >= 0 && m.cur_link <= 7 && m.links[m.cur_link].unit) ? m.links[m.cur_link].unit
                                                                                        : m.main_unit;
        stand = hu && arms_switch_kind(robmotion_slot_arms_id(hu, m.req_slot)) != 0;
    }
    if (stand && Pp == 1) c.loco_state = 0;
    // The jump step holds a hovering double jump.
    if (c.hover_frames < robparam_common().i(0x98) && c.second_jump == 1 && Pp == 4) {
        const bool airborne = !c.on_ground || (c.loco_state >= 2 && c.loco_state <= 4);
        c.jump_phase = uint8_t(robctrl_jump_step(c, false, false, airborne));
        c.jump_boost = 1;
    }
    // Soft jump top.
    const float J = c.params.jump_speed, H = c.params.soften_height;
    // Above height H the speed falls in a straight line from J. With J = 0.2, H = 10,
    // gravity_scale 1 and a height of 12, it becomes 2 / 0.2 * -0.01362 + 0.2, about 0.064. J must
    // be positive because it is the divisor.
    if (!(robctrl_holds_glide_weapon(c) && c.heavy_fall) && c.vert_speed > J && c.air_height > H && c.launch == -1 &&
        !(c.ctl_flags & 4) && low.move_class != 8 && J > 0.f)
        c.vert_speed = (c.air_height - H) / J * (c.params.gravity_scale * kHeavyGravity) + J;
    // Attack cut: the assembly ends a carrying attack that many frames before its end.
    if (K == 3 && as.attack_cut > 0.f && c.model && as.attack_cut + c.model->frame(1) >= c.model->length(1)) {
        // With a length of 40 and a cut of 6 this takes effect from frame 34. Both requests are
        // dropped, so the attack is not asked for again.
        m.reset_to_base = 1;
        c.upper_request = c.lower_request = 0;
        m.upper_perm |= 4;
    }
    return true;
}

void robctrl_finish_frame(RobCtrl& c, uint32_t result, uint32_t heading) {
    RobMotion& m = c.motion;
    // Packing comes first because much of the state below is reset for the next frame.
    robctrl_pack_motion_word(c);
    const int ticks = robctrl_frame_ticks();
    const MotionSeqInfo& low = robmotion_info(m, false);
    const int G = low.move_class, Pp = low.posture, K = robmotion_action_type(m, true);
    const int hover_limit = robparam_common().i(0x98);
    // Counters grow by ticks while their condition holds and fall to zero on the first frame it
    // does not, so each one measures an unbroken stretch.
    const auto count = [&](int32_t& v, bool on) { v = on ? v + ticks : 0; };
    count(c.dash_frames, (G == 3 || G == 6 || G == 7) && Pp != 2 && Pp != 4);
    count(c.posture_frames, Pp >= 2 && Pp <= 4);
    count(c.guard_frames, G == 5 || in_guard_seq(m));
    count(c.hover_frames, Pp == 4 && c.vert_speed <= 0.f);
    if (result & 0x20) c.dash_frames = 0;
    if (result & 0x40) c.air_height = 0.f;
    if (!(G == 3 || G == 6 || G == 7)) {
        const uint32_t q = m.lower_seq;
        // Special states 1 and 5 outlast the dash class while one of these follow-up sequences
        // plays. Clearing the state is what lets robctrl_update_boost_dash accept another start.
        const bool keep = (c.special_state == 1 || c.special_state == 5) &&
                          ((q >= 45 && q <= 48) || (q >= 169 && q <= 172) || in_guard_seq(m));
        if (!keep) c.special_state = 0;
    } else {
        const bool entered = (m.state & RM_DASH3_ENTERED) || (m.state & RM_DASH6_ENTERED) || (m.state2 & RM2_DASH7_ENTERED);
        if (entered) {
            // On entry, postures 0, 2 and 4 get a timed hit window. Posture 3 gets just the flag,
            // and it is set again on each later frame of the dash in that posture.
            if (Pp == 0 || Pp == 2 || Pp == 4) {
                m.hit_timer = int(float(robparam_common().i(0x3C)) * robctrl_assembly(c).hit_time_mul);
                m.hit_flags |= 0x10;
            } else if (Pp == 3) {
                m.hit_flags |= 0x10;
            }
        } else if (Pp == 3) {
            m.hit_flags |= 0x10;
        }
    }
    // Each second-jump value is tied to a motion: 1 to posture 4, 2 to action 14, 3 and 4 to
    // action 20. Once that motion is gone, the value is dropped.
    if ((c.second_jump == 1 && Pp != 4) || (c.second_jump == 2 && K != 14) ||
        ((c.second_jump == 3 || c.second_jump == 4) && K != 20))
        c.second_jump = 0;
    // Landing comes after the dash handling above so that it overrides a hit flag set in this same
    // frame.
    if (c.on_ground && !c.was_on_ground) {
        m.hit_timer = 0;
        m.hit_flags &= uint8_t(~0x10u);
    }
    if (c.on_ground && !c.was_on_ground && (result & 1)) robctrl_request_move(-1, c, Vec3{0, 0, 0});
    // The posture is copied only when no lower sequence is queued, so a pending change is not
    // overwritten by the old motion's posture. Bit 1 of follow_flags selects the upper half as the
    // source.
    if (m.next_lower_seq == 0) c.loco_state = (m.follow_flags & 2) ? robmotion_posture(m, true) : Pp;
    if (c.second_jump == 1 && Pp == 4) {
        const bool tired = c.vert_speed <= 0.f && c.hover_frames > hover_limit;
        if (tired || c.energy <= 0.f) c.loco_state = 2;
    }
    // Two grounded frames in a row limit the downward speed, so -0.3 becomes about -0.0136 and
    // fall speed does not build up while standing. Bit 2 of result forces the value in any case.
    if ((result & 4) || (c.on_ground && c.was_on_ground && c.vert_speed < kHeavyGravity)) c.vert_speed = kHeavyGravity;
    // Classes 8 and 9 join the path that drops both requests, even if the caller did not set this
    // bit.
    if (G == 8 || G == 9) result |= 8;
    if (result & 8) {
        c.upper_request = c.lower_request = 0;
    } else {
        if (m.state & RM_UPPER_IDLE_ENTERED) c.upper_request = 0;
        if (m.state & RM_LOWER_IDLE_ENTERED) c.lower_request = 0;
    }
    if (m.sub_variant == -1 || (heading & 2)) robctrl_request_turn(c, -1);
    // From here the per-frame inputs return to neutral. Code that needs this frame's jump_phase,
    // lift, gait or heavy_fall has to read them before this point.
    c.impulse_vel = Vec3{0, 0, 0};
    c.jump_air = c.jump_req = 0;
    c.prev_free_aim = c.free_aim;
    c.heavy_fall = c.free_aim = c.reload_req = 0;
    robctrl_clear_melee_hits(c);
    c.dash_done = 0, c.boost_done = 1, c.guard_done = 1;
    c.lift = 0.f;
    c.gait = 2;
    c.stick_mag = 0.f;
    c.jump_phase = 0;
    c.jump_boost = 1;
    m.motion_rate = m.second_rate = m.upper_rate = 1.f;
    m.index4_req = 0;
    m.upper_perm = m.lower_perm = m.upper_perm2 = m.lower_perm2 = 0;
    m.motion_flags &= ~RMF_LINK5_SWITCH;
    if (c.fx_hold > 0) c.fx_hold -= ticks;
    m.state &= ~RM_LOCKED;
    // Kept because jump_step may change below; the later comparison needs the value from before.
    const int step_before = m.jump_step;
    if (K != 5 && m.lower_seq != 27) {
        m.jump_step_prev = m.jump_step;
        m.jump_step = 0;
        m.motion_flags &= ~RMF_AIR_STEP;
    } else if ((m.motion_flags & 8u) && (m.motion_flags & 16u) && step_before == 0 && K == 5 &&
               (m.upper_phase == 1 || m.upper_phase == 2) && c.energy > 0.f) {
        // The push of an air step in a new stick direction (forward is -z in the robot's frame).
        bool push = false;
        Vec3 pv{};
        if (robctrl_assembly(c).air_step_dir && c.stick_dir4 != -1 && c.stick_dir4 != m.jump_dir) {
            static const Vec3 kDir[4] = {{0, 0, 1}, {0, 0, -1}, {-1, 0, 0}, {1, 0, 0}};
            const Vec3 d = kDir[c.stick_dir4 & 3];
            const float cs = std::cos(c.rot.y), sn = std::sin(c.rot.y);
            // Turns the stick direction by the yaw and gives it a length of 0.55. Direction 1
            // gives (0, 0, -0.55) at yaw 0 and about (-0.55, 0, 0) at a quarter turn.
            pv = Vec3{(d.x * cs + d.z * sn) * 0.55f, 0.f, (-d.x * sn + d.z * cs) * 0.55f};
            push = c.stick_dir4 >= 0 && c.stick_dir4 <= 3;
            if (c.stick_dir4 == 1) c.stick_dir4 = 0;
        }
        // Phase 2 starts the step at any height, while phase 1 needs more than one unit above the
        // ground point. The two cases store different step and kind values.
        if (m.upper_phase == 2 || c.pos.y - c.ground_point.y > 1.f) {
            m.jump_step_prev = m.jump_step;
            m.jump_step = m.upper_phase == 2 ? 1 : 2;
            m.jump_kind = m.upper_phase == 2 ? 3 : 4;
            m.motion_flags &= ~RMF_AIR_STEP;
            if (push) {
                c.extra_vel = Vec3{0, 0, 0};
                // impulse_vel was cleared earlier in this function, so the push has to be written
                // after that to remain for the next frame.
                c.impulse_vel = pv;
                m.jump_dir = c.stick_dir4;
            }
        }
    }
    // Set only in the frame where jump_step leaves zero, so robctrl_update_energy does not charge
    // again for a step that is still running.
    c.air_step_started = (m.jump_step != 0 && step_before == 0) ? 1 : 0;
    if (K == 5 && m.jump_kind >= 2 && (c.loco_state == 1 || Pp == 1)) c.loco_state = 0;
    // The copy must come before the clearing on the next line, or each held request would look
    // like a new press.
    c.boost_req_prev = c.boost_req;
    c.boost_req = c.boost_held = c.type8_pressed = c.type15_pressed = c.guard_lock = 0;
    m.reset_to_base = 0;
    m.motion_flags &= ~RMF_TYPE_SWITCHED;
    // The result is kept for the next frame, where robctrl_update_energy halves recovery for a low
    // hover in liquid kinds 1 and 3.
    c.hover_low = (robctrl_is_kind3(c) && Pp != 1 && !one_of(K, {8, 14, 15, 19, 20}) && m.link4_state <= 0 &&
                   m.link6_state <= 0 && m.type12_state != 1 && arms_switch_kind(robctrl_held_arms(c)) == 0 &&
                   !robctrl_in_second_jump(c) && robctrl_landing_impact(c) < float(robparam_common().i(0x14)) &&
                   m.lower_seq != 27 && !(c.ctl_flags & 4) && G != 9)
                      ? 1
                      : 0;
    c.slot_return_ok = 1;
    c.type12_mode = 0;
    m.motion_flags &= ~RMF_NO_BLEND;
    m.last_arms = robmotion_arms_id(m);
    m.special_arms = -1;
    c.raw_stick = Vec3{0, 0, 0};
    // A launch ends as soon as the robot stops rising. Until then it keeps the jump softening off
    // and holds the camera's secondary rate at 0.3.
    if (c.vert_speed <= 0.f) c.launch = -1;
    c.type6_flag = 0;
    if (K != 1) c.fire_held = 0;
}
