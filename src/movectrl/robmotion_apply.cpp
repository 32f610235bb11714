// The per-frame steps of the two halves and the application to the robot model.
#include <cmath>
#include <initializer_list>

#include "arms/armsparam.h"
#include "arms/armstable.h"
#include "ui2d/debug_console.h"
#include "base/log.h"
#include "movectrl/robmotion.h"
#include "movectrl/robmove.h"
#include "movectrl/seqmot.h"

namespace {

// Steps the two halves of the body for one frame and passes the outcome to the model.
// robmotion_update_lower and robmotion_update_upper advance a half or, under RM_LOCKED, can enter
// its pending sequence directly, then turn the result into state bits. robmotion_apply reads those
// bits to start motions and set blends and speeds. The lower half belongs first, since the upper
// one compares itself with lower_seq, and both belong before robmotion_apply, which uses their
// bits and previous sequences.
bool one_of(int v, std::initializer_list<int> set) {
    for (int x : set)
        if (v == x) return true;
    return false;
}

// An advance with the pending next sequence set aside; only its phase bit counts.
uint32_t advance_phase_only(RobMotion& m, bool upper, bool* blend) {
    uint32_t& next = upper ? m.next_upper_seq : m.next_lower_seq;
    const uint32_t kept = next;
    next = 0;
    const uint32_t bits = robmotion_advance_half(m, upper, blend);
    next = kept;
    return bits & 8;
}

// Enters the pending next sequence of a half at its requested phase.
uint32_t enter_directly(RobMotion& m, bool upper, uint32_t bits) {
    // No transition rule is asked here, so the caller must make sure that a sequence is pending;
    // otherwise the half would be set to sequence 0. The bits come back unchanged, standing in for
    // an advance's result.
    if (upper) {
        m.upper_seq = m.next_upper_seq;
        m.upper_phase = m.next_upper_phase;
        m.next_upper_seq = 0;
    } else {
        m.lower_seq = m.next_lower_seq;
        m.lower_phase = m.next_lower_phase;
        m.next_lower_seq = 0;
    }
    return bits;
}

// A requested phase wins only if it differs from the current one; otherwise the half advances
// normally. The request bit is cleared in both cases, so a request lasts one step.
void phase_request(RobMotion& m, bool upper, uint32_t& bits, bool* blend) {
    const uint8_t bit = upper ? 1 : 2;
    uint8_t& phase = upper ? m.upper_phase : m.lower_phase;
    const uint8_t wanted = upper ? m.next_upper_phase : m.next_lower_phase;
    if ((m.phase_requests & bit) && wanted != phase) {
        phase = wanted;
        bits |= 8;
    } else {
        bits |= advance_phase_only(m, upper, blend);
    }
    m.phase_requests &= uint8_t(~bit);
}

// Takes the bits of the lower half's step, where 0xC means its action or phase just changed. True
// when that left it in another phase than the upper half with no follow flag set.
bool synced_apart(const RobMotion& m, uint32_t bits, int type) {
    const MotionSeqInfo& low = seqinfo(m.lower_seq);
    return (m.lower_seq == m.upper_seq || low.action_type == type) && m.follow_flags == 0 && (bits & 0xC) &&
           low.action_type == type && m.lower_phase != m.upper_phase;
}

// Two different sequences of the same action can count as one running action, so that the callers
// keep the phase across the switch. Only actions 1 and 5 qualify, each under its own condition.
bool continued(const RobMotion& m, int old_type, int new_type, uint32_t old_seq, uint32_t new_seq) {
    if (old_type != new_type || old_seq == new_seq) return false;
    if (new_type == 1) return !(m.upper_perm & 4) && !robmotion_holds_type_44_79(m);
    if (new_type == 5) return m.jump_kind > 1;
    return false;
}

}  // namespace

