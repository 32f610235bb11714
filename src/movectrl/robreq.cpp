// The requests the pilot's walk, dash, turn and jump controls make on a controller:
// each checks whether the current motion allows it and stores it for the next pipeline
// run, and the jump step that starts and holds jumps.
#include <cmath>
#include <initializer_list>

#include "arms/arms.h"
#include "arms/armstable.h"
#include "movectrl/robctrl.h"
#include "movectrl/robmove.h"
#include "movectrl/seqmot.h"

namespace {

bool one_of(int v, std::initializer_list<int> set) {
    for (int x : set)
        if (v == x) return true;
    return false;
}

// True from the moment state 9 is requested until the lower sequence of class 9 has ended.
bool locked(const RobCtrl& c) { return c.action_state == 9 || robmotion_move_class(c.motion, false) == 9; }
// Modes 3 and 4 move the body without the stick; robctrl_request_move_to asks for mode 4.
bool driven(const RobCtrl& c) { return c.move_mode == 3 || c.move_mode == 4; }

// Pre-requests the neutral type on the halves whose next sequence does not keep its motion.
void prerequest_neutral(RobCtrl& c) {
    RobMotion& m = c.motion;
    // Bit 4 of hit_flags blocks changes of action type. The request functions below test the same
    // bit.
    if (m.hit_flags & 4) return;
    for (int half = 0; half < 2; ++half) {
        const bool upper = half == 1;
        if (!robmotion_check_transition(c.action_state, 0, m, upper, 4, c.loco_state)) continue;
        const uint32_t cur = upper ? m.upper_seq : m.lower_seq;
        const int next = seqmot_next_sequence(cur, 0, m, c.action_state, c.loco_state);
        const MotionSeqEntry& e = robmotion_resolve(m, upper, uint32_t(next), m.index4_req);
        // Each half has its own bit in the sequence entry, 0x2000 for the upper and 0x400 for the
        // lower. A half whose next sequence carries it is skipped and keeps its current request.
        if (e.flags & (upper ? 0x2000u : 0x400u)) continue;
        if (upper) {
            c.upper_request = 0;
            // A request is always stored together with its permission bit: 1 for the action state,
            // 2 for the posture, 4 for the action type. Setting one without the other would break
            // the pairing kept throughout these functions.
            m.upper_perm |= 4;
        } else {
            c.lower_request = 0;
            m.lower_perm |= 4;
        }
    }
}

// The lift factor of the heavy mode: the special slot's weapon of group 26 (slot 3 of a
// unit with more than three slots, else its current slot), otherwise arms 88.
float heavy_lift_factor(const RobCtrl& c) {
    ArmsUnit* u = c.motion.main_unit;
    if (u) {
        // A unit with four or more slots uses slot 3 whatever is selected; one with three or fewer
        // uses its current slot. The bounds test below also covers a negative current slot.
        const int slot = u->slot_count > 3 ? 3 : u->current_slot;
        if (slot >= 0 && slot < ARMS_UNIT_SLOTS) {
            const int id = u->slots[slot].arms_id;
            // An id outside the table reads record 0, which keeps the lookup in range when the
            // slot is empty.
            const ArmsRecord& r = get_arms_record(id >= 0 && id < ARMS_COUNT ? id : 0, false);
            if (r.group == 26) return r.params[3];
        }
    }
    return get_arms_record(88, false).params[3];
}

}  // namespace

