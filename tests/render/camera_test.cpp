// Camera table, stack, update, projection and visibility against hand-computed values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "base/base_imports.h"
#include "base/geom_project.h"
#include "render/camera/camera.h"
#include "render/screen.h"
#include "support/scoped_imports.h"

namespace {
constexpr float kPi = 3.14159265f;

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        screen_init(1);  // 640x480
        camera_task_init(nullptr);
        camera_select(0);
    }
    void TearDown() override { screen_init(0); }

    // Projects a world point with the current camera's view and projection to pixels
    // (origin bottom-left, as the camera's own projection formula).
    static void project(const Camera& c, const float p[3], float* x, float* y) {
        float v[4], clip[4];
        for (int i = 0; i < 4; ++i) v[i] = c.view[4 * i] * p[0] + c.view[4 * i + 1] * p[1] + c.view[4 * i + 2] * p[2] + c.view[4 * i + 3];
        for (int i = 0; i < 4; ++i)
            clip[i] = c.projection[4 * i] * v[0] + c.projection[4 * i + 1] * v[1] + c.projection[4 * i + 2] * v[2] +
                      c.projection[4 * i + 3] * v[3];
        *x = (clip[0] / clip[3] + 1.f) * 0.5f * c.width;
        *y = (clip[1] / clip[3] + 1.f) * 0.5f * c.height;
    }
};
}  // namespace

TEST_F(CameraTest, EyeTargetAnglesAndOrbit) {
    struct Case {
        float target[3];
        float pitch, yaw;
    } cases[] = {{{0, 0, -10}, 0, 0}, {{-10, 0, 0}, 0, kPi / 2}, {{0, 10, 0}, kPi / 2, 0}};
    Camera& c = *camera_table.current;
    for (const Case& k : cases) {
        const float eye[3] = {0, 0, 0};
        ASSERT_EQ(camera_set_eye_target(eye, k.target, 0), 1);
        camera_update(&c);
        EXPECT_NEAR(c.angles[0], k.pitch, 1e-5);
        EXPECT_NEAR(c.angles[1], k.yaw, 1e-5);
    }
    const float target[3] = {0, 0, 0}, angles[3] = {0, 0, 0};
    camera_set_orbit(target, angles, 5);
    camera_update(&c);
    EXPECT_NEAR(c.eye[0], 0, 1e-5);
    EXPECT_NEAR(c.eye[2], 5, 1e-5);
    float out[3] = {7, 7, 7};
    EXPECT_NE(camera_get_target(out), nullptr);
    camera_set_look(nullptr, nullptr);
    out[0] = 7;
    EXPECT_EQ(camera_get_target(out), nullptr);
    EXPECT_EQ(out[0], 7);
}

TEST_F(CameraTest, ProjectionMatchesThePixelFormula) {
    Camera& c = *camera_table.current;
    const float eye[3] = {1, 2, 3}, ang[3] = {0.2f, -0.4f, 0.1f};
    camera_set_look(eye, ang);
    const float shift[2] = {0.25f, -0.5f};
    camera_set_lens_shift(shift);
    camera_update(&c);
    EXPECT_NEAR(c.focal, 240.f / std::tan(25.f * kPi / 180.f), 1e-2);  // about 514.68
    // Hand-computed: a point on the view axis lands on the shifted centre.
    const float ahead[3] = {eye[0] + 10 * c.forward[0], eye[1] + 10 * c.forward[1], eye[2] + 10 * c.forward[2]};
    float x, y;
    project(c, ahead, &x, &y);
    EXPECT_NEAR(x, 320 + 80, 0.05);   // shift 0.25 of half the width
    EXPECT_NEAR(y, 240 - 120, 0.05);  // shift -0.5 of half the height
    // A point 1 unit right and 0.5 up at depth 10 in eye space: focal x / -z from the centre.
    camera_set_look(nullptr, nullptr);
    const float zero[2] = {0, 0};
    camera_set_lens_shift(zero);
    camera_update(&c);
    const float p[3] = {1, 0.5f, -10};
    project(c, p, &x, &y);
    EXPECT_NEAR(x, 320 + c.focal * 0.1f, 0.05);
    EXPECT_NEAR(y, 240 + c.focal * 0.05f, 0.05);
    // The projection helpers of the base layer read the same camera through their import.
    {
        ScopedImports<BaseImports> imp(base_imports());
        imp->camera = render_current_camera;
        Vec3 px;
        calc_screen_position(Vec3{1, 0.5f, -10}, px);
        EXPECT_NEAR(px.x, c.focal * 0.1f, 0.05);
        EXPECT_NEAR(px.y, c.focal * 0.05f, 0.05);
    }
    const float big[2] = {2, -3};
    camera_set_lens_shift(big);
    EXPECT_EQ(c.lens_shift[0], 1.f);
    EXPECT_EQ(c.lens_shift[1], -1.f);
}