// Entry flag bits 8 to 10 go into follow_flags and 11 to 13 into entry_flags: 0x400 becomes follow
// bit 4, 0x2000 becomes entry bit 4. The latter is written for either half, so the later call
// decides it.
void robmotion_update_entry_flags(RobMotion& m, bool upper) {
    const MotionSeqEntry& e = robmotion_resolve(m, upper, upper ? m.upper_seq : m.lower_seq, m.index4);
    if (upper) {
        m.follow_flags = uint8_t((m.follow_flags & ~7u) | ((e.flags >> 8) & 7u));
        const int p = m.upper_phase < 3 ? m.upper_phase : 0;
        if (robmotion_action_type(m, true) == 4 && !(m.follow_flags & 4) && e.upper_motion[p] != SEQ_NO_MOTION &&
            e.lower_motion[p] == SEQ_NO_MOTION)
            m.follow_flags |= 4;
        m.entry_flags = uint8_t((m.entry_flags & ~3u) | ((e.flags >> 11) & 3u));
    }
    m.entry_flags = uint8_t((m.entry_flags & ~4u) | ((e.flags >> 11) & 4u));
}

// Returns what synced_apart found, or false without a model, in which case m stays untouched. The
// old values are saved first because the state bits come from comparing with them.
bool robmotion_update_lower(RobMotionModel* model, RobMotion& m) {
    if (!model) return false;
    const uint32_t old_seq = m.lower_seq;
    const int old_phase = m.lower_phase;
    const MotionSeqInfo old = seqinfo(old_seq);
    m.prev_lower_seq = old_seq;
    bool blend = true, result = false;
    uint32_t bits = 0;
    // When locked, a pending sequence is entered at once, with bits 7 standing for class, posture
    // and action changed. The exception is action 4 in the upper half while the phases differ: a
    // lower half already in action 4 advances by the normal rules, and another one enters with 15,
    // which adds the phase bit.
    if (m.state & RM_LOCKED) {
        const int up = robmotion_action_type(m, true);
        const int next_up = m.next_upper_seq ? seqinfo(m.next_upper_seq).action_type : -1;
        if ((up != 4 && next_up != 4) || m.lower_phase == m.upper_phase) {
            if (m.next_lower_seq == m.lower_seq)
                m.next_lower_seq = 0;
            else if (m.next_lower_seq != 0)
                bits = enter_directly(m, false, 7);
        } else if (old.action_type == 4) {
            bits = robmotion_advance_half(m, false, &blend);
            result = synced_apart(m, bits, 4);
        } else if (m.next_lower_seq != 0) {
            bits = enter_directly(m, false, 15);
        }
        if (seqinfo(m.lower_seq).action_type != 4) phase_request(m, false, bits, &blend);
    } else {
        bits = robmotion_advance_half(m, false, &blend);
        const int t = seqinfo(m.lower_seq).action_type;
        if (one_of(t, {4, 1, 3, 7, 11, 13, 14, 16, 17, 18, 20, 21})) result = synced_apart(m, bits, t);
    }
    // The upper half must not stay behind in sequence 142 when the lower one leaves it, so it
    // takes over the new sequence and phase.
    if (old_seq == 142 && m.lower_seq != 142 && m.upper_seq == 142) {
        m.upper_seq = m.lower_seq;
        m.upper_phase = m.lower_phase;
    }
    const MotionSeqInfo now = seqinfo(m.lower_seq);
    if ((m.motion_flags & 0x80) || (now.action_type == 9 && old.action_type != 9)) blend = false;
    m.state &= ~(RM_LOWER_CHANGED | RM_LOWER_DONE | RM_LOWER_PHASE | RM_LOWER_HELD);
    // The held bit lets robmotion_apply carry the motion frame over. Going from phase 2 to phase 0
    // of another sequence of the same running action gives phase 2 again.
    if (continued(m, old.action_type, now.action_type, old_seq, m.lower_seq)) {
        if (old_phase > m.lower_phase) m.lower_phase = uint8_t(old_phase);  // the phase never goes back
        m.state |= RM_LOWER_HELD;
    }
    m.state = blend ? (m.state | RM_LOWER_BLEND) : (m.state & ~RM_LOWER_BLEND);
    const bool changed = m.lower_seq != old_seq;
    if (changed) {
        m.state |= RM_LOWER_CHANGED;
        // Rebuilt only when the sequence changes; allow_change reads this bit to hold back class
        // changes of the upper half.
        m.state &= ~RM_JUMP_STAGE;
        if (robmotion_jump_stage(m) > 1) m.state |= RM_JUMP_STAGE;
    }
    if (bits & 16) m.state |= RM_LOWER_DONE;
    if (bits & 8) m.state |= RM_LOWER_PHASE;
    // The entry bits say "entered this frame": they are rebuilt every step, so a dash is
    // charged and sounded once, not on every frame it lasts.
    m.state &= ~(RM_DASH3_ENTERED | RM_DASH6_ENTERED | RM_BOOST_ENTERED | RM_GUARD_ENTERED | RM_POSTURE2_ENTERED |
                 RM_POSTURE3_ENTERED | RM_LOWER_IDLE_ENTERED | RM_LOWER_TYPE9_ENTERED);
    m.state2 &= ~(RM2_DASH7_ENTERED | RM2_POSTURE4_ENTERED);
    auto entered = [&](bool now_v, bool before_v) { return now_v && !before_v; };
    const bool class3 = now.move_class == 3, class6 = now.move_class == 6, class7 = now.move_class == 7;
    // In classes 3, 6 and 7 a move from posture 2 or 4 to 3 counts as a new entry although the
    // class stayed the same: class 3 going from posture 2 to 3 sets RM_DASH3_ENTERED again.
    const bool stood_up = now.posture == 3 && (old.posture == 2 || old.posture == 4);
    if (entered(class3, old.move_class == 3) || (class3 && stood_up)) m.state |= RM_DASH3_ENTERED;
    if (entered(class6, old.move_class == 6) || (class6 && stood_up)) m.state |= RM_DASH6_ENTERED;
    if (entered(class7, old.move_class == 7) || (class7 && stood_up)) m.state2 |= RM2_DASH7_ENTERED;
    if (entered(now.move_class == 4, old.move_class == 4)) m.state |= RM_BOOST_ENTERED;
    if (entered(now.move_class == 5, old.move_class == 5)) m.state |= RM_GUARD_ENTERED;
    if (entered(now.posture == 2, old.posture == 2)) m.state |= RM_POSTURE2_ENTERED;
    if (entered(now.posture == 3, old.posture == 3)) m.state |= RM_POSTURE3_ENTERED;
    if (entered(now.posture == 4, old.posture == 4)) m.state2 |= RM2_POSTURE4_ENTERED;
    if (entered(now.action_type == 0, old.action_type == 0)) m.state |= RM_LOWER_IDLE_ENTERED;
    if (entered(now.action_type == 9, old.action_type == 9)) m.state |= RM_LOWER_TYPE9_ENTERED;
    // Taken over only with the sequence; until then a differing requested variant keeps raising
    // bit 1 in robmotion_change_flags.
    if (changed) m.lower_variant = m.next_lower_variant;
    robmotion_update_entry_flags(m, false);
    return result;
}