// True means the request was accepted, not that the asked state was stored, because type 9 turns
// it into 0. The hit_flags bits act as separate locks: 1 blocks everything, 8 blocks state 2, and
// 0x10 blocks states 3, 6 and 7.
bool robctrl_set_action_state(RobCtrl& c, int state) {
    RobMotion& m = c.motion;
    const int lower_type = robmotion_action_type(m, false);
    if (locked(c) || c.upper_request == 5 || c.upper_request == 8 || lower_type == 5 || lower_type == 8 ||
        (m.hit_flags & 1))
        return false;
    if (state == 2 && (m.hit_flags & 8)) return false;
    if ((state == 3 || state == 6 || state == 7) && (m.hit_flags & 0x10)) return false;
    // States 3 to 7 may run alongside a requested type 7, 11, 13 or 21 only with the special state
    // that belongs to it: 3, 2, 4 or 6 in that order.
    if (state >= 3 && state <= 7) {
        const int u = c.upper_request;
        if ((u == 7 && c.special_state != 3) || (u == 11 && c.special_state != 2) || (u == 13 && c.special_state != 4) ||
            (u == 21 && c.special_state != 6))
            return false;
    }
    if (c.upper_request == 9 || lower_type == 9) state = 0;
    // follow_flags select the half that is judged: bit 2 takes the posture from the upper half and
    // bit 4 the action type. robctrl_set_loco_state does the same with bit 1 for the move class.
    const int posture = (m.follow_flags & 2) ? robmotion_posture(m, true) : robmotion_posture(m, false);
    const int type = (m.follow_flags & 4) ? robmotion_action_type(m, true) : lower_type;
    if (!robmotion_can_transition(m, state, posture, type)) return false;
    c.action_state = state;
    m.upper_perm |= 1;
    m.lower_perm |= 1;
    // Leaving type 10 for a moving state also asks for the neutral type; a change to state 0
    // leaves the type alone.
    if (state != 0 && type == 10) prerequest_neutral(c);
    return true;
}

bool robctrl_set_loco_state(RobCtrl& c, int posture) {
    RobMotion& m = c.motion;
    if (m.hit_flags & 2) return false;
    const int cls = (m.follow_flags & 1) ? robmotion_move_class(m, true) : robmotion_move_class(m, false);
    const int type = (m.follow_flags & 4) ? robmotion_action_type(m, true) : robmotion_action_type(m, false);
    if (!robmotion_can_transition(m, cls, posture, type)) return false;
    c.loco_state = posture;
    m.upper_perm |= 2;
    m.lower_perm |= 2;
    // prerequest_neutral can overwrite the upper request with 0, so a pending type 5 is spared
    // here.
    if (c.upper_request != 5) prerequest_neutral(c);
    return true;
}

// A walk of -1 derives the state from the stored gait. Outside classes 4 and 5, gait 4 becomes 2
// and others pass unchanged. A vector shorter than 1e-5 is a stop request, anything longer a
// direction.
bool robctrl_request_move(int walk, RobCtrl& c, const Vec3& move) {
    const RobMotion& m = c.motion;
    const int G = robmotion_move_class(m, false), Pp = robmotion_posture(m, false);
    if (walk == -1) {
        if (G == 4 || G == 5) walk = (c.gait == 2 && !(robctrl_is_kind3(c) || c.blocking_arms_motion)) ? 0 : c.gait;
        else walk = c.gait == 4 ? 2 : c.gait;
    }
    const float L = std::sqrt(vec3_dot(move, move));
    // Written as a negated comparison so that a NaN length also takes the stop path. It also
    // guarantees that the division by L further down never sees zero.
    if (!(L >= 1e-5f)) {
        if (G == 1) return false;
        // A stop has to wait for the running motion: classes 3, 6 and 7 for dash_done, class 4 for
        // boost_done, class 5 for guard_done. Class 1 is refused here and is ended through
        // robctrl_request_turn.
        if ((G == 3 || G == 6 || G == 7) && !c.dash_done) return false;
        if (G == 4 && !c.boost_done) return false;
        if (G == 5 && !c.guard_done) return false;
        if (!robctrl_set_action_state(c, 0)) return false;
        c.move_target = c.move_input = Vec3{0, 0, 0};
        robctrl_set_move_mode(c, 0);
        return true;
    }
    const int js = robmotion_jump_stage(m);
    if ((Pp == 0 || Pp == 1) && js >= 2) return false;
    if (walk == 2 && (js >= 2 || (robctrl_is_kind3(c) && Pp == 1))) return false;
    if (driven(c)) return false;
    if (!robctrl_set_action_state(c, walk)) return false;
    // These states need posture 3 in the air, so postures 2 and 4 are moved to it.
    if ((walk == 3 || walk == 6 || walk == 7) && (Pp == 2 || Pp == 4) && !robctrl_set_loco_state(c, 3)) return false;
    c.move_target = Vec3{0, 0, 0};
    // Strength and direction are stored apart. A stick of (0.3, 0, 0.4) has length 0.5, giving
    // stick_mag 0.5 and move_input (0.6, 0, 0.8). Lengths above 1 are capped to 1 in stick_mag
    // only.
    c.stick_mag = L < 1.f ? L : 1.f;
    c.move_input = vec3_scale(move, 1.f / L);
    robctrl_set_move_mode(c, 1);
    return true;
}