TEST_F(CameraTest, FlatAndPerspective2DMapPixels) {
    Camera& c = *camera_table.current;
    c.mode = 4;
    camera_update(&c);
    float x, y;
    const float tl[3] = {0, 0, 0}, br[3] = {640, 480, 0};
    project(c, tl, &x, &y);
    EXPECT_NEAR(x, 0, 1e-3);
    EXPECT_NEAR(y, 480, 1e-3);  // top-left: y grows downward in the camera's pixels
    project(c, br, &x, &y);
    EXPECT_NEAR(x, 640, 1e-3);
    EXPECT_NEAR(y, 0, 1e-3);
    c.mode = 5;
    camera_update(&c);
    const float p[3] = {100, 50, 0};
    // Mode 5 keeps its view at the identity and carries the eye in the projection.
    float clip[4];
    for (int i = 0; i < 4; ++i) clip[i] = c.projection[4 * i] * p[0] + c.projection[4 * i + 1] * p[1] + c.projection[4 * i + 3];
    EXPECT_NEAR((clip[0] / clip[3] + 1) * 320, 100, 0.05);
    EXPECT_NEAR((1 - clip[1] / clip[3]) * 240, 50, 0.05);
}

TEST_F(CameraTest, SphereVisibility) {
    Camera& c = *camera_table.current;
    c.fov_y = 2.f * std::atan(240.f / 500.f);  // focal 500
    camera_set_look(nullptr, nullptr);
    camera_update(&c);
    struct Case {
        float centre[3];
        float r, expect;
    } cases[] = {
        {{0, 0, -10}, 1, 100},      // straight ahead
        {{0, 0, 5}, 1, -1},         // behind, nearer than the near plane
        {{0, 0, 0}, 1, 100000},     // around the eye
        {{-100, 0, -10}, 1, -1},    // far left of the frustum
        {{0, 0, -60000}, 1, -1},    // beyond the far plane
    };
    for (const Case& k : cases) EXPECT_NEAR(camera_sphere_visible(k.centre, k.r), k.expect, 1e-2);
}

TEST_F(CameraTest, StackSelectAndCopies) {
    camera_select(4);
    EXPECT_EQ(camera_push(CAMERA_PRIMARY), 1);
    EXPECT_EQ(camera_table.current, camera_table.primary);
    EXPECT_EQ(camera_pop(), 1);
    EXPECT_EQ(camera_table.current_id, 4);
    EXPECT_EQ(camera_pop(), 0);

    EXPECT_EQ(camera_select(CAMERA_KEEP), 4);
    EXPECT_EQ(camera_table.current, &camera_table.slots[4]);
    EXPECT_EQ(camera_push(7), 1);
    EXPECT_EQ(camera_table.stack[0], 4);  // the record's own id, never 41
    camera_pop();

    for (int i = 0; i < 39; ++i) EXPECT_EQ(camera_push(i % 30), 1);
    EXPECT_EQ(camera_push(33), 0);
    EXPECT_EQ(camera_table.current_id, 38 % 30);
    while (camera_pop()) {
    }

    camera_table.slots[9].role = 3;
    camera_table.slots[9].publish = 1;
    camera_table.slots[9].mode = 2;
    camera_select(6);
    camera_table.slots[6].mode = 1;
    camera_table.slots[6].in_use = 1;
    EXPECT_TRUE(camera_copy_current_to(9));
    EXPECT_EQ(camera_table.slots[9].id, 9);
    EXPECT_EQ(camera_table.slots[9].role, 3);
    EXPECT_EQ(camera_table.slots[9].publish, 1);
    EXPECT_EQ(camera_table.slots[9].mode, 1);
    camera_select(-1);
    EXPECT_FALSE(camera_copy_current_to(9));
    EXPECT_EQ(camera_set_look(nullptr, nullptr), 0);
}

