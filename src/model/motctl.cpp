// Motion controls: starting motions, advancing the play head, head scripts and events.
#include "model/motctl.h"

#include <cmath>
#include <cstring>

namespace {

// Runs a fixed pool of motion players, each with its own skeleton and a play head counted in
// frames. motctl_request merely marks a change; motctl_advance moves the head, binds the requested
// motion, applies pending range and jump requests, commits the time and runs the script events
// that have come due. motctl_pose_pass then evaluates the skeleton at the committed time and keeps
// its settings in `saved`, which the next advance reuses when it evaluates the end pose. IK
// overrides pass through the shared eval_context, loaded before an evaluation and stored back
// after it.
MotionControl g_pool[MOTCTL_POOL];
float g_time_factor = 1.0f;

// Row is the motion set, column the IK slot; -1 marks a slot the set has no bone for. Slot 4 is
// bone 23 in set 2 but -1 in set 1.
const int32_t kIkBones[MOTION_SET_COUNT][6] = {
    {41, 48, 23, 31, -1, -1}, {14, 26, 64, 78, -1, -1}, {14, 27, 66, 80, 23, 38},
    {14, 29, 70, 84, 23, 38}, {17, 26, 58, 72, -1, -1},
};

// A value that is not a number fails both comparisons and comes back unchanged, which is why
// commit_time tests for it first.
float clamp_to(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }

// The upper 16 bits of an id are the set, the lower 16 the signed motion number, and both are
// clamped. With four motions in set 2, 0x00020005 becomes 0x00020003, and 0x0002ffff (number -1)
// becomes 0x00020000.
void motctl_start(MotionControl& c) {
    const int set = motion_set_clamp(int(int32_t(c.requested_id) >> 16));
    const int32_t m = motion_set_count(set);
    if (m <= 0) {
        // A set that is not loaded has no motion to bind: the request is dropped.
        c.flags &= ~MOTCTL_CHANGE;
        return;
    }
    int32_t num = int32_t(int16_t(c.requested_id & 0xffff));
    num = num < 0 ? 0 : num >= m ? m - 1 : num;
    c.previous_id = c.current_id;
    c.current_id = uint32_t(set) << 16 | uint32_t(num);
    // A skeleton belongs to one set, so it is rebuilt only when the set changes. The mode is
    // assigned rather than or-ed, which drops bits meant for the old skeleton.
    if (!c.skel || c.skel->set != set) {
        skel_free(c.skel);
        c.skel = skel_create(mot_bone_skeleton(set), set);
        c.set = set;
        c.pass.mode = 1;
    }
    // Not null: the set is clamped and loaded, and num lies in 0..m-1.
    const MotionRecord* rec = motion_get(set, num);
    skel_bind_motion(rec, c.skel);
    const float f = float(rec->frame_count);
    c.start = 0.0f;
    c.play_end = f;
    c.length = f;
    c.head_play_end_f = -1.0f;
    c.step = c.rate * c.speed;
    if (c.flags & MOTCTL_DROP_OVERSHOOT) {
        c.overshoot = 0.0f;
        c.flags &= ~MOTCTL_DROP_OVERSHOOT;
    }
    // Time the previous motion ran past its end carries over. If it reached 60.5 with its end at
    // 60, the new motion begins at 0.5; without overshoot it begins one step in.
    c.next = c.start + (c.overshoot > 0.0f ? c.overshoot : c.step);
    c.overshoot = 0.0f;
    c.flags &= ~(MOTCTL_CHANGE | MOTCTL_HOLD | MOTCTL_AT_END | MOTCTL_LEAVING | MOTCTL_JUMPED | MOTCTL_JUMP_HELD);
    // STARTED makes head_restart load the new motion's script later in the same advance.
    c.flags |= MOTCTL_PLAYING | MOTCTL_STARTED;
    c.variant = -1;
}

// Requests are consumed here and put back to their "none" values. The script's own end comes first
// and replaces a play end the caller asked for; the range is settled before the jump.
void apply_requests(MotionControl& c) {
    if (c.flags & MOTCTL_HEAD_END) {
        if (c.head_play_end_f >= 0.0f) c.play_end_request = c.head_play_end_f;
        c.flags &= ~MOTCTL_HEAD_END;
    }
    if (c.play_end_request >= 0.0f) {
        // A request past the motion is cut to its last frame: 80 on a motion ending at 60 gives
        // 60.
        c.play_end = c.play_end_request > float(c.skel ? c.skel->end_frame : 0) ? float(c.skel ? c.skel->end_frame : 0)
                                                                                : c.play_end_request;
        c.length = c.play_end - c.start;
        c.play_end_request = -1.0f;
    }
    if (c.jump_request != MOTCTL_NO_JUMP) {
        c.next = c.jump_request;
        c.step = g_time_factor * c.rate * c.speed;
        // A held jump lands on the requested frame, a normal one a step beyond it: a jump to 20
        // with step 1 gives 20 or 21. The two flags let motctl_run_events work out the frame
        // jumped to.
        if (c.flags & MOTCTL_HOLD) {
            c.flags |= MOTCTL_JUMP_HELD;
        } else {
            c.flags |= MOTCTL_JUMPED;
            c.next += c.step;
        }
        c.overshoot = 0.0f;
        c.jump_request = MOTCTL_NO_JUMP;
    }
}

void commit_time(MotionControl& c) {
    c.flags &= ~MOTCTL_AT_END;
    // Judged before wrapping, so a looping motion also reports its end in the advance that wraps
    // it.
    if (c.next <= c.start || c.next >= c.play_end) c.flags |= MOTCTL_AT_END;
    // A range of zero length (or a time that is not a number) cannot wrap: it ends
    // like a motion without loop instead of subtracting nothing for ever.
    if ((c.flags & MOTCTL_LOOP) && c.length > 0.0f && std::isfinite(c.next)) {
        bool wrapped = false;
        if (c.next > c.play_end) {
            // Takes off as many whole lengths as needed: for a range 0..60, 130 is 70 too far,
            // ceil(70/60) = 2, and the head lands on 10. Exactly 60 is left alone.
            c.next -= std::ceil((c.next - c.play_end) / c.length) * c.length;
            wrapped = true;
        }
        if (c.next < c.start) {
            // Backward play wraps the same way: -5 in a range 0..60 becomes 55. Either wrap sets
            // STARTED, so the script and its events begin again.
            c.next += std::ceil((c.start - c.next) / c.length) * c.length;
            c.flags |= MOTCTL_STARTED;
        } else if (wrapped) {
            c.flags |= MOTCTL_STARTED;
        }
    }
    c.current = std::isnan(c.next) ? c.start : clamp_to(c.next, c.start, c.play_end);
    c.flags &= ~(MOTCTL_HOLD | MOTCTL_LEAVING);
    // Looks one step ahead. At 59.5 with step 1 and end 60 the motion is leaving, so
    // motctl_run_events can fire events on the last frame before a wrap resets the cursor.
    const float after = c.current + c.step;
    if (after < c.start || after > c.play_end) c.flags |= MOTCTL_LEAVING;
    if (c.pass.mode & EVAL_BLEND) {
        // Grows per advance by speed over duration, without the rate or time factor; fabs keeps it
        // rising in backward play. With speed 1 and duration 4 it reaches 1.0 on the fourth
        // advance and the blend ends on the fifth, since the test is "greater than".
        c.pass.blend_progress += std::fabs(c.speed / c.pass.blend_duration);
        if (c.pass.blend_progress > 1.0f) {
            c.pass.mode &= ~EVAL_BLEND;
            c.pass.blend_progress = 0.0f;
        }
    }
}

// Runs after a start and after each loop wrap, putting script results back to their initial
// values. Slots 8..19 of fslot are not touched.
void head_restart(MotionControl& c) {
    c.head = mothead_find(c.current_id);
    c.cursor = {};
    c.head_angle = 0.0f;
    c.head_a = 0;
    c.event_bits = 0;
    c.event_flags = 0;
    c.head_short0 = c.head_short1 = 0;
    c.head_b = -1;
    c.head_play_end = -1;
    c.op16_value = 1.0f;
    for (int k = 0; k <= 6; ++k) c.fslot[k] = 1.0f;
    c.fslot[7] = c.fslot[20] = c.fslot[21] = 0.0f;
    std::memset(c.triplet, 0, sizeof c.triplet);
    c.op4_first = c.op4_second = c.op5_first = c.op5_second = 0;
    c.one_shot = 0;
    // A queued variant lasts for one run: after the next wrap the variant is -1, which
    // mothead_event_list plays as the first.
    c.variant = c.next_variant;
    c.next_variant = -1;
    // Walks the head ops by their fixed lengths until op 5, which leads to the event list. Op 3
    // holds whole degrees and is stored in radians, 90 becoming about 1.5708.
    MotScript at = c.head;
    while (at.valid()) {
        const int32_t op = at.word(0);
        if (op == 0) { c.head_a = at.word(1); at.pos += 2; }
        else if (op == 1) {
            if (at.word(1) == 1) c.head_short1 = int16_t(at.word(2));
            else if (at.word(1) == 0) c.head_short0 = int16_t(at.word(2));
            at.pos += 3;
        } else if (op == 2) { c.head_b = at.word(1); at.pos += 2; }
        else if (op == 3) { c.head_angle = float(at.word(1)) * 0.017453292f; at.pos += 2; }
        else if (op == 4) { c.head_play_end = at.word(1); at.pos += 2; }
        else if (op == 5) { c.cursor = mothead_event_list(at, c.variant); break; }
        else break;  // -1 ends the head; an unknown op has no defined step and ends it too
    }
    if (c.head_play_end >= 0) c.head_play_end_f = float(c.head_play_end);
    if (c.head.valid() && c.cursor.valid()) {
        c.op10_value = -1;
        for (int k = 0; k < 4; ++k) {
            c.op6_first[k] = -1;
            c.op6_second[k] = 0;
        }
    }
}

// Script words are stored as integers; this reinterprets the bits instead of converting the
// number, so 0x3f800000 gives 1.0. memcpy avoids an aliasing violation.
float arg_float(int32_t w) {
    float f;
    std::memcpy(&f, &w, 4);
    return f;
}

// Indices come from file data and the arrays they address here are used for 0..3, so anything else
// falls back to 0.
int sub_slot(int32_t v) { return v >= 0 && v <= 3 ? v : 0; }

}  // namespace

