// The walker's motion: set-up, the per-frame progress rule by mode, the eased body progress,
// the legs' steps and cues, the route jump and its animation, areas and parts.
#include "enemy/boss/ene_boss_walker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ui2d/debug_console.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "base/mtxstack.h"
#include "base/quat.h"
#include "enemy/boss/ene_boss.h"
#include "enemy/ene_data.h"
#include "enemy/ene_manager.h"
#include "model/scnobj.h"

namespace {

constexpr float kFps = 60.0f;
constexpr double kCap = 2.0;
constexpr float kFootRadius = 10.0f;
constexpr const char* kLegSuffix[4] = {"L_F", "R_B", "R_F", "L_B"};

float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// How far x has come through a step, clamped to 0..1: for a step from 0.10 to 0.14, x = 0.13 gives
// 0.75. A step without length gives 0, which also avoids the division by zero.
float step_fraction(const WalkerStep& s, double x) {
    const double len = double(s.end) - double(s.start);
    if (!(len > 0)) return 0.0f;
    return clamp01(float((x - double(s.start)) / len));
}

// Matrices are stored row by row, so the translation sits in elements 3, 7 and 11.
Vec3 position(const Mat4& m) { return Vec3{m.m[3], m.m[7], m.m[11]}; }

// A world point in the frame of a rigid matrix, and back.
Vec3 to_frame(const Mat4& m, const Vec3& p) {
    // Takes off the translation, then multiplies by the transposed rotation. The transpose is the
    // inverse only for a rigid matrix, so a scaled one would give wrong points.
    const Vec3 d{p.x - m.m[3], p.y - m.m[7], p.z - m.m[11]};
    return Vec3{m.m[0] * d.x + m.m[4] * d.y + m.m[8] * d.z, m.m[1] * d.x + m.m[5] * d.y + m.m[9] * d.z,
                m.m[2] * d.x + m.m[6] * d.y + m.m[10] * d.z};
}
Vec3 from_frame(const Mat4& m, const Vec3& p) {
    Vec3 out;
    mat_transform_point(m, p, out);
    return out;
}

// Binds an area to a named node. The shape is cleared first, so a missing object or node leaves
// nothing of an earlier binding behind.
void area(BossAreaShape& a, uint32_t object, const char* node, int kind) {
    ene_area_shape_clear(a);
    const int n = object ? oso_find_node_exact(object, node) : 0;
    if (n <= 0) return;   // no node: an empty area
    a.ref.shape_kind = kind;
    a.ref.object = object;
    a.ref.node = n;
    a.ref.placed = 0;   // the node's scale gives the extents
    ene_area_shape_update(a);
}

// An area left without a node has shape kind 0 and contains no point, whatever the margin.
bool in_area(const BossAreaShape& a, const Vec3& p, float margin) {
    return a.ref.shape_kind != 0 && ene_area_shape_contains(a, p, margin);
}

WalkerTrackStep track(const WalkerStep& s) { return WalkerTrackStep{s.start, s.end, s.target, s.yaw}; }

void foot_impact(const Vec3& p) {
    if (const BossRecord* b = ene_boss()) ene_boss_impact_at(p, *b);
}

}  // namespace

