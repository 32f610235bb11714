// Motion requests and transition rules: which next sequence a requested action gives
// each half, and whether the half may leave its current sequence now.
#include <initializer_list>

#include "arms/armsparam.h"
#include "arms/armstable.h"
#include "movectrl/robmotion.h"
#include "movectrl/seqmot.h"

namespace {

bool one_of(int v, std::initializer_list<int> set) {
    for (int x : set)
        if (v == x) return true;
    return false;
}

bool moving(int cls) { return cls >= 3 && cls <= 7; }
bool action_list(int a) { return one_of(a, {7, 8, 11, 13, 14}) || (a >= 16 && a <= 21); }

// Returns a reference, so robmotion_request can rewrite a half's current sequence through it; the
// helpers after it return copies.
uint32_t& seq_of(RobMotion& m, bool upper) { return upper ? m.upper_seq : m.lower_seq; }
uint32_t next_of(const RobMotion& m, bool upper) { return upper ? m.next_upper_seq : m.next_lower_seq; }
uint8_t perm_of(const RobMotion& m, bool upper) { return upper ? m.upper_perm : m.lower_perm; }
uint8_t perm2_of(const RobMotion& m, bool upper) { return upper ? m.upper_perm2 : m.lower_perm2; }

// After a finished action only a repeatable action of the same type survives.
int keep_or_drop(const RobMotion& m, bool upper, int a) {
    // A finished action drops a different new action too, not just a repeat: with type 2 finished,
    // a request for 3 becomes 0, while 6 after a finished 6 stays 6. With type 0, or before the
    // phase is done, the action passes unchanged.
    const int t = robmotion_action_type(m, upper);
    if (t != 0 && robmotion_phase_done(m, upper) && !(one_of(a, {1, 6, 8, 12, 15, 19}) && a == t)) return 0;
    return a;
}

const MotionSeqEntry& entered(const RobMotion& m, bool upper, uint32_t seq) {
    // Resolves with the requested index4_req, whereas robmotion_phase_done resolves the running
    // sequence with index4, so the entry flags tested belong to the entry about to be used.
    return robmotion_resolve(m, upper, seq, m.index4_req);
}

void store_next(RobMotion& m, bool upper, int s) {
    // Sequences with flag 0x8 take their variant from the direction class at the time of the
    // request; others get -1.
    const int variant = (seqinfo(uint32_t(s)).flags & 0x8) ? robmotion_dir_class(m) : -1;
    if (upper) {
        m.next_upper_seq = uint32_t(s);
        m.next_upper_variant = variant;
    } else {
        m.next_lower_seq = uint32_t(s);
        m.next_lower_variant = variant;
    }
}

// The base sequence of a half's class: where action 0 leads from its current sequence.
int class_base(const RobMotion& m, bool upper) {
    const MotionSeqInfo& i = robmotion_info(m, upper);
    return seqmot_next_sequence(upper ? m.upper_seq : m.lower_seq, 0, m, i.move_class, i.posture);
}

}  // namespace

bool robmotion_phase_done(const RobMotion& m, bool upper) {
    // A half with a queued sequence does not count as done, so keep_or_drop leaves its action
    // alone until the queue is empty.
    if (next_of(m, upper) != 0) return false;
    const int p = upper ? m.upper_phase : m.lower_phase;
    const MotionSeqEntry& e = robmotion_resolve(m, upper, upper ? m.upper_seq : m.lower_seq, m.index4);
    const bool f = (m.state & (upper ? RM_UPPER_FINISHED : RM_LOWER_FINISHED)) != 0;
    const uint32_t loop0 = upper ? SEQF_UPPER_LOOP0 : SEQF_LOWER_LOOP0;
    const uint32_t loop1 = upper ? SEQF_UPPER_LOOP1 : SEQF_LOWER_LOOP1;
    const uint32_t hold0 = upper ? SEQF_UPPER_HOLD0 : SEQF_LOWER_HOLD0;
    // The loop flag is tested before the hold flag: a looping first phase is done whenever its
    // motion reports an end, a held one without the loop flag is not done however long it plays.
    if (p == 0) {
        if (e.flags & loop0) return f;
        if (e.flags & hold0) return false;
    }
    if (p == 1 && (e.flags & loop1)) return f;
    if (!f) return false;
    // The half is done only if no further phase follows. Phase 2 wraps to n = 0 and is done; phase
    // 0 with motions[1] filled still has to advance, unless SEQF_NO_ADVANCE is set.
    const int n = (p + 1) % 3;
    const uint32_t* motions = upper ? e.upper_motion : e.lower_motion;
    return (e.flags & SEQF_NO_ADVANCE) || n == 0 || motions[n] == SEQ_NO_MOTION;
}

