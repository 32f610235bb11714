// Arms-linked motion control: the held arms unit and the motion state depend on each
// other. The trigger is gated by the motion, melee contacts go to the unit, the unit's
// fire state and the holds become action requests, automatic slot returns run, the
// movement spread and steady values go to the unit, and the weapon parts are shown or
// hidden with the motion.
#include <cmath>
#include <initializer_list>

#include "arms/arms.h"
#include "arms/armsparam.h"
#include "arms/arms_sound.h"
#include "arms/armstable.h"
#include "arms/arms_special.h"
#include "field/item.h"
#include "movectrl/robctrl.h"
#include "movectrl/robmove.h"
#include "movectrl/seqmot.h"
#include "player/player.h"

namespace {

// The player records carry no requested-arms object and no weapon state block yet: no
// requested arms is held and no weapon flag is set.
bool requested_arms_held(int) { return false; }
uint32_t weapon_state_flags(int) { return 0; }

bool one_of(int v, std::initializer_list<int> set) {
    for (int x : set)
        if (v == x) return true;
    return false;
}
// The three sets share 7, 8, 11 and 13 to 21. attacking adds 3 and busy_kind adds 5, so kind 5
// stops the trigger in step 4 without counting as a melee action.
bool attacking(int k) { return one_of(k, {3, 7, 8, 11}) || (k >= 13 && k <= 21); }
bool busy_kind(int k) { return one_of(k, {5, 7, 8, 11}) || (k >= 13 && k <= 21); }
bool melee_kind(int k) { return one_of(k, {7, 8, 11}) || (k >= 13 && k <= 21); }

// The unit on the current link wins and main_unit is the fallback, also when cur_link lies outside
// 0 to 7. The result can still be null, so callers test it.
ArmsUnit* hands_unit(const RobCtrl& c) {
    const RobMotion& m = c.motion;
    ArmsUnit* u = (m.cur_link >= 0 && m.cur_link <= 7) ? m.links[m.cur_link].unit : nullptr;
    return u ? u : m.main_unit;
}
int current_id(const ArmsUnit* u) { return (u && u->current) ? u->current->arms_id : ARMS_NONE; }
// An id outside the table, ARMS_NONE included, must not reach get_arms_record. The -1 matches none
// of the group numbers tested below, so callers can compare without checking the unit first.
int group_of(int id) { return (id >= 0 && id < ARMS_COUNT) ? get_arms_record(id, false).group : -1; }
uint32_t record_flags(const ArmsUnit* u) { return (u && u->current && u->current->record) ? u->current->record->flags : 0; }
// 0 is returned both for class 0 and for no valid arms, so test the unit as well where the
// difference matters.
int arms_class(const ArmsUnit* u) {
    const int id = current_id(u);
    return (id >= 0 && id < ARMS_COUNT) ? int(get_arms_record(id, false).arms_class) : 0;
}
int grade(const ArmsUnit* u) { return (u && u->current) ? arms_level_variant(u->current->charge_level) : 0; }

void release(ArmsUnit* u) {
    if (u) arms_unit_release(*u);
}
void slot0(RobCtrl& c) { robctrl_request_arms_slot(c, 0, false, false); }

// Action 4 on both halves, with the requested class and posture.
bool action4_both(RobCtrl& c) {
    RobMotion& m = c.motion;
    if (c.action_state == -1 || c.loco_state == -1) return false;
    bool any = false;
    // Each half is judged alone, so one may take the action while the other keeps its own. A half
    // needs an allowed transition and a sequence number above 0.
    for (int half = 0; half < 2; ++half) {
        const bool upper = half == 1;
        if (!robmotion_check_transition(c.action_state, 4, m, upper, 0, c.loco_state)) continue;
        if (seqmot_next_sequence(upper ? m.upper_seq : m.lower_seq, 4, m, c.action_state, c.loco_state) <= 0) continue;
        if (upper) {
            // The request and permission bit 4 go together: the bit keeps step 12 from dropping
            // the request and the hold rules from asking again.
            c.upper_request = 4;
            m.upper_perm |= 4;
        } else {
            c.lower_request = 4;
            m.lower_perm |= 4;
        }
        any = true;
    }
    return any;
}

// The hold request of rules c to e: action 4, then the deferred slot becomes the requested one.
bool hold_request(RobCtrl& c) {
    RobMotion& m = c.motion;
    // On a refusal nothing changes, so the deferred slot stays in req_slot2 for a later attempt.
    if (!robctrl_request_action(4, c, 0)) return false;
    // 255 means that no slot is deferred. Both fields are reset once the slot has been handed
    // over, otherwise step 15 would request it a second time.
    if (m.req_slot2 != 255) {
        robmotion_request_slot(m, m.req_slot2);
        m.req_slot2 = 255;
        m.req_type_ab = 255;
    }
    return true;
}

// Turns a hit state into an effect index. Most results shift with base: state 6 with base 1 gives
// 7. State 10 also depends on the action: K 11 with base 0 gives 32, K 13 gives 65 for either
// base, and K 7 with base 1 gives 17. States not listed return base itself.
int hit_index(int h, int base, int K) {
    switch (h) {
        case 3: return base + 2;
        case 4: case 5: return base + 4;
        case 6: return base + 6;
        case 7: case 8: return base + 12;
        case 9: return base + 14;
        case 10:
            if (K == 11) return base + 32;
            if (K == 13 || K == 21) return 65;
            if (K == 14) return 128;
            return base + 16;
        default: return base;
    }
}

}  // namespace

