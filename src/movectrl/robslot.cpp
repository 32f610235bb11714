// Weapon slot requests and the special-link switches: which slot the hands change to
// (at once, through the switch action, or deferred), the draw and return of links 4, 5
// and 6, the type-12 stance, and the cancellation of all of them. The animated switch
// that reads these states is the weapon switch of the motion state.
#include <initializer_list>

#include "arms/arms.h"
#include "arms/armsparam.h"
#include "arms/armstable.h"
#include "arms/arms_special.h"
#include "field/item.h"
#include "hud/hud_services.h"
#include "movectrl/robctrl.h"
#include "movectrl/robmove.h"
#include "movectrl/seqmot.h"
#include "player/player.h"
#include "player/player_work.h"

namespace {

// This cabinet's pilot leaves the strike designation: the HUD's designation is done.
void strike_designation_off() { hud_strike_designation().done = 1; }

}  // namespace

namespace {


bool one_of(int v, std::initializer_list<int> set) {
    for (int x : set)
        if (v == x) return true;
    return false;
}
bool driven(const RobCtrl& c) { return c.move_mode == 3 || c.move_mode == 4; }
int ut(const RobCtrl& c) { return robmotion_action_type(c.motion, true); }
int lt(const RobCtrl& c) { return robmotion_action_type(c.motion, false); }
int lclass(const RobCtrl& c) { return robmotion_move_class(c.motion, false); }
// An id outside the table reads record 0 instead, so the result does not show that the id was bad.
// Callers to whom that matters compare the id with ARMS_NONE first.
const ArmsRecord& record_of(int id) { return get_arms_record(id >= 0 && id < ARMS_COUNT ? id : 0, false); }
bool park_group(int g) { return one_of(g, {22, 23, 30, 32, 57, 67, 105}); }
// Takes the unit of the current link when that link is 0 to 7 and has one, else the main unit. The
// result can still be null, which slot_id and robctrl_slot_is_dry accept.
ArmsUnit* hands_unit(const RobCtrl& c) {
    const RobMotion& m = c.motion;
    ArmsUnit* u = (m.cur_link >= 0 && m.cur_link <= 7) ? m.links[m.cur_link].unit : nullptr;
    return u ? u : m.main_unit;
}
// The record of slot i of the main unit (its current slot when i is outside the unit).
int slot_id(ArmsUnit* u, int i) { return u ? arms_unit_slot_arms_id(&u, i) : ARMS_NONE; }
int first_usable(int owner, int from) {
    return find_player_arms_slot(owner, from, get_player_arms_slot_mask(owner));
}
// 255 means no request in both fields. They are cleared together so that a waiting weapon type
// does not outlive the slot it was asked for.
void clear_req2(RobMotion& m) { m.req_slot2 = m.req_type_ab = 255; }
void take_group55(RobCtrl& c, ArmsUnit* u) {
    if (u) arms_unit_take_group55_flag(&u);
    c.type55_fired = 0;
}
void end_group66(ArmsUnit* u) {
    if (u) arms_unit_clear_slots(&u);
}
// Changes the slot at once, without the switch action. The parts of the old slot are played before
// the selection and those of the new slot after it, because each call needs the slot it belongs
// to; no_motion skips both. Without a model it returns before clear_req2, so a deferred request
// survives; otherwise that request is dropped even when the selection fails.
bool quick_change(RobCtrl& c, ArmsUnit* U, int f, int cur, bool no_motion) {
    RobMotion& m = c.motion;
    if (!c.model) return false;
    if (!no_motion && U) {
        robmotion_arms_parts_play(U, cur, 0);
    }
    const int sel = U ? arms_unit_select_slot(f, &U) : -1;
    const bool ok = sel >= 0;
    if (ok) {
        const int g = arms_unit_slot_group(&U, sel);
        // For these groups the current link, the strike designation and the group 55 flag all stay
        // as they are.
        if (!one_of(g, {26, 27, 29, 39, 66, 74})) {
            // Only slots 0 to 3 have a link of the same number here: slot 2 selects link 2, while
            // slot 5 selects link 0.
            robmotion_select_link(m, sel <= 3 ? sel : 0);
            if (c.special_seq_on && f != cur && c.ctrl_kind == 0) strike_designation_off();
            if (c.type55_fired && f != cur) take_group55(c, U);
        }
        if (!no_motion) robmotion_arms_parts_play(U, sel, 1);
    }
    clear_req2(m);
    return ok;
}

}  // namespace