void motctl_set_time_factor(float f) { g_time_factor = f; }
float motctl_time_factor() { return g_time_factor; }

int32_t motion_ik_bone(int set, int slot) {
    if (slot < 0 || slot > 5) return -1;
    return kIkBones[motion_set_clamp(set)][slot];
}

MotionControl* motctl_get(int index) { return index >= 0 && index < MOTCTL_POOL ? &g_pool[index] : nullptr; }

// Overwrites the whole record except its index, the skeleton pointer included, so a skeleton it
// still owns must be freed first. The id 0xffffffff is negative when signed, and mothead_find
// gives no script for it.
void motctl_init(MotionControl& c) {
    const int32_t index = c.index;
    c = MotionControl{};
    c.index = index;
    c.speed = c.rate = 1.0f;
    c.pass = {0.0f, 1.0f, 0.0f, 1};
    c.saved = c.pass;
    c.flags = MOTCTL_IN_USE;
    c.jump_request = MOTCTL_NO_JUMP;
    c.current_id = 0xffffffffu;
    c.play_end_request = -1.0f;
    c.head_play_end_f = -1.0f;
    c.head_b = -1;
    c.head_play_end = -1;
    c.next_variant = -1;
    c.set = 0;
    c.skel = skel_create(mot_bone_skeleton(0), 0);
}