int robmotion_last_phase(const RobMotion& m, bool upper) {
    const MotionSeqEntry& e = robmotion_resolve(m, upper, upper ? m.upper_seq : m.lower_seq, m.index4);
    const uint32_t* motions = upper ? e.upper_motion : e.lower_motion;
    // Searches from the top, so an empty slot below a filled one does not matter; -1 means that
    // all three are empty.
    for (int k = 2; k >= 0; --k)
        if (motions[k] != SEQ_NO_MOTION) return k;
    return -1;
}

int robmotion_jump_stage(const RobMotion& m) {
    const uint32_t s = m.lower_seq;
    if (s == 27) return 4;
    if ((s >= 45 && s <= 48) || (s >= 85 && s <= 88)) return 1;
    // Here index3 picks the stage: 0, 1 and 2 give 2, 3 and 4, and other values give 0. In the
    // range below, values other than 1 and 2 give 1 instead.
    if (s == 164) return m.index3 == 0 ? 2 : (m.index3 == 1 ? 3 : (m.index3 == 2 ? 4 : 0));
    if (s >= 165 && s <= 176) return m.index3 == 1 ? 3 : (m.index3 == 2 ? 4 : 1);
    return 0;
}

bool robmotion_in_seq_45_48(const RobMotion& m) {
    return (m.lower_seq >= 45 && m.lower_seq <= 48) || (m.lower_seq >= 169 && m.lower_seq <= 172);
}
bool robmotion_in_seq_127_130(const RobMotion& m) {
    return (m.lower_seq >= 127 && m.lower_seq <= 130) || (m.lower_seq >= 173 && m.lower_seq <= 176);
}

bool robmotion_holds_type_44_79(const RobMotion& m) {
    const int t = arms_link_arms_type(m, m.cur_link);
    return t == 44 || t == 79;
}

bool robmotion_check_transition(int k, int a, const RobMotion& m, bool upper, uint8_t perm, int c) {
    // The requested class k and posture c are compared with the lower half's, even when the upper
    // half is asked about; only the action type T comes from the half itself.
    const MotionSeqInfo& low = robmotion_info(m, false);
    const int K = low.move_class, P = low.posture;
    const int T = robmotion_action_type(m, upper);
    // Class 8 or 9 on either side passes before the refusals below, so those cannot block entering
    // or leaving these classes.
    if (k == 8 || k == 9 || K == 8 || K == 9) return true;
    if (!upper && (m.follow_flags & 4) && a == 0) return true;
    const bool changed = c != P || k != K;
    // This refusal and the upper-half ones below return directly, so neither perm bit 4 nor
    // reset_to_base can lift them.
    if (T == 1 && a == 1 && robmotion_holds_type_44_79(m)) return false;
    if (upper) {
        if (low.action_type == 9) {
            if (a == 3) return false;
            if (arms_in_id_list_d(arms_link_arms_id(m, m.cur_link))) return false;
        }
        if (a == 9) return false;
    }
    const int arms = robmotion_arms_id(m);
    if (one_of(arms, {741, 742, 743, 870, 972}) && T == 2 && a == 3) return true;
    if (T == 0) return true;
    if (a == 4 || a == 5) return true;
    // Compares only whether the class lies in 3 to 7: going from 2 to 3 differs, 3 to 5 does not,
    // though the latter still sets changed.
    const bool move_diff = moving(K) != moving(k);
    const bool d = m.move_dir_class != m.move_dir_prev_raw;
    // True in s means the current action holds on, and then only the last line of the function can
    // let the half go.
    bool s;
    switch (T) {
        case 2:
            if (action_list(a)) return true;
            // Repeating action 2 restarts it only on a change of movement, direction, class or
            // posture; an identical request holds. Another action outside action_list waits until
            // the phase is done.
            if (a == 2) {
                if (move_diff || d) return true;
                s = !changed;
            } else {
                s = !robmotion_phase_done(m, upper);
            }
            break;
        case 12: s = a == 12; break;
        case 10: s = a == 10; break;
        case 5:
            if (a == 0 || move_diff || d || changed) return true;
            s = a == 5 ? true : !robmotion_phase_done(m, upper);
            break;
        case 1:
            if (a == 1) {
                if (move_diff || d) return true;
                s = !changed;
            } else {
                s = !robmotion_phase_done(m, upper);
            }
            break;
        case 6:
            // Actions 0, 1, 3 and those in action_list interrupt type 6 at once; the rest, such as
            // 2, need a new posture or a finished phase.
            if (a == 6) {
                if (move_diff || d || changed) return true;
            } else if (one_of(a, {0, 1, 3}) || action_list(a)) {
                return true;
            }
            if (c != P) return true;
            s = a == 6 ? true : !robmotion_phase_done(m, upper);
            break;
        case 7: case 8: case 15: case 19:
            if (a == 0) return true;
            s = a == T || !robmotion_phase_done(m, upper);
            break;
        case 14:
            if (a == 0 || a == 14) return true;
            s = !robmotion_phase_done(m, upper);
            break;
        default: s = a == T || !robmotion_phase_done(m, upper); break;
    }
    if (!s) return true;
    // A held action still gives way when the permission allows it or a reset to base is pending.
    // The request functions pass the half's second permission byte here, not the one that guards
    // keep_or_drop.
    return (perm & 4) || m.reset_to_base;
}

