// Motion effect words (which visual and sound events the motion shows this frame), the
// jump timer that keeps the jump's alternate pose, and the stick-flick test.
#include <cmath>
#include <initializer_list>

#include "movectrl/robctrl.h"
#include "movectrl/robmove.h"
#include "movectrl/seqmot.h"
#include "player/player.h"
#include "player/player_work.h"

namespace {

// Rebuilds two bit words on each update from the lower body's class, posture and action type, the
// upper body's action and the contact state, then stores them in the controller. The steps run in
// a fixed order because later ones clear or add to bits that earlier ones chose. Some facts
// outlive the frame: fx_hold, stomp_landed and one bit of the previous second word. The other two
// functions stand apart: one runs jump_timer down while the upper body jumps, the other keeps five
// stick samples and reports a sharp change of direction.
bool one_of(int v, std::initializer_list<int> set) {
    for (int x : set)
        if (v == x) return true;
    return false;
}

// The state word of the main arms unit's owner (the word after the record's flags3).
uint32_t owner_state_word(const RobCtrl& c) {
    const PlayerWork* w = get_player_work(c.motion.owner_player);
    return w ? w->status_bits : 0;
}

}  // namespace

void robctrl_update_motion_fx(RobCtrl& c) {
    RobMotion& m = c.motion;
    const MotionSeqInfo& low = robmotion_info(m, false);
    const int cls = low.move_class, P = low.posture, T = low.action_type, U = robmotion_action_type(m, true);
    const bool heavy = c.heavy_fall != 0;
    // Later steps set and clear J as one bit. With heavy set it is 0x200, the same bit step 7
    // raises for classes 6 and 7, so clearing J drops that too.
    const uint32_t J = heavy ? 0x200u : 0x80u;
    const bool kind3 = robctrl_is_kind3(c);
    // Read before motion_fx2 is zeroed below; the action type 7 latch needs last frame's 0x80 bit.
    const uint32_t prev_fx2 = c.motion_fx2;
    const uint32_t owner_word = owner_state_word(c);

    // 1, 2.
    if (c.model) {
        RobGroundContact g;
        g.ground_hit = c.ground_hit;
        g.ride_handle = c.ride_handle;
        for (int i = 0; i < 2; ++i) {
            g.foot_attr[i] = c.foot_attr[i];
            g.foot_hit[i] = c.foot_hit[i];
            g.foot_point[i] = c.foot_point[i];
        }
        g.ground_point = c.ground_point;
        g.liquid_height = c.liquid_height;
        g.liquid_hit = c.liquid_hit;
        c.model->set_ground_contact(g);
        c.model->set_flag_word(1u << 16, 0);
    }
    uint32_t fx = c.move_mode == 3 ? 0x800u : 0u, fx2 = 0;
    c.motion_fx = fx;
    c.motion_fx2 = 0;

    // 3.
    switch (cls) {
        case 2: fx |= 0x1; break;
        case 3: fx |= 0x2; break;
        case 4: fx |= 0x4; break;
        case 5: fx |= 0x1000; break;
        case 6: case 7: fx |= heavy ? 0x1000u : 0x2u; break;
        // Class 8 stops here: fx holds at most 0x800, fx2 stays zero, and fx_hold and stomp_landed
        // keep their values.
        case 8: c.motion_fx = fx; return;
        default: break;
    }
    // 4, 5.
    if (P >= 2 && P <= 4) fx2 |= 0x200;
    if (P == 4) fx2 |= 0x1;
    // Leaving action type 14 re-arms the landing latch, so one such action raises its landing bit
    // once even if ground contact flickers.
    if (T != 14) c.stomp_landed = 0;
    // 6. Take-off and landing.
    if (c.was_on_ground && !c.on_ground && (P == 2 || P == 4) && c.vert_speed > 0.f && !c.jump_air && c.launch == -1) {
        fx |= 0x8;
        // A hold that is still running is not restarted.
        if (c.fx_hold <= 0) c.fx_hold = 5;
    } else if (!c.was_on_ground && c.on_ground) {
        if (T == 14) {
            if (!c.stomp_landed) {
                fx2 |= P == 2 ? 0x2u : 0x4u;
                c.stomp_landed = 1;
            }
        } else {
            fx |= m.index3 == 1 ? 0x20u : m.index3 == 2 ? 0x40u : m.index3 == 0 ? 0x10u : 0u;
        }
    }
    // 7.
    if (T == 9 && !heavy) fx |= 0x40000;
    if (cls == 6 && P != 2) fx |= heavy ? 0x200u : 0x80000u;
    if ((m.state2 & RM2_POSTURE4_ENTERED) && !heavy) fx |= 0x100000;
    if (cls == 7 && P != 2) {
        if (heavy) fx |= 0x200;
        else fx2 |= 0x40000;
    }
    // 8. After-fire.
    if (T == 20) {
        if (m.motion_events & 1u) {
            if (c.second_jump == 3) fx2 |= 0x20000;
            else if (c.second_jump == 4) fx2 |= 0x80000;
        } else {
            // Overwrites a longer hold as well: 5 becomes 1. Step 19 still sees a positive value
            // and raises J this frame.
            c.fx_hold = 1;
        }
    }
    // 9. Motion markers.
    const int marker = c.model ? c.model->motion_marker(1) : 0;
    if (marker & 1) {
        if (U == 3 && arms_motion_row(robmotion_arms_id(m)).wpn_type == 23) fx2 |= 0x2000;
        if (U == 20 && kind3) fx |= 0x4000000;
    }
    // 10, 11.
    if ((m.state2 & RM2_UPPER_TYPE14_ENTERED) && (P == 2 || P == 3)) fx2 |= 0x10;
    // An on/off latch: marker 2 sets 0x80, marker 3 clears it, other values keep last frame's
    // state. Markers 2, 0, 3 give on, on, off. In other action types the bit drops, since fx2
    // starts at zero.
    if (T == 7) {
        fx2 |= prev_fx2 & 0x80u;
        if (marker == 2) fx2 |= 0x80;
        else if (marker == 3) fx2 &= ~0x80u;
    }
    // 12, 13.
    if ((m.state & RM_LOWER_TYPE9_ENTERED) && c.fx_hold <= 0) c.fx_hold = 5;
    if (kind3) {
        if (U != 3 && (P == 1 || arms_switch_kind(robmotion_arms_id(m)) != 0 || one_of(U, {8, 15, 19}) ||
                       m.link4_state == 1))
            fx |= 0x8000000;
        if (T == 14 && P == 2 && m.lower_phase == 2) fx |= 0x8000000;
    }
    // 14.
    if (c.air_step_started) fx |= 0x800000;
    if (m.jump_step && c.model && c.model->motion_value2() == 1) fx |= 0x400000;
    // 15, 16.
    if ((c.fall_clamp == 2 || c.fall_clamp == 3) && !(fx2 & 0x20000)) {
        fx |= J;
        fx2 |= 0x20;
    }
    if ((P == 2 || P == 4) && cls == 5) fx2 |= 0x20;
    const bool owner12 = (owner_word & (1u << 12)) != 0;
    // Withdraws the J set by the fall clamp, and step 18 adds none for classes 4 and 5. A running
    // fx_hold can still bring it back in step 19.
    if (owner12) {
        fx &= ~J;
        fx2 |= 0x100000;
    }
    // 17.
    if (kind3 && !c.on_ground) {
        if (c.fall_clamp != 2 && c.vert_speed <= 0.f && !heavy) fx |= 0x4000000;
        if (c.fall_clamp) fx |= heavy ? 0x40000000u : 0x20000000u;
    }
    // 18.
    if ((m.state & RM_DASH3_ENTERED) && cls == 3 && P != 2 && P != 4 && c.fx_hold <= 0) c.fx_hold = 5;
    if ((cls == 4 || cls == 5) && !owner12) {
        const bool attack = one_of(U, {3, 7, 11, 13, 21});
        if (P != 3 || attack) fx |= J;
        if (kind3 && m.move_dir_latched == 1 && !attack) fx |= 0x2000000;
    }
    // 19, 20.
    if (c.fx_hold > 0) fx |= J;
    // Must follow the hold, whose J it may cancel. Fall clamp 1 removes J unless this frame is a
    // take-off (0x8); the next line removes it for an airborne kind 3 in class 0 or 2 even then.
    if ((fx & J) && c.fall_clamp == 1 && !(fx & 0x8)) fx &= ~J;
    if (kind3 && !c.on_ground && (cls == 0 || cls == 2)) fx &= ~J;
    // 21. Attack channels.
    const bool attacking = one_of(U, {3, 7, 11, 13, 14, 16, 17, 18, 20, 21}) ||
                           (U == 1 && robmotion_holds_type_44_79(m));
    if (attacking && (m.state & RM_CHANNELS)) {
        int k = 0;
        // The first channel with a non-zero kind decides alone: kinds 0, 3, 10, 0 give 3, hence
        // 0x2000, and the 10 is ignored.
        for (int i = 0; i < 4 && k == 0; ++i) k = m.channel_kind[i];
        if (k == 3 || k == 6 || k == 9) fx |= 0x2000;
        else if (k == 10) {
            if (one_of(U, {11, 13, 21})) fx |= 0x200000;
            else if (U == 16) fx2 |= 0x1000;
            else if (U == 17) fx2 |= 0x400;
            else if (U == 18) fx2 |= 0x800;
            else fx |= 0x20000;
        } else if (k != 0) {
            fx |= 0x400;
        }
    }
    c.motion_fx = fx;
    c.motion_fx2 = fx2;
}

