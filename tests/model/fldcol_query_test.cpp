// Field-collision queries against the demo stage (ground at y 0 over +-100, a box
// 10..20 x 0..8 x 10..20, a ramp rising from x -60 to -20 over z 20..40 to height 10),
// with answers worked out by hand, including edges, corners and grazing cases.
#include <cmath>

#include "model/fldcol.h"
#include "support/fldcol_fixture.h"

namespace {

using FldQuery = FldFixture;

TEST_F(FldQuery, VerticalProbes) {
    demo_body();
    struct Case {
        const char* what;
        Vec3 p;
        bool ceiling;
        int hit;
        float y;
    } cases[] = {
        {"open ground", {0, 50, 0}, false, 1, 0.0f},
        {"box top", {15, 50, 15}, false, 1, 8.0f},
        {"box top corner (on two edges)", {10, 50, 10}, false, 1, 8.0f},
        {"ramp middle", {-40, 50, 30}, false, 1, 5.0f},
        {"ramp quarter", {-50, 50, 25}, false, 1, 2.5f},
        {"inside the box: the floor under it", {15, 4, 15}, false, 1, 0.0f},
        {"outside every grid", {500, 50, 500}, false, 0, 0.0f},
        {"below the ground: no floor (one-sided)", {0, -5, 0}, false, 0, 0.0f},
        {"ceiling from inside the box: its top is a back face", {15, 4, 15}, true, 0, 0.0f},
        {"ceiling under the open sky", {0, 1, 0}, true, 0, 0.0f},
        {"ceiling below the box bottom", {15, -1, 15}, true, 1, 0.0f},
    };
    for (const Case& c : cases) {
        float h = -1234.0f;
        const int r = c.ceiling ? fldcol_ceiling_height(c.p, &h) : fldcol_ground_height(c.p, &h);
        EXPECT_EQ(r, c.hit) << c.what;
        if (c.hit) EXPECT_NEAR(h, c.y, 1e-4f) << c.what;
        else EXPECT_EQ(h, -1234.0f) << c.what;
    }
}

TEST_F(FldQuery, Segments) {
    demo_body();
    struct Case {
        const char* what;
        Vec3 a, b;
        int nearest;   // fldcol_segment_query_default
        Vec3 at;
        int blocked;   // fldcol_segment_test_default (both faces)
    } cases[] = {
        {"into the box's -x face", {0, 4, 15}, {30, 4, 15}, 1, {10, 4, 15}, 1},
        {"down onto the box's top corner", {10, 20, 10}, {10, -20, 10}, 1, {10, 8, 10}, 1},
        {"over the box", {0, 10, 15}, {30, 10, 15}, 0, {30, 10, 15}, 0},
        {"ends exactly on the ground: no crossing", {3, 10, 3}, {3, 0, 3}, 0, {3, 0, 3}, 0},
        {"out of the box from inside: back face only", {15, 4, 15}, {30, 4, 15}, 0, {30, 4, 15}, 1},
        {"starts on the ground plane, ends below", {3, 0, 3}, {3, -5, 3}, 1, {3, 0, 3}, 1},
        {"grazes the top edge of the -x face", {0, 8, 15}, {30, 8, 15}, 1, {10, 8, 15}, 1},
        {"onto the ramp", {-40, 20, 30}, {-40, -20, 30}, 1, {-40, 5, 30}, 1},
    };
    for (const Case& c : cases) {
        Vec3 out;
        EXPECT_EQ(fldcol_segment_query_default(c.a, out, c.b), c.nearest) << c.what;
        EXPECT_NEAR(out.x, c.at.x, 1e-4f) << c.what;
        EXPECT_NEAR(out.y, c.at.y, 1e-4f) << c.what;
        EXPECT_NEAR(out.z, c.at.z, 1e-4f) << c.what;
        EXPECT_EQ(fldcol_segment_test_default(c.b, c.a), c.blocked) << c.what;
    }
}

TEST_F(FldQuery, NearestOverBodiesAndHitAccessors) {
    demo_body(0);
    const uint32_t crate = demo_body(1);  // -5..5 x 0..6 x -45..-35
    Vec3 out;
    // Through the crate towards the field: the crate's +z face is nearer.
    ASSERT_EQ(fldcol_segment_query_default({0, 3, 0}, out, {0, 3, -60}), 0);  // crate is category 4
    FldColQuery q;
    fldcol_query_init(q);
    q.include = 2 | 4;
    ASSERT_EQ(fldcol_segment_query({0, 3, -60}, q, out, {0, 3, 0}), 1);
    EXPECT_NEAR(out.z, -35.0f, 1e-4f);
    const uint32_t id = fldcol_query_hit_id(q);
    EXPECT_EQ(id >> 16, crate);
    Vec3 n;
    ASSERT_EQ(fldcol_hit_normal(n, q), 1);
    EXPECT_NEAR(n.z, 1.0f, 1e-6f);
    Vec3 v[4];
    EXPECT_EQ(fldcol_triangle_vertices(id, v), 4);
    for (const Vec3& c : v) EXPECT_NEAR(c.z, -35.0f, 1e-5f);
    EXPECT_EQ(fldcol_hit_mesh_id(id), 2u << 16 | 1u);
    float plane[4];
    ASSERT_EQ(fldcol_hit_plane(q, plane), 1);
    EXPECT_NEAR(plane[3], -35.0f, 1e-5f);
    Vec3 ang;
    ASSERT_EQ(fldcol_triangle_angles(id, ang), 1);
    EXPECT_NEAR(ang.x, 0.0f, 1e-6f);
    EXPECT_NEAR(ang.y, 0.0f, 1e-6f);  // atan2(0, 1)
    // Ids whose polygon or serial do not match are refused.
    EXPECT_EQ(fldcol_triangle_vertices(id | 0xFFFF, v), 0);
    EXPECT_EQ(fldcol_triangle_vertices(id ^ (1u << 26), v), 0);
    EXPECT_EQ(fldcol_hit_mesh_id(0), 0u);
}

TEST_F(FldQuery, SpherePushes) {
    demo_body();
    struct Case {
        const char* what;
        Vec3 c;
        float r;
        bool wall;
        int pushed;
        Vec3 to;
    } cases[] = {
        {"resting into the ground", {0, 0.5f, 0}, 1, false, 1, {0, 1, 0}},
        {"centre on the plane (s = 0)", {0, 0, 0}, 1, false, 1, {0, 1, 0}},
        {"touching at s = r: no push", {0, 1, 0}, 1, false, 0, {0, 1, 0}},
        {"into the box's -x face", {9.5f, 4, 15}, 1, false, 1, {9, 4, 15}},
        {"at the box's top edge: pushed from the edge", {9.8f, 8.3f, 15}, 0.5f, false, 1,
         {10 - 0.2f * 0.5f / std::sqrt(0.13f), 8 + 0.3f * 0.5f / std::sqrt(0.13f), 15}},
        {"wall push on flat ground: horizontal part is zero", {0, 0.5f, 0}, 1, true, 1, {0, 0.5f, 0}},
        {"wall push off the -x face", {9.5f, 4, 15}, 1, true, 1, {9, 4, 15}},
    };
    for (const Case& c : cases) {
        FldColQuery q;
        fldcol_query_init(q);
        Vec3 out;
        const int r = c.wall ? fldcol_wall_push(c.c, q, out, c.r) : fldcol_sphere_query(c.c, q, out, c.r, 0);
        EXPECT_EQ(r, c.pushed) << c.what;
        EXPECT_NEAR(out.x, c.to.x, 1e-4f) << c.what;
        EXPECT_NEAR(out.y, c.to.y, 1e-4f) << c.what;
        EXPECT_NEAR(out.z, c.to.z, 1e-4f) << c.what;
    }
}

TEST_F(FldQuery, SweepsAndHitLists) {
    const uint32_t h = demo_body();
    FldColQuery q;
    fldcol_query_init(q);
    Vec3 out;
    // A sphere of radius 1 moving along +x at y 4 meets the -x face with its centre at x 9.
    ASSERT_EQ(fldcol_body_swept_sphere(out, q, h, {30, 4, 15}, {0, 4, 15}, 1.0f), 1);
    EXPECT_NEAR(out.x, 9.0f, 1e-4f);
    // Passing 0.5 above the top edge with radius 1: an edge contact at the edge (10, 8, z).
    ASSERT_EQ(fldcol_body_swept_sphere(out, q, h, {30, 8.5f, 15}, {0, 8.5f, 15}, 1.0f), 1);
    EXPECT_NEAR(out.x, 10.0f - std::sqrt(0.75f), 1e-3f);
    Vec3 hit;
    ASSERT_EQ(fldcol_hit_world_point(q, hit), 1);
    EXPECT_NEAR(hit.x, 10.0f, 1e-4f);
    EXPECT_NEAR(hit.y, 8.0f, 1e-4f);
    // Sliding along the top and off its -x edge moves towards no face: no contact on that edge.
    EXPECT_EQ(fldcol_body_swept_sphere(out, q, h, {0, 8.5f, 15}, {15, 8.5f, 15}, 1.0f), 0);
    // The thick segment stops where its square first reaches the face.
    ASSERT_EQ(fldcol_thick_segment_query({0, 4, 15}, out, {30, 4, 15}, 1.0f), 1);
    EXPECT_NEAR(out.x, 10.0f, 1e-4f);
    EXPECT_EQ(fldcol_thick_segment_query({0, 20, 15}, out, {30, 20, 15}, 1.0f), 0);
    EXPECT_NEAR(out.x, 30.0f, 1e-6f);
    // Hit lists: a sphere at the box's top corner touches the top and two sides (the
    // ground's tiles below are out of reach), each once.
    uint32_t ids[FLDCOL_HIT_LIST_MAX];
    fldcol_query_init(q);
    EXPECT_EQ(fldcol_sphere_hits(q, {9.9f, 8.1f, 9.9f}, 0.5f, ids, {0, 1, 0}), 3);
    // Directions facing away by more than the limit drop the faces.
    fldcol_query_init(q);
    EXPECT_EQ(fldcol_sphere_hits(q, {9.9f, 8.1f, 9.9f}, 0.5f, ids, {0, -1, 0}), 2);
}

TEST_F(FldQuery, HitListStopsAtThirtyTwo) {
    // 40 tiny ground tiles around one point: only the first 32 distinct ids are kept.
    FldWriteMesh m;
    m.name = "tiles";
    m.cell_size = 0;
    fldw_add_ground(m, -1, -1, 1, 1, 0, 7, 1);  // 49 tiles of ~0.29
    write_slot("test02", {m}, 3);
    ASSERT_EQ(fldcol_slot_load(3), 1);
    fldcol_body_create_part(3, 0, 0xFFFFFFFFu);
    FldColQuery q;
    fldcol_query_init(q);
    uint32_t ids[FLDCOL_HIT_LIST_MAX + 8];
    EXPECT_EQ(fldcol_sphere_hits(q, {0, 0.1f, 0}, 5.0f, ids, {0, 1, 0}), FLDCOL_HIT_LIST_MAX);
    for (int i = 0; i < FLDCOL_HIT_LIST_MAX; ++i)
        for (int j = i + 1; j < FLDCOL_HIT_LIST_MAX; ++j) EXPECT_NE(ids[i], ids[j]);
}

TEST_F(FldQuery, WalkLimitAndDefaultReset) {
    demo_body();
    // A gridded mesh refuses segment walks longer than 4000 units per axis, even across it.
    Vec3 out;
    EXPECT_EQ(fldcol_segment_query_default({0, 4, 15}, out, {5000, 4, 15}), 0);
    EXPECT_EQ(fldcol_segment_query_default({0, 4, 15}, out, {3000, 4, 15}), 1);
    // The default query is reset after use even when a caller changed it.
    FldColQuery& d = fldcol_default_query();
    d.required = 0x8;
    d.examined = 0x8;
    d.skip_owner = 5;
    float h;
    EXPECT_EQ(fldcol_ground_height({0, 5, 0}, &h), 0);  // no polygon has bit 3
    EXPECT_EQ(d.required, 1u);
    EXPECT_EQ(d.examined, 0x40001u);
    EXPECT_EQ(d.skip_owner, 0xFFFFFFFFu);
    EXPECT_EQ(fldcol_ground_height({0, 5, 0}, &h), 1);
}

}  // namespace
