// The walker's step list: step counts of route stretches by table, the 28-byte record,
// loading a step set with resting steps from the battle random table (the same on two
// cabinets), the lookups, steps made over navigation cells (every foot on a cell centre in
// reach, outside the body's box), a failed foothold search marked, and the floor test.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/battlesetup.h"
#include "enemy/boss/ene_walker_steps.h"
#include "enemy/ene_data.h"

namespace {

// A route along +X from x0 to x1 at height y, turning `turn` degrees about Y on the way.
EneRoute line_route(float x1, float y = 0, float turn = 0) {
    EneRoute r;
    r.length = 100;
    r.divisor = 2;
    r.has_curves = true;
    r.curves[0].keys = {{0, 0, 0, 0}, {50, x1, 0, 0}};
    r.curves[1].keys = {{0, y, 0, 0}};
    r.curves[4].keys = {{0, 0, 0, 0}, {50, turn, 0, 0}};
    return r;
}

WalkerStep step(float start, float end, int leg, int section = 0) {
    WalkerStep s;
    s.start = start, s.end = end;
    s.leg = uint8_t(leg), s.section = uint8_t(section);
    s.target = {float(leg), 0, start};
    return s;
}

EneStepSet set_of(const std::vector<WalkerStep>& steps) {
    EneStepSet set;
    for (const WalkerStep& s : steps) {
        std::array<uint8_t, ENE_WALKER_STEP_SIZE> rec{};
        walker_step_write(s, rec.data());
        set.steps.push_back(rec);
    }
    return set;
}

class GridCells : public WalkerCells {
public:
    std::vector<WalkerCell> cells;
    GridCells(float x0, float x1, float z0, float z1, float spacing) {
        cells.push_back(WalkerCell{});   // index 0 stands for none
        for (float x = x0; x <= x1; x += spacing)
            for (float z = z0; z <= z1; z += spacing) cells.push_back(WalkerCell{0, 3.4028235e38f, {x, 0, z}});
    }
    int count() override { return int(cells.size()); }
    bool cell(int i, WalkerCell& out) override {
        if (i < 0 || i >= count()) return false;
        out = cells[size_t(i)];
        return true;
    }
};

class WalkerSteps : public ::testing::Test {
protected:
    void SetUp() override {
        ene_param_init();
        saved = battle_setup().random_values;
        battle_setup().random_values.clear();
        for (int i = 0; i < 3600; ++i) battle_setup().random_values.push_back((i * 7919 + 13) % 32768);
    }
    void TearDown() override { battle_setup().random_values = saved; }
    // Four legs at the body's corners, hips 40 above the feet's ground.
    static void legs(WalkerStepper& w) {
        const float sx[4] = {-15, 15, 15, -15}, sz[4] = {-15, 15, -15, 15};   // L_F, R_B, R_F, L_B
        for (int k = 0; k < 4; ++k) {
            WalkerLeg& l = w.legs[k];
            l.hip = {sx[k], 0, sz[k]};
            l.rest_offset = {sx[k] * 0.5f, -38, 0};
            l.thigh_length = l.shin_length = 30;
            l.ankle_height = 2;
            l.bend_limit = 3.0f;
        }
        w.box_min_x = w.box_min_z = -8;
        w.box_max_x = w.box_max_z = 8;
        w.turn_limit = -4;   // no turn test here
        w.step_height = 10;
        w.stride = 5;   // the feet reach across three steps of the body
    }
    std::vector<int32_t> saved;
};

TEST_F(WalkerSteps, StepCountOfAStretchByTable) {
    struct Case {
        float length, turn;
        int count;
    };
    const Case cases[] = {{40, 0, 5}, {8, 0, 4}, {0, 90, 9}, {79, 0, 10}};
    for (const Case& c : cases) {
        const EneRoute r = line_route(c.length, 0, c.turn);
        WalkerStepper w;
        w.route = &r;
        w.stride = 7.9f;
        EXPECT_EQ(walker_route_step_count(w, 0, 1), c.count) << c.length << " " << c.turn;
    }
}

TEST_F(WalkerSteps, RecordRoundTripAndRefusals) {
    WalkerStep s = step(0.25f, 0.5f, 2, 3);
    s.target = {1.5f, -2, 3e4f};
    s.yaw = -1.25f;
    uint8_t rec[WALKER_STEP_BYTES];
    walker_step_write(s, rec);
    EXPECT_EQ(rec[8], 2);
    EXPECT_EQ(rec[9], 3);
    WalkerStep r;
    ASSERT_TRUE(walker_step_read(rec, sizeof rec, r));
    EXPECT_EQ(r.start, 0.25f);
    EXPECT_EQ(r.target.z, 3e4f);
    EXPECT_EQ(r.yaw, -1.25f);
    EXPECT_FALSE(walker_step_read(rec, 27, r)) << "short";
    rec[8] = 4;
    EXPECT_FALSE(walker_step_read(rec, sizeof rec, r)) << "leg beyond 3";
    s.yaw = NAN;
    walker_step_write(s, rec);
    EXPECT_FALSE(walker_step_read(rec, sizeof rec, r)) << "not finite";
}

TEST_F(WalkerSteps, LoadedSetEndsWithTheSameRestingStepsOnEveryCabinet) {
    const EneRoute route = line_route(100);
    const EneStepSet set = set_of({step(0, 0.1f, 0), step(0.1f, 0.2f, 1), step(0.2f, 0.3f, 2, 1), step(1, 1, 0),
                                   step(1, 1, 3)});
    WalkerStepper a, b;
    a.route = b.route = &route;
    ASSERT_TRUE(walker_load_steps(a, &set));
    ASSERT_TRUE(walker_load_steps(b, &set));
    EXPECT_TRUE(a.flags & WALKER_STEPS_LOADED);
    ASSERT_GT(a.step_count, 3);
    ASSERT_EQ(a.step_count, b.step_count);
    for (int i = 0; i < a.step_count; ++i) {
        const WalkerStep &x = a.steps[size_t(i)], &y = b.steps[size_t(i)];
        EXPECT_EQ(x.start, y.start);
        EXPECT_EQ(x.leg, y.leg);
        if (i >= 3) {
            EXPECT_GE(x.start, 1.0f + 20.0f / 600.0f) << "a gap of 20 route seconds or more";
            EXPECT_EQ(x.section, 1) << "the section of the last route step";
            EXPECT_TRUE(x.leg == 0 || x.leg == 3);
            EXPECT_GE(x.start, a.steps[size_t(i - 1)].end) << "one foot at a time";
        }
    }
    // About 200 route seconds of shuffling: gap 20 and move 6 seconds a step.
    EXPECT_NEAR(a.step_count - 3, int(200.0f / 26.0f), 1);
    EXPECT_FALSE(walker_load_steps(a, &set)) << "already has steps";
    WalkerStepper none;
    EXPECT_FALSE(walker_load_steps(none, &set)) << "no route";
    // Only resting records: no route step, so no resting steps either.
    const EneStepSet rest = set_of({step(1, 1, 0), step(1.5f, 1.6f, 1)});
    WalkerStepper c;
    c.route = &route;
    ASSERT_TRUE(walker_load_steps(c, &rest));
    EXPECT_EQ(c.step_count, 0);
}

TEST_F(WalkerSteps, Lookups) {
    WalkerStepper w;
    w.steps = {step(0.1f, 0.2f, 0), step(0.2f, 0.3f, 1), step(0.3f, 0.4f, 0), step(0.5f, 0.6f, 1),
               step(0.6f, 0.7f, 0, 1)};
    EXPECT_EQ(walker_step_at(w, 0.05f), -1);
    EXPECT_EQ(walker_step_at(w, 0.2f), 1) << "exactly at a start";
    EXPECT_EQ(walker_step_at(w, 0.45f), 2);
    EXPECT_EQ(walker_step_at(w, 5.0f), 4);
    EXPECT_EQ(walker_leg_step_at(0.15f, w, 0), &w.steps[0]) << "moving";
    EXPECT_EQ(walker_leg_step_at(0.45f, w, 0), &w.steps[2]) << "a pause: the last completed step";
    EXPECT_EQ(walker_leg_step_at(0.15f, w, 1), nullptr) << "not yet stepped";
    EXPECT_EQ(walker_leg_step_at(0.15f, w, 2), nullptr);
    EXPECT_EQ(walker_prev_leg_step(w, &w.steps[2]), &w.steps[0]);
    EXPECT_EQ(walker_prev_leg_step(w, &w.steps[0]), nullptr);
    EXPECT_EQ(walker_prev_leg_step(w, &w.steps[4]), nullptr) << "another section";
    WalkerStep outside;
    EXPECT_EQ(walker_prev_leg_step(w, &outside), nullptr);
}

TEST_F(WalkerSteps, MadeOverCellsEveryFootOnAFootholdInReach) {
    const EneRoute route = line_route(200, 40);
    WalkerStepper w;
    w.route = &route;
    legs(w);
    GridCells cells(-60, 260, -60, 60, 5);
    walker_make_if_needed(w, &cells);
    ASSERT_GT(w.step_count, 8);
    EXPECT_FALSE(w.flags & WALKER_FOOT_ERROR);
    EXPECT_FALSE(w.flags & WALKER_STEPS_LOADED);
    int route_steps = 0;
    for (const WalkerStep& s : w.steps) {
        // On a cell centre of the grid.
        EXPECT_EQ(s.target.y, 0.0f);
        EXPECT_NEAR(std::remainder(s.target.x, 5.0f), 0.0f, 1e-3f);
        EXPECT_NEAR(std::remainder(s.target.z, 5.0f), 0.0f, 1e-3f);
        if (s.start >= 1.0f) continue;
        ++route_steps;
        // Within the leg's reach of the hip at the step's end, outside the body's box.
        Mat4 body;
        ASSERT_TRUE(ene_route_matrix_flipped(&route, std::max(0.0f, s.end), &body));
        Vec3 hip;
        walker_hip_world(w.legs[s.leg], hip, body);
        const Vec3 d = vec3_sub(s.target, hip);
        EXPECT_LE(std::sqrt(vec3_dot(d, d)), 60.0f + 1e-3f);
    }
    // Four standing steps, then the legs in the order L_F, R_B, R_F, L_B.
    ASSERT_GE(route_steps, 8);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(w.steps[size_t(k)].start, -1.0f);
    for (int d = 0; d < 4; ++d) EXPECT_EQ(w.steps[size_t(4 + d)].leg, d % 4);
    // Made once: a second call keeps the list.
    const int n = w.step_count;
    walker_make_if_needed(w, &cells);
    EXPECT_EQ(w.step_count, n);
}

TEST_F(WalkerSteps, FailedFootholdSearchIsMarkedWithItsProgress) {
    const EneRoute route = line_route(200, 40);
    WalkerStepper w;
    w.route = &route;
    legs(w);
    GridCells cells(1000, 1000, 1000, 1000, 5);   // one cell, far out of reach
    Vec3 in{0, 0, 0}, out;
    EXPECT_FALSE(walker_foot_search(w, &cells, in, out, 0, 0.25f, 0.3f, nullptr, nullptr));
    EXPECT_TRUE(w.flags & WALKER_FOOT_ERROR);
    EXPECT_FLOAT_EQ(w.error_progress, 0.25f);
    EXPECT_EQ(out.x, in.x) << "the rest-foot point stands";
    // A cell that may not carry a foot is never taken.
    WalkerCell c{1u << 14, 3.4028235e38f, {0, 0, 0}};
    EXPECT_FALSE(walker_cell_may_carry(c));
    c.flags = 1u << 15;
    c.value = 0;
    EXPECT_TRUE(walker_cell_may_carry(c));
    c.flags = 1u << 10;
    EXPECT_FALSE(walker_cell_may_carry(c));
    c.flags = 0;
    EXPECT_FALSE(walker_cell_may_carry(c)) << "a set value";
}

TEST_F(WalkerSteps, FloorTrianglesAndSegments) {
    WalkerStepper w;
    walker_build_floor(w, {0, 0, 0, 0, 0, 10, 10, 0, 0, 1, 2});   // one triangle and a stray tail
    ASSERT_EQ(w.floor_count, 1);
    const WalkerFloorTri& t = w.floor[0];
    EXPECT_NEAR(std::fabs(t.normal.y), 1.0f, 1e-6f);
    struct Case {
        Vec3 p, v;
        bool hits;
    };
    const Case cases[] = {
        {{2, 5, 2}, {0, -10, 0}, true},      // straight down through it
        {{2, 5, 2}, {0, -4, 0}, false},      // stops above
        {{9, 5, 9}, {0, -10, 0}, false},     // beside the hypotenuse
        {{2, 5, 2}, {5, 0, 0}, false},       // parallel
    };
    for (const Case& c : cases) EXPECT_EQ(segment_hits_triangle(c.p, c.v, t), c.hits) << c.p.x << " " << c.v.y;
    walker_build_floor(w, {1, 2, 3});
    EXPECT_EQ(w.floor_count, 0) << "below nine floats: no floor";
}

}  // namespace