bool robctrl_arms_special_start(ArmsUnit* u) { return u && arms_special_start(*u); }
void robctrl_arms_special_end(ArmsUnit* u) {
    if (u) arms_special_end(*u);
}

// Any index outside the unit, such as the -1 used by robctrl_cancel_link_switches, means the
// current slot. No unit, an empty slot or an empty unit answers false, so false does not prove
// that there is ammunition.
bool robctrl_slot_is_dry(ArmsUnit* u, int index) {
    if (!u || u->slot_count <= 0) return false;
    const int i = (index < 0 || index >= u->slot_count) ? u->current_slot : index;
    if (i < 0 || i >= ARMS_UNIT_SLOTS) return false;
    const ArmsSlot& s = u->slots[i];
    if (s.arms_id == ARMS_NONE) return false;
    // Slot 3 and the first usable slot are never reported dry, which leaves a slot to fall back to
    // when the others have run out.
    if (i == 3 || i == first_usable(u->owner, 0)) return false;
    if (s.mags != 0 || s.loose > 0 || s.rounds > 0) return false;
    const int g = record_of(s.arms_id).group;
    // These groups are judged by the owner's item count once the slot itself is empty; group 99 is
    // never dry.
    if (g == 17 || g == 72 || g == 73) return !(item_count(s.arms_id, u->owner) > 0);
    return g != 99;
}