bool robmotion_request_allowed(int c, int k, const RobMotion& m, bool upper, int a) {
    // Here -1 refuses the request, while robmotion_request and robmotion_request_lower take -1 as
    // keeping the current value.
    if (c == -1 || k == -1 || a == -1) return false;
    const int s = seqmot_next_sequence(upper ? m.upper_seq : m.lower_seq, a, m, k, c);
    if (s == 0) return false;
    const uint32_t refusal = upper ? 0x2000u : 0x400u;
    return !(entered(m, upper, uint32_t(s)).flags & refusal) || a == 4;
}

bool robmotion_can_transition(const RobMotion& m, int k, int c, int a) {
    if (k == -1 || c == -1 || a == -1) return false;
    const MotionSeqInfo& low = robmotion_info(m, false);
    // Each follow bit makes the lower half keep its own class (1), posture (2) or action (4) in
    // place of the requested one.
    const int lk = (m.follow_flags & 1) ? low.move_class : k;
    const int lc = (m.follow_flags & 2) ? low.posture : c;
    const int la = (m.follow_flags & 4) ? low.action_type : a;
    if (seqmot_next_sequence(m.lower_seq, la, m, lk, lc) == 0) return false;
    // With a follow bit set the lower lookup no longer tests the full request, so the upper half
    // must have a sequence for it.
    if (m.follow_flags & 7) return seqmot_next_sequence(m.upper_seq, a, m, k, c) != 0;
    return true;
}

void robmotion_request_lower(int a, int k, RobMotion& m, int c) {
    if (m.state & RM_LOCKED) return;
    const MotionSeqInfo& low = robmotion_info(m, false);
    // Defaults come first, then the follow bits override even explicit values; only action 9 gets
    // past follow bit 4.
    if (a == -1) a = low.action_type;
    if (k == -1) k = low.move_class;
    if (c == -1) c = low.posture;
    if (m.follow_flags & 1) k = low.move_class;
    if (m.follow_flags & 2) c = low.posture;
    if ((m.follow_flags & 4) && a != 9) a = 0;
    if (!(m.lower_perm & 4)) a = keep_or_drop(m, false, a);
    // The current sequence is replaced before the lookup, which therefore starts from the base.
    // The change and flag 0x40 remain even if the request is refused below.
    if ((m.lower_perm & 4) && m.reset_to_base) {
        m.lower_seq = uint32_t(class_base(m, false));
        m.motion_flags |= 0x40;
    }
    const int s = seqmot_next_sequence(m.lower_seq, a, m, k, c);
    if (!robmotion_check_transition(k, a, m, false, m.lower_perm2, c) || s == 0) return;
    if (entered(m, false, uint32_t(s)).flags & SEQF_FOLLOW_MASK) return;
    store_next(m, false, s);
}