// Takes the first entry without IN_USE; -1 when all 96 are taken. The index is set before the
// init, which preserves it.
int motctl_alloc() {
    for (int k = 0; k < MOTCTL_POOL; ++k) {
        if (g_pool[k].flags & MOTCTL_IN_USE) continue;
        g_pool[k].index = k;
        motctl_init(g_pool[k]);
        return k;
    }
    return -1;
}

void motctl_free(int index) {
    MotionControl* c = motctl_get(index);
    if (!c) return;
    skel_free(c->skel);
    c->skel = nullptr;
    c->flags = 0;
}

void motctl_free_all() {
    for (int k = 0; k < MOTCTL_POOL; ++k)
        if (g_pool[k].flags & MOTCTL_IN_USE) motctl_free(k);
}

// Takes effect at the next motctl_advance; a second request before that replaces the first.
void motctl_request(int index, uint32_t motion_id) {
    MotionControl* c = motctl_get(index);
    if (!c || !(c->flags & MOTCTL_IN_USE)) return;
    c->requested_id = motion_id;
    c->flags |= MOTCTL_CHANGE;
}

void motctl_load_overrides(const MotionControl& c) { std::memcpy(eval_context().ik, c.ik, sizeof c.ik); }

void motctl_store_overrides(MotionControl& c) {
    std::memcpy(c.ik, eval_context().ik, sizeof c.ik);
    // Clearing the mode makes an override last for one evaluation, so the caller has to set it
    // again for the next; the rest of the record is kept.
    for (IkOverride& o : c.ik) o.mode = 0;
}