// Settles the target slot, then takes the first path that fits: refusal, type switch in place,
// quick change, parking, deferral in req_slot2, or the switch action with req_slot. True does not
// always mean that a change was started, since parked and blocked requests answer true as well.
bool robctrl_request_arms_slot(RobCtrl& c, int slot, bool quick, bool show) {
    if (c.ctrl_kind == 2) return false;
    RobMotion& m = c.motion;
    ArmsUnit* U = m.main_unit;
    const int cur = U ? U->current_slot : 0;
    const int count = (U && U->slot_count >= 1) ? U->slot_count : 4;
    // A negative slot asks for the next one. With current slot 3 and four slots, -1 becomes 4 and
    // wraps to 0; the usable-slot search then starts there. The fallback count of 4 keeps the
    // modulo valid without a unit.
    if (slot < 0) slot = cur + 1;
    slot %= count;
    const int owner = m.owner_player;
    int f = first_usable(owner, slot);
    if (f < 0 || f >= count) f = slot;

    const int U_t = ut(c);
    const int f_id = slot_id(U, f), cur_id = slot_id(U, cur);
    const int f_group = f_id != ARMS_NONE ? record_of(f_id).group : -1;
    const bool park = park_group(f_group) && f == cur && U_t != 0 && U_t != 4;
    // Asking for the slot already in the hands means switching the weapon to its paired type,
    // provided it has one.
    const bool retype = cur_id != ARMS_NONE && record_of(cur_id).paired_arms != ARMS_NONE && f == cur;
    // A slot already waiting in req_slot2 decides the paired-list test, not the weapon now held.
    const int r2_id = m.req_slot2 != 255 ? slot_id(U, m.req_slot2) : cur_id;
    const bool paired2 = arms_in_id_list_b(record_of(r2_id).paired_arms);
    const bool pending = U && arms_unit_has_pending_shots(&U);
    const bool charge_lock = U && U->current && U->current->charge_lock > 0;
    const bool instant = show && !pending && !charge_lock && retype && (!paired2 || !robctrl_arms_switch_blocked(c, true));
    const bool no_motion = !arms_type_has_switch_motion(f_group) && f_id != ARMS_NONE;
    // A weapon without a switch motion cannot go through the switch action, so it takes the quick
    // path whatever the caller asked.
    if (no_motion) quick = true;

    // 4, 5.
    if (cur_id != ARMS_NONE && park_group(record_of(cur_id).group) && !no_motion && m.switch_flag && f != cur)
        m.switch_flag = 0;
    const PlayerWork* pw = get_player_work(owner);
    if (pw && (pw->flags2 & 0x20u) && f != 0 && f != 3 && U) arms_unit_end_special_state(&U);

    // 6. Failure.
    if (robctrl_slot_is_dry(U, f) || (f == 3 && !(U && (U->flags & aflag::SPECIAL_READY)))) {
        clear_req2(m);
        return false;
    }

    // 7. Type switch in place.
    const bool slot_link = m.cur_link >= 0 && m.cur_link <= 3;
    if (instant && (paired2 || m.req_slot2 == 255) && !quick && slot_link && U_t != 4) {
        bool ok = false;
        // If the waiting type is the one already held, nothing is switched and the answer is
        // false. With no type waiting, the field holds 255 and the switch goes ahead.
        if (int(m.req_type_ab) != record_of(robctrl_held_arms(c)).type_ab) {
            ok = U && arms_unit_switch_type(*U, cur, false);
            if (ok) m.motion_flags |= RMF_TYPE_SWITCHED;
        }
        clear_req2(m);
        return ok;
    }

    // 8. Quick change.
    if (quick) return quick_change(c, U, f, cur, no_motion);

    // 9. Through the motion.
    if (park) {
        c.pending_slot = f;
        c.pending_count = 1;
        return true;
    }
    // Counts down a parked request: parking sets the count to 1, so the next request that gets
    // this far without parking brings it to 0 and forgets the slot.
    if (c.pending_count > 0 && --c.pending_count == 0) c.pending_slot = -1;
    // While switching is blocked, the request is kept in req_slot2 instead of starting action 4.
    if (robctrl_arms_switch_blocked(c, true)) {
        if ((m.motion_flags & RMF_LINK5_SWITCH) || (!retype && f == cur && slot_link)) {
            // Nothing new can be deferred here; a waiting request survives only if it names this
            // same slot.
            if (f != int(m.req_slot2)) clear_req2(m);
        } else if (f == cur && slot_link) {
            const int paired = record_of(r2_id).paired_arms;
            if (arms_in_id_list_b(paired) && m.link5_state <= 0 && m.link6_state <= 0 && m.link7_state <= 0) {
                robmotion_request_slot2(m, f);
                const ArmsRecord& held = record_of(robctrl_held_arms(c));
                if (held.paired_arms != ARMS_NONE) {
                    // Repeated requests toggle from the type already waiting, or from the held
                    // type when none waits: 0 becomes 1, and 1 becomes 0.
                    const int from = m.req_type_ab != 255 ? int(m.req_type_ab) : held.type_ab;
                    m.req_type_ab = uint8_t(from == 0 ? 1 : 0);
                } else {
                    m.req_type_ab = 255;
                }
            } else {
                clear_req2(m);
            }
        } else {
            robmotion_request_slot2(m, f);
            m.req_type_ab = 255;
        }
        if (c.special_seq_on && f != cur && c.ctrl_kind == 0) strike_designation_off();
        if (c.type55_fired && f != cur) take_group55(c, U);
        return true;
    }
    bool answer_true = false;
    if (m.req_slot == 255 && f == cur) {
        // The requested slot is already current, so there is work only if link 5, 6 or 7 is
        // active. In that case the later refusals answer true instead of false.
        if (!(m.link5_state > 0 || m.link6_state > 0 || m.link7_state > 0)) return false;
        answer_true = true;
    } else if (int(m.req_slot) == f) {
        return false;
    }
    const int ur = c.upper_request;
    // Refuses only when both the running upper action and the requested one are nonzero and
    // outside this list; one listed or zero value is enough to go on.
    if (U_t != 0 && ur != 0 && !one_of(U_t, {2, 4, 6, 10}) && !one_of(ur, {2, 4, 6, 10})) return answer_true;
    // The action is asked for first, so a refusal leaves req_slot untouched.
    if (!robctrl_request_action(4, c, 0)) return answer_true;
    robmotion_request_slot(m, f);
    if (c.special_seq_on && f != cur) {
        if (c.ctrl_kind == 0) strike_designation_off();
        c.special_seq_on = 0;
    }
    if (c.type55_fired && f != cur) take_group55(c, U);
    return true;
}