bool robctrl_request_turn(RobCtrl& c, int variant) {
    RobMotion& m = c.motion;
    if (c.action_state == 9 || robmotion_move_class(m, false) == 9 || c.upper_request == 5 ||
        robmotion_action_type(m, false) == 5)
        return false;
    if (variant == -1) {
        // Variant -1 ends a turn. The state is reset only if a turn is playing or requested, so
        // the call does not cancel a walk.
        if (robmotion_move_class(m, false) == 1 || c.action_state == 1) {
            if (!robctrl_set_action_state(c, 0)) return false;
            robctrl_set_move_mode(c, 0);
        }
        m.sub_variant_prev = m.sub_variant;
        m.sub_variant = -1;
        return true;
    }
    if (!robctrl_set_action_state(c, 1)) return false;
    robctrl_set_move_mode(c, 2);
    m.sub_variant_prev = m.sub_variant;
    m.sub_variant = variant;
    return true;
}

// Judges the two halves separately and stores the type on whichever accepts; it fails only if
// neither does. Type -1 passes neither test, so it is always refused.
bool robctrl_request_action(int type, RobCtrl& c, uint8_t flags) {
    RobMotion& m = c.motion;
    if (m.hit_flags & 4) return false;
    bool lower_ok = false, upper_ok = false;
    if (type != -1 && robmotion_check_transition(c.action_state, type, m, false, flags, c.loco_state)) {
        const int next = seqmot_next_sequence(m.lower_seq, type, m, c.action_state, c.loco_state);
        // Type 1 is special on the lower half: if the next sequence would not itself be of type 1,
        // the half accepts it only with one of the listed arms in hand.
        if (seqinfo_action_type(uint32_t(next)) == type || type != 1)
            lower_ok = robmotion_request_allowed(c.loco_state, c.action_state, m, false, type);
        else
            lower_ok = robmotion_request_allowed(c.loco_state, c.action_state, m, false, type) &&
                       one_of(robctrl_held_arms(c), {744, 745, 746, 871, 973});
    }
    if (type != -1)
        upper_ok = robmotion_check_transition(c.action_state, type, m, true, flags, c.loco_state) &&
                   robmotion_request_allowed(c.loco_state, c.action_state, m, true, type);
    if (upper_ok) {
        c.upper_request = type;
        m.upper_perm |= 4;
        if (lower_ok) {
            c.lower_request = type;
            m.lower_perm |= 4;
        }
    } else if (lower_ok) {
        c.lower_request = type;
        m.lower_perm |= 4;
    } else {
        return false;
    }
    // Counts once per accepted request, even when both halves took it.
    if (one_of(type, {3, 7, 11, 13, 14, 16, 17, 18, 20, 21})) ++c.action_count;
    return true;
}

// Differs from robctrl_request_action in the second test: it resolves the sequence the type would
// lead to and drops a half whose entry carries the keep bit. A next sequence of 0 or below also
// drops the half.
bool robctrl_request_kept(RobCtrl& c, int type, uint8_t flags) {
    RobMotion& m = c.motion;
    if (m.hit_flags & 4) return false;
    bool ok[2] = {false, false};
    for (int half = 0; half < 2; ++half) {
        const bool upper = half == 1;
        if (type == -1 || !robmotion_check_transition(c.action_state, type, m, upper, flags, c.loco_state)) continue;
        const int next = seqmot_next_sequence(upper ? m.upper_seq : m.lower_seq, type, m, c.action_state, c.loco_state);
        if (next <= 0) continue;
        const MotionSeqEntry& e = robmotion_resolve(m, upper, uint32_t(next), m.index4_req);
        ok[half] = !(e.flags & (upper ? 0x2000u : 0x400u));
    }
    if (ok[1]) {
        c.upper_request = type;
        m.upper_perm |= 4;
    }
    if (ok[0]) {
        c.lower_request = type;
        m.lower_perm |= 4;
    }
    if (!ok[0] && !ok[1]) return false;
    if (one_of(type, {3, 7, 11, 13, 14, 16, 17, 18, 20, 21})) ++c.action_count;
    return true;
}