// root_pos and root_rot go in as the caller's last root values and come out as the distance still
// left to the end pose, or zero when the motion did not run past its end. They are written only
// when both are given and the motion is playing.
void motctl_advance(int index, int32_t root_bone, int32_t turn_bone, Vec3* root_pos, Vec3* root_rot) {
    MotionControl* cp = motctl_get(index);
    if (!cp || !(cp->flags & MOTCTL_IN_USE)) return;
    MotionControl& c = *cp;
    if (c.flags & MOTCTL_PLAYING) {
        c.step = g_time_factor * c.rate * c.speed;
        c.next = c.current + c.step;
        const float d = c.next - c.play_end;
        // Within 0.00001 of the end counts as arriving exactly, so rounding does not produce a
        // tiny carry-over.
        c.overshoot = std::fabs(d) < 0.00001f ? 0.0f : (d > 0.0f ? d : 0.0f);
        c.flags &= ~MOTCTL_STARTED;
        if (root_pos && root_rot) {
            if (c.overshoot > 0.0f && c.skel) {
                motctl_load_overrides(c);
                // Uses the settings of the last pose pass, because motctl_pose_pass has since
                // cleared some mode bits in `pass`.
                eval_setup(c.saved.mode, c.saved.blend_progress, c.saved.turn_angle, root_bone, turn_bone);
                skel_eval(c.skel, c.play_end);
                motctl_store_overrides(c);
                const int32_t pb = MOTION_POSITION_BONE;
                Vec3 p = {0, 0, 0};
                if (const Mat4* w = skel_bone_world(c.skel, pb)) p = {w->m[3], w->m[7], w->m[11]};
                *root_pos = vec3_sub(p, *root_pos);
                if (turn_bone >= 0 && turn_bone < c.skel->bone_count)
                    *root_rot = vec3_sub(c.skel->bones[size_t(turn_bone)].rot, *root_rot);
                else
                    *root_rot = {0, 0, 0};
            } else {
                *root_pos = {0, 0, 0};
                *root_rot = {0, 0, 0};
            }
        }
    }
    // Has to follow the overshoot calculation above, since motctl_start uses that value to place
    // the new play head.
    if (c.flags & MOTCTL_CHANGE) motctl_start(c);
    if (c.flags & MOTCTL_PLAYING) {
        // The last pose pass belongs to the previous frame's time.
        c.flags &= ~MOTCTL_POSED;
        // The order matters: requests set the time and range that commit_time wraps, a wrap may
        // set STARTED, and head_restart must renew the cursor before events are read from it. The
        // jump flags go last because the event step reads them.
        apply_requests(c);
        commit_time(c);
        if (c.flags & MOTCTL_STARTED) head_restart(c);
        motctl_run_events(c);
        c.flags &= ~(MOTCTL_JUMPED | MOTCTL_JUMP_HELD);
    }
}

