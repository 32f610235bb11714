// The walker's legs: set-up from the model's rest pose, two-bone reach and solve, the
// rest-foot frame, the jump's foot clamp and the step track's lift and swing.
#include "enemy/boss/ene_walker_leg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/quat.h"
#include "enemy/boss/ene_boss_motion.h"
#include "model/scnobj.h"

namespace {

// Works out where a foot belongs during a step and bends the leg's bones to meet that point.
// walker_leg_init must run first, since the rest reads the lengths, hip and nodes it stores in
// WalkerLeg. walker_foot_track yields a foot point from two targets and the body's motion;
// walker_leg_solve turns a foot point into thigh, shin and foot matrices and writes them to the
// model. Foot points lie on the ground, while the bones are solved to the ankle, ankle_height
// above.
constexpr float kPi = 3.14159265f;

Vec3 node_position(uint32_t object, int node) {
    const OsoNode* n = object && node ? oso_get_node_matrix(node, object) : nullptr;
    if (!n) return Vec3{0, 0, 0};
    return Vec3{n->world.m[3], n->world.m[7], n->world.m[11]};
}

float length(const Vec3& v) { return std::sqrt(vec3_dot(v, v)); }

// A frame at `origin` whose local -Z points along `dir` (unit), X kept horizontal.
void frame_along(const Vec3& origin, const Vec3& dir, Mat4& out) {
    Vec3 z = vec3_scale(dir, -1.0f);
    Vec3 x = vec3_cross(Vec3{0, 1, 0}, z);
    if (vec_normalize(x) < 1e-5f) x = Vec3{1, 0, 0};
    const Vec3 y = vec3_cross(z, x);
    mat_identity(out);
    out.m[0] = x.x, out.m[4] = x.y, out.m[8] = x.z;
    out.m[1] = y.x, out.m[5] = y.y, out.m[9] = y.z;
    out.m[2] = z.x, out.m[6] = z.y, out.m[10] = z.z;
    out.m[3] = origin.x, out.m[7] = origin.y, out.m[11] = origin.z;
}

// The direction of `v` with its pitch raised by `bend`, keeping its heading.
Vec3 raise(const Vec3& v, float bend) {
    const float flat = std::sqrt(v.x * v.x + v.z * v.z);
    const float pitch = std::atan2(v.y, flat) + bend;
    Vec3 h = flat > 1e-6f ? Vec3{v.x / flat, 0, v.z / flat} : Vec3{0, 0, -1};
    return Vec3{h.x * std::cos(pitch), std::sin(pitch), h.z * std::cos(pitch)};
}

void write_node(const WalkerLeg& leg, int node, const Mat4& m) {
    if (leg.object && node) oso_set_node_matrix(leg.object, node, m);
}

}  // namespace

void walker_leg_init(WalkerLeg& leg, const char* suffix, const Vec3& rest_offset, const Vec3& foot_offset,
                     uint32_t object) {
    leg.bend = 0;
    leg.loop_cue = nullptr;
    leg.state = 0;
    leg.hip = foot_offset;
    leg.rest_offset = rest_offset;
    leg.thigh_length = 45.45f, leg.shin_length = 43.86f, leg.ankle_height = 35.9f, leg.bend_limit = 1.15f;
    leg.object = object;
    char name[31];
    auto find = [&](const char* fmt) {
        std::snprintf(name, sizeof name, fmt, suffix);
        const int n = object ? oso_find_node_exact(object, name) : 0;
        return n > 0 ? n : 0;
    };
    leg.thigh_node = find("EFC_MOMO_%s");
    leg.shin_node = find("EFC_SUNE_%s");
    leg.foot_node = find("EFC_ASI_%s");
    leg.part_count = 0;
    // Parts found are packed to the front: if 02 is missing, 03 takes index 1, so an index does
    // not tell the number in the name.
    for (int n = 1; n <= 5; ++n) {
        std::snprintf(name, sizeof name, "KILLSC%02d_%s", n, suffix);
        const int node = object ? oso_find_node_exact(object, name) : 0;
        if (node <= 0 || leg.part_count >= 5) continue;
        BossPartRef& r = leg.parts[leg.part_count++];
        ene_part_ref_clear(r);
        r.shape_kind = 3;
        r.object = object;
        r.node = node;
    }
    if (!object) return;   // no model: the defaults stand
    const Vec3 a = node_position(object, leg.thigh_node), b = node_position(object, leg.shin_node),
               c = node_position(object, leg.foot_node);
    // walker_hip_world later puts the hip through a body matrix, so it counts as a body-space
    // point; these world positions fit that only while the model stands unmoved at the origin.
    leg.hip = a;
    leg.thigh_length = length(vec3_sub(b, a));
    leg.shin_length = length(vec3_sub(c, b));
}

