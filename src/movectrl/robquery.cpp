// The queries of the request interface: what the player code, the HUD, bots and the
// shot code ask about a robot's motion. Each answers its neutral value without a
// controller.
#include <initializer_list>

#include "arms/arms.h"
#include "arms/armsparam.h"
#include "arms/armstable.h"
#include "base/objhandle.h"
#include "model/robact.h"
#include "movectrl/robctrl.h"
#include "movectrl/robholder.h"
#include "movectrl/robmove.h"
#include "movectrl/seqmot.h"

namespace {

bool one_of(int v, std::initializer_list<int> set) {
    for (int x : set)
        if (v == x) return true;
    return false;
}
// Either a null holder or a holder with no controller in it comes back as null, so each query
// needs a single test before it reads the motion.
const RobCtrl* ctl(const RobCtrlHolder* h) { return h ? *h : nullptr; }
int ut(const RobCtrl& c) { return robmotion_action_type(c.motion, true); }
int lt(const RobCtrl& c) { return robmotion_action_type(c.motion, false); }
int lclass(const RobCtrl& c) { return robmotion_move_class(c.motion, false); }
// ARMS_NONE is filtered out first, so arms_switch_kind is asked only about real ids.
bool needs_switch(int id) { return id != ARMS_NONE && arms_switch_kind(id) != 0; }
// The unit of the current link wins. A link index outside 0 to 7, or a link without a unit, falls
// back to the main unit. That can be null too, so callers test the result.
ArmsUnit* hands_unit(const RobCtrl& c) {
    const RobMotion& m = c.motion;
    ArmsUnit* u = (m.cur_link >= 0 && m.cur_link <= 7) ? m.links[m.cur_link].unit : nullptr;
    return u ? u : m.main_unit;
}
// Covers 3, 5, 7, 8, 11 and the whole run 13 to 21. Type 12 is left out on purpose of the ranges:
// callers test it separately through type12_state.
bool plain_attack(int t) { return one_of(t, {3, 5, 7, 8, 11}) || (t >= 13 && t <= 21); }

}  // namespace

bool robctrl_is_airborne(const RobCtrlHolder* h) {
    const RobCtrl* c = ctl(h);
    return c && !c->on_ground;
}

// The bits are spread over two state words, so both have to be tested. One set bit in either is
// enough.
bool robctrl_motion_flag_any(const RobCtrlHolder* h) {
    const RobCtrl* c = ctl(h);
    if (!c) return false;
    const RobMotion& m = c->motion;
    return (m.state & (RM_UPPER_TYPE7_ENTERED | RM_UPPER_TYPE11_ENTERED)) ||
           (m.state2 & (RM2_UPPER_TYPE13_ENTERED | RM2_UPPER_TYPE14_ENTERED | RM2_UPPER_TYPE16_ENTERED |
                      RM2_UPPER_TYPE17_ENTERED | RM2_UPPER_TYPE18_ENTERED | RM2_UPPER_TYPE20_ENTERED |
                      RM2_UPPER_TYPE21_ENTERED));
}

// Looks at the requested state as well as the playing lower sequence, so the answer is already
// true when class 9 has been requested but its sequence has not started, and stays true while that
// sequence still plays.
bool robctrl_is_locked(const RobCtrlHolder* h) {
    const RobCtrl* c = ctl(h);
    return c && (c->action_state == 9 || lclass(*c) == 9);
}
bool robctrl_lower_class_is_3(const RobCtrlHolder* h) {
    const RobCtrl* c = ctl(h);
    return c && lclass(*c) == 3;
}
bool robctrl_lower_class_is_4(const RobCtrlHolder* h) {
    const RobCtrl* c = ctl(h);
    return c && lclass(*c) == 4;
}
bool robctrl_is_dashing(const RobCtrlHolder* h) {
    const RobCtrl* c = ctl(h);
    return c && c->special_state == 1;
}
bool robctrl_is_double_jump(const RobCtrlHolder* h) {
    const RobCtrl* c = ctl(h);
    return c && c->second_jump == 1;
}
int robctrl_jump_stage(const RobCtrlHolder* h) {
    const RobCtrl* c = ctl(h);
    return c ? robmotion_jump_stage(c->motion) : 0;
}

// Works by exclusion: one busy condition is enough to answer false. Type 5 counts both as a
// request and as a playing upper type, which closes the gap between asking for it and its sequence
// starting.
bool robctrl_arms_ready(const RobCtrlHolder* h) {
    const RobCtrl* c = ctl(h);
    if (!c) return false;
    const RobMotion& m = c->motion;
    if (c->move_mode == 3 || c->move_mode == 4 || lclass(*c) == 9 || plain_attack(ut(*c)) || c->upper_request == 5 ||
        m.lower_seq == 27 || lt(*c) == 9 || m.link4_state > 0 || m.type12_state > 0 || m.link6_state > 0)
        return false;
    if (needs_switch(robctrl_held_arms(*c))) return false;
    // A link change may be queued, so the arms of the next link must also need no switch. An index
    // outside 0 to 7 means there is nothing further to check.
    if (m.next_link >= 0 && m.next_link <= 7 && needs_switch(arms_link_arms_id(m, m.next_link))) return false;
    return true;
}

