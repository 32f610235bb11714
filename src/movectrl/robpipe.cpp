// The per-frame movement pipeline of one robot controller, and the weapon switch rules
// the movement asks.
#include <cmath>
#include <initializer_list>

#include "arms/armstable.h"
#include "movectrl/robctrl.h"
#include "movectrl/robmove.h"
#include "movectrl/seqmot.h"
#include "model/colworld.h"

namespace {

bool one_of(int v, std::initializer_list<int> set) {
    for (int x : set)
        if (v == x) return true;
    return false;
}

// Robot class byte of the model preset rows (two crew models, body A, three body B presets).
const int kPresetClass[6] = {0, 0, 1, 2, 3, 4};

// An id outside the table is looked up as record 0, so the caller gets that record's group and no
// error.
int arms_type_of(int id) { return get_arms_record(id >= 0 && id < ARMS_COUNT ? id : 0, false).group; }

}  // namespace

// Later steps use what earlier ones return: the impulse flags go to locomotion and position, and
// the heading and position results to the end of the frame. Without a model nothing is changed.
void robctrl_update(RobCtrl& c) {
    if (!c.model) return;
    RobMotion& m = c.motion;
    const RobCtrlAssembly& as = robctrl_assembly(c);

    // 2. Action blocking.
    c.blocking_arms_motion = (robctrl_holds_glide_weapon(c) && robctrl_motion_blocks_action(c)) ? 1 : 0;

    // 3/4. Robot class and parameter row.
    const int k = int(int8_t(c.model->robot_kind()));
    // A kind outside the table gets class 1; the signed cast turns a byte of 0xFF into -1, which
    // falls under this.
    c.robot_class[0] = c.robot_class[1] = (k >= 0 && k <= 5) ? kPresetClass[k] : 1;
    const int v = k == 3 ? 1 : 0;
    // The row is copied only when the variant changes, so edits to c.params survive from frame to
    // frame.
    if (v != c.param_variant) {
        c.param_variant = v;
        c.params = robparam_row(v);
    }

    // 5. Speed factors of the slowing effect.
    float a = 1.f, g = 1.f, f = 1.f;
    // With strength 1 and sense 0.5, cf is 1.5, a is 0.667 and f is 2.5; g takes cf only if bit 1
    // of ctl_flags is set, otherwise it stays 1.
    if (c.ctl_flags & 4) {
        const float t = c.slow_strength, u = as.slow_sense;
        if (t > 0.f) {
            float cf = 1.f;
            if (u > 0.f) {
                cf = (2.f * t - 1.f) * u + 1.f;
                // A small strength with a large sense can take cf to zero or below, as 0.1 with 2
                // gives -0.6; a then stays 1 instead of dividing by it.
                a = cf > 0.f ? 1.f / cf : 1.f;
            }
            g = (c.ctl_flags & 2) ? cf : 1.f;
            f = 5.f * t * u;
            // The limits keep a weak effect from turning round: strength 0.25 with sense 0.5 gives
            // cf 0.75, and a would be 1.33, but all three factors end at 1.
            a = a > 1.f ? 1.f : a;
            g = g < 1.f ? 1.f : g;
            f = f < 1.f ? 1.f : f;
        }
    }
    robctrl_scale_params(c, a, g, f, 0.f);

    // 6. Network snap.
    if (c.net_snap) {
        // A one-shot request: the flag is cleared here, so the mode is set once per snap and
        // before the frame is prepared.
        robctrl_set_move_mode(c, 5);
        c.net_snap = 0;
    }

    // 7. Start of the frame.
    robctrl_prepare_frame(c);
    const uint32_t status_before = c.status;

    // 8. Move direction class.
    int cls = -1;
    // An input this short has no usable direction, so the class stays -1.
    if (std::sqrt(vec3_dot(c.move_input, c.move_input)) >= 1e-5f) {
        // The move input is in the robot's own frame: its yaw relative to the heading is its own yaw.
        const float w = dir_relative_yaw(c.move_input, 0.f);
        cls = dir_class4(w);
    }
    // These states count as class 0 whatever the stick does, even with no move input.
    if ((c.action_state == 5 && robctrl_held_type26_flag(c)) || c.action_state == 7) cls = 0;
    m.move_dir_prev_raw = m.move_dir_class;
    m.move_dir_class = cls;
    // move_dir_prev changes only when the class does, unlike move_dir_prev_raw. After classes 0,
    // 0, 2, 2 the raw one is 2, but move_dir_prev is still 0.
    if (cls != m.move_dir_latched) {
        m.move_dir_prev = m.move_dir_latched;
        m.move_dir_latched = cls;
    }

    // 9. Arms-linked motion control.
    robctrl_update_arms_motion(c);

    // 10/11. Ride tracking and the special movement.
    robctrl_update_ride(c);
    // update sees elapsed without this frame's ticks. It must leave c.special set, because the
    // ticks are added through that pointer afterwards.
    if (c.special) {
        c.special->update(c);
        c.special->elapsed += robctrl_frame_ticks();
    }

    // 12..15. Heading, impulses, locomotion, position.
    const uint32_t r1 = robctrl_update_heading(c);
    const uint32_t fl = robctrl_apply_impulses(c);
    robctrl_update_locomotion(c, fl);
    const uint32_t r3 = robctrl_update_position(c, fl);

    // 16. The collision body follows.
    if (c.body) {
        // Must follow the position step, since the displacement handed to the body is this frame's
        // movement from prev_pos.
        const Vec3 disp = vec3_sub(c.pos, c.prev_pos);
        colbody_set_transform(&c.pos, &c.body, &c.aim_rot, &disp);
    }

    // 17..21. Motion selection, advance and application.
    robmotion_request(c.action_state, m, c.loco_state, c.lower_request, c.upper_request);
    const bool k1 = robmotion_update_upper(m, c.model, c.ctrl_kind, as.upper_motion_speed);
    robmotion_request_lower(c.lower_request, c.action_state, m, c.loco_state);
    const bool k2 = robmotion_update_lower(c.model, m);
    (void)k1;
    (void)k2;
    robctrl_update_jump_timer(c);
    // The rate is changed before robmotion_apply runs. The range test keeps an id outside the
    // table away from arms_wpn_type.
    if (as.heavy_arms_motion_mul != 1.f && robmotion_action_type(m, true) == 1) {
        const int id = robctrl_held_arms(c);
        if (id >= 0 && id < ARMS_COUNT && arms_wpn_type(id) == 6) m.motion_rate *= as.heavy_arms_motion_mul;
    }
    const float pitch = c.aim_rot.x;
    robmotion_apply(m, c.model, false, false, &pitch, c.ctrl_kind, robctrl_frame_step());

    robctrl_update_arms_visibility(c);

    // 23..26. Anchor, fall clamp, effect words, sounds, energy.
    robctrl_update_anchor(c, status_before);
    robctrl_update_fall_clamp(c);
    robctrl_update_motion_fx(c);
    robctrl_update_sounds(c);
    robctrl_update_energy(c);

    // 27/28. Special movement selection and the end of the frame.
    robctrl_select_special(c);
    robctrl_finish_frame(c, r3, r1);
}

