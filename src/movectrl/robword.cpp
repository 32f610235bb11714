// The motion state word: the robot driven here packs its motion once a frame into one
// 32-bit word and a byte for the player form; a remote robot unpacks the received word
// into the same controller fields, so it requests the sequences, phases, link switches
// and actions its owner plays.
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
bool attack_type(int t) { return one_of(t, {7, 11, 13, 14, 16, 17, 18, 20, 21}); }
bool counted_type(int t) { return one_of(t, {3, 7, 11, 13, 14, 16, 17, 18, 20, 21}); }

// Rebuilds a nine-bit sequence id from its low byte and ninth bit: 0x2C with the bit set is 300.
// An id of 0 or above 310 becomes 1, so a bad word cannot index outside that range.
uint32_t seq_from(uint32_t low, uint32_t hi_bit) {
    const uint32_t id = (hi_bit << 8) | (low & 0xFFu);
    return (id == 0 || id > 310) ? 1u : id;
}

// The meaning of the four-bit value depends on the upper action type, which the receiver reads
// from the sequence id. Outside the special types, values up to 4 come from link 5, 6 to 8 from
// link 6 and 10 upwards from link 7; the earlier test wins if several are active. In type 5, the
// value 5 means jump kind 1 with the alternate pose.
int sub_state(const RobMotion& m) {
    const int t = robmotion_action_type(m, true);
    if (t == 5) return (m.jump_kind == 1 && m.alt_pose) ? 5 : m.jump_kind;
    if (attack_type(t)) return m.index8;
    if (t == 10 || t == 15) return m.index6;
    if (t == 12) return m.type12_state;
    if (m.link5_state > 0) return m.link5_state;
    if (m.link6_state > 0) return 5 + (t == 1 ? 3 : m.link6_state);
    if (m.link7_state > 0) return 9 + m.link7_state;
    return 0;
}

// The variant of the type-12 stance (3 counts as 0 here).
int type12_variant(const RobMotion& m) {
    // The result can differ from 0 only while link7_state is 1 and one of the listed weapons is in
    // use.
    int v = m.link5_state == 1 ? 0 : 3;
    if (m.link7_state == 1) {
        const int id = robmotion_arms_id(m);
        if (one_of(id, {559, 604, 607, 703, 780})) v = 1;
        else if (id == 561) v = 2;
    }
    return v == 3 ? 0 : v;
}

// Where a type has two units, move class 4 or 5, or posture 2 for type 14, picks the second. The
// result -1 tells the caller to leave link_unit alone.
int link_unit_of(int type, const MotionSeqInfo& up, int sub) {
    switch (type) {
        case 7: return (up.move_class == 4 || up.move_class == 5) ? 1 : 0;
        case 11: return (up.move_class == 4 || up.move_class == 5) ? 3 : 2;
        case 13: return 4;
        case 14: return up.posture == 2 ? 6 : 5;
        case 16: return 7;
        case 17: return 8;
        case 18: return 9;
        case 20: return 10;
        default: (void)sub; return -1;
    }
}

bool has_switch_motion(ArmsUnit* u, int slot) { return arms_type_has_switch_motion(arms_unit_slot_group(&u, slot)); }

}  // namespace

int seqinfo_action_type_packed(int hi_bit, int low_byte) {
    const uint32_t id = ((uint32_t(hi_bit) << 8) | uint32_t(low_byte & 0xFF)) & 0x1FFu;
    return seqinfo_action_type((id == 0 || id > 310) ? 1u : id);
}

// Only stores the word; RM_LOCKED marks it as waiting for robctrl_apply_motion_word().
void robctrl_receive_motion_word(RobCtrl& c, uint32_t word, uint8_t hi, int reported_arms) {
    c.motion_word = word;
    c.motion_word_hi = hi;
    c.reported_arms = reported_arms;
    c.motion.state |= RM_LOCKED;
}

// From the lowest bit up: lower and upper sequence (8 bits each), lower phase, upper phase, index3
// and fall clamp (2 each), sub-state (4), slot (3) and the parity of the action count (1). The
// ninth bits of the sequences go into the extra byte, so a lower sequence of 300 is sent as 0x2C
// with bit 0 set there. Any change has to be matched in robctrl_apply_motion_word().
void robctrl_pack_motion_word(RobCtrl& c) {
    if (c.ctrl_kind == 2) return;
    const RobMotion& m = c.motion;
    const uint32_t lo = m.lower_seq & 0x1FFu, up = m.upper_seq & 0x1FFu;
    // A request of 255, meaning none, is sent as 7; the receiver accepts only 0 to 3 as slots.
    const uint32_t slot = m.req_slot >= 128 ? 7u : (m.req_slot & 7u);
    c.motion_word = (lo & 0xFFu) | (up & 0xFFu) << 8 | (uint32_t(m.lower_phase) & 3u) << 16 |
                    (uint32_t(m.upper_phase) & 3u) << 18 | (uint32_t(m.index3) & 3u) << 20 |
                    (uint32_t(c.fall_clamp) & 3u) << 22 | (uint32_t(sub_state(m)) & 15u) << 24 | slot << 28 |
                    (uint32_t(c.action_count) & 1u) << 31;
    c.motion_word_hi = uint8_t((lo > 255 ? 1 : 0) | (up > 255 ? 2 : 0));
}