bool robctrl_link4_settled(const RobCtrlHolder* h) {
    const RobCtrl* c = ctl(h);
    if (!c) return false;
    const RobMotion& m = c->motion;
    return c->on_ground && m.link4_state == 1 && m.switch_reason == 0 && !m.link4_flag;
}
bool robctrl_link4_active(const RobCtrlHolder* h) {
    const RobCtrl* c = ctl(h);
    return c && c->motion.link4_state > 0;
}
bool robctrl_type12_ready(const RobCtrlHolder* h) {
    const RobCtrl* c = ctl(h);
    return c && c->on_ground && c->motion.type12_state == 1 && ut(*c) == 12 && c->motion.upper_phase == 1;
}
// States 0 and 3 both count as idle. True is the neutral answer here, so a missing controller
// reads as idle, not as busy.
bool robctrl_type12_idle(const RobCtrlHolder* h) {
    const RobCtrl* c = ctl(h);
    return !c || c->motion.type12_state == 0 || c->motion.type12_state == 3;
}
bool robctrl_query_type12_middle(const RobCtrlHolder* h) {
    const RobCtrl* c = ctl(h);
    return c && robctrl_is_type12_middle(*c);
}
bool robctrl_link5_active(const RobCtrlHolder* h) {
    const RobCtrl* c = ctl(h);
    return c && c->motion.link5_state > 0;
}
// Which link5 states count depends on the upper type. State 3 passes for types 0, 5 and 15 but
// fails for type 4, which wants state 1 plus its flag. Type 12 passes in every state except 4,
// including 0.
bool robctrl_link5_pose(const RobCtrlHolder* h) {
    const RobCtrl* c = ctl(h);
    if (!c) return false;
    const RobMotion& m = c->motion;
    switch (ut(*c)) {
        case 0: case 5: case 15: return m.link5_state == 1 || m.link5_state == 3;
        case 4: return m.link5_state == 1 && (m.motion_flags & RMF_UPPER_FLAG2);
        case 12: return m.link5_state != 4;
        default: return false;
    }
}
bool robctrl_link6_active(const RobCtrlHolder* h) {
    const RobCtrl* c = ctl(h);
    return c && c->motion.link6_state > 0;
}
bool robctrl_link6_live(const RobCtrlHolder* h) {
    const RobCtrl* c = ctl(h);
    return c && (c->motion.link6_state == 1 || c->motion.link6_state == 3);
}
bool robctrl_link6_level2(const RobCtrlHolder* h) {
    const RobCtrl* c = ctl(h);
    return c && c->motion.link6_level == 2;
}
bool robctrl_link7_active(const RobCtrlHolder* h) {
    const RobCtrl* c = ctl(h);
    return c && c->motion.link7_state > 0;
}
bool robctrl_is_holding(const RobCtrlHolder* h) {
    const RobCtrl* c = ctl(h);
    return c && robctrl_is_holding(*c);
}
bool robctrl_link4_holds_weapon(const RobCtrlHolder* h) {
    const RobCtrl* c = ctl(h);
    return c && (c->motion.motion_flags & 2u);
}
// The fallback is -1 because 0 is a real class.
int robctrl_lower_class(const RobCtrlHolder* h) {
    const RobCtrl* c = ctl(h);
    return c ? lclass(*c) : -1;
}
int robctrl_lower_posture(const RobCtrlHolder* h) {
    const RobCtrl* c = ctl(h);
    return c ? robmotion_posture(c->motion, false) : -1;
}
int robctrl_holder_action_type(const RobCtrlHolder* h, bool upper) {
    const RobCtrl* c = ctl(h);
    return c ? robmotion_action_type(c->motion, upper) : -1;
}
bool robctrl_is_jump_action(const RobCtrlHolder* h) {
    const RobCtrl* c = ctl(h);
    return c && (ut(*c) == 5 || c->jump_req);
}
bool robctrl_upper_is_2(const RobCtrlHolder* h) {
    const RobCtrl* c = ctl(h);
    return c && ut(*c) == 2;
}
bool robctrl_on_object(const RobCtrlHolder* h, int32_t handle) {
    const RobCtrl* c = ctl(h);
    if (!c || !c->on_ground || c->prev_ride_handle == -1) return false;
    // A handle of -1 asks about any object at all. Otherwise the stored ride handle is reduced to
    // its key first, so callers must pass a key and not the full handle.
    return handle == -1 || uint32_t(handle) == obj_handle_key(ObjHandle(uint32_t(c->prev_ride_handle)));
}
bool robctrl_upper_is_19_start(const RobCtrlHolder* h) {
    const RobCtrl* c = ctl(h);
    return c && ut(*c) == 19 && c->motion.lower_phase == 1;
}
bool robctrl_upper_is_19(const RobCtrlHolder* h) {
    const RobCtrl* c = ctl(h);
    return c && ut(*c) == 19;
}
// Nothing is busy unless link 7 has its cell. With check set, the listed upper types over lower
// class 8 answer at once; otherwise the result depends on whether the part action of the unit's
// current slot is playing.
bool robctrl_special_motion_busy(const RobCtrlHolder* h, bool check) {
    const RobCtrl* c = ctl(h);
    if (!c) return false;
    const ArmsLink& l7 = c->motion.links[7];
    if (!l7.has_cell) return false;
    const int U = ut(*c);
    if (check && (U == 7 || U == 8 || U == 10 || U == 11 || U == 13 || U == 14 || (U >= 16 && U <= 21)) &&
        lclass(*c) == 8)
        return true;
    // The part action of the carried item's current slot.
    const ArmsUnit* u = l7.unit;
    return u && u->current && rob_act_is_playing(u->current->model);
}
bool robctrl_in_link7(const RobCtrlHolder* h) {
    const RobCtrl* c = ctl(h);
    return c && c->motion.cur_link == 7;
}
bool robctrl_in_link6(const RobCtrlHolder* h) {
    const RobCtrl* c = ctl(h);
    return c && c->motion.cur_link == 6;
}
bool robctrl_upper_is_plain(const RobCtrlHolder* h) {
    const RobCtrl* c = ctl(h);
    return c && action_type_is_plain(ut(*c)) && ut(*c) != 7;
}
// The mask joins bits 0x20 and 0x40, and the two halves' flags are merged first, so one bit on one
// half is enough.
bool robctrl_seq_flag_20_40(const RobCtrlHolder* h) {
    const RobCtrl* c = ctl(h);
    return c && ((robmotion_info(c->motion, true).flags | robmotion_info(c->motion, false).flags) & 0x60u);
}