bool robctrl_request_action_8(RobCtrl& c, bool instant) {
    // Set before the request is judged, so the press is recorded even when the action is refused.
    c.type8_pressed = 1;
    return robctrl_request_kept(c, 8, instant ? 4 : 0);
}

bool robctrl_request_action_15(RobCtrl& c) {
    c.type15_pressed = 1;
    // Flag 4 is passed only when type 15 is being entered, not when the lower half already plays
    // it.
    const uint8_t flags = robmotion_action_type(c.motion, false) == 15 ? 0 : 4;
    if (!robctrl_request_kept(c, 15, flags)) return false;
    c.motion.index6 = 0;
    return true;
}

bool robctrl_request_action_19(RobCtrl& c) {
    const uint8_t was = c.type19_toggle;
    // The toggle flips on each call, before the request is judged. Going from 0 to 1 passes flag
    // 4, going back passes 0.
    c.type19_toggle = was ? 0 : 1;
    if (robmotion_action_type(c.motion, false) == 19 && c.motion.lower_phase == 2 && was == 0) c.motion.reset_to_base = 1;
    return robctrl_request_kept(c, 19, was == 0 ? 4 : 0);
}

bool robctrl_set_look_target(RobCtrl& c, const Vec3& angles) {
    const RobMotion& m = c.motion;
    if (locked(c) || c.upper_request == 5 || robmotion_action_type(m, false) == 5 || driven(c)) return false;
    c.look_target = angles;
    return true;
}

// Kind 0 cancels: state 0 and mode 0, with both pointers ignored. Any other kind is stored and
// asks for state 8.
bool robctrl_request_move_to(RobCtrl& c, int kind, const Vec3* target, const Vec3* look) {
    RobMotion& m = c.motion;
    if (locked(c) || c.upper_request == 5 || robmotion_action_type(m, false) == 5) return false;
    if (kind == 0) {
        if (!robctrl_set_action_state(c, 0)) return false;
        robctrl_set_move_mode(c, 0);
        return true;
    }
    // Must come before the state change, because robctrl_set_action_state may reach
    // prerequest_neutral, which resolves sequences with index4_req.
    m.index4_req = kind;
    if (!robctrl_set_action_state(c, 8)) return false;
    // A null target holds the present position and a null look keeps the present rotation.
    c.move_target = target ? *target : c.pos;
    c.move_input = Vec3{0, 0, 0};
    c.look_target = look ? *look : c.rot;
    robctrl_set_move_mode(c, 4);
    if (kind >= 3 && kind <= 13 && m.main_unit) {
        // The call gets the address of a local copy, so the main_unit pointer in the motion cannot
        // be changed by it.
        ArmsUnit* u = m.main_unit;
        arms_unit_clear_slots(&u);
    }
    return true;
}

bool robctrl_allow_air_step(RobCtrl& c) {
    RobMotion& m = c.motion;
    if (m.lower_seq == 27 || (robmotion_action_type(m, true) == 5 && m.jump_kind >= 2)) {
        m.motion_flags |= RMF_AIR_STEP;
        return true;
    }
    return false;
}

bool robctrl_request_dash(RobCtrl& c, bool boost) {
    const RobMotion& m = c.motion;
    const MotionSeqInfo& low = robmotion_info(m, false);
    if (locked(c) || one_of(c.upper_request, {5, 14, 20}) || one_of(low.action_type, {5, 14, 20}) || low.posture == 1 ||
        (low.flags & 0x60u) || c.net_snap || low.action_type != 0)
        return false;
    if (m.state & RM_LOWER_IDLE_ENTERED) boost = true;
    // heavy_fall takes gait 5 before boost is looked at. Gait 5 needs no energy; gaits 3 and 4 do.
    // Gaits 3 and 5 also need special_state 0.
    const int gait = c.heavy_fall ? 5 : (boost ? 3 : 4);
    if ((gait == 3 || gait == 5) && c.special_state != 0) return false;
    if (robmotion_jump_stage(m) >= 3) return false;
    if (gait != 5 && c.energy <= 0.f) return false;
    // Stored before the move request, since the walk argument of -1 makes robctrl_request_move
    // read the gait back from here.
    c.gait = gait;
    if (gait == 3 || gait == 5) robctrl_request_move(-1, c, Vec3{0, 0, -1});
    c.boost_req = 1;
    c.boost_held = boost ? 1 : 0;
    return true;
}

