// The walker's motion: over a walk on the virtual clock every planted foot stays on its
// foothold; mode 2 finishes a step only past the settle point; neither progress passes 2.0;
// the eased body progress by table; a route that cannot be evaluated (identity pose, out of
// play, logged once); the route jump (refusals, landing step by skip, the animation's
// length and arc, one stamp per leg, jump windows); part and foot queries; the benchmark.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/log.h"
#include "core/battlesetup.h"
#include "enemy/boss/ene_boss_walker.h"
#include "enemy/ene_data.h"
#include "enemy/ene_manager.h"
#include "base/base_imports.h"
#include "support/scoped_imports.h"

namespace {

// The log hook is a plain function and reaches the test's vector through this pointer. The vector
// is local to one test, so TearDown clears the pointer before a later test could log through it.
std::vector<std::string>* g_lines = nullptr;
bool capture(int, const char* text) {
    if (g_lines) g_lines->push_back(text);
    return true;
}

// A route along +X from 0 to x1 (length 100 frames, divisor 2).
EneRoute line_route(float x1) {
    // The last key sits at 50, which is length over divisor (100 / 2), so the end of the route is
    // reached at x1. Only curve 0 gets keys; the other curves stay at their defaults.
    EneRoute r;
    r.length = 100;
    r.divisor = 2;
    r.has_curves = true;
    r.curves[0].keys = {{0, 0, 0, 0}, {50, x1, 0, 0}};
    return r;
}

// Start and end are route progress, where 0 to 1 covers the route. Leg and section are narrowed to
// eight bits, which is enough for the legs 0 to 3 and sections 0 and 1 used here.
WalkerStep step(float start, float end, int leg, int section, const Vec3& target) {
    WalkerStep s;
    s.start = start, s.end = end;
    s.leg = uint8_t(leg), s.section = uint8_t(section);
    s.target = target;
    return s;
}

// Gives each test a fixed clock, a fixed random table and a quiet log, then builds walkers by
// hand: walk() makes a step list and make() installs it without loading any stamp data. Tests set
// the progress values directly and drive the walker with update(mode, flag, factor).
class Walker : public ::testing::Test {
protected:
    ScopedImports<BaseImports> imports_{base_imports()};
    void SetUp() override {
        // The sound bank is not loaded here: its refusals stay out of the test's output.
        imports_->event_log_write = [](int, const char*) { return true; };
        ene_param_init();
        // One update counts as exactly one frame, which is what lets the jump test compare its
        // loop counts with frame lengths. TearDown sets the override back to 0.
        ene_set_frame_advance_override(1.0f);
        saved = battle_setup().random_values;
        battle_setup().random_values.clear();
        // A repeatable sequence within 0..32767: index 0 gives 13, index 1 gives 7932 and index 5
        // wraps to 6840. The previous table is saved above and put back in TearDown.
        for (int i = 0; i < 3600; ++i) battle_setup().random_values.push_back((i * 7919 + 13) % 32768);
    }
    void TearDown() override {
        ene_set_frame_advance_override(0.0f);
        battle_setup().random_values = saved;
        g_lines = nullptr;
    }
    // A walker on `route` with the given step list (as if loaded).
    void make(ene::EneBossMotionWalker& w, const EneRoute* route, const std::vector<WalkerStep>& steps) {
        w.set_route_data(route, nullptr);
        ene::motion_start(w, 0, 0, 0.0);
        w.setup();
        w.stepper.steps = steps;
        // Count and flag are separate from the vector and must be set together with it.
        w.stepper.step_count = int32_t(steps.size());
        w.stepper.flags |= WALKER_STEPS_LOADED;
    }
    // Feet beside the body: standing steps, then `n` steps in the order L_F, R_B, R_F, L_B,
    // each 0.05 long with gaps of 0.02; steps from `jump_after` on are section 1.
    std::vector<WalkerStep> walk(const EneRoute& r, int n, int jump_after = 1000) {
        // Each pair is the z offset followed by the x offset from the body, which is why the
        // targets below read index 1 for x and index 0 for z.
        static constexpr float kSide[4][2] = {{-40, -25}, {40, 25}, {40, -25}, {-40, 25}};
        std::vector<WalkerStep> list;
        // The standing steps run from -1 to 0, so every leg already has a step, and with it a
        // foothold, at progress 0. They take list indices 0 to 3.
        for (int k = 0; k < 4; ++k) list.push_back(step(-1, 0, k, 0, {kSide[k][1], 0, kSide[k][0]}));
        for (int i = 0; i < n; ++i) {
            // Walking step i lands at list index i + 4. For i = 1 that is index 5, from 0.09 to
            // 0.14; for i = 6 it is index 10, from 0.44 to 0.49.
            const float a = 0.02f + 0.07f * float(i), b = a + 0.05f;
            Mat4 m;
            // The foothold is placed around the body's position at the end of the step, not at its
            // start, so the foot comes down beside where the route has got to by then. Elements 3
            // and 11 are the matrix's x and z translation.
            ene_route_matrix_flipped(&r, b, &m);
            const int k = i % 4;
            list.push_back(step(a, b, k, i >= jump_after ? 1 : 0, {m.m[3] + kSide[k][1], 0, m.m[11] + kSide[k][0]}));
        }
        return list;
    }
    std::vector<int32_t> saved;
};

float dist(const Vec3& a, const Vec3& b) {
    const Vec3 d = vec3_sub(a, b);
    return std::sqrt(vec3_dot(d, d));
}

TEST_F(Walker, PlantedFootStaysOnItsFootholdOverAWalk) {
    const EneRoute route = line_route(300);
    ene::EneBossMotionWalker w;
    make(w, &route, walk(route, 12));
    Vec3 last[4];
    bool was_planted[4] = {false, false, false, false};
    int moving_frames[4] = {0, 0, 0, 0};
    float lifted[4] = {0, 0, 0, 0};
    // The last of the twelve steps ends at 0.84, so 0.95 lies past all of them. The frame limit
    // keeps a stuck walker from looping forever, and the check after the loop then reports it.
    for (int f = 0; f < 1500 && w.local_progress < 0.95; ++f) {
        w.update(1, true, 20.0);
        for (int n = 0; n < 4; ++n) {
            const WalkerLeg& leg = w.stepper.legs[n];
            const WalkerStep* s = walker_leg_step_at(float(w.local_progress), w.stepper, n);
            ASSERT_NE(s, nullptr);
            if (leg.state & WALKER_LEG_MOVING) {
                ++moving_frames[n];
                lifted[n] = std::max(lifted[n], leg.foot.y - s->target.y);
                // A step moves the foot on purpose, so the comparison with the previous frame
                // starts afresh after each landing.
                was_planted[n] = false;
                continue;
            }
            // Before the step's end the foot may not have arrived yet, so it is compared with the
            // target only from there on.
            if (w.local_progress >= s->end) {
                EXPECT_LT(dist(leg.foot, s->target), 1e-3f) << "leg " << n << " at " << w.local_progress;
            }
            if (was_planted[n]) {
                // This compares with the frame before and is ten times tighter than the target
                // check, so it catches small slides that would still pass as being on the
                // foothold.
                EXPECT_LT(dist(leg.foot, last[n]), 1e-4f) << "leg " << n << " slid";
            }
            last[n] = leg.foot;
            was_planted[n] = true;
        }
    }
    EXPECT_GE(w.local_progress, 0.95);
    for (int n = 0; n < 4; ++n) {
        EXPECT_GT(moving_frames[n], 20) << n;
        EXPECT_GT(lifted[n], 20.0f) << "a step lifts the foot, leg " << n;
    }
    // After the last route step the body progress is 1, which puts the body at the route's final x
    // of 300.
    EXPECT_NEAR(w.pose.m[3], 300.0f, 1e-2f) << "the body at the route's end after the last step";
}

TEST_F(Walker, Mode2FinishesAStepOnlyPastTheSettlePoint) {
    const EneRoute route = line_route(300);
    ene::EneBossMotionWalker w;
    make(w, &route, walk(route, 4));
    // The second walking step, belonging to leg 1. Its length is 0.05, so the settle point at 80 %
    // is 0.13; the test tries 0.115, which is short of it, and 0.1325, which is past it.
    const WalkerStep s = w.stepper.steps[5];   // 0.09 .. 0.14
    const double len = double(s.end) - double(s.start);
    w.progress = w.local_progress = s.start + 0.5 * len;
    for (int i = 0; i < 10; ++i) w.update(2, true, 1.0);
    EXPECT_DOUBLE_EQ(w.local_progress, s.start + 0.5 * len) << "held at 50 %";
    EXPECT_DOUBLE_EQ(w.progress, w.local_progress);
    EXPECT_FALSE(w.stepper.legs[s.leg].state & WALKER_LEG_MOVING) << "held: not moving";
    w.progress = w.local_progress = s.start + 0.85 * len;
    w.update(2, true, 1.0);
    // One update moves progress straight to the step's end at 0.14, while local_progress only
    // begins to follow.
    EXPECT_FLOAT_EQ(float(w.progress), s.end) << "past 80 %: the step's end";
    EXPECT_GT(w.local_progress, s.start + 0.85 * len);
    // Far more updates than the remaining 0.0075 needs, which shows that the walker stops at 0.14
    // and does not run on into the next step.
    for (int i = 0; i < 2000; ++i) w.update(2, true, 1.0);
    EXPECT_FLOAT_EQ(float(w.local_progress), s.end) << "the step completes and the walker stops there";
    EXPECT_FLOAT_EQ(float(w.progress), s.end);
}

TEST_F(Walker, NeitherProgressPasses2) {
    const EneRoute route = line_route(300);
    struct Case {
        int mode;
        double factor;
    };
    for (const Case c : {Case{1, 1.0}, Case{1, 5000.0}, Case{2, 5000.0}, Case{3, 5000.0}, Case{4, 1.0}, Case{7, 5000.0},
                         Case{0, 1.0}}) {
        ene::EneBossMotionWalker w;
        make(w, &route, walk(route, 4));
        w.progress = w.local_progress = 1.99;
        // Both the jump's end and the received progress lie beyond the limit, so the cap has to
        // hold for values handed in from outside as well as for normal advance. Each case starts
        // from a new walker at 1.99.
        w.jump.end_progress = 3.0f;
        ene::motion_receive_progress(w, 2.5);
        for (int i = 0; i < 20; ++i) w.update(c.mode, true, c.factor);
        EXPECT_LE(w.progress, 2.0) << c.mode << " " << c.factor;
        EXPECT_LE(w.local_progress, 2.0) << c.mode << " " << c.factor;
    }
}

TEST_F(Walker, BodyProgressByTable) {
    ene::EneBossMotionWalker w;
    // The table needs no route or setup, as walker_body_progress reads just the steps. The section
    // changes between the second and third steps, which makes that gap a jump, and the fourth step
    // lies beyond 1, after the route.
    w.stepper.steps = {step(0.1f, 0.2f, 0, 0, {}), step(0.3f, 0.4f, 1, 0, {}), step(0.6f, 0.7f, 2, 1, {}),
                       step(1.2f, 1.3f, 3, 1, {})};
    struct Case {
        double p, body;
        const char* what;
    };
    // At 0.15 the first step is half done, so the body is halfway from 0.1 to the next start at
    // 0.3, giving 0.2. At 0.35 the next step is across a jump, so the body aims for its own step's
    // end and is halfway from 0.3 to 0.4. At 0.65 there is no further route step, so it is halfway
    // from 0.6 to 1, giving 0.8.
    for (const Case c : {Case{0.05, 0.1, "before the first step"}, Case{0.15, 0.2, "mid-step toward the next start"},
                         Case{0.25, 0.3, "between steps of one section: the next start"},
                         Case{0.35, 0.35, "mid-step before a jump: toward its own end"},
                         Case{0.5, 0.4, "right after a jump: the previous step's end"},
                         Case{0.65, 0.8, "the last route step: toward 1"}, Case{0.9, 1.0, "after the route's steps"},
                         Case{1.25, 1.0, "resting steps do not move the body"}}) {
        EXPECT_NEAR(walker_body_progress(w, c.p), c.body, 1e-6) << c.what;
    }
    w.stepper.steps.clear();
    EXPECT_DOUBLE_EQ(walker_body_progress(w, 0.37), 0.37) << "no steps: unchanged";
}

TEST_F(Walker, RouteThatCannotBeEvaluatedStandsAtTheOriginOutOfPlayLoggedOnce) {
    std::vector<std::string> lines;
    g_lines = &lines;
    imports_->event_log_write = capture;
    // The first pass has no route at all and the second has one with a zero divisor. The lines are
    // cleared for each pass because the single message is counted per walker.
    for (const bool broken_divisor : {false, true}) {
        lines.clear();
        EneRoute bad = line_route(300);
        bad.divisor = 0;
        ene::EneBossMotionWalker w;
        make(w, broken_divisor ? &bad : nullptr, {});
        // An area that would contain the origin.
        BossAreaShape& a = w.body_areas[0];
        a.ref.shape_kind = 1;
        a.ref.placed = 1;
        a.ref.size_x = 50;
        mat_identity(a.world);
        mat_identity(a.inverse);
        w.weak_areas[0] = a;
        // Thirty updates meet the same failure, yet one log line is expected.
        for (int i = 0; i < 30; ++i) w.update(1, true, 1.0);
        Mat4 id;
        mat_identity(id);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(w.pose.m[i], id.m[i]) << i;
        EXPECT_TRUE(w.route_broken);
        EXPECT_FALSE(w.hit_test({0, 0, 0})) << "out of the players' way";
        EXPECT_FALSE(w.hit_test_margin({0, 0, 0}, 10));
        EXPECT_EQ(w.weak_area_at({0, 0, 0}), 0);
        int logged = 0;
        for (const std::string& l : lines) logged += l.find("cannot be evaluated") != std::string::npos;
        EXPECT_EQ(logged, 1) << broken_divisor;
        EXPECT_FALSE(w.start_jump(3, 0)) << "no steps: no jump";
    }
}

TEST_F(Walker, RouteJump) {
    EneRoute route = line_route(300);
    route.windows = {{1, 40, 60}};
    ene::EneBossMotionWalker w;
    // Steps 0..5 of section 0 (ends 0.07 .. 0.42), steps 6.. of section 1 (starts 0.44 ..).
    make(w, &route, walk(route, 10, 6));
    // These are list indices, four higher than the walking step numbers: index 5 ends at 0.14, and
    // index 10, the first of section 1, runs from 0.44 to 0.49.
    const auto& st = w.stepper.steps;
    w.progress = w.local_progress = 0.10;   // in step 5 (0.09 .. 0.14)
    ASSERT_EQ(walker_step_at(w.stepper, 0.10f), 5);
    // Skip 0: the last step starting no later than the progress (step 5 itself).
    ASSERT_TRUE(w.start_jump(3.0f, 0.0f));
    EXPECT_EQ(w.jump.start_step, 5);
    EXPECT_EQ(w.jump.end_step, 5);
    EXPECT_FALSE(w.start_jump(3.0f, 500.0f)) << "pending: refused";
    EXPECT_EQ(w.jump.end_step, 5) << "a refusal changes nothing";
    // A positive skip: the last step starting within the skip after step 5's end.
    w.jump = WalkerJump{};
    // Skip is a time and a full route takes 520, so the distance from 0.14 to 0.44 becomes about
    // 156.5. The extra 0.001 keeps rounding from leaving out the step at 0.44; the next one, at
    // 0.51, would need 192.4.
    const float skip_s = float((0.44 - 0.14 + 0.001) * 520.0);
    ASSERT_TRUE(w.start_jump(3.0f, skip_s));
    EXPECT_EQ(w.jump.end_step, 10) << "the step starting at 0.44";
    EXPECT_FLOAT_EQ(w.jump.end_progress, st[10].end);
    // The lead of 3.0 becomes 180 frames at 60 to the unit. The animation's 540 frames are 480 of
    // movement plus a hold of 60.
    EXPECT_EQ(w.jump.lead, 180.0f);
    EXPECT_EQ(w.jump.anim, 540.0f);
    EXPECT_EQ(w.jump.anim_hold, 60.0f);
    EXPECT_EQ(w.jump.anim_length, 480.0f);
    EXPECT_TRUE(w.is_jump_pending());
    // Mode 3: the current step finishes, the lead counts down.
    int pending = 0;
    while (w.is_jump_pending() && pending < 1000) w.update(3, true, 1.0), ++pending;
    EXPECT_EQ(pending, 180);
    EXPECT_FLOAT_EQ(float(w.progress), st[5].end);
    EXPECT_TRUE(w.is_jumping());
    EXPECT_FALSE(w.start_jump(3.0f, 0.0f)) << "running: refused";
    Mat4 E;
    // The pose at the landing step's end is the reference for both the hold count and the arc
    // check further down.
    w.pose_at(E, st[10].end);
    int frames = 0, air = 0, held_at_end = 0;
    while (w.is_jumping() && frames < 2000) {
        w.update(3, true, 1.0);
        ++frames;
        air += w.airborne;
        // Group -1 is the body, which is exposed exactly while the walker is in the air.
        EXPECT_EQ(w.part_group_exposed(-1), w.airborne);
        if (std::fabs(w.pose.m[3] - E.m[3]) < 1e-4f && std::fabs(w.pose.m[7] - E.m[7]) < 1e-4f) ++held_at_end;
    }
    EXPECT_EQ(frames + 1, 540) << "the frame the lead ran out already ran the first";
    // From 0.2 to 0.8 of 480 frames is 288; one frame less is allowed for the boundary.
    EXPECT_GE(air, 287) << "in the air from t = 0.2 to 0.8";
    EXPECT_LE(air, 288);
    EXPECT_GE(held_at_end, 60) << "the hold at t = 1";
    EXPECT_LE(held_at_end, 62);
    // One bit per leg, so 0xF means all four have come down.
    EXPECT_EQ(w.jump.landed_legs, 0xFu) << "every leg stamped";
    EXPECT_TRUE(w.jump.landing_cue_done);
    // Mode 4 lands both progress values.
    w.update(4, true, 1.0);
    EXPECT_FLOAT_EQ(float(w.progress), st[10].end);
    EXPECT_EQ(w.local_progress, w.progress);
    // The end of step 10 belongs to the gap before step 11 in the same section, so the body
    // progress there is step 11's start, 0.51.
    EXPECT_NEAR(walker_body_progress(w, w.local_progress), st[11].start, 1e-6) << "where the landing pose stood";
    // The arc in mid-flight.
    Mat4 S;
    w.pose_at(S, st[5].end);
    // The step indices are set by hand so that a single point of the arc can be checked without
    // running the jump again.
    w.jump.start_step = 5, w.jump.end_step = 10;
    EXPECT_TRUE(walker_jump_animate(w, 0.5f));
    // Up to 0.7 the share of the way covered grows with the square of time: 0.5 * 0.5 / 0.7 is
    // about 0.357. The height follows the same share between the two poses, with 190 added for the
    // arc.
    const float g = 0.7f * (0.5f / 0.7f) * (0.5f / 0.7f);
    EXPECT_NEAR(g, 0.357f, 1e-3f);
    EXPECT_NEAR(w.pose.m[3], S.m[3] + g * (E.m[3] - S.m[3]), 1e-2f);
    EXPECT_NEAR(w.pose.m[7], S.m[7] + g * (E.m[7] - S.m[7]) + 190.0f, 1e-2f);
}

TEST_F(Walker, JumpWindows) {
    EneRoute route = line_route(300);
    route.windows = {{0, 10, 20}, {1, 40, 60}};
    ene::EneBossMotionWalker w;
    // No steps are needed, since the window queries work from the route and progress alone.
    make(w, &route, {});
    struct Case {
        double progress;
        bool in_window;
        float to_window;
    };
    // Windows are in units of route length, so 0.2 is position 20 and the window at 40 is 20 units
    // off, or 20 * 520 / 100 = 104 in time. At 0.55 the position is still within 40..60 and the
    // time is 0, but in_jump_window already answers no. At 0.7 no window is left, which gives -1.
    for (const Case c : {Case{0.2, false, 20.0f * 520.0f / 100.0f}, Case{0.45, true, 0.0f}, Case{0.55, false, 0.0f},
                         Case{0.7, false, -1.0f}}) {
        w.progress = c.progress;
        EXPECT_EQ(w.in_jump_window(), c.in_window) << c.progress;
        EXPECT_NEAR(w.time_to_jump_window(), c.to_window, 1e-3f) << c.progress;
    }
    w.set_route_data(nullptr, nullptr);
    EXPECT_FALSE(w.in_jump_window());
    EXPECT_EQ(w.time_to_jump_window(), -1.0f);
}

TEST_F(Walker, PartsAndFeet) {
    const EneRoute route = line_route(300);
    ene::EneBossMotionWalker w;
    make(w, &route, walk(route, 4));
    // The fourth and last walking step ends at 0.28, so at 0.3 every leg stands on its final
    // foothold.
    w.progress = w.local_progress = 0.3;
    w.update(0, true, 1.0);
    Vec3 p{7, 7, 7};
    EXPECT_EQ(w.foot_position(p, 4, 0), 0.0f);
    EXPECT_EQ(w.foot_position(p, -1, 1), 0.0f);
    EXPECT_EQ(p.x, 7.0f) << "untouched";
    // A last argument of 1 asks for the target of the leg's step, and 0 for where the foot is now.
    // A valid leg returns 10, while a leg outside 0..3 returns 0 and leaves the output alone.
    EXPECT_EQ(w.foot_position(p, 1, 1), 10.0f);
    EXPECT_EQ(dist(p, w.stepper.steps[5].target), 0.0f) << "the target of leg 1's step";
    EXPECT_EQ(w.foot_position(p, 1, 0), 10.0f);
    EXPECT_EQ(dist(p, w.stepper.legs[1].foot), 0.0f);
    BossPartRef r;
    // One part is entered by hand, as no model is loaded to supply any. It makes index 0 valid and
    // index 1 the first one out of range.
    w.stepper.legs[2].part_count = 1;
    w.stepper.legs[2].parts[0].node = 42;
    EXPECT_EQ(w.part_count(2), 1);
    EXPECT_TRUE(w.get_part(r, 2, 0));
    EXPECT_EQ(r.node, 42);
    EXPECT_FALSE(w.get_part(r, 2, 1)) << "index equal to the count";
    EXPECT_FALSE(w.get_part(r, -1, 0)) << "no body parts without a model";
    EXPECT_FALSE(w.get_part(r, 4, 0));
    EXPECT_EQ(w.part_count(4), 0);
    EXPECT_EQ(w.part_group_count(), 4);
    EXPECT_FALSE(w.part_group_exposed(4));
    const std::string text = w.debug_text(true);
    EXPECT_NE(text.find("STAMP     :LOAD"), std::string::npos);
    EXPECT_NE(text.find("LEGS\nBASE X:"), std::string::npos);
}

TEST_F(Walker, BenchmarkUpdateWithFourLegs) {
    const EneRoute route = line_route(300);
    ene::EneBossMotionWalker w;
    make(w, &route, walk(route, 12));
    constexpr int kFrames = 3000;
    const auto t0 = std::chrono::steady_clock::now();
    for (int f = 0; f < kFrames; ++f) w.update(1, true, 10.0);
    const auto t1 = std::chrono::steady_clock::now();
    const double us = std::chrono::duration<double, std::micro>(t1 - t0).count() / kFrames;
    std::printf("walker update, four legs: %.2f us/frame\n", us);
    // The limit is a tenth of a second per frame, loose enough for slow machines, so it catches a
    // runaway update. The printed average is the figure to compare.
    EXPECT_LT(us, 1.0e5);
}

}  // namespace