TEST_F(CameraTest, PrimarySecondaryMirrorAndRenderCopy) {
    // Published: slot 0 (role 0) from the init; slot 2 under role 2.
    camera_table.slots[2].publish = 1;
    camera_task_update(nullptr);
    EXPECT_EQ(camera_table.primary, &camera_table.slots[2]);
    EXPECT_EQ(camera_table.secondary, &camera_table.slots[0]);
    camera_table.slots[7].in_use = 1;
    camera_table.slots[7].role = 3;
    camera_table.slots[7].publish = 1;
    camera_task_update(nullptr);
    EXPECT_EQ(camera_table.primary, &camera_table.slots[7]);
    EXPECT_EQ(camera_table.secondary, &camera_table.slots[7]);
    const Camera& m = camera_table.slots[3];
    const Camera& p = *camera_table.primary;
    EXPECT_EQ(m.id, 3);
    for (int i = 0; i < 16; ++i) {
        const bool col1 = (i % 4) == 1 && i < 12;
        EXPECT_EQ(m.view[i], col1 ? -p.view[i] : p.view[i]) << i;
    }
    CameraTable* copy = camera_table_create();
    ASSERT_NE(copy, nullptr);
    camera_table_copy(copy);
    EXPECT_EQ(copy->primary, &copy->slots[7]);
    EXPECT_EQ(copy->current, &copy->slots[camera_table.current_id]);
    EXPECT_EQ(copy->roles[0], &copy->slots[0]);
    camera_table_destroy(copy);
}

// The camera task skips a slot whose record is as its last update left it: the matrices
// follow a moved input, a matrix written over is rebuilt, and each mode's record comes
// out the same as a fresh update gives it.
TEST_F(CameraTest, TheTaskRebuildsExactlyWhatChanged) {
    Camera& c = camera_table.slots[5];
    c.in_use = 1;
    for (uint8_t mode : {0, 1, 2, 3, 5}) {
        c.mode = mode;
        c.input_position[0] = 1.5f, c.input_vector[1] = 0.25f, c.input_vector[2] = -4.f, c.input_scalar = 6.f;
        camera_task_update(nullptr);
        Camera fresh = c;
        camera_update(&fresh);
        EXPECT_EQ(std::memcmp(&fresh, &c, sizeof c), 0) << "mode " << int(mode);
        const float view = c.view[3];
        c.input_position[0] = 2.5f;
        camera_task_update(nullptr);
        if (mode <= 2) {
            EXPECT_NE(c.view[3], view) << "mode " << int(mode) << ": the moved eye left the view";
        }
        const Camera moved = c;
        c.view[0] = 42.f;
        camera_task_update(nullptr);
        EXPECT_EQ(std::memcmp(&moved, &c, sizeof c), 0) << "mode " << int(mode) << ": a written-over view was kept";
    }
}

TEST(CameraMath, InverseAndDegenerateExtents) {
    float m[16] = {2, 0, 0, 1, 0, 4, 0, 2, 0, 0, 8, 3, 0, 0, 0, 1};
    mat_inverse(m);
    EXPECT_NEAR(m[0], 0.5f, 1e-6);
    EXPECT_NEAR(m[3], -0.5f, 1e-6);
    EXPECT_NEAR(m[11], -3.f / 8.f, 1e-6);
    float s[16] = {1, 2, 3, 4, 2, 4, 6, 8, 0, 0, 1, 0, 0, 0, 0, 1};  // singular: kept
    float keep[16];
    std::copy(s, s + 16, keep);
    mat_inverse(s);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(s[i], keep[i]);
    float id[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    mat_mul_frustum(id, 1, 1, -1, 1, 0.1f, 10);
    EXPECT_EQ(id[0], 1.f);
}