void robctrl_update_jump_timer(RobCtrl& c) {
    if (c.ctrl_kind == 2) return;
    RobMotion& m = c.motion;
    // The pose stays on for the call that exhausts the timer. With 3 left and 2 ticks per call,
    // two calls keep it and leave 1 then -1; the third clears it. Leaving upper type 5 discards
    // the remaining time.
    if (c.jump_timer > 0 && robmotion_action_type(m, true) == 5) {
        m.alt_pose = 1;
        c.jump_timer -= robctrl_frame_ticks();
    } else {
        m.alt_pose = 0;
        c.jump_timer = 0;
    }
}

bool robctrl_stick_flick(RobCtrl& c) {
    // An early return takes no sample, so the history resumes with the old entries afterwards.
    if (!robctrl_assembly(c).stick_flick || c.boost_timer > 0.f) return false;
    // Shifts from the oldest end, so each entry is copied before it is overwritten.
    for (int i = 4; i > 0; --i) c.stick_hist[i] = c.stick_hist[i - 1];
    c.stick_hist[0] = c.move_input;
    const Vec3& n = c.stick_hist[0];
    const float ln = std::sqrt(vec3_dot(n, n));
    for (int i = 0; i < 5; ++i) {
        const Vec3& e = c.stick_hist[i];
        const float le = std::sqrt(vec3_dot(e, e));
        // A centred stick has no direction, and the product is the divisor below.
        if (le * ln < 1e-5f) continue;
        float d = vec3_dot(e, n) / (le * ln);
        // Rounding can push the cosine just past 1, where acos returns NaN.
        d = d < -1.f ? -1.f : d > 1.f ? 1.f : d;
        // 1.3089969 radians is 75 degrees. Forward (0,0,-1) followed by right (1,0,0) gives 90
        // degrees and counts; a 45 degree change does not.
        if (std::acos(d) >= 1.3089969f) {
            // Emptying the history keeps the same turn from being reported again on the next call.
            for (Vec3& v : c.stick_hist) v = Vec3{0, 0, 0};
            return true;
        }
    }
    return false;
}