void robmotion_request(int k, RobMotion& m, int c, int a_low, int a_up) {
    if (m.state & RM_LOCKED) return;
    // Kept before the defaults are filled in, because the upper half later asks whether the caller
    // passed different actions, not whether the filled-in ones differ.
    const int passed_low = a_low, passed_up = a_up;
    const MotionSeqInfo& low = robmotion_info(m, false);
    const int upper_type = robmotion_action_type(m, true);
    if (k == -1) k = low.move_class;
    if (c == -1) c = low.posture;
    if (a_low == -1) a_low = low.action_type;
    if (a_up == -1) a_up = upper_type;
    if ((m.follow_flags & 4) && a_low == a_up && a_low == upper_type) a_low = 0;
    if (!(m.lower_perm & 4)) a_low = keep_or_drop(m, false, a_low);
    {
        // A lower change that would be accepted into an entry that refuses a following
        // upper half takes the lower half out of the request.
        const uint32_t from = ((m.lower_perm & 4) && m.reset_to_base) ? uint32_t(class_base(m, false)) : m.lower_seq;
        const int s = seqmot_next_sequence(from, a_low, m, k, c);
        if (s != 0 && robmotion_check_transition(k, a_low, m, false, m.lower_perm2, c) &&
            (entered(m, false, uint32_t(s)).flags & 0x400))
            a_low = 0;
    }
    // The lower half must go first: the upper pass reads m.next_lower_seq to match its class and
    // posture to the queued lower sequence.
    for (bool upper : {false, true}) {
        int type = upper ? a_up : a_low;
        if (!upper && (m.follow_flags & 4) && a_up == a_low && a_low == upper_type) type = 0;
        if (!(perm_of(m, upper) & 4)) type = keep_or_drop(m, upper, type);
        if ((perm_of(m, upper) & 4) && m.reset_to_base) {
            seq_of(m, upper) = uint32_t(class_base(m, upper));
            m.motion_flags |= 0x40;
        }
        int cls = k, posture = c;
        int s = seqmot_next_sequence(seq_of(m, upper), type, m, cls, posture);
        if (upper) {
            if (m.next_lower_seq != 0) {
                const MotionSeqInfo& n = seqinfo(m.next_lower_seq);
                const MotionSeqInfo& si = seqinfo(uint32_t(s));
                // If the queued lower posture differs from that of the upper candidate, the upper
                // half is looked up again with it. For example, lower class 3 posture 2 against
                // upper class 3 posture 0 gives a new lookup with posture 2. Equal postures fall
                // back to the requested c, and then only a class difference causes a new lookup.
                int t = n.posture;
                bool posture_changed = true;
                if (t == si.posture) {
                    t = c;
                    posture_changed = false;
                }
                if (n.move_class == si.move_class) {
                    if (posture_changed) s = seqmot_next_sequence(m.upper_seq, type, m, cls, t);
                } else {
                    cls = n.move_class;
                    s = seqmot_next_sequence(m.upper_seq, type, m, cls, t);
                }
                posture = t;
            }
            m.upper_base_seq = m.upper_seq;
            // When the halves were given different actions, or the upper one returns to 0 from an
            // action, the lookup is repeated from upper_base_seq.
            if (passed_low != passed_up || (type == 0 && upper_type != 0)) {
                if (robmotion_action_type(m, false) == 9) {
                    // While the lower half's action type is 9, the base is rebuilt from sequence 3
                    // for postures 2 to 4 and from 1 otherwise, by applying the upper half's
                    // earlier action type to it.
                    const uint32_t base = (posture < 2 || posture > 4) ? 1 : 3;
                    m.upper_base_seq = uint32_t(seqmot_next_sequence(base, upper_type, m, cls, posture));
                }
                s = seqmot_next_sequence(m.upper_base_seq, type, m, cls, posture);
            }
        }
        const uint32_t refuse = upper ? SEQF_ENTRY_MASK : SEQF_FOLLOW_MASK;
        // The check uses the class and posture as adjusted to the lower half. A sequence of 0
        // means no transition, and is ruled out before its entry is resolved.
        if (robmotion_check_transition(cls, type, m, upper, perm2_of(m, upper), posture) && s != 0 &&
            !(entered(m, upper, uint32_t(s)).flags & refuse))
            store_next(m, upper, s);
    }
}
