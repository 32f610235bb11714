// The walker's legs: the hip bend by table against hand-computed angles (in reach, at full
// reach, beyond it, at the hip), the joint flag's limits, a solved leg whose bones keep
// their lengths and whose foot sits on the target, the lift curve, the swing around the
// hip, and the jump's foot clamp.
#include <gtest/gtest.h>

#include <cmath>

#include "enemy/boss/ene_walker_leg.h"

namespace {

WalkerLeg leg_at(Vec3 hip) {
    WalkerLeg leg;
    walker_leg_init(leg, "L_F", {0, -80, -20}, hip, 0);
    return leg;
}

float distance(const Vec3& a, const Vec3& b) {
    const Vec3 d = vec3_sub(a, b);
    return std::sqrt(vec3_dot(d, d));
}

// The distance at which the bend is `a` (law of cosines solved for d).
float distance_for_bend(const WalkerLeg& l, float a) {
    const float T = l.thigh_length, S = l.shin_length, c = std::cos(a);
    return T * c + std::sqrt(T * T * c * c - T * T + S * S);
}

TEST(WalkerLeg, ReachByTable) {
    const WalkerLeg l = leg_at({0, 100, 0});
    EXPECT_FLOAT_EQ(l.thigh_length, 45.45f);
    EXPECT_FLOAT_EQ(l.shin_length, 43.86f);
    const float full = l.thigh_length + l.shin_length;
    struct Case {
        float d;
        float bend;
        bool reachable;
    };
    const float T = 45.45f, S = 43.86f;
    const Case cases[] = {
        {60.0f, std::acos((T * T + 3600.0f - S * S) / (2 * T * 60.0f)), true},
        {80.0f, std::acos((T * T + 6400.0f - S * S) / (2 * T * 80.0f)), true},
        {full, 0.0f, false},
        {full + 10.0f, 0.0f, false},
        {0.0f, 3.14159265f, false},
        {distance_for_bend(l, 1.1f), 1.1f, true},
        {distance_for_bend(l, 1.2f), 1.2f, false},
    };
    for (const Case& c : cases) {
        const Vec3 hip{0, 100, 0}, foot{0, 100 - c.d, 0};
        float ang[2];
        EXPECT_NEAR(walker_leg_reach(l, hip, ang, foot), c.bend, 1e-4f) << c.d;
        Vec3 knee;
        EXPECT_EQ(walker_leg_check(hip, foot, l, &knee), c.reachable) << c.d;
        if (c.d > 0) {
            EXPECT_NEAR(ang[0], -1.5707963f + c.bend, 1e-4f) << c.d;   // straight down, raised by the bend
            EXPECT_NEAR(distance(knee, hip), T, 1e-3f) << c.d;
        }
    }
}

TEST(WalkerLeg, SolvedBonesKeepTheirLengths) {
    WalkerLeg l = leg_at({0, 100, 0});
    const Vec3 feet[] = {{30, 0, -20}, {-10, 5, 40}, {0, 20, 0}};
    for (const Vec3& f : feet) {
        walker_leg_solve(f, l, 0.3f, true);
        const Vec3 ankle{f.x, f.y + l.ankle_height, f.z};
        const Vec3 knee{l.shin_matrix.m[3], l.shin_matrix.m[7], l.shin_matrix.m[11]};
        EXPECT_NEAR(distance(knee, l.hip), l.thigh_length, 1e-3f);
        EXPECT_NEAR(distance(knee, ankle), l.shin_length, 1e-2f);
        EXPECT_GT(knee.y, std::min(ankle.y, l.hip.y));   // the knee is raised, not buried below
        EXPECT_NEAR(l.foot_matrix.m[3], ankle.x, 1e-4f);
        EXPECT_NEAR(l.foot_matrix.m[7], ankle.y, 1e-4f);
        EXPECT_TRUE(l.state & WALKER_LEG_MOVING);
        // The shin's -Z axis points from the knee to the ankle.
        Vec3 dir = vec3_sub(ankle, knee);
        vec_normalize(dir);
        EXPECT_NEAR(-l.shin_matrix.m[2], dir.x, 1e-3f);
        EXPECT_NEAR(-l.shin_matrix.m[10], dir.z, 1e-3f);
    }
    // Out of reach: straight toward the foot with the joint flag.
    walker_leg_solve({0, -200, 0}, l, 0, false);
    EXPECT_EQ(l.bend, 0.0f);
    EXPECT_EQ(l.state, WALKER_LEG_JOINT);
}

TEST(WalkerLeg, LiftSwingAndClamp) {
    const float lift = 3.0f, step = 45.0f;
    EXPECT_NEAR(walker_lift_curve(0.05f, lift, step), 0.75f, 1e-5f);
    EXPECT_NEAR(walker_lift_curve(0.2f, lift, step), 3.0f, 1e-5f);
    EXPECT_NEAR(walker_lift_curve(0.65f, lift, step), 24.0f, 1e-4f);
    EXPECT_NEAR(walker_lift_curve(1.0f, lift, step), 45.0f, 1e-5f);
    // The swing starts and ends on its offsets and circles the hip between them.
    const Vec3 o0{50, -10, 0}, o1{0, -10, 50};
    Vec3 p;
    walker_foot_swing(o0, o1, 0.0f, p);
    EXPECT_NEAR(distance(p, o0), 0.0f, 1e-3f);
    walker_foot_swing(o0, o1, 1.0f, p);
    EXPECT_NEAR(distance(p, o1), 0.0f, 1e-3f);
    walker_foot_swing(o0, o1, 0.5f, p);
    EXPECT_NEAR(std::sqrt(p.x * p.x + p.z * p.z), 50.0f, 1e-3f);
    EXPECT_NEAR(p.x, p.z, 1e-3f);
    // A foot near the hip during a jump is lowered to what 0.9 of the reach touches.
    const WalkerLeg l = leg_at({0, 100, 0});
    Mat4 body;
    mat_identity(body);
    const float r = 0.9f * (l.thigh_length + l.shin_length);
    Vec3 out;
    walker_foot_clamp(body, {30, 90, 0}, l, out);
    EXPECT_NEAR(out.y, 100 - std::sqrt(r * r - 900) - l.ankle_height, 1e-3f);
    walker_foot_clamp(body, {30, -500, 0}, l, out);
    EXPECT_EQ(out.y, -500.0f);                 // already lower
    walker_foot_clamp(body, {r + 1, 90, 0}, l, out);
    EXPECT_EQ(out.y, 90.0f);                   // beyond the reach: unchanged
    // Parts: none without a model; outside the range refused.
    BossPartRef ref;
    EXPECT_FALSE(walker_leg_part(0, ref, l));
    EXPECT_TRUE(walker_knee_side({1, 0, 0}, {-1, 0, 0}, {0, 0, 0}));
    EXPECT_FALSE(walker_knee_side({1, 0, 0}, {2, 0, 0}, {0, 0, 0}));
}

}  // namespace