// ---- weapon switch rules ----

bool arms_type_has_switch_motion(int t) { return !one_of(t, {-1, 26, 27, 29, 39, 66, 74}); }

// For group 5 the single id decides; for the others the whole group does. An id of group 5 that is
// not listed gives 0.
int arms_switch_kind(int id) {
    const int t = arms_type_of(id);
    if (t == 5) return one_of(id, {687, 688, 689, 690, 840, 990}) ? 14 : 0;
    if (one_of(t, {23, 41, 55, 67, 80, 87})) return 14;
    if (t == 28 || t == 88) return 1;
    return 0;
}

// A req_type_ab of 255 means no request, so nothing differs.
bool robmotion_switch_value_differs(int id, const RobMotion& m) {
    if (m.req_type_ab == 255) return false;
    return int(m.req_type_ab) != get_arms_record(id >= 0 && id < ARMS_COUNT ? id : 0, false).type_ab;
}

namespace {
bool in_list_b(int id) {
    return one_of(id, {687, 688, 689, 690, 840, 870, 871, 972, 973, 990}) || (id >= 735 && id <= 746);
}
// Falls back to the main unit when the current link is out of range or empty. The result can still
// be null, which the caller has to test.
ArmsUnit* held_unit(const RobCtrl& c) {
    const RobMotion& m = c.motion;
    ArmsUnit* u = (m.cur_link >= 0 && m.cur_link <= 7) ? m.links[m.cur_link].unit : nullptr;
    return u ? u : m.main_unit;
}
}  // namespace