bool robmotion_update_upper(RobMotion& m, RobMotionModel* model, int weapon_mode, float weapon_value) {
    if (!model) return false;
    const uint32_t old_seq = m.upper_seq;
    const int old_phase = m.upper_phase;
    const int old_type = seqinfo(old_seq).action_type;
    m.prev_upper_seq = old_seq;
    bool blend = true, result = false;
    uint32_t bits = 0;
    if (m.state & RM_LOCKED) {
        const int next_type = m.next_upper_seq ? seqinfo(m.next_upper_seq).action_type : -1;
        if (old_type == 4 || next_type == 4) {
            // Entering action 4 from another action skips the rules. A half already in it advances
            // by them, unless it shares the lower half's sequence with nothing pending.
            if (next_type == 4 && old_type != 4) {
                bits = enter_directly(m, true, 15);
            } else if (m.upper_seq != m.lower_seq || m.next_upper_seq != 0) {
                bits = robmotion_advance_half(m, true, &blend);
                result = true;
            }
        } else if (m.next_upper_seq != 0) {
            if (m.next_upper_seq == m.upper_seq)
                m.next_upper_seq = 0;
            else
                bits = enter_directly(m, true, 7);
        }
        if (seqinfo(m.upper_seq).action_type != 4) phase_request(m, true, bits, &blend);
    } else if (m.upper_seq != m.lower_seq || m.next_upper_seq != 0) {
        // An upper half that plays the lower half's sequence with nothing pending follows it.
        if (m.upper_base_seq != 0 && m.upper_base_seq != m.upper_seq) m.upper_seq = m.upper_base_seq;
        bits = robmotion_advance_half(m, true, &blend);
        result = true;
    }
    const int new_type = seqinfo(m.upper_seq).action_type;
    const bool changed = m.upper_seq != old_seq;
    m.state &= ~(RM_UPPER_CHANGED | RM_UPPER_DONE | RM_UPPER_PHASE | RM_UPPER_HELD);
    if (!(m.motion_flags & 0x1000)) {
        // Here actions 2 and 6 also run on across a change of sequence. Unlike the lower half,
        // this one is marked held only if its phase would go back: 2 then 0 is restored to 2,
        // while 1 then 2 stays unmarked.
        const bool cont = continued(m, old_type, new_type, old_seq, m.upper_seq) ||
                          (changed && old_type == new_type && (new_type == 2 || new_type == 6));
        if (cont && m.upper_phase < old_phase) {
            m.upper_phase = uint8_t(old_phase);
            m.state |= RM_UPPER_HELD;
        }
    } else if (changed && old_type == 2 && new_type == 2) {
        m.state |= RM_UPPER_HELD;
    }
    bool keep_blend;
    // The hard cuts come first, among them action 1 leaving phase 0. In the last branch action 0
    // to 4 blends only while link7_state is not 1, and action 1 only with bit 4 of upper_perm
    // clear.
    if ((m.motion_flags & 0x80) || !blend || (new_type == 1 && old_phase == 0 && m.upper_phase != 0))
        keep_blend = false;
    else if (m.active_link == 7 && (one_of(old_type, {7, 8, 10, 11, 13, 14}) || (old_type >= 16 && old_type <= 21)))
        keep_blend = false;
    else
        keep_blend = ((old_type != 0 || new_type != 4) && (new_type != 1 || !(m.upper_perm & 4))) ||
                     (old_type == 0 && new_type == 4 && m.link7_state != 1);
    m.state = keep_blend ? (m.state | RM_UPPER_BLEND) : (m.state & ~RM_UPPER_BLEND);
    if (changed) m.state |= RM_UPPER_CHANGED;
    if (bits & 16) m.state |= RM_UPPER_DONE;
    if (bits & 8) m.state |= RM_UPPER_PHASE;
    // As the lower half's entry bits: set only in the step that entered the action type.
    m.state &= ~(RM_RELOAD_ENTERED | RM_UPPER_TYPE3_ENTERED | RM_UPPER_TYPE7_ENTERED | RM_UPPER_TYPE8_ENTERED |
                 RM_UPPER_TYPE10_ENTERED | RM_UPPER_TYPE11_ENTERED | RM_UPPER_IDLE_ENTERED);
    m.state2 &= ~(RM2_UPPER_TYPE13_ENTERED | RM2_UPPER_TYPE14_ENTERED | RM2_UPPER_TYPE15_ENTERED |
                  RM2_UPPER_TYPE16_ENTERED | RM2_UPPER_TYPE17_ENTERED | RM2_UPPER_TYPE18_ENTERED |
                  RM2_UPPER_TYPE19_ENTERED | RM2_SWITCH_ENTERED | RM2_UPPER_TYPE20_ENTERED | RM2_UPPER_TYPE21_ENTERED);
    if (new_type != old_type) {
        // bit is a position in state, or in state2 where second is set: type 13 sets bit 4 of
        // state2, value 16. A row must match a mask cleared just above, or its bit would outlast
        // the step. Types 1, 5, 6, 9 and 12 have no row.
        static const struct {
            int type;
            bool second;
            int bit;
        } kBits[] = {{2, false, 13}, {3, false, 14}, {7, false, 21}, {8, false, 22}, {10, false, 24}, {11, false, 26},
                     {0, false, 15}, {13, true, 4},  {14, true, 5},  {15, true, 7},  {16, true, 8},   {17, true, 9},
                     {18, true, 10}, {19, true, 11}, {4, true, 16},  {20, true, 17}, {21, true, 19}};
        for (const auto& b : kBits)
            if (b.type == new_type) (b.second ? m.state2 : m.state) |= 1u << b.bit;
    }
    // Unlike the entry bits, this one stays on as long as action 14 lasts; robmotion_apply halves
    // the blend length with it.
    m.state2 = new_type == 14 ? (m.state2 | RM2_UPPER_TYPE14) : (m.state2 & ~RM2_UPPER_TYPE14);
    if (changed) m.upper_variant = m.next_upper_variant;
    // The weapon effects of the upper half: the switch's holster and draw stages, the part
    // motions on the motion's events, reloads and the body arms.
    robmotion_update_upper_arms(m, model, weapon_mode, weapon_value);
    robmotion_update_entry_flags(m, true);
    return result;
}