// The cursor stays where it stopped, so an event is handled once per run. Reading ends at the
// first event later than t, so the list needs ascending frames.
void motctl_run_events(MotionControl& c) {
    if (!c.cursor.valid()) return;
    const float t = (c.flags & MOTCTL_LEAVING) && c.skel ? float(c.skel->end_frame) : c.current;
    const uint32_t jump = c.flags & (MOTCTL_JUMPED | MOTCTL_JUMP_HELD);
    // The frame jumped to: after a normal jump, t already includes one step, which is taken off
    // again.
    const float w = jump == MOTCTL_JUMPED ? t - c.step : t;
    // These results hold for one call, while event_flags, fslot and triplet last until another
    // event or a restart changes them.
    c.op10_value = -1;
    c.op4_first = -1;
    c.op4_second = 0;
    c.op5_first = -1;
    c.op5_second = 0;
    for (int k = 0; k < 4; ++k) {
        c.op6_first[k] = -1;
        c.op6_second[k] = 0;
    }
    c.event_bits = 0;
    for (;;) {
        const int32_t op = c.cursor.word(0);
        const int size = mothead_event_size(op);
        if (op < 0 || op > 25 || size == 0) break;
        const int32_t frame = c.cursor.word(1);
        if (float(frame) > t) break;
        // For a short event these reads run into the next one, or give -1 past the table; the
        // cases below use just the arguments their op's size covers.
        const int32_t a1 = c.cursor.word(2), a2 = c.cursor.word(3), a3 = c.cursor.word(4), a4 = c.cursor.word(5);
        // On a jump, these ops are skipped if their frame is at or before the target. Ops 11 to 23
        // still run, since they set lasting values that must be as if the skipped stretch had been
        // played.
        const bool passable = op <= 10 || op == 24 || op == 25;
        c.cursor.pos += size;
        if (jump && passable && w >= float(frame)) continue;
        c.event_bits |= 1u << op;
        switch (op) {
            case 4: c.op4_first = a1; c.op4_second = a2; break;
            case 5: c.op5_first = a1; c.op5_second = a2; break;
            case 6: c.op6_first[sub_slot(a3)] = a1; c.op6_second[sub_slot(a3)] = a2; break;
            case 10: c.op10_value = a1; break;
            case 11: c.event_flags |= uint32_t(a1); break;
            case 12: c.event_flags &= ~uint32_t(a1); break;
            case 13: c.head_short1 = int16_t(a1); break;
            case 14: c.head_short0 = int16_t(a1); break;
            case 15: c.fslot[sub_slot(a2)] = arg_float(a1); break;
            case 16: c.op16_value = arg_float(a1); break;
            case 17: {
                int32_t* tr = c.triplet[sub_slot(a4)];
                tr[0] = a1;
                tr[1] = a2;
                tr[2] = a3;
                break;
            }
            case 18: c.fslot[5] = arg_float(a1); break;
            case 19: c.fslot[6] = arg_float(a1); break;
            case 20: c.fslot[4] = arg_float(a1); break;
            case 21: c.fslot[7] = arg_float(a1); break;
            case 22: c.fslot[20] = arg_float(a1); break;
            case 23: c.fslot[21] = arg_float(a1); break;
            case 24: c.one_shot = 1; break;
            default: break;
        }
    }
}

// Evaluates at the time motctl_advance committed, so it belongs after it. The mode bits cleared at
// the end act for one pass; the settings used survive in `saved`.
void motctl_pose_pass(int index, int32_t root_bone, int32_t turn_bone) {
    MotionControl* cp = motctl_get(index);
    if (!cp || !(cp->flags & MOTCTL_IN_USE)) return;
    MotionControl& c = *cp;
    motctl_load_overrides(c);
    eval_setup(c.pass.mode, c.pass.blend_progress, c.pass.turn_angle, root_bone, turn_bone);
    skel_eval(c.skel, c.current);
    motctl_store_overrides(c);
    c.flags |= MOTCTL_POSED;
    c.saved = c.pass;
    c.pass.mode &= ~uint32_t(0x1 | EVAL_CAPTURE | EVAL_TURN | EVAL_ROOT_HEIGHT);
}

void motctl_set_skip(int index, int32_t bone) {
    MotionControl* c = motctl_get(index);
    if (!c || !c->skel) return;
    // The top bit switches skipping on and the lower 31 bits hold the bone: bone 5 is stored as
    // 0x80000005. A negative bone clears just the switch.
    if (bone < 0) c->skel->skip &= 0x7fffffffu;
    else c->skel->skip = 0x80000000u | (uint32_t(bone) & 0x7fffffffu);
}

void motctl_set_ik_offset(int index, int slot, const Vec3& v) {
    MotionControl* c = motctl_get(index);
    if (!c || slot < 0 || slot > 5) return;
    // Looks up the bone in the control's current set, so an offset set before a change of set
    // names the old set's bone.
    c->ik[slot] = {2, motion_ik_bone(c->set, slot), v, {0, 0, 0}};
}
