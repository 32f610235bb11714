// The dynamic collision world: segment tests per shape kind, nearest hits over bodies,
// the one-query settings (flags, ignore list) and their reset, mesh shapes over field
// bodies, sphere pushes and touches, swept boxes, tags and the no-world answers.
#include "model/colworld.h"

#include <cmath>
#include <cstring>
#include <random>

#include "fake_camera.h"
#include "support/fldcol_fixture.h"

namespace {

class ColWorldTest : public FldFixture {
protected:
    ColWorld world;
    std::vector<ColBody*> bodies;
    void SetUp() override {
        FldFixture::SetUp();
        colworld_attach(&world);
    }
    void TearDown() override {
        for (ColBody*& b : bodies) colbody_destroy(&b);
        colworld_attach(nullptr);
        FldFixture::TearDown();
    }
    ColBody** slot() {
        bodies.push_back(nullptr);
        return &bodies.back();
    }
    static ColSegment seg(Vec3 a, Vec3 b) { return {a, 0.0f, b}; }
};

TEST_F(ColWorldTest, SegmentsPerShapeKind) {
    bodies.reserve(16);
    ColBody** sphere = slot();
    ASSERT_TRUE(colbody_create(sphere, 0, 0, 0, 1, 1, nullptr));
    ColBody** outer = slot();
    ASSERT_TRUE(colbody_add_outer_sphere(outer, {10, 0, 0}, 1, 1));
    ColBody** cap = slot();
    ASSERT_TRUE(colbody_add_cap(cap, {20, 0, 0}, 1, {0, 1, 0}, 0.5f, 1));
    ColBody** quad = slot();
    const Vec3 c[4] = {{30, 0, -1}, {30, 0, 1}, {32, 0, 1}, {32, 0, -1}};  // faces up
    ASSERT_TRUE(colbody_add_quad_corners(quad, c, 0, 1));
    ColBody** rect = slot();
    ASSERT_TRUE(colbody_add_rect(rect, 40, 0, -1, 2, 2, 0, 1));
    for (ColBody* b : bodies) colbody_set_transform(nullptr, &b, nullptr, nullptr);
    struct Case {
        const char* what;
        Vec3 a, b;
        int hit;
        Vec3 at;
    } cases[] = {
        {"sphere from outside", {0, 5, 0}, {0, -5, 0}, 1, {0, 1, 0}},
        {"sphere from inside hits at the start", {0, 0.5f, 0}, {0, -5, 0}, 1, {0, 0.5f, 0}},
        {"outer sphere from outside", {10, 5, 0}, {10, -5, 0}, 1, {10, 1, 0}},
        {"outer sphere from inside: no hit", {10, 0.5f, 0}, {10, -5, 0}, 0, {}},
        {"cap on the side facing its axis", {20, 5, 0}, {20, -5, 0}, 1, {20, 1, 0}},
        {"cap from below: facing away", {20, -5, 0}, {20, 5, 0}, 0, {}},
        {"quad from the front", {31, 5, 0}, {31, -5, 0}, 1, {31, 0, 0}},
        {"quad grazed exactly on its edge", {30, 5, 1}, {30, -5, 1}, 1, {30, 0, 1}},
        {"quad from its plane to behind", {31, 0, 0}, {31, -5, 0}, 1, {31, 0, 0}},
        {"quad from behind", {31, -5, 0}, {31, 5, 0}, 0, {}},
        {"rectangle: never by segments", {41, 5, 0}, {41, -5, 0}, 0, {}},
    };
    for (const Case& k : cases) {
        Vec3 out;
        EXPECT_EQ(colquery_line(seg(k.a, k.b), &out), k.hit) << k.what;
        if (!k.hit) continue;
        EXPECT_NEAR(out.x, k.at.x, 1e-4f) << k.what;
        EXPECT_NEAR(out.y, k.at.y, 1e-4f) << k.what;
        EXPECT_NEAR(out.z, k.at.z, 1e-4f) << k.what;
        ColHit h;
        ASSERT_EQ(colquery_get_result(&world, &h), 1);
        EXPECT_NEAR(std::sqrt(h.normal.x * h.normal.x + h.normal.y * h.normal.y + h.normal.z * h.normal.z), 1.0f, 1e-5f);
    }
    // Any-hit: the quad's back face counts.
    EXPECT_TRUE(colquery_line_any(seg({31, -5, 0}, {31, 5, 0})));
    EXPECT_FALSE(colquery_line_any(seg({41, 5, 0}, {41, -5, 0})));
}

TEST_F(ColWorldTest, NearestBodyOwnersAndOneQuerySettings) {
    bodies.reserve(16);
    ColBody** near = slot();
    ColBody** far = slot();
    colbody_create(far, 0, 0, -20, 1, 1, nullptr);
    colbody_create(near, 0, 0, -10, 1, 1, nullptr);
    colbody_set_owner(near, 0x20000001u);
    colbody_set_owner(far, 0x10000002u);
    colbody_set_transform(nullptr, near, nullptr, nullptr);
    colbody_set_transform(nullptr, far, nullptr, nullptr);
    const ColSegment s = seg({0, 0, 0}, {0, 0, -30});
    ColHit h;
    ASSERT_EQ(colquery_line(s, nullptr), 1);
    colquery_get_result_default(&h);
    EXPECT_EQ(h.owner, 0x20000001u);
    EXPECT_NEAR(h.point.z, -9.0f, 1e-5f);
    // Ignored once, then tested again.
    ASSERT_TRUE(colquery_set_ignore(0x20000001u, 0));
    ASSERT_EQ(colquery_line(s, nullptr), 1);
    colquery_get_result_default(&h);
    EXPECT_EQ(h.owner, 0x10000002u);
    ASSERT_EQ(colquery_line(s, nullptr), 1);
    colquery_get_result_default(&h);
    EXPECT_EQ(h.owner, 0x20000001u);
    // A fifth entry and an all-ones value are refused.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(colquery_set_ignore(uint32_t(i), 0));
    EXPECT_FALSE(colquery_set_ignore(9, 0));
    colquery_set_ignore_list(nullptr);
    EXPECT_FALSE(colquery_set_ignore(0xF0000000u, 0));
    // Owner kind mask: only kind 1 (machines).
    colquery_set_default_flags(0, 1u << 1);
    ASSERT_EQ(colquery_line(s, nullptr), 1);
    colquery_get_result_default(&h);
    EXPECT_EQ(h.owner, 0x10000002u);
    // Enemies by their low bits (mode 2): owner kind 11 with low bits 5 is bit 4.
    colbody_set_owner(near, 0xB0000005u);
    colquery_set_ignore(1u << 4, 2);
    ASSERT_EQ(colquery_line(s, nullptr), 1);
    colquery_get_result_default(&h);
    EXPECT_EQ(h.owner, 0x10000002u);
    // A disabled body is skipped by default; flags derive the field categories.
    colbody_set_flags(far, COL_DISABLED);
    EXPECT_EQ(colquery_line(s, nullptr), 1);
    colbody_set_flags(near, COL_DISABLED);
    EXPECT_EQ(colquery_line(s, nullptr), 0);
    EXPECT_EQ(colquery_set_flags(0x10, &world, 0), 0x10u);
    EXPECT_EQ(world.fq.include, 4u);
    EXPECT_EQ(colquery_set_flags(0x40, &world, 0), 2u);
    EXPECT_EQ(world.fq.include, 2u);
}

// Screen rays from the eye through a pixel: the centre ray, the spread circle when it
// misses, and the caller's one-query settings holding for every spread ray.
TEST_F(ColWorldTest, ScreenRaysAndTheirSpread) {
    FakeCamera cam;
    cam.place({0, 0, 0}, 0.0f);  // looks down -Z, focal 400
    ColBody** ball = slot();
    colbody_create(ball, 0, 0, -10, 1, 1, nullptr);
    colbody_set_owner(ball, 0x20000001u);
    colbody_set_transform(nullptr, ball, nullptr, nullptr);
    ColHit h;
    ASSERT_EQ(colquery_screen_ray(0, 0, 30), 1);
    colquery_get_result_default(&h);
    EXPECT_NEAR(h.point.z, -9.0f, 1e-4f);
    EXPECT_EQ(colquery_screen_ray(0, 0, 8), 0);      // ends before the ball
    EXPECT_EQ(colquery_screen_ray(100, 0, 30), 0);   // passes 2.5 units beside it
    struct Case {
        float spread;
        int rays;
        int hit;
    } cases[] = {{100, 4, 1}, {100, 6, 1}, {100, 8, 1}, {100, 5, 0}, {100, 0, 0}, {1e-6f, 4, 0}, {30, 4, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(colquery_screen_ray_spread(100, 0, 30, c.spread, c.rays), c.hit) << c.spread << " " << c.rays;
    ASSERT_TRUE(colquery_set_ignore(0x20000001u, 0));  // holds for the spread rays too
    EXPECT_EQ(colquery_screen_ray_spread(100, 0, 30, 100, 4), 0);
    EXPECT_EQ(colquery_screen_ray_spread(100, 0, 30, 100, 4), 1);  // and is gone afterwards
}

TEST_F(ColWorldTest, MeshShapesOverFieldBodies) {
    ColBody** b = slot();
    // A mesh id of 0 without a slot adds nothing and succeeds.
    ASSERT_TRUE(colbody_add_mesh(nullptr, b, {0, -1, 0, 0, false}));
    EXPECT_EQ(*b, nullptr);
    const ColShapeTag tag = {2, 0, 77, 5, 0, nullptr};
    ASSERT_TRUE(colbody_add_mesh(&tag, b, {0, 2, 0, 0, false}));  // the demo field
    ASSERT_NE(*b, nullptr);
    EXPECT_TRUE((*b)->flags & COL_HAS_MESH);
    const uint32_t fb = (*b)->shapes[0].handle;
    ASSERT_NE(fb, 0u);
    Vec3 out;
    ASSERT_EQ(colquery_line(seg({0, 4, 15}, {30, 4, 15}), &out), 1);
    EXPECT_NEAR(out.x, 10.0f, 1e-4f);
    ColHit h;
    ASSERT_EQ(colquery_get_result(&world, &h), 1);
    EXPECT_EQ(h.hit_id >> 16, fb);
    EXPECT_NEAR(h.normal.x, -1.0f, 1e-5f);
    EXPECT_EQ(h.tag_a, 77u);
    float y;
    ASSERT_EQ(colquery_ground({15, 50, 15}, &y), 1);
    EXPECT_NEAR(y, 8.0f, 1e-4f);
    Vec3 pushed;
    ASSERT_EQ(colquery_sphere_push({9.5f, 4, 15}, &pushed, 1.0f), 1);
    EXPECT_NEAR(pushed.x, 9.0f, 1e-4f);
    // Disabled: invisible to world queries, and its field body hidden from field queries.
    colbody_set_flags(b, COL_DISABLED);
    EXPECT_EQ(colquery_line(seg({0, 4, 15}, {30, 4, 15}), &out), 0);
    EXPECT_EQ(fldcol_ground_height({15, 50, 15}, &y), 0);
    colbody_clear_flags(COL_DISABLED, b);
    EXPECT_EQ(colquery_line(seg({0, 4, 15}, {30, 4, 15}), &out), 1);
    EXPECT_EQ(fldcol_ground_height({15, 50, 15}, &y), 1);
    // Removing by tag kind 2 compares word A only; the field body goes with the shape.
    EXPECT_EQ(colbody_remove_shapes(b, {2, 0, 78, 5, 0, nullptr}), 1);
    EXPECT_EQ((*b)->shapes.size(), 1u);
    EXPECT_EQ(colbody_remove_shapes(b, {2, 0, 77, 999, 0, nullptr}), 1);
    EXPECT_TRUE((*b)->shapes.empty());
    EXPECT_EQ(fldcol_body_by_handle(fb), nullptr);
}

TEST_F(ColWorldTest, TagsOfKindsOneAndThreeCompareBothWords) {
    ColBody** b = slot();
    const ColShapeTag t1 = {1, 0, 4, 5, 0, nullptr};
    colbody_create(b, 0, 0, 0, 1, 1, &t1);
    colbody_remove_shapes(b, {1, 0, 4, 6, 0, nullptr});
    EXPECT_EQ((*b)->shapes.size(), 1u);
    colbody_remove_shapes(b, {1, 1, 4, 5, 0, nullptr});  // other sub-kind
    EXPECT_EQ((*b)->shapes.size(), 1u);
    colbody_remove_shapes(b, {1, 0, 4, 5, 0, nullptr});
    EXPECT_TRUE((*b)->shapes.empty());
}

TEST_F(ColWorldTest, PushesAndTouches) {
    bodies.reserve(16);
    ColBody** sph = slot();
    colbody_create(sph, 0, 0, 0, 1, 1, nullptr);
    ColBody** cyl = slot();
    colbody_add_cylinder(cyl, 10, 0, 0, 2, 0, 1);
    ColBody** floor = slot();
    const Vec3 c[4] = {{28, 0, -2}, {28, 0, 2}, {32, 0, 2}, {32, 0, -2}};
    colbody_add_quad_corners(floor, c, 0, 1);
    ColBody** rect = slot();
    colbody_add_rect(rect, 40, 0, -1, 2, 2, 0, 1);
    for (ColBody* b : bodies) colbody_set_transform(nullptr, &b, nullptr, nullptr);
    struct Case {
        const char* what;
        Vec3 p;
        int hit;
        Vec3 to;
    } cases[] = {
        {"out of a sphere", {1.5f, 0, 0}, 1, {2, 0, 0}},
        {"out of a solid cylinder", {12.5f, 1, 0}, 1, {13, 1, 0}},
        {"below the cylinder's base: untouched", {12.5f, -1, 0}, 0, {12.5f, -1, 0}},
        {"resting on a flat quad: the push is vertical, so nothing moves", {30, 0.5f, 0}, 1, {30, 0.5f, 0}},
    };
    for (const Case& k : cases) {
        Vec3 out;
        EXPECT_EQ(colquery_sphere_test(k.p, &out), k.hit) << k.what;
        EXPECT_NEAR(out.x, k.to.x, 1e-4f) << k.what;
        EXPECT_NEAR(out.y, k.to.y, 1e-4f) << k.what;
        EXPECT_NEAR(out.z, k.to.z, 1e-4f) << k.what;
    }
    // A wall cylinder keeps spheres inside it.
    ColBody** ring = slot();
    colbody_add_cylinder(ring, 20, 0, 0, 5, 0, 1 | COL_CYL_WALL);
    colbody_set_transform(nullptr, ring, nullptr, nullptr);
    Vec3 out;
    EXPECT_EQ(colquery_sphere_test({24.5f, 1, 0}, &out), 1);
    EXPECT_NEAR(out.x, 24.0f, 1e-4f);
    // A rectangle with height band 0 is touched from any height above it.
    EXPECT_EQ(colquery_point_touch({41, 50, 0}), 1);
    EXPECT_EQ(colquery_point_touch({41, -50, 0}), 1);
    EXPECT_EQ(colquery_point_touch({45, 0, 0}), 0);
    EXPECT_EQ(colquery_body_sphere_touch(floor, {31, 0.5f, 0}, 1.0f), 1);
    EXPECT_EQ(colquery_body_sphere_touch(floor, {31, 1.5f, 0}, 1.0f), 0);
}

TEST_F(ColWorldTest, SweptBoxes) {
    bodies.reserve(16);
    ColBody** sph = slot();
    colbody_create(sph, 10, 0, 0, 1, 1, nullptr);
    ColBody** wall = slot();
    const Vec3 c[4] = {{20, -2, -2}, {20, 2, -2}, {20, 2, 2}, {20, -2, 2}};  // faces -x
    colbody_add_quad_corners(wall, c, 0, 1);
    for (ColBody* b : bodies) colbody_set_transform(nullptr, &b, nullptr, nullptr);
    const ColBoxSweep bx = {{0, 0, 0}, {0.5f, 0.5f, 0.5f}, {30, 0, 0}, {0.5f, 0.5f, 0.5f}};
    Vec3 p;
    ASSERT_EQ(colquery_box_sweep(bx, &p), 1);
    EXPECT_NEAR(p.x, 9.0f, 1e-3f);  // the box's face touches the sphere first
    ColBody* s = *sph;
    colbody_set_flags(&s, COL_DISABLED);
    ASSERT_EQ(colquery_box_sweep(bx, &p), 1);
    EXPECT_NEAR(p.x, 20.0f, 1e-3f);
    EXPECT_EQ(colquery_box_sweep({{0, 5, 0}, {0.5f, 0.5f, 0.5f}, {30, 5, 0}, {0.5f, 0.5f, 0.5f}}, &p), 0);
}

TEST_F(ColWorldTest, RobotGroundProbeFindsVehicleMeshes) {
    // Vehicle parts (class 0x20) under a robot are found; plain spheres are not.
    ColBody** veh = slot();
    ASSERT_TRUE(colbody_add_mesh(nullptr, veh, {0, -1, 2u << 16, 4u << 3, false}));  // category 8
    colbody_set_owner(veh, 0x10000007u);
    colbody_update_shapes(*veh, true);  // a mesh made from a mesh id has masks once refreshed
    ColBody** ball = slot();
    colbody_create(ball, 0, 4, 0, 1, 1, nullptr);
    colbody_set_transform(nullptr, ball, nullptr, nullptr);
    EXPECT_EQ(colquery_robot_ground_mask() & 0xFFFFu, 0x11FAu);
    uint32_t id, owner;
    ASSERT_TRUE(colquery_robot_ground_ray({15, 8, 15}, id, owner));
    EXPECT_EQ(owner, 0x10000007u);
    EXPECT_NE(id, 0u);
    EXPECT_FALSE(colquery_robot_ground_ray({500, 8, 500}, id, owner));
    EXPECT_EQ(owner, 0xFFFFFFFFu);
}

// The grid of bodies answers every query with a box exactly as the walk over all bodies:
// random spheres (a few as wide as much of the field), floor quads, duplicates that tie,
// field meshes linked at the tail and placed; the same queries after bodies move, go and
// come; rays straight down (the robots' ground rays), short and long segments, and rays
// along the cells' edges.
TEST_F(ColWorldTest, GridAndFilterListsAnswerAsTheWalkOverAllBodies) {
    bodies.reserve(400);
    std::mt19937 rng(20261231u);
    auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    // The field meshes first: their parts give the field's box, which the masks divide.
    std::vector<ColBody**> meshes;
    auto mesh = [&](int part) {
        ColBody** b = slot();
        const ColShapeTag tag = {2, 0, uint32_t(bodies.size()), 0, 0, nullptr};
        EXPECT_TRUE(colbody_add_mesh(&tag, b, {0, 2, uint32_t(part), 0, true}));
        meshes.push_back(b);
    };
    mesh(0);
    for (int i = 0; i < 5; ++i) mesh(1);
    auto place = [&](ColBody** b) {
        Mat4 t;
        mat_identity(t);
        t.m[3] = uni(-80, 80), t.m[11] = uni(-80, 80);
        colbody_place_meshes(b, {2, 0, (*b)->shapes[0].tag.a, 0, 0, nullptr}, t);
    };
    for (size_t i = 1; i < meshes.size(); ++i) place(meshes[i]);
    // The slab of x (and z) in the box masks, and the cells' edges: each fourth slab.
    uint64_t m[3];
    fldcol_box_masks({0, 0, 0}, {0, 0, 0}, m);
    ASSERT_NE(m[0], ~0ull) << "the field's box is needed for the masks";
    auto slab_of = [](float x) {
        uint64_t mm[3];
        fldcol_box_masks({x, 0, x}, {x, 0, x}, mm);
        return __builtin_ctzll(mm[0]);
    };
    std::vector<float> edges;
    for (int k = 4; k < 64; k += 4) {
        float lo = -2000, hi = 2000;
        for (int i = 0; i < 60; ++i) {
            const float mid = 0.5f * (lo + hi);
            (slab_of(mid) >= k ? hi : lo) = mid;
        }
        ASSERT_GE(slab_of(hi), k);
        edges.push_back(hi);
    }
    // Owners of three kinds and flags the filter reads, so the query settings below pass
    // some bodies and not others.
    auto sphere = [&](Vec3 c, float r) {
        ColBody** b = slot();
        const uint32_t n = uint32_t(bodies.size());
        colbody_create(b, c.x, c.y, c.z, r, n % 5 == 0 ? 0x21u : 1u, nullptr);
        colbody_set_owner(b, (n % 3 == 0 ? 0x30000000u : n % 3 == 1 ? 0x10000000u : 0x50000000u) | n);
        colbody_set_transform(nullptr, b, nullptr, nullptr);
        return b;
    };
    for (int i = 0; i < 120; ++i) sphere({uni(-120, 120), uni(0, 10), uni(-120, 120)}, i % 20 ? uni(0.5f, 4) : uni(20, 70));
    for (int i = 0; i < 10; ++i) {  // duplicates: the same answer from two bodies
        const ColShape& s = bodies[size_t(i) * 7]->shapes[0];
        sphere({s.data[0], s.data[1], s.data[2]}, s.data[3]);
    }
    for (int i = 0; i < 12; ++i) {
        const float x = uni(-110, 60), z = uni(-110, 60), w = uni(5, 60), y = uni(0, 6);
        const Vec3 c[4] = {{x, y, z}, {x, y, z + w}, {x + w, y, z + w}, {x + w, y, z}};
        ColBody** b = slot();
        colbody_add_quad_corners(b, c, 0, 1);
        colbody_set_transform(nullptr, b, nullptr, nullptr);
    }

    struct Answer {
        int ret;
        Vec3 out;
        const ColBody* body;
        int shape;
        uint32_t id;
        Vec3 point, normal, sweep;
    };
    auto answer = [&](int ret, Vec3 out) {
        return Answer{ret, out, world.hit_body, world.hit_shape, world.hit_id, world.hit_point, world.hit_normal, world.sweep_point};
    };
    int compared = 0, hits = 0;
    // Each query's settings: none, the robot ground probe's, an include and kind mask, and
    // the probe's with an ignore list (four of the large spheres by owner).
    int setting = 0;
    auto settings = [&] {
        if (setting == 1 || setting == 3) colquery_set_robot_ground_probe();
        if (setting == 2) colquery_set_default_flags(0x20, 1u << 3 | 1u << 5);
        if (setting == 3)
            for (uint32_t owner : {0x10000007u, 0x3000001Bu, 0x5000002Fu, 0x10000043u}) colquery_set_ignore(owner, 0);
    };
    // The walk over all bodies against the grid with the lists (each where it is shorter)
    // and against the lists alone.
    auto same = [&](const char* what, const Vec3& a, const Vec3& b, auto query) {
        setting = (compared / 8) % 4;  // each of the eight queries of a segment in turn
        auto run = [&](bool grid, bool lists) {
            colworld_use_grid(grid);
            colworld_use_filter_lists(lists);
            settings();
            return query();
        };
        const Answer w = run(false, false);
        const Answer fast[2] = {run(true, true), run(false, true)};
        colworld_use_grid(true);
        colworld_use_filter_lists(true);
        ++compared;
        hits += w.ret != 0;
        for (const Answer& g : fast) {
            const std::string at = std::string(what) + " (settings " + std::to_string(setting) + ", " +
                                   (&g == fast ? "grid" : "lists") + ") from " + std::to_string(a.x) + "," +
                                   std::to_string(a.y) + "," + std::to_string(a.z) + " to " + std::to_string(b.x) +
                                   "," + std::to_string(b.y) + "," + std::to_string(b.z);
            ASSERT_EQ(g.ret, w.ret) << at;
            ASSERT_EQ(g.body, w.body) << at;
            ASSERT_EQ(g.shape, w.shape) << at;
            ASSERT_EQ(g.id, w.id) << at;
            ASSERT_EQ(std::memcmp(&g.out, &w.out, sizeof(Vec3)), 0) << at;
            ASSERT_EQ(std::memcmp(&g.point, &w.point, sizeof(Vec3)), 0) << at;
            ASSERT_EQ(std::memcmp(&g.normal, &w.normal, sizeof(Vec3)), 0) << at;
            ASSERT_EQ(std::memcmp(&g.sweep, &w.sweep, sizeof(Vec3)), 0) << at;
        }
    };
    auto all_queries = [&](Vec3 a, Vec3 b) {
        const ColSegment sg = {a, 0.0f, b}, thick = {a, 0.7f, b};
        same("line", a, b, [&] { Vec3 o{}; const int r = colquery_line(sg, &o); return answer(r, o); });
        same("any", a, b, [&] { return answer(colquery_line_any(sg) ? 1 : 0, {}); });
        same("box sweep", a, b, [&] {
            Vec3 o{};
            const int r = colquery_box_sweep({a, {0.5f, 0.5f, 0.5f}, b, {0.5f, 0.5f, 0.5f}}, &o);
            return answer(r, o);
        });
        same("thick", a, b, [&] { return answer(colquery_thick_segment(thick), {}); });
        same("swept", a, b, [&] { Vec3 o{}; const int r = colquery_swept_sphere(thick, &o); return answer(r, o); });
        same("ground", a, a, [&] { float y = 0; const int r = colquery_ground(a, &y); return answer(r, {0, y, 0}); });
        same("push", a, a, [&] { Vec3 o{}; const int r = colquery_sphere_push(a, &o, 1.5f); return answer(r, o); });
        same("touch", a, a, [&] { return answer(colquery_sphere_touch(a, 2.0f), {}); });
    };
    auto round = [&] {
        for (int i = 0; i < 150; ++i) {  // straight down, as a robot's ground ray
            const Vec3 p = {uni(-121, 121), uni(1, 12), uni(-121, 121)};
            all_queries(p, {p.x, p.y - 30, p.z});
        }
        for (int i = 0; i < 60; ++i) {  // down from above the large spheres
            const Vec3 p = {uni(-121, 121), uni(60, 90), uni(-121, 121)};
            all_queries(p, {p.x, p.y - 100, p.z});
        }
        for (int i = 0; i < 150; ++i) {  // short segments
            const Vec3 p = {uni(-121, 121), uni(0, 12), uni(-121, 121)};
            all_queries(p, {p.x + uni(-25, 25), p.y + uni(-8, 8), p.z + uni(-25, 25)});
        }
        for (int i = 0; i < 20; ++i)  // across the field
            all_queries({uni(-121, 121), uni(0, 12), -121}, {uni(-121, 121), uni(0, 12), 121});
        for (float e : edges) {  // along the cells' edges, both ways, and down onto them
            const float o = uni(-100, 100);
            all_queries({e, 2, o}, {e, 2, o + 20});
            all_queries({o, 2, e}, {o + 20, 2, e});
            all_queries({e, 9, e}, {e, -3, e});
        }
    };
    round();
    // Bodies move (most a little, within their cells, some across the field), go, and come.
    for (size_t i = 0; i < 130; ++i) {
        if (!bodies[i]) continue;
        const Vec3 d = i % 3 ? Vec3{uni(-2, 2), 0, uni(-2, 2)} : Vec3{uni(-100, 100), uni(-2, 2), uni(-100, 100)};
        colbody_set_transform(&d, &bodies[i], nullptr, nullptr);
    }
    for (size_t i = 0; i < bodies.size(); i += 4)
        if (bodies[i] != *meshes[0]) colbody_destroy(&bodies[i]);
    round();
    // Flags, then owners change after the lists were made: they are made again.
    for (size_t i = 2; i < bodies.size(); i += 5) {
        if (!bodies[i]) continue;
        if (i % 2) colbody_set_flags(&bodies[i], 0x20);
        else colbody_clear_flags(0x20, &bodies[i]);
    }
    for (size_t i = 3; i < bodies.size(); i += 4)
        if (bodies[i]) colbody_set_flags(&bodies[i], COL_DISABLED);
    round();
    for (size_t i = 2; i < bodies.size(); i += 5)
        if (bodies[i]) colbody_set_owner(&bodies[i], (i % 3 == 0 ? 0x50000000u : 0x30000000u) | uint32_t(i));
    for (size_t i = 1; i < meshes.size(); ++i)
        if (*meshes[i]) place(meshes[i]);
    for (int i = 0; i < 40; ++i) sphere({uni(-120, 120), uni(0, 10), uni(-120, 120)}, uni(0.5f, 4));
    mesh(1);
    place(meshes.back());
    round();
    EXPECT_GT(hits, compared / 6) << "the rays should find bodies";
}

TEST(ColWorldAbsent, EveryCallAnswersNothing) {
    colworld_attach(nullptr);
    ColBody* b = nullptr;
    EXPECT_FALSE(colbody_create(&b, 0, 0, 0, 1, 1, nullptr));
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(colquery_line({{0, 0, 0}, 0, {1, 1, 1}}, nullptr), 0);
    EXPECT_FALSE(colquery_set_ignore(1, 0));
    ColHit h;
    EXPECT_EQ(colquery_get_result_default(&h), 0);
}

}  // namespace