// Switching off moves state 1 to 2 and answers true even if the link was not drawn. Switching on
// stops movement and turns the look before the state is set; both pointers may be null.
bool robctrl_switch_link4(RobCtrl& c, bool on, const Vec3* look, const Vec3* dir, int arg) {
    RobMotion& m = c.motion;
    if (!on) {
        if (m.link4_state == 1) {
            m.link4_state = 2;
            m.link4_flag = 1;
        }
        return true;
    }
    if (driven(c) || lclass(c) == 9 || ut(c) == 5 || c.upper_request == 5 || m.lower_seq == 27) return false;
    c.action_state = 0;
    c.move_target = c.move_input = Vec3{0, 0, 0};
    if (look) {
        robctrl_set_look_target(c, *look);
        robctrl_set_angles(c, look, look);
    }
    if (dir) {
        robctrl_set_look_angles(*dir, c);
        c.look_rot = c.look_angles;
    }
    // A repeated request while drawn only refreshes the look and the argument, without raising
    // link4_flag or ending the slots of the main unit again.
    if (m.link4_state != 1) {
        m.link4_flag = 1;
        end_group66(m.main_unit);
    }
    m.link4_state = 1;
    m.link4_arg = uint8_t(arg);
    return true;
}

// Modes 0 and 2 put the link away and any other mode draws it. Unlike links 4 and 6, drawing it
// twice is refused.
bool robctrl_switch_link5(int mode, RobCtrl& c) {
    RobMotion& m = c.motion;
    if (mode != 0 && mode != 2) {
        if (driven(c) || lclass(c) == 9 || ut(c) == 5 || m.lower_seq == 27 || m.link5_state == 1) return false;
        m.motion_flags |= RMF_NO_BLEND | RMF_LINK5_SWITCH;
        m.link5_flag = 1;
        m.link5_state = 1;
        end_group66(m.main_unit);
        return true;
    }
    if (ut(c) == 12 || m.link5_state != 1 || ut(c) == 4) return false;
    // Mode 0 leaves no weapon override for the return, while mode 2 sets weapon 355.
    m.arms_override = mode == 0 ? ARMS_NONE : 355;
    if (!(m.hit_flags & 4)) robctrl_request_kept(c, 1, 0);
    m.link5_state = 2;
    m.link5_flag = 1;
    return true;
}

bool robctrl_switch_link6(const Vec3* dir, RobCtrl& c, bool on) {
    RobMotion& m = c.motion;
    if (on) {
        if (driven(c) || lclass(c) == 9 || ut(c) == 5 || c.upper_request == 5 || m.lower_seq == 27) return false;
        c.action_state = 0;
        c.move_target = c.move_input = Vec3{0, 0, 0};
        if (dir) {
            robctrl_set_look_angles(*dir, c);
            c.look_rot = c.look_angles;
        }
        if (m.link6_state != 1) {
            m.link6_flag = 1;
            end_group66(m.main_unit);
        }
        m.link6_state = 1;
        return true;
    }
    if (m.link6_state != 1) return false;
    if (c.ctrl_kind == 2) {
        // For this control kind the slot to return to comes from bits 28 to 30 of motion_word.
        // 0x30000000 gives slot 3; values 4 to 7 mean no slot request.
        const int s = int((c.motion_word >> 28) & 7u);
        if (s >= 4) m.req_slot = 255;
        else robmotion_request_slot(m, s);
    }
    m.link6_state = 2;
    m.link6_flag = 1;
    return true;
}