namespace ene {

EneBossMotionWalker::EneBossMotionWalker() = default;

// Keeps the pointers, not copies, so both data sets must outlive their use here. Call it before
// setup(), which loads the step list from step_set.
void EneBossMotionWalker::set_route_data(const EneRoute* r, const EneStepSet* s) {
    route_data = r;
    step_set = s;
    stepper.route = r;
}

// Gives the body's matrix at progress p, passed through the step easing first. On failure the
// caller gets the identity matrix and false. route_broken latches the first failure, so the error
// is logged once instead of every frame; update() then parks the collision and the hit tests
// answer no.
bool EneBossMotionWalker::pose_at(Mat4& out, float p) {
    if (ene_route_matrix_flipped(route_data, float(walker_body_progress(*this, p)), &out)) return true;
    mat_identity(out);
    if (!route_broken) {
        route_broken = true;
        log_print(LOG_SEV_ERROR, "enemy: walker route %d cannot be evaluated; the walker stands at the origin out of play\n",
                  int(route));
    }
    return false;
}

// The order matters: the rate and tuning are set before the stepper copies them, and the steps are
// loaded before the final motion_start, because the starting pose depends on them. A parameter of
// 0 or less keeps the present duration and rate. A duration of 120 gives a rate of 1/120 progress
// per second.
void EneBossMotionWalker::setup() {
    const float d = ene_get_param(102);
    if (d > 0) {
        duration = d;
        progress_rate = 1.0 / double(d);
    }
    jump_frames = float(int(kFps * 9.0f));
    tuning = WalkerTuning{45, 3, 8, 0.34906587f, -30, -60, 30, 100, 0.3f, 0.5f, 0.2f, 0.98f, 0.8f};
    // The stepper holds its own copies of these values, so changing tuning after this point does
    // not reach it.
    stepper.route = route_data;
    stepper.stride = tuning.stride;
    stepper.box_min_x = tuning.box_min_x, stepper.box_min_z = tuning.box_min_z;
    stepper.box_max_x = tuning.box_max_x, stepper.box_max_z = tuning.box_max_z;
    stepper.turn_limit = tuning.turn_limit;
    stepper.step_height = tuning.step_height;
    stepper.progress_rate = progress_rate;
    // Slots L_F, R_B, R_F, L_B: rest-foot offset and hip offset in body space.
    static constexpr float kRest[4][3] = {{-20, 45, -40}, {20, 45, 40}, {20, 45, -40}, {-20, 45, 40}};
    static constexpr float kHip[4][3] = {{-33, 0, -17}, {33, 0, 17}, {33, 0, -17}, {-33, 0, 17}};
    for (int n = 0; n < 4; ++n)
        walker_leg_init(stepper.legs[n], kLegSuffix[n], Vec3{kRest[n][0], kRest[n][1], kRest[n][2]},
                        Vec3{kHip[n][0], kHip[n][1], kHip[n][2]}, object);
    area(body_areas[0], object, "INSY01", 2);
    char name[24];
    for (int i = 0; i < 4; ++i) {
        std::snprintf(name, sizeof name, "INSC%02d", i + 1);
        area(body_areas[1 + i], object, name, 3);
    }
    area(weak_areas[0], object, "F1SC01", 3);
    area(weak_areas[1], object, "F2SC01", 3);
    // Found nodes are packed from index 0 and missing ones are skipped, so an index is not a node
    // number: if only KILLSC02_BODY exists, it becomes part 0.
    body_part_count = 0;
    for (int n = 1; n <= 2; ++n) {
        std::snprintf(name, sizeof name, "KILLSC%02d_BODY", n);
        const int node = object ? oso_find_node_exact(object, name) : 0;
        if (node <= 0) continue;
        BossPartRef& r = body_parts[body_part_count++];
        ene_part_ref_clear(r);
        r.shape_kind = 3;
        r.object = object;
        r.node = node;
    }
    // Without a step set the list stays as it is, and update() makes the steps when it finds the
    // list empty.
    if (step_set) walker_load_steps(stepper, step_set);
    // The pose of the start, now with the step list's easing.
    motion_start(*this, route, object, local_progress);
}

// One frame of the walker. local_progress is where this cabinet shows the walker; progress is the
// shared value, which only a caller with authority sets here. The mode moves local_progress, then
// the pose follows (jump animation or normal walk), then the leg sounds and areas, which need the
// finished pose.
void EneBossMotionWalker::update(int mode, bool authority, double factor) {
    if (stepper.steps.empty()) walker_make_if_needed(stepper, cells);
    const double adv = double(ene_frame_advance());
    // Progress for this frame: with a duration of 120, an advance of 1 and a factor of 1 it is
    // 1/60 * 1/120, about 0.000139.
    const double step = adv / double(kFps) * progress_rate * factor;
    // Taken before any movement, so the leg loop can tell which cue points were crossed in this
    // frame.
    const double before = local_progress;
    bool held = false;
    // Moves forward but treats progress as a ceiling. From 0.499 with a step of 0.002 and progress
    // 0.5 it lands on exactly 0.5 and sets held. If local_progress is already past the ceiling it
    // is pulled back. The pending correction is dropped, since it could push the walker over the
    // ceiling again.
    auto capped_advance = [&] {
        if (local_progress + step >= progress) {
            local_progress = progress;
            held = true;
        } else {
            local_progress += step;
        }
        correction = 0;
        correction_frames = 0;
    };
    switch (mode) {
    case 0: break;
    // Stopping. Past settle_at in the current step, the ceiling moves to the step's end, so the
    // walker finishes that step. Earlier than that progress stays put, and after free walking with
    // authority, where both values are equal, the walker halts at once.
    case 2:
        if (authority) {
            const int i = walker_step_at(stepper, float(local_progress));
            if (i >= 0) {
                const WalkerStep& s = stepper.steps[size_t(i)];
                if (s.end - s.start > 0 && step_fraction(s, local_progress) > tuning.settle_at) progress = s.end;
            }
        }
        capped_advance();
        break;
    // The lead before a jump. While the lead runs, the ceiling is the end of the step in progress,
    // so the walker comes to rest on a finished step.
    case 3:
        if (authority && jump.lead > 0) {
            jump.lead -= float(adv * factor);
            const int i = walker_step_at(stepper, float(local_progress));
            if (i >= 0) progress = stepper.steps[size_t(i)].end;
        }
        capped_advance();
        break;
    // The jump itself. Progress goes straight to the landing point on the first frame; the visible
    // travel comes from walker_jump_animate further down, not from local_progress.
    case 4:
        if (authority) progress = jump.end_progress;
        local_progress = progress;
        correction = 0;
        correction_frames = 0;
        break;
    // Free walking. Without authority progress is left alone, so the cabinet runs on its own clock
    // and relies on the correction below.
    default:
        local_progress += step;
        if (authority) progress = local_progress;
        break;
    }
    // Spreads a correction evenly over its remaining frames. 0.03 over 3 frames adds 0.01 each
    // time: 0.03/3, then 0.02/2, then 0.01/1. The count reaches 0 together with the remainder, so
    // there is no division by zero.
    if (correction_frames > 0) {
        const double share = correction / correction_frames;
        correction -= share;
        --correction_frames;
        local_progress += share;
    }
    local_progress = std::min(local_progress, kCap);
    progress = std::min(progress, kCap);

    motion_advance(*this);
    airborne = false;
    if (route_broken && !collision_parked && object) {
        // Standing at the origin: its body must not block anyone there.
        ene_boss_set_collision_off(object, true);
        collision_parked = true;
    }
    // anim counts down from 540 frames and the last 60 are a hold. At 540 the animation time is 0,
    // at 300 it is (300 - 60) / 480 = 0.5, and from 60 down it stays at 1, the landed pose.
    if (is_jumping()) {
        jump.anim -= float(adv * factor);
        const float l = jump.anim_length > 0 ? clamp01((jump.anim - jump.anim_hold) / jump.anim_length) : 0.0f;
        airborne = walker_jump_animate(*this, 1.0f - l);
    } else {
        motion_apply(*this);
        WalkerTrackTuning tt;
        tt.lift_part = tuning.lift_part, tt.swing_part = tuning.swing_part, tt.drop_part = tuning.drop_part;
        tt.lift_height = tuning.lift_height, tt.step_height = tuning.step_height;
        for (int n = 0; n < 4; ++n) {
            WalkerLeg& leg = stepper.legs[n];
            const WalkerStep* s = walker_leg_step_at(float(local_progress), stepper, n);
            // A leg with no step at this progress is solved with no yaw and not moving, so its
            // moving sound does not carry on.
            if (!s) {
                walker_leg_solve(Vec3{0, 0, 0}, leg, 0.0f, false);
                continue;
            }
            const WalkerStep* p = walker_prev_leg_step(stepper, s);
            section = s->section;
            const float f0 = step_fraction(*s, before), f1 = step_fraction(*s, local_progress);
            const WalkerTrackStep ts = track(*s);
            WalkerTrackStep tp;
            if (p) tp = track(*p);
            Vec3 foot;
            float yaw = 0;
            walker_foot_track(*this, foot, yaw, leg, f1, ts, p ? &tp : nullptr, tt);
            // A leg stopped in mid-step by the ceiling does not count as moving, which lets its
            // loop sound end below.
            const bool moving = f1 > 0 && f1 < 1 && !held;
            const Vec3& at = s->target;
            // Each cue fires on the frame that crosses its point, even if a long frame skips past
            // it, and standing still does not repeat it. With the point at 0.5, a frame from 0.48
            // to 0.52 fires and the next, from 0.52 to 0.56, does not. On entering a step f0 is
            // clamped to 0, so the first cue is not missed.
            if (f0 <= 0 && 0 < f1) ene_boss_cue_at(66725, at, true);
            if (f0 < tuning.lift_part && tuning.lift_part <= f1) ene_boss_cue_at(66723, at, true);
            if (f0 < tuning.settle_at && tuning.settle_at <= f1) ene_boss_cue_at(66726, at, false);
            if (f0 < tuning.stomp_cue_at && tuning.stomp_cue_at <= f1) {
                foot_impact(at);
                ene_boss_cue_at(66727, at, true);
            }
            walker_leg_solve(foot, leg, yaw, moving);
        }
    }
    // Runs for both the walk and the jump, after walker_leg_solve has settled each leg's state for
    // this frame.
    for (WalkerLeg& leg : stepper.legs) {
        if (leg.state & WALKER_LEG_MOVING) ene_boss_cue_keep(leg.loop_cue, 66724, leg.foot);
        else ene_boss_cue_release(&leg.loop_cue);
    }
    // The areas follow model nodes, so they are refreshed after the pose; earlier, hits would be
    // tested against the previous frame. Areas without a node are skipped.
    for (BossAreaShape& a : body_areas)
        if (a.ref.shape_kind) ene_area_shape_update(a);
    for (BossAreaShape& a : weak_areas)
        if (a.ref.shape_kind) ene_area_shape_update(a);
}

// Ends the loop sounds and drops the step list. clear() alone would keep the vector's capacity,
// hence the shrink request. An update() after this would find the list empty and make the steps
// again.
void EneBossMotionWalker::release() {
    for (WalkerLeg& leg : stepper.legs) ene_boss_cue_release(&leg.loop_cue);
    stepper.steps.clear();
    stepper.steps.shrink_to_fit();
    stepper.step_count = 0;
}

std::string EneBossMotionWalker::debug_text(bool legs) const {
    std::string out;
    char line[96];
    // Formats into the shared 96-byte line and appends it; snprintf cuts longer text instead of
    // overrunning the buffer.
    auto add = [&](const char* fmt, auto... v) {
        std::snprintf(line, sizeof line, fmt, v...);
        out += line;
    };
    out += "WALKER\n";
    add("STAMP     :%s ", (stepper.flags & WALKER_STEPS_LOADED) ? "LOAD" : "MAKE");
    if (stepper.flags & WALKER_FOOT_ERROR) add("ERR %f", double(stepper.error_progress));
    out += "\n";
    add("JUMP START:%f(%3d)\n", double(jump.start_progress), int(jump.start_step));
    add("JUMP END  :%f(%3d)\n", double(jump.end_progress), int(jump.end_step));
    add("JUMP SKIP :%f(%.1f)\n", double(jump.skip), double(jump.skip_seconds));
    add("PROGRESS  :%f\n", local_progress);
    add("SECTION   :%d\n", int(section));
    add("CLIP      :%s\n", ene_window_contains(route_data, float(local_progress)) ? "JUMP" : "NONE");
    // time_to_jump_window() is not const although it changes no member, so the cast is needed to
    // call it from here.
    add("ROUTE JUMP:%.1f\n", double(const_cast<EneBossMotionWalker*>(this)->time_to_jump_window()));
    out += "\n";
    if (!legs) return out;
    out += "LEGS\n";
    // Two by two: slot 0 top left, 2 top right, 3 bottom left, 1 bottom right; blocks of 13
    // cells, the next column one cell after.
    auto block = [&](int n, int row) -> std::string {
        const WalkerLeg& l = stepper.legs[n];
        char b[32];
        switch (row) {
        case 0: std::snprintf(b, sizeof b, "BASE X:%.2f", double(l.hip.x)); break;
        case 1: std::snprintf(b, sizeof b, "     Y:%.2f", double(l.hip.y)); break;
        case 2: std::snprintf(b, sizeof b, "     Z:%.2f", double(l.hip.z)); break;
        case 3: std::snprintf(b, sizeof b, "SJ LEN:%.2f", double(l.thigh_length)); break;
        case 4: std::snprintf(b, sizeof b, "JE LEN:%.2f", double(l.shin_length)); break;
        case 5: std::snprintf(b, sizeof b, "J RAD :%.3f", double(l.bend)); break;
        default:
            std::snprintf(b, sizeof b, "STAT  :%s%s%s", (l.state & WALKER_LEG_MOVING) ? "MOVING " : "",
                          (l.state & WALKER_LEG_JOINT) ? "JOINT  " : "", (l.state & WALKER_LEG_BURIED) ? "BURIED " : "");
            break;
        }
        std::string s = b;
        // Pads a short cell so the right-hand column lines up. A longer cell is not cut and pushes
        // its neighbour to the right.
        if (s.size() < 14) s.resize(14, ' ');
        return s;
    };
    static constexpr int kRows[2][2] = {{0, 2}, {3, 1}};
    for (const auto& r : kRows)
        for (int row = 0; row < 7; ++row) {
            std::string s = block(r[0], row) + block(r[1], row);
            while (!s.empty() && s.back() == ' ') s.pop_back();
            out += s + "\n";
        }
    return out;
}

// Prints the text in one go unless it contains an error mark. The mark is followed by a newline in
// debug_text, so the search for the end of the red part finds one.
void EneBossMotionWalker::debug_print() {
    const std::string text = debug_text(true);
    const size_t err = text.find("ERR ");
    if (err == std::string::npos) {
        con_puts(text.c_str());
        return;
    }
    // "ERR" and its progress in red, then the console's colour again.
    const size_t end = text.find('\n', err);
    con_puts(text.substr(0, err).c_str());
    con_set_color(0xFFFF0000u);
    con_puts(text.substr(err, end - err).c_str());
    con_set_color(0xFFFFFFFFu);
    con_puts(text.substr(end).c_str());
}

// Plans a jump: a is the lead in seconds, b the seconds of walking to skip. It refuses while
// another jump is pending or running, or when no step is found. Nothing moves here; update() plays
// the plan in modes 3 and 4.
bool EneBossMotionWalker::start_jump(float a, float b) {
    if (is_jump_pending() || is_jumping()) return false;
    const int i = walker_step_at(stepper, float(local_progress));
    if (i < 0) return false;
    const double d = double(b) * progress_rate;
    const std::vector<WalkerStep>& st = stepper.steps;
    // The skip counts from the end of the current step. If that is 0.20, a b of 12 at a rate of
    // 1/120 adds 0.1, so the landing step is the last one starting at or before 0.30. The search
    // stops at the first later start, so steps must be in order of start. With no skip the limit
    // is progress.
    const double limit = d > 0 ? double(st[size_t(i)].end) + d : progress;
    int j = i;
    for (int k = i + 1; k < int(st.size()) && double(st[size_t(k)].start) <= limit; ++k) j = k;
    jump.start_step = i;
    jump.end_step = j;
    jump.end_progress = st[size_t(j)].end;
    // Whole frames: a lead of 1.5 seconds gives 90.
    jump.lead = jump.lead_reload = float(int(kFps * a));
    jump.anim = jump_frames;
    jump.anim_hold = float(int(kFps));
    jump.anim_length = jump_frames - jump.anim_hold;
    // Must be cleared for each jump, or the sounds and foot impacts of the next one would stay
    // silent.
    jump.landed_legs = 0;
    jump.crouch_cue_done = jump.takeoff_cue_done = jump.landing_cue_done = false;
    jump.start_progress = float(local_progress);
    jump.skip = float(d);
    jump.skip_seconds = b;
    return true;
}

// True only in the first half of a type 1 window, so a jump is not begun near its end. For a route
// of 1000 frames and a window from 100 to 200, progress 0.125 is frame 125 and passes; 0.1875 is
// frame 187, past the middle at 150, and fails. The finite check is needed because clamp lets NaN
// through.
bool EneBossMotionWalker::in_jump_window() {
    if (!route_data || route_data->windows.empty() || !std::isfinite(progress)) return false;
    const int frame = int(double(route_data->length) * std::clamp(progress, -1.0e6, 1.0e6));
    for (const EneRouteWindow& w : route_data->windows)
        if (w.type == 1 && w.first <= frame && frame < w.first + (w.end - w.first) / 2) return true;
    return false;
}

// Seconds until the next type 1 window, 0 inside one, -1 if there is none or it cannot be worked
// out. At 1000 route frames and a rate of 1/100, the walker covers 10 frames a second, so from
// frame 125 a window at 200 is 7.5 seconds away. The first match in list order wins. It still
// gives 0 in a window's second half, where in_jump_window() is already false.
float EneBossMotionWalker::time_to_jump_window() {
    if (!route_data || route_data->windows.empty() || route_data->length == 0 || !(progress_rate > 0) ||
        !std::isfinite(progress))
        return -1.0f;
    const double L = double(route_data->length);
    const int frame = int(std::clamp(progress, -1.0e6, 1.0e6) * L);
    for (const EneRouteWindow& w : route_data->windows) {
        if (w.type != 1 || !(w.end > frame)) continue;
        const double t = double(w.first - frame) / (progress_rate * L);
        return float(std::max(0.0, t));
    }
    return -1.0f;
}

// Returns the area's number counted from 1, with 0 for no hit; where both areas overlap, the first
// wins.
int EneBossMotionWalker::weak_area_at(const Vec3& p) {
    if (route_broken) return 0;
    for (int i = 0; i < 2; ++i)
        if (in_area(weak_areas[i], p, 0.0f)) return i + 1;
    return 0;
}

bool EneBossMotionWalker::hit_test_margin(const Vec3& p, float margin) {
    if (route_broken) return false;   // out of play at the origin
    for (const BossAreaShape& a : body_areas)
        if (in_area(a, p, margin)) return true;
    return false;
}

// A negative n asks about the body, exposed while airborne in a jump; 0..3 asks about a leg,
// exposed while it moves.
bool EneBossMotionWalker::part_group_exposed(int n) {
    if (n > 3) return false;
    if (n < 0) return airborne;
    return (stepper.legs[n].state & WALKER_LEG_MOVING) != 0;
}

// Returns the foot radius on success and 0 on failure, when out is left untouched. With target set
// it reads the step at the shared progress, not at the locally shown one, and gives the place
// where the foot will come down.
float EneBossMotionWalker::foot_position(Vec3& out, int n, int target) {
    if (n > 3 || n < 0) return 0.0f;
    if (target) {
        const WalkerStep* s = walker_leg_step_at(float(progress), stepper, n);
        if (!s) return 0.0f;
        out = s->target;
    } else {
        out = stepper.legs[n].foot;
    }
    return kFootRadius;
}

int EneBossMotionWalker::part_count(int n) {
    if (n > 3) return 0;
    if (n < 0) return body_part_count;
    return stepper.legs[n].part_count;
}

// The bounds check goes through part_count(), so n and m follow the same numbering: negative n for
// the body, 0..3 for a leg.
bool EneBossMotionWalker::get_part(BossPartRef& out, int n, int m) {
    if (n > 3 || m < 0 || m >= part_count(n)) return false;
    if (n < 0) out = body_parts[m];
    else return walker_leg_part(m, out, stepper.legs[n]);
    return true;
}

}  // namespace ene