// Law of cosines at the hip. With thigh 45.45, shin 43.86 and a distance of 60, the cosine is 3742
// / 5454 = 0.686 and the bend about 0.815.
float walker_leg_reach(const WalkerLeg& leg, const Vec3& hip, float* angles, const Vec3& foot) {
    const Vec3 v = vec3_sub(foot, hip);
    const float d = length(v);
    float a;
    if (d <= 0) a = kPi;
    else if (d >= leg.thigh_length + leg.shin_length) a = 0;
    else {
        const float t = leg.thigh_length, s = leg.shin_length;
        const float c = t > 0 ? (t * t + d * d - s * s) / (2.0f * t * d) : 1.0f;
        // A target nearer than the difference of the two lengths puts the cosine outside -1 to 1;
        // the clamp keeps acos from returning NaN.
        a = std::acos(std::clamp(c, -1.0f, 1.0f));
    }
    if (angles) {
        // The bend is already added, so this is the thigh's pitch, the same sum that raise()
        // forms.
        angles[0] = std::atan2(v.y, std::sqrt(v.x * v.x + v.z * v.z)) + a;
        angles[1] = std::atan2(-v.x, -v.z);
    }
    return a;
}

// Refuses both ends: a bend of 0 means at or past full stretch, and one at bend_limit or more is
// folded too far. The knee is written even when the answer is false.
bool walker_leg_check(const Vec3& hip, const Vec3& foot, const WalkerLeg& leg, Vec3* knee) {
    const float a = walker_leg_reach(leg, hip, nullptr, foot);
    if (knee) *knee = vec3_add(hip, vec3_scale(raise(vec3_sub(foot, hip), a), leg.thigh_length));
    return a > 0 && a < leg.bend_limit;
}

void walker_node_pos(const WalkerLeg& leg, Vec3& out) { out = node_position(leg.object, leg.thigh_node); }

// The thigh node's current position serves as the hip, so the body's pose must reach the model
// before this call. An ankle out of range still gets a pose, with WALKER_LEG_JOINT set to report
// it.
void walker_leg_solve(const Vec3& f, WalkerLeg& leg, float yaw, bool moving) {
    leg.state = moving ? WALKER_LEG_MOVING : 0;
    leg.foot = f;
    const Vec3 k{f.x, f.y + leg.ankle_height, f.z};
    Vec3 h;
    walker_node_pos(leg, h);
    if (!leg.object || !leg.thigh_node) h = leg.hip;   // no model: the set-up hip
    const float a = walker_leg_reach(leg, h, nullptr, k);
    if (!(a > 0 && a < leg.bend_limit)) leg.state |= WALKER_LEG_JOINT;
    leg.bend = a;
    const Vec3 thigh_dir = raise(vec3_sub(k, h), a);
    frame_along(h, thigh_dir, leg.thigh_matrix);
    write_node(leg, leg.thigh_node, leg.thigh_matrix);
    const Vec3 n = vec3_add(h, vec3_scale(thigh_dir, leg.thigh_length));
    Vec3 shin_dir = vec3_sub(k, n);
    if (vec_normalize(shin_dir) < 1e-5f) shin_dir = thigh_dir;
    frame_along(n, shin_dir, leg.shin_matrix);
    write_node(leg, leg.shin_node, leg.shin_matrix);
    // The foot frame takes only the ankle point and the yaw, so it does not tilt with the shin.
    mat_identity(leg.foot_matrix);
    mat_translate(leg.foot_matrix, k.x, k.y, k.z);
    mat_rot_x(leg.foot_matrix, -kPi / 2);
    mat_rot_z(leg.foot_matrix, yaw);
    write_node(leg, leg.foot_node, leg.foot_matrix);
    // Seen from above, knee and ankle lie on opposite sides of the hip: the thigh was raised past
    // the vertical.
    if ((n.z - h.z) * (k.z - h.z) + (n.x - h.x) * (k.x - h.x) < 0) leg.state |= WALKER_LEG_BURIED;
}

void walker_hip_world(const WalkerLeg& leg, Vec3& out, const Mat4& body) { mat_transform_point(body, leg.hip, out); }

void walker_rest_foot_matrix(const Mat4& body, const WalkerLeg& leg, Mat4& out) {
    out = body;
    Vec3 h, r;
    walker_hip_world(leg, h, body);
    mat_transform_dir(body, leg.rest_offset, r);
    out.m[3] = h.x + r.x, out.m[7] = h.y + r.y, out.m[11] = h.z + r.z;
}

void walker_rest_foot_pos(Vec3& out, const WalkerLeg& leg, const Mat4& body) {
    Mat4 m;
    walker_rest_foot_matrix(body, leg, m);
    out = Vec3{m.m[3], m.m[7], m.m[11]};
}