int robctrl_melee_effect_index(int hit_state, int base, int K) { return hit_index(hit_state, base, K); }

// Runs the numbered steps in a fixed order: gates clear the inputs before firing reads them, and
// stale requests are dropped before new ones are made. Returns true when a request was made or
// dropped, or when another step reports a change.
bool robctrl_update_arms_motion(RobCtrl& c) {
    RobMotion& m = c.motion;
    ArmsUnit* U = hands_unit(c);
    ArmsUnit* main = m.main_unit;
    const bool follow = (m.follow_flags & 4) != 0;
    // Bit 4 of follow_flags decides whether K and D describe the upper or the lower half. G, P and
    // Tl describe the lower half and Ku the upper one.
    const int K = robmotion_action_type(m, follow);
    const bool D = robmotion_phase_done(m, follow);
    const MotionSeqInfo& low = robmotion_info(m, false);
    const int G = low.move_class, P = low.posture, Tl = low.action_type;
    const int Ku = robmotion_action_type(m, true);
    // Taken at entry, so step 4 judges the request left from before this call, whatever later
    // steps write to upper_request.
    const int ur = c.upper_request;
    const bool any_stage = m.link4_state > 0 || m.link5_state > 0 || m.link6_state > 0;
    bool result = false;

    // Control kind 2 handles only the holds and the charge and returns here; gating, firing,
    // reloads, melee, spread and steady values are not run for it.
    if (c.ctrl_kind == 2) {
        const struct {
            int stage, flag;
        } holds[3] = {{m.link4_state, m.link4_flag}, {m.link5_state, m.link5_flag}, {m.link6_state, m.link6_flag}};
        // Once a hold has been granted on the upper half, permission bit 4 makes the remaining
        // holds fail their test, so the action is not asked for twice.
        for (const auto& hd : holds)
            if (hd.stage >= 1 && m.switch_reason == 0 && hd.flag && (K == 0 || K == 2) && m.lower_seq != 27 &&
                !(m.upper_perm & 4))
                result = (m.hit_flags & 4) ? false : action4_both(c);
        // With a hold still active, a finished action that has no permission bit is cleared on
        // both halves.
        if (any_stage && K != 0 && !(m.upper_perm & 4) && D) {
            c.upper_request = c.lower_request = 0;
            result = true;
        }
        if (G == 8 && U) arms_unit_update_charge(false, false, *U);
        return result;
    }

    const RobCtrlAssembly& as = robctrl_assembly(c);
    // 1. Item slot: the owner's carried items of kinds 5, 6, 8, 15, 23 and 33 are marked.
    if (m.req_slot == 3 && main && main->current_slot == 3 && c.item_slot_on)
        item_count_by_key(main->owner, (1u << 5) | (1u << 6) | (1u << 8) | (1u << 15) | (1u << 23), 1u << 1);
    // 2.
    uint8_t d = robctrl_update_arms_ready(c);
    // 3. Mode release.
    if (c.move_mode == 3 || c.move_mode == 4 || G == 9 || K == 5 || m.link4_state > 0) {
        if (U && U->current) {
            const uint32_t rf = record_flags(U);
            if ((rf & 0x40) && U->current->mode == 3) arms_unit_toggle_mode(&U);
            if (rf & 0x100) U->flags &= ~aflag::ZOOM;
        }
        // Kind 5 and class 9 keep the deferred slot; the other causes of the mode release discard
        // it.
        if (K != 5 && G != 9) m.req_slot2 = m.req_type_ab = 255;
    }
    // 4. Trigger gating.
    bool fire = true, melee = true;
    // Cleared on each pass and set again just below while the cause lasts, so the block ends by
    // itself.
    if (U) U->motion_blocked = 0;
    const int U_type = group_of(current_id(U));
    // The wide gate: firing and melee both stop. An attack already running is spared when the link
    // 4 or link 5 hold is the only cause.
    if (c.move_mode == 3 || c.move_mode == 4 || G == 9 || c.action_state == 9 || m.lower_seq == 27 ||
        ((m.link4_state > 0 || m.link5_state > 0) && !attacking(K))) {
        if (U) {
            U->motion_blocked = 1;
            U->flags |= 0x180000u;
        }
        c.free_aim = c.prev_free_aim = c.reload_req = 0;
        fire = melee = false;
        release(U);
    }
    // The narrower gate stops firing but can leave melee alone. K 7 gives fire false and melee
    // unchanged, while K 4 with no melee request stops both. Melee that the gate above switched
    // off is not switched back on.
    if ((U && U->current && U->current->charge_lock > 0) || K == 4 || busy_kind(K) || busy_kind(ur) || ur == 4 ||
        U_type == 55 || (c.fire_held && K == 1) || robctrl_slot_is_dry(U, -1) ||
        (U && U->current_slot == 3 && (c.item_slot_on || !(U->flags & aflag::SPECIAL_READY)))) {
        if (U) U->flags |= 0x180000u;
        c.free_aim = c.prev_free_aim = c.reload_req = 0;
        fire = false;
        if (!(melee_kind(K) || melee_kind(ur))) melee = false;
        release(U);
    }
    // 5. Special sequences.
    const int main_type = group_of(current_id(main));
    if (m.link4_state == 1 || m.link6_state == 1 || K == 5) {
        if (one_of(main_type, {28, 41, 67, 80})) {
            c.special_seq_on = 1;
            if (main && (main->flags & aflag::STRIKE)) robctrl_arms_special_end(main);
        } else if (main_type == 55 && c.type55_fired) {
            // type55_fired records that the group 55 shot was started. The unit's flag is taken
            // back here or in step 14, and the two must be cleared together.
            if (main) arms_unit_take_group55_flag(&main);
            c.type55_fired = 0;
        }
        if (K == 5 && one_of(main_type, {23, 55, 67})) slot0(c);
    }
    // 6. Holds A and D.
    if (m.link4_state > 0 && K == 5) {
        m.link4_state = 2;
        // Reasons 0 and 2 become 3; other reasons are kept.
        if (m.switch_reason == 0 || m.switch_reason == 2) m.switch_reason = 3;
    }
    if (m.type12_state >= 1 && (K == 5 || G == 9)) m.type12_state = 0;
    // 7. Free aim.
    if (K == 0 && c.free_aim && (m.req_slot2 != 255 || m.link6_flag)) c.free_aim = 0;
    if (m.reset_to_base) c.free_aim = 0;
    // robctrl_update_arms_ready sets bit 2 only while bit 4 is clear, so a d with bit 4 set does
    // not fire here.
    if (c.free_aim && U && (!(d & 4) || (d & 2))) {
        TargetSet ts;
        // At most 6 targets are handed on. With none, the trigger is pulled without a target set.
        ts.count = int32_t(c.aim_target_count > 6 ? 6 : c.aim_target_count);
        for (int i = 0; i < ts.count; ++i) ts.handles[i] = uint32_t(c.aim_targets[i]);
        const bool o = ts.count > 0 ? arms_unit_fire(*U, c.free_aim == 1, ts) : arms_unit_pull_trigger(*U, c.free_aim == 1);
        // switch_flag outlives this call: step 15 returns to slot 0 once K is 0 or 2 and no
        // earlier rule applies.
        if (o && (U_type == 23 || U_type == 87)) m.switch_flag = 1;
        const int id = current_id(U);
        // While fire_held is set, robctrl_update_arms_ready raises neither bit 1 nor bit 2, and
        // step 4 blocks firing during action 1.
        if ((one_of(id, {906, 907, 908, 909, 987})) && grade(U) == 2 && arms_is_group58_mode2(id, 2)) c.fire_held = 1;
    }
    // 8. Secondary fire.
    if (U && (U->flags & aflag::FIRED)) {
        if (U_type == 67) m.switch_flag = 1;
        // The shot moves the link 6 hold from stage 1 to 2 and sets the flag that its rule in step
        // 15 waits for.
        if (m.link6_state == 1) {
            m.link6_state = 2;
            m.link6_flag = 1;
        }
    }
    // 9. Reloads.
    bool automatic = false;
    if (as.auto_reload && (m.state2 & RM2_SWITCH_ENTERED)) {
        c.reload_req = 1;
        automatic = true;
    }
    {
        // A link without a unit falls back to link 0 and then to the main unit. The scaled flag is
        // dropped once that unit is not in reload state 1.
        const int link = (m.cur_link >= 0 && m.cur_link <= 7 && m.links[m.cur_link].unit) ? m.cur_link : 0;
        ArmsUnit* lu = m.links[link].unit ? m.links[link].unit : main;
        if (!(lu && lu->current && lu->current->reload_state == 1)) m.motion_flags &= ~RMF_RELOAD_SCALED;
    }
    if (c.reload_req && U) {
        // Automatic reloads do not get the speed bonus. The flag is set after the clearing above,
        // which would otherwise remove it before the reload had begun.
        const bool q = as.reload_speed_mul > 1.f && !automatic;
        if (q) m.motion_flags |= RMF_RELOAD_SCALED;
        arms_unit_request_reload(&U, q);
    }
    // 10. Melee contacts.
    // Only the recorded entries are read (their bits); nearly every frame has none.
    if (melee && U && (c.melee_recorded[0] | c.melee_recorded[1] | c.melee_recorded[2] | c.melee_recorded[3])) {
        const int base = (G == 4 || G == 5) ? 1 : 0;
        for (int H = 0; H < 24; ++H)
            for (int ch = 0; ch < 4; ++ch) {
                // Each channel holds one bit per entry H, 0 to 23. Entries whose bit is clear are
                // not read.
                if (!((c.melee_recorded[ch] >> H) & 1u)) continue;
                const MeleeHit& mh = c.melee_hits[H][ch];
                const int index = hit_index(m.channel_kind[ch], base, K);
                // A refused contact is not marked as seen.
                if (!arms_unit_melee_hit(&U, &mh.point, uint32_t(H), index, mh.value, ch)) continue;
                // A hit on another side would take the player code's hit report as its cue; that
                // report has no cue of its own yet, so hit_report keeps -1.
                c.melee_hit_seen[H][ch] = 1;
            }
    }
    // 11. Fire motion.
    int v = -1;
    // u_inst asks for the action with flag 4 and sets the perm2 bits in step 13. s is stored as
    // shot_started and tells the next call that this shot already has its motion.
    bool u_inst = false, s = false;
    const int uid = current_id(U);
    // The weakest choice: the branches below overwrite v when they pick an action.
    if (U && (U->flags & 0x1000u) && fire) v = 2;
    // Either a shooter that is ready with both flag bits set, or a FIRED flag not yet answered.
    // With shot_started at 1 the FIRED flag alone does not restart the motion.
    if (U && (((U->flags & 0xCu) == 0xCu && arms_unit_current_is_shooter(*U) && arms_unit_trigger_ready(*U)) ||
              (!c.shot_started && (U->flags & aflag::FIRED)))) {
        if (arms_class(U) == 0 && U_type != 44 && U_type != 79) {
            v = 3;
            s = true;
            if (!c.boost_req && (G == 3 || G == 4)) c.action_state = 0;
            if (c.heavy_fall && (G == 6 || G == 7)) c.action_state = 5;
        } else if ((U_type == 79 || U_type == 80) && K == 1 && c.free_aim == 1) {
            // Only s is set, so the running action 1 goes on without a request for a new one.
            s = true;
        } else {
            v = 1;
            u_inst = c.free_aim == 1 || (U_type == 36 && !(one_of(uid, {673, 674, 675, 676, 924})));
            if (U_type == 79 && K == 1) u_inst = false;
            s = true;
        }
    } else if (d & 1) {
        v = 6;
        u_inst = K == 1;
    } else if (m.link5_state > 0) {
        if (c.type12_mode && (m.type12_state == 1 || m.type12_state == 2)) {
            v = 12;
            u_inst = c.type12_mode == 1;
        }
    } else if (m.link7_state > 0 && c.type12_mode && m.type12_state == 1) {
        v = 12;
        u_inst = c.type12_mode == 1;
    } else if (U && arms_unit_ready_this_frame(&U)) {
        v = 1;
        if (!one_of(uid, {285, 673, 674, 675, 676, 924})) {
            u_inst = true;
            s = true;
        }
        // For group 80 during action 1 this restarts the action without the u_inst flags,
        // overriding the values set just above.
        if (U_type == 80 && K == 1 && (c.free_aim == 2 || m.upper_phase == 0)) {
            v = 1;
            u_inst = false;
        }
    }
    // Bit 4 has served its purpose in step 7. It must go before step 12, where d == 0 means that
    // neither bit 1 nor bit 2 is set.
    d &= uint8_t(~4u);
    c.shot_started = s ? 1 : 0;
    // Bit 2 comes with a free_aim of 1 that robctrl_update_arms_ready set itself for one shot; it
    // is removed once used.
    if (d & 2) c.free_aim = 0;
    // 12. Stale requests.
    bool made = false;
    // True when a finished action must stay: it is action 6 or 12 being chosen again, it is 8, 15
    // or 19 and still requested, or it is action 1 that has gone from phase 2 back to an earlier
    // one.
    const auto keep = [&](int T, int phase, bool upper) {
        if ((v == 6 || v == 12) && v == T) return true;
        if (one_of(T, {8, 15, 19}) && T == c.upper_request) return true;
        if (phase < 2 && T == 1 && robmotion_last_phase(m, upper) == 2) return true;
        return false;
    };
    // Action 6 need not reach its end: it is dropped as soon as d is 0.
    if (K != 0 && !keep(K, m.upper_phase, true) && !(m.upper_perm & 4) && (D || (K == 6 && d == 0))) {
        c.upper_request = 0;
        // Bit 4 of entry_flags protects the lower half, which then keeps its request.
        if (!(m.entry_flags & 4)) c.lower_request = 0;
        made = true;
    }
    const bool w = (m.state & RM_LOWER_FINISHED) && m.next_lower_seq == 0 && robmotion_phase_done(m, false);
    if (Tl != 0 && !keep(Tl, m.lower_phase, false) && !(m.lower_perm & 4) && (w || (Tl == 6 && d == 0))) {
        c.lower_request = 0;
        made = true;
    }
    // 13. Request.
    bool requested = false;
    // Comes after step 12, which could otherwise clear the request just made.
    if (v != -1) {
        if (robctrl_request_action(v, c, u_inst ? 4 : 0)) {
            made = requested = true;
            if (u_inst) {
                m.upper_perm2 |= 4;
                // The lower half gets the bit only when both halves carry the same action.
                if (c.lower_request != 0 && c.upper_request == c.lower_request) m.lower_perm2 |= 4;
            }
        }
    }
    // 14.
    if (!one_of(U_type, {28, 41, 67, 80})) c.special_seq_on = 0;
    // The arms in hand are no longer group 55, so the flag is taken back here if step 5 did not do
    // it.
    if (U_type != 55 && c.type55_fired) {
        if (U) arms_unit_take_group55_flag(&U);
        c.type55_fired = 0;
    }
    // 15. Further requests.
    if (!requested) {
        const bool k02 = (K == 0 || K == 2) && m.lower_seq != 27;
        const bool holdAC = m.link4_state > 0 || m.link6_state > 0;
        const bool plain_mode = c.move_mode != 3 && c.move_mode != 4 && G != 8 && G != 9;
        const bool special_type = one_of(U_type, {28, 41, 67}) || U_type == 80;
        // The first matching rule takes the turn even if its inner test fails. A link 4 hold with
        // its flag set and K 1 requests nothing, yet the dry-slot return further down is not tried
        // either.
        if (one_of(U_type, {28, 41, 67, 80}) && k02 && c.special_seq_on) {
            if (!holdAC && !(U && (U->flags & aflag::STRIKE))) slot0(c), made = true;
        } else if (m.link4_state > 0 && m.switch_reason == 0 && m.link4_flag) {
            if (k02 && !(m.upper_perm & 4)) made = (m.hit_flags & 4) ? false : action4_both(c) || made;
        } else if (m.link5_state > 0 && m.switch_reason == 0 && m.link5_flag) {
            // Unlike the link 4 rule, this one also accepts a finished action 1.
            if (((K == 0 || K == 2) || (K == 1 && D)) && m.lower_seq != 27 && !(m.upper_perm & 4))
                made = hold_request(c) || made;
        } else if (m.link6_state > 0 && (m.switch_reason == 0 || m.switch_reason == 1) && m.link6_flag) {
            // Action 4 is accepted as well, so this hold can follow a switch that is still
            // running.
            if ((K == 0 || K == 2 || K == 4) && m.lower_seq != 27 && !(m.upper_perm & 4)) made = hold_request(c) || made;
        } else if (m.link7_state > 0 && m.switch_reason == 0 && (m.motion_flags & RMF_SPECIAL_SWITCH)) {
            if (k02 && !(m.upper_perm & 4)) made = hold_request(c) || made;
        } else if (special_type && plain_mode && k02 && c.on_ground && !c.special_seq_on) {
            if (!(U && (U->flags & aflag::STRIKE))) {
                c.special_seq_on = robctrl_arms_special_start(U) ? 1 : 0;
                made = made || c.special_seq_on;
            }
        } else if (U_type == 55 && plain_mode && (Ku == 0 || Ku == 2) && c.upper_request != 4 && m.req_slot2 == 255 &&
                   m.lower_seq != 27 && c.on_ground && !c.type55_fired) {
            c.type55_fired = (U && arms_unit_fire_group55(&U)) ? 1 : 0;
            made = made || c.type55_fired;
        } else if ((U_type == 31 || U_type == 89) && k02 && !holdAC && !(U && (U->flags & aflag::SPECIAL_READY))) {
            slot0(c);
            made = true;
        } else if (m.req_slot2 != 255) {
            // The deferred slot is forgotten only when the request is accepted; until then it is
            // tried again on later passes.
            if (!robctrl_arms_switch_blocked(c, true) && robctrl_request_arms_slot(c, m.req_slot2, false, true)) {
                m.req_slot2 = m.req_type_ab = 255;
                made = true;
            }
        } else if (k02 && !holdAC &&
                   (robctrl_slot_is_dry(U, -1) ||
                    (U && U->current_slot == 3 && (c.item_slot_on || !(U->flags & aflag::SPECIAL_READY))))) {
            if (c.slot_return_ok) slot0(c), made = true;
        } else if (k02 && m.switch_flag) {
            slot0(c);
            m.switch_flag = 0;
            made = true;
        } else if (c.pending_slot >= 0 && c.pending_count == 0 && Ku == 4) {
            robctrl_request_arms_slot(c, c.pending_slot, false, false);
            // The pending slot is used up whether or not the request was accepted.
            c.pending_slot = -1;
            made = true;
        }
    }
    // 16. Movement spread.
    if (U) {
        float S = 0.f;
        const RobParam& pr = c.params;
        if (G != 8) {
            const bool moving = vec3_dot(c.move_input, c.move_input) > 0.0001f;
            // Ground and air each have three consecutive floats, picked by move class. Class 3 on
            // the ground reads 0x0E0 + 4 = 0x0E4; class 4 in the air reads 0x0EC + 8 = 0x0F4.
            const size_t base = c.on_ground ? 0x0E0 : 0x0EC;
            // Standing on the ground without input leaves S at 0, while in the air a value is read
            // even without input.
            if (!c.on_ground || moving) {
                const size_t ofs = (G == 4 || G == 5) ? base + 8 : (G == 3 || G == 6 || G == 7) ? base + 4 : base;
                S = pr.at(ofs);
            }
            if (S < 0.f) S = 0.f;
            // Action 9 raises the spread to at least the middle value of the block, even without
            // input.
            if (Tl == 9) S = std::fmax(S, pr.at(base + 4));
            if (c.heavy_fall && (robctrl_holds_glide_weapon(c) || robctrl_assembly_kind3_flag(c))) S = 0.f;
            if (as.move_spread_mul > 0.f) S *= as.move_spread_mul;
        }
        // The multiplier can push S past the range: 60 times 2 gives 120, which is stored as 100.
        U->spread_goal_a = S < 0.f ? 0.f : S > 100.f ? 100.f : S;
        // 17. Steady.
        float value = -1.f;
        bool flag = false;
        if (as.kneel_kind == 1 && P == 1 && !as.kneel_steady_block) {
            value = as.kneel_steady;
            flag = true;
        }
        if (as.ground_steady && c.on_ground && Tl <= 0 && P <= 1 && G <= 1 && m.index4 == 0 &&
            robmotion_jump_stage(m) == 0) {
            // A negative value means that nothing is set yet. If kneeling gave 0.4 and the ground
            // value is 0.3, the smaller 0.3 is used.
            value = value < 0.f ? as.ground_steady_value : std::fmin(value, as.ground_steady_value);
            flag = true;
        }
        // These ids set the flag without a value of their own, so without another source
        // spread_base stays at 0.65.
        if (one_of(uid, {687, 688, 689, 690, 840, 990})) flag = true;
        U->spread_goal_b = flag ? 1.f : 0.f;
        U->spread_base = value < 0.f ? 0.65f : value;
    }
    return made || result;
}