bool robctrl_request_type12(RobCtrl& c, int mode, const Vec3* look, const Vec3* dir) {
    RobMotion& m = c.motion;
    if (driven(c) || lclass(c) == 9 || ut(c) == 5 || m.lower_seq == 27) return false;
    // v is the stance variant: 0 for link 5, 1 or 2 by the weapon on link 7, and 3 for no fitting
    // weapon, which is refused. A listed weapon on link 7 overrides link 5.
    int v = m.link5_state == 1 ? 0 : 3;
    if (m.link7_state == 1) {
        const int id = robmotion_arms_id(m);
        if (one_of(id, {559, 604, 607, 703, 780})) v = 1;
        else if (id == 561) v = 2;
    }
    if (v == 3) return false;
    c.action_state = 0;
    c.move_target = c.move_input = Vec3{0, 0, 0};
    if (look) {
        robctrl_set_look_target(c, *look);
        robctrl_set_angles(c, look, look);
    }
    if (dir) {
        robctrl_set_look_angles(*dir, c);
        c.look_rot = c.look_angles;
    }
    if (mode == -1) {
        c.type12_mode = 0;
        // Mode -1 uses a second block of indices, three above the first: variant 1 gives index 4.
        m.index7 = 3 + v;
        m.type12_state = 3;
        return true;
    }
    if (mode == 1) {
        c.type12_mode = lt(c) != 12 ? 1 : 2;
        m.type12_state = 1;
    } else {
        m.type12_state = mode == 0 ? 2 : 0;
    }
    m.index7 = v;
    return true;
}

bool robctrl_is_type12_middle(const RobCtrl& c) { return ut(c) == 12 && c.motion.upper_phase == 1; }

// The weapon ids must stay in step with those in robctrl_request_type12, which accepts the same
// five plus 561.
bool robctrl_is_holding(const RobCtrl& c) {
    const RobMotion& m = c.motion;
    if (ut(c) != 0) return false;
    return m.link5_state == 1 || (m.link7_state == 1 && one_of(robmotion_arms_id(m), {559, 561, 604, 607, 703, 780}));
}

// Answers false only when there is nothing to cancel: the hands' slot is not dry, no held or
// requested weapon has a switch kind, and links 4, 5 and 6 are at rest.
bool robctrl_cancel_link_switches(RobCtrl& c) {
    RobMotion& m = c.motion;
    ArmsUnit* h = hands_unit(c);
    const auto kind_of = [&](int slot) { return arms_switch_kind(slot_id(h, slot)) != 0; };
    const bool any_kind = arms_switch_kind(robctrl_held_arms(c)) != 0 || (m.req_slot != 255 && kind_of(m.req_slot)) ||
                          (m.req_slot2 != 255 && kind_of(m.req_slot2));
    if (!robctrl_slot_is_dry(h, -1) && !any_kind && m.link4_state == 0 && m.link5_state == 0 && m.link6_state == 0)
        return false;
    clear_req2(m);
    m.switch_reason = 0;
    // One call resets a single link, the first active one in the order 4, 5, 6; the group 55 flag
    // is taken only if none of them was active.
    if (m.link4_state) {
        m.link4_state = m.link4_flag = 0;
        m.arms_override = -1;
    } else if (m.link5_state) {
        m.link5_state = m.link5_flag = 0;
        m.arms_override = -1;
    } else if (m.link6_state) {
        m.link6_state = m.link6_flag = 0;
        m.arms_override = -1;
    } else if (record_of(robctrl_held_arms(c)).group == 55 && robctrl_held_arms(c) != ARMS_NONE) {
        take_group55(c, m.main_unit);
    }
    // robctrl_request_arms_slot refuses this control kind, so the slot is written straight into
    // req_slot, with 255 when no usable slot fits.
    if (c.ctrl_kind == 2) {
        const int s = first_usable(m.owner_player, 0);
        m.req_slot = (s < 0 || s > 254) ? uint8_t(255) : uint8_t(s);
        return true;
    }
    return robctrl_request_arms_slot(c, 0, true, false);
}