void robctrl_apply_motion_word(RobCtrl& c) {
    RobMotion& m = c.motion;
    if (!(m.state & RM_LOCKED)) return;
    // In these modes and action states the word is dropped, and the jump and fall fields it would
    // have set are cleared.
    if (c.move_mode == 3 || c.move_mode == 4 || c.action_state == 8 || c.action_state == 9) {
        m.state &= ~RM_LOCKED;
        c.fall_clamp = 0;
        m.alt_pose = 0;
        m.jump_kind = 0;
        return;
    }
    const uint32_t w = c.motion_word;
    const uint32_t lo_id = seq_from(w, c.motion_word_hi & 1u), up_id = seq_from(w >> 8, (c.motion_word_hi >> 1) & 1u);
    const MotionSeqInfo& rlo = seqinfo(lo_id);
    const MotionSeqInfo& rup = seqinfo(up_id);
    const int sub = int((w >> 24) & 15u);
    const int rut = rup.action_type;

    // 4. Link switches in progress.
    if (m.link4_state > 0 || m.link6_state > 0 || m.link6_level > 0) {
        const int prev_level = m.link6_level;
        if (sub >= 5 && sub <= 8) m.link6_level = uint8_t(sub - 5);
        else if (sub < 5 || (sub >= 9 && sub <= 11)) m.link6_level = 0;
        // Two cases go on to the full decoding: link 4 active with a sub-state of 9 or more, and
        // an upper action of type 5. Otherwise the lock is released here and only the posture is
        // taken over, plus the move class and any shot request while link 6 is active.
        if (!(m.link4_state > 0 && sub >= 9)) {
            if (rut != 5) {
                m.state &= ~RM_LOCKED;
                c.fall_clamp = 0;
                c.loco_state = rlo.posture;
                if (m.link6_state > 0) {
                    if (m.link6_level == 3) c.upper_request = c.lower_request = prev_level == 1 ? 1 : 0;
                    c.action_state = rlo.move_class;
                }
                return;
            }
            m.req_slot2 = m.req_type_ab = 255;
            m.switch_reason = 0;
            m.link5_flag = m.link5_state = 0;
            if ((m.link6_state > 0 || m.link4_state > 0) && sub >= 2 && sub <= 4) robctrl_cancel_link_switches(c);
        }
    }

    // 5.
    m.index3 = int32_t((w >> 20) & 3u);
    // The old value has to be saved before the word overwrites it.
    c.prev_fall_clamp = c.fall_clamp;
    c.fall_clamp = int32_t((w >> 22) & 3u);
    m.alt_pose = 0;
    m.jump_kind = 0;
    // Kept so that the steps at the end can tell a link 5 that has just become active from one
    // that already was.
    const uint8_t link5_before = m.link5_state;

    // 6. Sub-state routing.
    ArmsUnit* main = m.main_unit;
    if (rut == 4) {
        if (sub >= 1 && sub <= 4) {
            // The flag is raised only for a new value, so a repeated word does not raise it again.
            if (m.link5_state != sub) m.link5_flag = 1;
            m.link5_state = uint8_t(sub);
        }
        if (sub == 10 && m.link7_state == 0) {
            m.link7_state = 1;
            m.link4_state = m.link4_flag = 0;
            m.motion_flags &= ~RMF_LINK4_HELD;
            m.motion_flags |= RMF_SPECIAL_SWITCH;
        } else if (sub == 11 && m.link7_state == 1 && m.cur_link == 7) {
            m.link7_state = 2;
            m.motion_flags |= RMF_SPECIAL_SWITCH;
        }
        if (sub == 1 || sub == 10) m.motion_flags |= RMF_NO_BLEND;
    } else if (rut == 5) {
        m.alt_pose = sub == 5 ? 1 : 0;
        m.jump_kind = sub == 5 ? 1 : sub;
    } else if (rut == 10 || rut == 15) {
        m.index6 = sub;
    } else if (rut == 12) {
        m.type12_state = uint8_t(sub);
        const int v = type12_variant(m);
        // Sub-state 3 uses the upper half of the range: variant 2 gives 5 there and 2 otherwise.
        m.index7 = sub == 3 ? 3 + v : v;
    } else if (attack_type(rut)) {
        m.index8 = sub;
        if (main) {
            arms_unit_set_link_slot(&main, sub);
            const int lu = link_unit_of(rut, rup, sub);
            if (lu >= 0) main->link_unit = lu;
        }
        if (rut == 20) c.second_jump = (sub >= 3 && sub <= 5) ? 4 : 3;
    } else {
        if (sub < 5) {
            m.link5_state = uint8_t(sub);
            m.link6_level = 0;
            m.link7_state = 0;
        } else if (sub <= 8) {
            m.link6_level = uint8_t(sub - 5);
            m.link5_state = 0;
            m.link7_state = 0;
        } else if (sub <= 11) {
            // Sub-state 9 gives 0 and 10 gives 1, undoing the offset of sub_state(). Values above
            // 11 change nothing.
            m.link7_state = sub - 9;
            m.link5_state = 0;
            m.link6_level = 0;
        }
    }

    // 7. Slot.
    int lo_phase = int((w >> 16) & 3u), up_phase = int((w >> 18) & 3u);
    const int cur_type_up = robmotion_action_type(m, true), cur_type_lo = robmotion_action_type(m, false);
    const int s = int((w >> 28) & 7u);
    const int unit_slot = main ? main->current_slot : -1;
    if (s <= 3 && s != int(m.req_slot) && s != unit_slot) {
        m.req_slot = uint8_t(s);
        // The switch action has not begun here yet, so it must start at phase 0 even if the word
        // already reports a later one.
        if (rut == 4 && cur_type_up != 4) up_phase = 0;
        if (rlo.action_type == 4 && cur_type_lo != 4) lo_phase = 0;
    }

    // 8. Action counter.
    if (((w >> 31) & 1u) != (c.action_count & 1u) && counted_type(rlo.action_type) && cur_type_up == rlo.action_type) {
        // Only the parity travels, so a difference means that the same action was started again.
        // The increment makes the parities equal, and applying the same word twice restarts
        // nothing.
        m.motion_flags |= RMF_FORCE_RESTART;
        ++c.action_count;
    }

    // 9, 10. Sequences and phases.
    if (rlo.action_type == 4 && rut == 4 && lo_phase != up_phase) up_phase = lo_phase;
    m.next_upper_seq = up_id;
    m.next_lower_seq = lo_id;
    // The two-bit field can hold 3, which becomes phase 0. A request bit is raised only when the
    // phase differs from the last one asked for.
    const uint8_t nu = uint8_t(up_phase % 3), nl = uint8_t(lo_phase % 3);
    if (nu != m.next_upper_phase) m.phase_requests |= 1;
    if (nl != m.next_lower_phase) m.phase_requests |= 2;
    m.next_upper_phase = nu;
    m.next_lower_phase = nl;

    // 11. The weapon in the hands.
    if (main && rut != 4 && rlo.action_type != 4 && cur_type_up != 4 && cur_type_lo != 4 && m.link4_state <= 0 &&
        m.link5_state <= 0 && m.link6_state <= 0 && m.link7_state <= 0) {
        int found = -1;
        bool paired = false;
        for (int i = 0; i < main->slot_count && i < ARMS_UNIT_SLOTS; ++i) {
            const int id = main->slots[i].arms_id;
            // An exact match ends the search and overrides a paired one found earlier; among
            // paired matches the last slot wins.
            if (id == c.reported_arms) {
                found = i;
                paired = false;
                break;
            }
            if (id != ARMS_NONE && get_arms_record(id, false).paired_arms == c.reported_arms && c.reported_arms >= 0) {
                found = i;
                paired = true;
            }
        }
        if (found >= 0) {
            for (int i = 0; i <= 3 && i < main->slot_count; ++i) {
                if (!has_switch_motion(main, i)) continue;
                const uint32_t pf = robmotion_arms_part_flags(main, i);
                if (i == found) {
                    if (m.link5_state == 0 && link5_before == 0 && (pf & 0xC00u) != 0xC00u)
                        robmotion_arms_parts_play(main, i, 1);
                } else if (i != main->current_slot && (pf & 0xC00u)) {
                    robmotion_arms_parts_play(main, i, 0);
                }
            }
            if ((found == main->current_slot && found == m.cur_link) || m.req_slot != 255) {
                // The slot is already right or a request is pending, so only the weapon's paired
                // form may still have to be set.
                if (paired) {
                    arms_unit_select_slot(found, &main);
                    robmotion_select_link(m, found);
                    arms_unit_switch_type(*main, found, false);
                }
            } else if (one_of(cur_type_up, {1, 3, 6})) {
                // During these action types the slot is changed directly; in the others the change
                // is left to a slot request.
                arms_unit_select_slot(found, &main);
                robmotion_select_link(m, found);
            } else {
                robmotion_request_slot(m, found);
            }
        }
    }

    // 12.
    if (m.link5_state != 0) m.arms_override = ARMS_NONE;
    // Runs only in the frame in which link 5 leaves 0, and puts away the parts of the first four
    // slots that have a switch motion.
    if (main && link5_before == 0 && m.link5_state != 0)
        for (int i = 0; i <= 3 && i < main->slot_count; ++i)
            if (has_switch_motion(main, i)) robmotion_arms_parts_play(main, i, 0);
}