void robmotion_apply(RobMotion& m, RobMotionModel* model, bool no_follow, bool copy, const float* aim_pitch, int kind,
                     float step) {
    m.index4_prev = m.index4;
    m.index4 = m.index4_req;
    if (!model) return;
    // Halves on one sequence are led by the lower one, which hands phase and blend bit to the
    // upper. copy works the other way for the phase and makes the lower half blend.
    if (m.lower_seq == m.upper_seq && !no_follow) {
        m.upper_phase = m.lower_phase;
        m.state = (m.state & RM_LOWER_BLEND) ? (m.state | RM_UPPER_BLEND) : (m.state & ~RM_UPPER_BLEND);
    }
    if (copy) {
        m.state |= RM_LOWER_BLEND;
        m.lower_phase = m.upper_phase;
    }
    const bool type14 = m.state2 & RM2_UPPER_TYPE14;
    // The blend length is 12, or 6 during action 14; action 3 with arms of group 69 uses 5 or 2.5.
    // It is divided by the step, so a step of 2 turns 12 into 6. A step near zero becomes 1 to
    // keep that division finite.
    float B = type14 ? 6.f : 12.f;
    const int upper_type = robmotion_action_type(m, true);
    const int arms = robmotion_arms_id(m);
    if (upper_type == 3 && get_arms_record(arms, false).group == 69) B = type14 ? 2.5f : 5.f;
    const float blend_step = step < 0.00001f ? 1.f : step;

    int slot = -1;
    if (m.main_unit) {
        slot = robmotion_current_slot(m.main_unit);
        if (m.req_slot != 255 && m.switch_stage != 255 && m.switch_stage >= 2) slot = m.req_slot;
    }
    const int slot_arms = (m.main_unit && slot >= 0) ? robmotion_slot_arms_id(m.main_unit, slot) : ARMS_NONE;
    const int pose = arms_motion_pose(upper_type, slot_arms);

    bool set_upper = false;
    // The lower half has to go first: the upper pass may overwrite its speed, and it clears motion
    // flag 0x40, which both passes must see.
    for (int half = 0; half < 2; ++half) {
        const bool upper = half == 1;
        const uint32_t seq = upper ? m.upper_seq : m.lower_seq;
        const MotionSeqEntry e = robmotion_resolve(m, upper, seq, m.index4);
        const uint32_t* motions = upper ? e.upper_motion : e.lower_motion;
        int phase = upper ? m.upper_phase : m.lower_phase;
        // A phase without a motion falls back to the first one present, for instance 0 to 1 when
        // only 1 and 2 are filled. Only the local phase changes, not m. If all three are empty, no
        // motion is started.
        if (phase > 2 || motions[phase] == SEQ_NO_MOTION) {
            phase = -1;
            for (int k = 0; k < 3 && phase < 0; ++k)
                if (motions[k] != SEQ_NO_MOTION) phase = k;
        }
        const uint32_t motion = phase >= 0 ? motions[phase] : SEQ_NO_MOTION;
        bool loop = (phase == 0 && (e.flags & (upper ? SEQF_UPPER_LOOP0 : SEQF_LOWER_LOOP0))) ||
                    (phase == 1 && (e.flags & (upper ? SEQF_UPPER_LOOP1 : SEQF_LOWER_LOOP1)));
        if (upper && upper_type == 1 && m.link5_state > 0) loop = false;
        model->set_start_offset(half, 0.f);
        const uint8_t perm2 = upper ? m.upper_perm2 : m.lower_perm2;
        // A motion that is already current is started again only by flag 0x40, or by SEQF_RESTART
        // together with bit 4 of perm2.
        if (motion != SEQ_NO_MOTION &&
            (motion != model->current_motion(half) || (m.motion_flags & 0x40) ||
             ((e.flags & SEQF_RESTART) && (perm2 & 4)))) {
            const uint32_t held = upper ? RM_UPPER_HELD : RM_LOWER_HELD;
            const uint32_t phase_bit = upper ? RM_UPPER_PHASE : RM_LOWER_PHASE;
            // A step to another phase cancels the carry, so the new phase's motion is not put on
            // the old frame. frame is read before set_motion to get the old motion's value.
            const bool carry = ((m.state & held) || (e.flags & SEQF_CARRY_FRAME)) && !(m.state & phase_bit);
            const float frame = model->frame(half);
            model->set_motion(half, motion);
            if (m.state & (upper ? RM_UPPER_BLEND : RM_LOWER_BLEND)) {
                model->blend_start(half, B / blend_step);
                model->set_start_offset(half, -model->blend_value());
            }
            if (carry) model->set_frame(half, frame);
            if ((upper ? m.prev_upper_seq : m.prev_lower_seq) != seq) model->mark_changed(half);
            (upper ? m.upper_speed : m.lower_speed) = 1.f;
            if (upper) set_upper = true;
        }
        model->set_pose(half, pose);
        model->set_loop(half, loop);
        if (!upper) {
            const bool type20 = (seq >= 20 && seq <= 25) || (seq >= 151 && seq <= 156);
            model->set_speed(0, m.lower_speed * m.motion_rate * (type20 ? m.type20_speed : 1.f));
            if (e.flags & SEQF_NO_OFFSETS)
                model->set_offsets(Vec3{0, 0, 0}, Vec3{0, 0, 0});
            else
                model->set_offsets(m.lower_offset, m.upper_offset);
        } else {
            m.motion_flags &= ~0x40u;
            float t = 1.f;
            // Fits the reload motion into reload_frames: a length of 60 over 30 frames plays at 2.
            // Testing for a positive count also guards the division.
            if (upper_type == 2 && m.reload_frames > 0) {
                t = model->length(1) / float(m.reload_frames);
                if (m.motion_flags & 0x800) t *= m.reload_factor;
            } else if (upper_type == 5 && m.jump_kind == 1) {
                t = 1.f / (m.jump_factor > 0.f ? m.jump_factor : 1.f);
            }
            const float speed = m.upper_speed * m.upper_rate * m.motion_rate * t;
            model->set_speed(1, speed);
            // Without entry flag 0x400, actions 4 and 5 drive both halves at the upper speed,
            // replacing what the lower pass just set.
            if ((upper_type == 4 || upper_type == 5) && !(e.flags & 0x400)) {
                model->set_speed(0, speed);
                model->mark_changed(0);
                model->mark_changed(1);
            }
        }
    }

    // Halves playing the same action keep the same frame; a drift is reported and mended.
    const MotionSeqEntry ue = robmotion_resolve(m, true, m.upper_seq, m.index4);
    const int lower_type = robmotion_action_type(m, false);
    // Not checked in a frame where the upper half was given a motion, since its frame may rightly
    // differ then. On a drift the upper frame wins: 10 above and 12 below puts the lower half on
    // 10.
    if (kind == 0 && !set_upper && upper_type == lower_type && upper_type != 0 && !(ue.flags & 0x400) &&
        !(ue.flags & 0x2000)) {
        const float fu = model->frame(1), fl = model->frame(0);
        if (std::fabs(fu - fl) > 0.00001f) {
            char un[64] = "", ln[64] = "";
            model->debug_motion_name(model->current_motion(1), un, sizeof un);
            model->debug_motion_name(model->current_motion(0), ln, sizeof ln);
            dbg_print("Warning:Motion frame differd between U and L. upper:[%s] frame:%f lower:[%s] frame:%f\n", un,
                      double(fu), ln, double(fl));
            con_printf_at(3.f, 40.f, "Warning! Motion frame differd!");
            model->set_frame(0, fu);
        }
    }

    // Once alt_frames has reached 15, both halves are put on frames 15 and 11 in turn, one per
    // call. Leaving action 5 or alt_pose resets the count and the toggle.
    if (m.alt_pose && upper_type == 5) {
        if (m.alt_frames >= 15) {
            const float f = m.alt_toggle ? 15.f : 11.f;
            model->set_frame(0, f);
            model->set_frame(1, f);
        }
        m.alt_frames += int(step);
        m.alt_toggle = !m.alt_toggle;
    } else {
        m.alt_frames = m.alt_toggle = 0;
    }

    const int cur_arms = arms_link_arms_id(m, m.cur_link);
    const int cur_type = get_arms_record(cur_arms, false).group;
    if (one_of(cur_type, {41, 28, 67, 80}) || (one_of(cur_arms, {744, 745, 746, 871, 973}) && upper_type == 1))
        model->set_flag_word(0x100, 0x160000);
    else
        model->set_flag_word(0x160100, 0);

    // A lower half in class 4 or 5 raises the stance by one for actions 7, 11, 13 and 21 only;
    // action 7 goes from 1 to 2.
    const int low_class = robmotion_move_class(m, false);
    const bool crouched = low_class == 4 || low_class == 5;
    int stance = 0;
    switch (upper_type) {
        case 7: stance = crouched ? 2 : 1; break;
        case 11: case 13: case 21: stance = crouched ? 4 : 3; break;
        case 14: stance = 3; break;
        case 16: stance = 6; break;
        case 17: stance = 7; break;
        case 18: stance = 5; break;
        default: break;
    }
    model->set_stance(stance);

    // A null pointer leaves the pitch unset here. The limits are -30 and 45 degrees in radians,
    // and the sign flips: 1.0 is cut to 0.785 and passed as -0.785.
    if (aim_pitch) {
        float a = *aim_pitch;
        if (a < -0.5235988f) a = -0.5235988f;
        if (a > 0.7853982f) a = 0.7853982f;
        model->set_aim_pitch(-a);
    }

    const uint32_t info_flags = seqinfo(m.lower_seq).flags;
    // Any mode other than 0 needs plain to hold. Kind 1 then gives 1 for upper action 0 only; kind
    // 2 gives 1 for action 4 and 2 for the rest.
    const bool plain = !(m.motion_flags & 0x20) && !(info_flags & 0x60);
    int mode = 0;
    if (kind == 1) mode = (plain && upper_type == 0) ? 1 : 0;
    if (kind == 2) mode = plain ? (upper_type == 4 ? 1 : 2) : 0;
    model->set_update_mode(mode);
}