void walker_foot_clamp(const Mat4& body, const Vec3& in, const WalkerLeg& leg, Vec3& out) {
    out = in;
    const float r = 0.9f * (leg.thigh_length + leg.shin_length);
    Vec3 h;
    walker_hip_world(leg, h, body);
    const float dx = in.x - h.x, dz = in.z - h.z, e = std::sqrt(dx * dx + dz * dz);
    if (!(e < r)) return;
    const float y0 = h.y - std::sqrt(r * r - e * e) - leg.ankle_height;
    if (out.y > y0) out.y = y0;
}

bool walker_knee_side(const Vec3& a, const Vec3& b, const Vec3& c) {
    return (a.x - c.x) * (b.x - c.x) + (a.z - c.z) * (b.z - c.z) < 0;
}

bool walker_leg_part(int m, BossPartRef& out, const WalkerLeg& leg) {
    if (m < 0 || m >= leg.part_count) return false;
    out = leg.parts[m];
    return true;
}

float walker_ease(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
}

// With lift 3 and step 45, u = 0.05 gives 0.75, 0.1 to 0.3 holds 3, 0.65 gives 24 and 1 gives 45.
float walker_lift_curve(float u, float lift_height, float step_height) {
    if (u < 0.1f) return (10.0f * u) * (10.0f * u) * lift_height;
    if (u < 0.3f) return lift_height;
    if (u >= 1.0f) return step_height;
    return lift_height + (step_height - lift_height) * walker_ease((u - 0.3f) / 0.7f);
}

void walker_foot_swing(const Vec3& o0, const Vec3& o1, float v, Vec3& out) {
    const float a0 = std::atan2(-o0.x, -o0.z), a1 = std::atan2(-o1.x, -o1.z);
    auto turn = [](const Vec3& p, float ang) {
        const float c = std::cos(ang), s = std::sin(ang);
        // About +Y by `ang` in the heading convention atan2(-x, -z).
        return Vec3{p.x * c - p.z * s, p.y, p.x * s + p.z * c};
    };
    // Both offsets are turned to heading zero, so distance and height blend apart from the
    // heading; a straight blend could drag the foot in under the hip.
    const Vec3 l0 = turn(o0, a0), l1 = turn(o1, a1);
    const float g = walker_ease(v);
    const Vec3 mid{l0.x + (l1.x - l0.x) * g, l0.y + (l1.y - l0.y) * g, l0.z + (l1.z - l0.z) * g};
    // The wrap takes the short way round: from 3.0 to -3.0 is +0.283, not -6.
    const float da = angle_wrap_pi(a1 - a0);
    out = turn(mid, -(a0 + g * da));
}

void walker_foot_track(ene::EneBossMotion& walker, Vec3& foot, float& yaw, const WalkerLeg& leg, float x,
                       const WalkerTrackStep& s, const WalkerTrackStep* prev, const WalkerTrackTuning& t) {
    foot = s.target;
    yaw = s.yaw;
    if (!(x >= 0.0f) || x >= 1.0f || !prev) return;
    if (x < t.lift_part) {
        const float u = t.lift_part > 0 ? x / t.lift_part : 1.0f;
        foot = prev->target;
        foot.y += walker_lift_curve(u, t.lift_height, t.step_height);
        yaw = prev->yaw;
        return;
    }
    if (x - t.lift_part < t.swing_part) {
        const float v = t.swing_part > 0 ? (x - t.lift_part) / t.swing_part : 1.0f;
        const float span = s.end - s.start;
        Mat4 b0, b1;
        mat_identity(b0);
        mat_identity(b1);
        // For a step from 0.10 to 0.20 with parts 0.3 and 0.5, the swing runs from 0.13 to 0.18.
        walker.pose_at(b0, s.start + t.lift_part * span);
        walker.pose_at(b1, s.start + (t.lift_part + t.swing_part) * span);
        Vec3 h0, h1, h;
        walker_hip_world(leg, h0, b0);
        walker_hip_world(leg, h1, b1);
        walker_hip_world(leg, h, walker.pose);
        const Vec3 o0{prev->target.x - h0.x, prev->target.y + t.step_height - h0.y, prev->target.z - h0.z};
        const Vec3 o1{s.target.x - h1.x, s.target.y + t.step_height - h1.y, s.target.z - h1.z};
        Vec3 o;
        walker_foot_swing(o0, o1, v, o);
        // The offset rides on the hip of the current pose, so walker.pose must match x, or the
        // foot jumps where lift turns to swing.
        foot = Vec3{h.x + o.x, h.y + o.y, h.z + o.z};
        yaw = prev->yaw + walker_ease(v) * angle_wrap_pi(s.yaw - prev->yaw);
        return;
    }
    const float d = x - t.lift_part - t.swing_part;
    if (d < t.drop_part) {
        const float w = t.drop_part > 0 ? d / t.drop_part : 1.0f;
        // Cubic fall: halfway through, 0.875 of step_height is still left, and the foot moves
        // fastest as it lands.
        foot.y += (1.0f - w * w * w) * t.step_height;
    }
}
