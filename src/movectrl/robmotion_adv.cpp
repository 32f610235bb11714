// Motion advance: each frame a half notices that its motion finished, moves to the next
// phase of its sequence or enters the pending next sequence when the rules allow, and
// records what happened as state bits. The application hands the results to the model.
#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "arms/armsparam.h"
#include "arms/armstable.h"
#include "base/log.h"
#include "movectrl/robmotion.h"
#include "movectrl/seqmot.h"

namespace {

// Decides which motion sequence and phase one half of the body plays next. robmotion_advance_half
// works out whether the running motion ended, lets robmotion_change_flags describe how a pending
// sequence differs, and has allow_change accept or refuse it; next_phase then picks the phase. The
// result goes back into that half's fields of RobMotion and is returned as bits: 1 class or
// variant, 2 posture, 4 action, 8 phase, 16 ended. A refused sequence stays pending and is judged
// again on the next call.
bool one_of(int v, std::initializer_list<int> set) {
    for (int x : set)
        if (v == x) return true;
    return false;
}

const uint32_t* motions_of(const MotionSeqEntry& e, bool upper) { return upper ? e.upper_motion : e.lower_motion; }

// Scans down from phase 2, so a gap does not hide a later motion: with motions only in phases 0
// and 2 the answer is 2. An entry without a motion for the half gives -1, which callers have to
// handle.
int last_present(const MotionSeqEntry& e, bool upper) {
    const uint32_t* mo = motions_of(e, upper);
    for (int k = 2; k >= 0; --k)
        if (mo[k] != SEQ_NO_MOTION) return k;
    return -1;
}

bool allow_change(const RobMotion& m, uint32_t C, const MotionSeqInfo& I, int a, int b, int c, int d, int e, bool upper,
                  bool g) {
    const bool F1 = C & 1, F2 = C & 2, F4 = C & 4;
    bool mm = true, L = true;
    // True only when the motion ended in the last phase: with e = 2, an end reported in phase 1
    // does not count.
    const bool late = d >= e ? g : false;
    bool skip_step2 = false;
    switch (I.move_class) {
        case 0:
            if ((a == 1 || a == 4) && F1) {
                if (upper) {
                    if (m.state & RM_JUMP_STAGE) mm = false;
                } else if (I.flags & 0x6) {
                    mm = g;
                }
            }
            if (one_of(a, {2, 3, 5, 6, 7}) && F1 && upper && (m.state & RM_JUMP_STAGE)) mm = false;
            break;
        case 1:
            if (a == 0 && F1) mm = late;
            break;
        case 2:
            if ((a == 0 && F1 && (!upper || F2 || F4 != F2 || (I.action_type != 0 && I.action_type != 1))) || a == 1) {
                if (F1 && (I.posture < 2 || I.posture > 4)) mm = late;
            }
            if (a == 2 && F1 && d == 0) mm = false;
            break;
        case 9:
            // Class 9 is left for class 0 only after its last phase has ended. Skipping the second
            // step keeps a posture or action change from overriding that.
            mm = (a == 0 && F1) ? late : false;
            skip_step2 = true;
            break;
        default: break;
    }
    if (!skip_step2) {
        if (F2) mm = true;
        if (F4) {
            const int T = I.action_type;
            const uint8_t p8 = ((T == 1 && c == 6) || (T == 6 && (c == 1 || c == 3))) ? m.upper_perm : 0;
            const bool t = robmotion_check_transition(a, c, m, upper, p8, b);
            L = g;
            if (!t) {
                if (!F2) {
                    if (T == 1 && c == 0 && e == 2 && d < 2) L = false;
                } else {
                    L = !(T == 1 && c == 0 && e == 2) ? true : (d == 2 ? g : false);
                }
            } else if (c == 5) {
                L = true;
            } else if (T == 5) {
                L = late;
            } else if (T == 14) {
                L = (c == 0 && (m.lower_perm & 4)) ? true : late;
            } else if (one_of(T, {12, 8, 19, 7}) || (T == 1 && e == 2)) {
                if (T == 19 && c == 19 && d >= e && (m.lower_perm & 4))
                    L = true;
                else
                    L = d >= e ? g : false;
            } else {
                L = true;
            }
            // For an action change L alone decides, so the verdict of the class rules is dropped.
            mm = true;
        }
    }
    // Classes 8 and 9 may interrupt anything, whatever was computed above.
    if (a == 8 || a == 9) return true;
    return mm && L;
}

int next_phase(const RobMotion& m, int P, int a, const MotionSeqInfo& I, uint32_t taken, bool g, int c, int d, int h, int e,
               bool upper, uint32_t C) {
    const bool x = C & 4, cls = C & 1;
    const bool r = !(taken & 1), o = !(taken & 2);
    const bool w = !((upper ? m.upper_perm2 : m.lower_perm2) & 4) && !(taken & 4);
    // Keeps the current phase but leaves phase 0 behind: d = 0 gives 1, d = 2 stays 2.
    auto max1 = [&] { h = d > 0 ? d : 1; };
    auto to_last = [&] {
        if (d < e) h = e;
    };
    auto rule_a = [&] {
        if (!(w && o && r)) h = 0;
    };
    const int T = I.action_type;
    switch (I.move_class) {
        case 0:
            if (a == 0) {
                if (x) {
                    if (T == 5 && (I.posture == 0 || I.posture == 1 || m.jump_step == 2)) to_last();
                    if (one_of(T, {12, 14, 8, 19}) || (T == 1 && e == 2)) to_last();
                }
                if (w && o) {
                } else if (w && (T == 5 || T == 14)) {
                    to_last();
                } else if (w) {
                    h = 0;
                } else if (c == 0) {
                    if (T != 5)
                        max1();
                    else
                        h = 0;
                } else if (T == 5 && c == 5 && !(m.upper_perm & 4)) {
                    if (m.jump_step == 0) h = d < e ? d : 0;
                } else {
                    h = 0;
                }
            } else if (a >= 2 && a <= 7) {
                if (w && o && r) {
                } else if (!w && c == 0 && m.type12_state != 2) {
                    max1();
                } else {
                    h = 0;
                }
            } else if (a == 9) {
                h = 0;
            } else if (!r) {
                h = 0;
            }
            break;
        case 1:
            if (a == 8) {
                if (!r) h = 0;
            } else if (a == 9) {
                h = 0;
            } else {
                rule_a();
            }
            break;
        case 2:
            if (a > 8) {
                h = 0;
            } else if (a == 0 || a == 1) {
                // to_last has to come before rule_a, so that an accepted change still ends at 0
                // while a refused one can run to the last phase.
                if (cls && !(upper && T == 1 && c == 1)) to_last();
                rule_a();
            } else if (a == 2) {
                if (w && !o) {
                    if (I.posture == 1) {
                        if (P == 0)
                            h = 0;
                        else if (P >= 2 && P <= 4)
                            max1();
                    } else {
                        max1();
                    }
                } else if (w && o) {
                    if (!((r && !g) || d < 2)) h = 0;
                } else {
                    h = 0;
                }
            } else if (a == 4 || a == 5) {
                if (w && o && r) {
                } else if (!w && c != 0) {
                    h = 0;
                } else {
                    max1();
                }
            } else if (a == 8) {
                h = 0;
            } else {  // 3, 6, 7
                if (w && o && r) {
                } else if (!w && c == 0) {
                    max1();
                } else {
                    h = 0;
                }
            }
            break;
        case 4:
            if (a > 7) {
                h = 0;
            } else if (a <= 2) {
                if (cls) to_last();
                rule_a();
            } else if (a == 5) {
                if (w && o && r) {
                } else if (!w && c != 0) {
                    h = 0;
                } else {
                    max1();
                }
            } else {  // 3, 4, 6, 7
                if (w && o) {
                } else if (!w && c != 0) {
                    h = 0;
                } else {
                    max1();
                }
            }
            break;
        case 5:
            if (a > 7) {
                h = 0;
            } else if (a <= 2) {
                if (cls) to_last();
                if (x && T == 7) to_last();
                rule_a();
            } else {
                if (x && T == 7) to_last();
                if (w && o) {
                } else if (w && I.posture == 1) {
                    if (P == 0)
                        h = 0;
                    else if (P >= 2 && P <= 4)
                        max1();
                } else if (!w && c != 0) {
                    h = 0;
                } else {
                    max1();
                }
            }
            break;
        case 8: break;
        case 9:
            if (a == 0) {
                if (cls) to_last();
                if (w && o && !r) h = 0;
            }
            break;
        case 3: case 6: case 7:
            if (a > 7) {
                h = 0;
            } else if (a == 3 || a == 6 || a == 7) {
                if (w && o) {
                } else if (w) {
                    h = 0;
                } else if (c == 0) {
                    max1();
                } else {
                    h = 0;
                }
            } else if (a == 4 || a == 5) {
                if (!w)
                    h = 0;
                else if ((!o || !r) && T == 0)
                    max1();
            } else {
                if (cls) to_last();
                rule_a();
            }
            break;
        default: h = 0; break;
    }
    // Overrides the class rules: leaving action 1 before its phase 2 goes to 2 at once, even if
    // the change was refused. robmotion_advance_half bounds the value afterwards for the entry it
    // plays.
    if (x && T == 1 && c != 5 && e == 2 && d < 2) h = 2;
    // Action 4 starts in phase 1 when the link states match; this test comes last so that no other
    // rule replaces it.
    if (!w && c == 4) {
        if (m.link5_state == 1 || m.link5_state == 2 || (m.link7_state == 1 && !m.link4_state && !m.link6_state) ||
            (m.link7_state == 2 && d != 1))
            h = 1;
    }
    return h;
}

}  // namespace