// Returns bits: 1 while free aim is on and the gate is open, 2 when it was let go during action 6,
// 4 when the current arms carry flag 0x8000000. Bit 4 excludes the others. Step 11 answers bit 1
// with action 6; on letting go, bit 2 comes with free_aim set back to 1 so that step 7 can fire.
uint8_t robctrl_update_arms_ready(RobCtrl& c) {
    RobMotion& m = c.motion;
    ArmsUnit* U = hands_unit(c);
    const int Ku = robmotion_action_type(m, true);
    uint8_t d = 0;
    const bool C = U && U->current && (U->current->flags & 0x8000000u);
    if (C) d |= 4;
    bool fire;
    if (Ku == 0) fire = !(U && arms_unit_has_pending_shots(&U));
    else fire = !(Ku == 1 || Ku == 3 || Ku == 6);
    const bool can = U && arms_unit_can_fire(*U);
    bool gate = false;
    // Needs a unit that can fire, no charge lock, no link 4, 5 or 6 hold, and an upper half in
    // action 0, 1 or 6.
    if ((Ku == 0 || Ku == 6 || (Ku == 1 && can)) && m.link4_state == 0 && m.link5_state == 0 && m.link6_state == 0 &&
        c.type6_flag == 0 && can && !(U->current && U->current->charge_lock > 0)) {
        // The gate counts as open even when flag C or fire_held prevents the bits, so the empty
        // sound does not play in those cases.
        gate = true;
        if (!C && !c.fire_held) {
            if (c.free_aim) d |= 1;
            else if (Ku == 6 && c.prev_free_aim) {
                c.free_aim = 1;
                d |= 2;
            }
        }
    }
    if (!gate && c.free_aim == 1 && U && U->current) {
        const ArmsSlot& s = *U->current;
        // Counts what is left in rounds: one magazine of 30 gives 30 and stays silent, all zeros
        // give 0 and play the sound. A negative mags is left out of the test.
        if (s.mags >= 0 && s.mags * s.mag_size + s.loose + s.rounds <= 0) {
            arms_play_empty_sound(s.arms_id, *U);
        }
    }
    // Overrides the phase rule above, so the charge update gets a true second argument when bit 1
    // is raised outside action 6.
    if (Ku != 6 && (d & 1)) fire = true;
    if (U) arms_unit_update_charge((d & 1) != 0, fire, *U);
    // With a link above 3 in hand the main unit still needs its charge update, but without the
    // trigger. The comparison with U avoids updating the same unit twice.
    if (m.cur_link > 3 && m.main_unit && m.main_unit != U) arms_unit_update_charge(false, fire, *m.main_unit);
    // Must be saved before charge_row is overwritten. The row is held to 0 to 4, and -1 means no
    // current arms.
    c.charge_row_prev = c.charge_row;
    if (U && U->current) {
        const int l = U->current->charge_level;
        c.charge_row = l < 0 ? 0 : l > 4 ? 4 : l;
    } else {
        c.charge_row = -1;
    }
    return d;
}