// Turns the angles into a direction and reads pitch and yaw back from it. Roll is dropped and
// pitch ends up within a quarter turn: a direction straight up has h = 0 and gives pitch pi/2. A
// zero direction gives zero angles.
void robctrl_set_look_angles(const Vec3& a, RobCtrl& c) {
    Mat4 R;
    mat_identity(R);
    mat_rot_yxz(R, a.x, a.y, a.z);
    Vec3 d{};
    mat_transform_dir(R, Vec3{0, 0, -1}, d);
    const float h = std::sqrt(d.x * d.x + d.z * d.z);
    if (h == 0.f && d.y == 0.f) {
        c.look_angles = Vec3{0, 0, 0};
        return;
    }
    c.look_angles = Vec3{std::atan2(d.y, h), std::atan2(-d.x, -d.z), 0.f};
}

// Returns 0 when nothing happened, 1 for a jump off the ground, 2 for an airborne step with start
// set or with the body still on the ground, and 3 or 4 for an airborne step with or without press.
int robctrl_jump_step(RobCtrl& c, bool start, bool press, bool airborne) {
    if (c.move_mode == 3) return 0;
    const RobParam& P = c.params;
    const float J = P.jump_speed, H = P.soften_height;
    if (!airborne) {
        if (!start) return 0;
        if (!robctrl_set_loco_state(c, 2)) return 0;
        c.vert_speed = J;
        c.posture_frames = 0;
        return 1;
    }
    RobMotion& m = c.motion;
    const bool rising = c.vert_speed > 0.f;
    if (rising) {
        const RobCtrlAssembly& as = robctrl_assembly(c);
        bool chosen = false;
        const int G = robmotion_move_class(m, false);
        // A second jump can be chosen only while still rising, within the frame limit from the
        // common parameters, and outside move classes 3 to 5. Comparing with second_jump keeps the
        // same kind from being chosen twice.
        if (press && !robctrl_kind3_floats(c) && (m.link5_state == 0 || m.link5_state == 2) &&
            c.posture_frames <= robparam_common().i(0x94) && !(G >= 3 && G <= 5)) {
            const int k = as.second_jump_kind;
            if (k == 1 && c.second_jump != 1) {
                c.second_jump = 1;
                chosen = true;
            } else if (k >= 2 && k <= 4 && c.second_jump != k && one_of(robmotion_action_type(m, true), {0, 2, 6})) {
                c.second_jump = k;
                chosen = true;
            }
        }
        // Shots still to fire leave no air action but the double jump.
        ArmsUnit* hu = (m.cur_link >= 0 && m.cur_link <= 7 && m.links[m.cur_link].unit) ? m.links[m.cur_link].unit
                                                                                        : m.main_unit;
        if (hu && hu->pending_shots > 0 && c.second_jump != 1) {
            c.second_jump = 0;
            chosen = false;
        }
        float j = J;
        if (chosen) c.special_timer = 2;
        if (chosen && c.second_jump == 1) {
            // With J 0.3 and H 2 the limit is 2.6. At height 2.0 j becomes 0.6, and the test near
            // the end of this block sets that speed. At height 3.0 j stays 0.3, and since 3.0 is
            // above H + j the speed is left alone.
            j = (H + 2.f * J <= c.air_height) ? J : 2.f * J;
            robctrl_set_loco_state(c, 4);
        }
        if (chosen && c.second_jump >= 2) {
            // The fields are written directly, so the checks in robctrl_set_action_state do not
            // apply. Clearing them first makes the transition tests below run from state 0 and
            // posture 2.
            c.upper_request = c.lower_request = c.action_state = 0;
            c.boost_req = c.boost_held = 0;
            c.loco_state = 2;
            const bool stamp = c.second_jump == 2;
            // Kind 2 asks for type 14 and link unit 6; kinds 3 and 4 ask for type 20 and link unit
            // 10.
            const bool ok = stamp ? robctrl_request_action(14, c, 4) : robctrl_request_kept(c, 20, 0);
            if (ok) {
                m.index8 = as.special_arg;
                if (hu) {
                    arms_unit_set_link_slot(&hu, as.special_arg);
                    hu->link_unit = stamp ? 6 : 10;
                }
            }
        }
        if (chosen && robmotion_action_type(m, true) == 6) {
            c.type6_flag = 1;
            m.upper_perm2 |= 4;
        }
        // Below H + j the speed is put back to j on each step, so the rise stays constant up to
        // that height and is only then left to slow down.
        if (!c.blocking_arms_motion && c.air_height < H + j) c.vert_speed = j;
    }
    // Gains 0.05 per call but never exceeds J: with J at 0.3, a speed of 0.10 becomes 0.15 and
    // 0.28 becomes 0.30.
    if (c.blocking_arms_motion) c.vert_speed = std::fmin(J, c.vert_speed + 0.05f);
    int result = 2;
    if (!start && !c.on_ground) {
        const bool light = (c.ctl_flags & 1) && !c.heavy_fall;
        const float G = (c.move_mode == 3 || !(c.ctl_flags & 1) || rising || c.heavy_fall) ? -0.013620348f : P.at(0xD0);
        const float L = light ? P.at(0xD4) : 0.010896278f;
        c.lift = L;
        if (c.heavy_fall) c.lift = L * heavy_lift_factor(c);
        result = press ? 3 : 4;
        // When lift outweighs scaled gravity, a fall above height H is stopped. With a gravity
        // scale of 1 and the fixed constants the sum is about -0.0027, so the fall goes on; a
        // heavy lift factor of 1.5 makes it about +0.0027 and holds the height.
        if (!(robctrl_holds_glide_weapon(c) && c.heavy_fall) && c.launch == -1 && P.gravity_scale * G + c.lift > 0.f &&
            c.vert_speed <= 0.f && c.air_height > H)
            c.vert_speed = 0.f;
    }
    return result;
}