// Maps step progress to body progress so the body moves while a leg steps and rests in between.
// For a step 0.10 to 0.14 followed in the same section by one starting at 0.16, the body eases
// from 0.10 to 0.16 during the step, then waits at 0.16. Before the first step it stands at that
// step's start. An empty list returns p unchanged.
double walker_body_progress(const ene::EneBossMotionWalker& w, double p) {
    const std::vector<WalkerStep>& st = w.stepper.steps;
    if (st.empty()) return p;
    size_t n = 0;   // the route's steps: those starting before 1
    while (n < st.size() && st[n].start < 1.0f) ++n;
    size_t i = 0;
    while (i < n && !(double(st[i].end) > p)) ++i;
    if (i == n) return 1.0;
    const WalkerStep& cur = st[i];
    const double b = cur.start, c = cur.end;
    if (p < b) {
        // A pause between steps; right after a jump the body stays where it landed.
        if (i > 0 && st[i - 1].section != cur.section) return st[i - 1].end;
        return b;
    }
    // The body's goal for this step is the next step's start, so the pause needs no movement. At a
    // section change it is this step's own end, because the gap beyond is crossed by a jump.
    double e;
    if (i + 1 >= n) e = 1.0;
    else if (st[i + 1].section == cur.section) e = st[i + 1].start;
    else e = c;
    const float f = c > b ? float((p - b) / (c - b)) : 1.0f;
    return b + (e - b) * double(walker_ease(f));
}

