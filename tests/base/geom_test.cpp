// Geometric queries and screen projection.
#include <gtest/gtest.h>

#include <cmath>

#include "base/geom.h"
#include "base/base_imports.h"
#include "base/geom_project.h"
#include "fake_camera.h"

namespace {

// Checks geometric queries and camera projection against values worked out by hand. Most tests
// walk a table of named cases and compare points through expect_vec_near, where a tolerance of 0
// demands an exact result. Output points are often preset to 42 so that a hit which writes nothing
// is noticed. The projection tests place a FakeCamera and follow points from world to view, screen
// and pixel and back. The last test needs the default camera import in place, so no fake camera
// may remain installed when it runs.
void expect_vec_near(const Vec3& a, const Vec3& b, float eps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// SweptSphere keeps the radius between the two end points, so the arguments are reordered here.
SweptSphere swept(const Vec3& s, const Vec3& e, float r) { return {s.x, s.y, s.z, r, e.x, e.y, e.z}; }

}  // namespace

TEST(GeomLines, ClosestPointsAndPlanes) {
    // line_t is unclamped and seg_t is held to 0..1, both as fractions of AB rather than
    // distances. For A at 0, B at x = 1 and P at x = 3, the line gives 3 and the segment stops at
    // 1.
    struct Case { Vec3 a, b, p; float line_t; Vec3 line_pt; float seg_t; Vec3 seg_pt; };
    const Case cases[] = {
        {{1, 1, 1}, {1, 1, 1}, {5, 5, 5}, 0.0f, {1, 1, 1}, 0.0f, {1, 1, 1}},   // A = B
        {{0, 0, 0}, {1, 0, 0}, {3, 1, 0}, 3.0f, {3, 0, 0}, 1.0f, {1, 0, 0}},   // beyond B
        {{0, 0, 0}, {1, 0, 0}, {-2, 1, 0}, -2.0f, {-2, 0, 0}, 0.0f, {0, 0, 0}},  // before A
        {{0, 0, 0}, {2, 0, 0}, {1, 2, 0}, 0.5f, {1, 0, 0}, 0.5f, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        Vec3 out;
        // Both calls share out, so each result is checked before the next call overwrites it.
        EXPECT_FLOAT_EQ(closest_point_on_line(c.a, c.b, c.p, out), c.line_t);
        expect_vec_near(out, c.line_pt, 1e-6f);
        EXPECT_FLOAT_EQ(closest_point_on_segment(c.a, c.b, c.p, out), c.seg_t);
        expect_vec_near(out, c.seg_pt, 1e-6f);
    }
    Vec3 out;
    // The point is 5 along the normal and the plane 2, so 3 is taken off y and the other axes
    // stay.
    plane_project_point({0, 1, 0}, {1, 5, 2}, out, 2.0f);
    expect_vec_near(out, {1, 2, 2}, 0.0f);
    // A ray pointing away still meets the plane, behind its origin.
    EXPECT_EQ(ray_plane_intersect({0, 1, 0}, {0, 1, 0}, {0, 5, 0}, out, 0.0f), 1);
    expect_vec_near(out, {0, 0, 0}, 0.0f);
    // The ray drops 0.8 per unit from height 8, meets the plane after 10 units and has moved 6
    // along x by then.
    EXPECT_EQ(ray_plane_intersect({0, 1, 0}, {0.6f, -0.8f, 0}, {0, 8, 0}, out, 0.0f), 1);
    expect_vec_near(out, {6, 0, 0}, 1e-5f);
    // The slope against the normal is 5e-6, not zero, so a small tolerance decides what counts as
    // parallel.
    EXPECT_EQ(ray_plane_intersect({0, 1, 0}, {1, 5e-6f, 0}, {0, 5, 0}, out, 0.0f), 0);  // parallel
}

TEST(GeomLines, SegmentAgainstCylinderSide) {
    const Vec3 p = {0, 0, 0}, q = {0, 10, 0};
    // v is a displacement from s, not an end point. In the first case the segment runs from x = -5
    // to 5 and enters the side of radius 1 at x = -1. In the cap case it is at y = 10.2 when it
    // reaches x = -1, above q, so the side is not touched there and the entry through the cap does
    // not count.
    struct Case { const char* what; Vec3 s, v; bool hit; Vec3 at; };
    const Case cases[] = {
        {"crosses the side", {-5, 5, 0}, {10, 0, 0}, true, {-1, 5, 0}},
        {"parallel to the axis", {0.5f, -5, 0}, {0, 20, 0}, false, {}},
        {"starts inside", {0, 5, 0}, {10, 0, 0}, false, {}},
        {"wholly beyond q", {-5, 12, 0}, {10, 0, 0}, false, {}},
        {"wholly beyond p", {-5, -1, 0}, {10, -1, 0}, false, {}},
        {"would hit the cap", {-5, 11, 0}, {10, -2, 0}, false, {}},
        {"passes by", {-5, 5, 3}, {10, 0, 0}, false, {}},
        {"stops short", {-5, 5, 0}, {3, 0, 0}, false, {}},
    };
    for (const Case& c : cases) {
        // The preset exposes a reported hit that leaves out unwritten. After a miss its content is
        // not checked.
        Vec3 out = {42, 42, 42};
        EXPECT_EQ(segment_cylinder_hit(p, q, c.s, c.v, 1.0f, out), c.hit) << c.what;
        if (c.hit) expect_vec_near(out, c.at, 1e-5f);
    }
}

TEST(GeomSpheres, OverlapAndSweptHits) {
    const Sphere t = {0, 0, 0, 2};
    const Sphere touching = {0, 3, 0, 1};
    // The centres are 3 apart and the radii add up to 3: plain overlap counts touching as contact.
    EXPECT_TRUE(sphere_overlap(&t, &touching));
    const Sphere apart = {0, 3.01f, 0, 1};
    EXPECT_FALSE(sphere_overlap(&t, &apart));
    // A null sphere on either side gives false instead of being read.
    EXPECT_FALSE(sphere_overlap(&t, nullptr));
    EXPECT_FALSE(sphere_overlap(nullptr, &t));

    struct Case { const char* what; SweptSphere s; bool hit; };
    // Here the limit is strict, unlike sphere_overlap: a path exactly 3 from the centre with radii
    // 2 and 1 is a miss. At 2.5 the path misses T itself but is within the sum, so it hits; at 3.5
    // it does not.
    const Case cases[] = {
        {"radius sum equals the distance", swept({-5, 3, 0}, {5, 3, 0}, 1), false},
        {"passes through", swept({-5, 0.5f, 0}, {5, 0.5f, 0}, 0.5f), true},
        {"ends inside", swept({-5, 0, 0}, {-1, 0, 0}, 0), true},
        {"starts inside", swept({1, 0, 0}, {9, 0, 0}, 0), true},
        {"points away, outside", swept({5, 0, 0}, {10, 0, 0}, 0), false},
        {"no length, outside", swept({5, 0, 0}, {5, 0, 0}, 0), false},
        {"grazes with its own radius", swept({-5, 2.5f, 0}, {5, 2.5f, 0}, 1), true},
        {"passes by", swept({-5, 3.5f, 0}, {5, 3.5f, 0}, 1), false},
    };
    for (const Case& c : cases) EXPECT_EQ(sphere_hit(c.s, t), c.hit) << c.what;
}

TEST(GeomSpheres, ContactPoints) {
    const Sphere t = {0, 0, 0, 2};
    Vec3 out;
    // The line meets the sphere of radius rT: first crossing.
    ASSERT_TRUE(sphere_hit_point(swept({-5, 0.5f, 0}, {5, 0.5f, 0}, 0.5f), t, &out));
    // At y = 0.5 the sphere of radius 2 is met where x squared is 4 - 0.25 = 3.75, about x =
    // -1.94. The swept radius does not move this point outward.
    expect_vec_near(out, {-std::sqrt(3.75f), 0.5f, 0}, 1e-5f);
    // The hit came from S's own radius: nearest point of T's surface.
    ASSERT_TRUE(sphere_hit_point(swept({-5, 2.5f, 0}, {5, 2.5f, 0}, 1), t, &out));
    // The path at y = 2.5 never enters radius 2. Its closest point to the centre, (0, 2.5, 0), is
    // drawn in to the surface at y = 2.
    expect_vec_near(out, {0, 2, 0}, 1e-5f);
    // Start inside T: the start.
    ASSERT_TRUE(sphere_hit_point(swept({1, 0.5f, 0}, {9, 0, 0}, 0), t, &out));
    expect_vec_near(out, {1, 0.5f, 0}, 0.0f);
    // The out point is optional; with null the call still gives the hit answer.
    EXPECT_TRUE(sphere_hit_point(swept({1, 0.5f, 0}, {9, 0, 0}, 0), t, nullptr));
    EXPECT_FALSE(sphere_hit_point(swept({-5, 3, 0}, {5, 3, 0}, 1), t, &out));

    // A segment (radius ignored) that starts inside is not reported.
    EXPECT_FALSE(segment_sphere_hit_point(t, swept({1, 0, 0}, {9, 0, 0}, 0), &out));
    // The same sweep was a hit for sphere_hit_point, but here its radius of 1 is ignored and 2.5
    // lies outside 2.
    EXPECT_FALSE(segment_sphere_hit_point(t, swept({-5, 2.5f, 0}, {5, 2.5f, 0}, 1), &out));
    ASSERT_TRUE(segment_sphere_hit_point(t, swept({0, 9, 0}, {0, -9, 0}, 5), &out));
    expect_vec_near(out, {0, 2, 0}, 1e-5f);

    // Facing: the contact normal against a direction.
    const SweptSphere s = swept({-5, 0.5f, 0}, {5, 0.5f, 0}, 0.5f);
    // The contact is about (-1.94, 0.5, 0), so the outward normal is about (-0.97, 0.25, 0). It is
    // close to -X, opposite to +X and mostly across +Y, and the limit of 0.5 accepts only the
    // first.
    EXPECT_TRUE(sphere_hit_facing(s, t, &out, {-1, 0, 0}, 0.5f));
    EXPECT_FALSE(sphere_hit_facing(s, t, &out, {1, 0, 0}, 0.5f));
    EXPECT_FALSE(sphere_hit_facing(s, t, nullptr, {0, 1, 0}, 0.5f));
}

TEST(GeomSpheres, SphereAgainstTriangle) {
    // Up-facing triangle in y = 0; margins 0.5 below, 2 above; radius 1.
    const Vec3 tri[3] = {{0, 0, 0}, {10, 0, 0}, {0, 0, 10}};
    struct Case { const char* what; Vec3 c; bool hit; };
    // The reach is 1 + 0.5 below and 1 + 2 above. The vertex case is about 2.87 from the corner,
    // inside 3. Edges use the bare radius: 0.94 hits and 1.68 misses, though 1.68 is within the
    // upper reach.
    const Case cases[] = {
        {"over the inside", {2, 0.5f, 2}, true},
        {"too high", {2, 3.5f, 2}, false},
        {"above r, vertex within the upper margin", {-1, 2.5f, -1}, true},
        {"below within the lower margin", {2, -1.2f, 2}, true},
        {"too low", {-1, -2.5f, -1}, false},
        {"beside an edge", {5, 0.5f, -0.8f}, true},
        {"beside an edge, too far", {5, 0.5f, -1.6f}, false},
        {"far away in the plane", {20, 0.5f, 20}, false},
    };
    const Vec3 up = {0, 1, 0};
    for (const Case& c : cases) {
        const Sphere s = {c.c.x, c.c.y, c.c.z, 1.0f};
        // With no normal given, the answers must match those for an explicit +Y normal.
        EXPECT_EQ(sphere_triangle_hit(tri, nullptr, s, 0.5f, 2.0f), c.hit) << c.what;
        EXPECT_EQ(sphere_triangle_hit(tri, &up, s, 0.5f, 2.0f), c.hit) << c.what << " (normal given)";
    }
    // A smaller upper margin misses: the vertex test used r + above.
    const Sphere low_margin = {-1, 2.5f, -1, 1.0f};
    // The corner is still about 2.87 away, but the reach is now 1 + 1.6 = 2.6.
    EXPECT_FALSE(sphere_triangle_hit(tri, nullptr, low_margin, 0.5f, 1.6f));
}

TEST(GeomSpheres, SphereAgainstQuad) {
    const Vec3 quad[4] = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
    struct Case { const char* what; Vec3 c; bool hit; Vec3 at; };
    // The expected contact is the nearest point of the quad, not of the sphere: the centre dropped
    // onto the plane, the vertex itself, or the foot on the edge. The last case lies in the plane
    // but 5 past the edge, so plane distance alone is not enough.
    const Case cases[] = {
        {"over the inside", {5, 0.5f, 5}, true, {5, 0, 5}},
        {"too far from the plane", {5, 1.5f, 5}, false, {}},
        {"at a vertex", {-0.3f, 0.2f, -0.3f}, true, {0, 0, 0}},
        {"beside an edge", {5, 0.2f, -0.5f}, true, {5, 0, 0}},
        {"outside in the plane", {15, 0, 5}, false, {}},
    };
    for (const Case& c : cases) {
        const Sphere s = {c.c.x, c.c.y, c.c.z, 1.0f};
        Vec3 out = {42, 42, 42};
        EXPECT_EQ(sphere_quad_hit(quad, s, &out), c.hit) << c.what;
        if (c.hit) expect_vec_near(out, c.at, 1e-5f);
        EXPECT_EQ(sphere_quad_hit(quad, s, nullptr), c.hit) << c.what;
    }
}

TEST(GeomSwept, SegmentSweptAgainstSphere) {
    const Vec3 u = {1, 0, 0};
    Vec3 out;
    // No sweep: a hit at the sphere centre when P1 is inside.
    EXPECT_TRUE(swept_segment_sphere_hit({0.5f, 0, 0, 1}, &out, {0, 0, 0}, u, {0, 0, 0}, u));
    // The reported point is the sphere's centre, copied without rounding, hence the zero
    // tolerance.
    expect_vec_near(out, {0.5f, 0, 0}, 0.0f);
    EXPECT_FALSE(swept_segment_sphere_hit({3, 0, 0, 1}, &out, {0, 0, 0}, u, {0, 0, 0}, u));

    // A bar along X swept from z = -5 to z = 5 through a sphere above its path.
    ASSERT_TRUE(swept_segment_sphere_hit({0, 0.5f, 0, 1}, &out, {0, 0, -5}, u, {0, 0, 5}, u));
    expect_vec_near(out, {0, 0, -std::sqrt(0.75f)}, 1e-5f);  // on the sweep's centre line
    // Touching only a side edge: contact from the edge probe.
    ASSERT_TRUE(swept_segment_sphere_hit({1.5f, 0, 0, 1}, &out, {0, 0, -5}, u, {0, 0, 5}, u));
    // The sphere's centre is 0.5 past the bar's edge at x = 1, so contact comes at z of about
    // -0.87 once more. The x given is 0, on the centre line, not at the edge.
    EXPECT_NEAR(out.x, 0.0f, 1e-6f);
    EXPECT_NEAR(out.z, -std::sqrt(0.75f), 1e-5f);
    EXPECT_FALSE(swept_segment_sphere_hit({0, 3, 0, 1}, &out, {0, 0, -5}, u, {0, 0, 5}, u));
    // The sweep ends at z = 5, 4 short of a sphere of radius 1.
    EXPECT_FALSE(swept_segment_sphere_hit({0, 0, 9, 1}, &out, {0, 0, -5}, u, {0, 0, 5}, u));
    // Without an out point the area test alone answers.
    EXPECT_TRUE(swept_segment_sphere_hit({0, 0.5f, 0, 1}, nullptr, {0, 0, -5}, u, {0, 0, 5}, u));
}

TEST(GeomSwept, SweptSphereAgainstBox) {
    const Aabb box = {-1, -1, -1, 1, 1, 1};
    struct Case { const char* what; SweptSphere s; bool hit; };
    // Two numbers decide the corner cases, the path's x + y and the box corner's. A path at 2.2
    // misses the corner at 2 with no radius. With radius 0.2 the grown corner is at 2.4, so paths
    // at 2.2 and 2.35 both hit.
    const Case cases[] = {
        {"through the middle", swept({-5, 0, 0}, {5, 0, 0}, 0), true},
        {"parallel, above", swept({-5, 3, 0}, {5, 3, 0}, 0.5f), false},
        {"radius reaches the face", swept({-5, 1.4f, 0}, {5, 1.4f, 0}, 0.5f), true},
        {"short of the box", swept({-5, 0, 0}, {-2, 0, 0}, 0.5f), false},
        {"inside", swept({0, 0, 0}, {0.1f, 0, 0}, 0), true},
        {"past a corner (cross axis)", swept({-0.5f, 2.7f, 0}, {2.7f, -0.5f, 0}, 0), false},
        {"past a corner within the radius", swept({-0.5f, 2.7f, 0}, {2.7f, -0.5f, 0}, 0.2f), true},
        // Growing the box is conservative near edges: 0.247 from the corner, radius 0.2.
        {"near a corner, grown box", swept({-0.5f, 2.85f, 0}, {2.85f, -0.5f, 0}, 0.2f), true},
    };
    for (const Case& c : cases) EXPECT_EQ(swept_sphere_box_hit(c.s, box), c.hit) << c.what;
}

TEST(GeomProject, WorldScreenPixelRoundTrips) {
    FakeCamera cam;  // focal 400, 640 x 480
    cam.place({0, 0, 10}, 0.0f);

    Vec3 v, s, px, w;
    calc_view_position({1, 2, 0}, v);
    expect_vec_near(v, {1, 2, -10}, 1e-6f);
    // The return value is the scale, focal length over depth: 400 / 10 = 40. The z written to s
    // stays the view depth, which the way back needs.
    EXPECT_FLOAT_EQ(calc_screen_position({1, 2, 0}, s), 40.0f);
    expect_vec_near(s, {40, 80, -10}, 1e-4f);
    EXPECT_FLOAT_EQ(calc_screen_position_norm({1, 2, 0}, px), 40.0f);
    // Pixels start at the top left with y downward: 320 + 40 = 360 and 240 - 80 = 160.
    expect_vec_near(px, {360, 160, -10}, 1e-4f);
    // The inverse returns world units per pixel, 10 / 400 = 0.025.
    EXPECT_FLOAT_EQ(calc_world_from_pixel(px, w), 0.025f);
    expect_vec_near(w, {1, 2, 0}, 1e-5f);

    // Depth 0 writes zeros; behind the camera the scale is negative.
    EXPECT_EQ(calc_screen_position({5, 5, 10}, s), 0.0f);
    expect_vec_near(s, {0, 0, 0}, 0.0f);
    EXPECT_EQ(calc_screen_position_norm({5, 5, 10}, px), 0.0f);
    expect_vec_near(px, {0, 0, 0}, 0.0f);
    // This point has view z = +10, so a caller can tell it is behind the camera by the sign alone.
    EXPECT_LT(calc_screen_position({0, 0, 20}, s), 0.0f);

    EXPECT_TRUE(world_point_on_screen({0, 0, 0}));
    EXPECT_FALSE(world_point_on_screen({0, 0, 20}));   // behind
    EXPECT_FALSE(world_point_on_screen({100, 0, 0}));  // off to the side
    EXPECT_FALSE(world_point_on_screen({0, 0, 10}));   // at the eye

    // A turned camera with an off-centre projection.
    cam.place({0, 0, 0}, 1.5707964f);  // faces -X
    cam.cx = 10;
    cam.cy = -4;
    EXPECT_GT(calc_screen_position({-10, 0, 0}, s), 0.0f);
    // The point lies straight ahead at depth 10, so it lands on the shifted centre (10, -4). The
    // wider tolerance allows for the rounded quarter turn.
    expect_vec_near(s, {10, -4, -10}, 1e-3f);
    // Going from screen to world and back tests that the shifted centre and the turn are undone by
    // the inverse; an offset applied one way only would show up here.
    calc_world_from_screen({50, 20, -8}, w);
    Vec3 back;
    calc_screen_position(w, back);
    expect_vec_near(back, {50, 20, -8}, 1e-3f);
}

TEST(GeomProject, PixelConversionsAndViewportEdges) {
    FakeCamera cam;
    Vec3 px, s;
    screen_to_pixel({10, 20, -3}, px);
    expect_vec_near(px, {330, 220, -3}, 0.0f);
    pixel_to_screen(px, s);
    expect_vec_near(s, {10, 20, -3}, 0.0f);
    // The screen origin is the middle of the view, so (-320, 240) is its top left corner, pixel
    // (0, 0).
    const float in2[2] = {-320, 240};
    float out2[2];
    screen_to_pixel_2d(in2, out2);
    EXPECT_EQ(out2[0], 0.0f);
    EXPECT_EQ(out2[1], 0.0f);
    EXPECT_TRUE(pixel_in_screen({0, 0, 0}));
    // Both borders count as inside: 640 and 480 pass, while half a pixel beyond fails.
    EXPECT_TRUE(pixel_in_screen({640, 480, 0}));
    EXPECT_FALSE(pixel_in_screen({-0.5f, 0, 0}));
    EXPECT_FALSE(pixel_in_screen({0, 480.5f, 0}));
}

TEST(GeomProject, WithoutACameraNothingIsOnScreen) {
    // A camera left behind by another test would make the rest meaningless, so the test stops here
    // in that case.
    ASSERT_EQ(base_imports().camera, base_imports_defaults().camera);
    Vec3 w = {42, 42, 42};
    EXPECT_FALSE(world_point_on_screen({0, 0, -5}));
    // With no camera the conversion returns 0 and still writes the output, replacing the 42s with
    // zeros.
    EXPECT_EQ(calc_world_from_screen({10, 10, -5}, w), 0.0f);
    expect_vec_near(w, {0, 0, 0}, 0.0f);
    EXPECT_FALSE(pixel_in_screen({1, 1, 0}));
}