#include "enemy/boss/ene_boss_motion.h"

namespace {

// A walker body that stands at the origin whatever the progress.
class StillBody : public ene::EneBossMotion {
public:
    StillBody() { mat_identity(pose); }
    bool pose_at(Mat4& out, float) override {
        mat_identity(out);
        return true;
    }
    void setup() override {}
    void update(int, bool, double) override {}
    void release() override {}
    void draw() override {}
    void debug_print() override {}
    bool hit_test(const Vec3&) override { return false; }
    bool hit_test_margin(const Vec3&, float) override { return false; }
};

// The foot track by phase: on the target outside the step and at its end, lifted on the
// previous target, swung around the hip, and dropped onto the target.
TEST(WalkerLeg, FootTrackByPhase) {
    StillBody body;
    WalkerLeg leg;
    leg.hip = {0, 100, 0};
    WalkerTrackStep prev, s;
    prev.target = {-50, 0, 0}, prev.yaw = 0.0f;
    s.start = 0, s.end = 1, s.target = {50, 0, 0}, s.yaw = 1.0f;
    const struct {
        float x;
        bool has_prev;
        Vec3 foot;
        float yaw;
    } rows[] = {
        {1.0f, true, {50, 0, 0}, 1.0f},                              // done: on the target
        {-0.1f, true, {50, 0, 0}, 1.0f},                             // not started
        {0.5f, false, {50, 0, 0}, 1.0f},                             // no previous step
        {0.015f, true, {-50, 0.75f, 0}, 0.0f},                       // lift, u = 0.05
        {0.06f, true, {-50, 3, 0}, 0.0f},                            // lift, u = 0.2
        {0.99f, true, {50, 45.0f * (1.0f - 0.857375f), 0}, 1.0f},    // drop, w = 0.95
        {0.3f, true, {-50, 45, 0}, 0.0f},                            // swing start: above the old target
    };
    for (const auto& r : rows) {
        Vec3 foot;
        float yaw = -9;
        walker_foot_track(body, foot, yaw, leg, r.x, s, r.has_prev ? &prev : nullptr);
        EXPECT_NEAR(foot.x, r.foot.x, 1e-3f) << r.x;
        EXPECT_NEAR(foot.y, r.foot.y, 1e-3f) << r.x;
        EXPECT_NEAR(foot.z, r.foot.z, 1e-3f) << r.x;
        EXPECT_NEAR(yaw, r.yaw, 1e-5f) << r.x;
    }
    // Mid-swing the foot circles around the hip: it keeps its distance from the hip's
    // vertical axis rather than cutting across under it.
    Vec3 mid;
    float yaw;
    walker_foot_track(body, mid, yaw, leg, 0.55f, s, &prev);
    EXPECT_NEAR(std::hypot(mid.x, mid.z), 50.0f, 1e-2f);
    EXPECT_NEAR(mid.y, 45.0f, 1e-3f);
    EXPECT_NEAR(yaw, 0.5f, 1e-5f);
}

}  // namespace