void robctrl_update_arms_visibility(RobCtrl& c) {
    if (!c.model) return;
    RobMotion& m = c.motion;
    ArmsUnit* U = hands_unit(c);
    const bool follow = (m.follow_flags & 4) != 0;
    const int K = robmotion_action_type(m, follow);
    const int G = robmotion_move_class(m, false), Ku = robmotion_action_type(m, true);
    // Follows the choice in hands_unit: when the link has no unit, the parts shown are those of
    // link 0.
    const int link = (m.cur_link >= 0 && m.cur_link <= 7 && m.links[m.cur_link].unit) ? m.cur_link : 0;
    if (!U) return;
    const int n = U->slot_count < ARMS_UNIT_SLOTS ? U->slot_count : ARMS_UNIT_SLOTS;
    // In move class 8 the current part shows only for groups 31 and 89 with one of the 0xC00 part
    // bits set. The other parts show only while index4 is 1 or 2.
    if (G == 8) {
        for (int i = 0; i < n; ++i) {
            const bool on = i == U->current_slot
                                ? (one_of(group_of(U->slots[i].arms_id), {31, 89}) &&
                                   !((robmotion_arms_part_flags(U, i) & 0xC00u) == 0))
                                : (m.index4 == 1 || m.index4 == 2);
            c.model->set_part_display(link, i, on);
        }
        return;
    }
    // Only the current part is hidden; the others keep the display they had.
    if (K == 7 || !action_type_is_plain(K)) {
        c.model->set_part_display(link, U->current_slot, false);
        return;
    }
    // Shows everything first, so parts hidden by an earlier action come back. The link 7 item may
    // then be hidden again below.
    for (int i = 0; i < n; ++i) c.model->set_part_display(link, i, true);
    ArmsUnit* item = m.links[7].unit;
    if (!item) return;
    // With another link in hand the item is hidden without looking at its slot. Otherwise one true
    // condition below is enough to hide it.
    bool hide = m.cur_link != 7;
    if (!hide) {
        const int id = item->slots[0].arms_id;
        const ArmsSlot& s0 = item->slots[0];
        const bool empty = s0.rounds <= 0 && s0.loose <= 0 && s0.mags <= 0;
        hide = one_of(m.switch_reason, {2, 6, 9}) ||
               !requested_arms_held(m.owner_player) ||
               (Ku == 4 && m.switch_reason == 8 && m.switch_stage < 4) || m.type12_state == 2 ||
               (one_of(id, {559, 561, 604, 607, 703}) && empty) ||
               (one_of(id, {703, 780}) && (weapon_state_flags(m.owner_player) & 0x80u));
    }
    if (hide) c.model->set_part_display(7, 0, false);
}