// Three ids take part: d is in the hands, f sits in the unit's current slot, and h is the one of
// the requested slot. h equals d when no valid slot is requested.
bool robctrl_switch_arms_ready(const RobCtrl& c) {
    const RobMotion& m = c.motion;
    ArmsUnit* U = held_unit(c);
    const int d = robctrl_held_arms(c);
    const int fs = U ? robmotion_current_slot(U) : -1;
    const int f = (U && fs >= 0) ? robmotion_slot_arms_id(U, fs) : ARMS_NONE;
    int h = d;
    const int r2 = m.req_slot2 == 255 ? -1 : int(m.req_slot2);
    if (U && r2 >= 0 && r2 < robmotion_slot_count(U)) h = robmotion_slot_arms_id(U, r2);
    // The requested type is already in the hands, so there is nothing to switch.
    if (m.req_type_ab != 255 && int(m.req_type_ab) == get_arms_record(d >= 0 && d < ARMS_COUNT ? d : 0, false).type_ab)
        return false;
    if (!in_list_b(h)) return false;
    const int t = robmotion_action_type(m, true), ur = c.upper_request;
    // For these ids one of three things is enough to go on: a move class of 3 or more, a lower
    // posture of 2 or more, or a jump stage above 0.
    if (one_of(f, {687, 688, 689, 690, 840, 990}) && robmotion_move_class(m, true) < 3 &&
        robmotion_posture(m, false) < 2 && robmotion_jump_stage(m) <= 0)
        return false;
    // This group and the next pass only while action type 1 runs in the upper half or is requested
    // for it.
    if (d >= 735 && d <= 740 && t != 1 && ur != 1) return false;
    if (((d >= 741 && d <= 746) || one_of(d, {870, 871, 972, 973})) && t != 1 && ur != 1) return false;
    return true;
}

bool robctrl_arms_switch_blocked(const RobCtrl& c, bool check_arms) {
    const RobMotion& m = c.motion;
    const int t = robmotion_action_type(m, true), ur = c.upper_request;
    if (robmotion_move_class(m, true) == 9 || c.action_state == 9) return true;
    // Tested on both the running action and the requested one, so an action that has not started
    // yet already blocks the switch.
    const auto busy = [](int x) { return one_of(x, {1, 3, 5, 7, 11, 13, 14, 16, 17, 18, 20, 21}); };
    if (busy(t) || busy(ur)) return true;
    if (check_arms && robctrl_switch_arms_ready(c)) return true;
    if (robmotion_jump_stage(m) > 3) return true;
    // States 0 and 2 let the switch through for links 4, 5 and 7. Link 6 blocks in any non-zero
    // state unless bit 2 of motion_flags is set.
    if ((m.link4_state != 0 && m.link4_state != 2) || (m.link5_state != 0 && m.link5_state != 2)) return true;
    if (m.link6_state && !(m.motion_flags & 4u)) return true;
    if (m.link7_state != 0 && m.link7_state != 2) return true;
    return false;
}

// The first match wins: a requested slot, then links 4 to 7 in order. Even codes go with a link in
// state 1, which becomes the target; odd codes from 3 up go with a link in state 2. With nothing
// pending the code is 0 and the target -1.
int robmotion_pick_switch_target(RobMotion& m, int* code) {
    int cd = 0, target = -1;
    const int first = 0;  // the first usable slot's link
    // The code still tells which link is in state 2: slot 2 requested while link5_state is 2 gives
    // code 5 and target 2. A slot from 8 to 254 keeps its code but gives target -1.
    if (m.req_slot != 255) {
        cd = m.link4_state == 2 ? 3 : m.link5_state == 2 ? 5 : m.link6_state == 2 ? 7 : m.link7_state == 2 ? 9 : 1;
        target = m.req_slot < 8 ? int(m.req_slot) : -1;
    } else if (m.link4_state == 1) {
        cd = 2, target = 4;
    } else if (m.link4_state == 2) {
        cd = 3, target = m.alt_link >= 0 ? m.alt_link : first;
    } else if (m.link5_state == 1) {
        cd = 4, target = 5;
    } else if (m.link5_state == 2) {
        cd = 5, target = m.alt_link >= 0 ? m.alt_link : first;
    } else if (m.link6_state == 1) {
        cd = 6, target = 6;
        // Choosing link 6 drops whatever link 7 had pending, so this function changes m and cannot
        // be called as a mere query.
        m.link7_state = 0;
        m.motion_flags &= ~RMF_SPECIAL_SWITCH;
    } else if (m.link6_state == 2) {
        cd = 7, target = m.alt_link >= 0 ? m.alt_link : first;
    } else if (m.link7_state == 1) {
        cd = 8, target = 7;
    } else if (m.link7_state == 2) {
        // Unlike the other three, link 7 ignores alt_link and goes back to link 0.
        cd = 9, target = first;
    }
    if (code) *code = cd;
    return target;
}