// Poses body and legs for jump time t in 0..1 and returns whether the body is in the air. Phases:
// crouch to 0.2, rise to 0.3, travel to 0.7, descent to 0.8, recovery to 1. If a step index is out
// of range, it returns false and leaves the pose as it was.
bool walker_jump_animate(ene::EneBossMotionWalker& w, float t) {
    t = clamp01(t);
    const std::vector<WalkerStep>& st = w.stepper.steps;
    const WalkerJump& j = w.jump;
    if (j.start_step < 0 || j.end_step < 0 || size_t(j.start_step) >= st.size() || size_t(j.end_step) >= st.size())
        return false;
    const float p0 = st[size_t(j.start_step)].end, p1 = st[size_t(j.end_step)].end;
    Mat4 S, E;
    w.pose_at(S, p0);
    w.pose_at(E, p1);
    // m runs from -1 at t = 0.2 to 1 at t = 0.8, giving a height v of -10 at both ends and 190 in
    // the middle. The crouch sinks to -10 at 0.2 and the recovery starts from -10 at 0.8, so the
    // phases join without a jolt; changing one of these numbers means changing the others.
    const float m = 2.0f * (clamp01((t - 0.2f) / 0.6f) - 0.5f);
    const float v = (1.0f - std::fabs(m * m * m)) * 200.0f - 10.0f;
    Mat4 body = S;
    float c = 0, k = 0;
    bool air = false, landing = false;
    if (t < 0.2f) {
        body.m[7] -= 10.0f * 5.0f * t;
        if (!w.jump.crouch_cue_done) {
            w.jump.crouch_cue_done = true;
            ene_boss_cue_at(66820, position(body), false);
        }
    } else if (t < 0.3f) {
        body.m[7] += v;
        air = true;
        if (!w.jump.takeoff_cue_done) {
            w.jump.takeoff_cue_done = true;
            ene_boss_cue_at(66721, position(body), false);
        }
    } else if (t < 0.7f) {
        const float u = (t - 0.3f) * 2.5f;
        // Speeds up, then brakes. Both curves give 0.7 at u = 0.7 with the same slope of 2, so the
        // travel speed does not jump there.
        const float g = u <= 0.7f ? 0.7f * (u / 0.7f) * (u / 0.7f)
                                  : 1.0f - 0.3f * (1.0f - (u - 0.7f) / 0.3f) * (1.0f - (u - 0.7f) / 0.3f);
        mat_lerp(S, E, body, g);
        body.m[7] = S.m[7] + g * (E.m[7] - S.m[7]) + v;
        // c carries the feet from the start stance to the landing stance; k pulls them towards the
        // hanging pose, most strongly halfway, and lets go again by the end of the travel.
        c = walker_ease(u);
        k = walker_ease(u < 0.5f ? 2.0f * u : 2.0f - 2.0f * u);
        air = true;
    } else if (t < 0.8f) {
        body = E;
        body.m[7] += v;
        air = true;
        landing = true;
        c = 1;
    } else if (t < 1.0f) {
        body = E;
        body.m[7] -= 10.0f * (1.0f - 5.0f * (t - 0.8f));
        c = 1;
    } else {
        body = E;
        c = 1;
    }
    w.pose = body;
    // The angles are derived from the new matrix before motion_apply, so both describe the same
    // frame.
    mtx_get_euler_zyx(&w.pose, &w.pose_angles);
    ene::motion_apply(w);
    for (int n = 0; n < 4; ++n) {
        WalkerLeg& leg = w.stepper.legs[n];
        const WalkerStep* s0 = walker_leg_step_at(p0, w.stepper, n);
        const WalkerStep* s1 = walker_leg_step_at(p1, w.stepper, n);
        if (!s0 || !s1) continue;
        Vec3 a, b;
        walker_foot_clamp(S, s0->target, leg, a);
        walker_foot_clamp(E, s1->target, leg, b);
        // Expresses each planted foot relative to its own stance, then moves it along with the
        // current body. The floor on a.y keeps the start foot from sinking into the ground while
        // the body crouches.
        a = from_frame(body, to_frame(S, a));
        b = from_frame(body, to_frame(E, b));
        a.y = std::max(a.y, s0->target.y);
        bool moving = true;
        // The landing foot has reached the ground: hold it at target height and treat it as
        // planted. The landing test below is needed because on level ground this is also true
        // during the crouch. The bit per leg gives one impact per foot, and the body's landing
        // sound plays with the first of them.
        if (b.y < s1->target.y) {
            b.y = s1->target.y;
            moving = false;
            const uint32_t bit = 1u << n;
            if (landing && !(w.jump.landed_legs & bit)) {
                w.jump.landed_legs |= bit;
                foot_impact(b);
                ene_boss_cue_at(66727, b, false);
                if (!w.jump.landing_cue_done) {
                    w.jump.landing_cue_done = true;
                    ene_boss_cue_at(66722, position(body), false);
                }
            }
        }
        Vec3 rest;
        walker_rest_foot_pos(rest, leg, body);
        // The hanging pose: 100 units below the leg's rest position, blended in by k.
        rest.y -= 100.0f;
        const Vec3 carried{a.x + c * (b.x - a.x), a.y + c * (b.y - a.y), a.z + c * (b.z - a.z)};
        const Vec3 foot{(1 - k) * carried.x + k * rest.x, (1 - k) * carried.y + k * rest.y,
                        (1 - k) * carried.z + k * rest.z};
        // Wrapping the difference turns the foot the short way: from 3.0 to -3.0 radians is about
        // +0.28, not -6.0.
        const float yaw = s0->yaw + c * angle_wrap_pi(s1->yaw - s0->yaw);
        walker_leg_solve(foot, leg, yaw, moving);
    }
    return air;
}