bool robctrl_request_jump(RobCtrl& c) {
    const RobMotion& m = c.motion;
    const int K = robmotion_action_type(m, true), lt = robmotion_action_type(m, false);
    if (c.loco_state == 1 || robmotion_posture(m, false) == 1) return false;
    if (one_of(K, {3, 5, 7, 8, 11, 13, 14, 15, 16, 17, 18, 19, 12, 20, 21}) || c.upper_request == 14 ||
        c.upper_request == 20 || lt == 4 || lt == 9 || c.action_state == 9 || robmotion_move_class(m, false) == 9 ||
        robmotion_jump_stage(m) > 1 || c.launch != -1 || (c.ctl_flags & 0x20))
        return false;
    if (!c.heavy_fall && !(c.energy > 0.f)) return false;
    // Postures 2 to 4 count as airborne even while the ground flag is still set, so a jump just
    // begun is not started again.
    const bool airborne = !c.on_ground || (c.loco_state >= 2 && c.loco_state <= 4);
    c.jump_phase = uint8_t(robctrl_jump_step(c, true, false, airborne));
    c.jump_boost = 1;
    return c.jump_phase != 0;
}

// Passes start as false, so it never leaves the ground; that is robctrl_request_jump's part.
// Unlike that function it lets upper type 12 through, refuses lower type 1, and asks for energy
// only when boosting.
int robctrl_jump_control(RobCtrl& c, bool press, bool boost) {
    const RobMotion& m = c.motion;
    const int K = robmotion_action_type(m, true), lt = robmotion_action_type(m, false);
    if (c.loco_state == 1 || robmotion_posture(m, false) == 1) return 0;
    if (one_of(K, {3, 5, 7, 8, 11, 13, 14, 15, 16, 17, 18, 19, 20, 21}) || one_of(lt, {1, 4, 9}) ||
        robmotion_jump_stage(m) > 1 || c.launch != -1 || (c.ctl_flags & 0x20) || robmotion_move_class(m, false) == 9)
        return 0;
    if (boost && !c.heavy_fall && !(c.energy > 0.f)) return 0;
    const bool airborne = !c.on_ground || (c.loco_state >= 2 && c.loco_state <= 4);
    c.jump_phase = uint8_t(robctrl_jump_step(c, false, press, airborne));
    c.jump_boost = boost ? 1 : 0;
    return c.jump_phase;
}