// Compares info with the class, posture and action passed in. A negative next variant is ignored.
// Action 5 against action 5 counts as a change, so it can be entered anew while it runs.
uint32_t robmotion_change_flags(const RobMotion& m, const MotionSeqInfo& info, int action, int cls, int posture, bool upper) {
    const int next_variant = upper ? m.next_upper_variant : m.next_lower_variant;
    const int variant = upper ? m.upper_variant : m.lower_variant;
    uint32_t c = 0;
    if (info.move_class != cls || (next_variant >= 0 && next_variant != variant) || m.sub_variant != m.sub_variant_prev) c |= 1;
    if (info.posture != posture) c |= 2;
    if (info.action_type != action || (info.action_type == 5 && action == 5)) c |= 4;
    return c;
}

// The references alias the fields of the chosen half, so writing seq, phase or next changes m
// directly, while s and p keep the values from before. blend_out may be null.
uint32_t robmotion_advance_half(RobMotion& m, bool upper, bool* blend_out) {
    uint32_t& seq = upper ? m.upper_seq : m.lower_seq;
    uint8_t& phase = upper ? m.upper_phase : m.lower_phase;
    uint32_t& next = upper ? m.next_upper_seq : m.next_lower_seq;
    bool blend = true;
    const uint32_t s = seq;
    const int p = phase;
    const MotionSeqEntry E = robmotion_resolve(m, upper, s, m.index4);
    int last = last_present(E, upper);
    // An entry that has no motion or does not advance treats the current phase as its last, which
    // lets the late test in allow_change succeed.
    if (last < 0 || (E.flags & SEQF_NO_ADVANCE)) last = p;
    const bool fin = m.state & (upper ? RM_UPPER_FINISHED : RM_LOWER_FINISHED);
    int q = p;
    bool ended = false;
    uint32_t bits = 0;
    const bool loop = (p == 0 && (E.flags & (upper ? SEQF_UPPER_LOOP0 : SEQF_LOWER_LOOP0))) ||
                      (p == 1 && (E.flags & (upper ? SEQF_UPPER_LOOP1 : SEQF_LOWER_LOOP1)));
    // A looping phase does not step on when it finishes, it only reports the end. It is left
    // through a pending sequence or a phase chosen by next_phase.
    if (loop) {
        ended = fin;
        if (fin) bits |= 16;
    } else if (p == 0 && (E.flags & (upper ? SEQF_UPPER_HOLD0 : SEQF_LOWER_HOLD0))) {
        ended = false;
    } else if (fin) {
        // Phase 2 wraps to 0 and counts as the end, as does a missing motion in the next phase:
        // with motions in 0 and 1 only, finishing 0 gives q = 1 and finishing 1 sets ended.
        const int k = (p + 1) % 3;
        if ((E.flags & SEQF_NO_ADVANCE) || k == 0 || motions_of(E, upper)[k] == SEQ_NO_MOTION) {
            ended = true;
            bits |= 16;
        } else {
            q = k;
        }
    }
    const MotionSeqInfo I = seqinfo(s);
    // The sequence is compared with itself first, so without a pending one C still carries a
    // variant difference as bit 1, and bit 4 while action 5 runs.
    uint32_t C = robmotion_change_flags(m, I, I.action_type, I.move_class, I.posture, upper);
    if (next == s) next = 0;
    const uint32_t n = next;
    uint32_t s2 = s;
    if (n != 0) {
        const MotionSeqInfo& In = seqinfo(n);
        C = robmotion_change_flags(m, I, In.action_type, In.move_class, In.posture, upper);
        if (allow_change(m, C, I, In.move_class, In.posture, In.action_type, p, last, upper, ended)) {
            s2 = n;
            bits |= C;
        }
    }
    const MotionSeqInfo I2 = seqinfo(s2);
    q = next_phase(m, I2.posture, I2.move_class, I, bits & 7, ended, I2.action_type, p, q, last, upper, C);
    if (q != p) bits |= 8;
    if (bits == 0) {
        if (blend_out) *blend_out = blend;
        return 0;
    }
    const MotionSeqEntry E2 = robmotion_resolve(m, upper, s2, m.index4_req);
    int j = last_present(E2, upper);
    int new_phase;
    if ((bits & 4) && I.action_type == 6 && (E2.flags & SEQF_NO_ADVANCE) && (I2.action_type == 3 || I2.action_type == 1)) {
        // The phase of a charged action is bounded by the weapon's charge level.
        ArmsUnit* unit = robmotion_unit_holder(m);
        int l = unit ? robmotion_current_variant(unit) : 0;
        const int c = unit ? robmotion_level_count(unit) : 0;
        // j is the new entry's last phase, l the unit's current variant, c its level count. With c
        // = 3 and j = 2, l = 3 gives phase 2, while l = 2 is first cut to 1, keeping the last
        // phase for the full level.
        if (j >= c) {
            new_phase = j < l ? j : l;
        } else if (l == c) {
            new_phase = j;
        } else {
            if (l >= j) l = j - 1;
            new_phase = j < l ? j : l;
        }
    } else {
        if (j < 0 || (E2.flags & SEQF_NO_ADVANCE)) j = p;
        // The new entry may have fewer phases than next_phase assumed: q = 2 with the last motion
        // in phase 1 gives 1.
        new_phase = j < q ? j : q;
    }
    if (new_phase < 0) new_phase = 0;  // a bounded phase below the first is the first
    phase = uint8_t(new_phase);
    seq = s2;
    if (s2 == n) next = 0;
    if ((bits & 8) && !ended) blend = true;
    if (bits & 7) blend = !((E.flags & SEQF_NO_BLEND) || (E2.flags & SEQF_NO_BLEND));
    if (I2.move_class == 9 || I.move_class == 9) blend = false;
    if (blend_out) *blend_out = blend;
    return bits;
}