bool robctrl_can_guard(const RobCtrlHolder* h) {
    const RobCtrl* c = ctl(h);
    if (!c) return false;
    const RobMotion& m = c->motion;
    ArmsUnit* u = hands_unit(*c);
    const int held = robctrl_held_arms(*c);
    if (u && u->current && u->current->record) {
        // The paired arms block only when all four conditions hold: they exist, the held arms'
        // switch value differs from the motion's, they are in list A, and they need a switch.
        const int paired = u->current->record->paired_arms;
        if (paired != ARMS_NONE && robmotion_switch_value_differs(held, m) && arms_in_id_list_a(paired) &&
            needs_switch(paired))
            return false;
    }
    if (needs_switch(held)) return false;
    // Read together with the next line, lower type 4 is refused while link4_state or link6_state
    // is non-zero, and lower type 1 is refused outright.
    if ((lt(*c) == 4 && m.link4_state != 0) || lt(*c) == 1) return false;
    if ((ut(*c) == 4 && m.link5_state == 1) || (lt(*c) == 4 && m.link6_state != 0)) return false;
    return true;
}

bool robctrl_model_is_kind3(const RobCtrlHolder* h) {
    const RobCtrl* c = ctl(h);
    return c && robctrl_is_kind3(*c);
}

// Passing null for out just asks whether a range exists. On false, out is left untouched, so the
// caller's old value survives.
bool robctrl_arms_range(const RobCtrlHolder* h, float* out) {
    const RobCtrl* c = ctl(h);
    if (!c) return false;
    ArmsUnit* u = hands_unit(*c);
    if (!u || !u->current || !(u->current->flags & 0x10000u)) return false;
    if (out) {
        // The flagged value is the level-selected record's first parameter.
        float v = arms_slot_level_params(*u->current)[0];
        const float bonus = robctrl_assembly(*c).range_bonus;
        // A zero or negative bonus is ignored: a base of 100 with a bonus of 20 gives 120, while a
        // bonus of -20 leaves 100.
        if (bonus > 0.f) v += bonus;
        *out = v;
    }
    return true;
}

// Hands out a reference, never null. With a controller it points into that controller, so it must
// not be kept beyond the controller's lifetime.
const RobParam& robctrl_params(const RobCtrlHolder* h) {
    const RobCtrl* c = ctl(h);
    return c ? c->params : robparam_row(0);
}

void robctrl_copy_look_yaw(const RobCtrlHolder* h, Vec3* out) {
    const RobCtrl* c = ctl(h);
    if (!c || !out) return;
    const int i4 = c->motion.index4;
    // Only y is written, and only while spinning or riding. Otherwise the caller's yaw stays as it
    // was, so out must be filled beforehand.
    if (i4 != 2 && i4 != 10 && (c->spin_active || c->prev_ride_handle != -1)) out->y = c->look_rot.y;
}

bool robctrl_stick_flick(const RobCtrlHolder* h) {
    // ctl() gives a const pointer, so the holder is read directly to get a controller that can be
    // passed on as non-const.
    RobCtrl* c = h ? *h : nullptr;
    return c && robctrl_stick_flick(*c);
}
