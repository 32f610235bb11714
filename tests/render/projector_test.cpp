// The light projector: row selection and priorities, pitch clamping, the region fade,
// the height-fade plane, and a projected texture landing where the light puts it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "support/gl_env.h"
#include "render/display.h"
#include "render/gl_api.h"
#include "render/projector.h"
#include "render/target.h"

namespace {
LightProjectorScene g_scene;
bool g_inside = false;
uint32_t g_texture = 0;

// The projector with the test's scene values, fade region and texture (for every row).
void init() {
    light_projector_init();
    for (uint32_t& t : light_projector_game().row_textures) t = g_texture;
    light_projector_game().texture = g_texture;
}
void fade_update() {
    light_projector_set_scene(&g_scene);
    light_projector_set_eye_in_region(g_inside);
    light_projector_fade_update();
}
void update() {
    light_projector_set_scene(&g_scene);
    light_projector_update();
}

class Projector : public ::testing::Test {
protected:
    void SetUp() override {
        g_scene = LightProjectorScene{};
        g_inside = false;
        init();
    }
    void TearDown() override {
        if (gl_test_ready() && gle.ProgramEnvParameter4fARB) {
            // Without a texture the projector writes the plane that switches it off: later
            // programs read that environment parameter.
            g_texture = 0;
            init();
            update();
            light_projector_frame_copy();
            light_projector_apply(false, true);
        }
        light_projector_exit();
        light_projector_set_scene(nullptr);
        light_projector_set_eye_in_region(false);
        g_texture = 0;
    }
};

TEST_F(Projector, SelectClampsTheRowAndHonoursThePriority) {
    struct Case {
        int row, priority, request, want;
    } cases[] = {{9, 0, 0, 3}, {-1, 0, 0, 0}, {2, 1, 1, 2}, {2, 0, 1, 0}};
    for (const Case& c : cases) {
        init();
        light_projector_game().request_priority = c.request;
        light_projector_select(c.row, c.priority);
        EXPECT_EQ(c.want, light_projector_game().row_index) << "row " << c.row << " priority " << c.priority;
    }
    light_projector_game().request_priority = 2;
    const float angles[3] = {}, point[3] = {5, 6, 7};
    light_projector_set_point(angles, point, 1);
    EXPECT_EQ(0.f, light_projector_game().set_point[0]);
    light_projector_exit();
    light_projector_select(3, 9);
    EXPECT_EQ(0, light_projector_game().row_index) << "an invalid projector ignores requests";
}

// Light elevation in degrees -> the projected elevation with row 1's pitch clamp.
TEST_F(Projector, PitchClampKeepsOverheadAndRaisesGrazingLight) {
    struct Case {
        float light, want;
    } cases[] = {{90, 90}, {30, 70}, {100, 100}, {-30, 110}};
    for (const Case& c : cases) {
        const float a = c.light * 3.14159265f / 180.f;
        g_scene.light_dir[0] = 0, g_scene.light_dir[1] = std::sin(a), g_scene.light_dir[2] = std::cos(a);
        g_scene.row = 1;
        fade_update();
        update();
        const float* d = light_projector_game().direction;
        const float got = std::atan2(d[1], std::sqrt(d[0] * d[0] + d[2] * d[2])) * 180.f / 3.14159265f;
        EXPECT_NEAR(c.want > 90 ? 180 - c.want : c.want, got, 0.01f) << "light at " << c.light;
    }
}

TEST_F(Projector, RegionFadeRisesInsideAndFallsOutsideWithinZeroToOne) {
    g_scene.row = 3;  // fades by camera region
    g_inside = true;
    for (int i = 0; i < 60; ++i) fade_update();
    EXPECT_NEAR(0.5f, light_projector_game().fade, 1e-4f);
    for (int i = 0; i < 200; ++i) fade_update();
    EXPECT_EQ(1.f, light_projector_game().fade);
    g_inside = false;
    for (int i = 0; i < 300; ++i) fade_update();
    EXPECT_EQ(0.f, light_projector_game().fade);
    g_scene.row = 0;  // no region fade: the value stays
    g_inside = true;
    fade_update();
    EXPECT_EQ(0.f, light_projector_game().fade);
}

TEST_F(Projector, ApplyWritesTheHeightFadePlaneAndSkipsMissingTextures) {
    REQUIRE_GL();
    float plane[4] = {};
    // No texture for any row: nothing is bound; the plane switches the projection off.
    program_env_set(true, 22, 7, 7, 7, 7);
    update();
    light_projector_frame_copy();
    EXPECT_FALSE(light_projector_has_texture());
    light_projector_apply(false, true);
    gle.GetProgramEnvParameterfvARB(GL_FRAGMENT_PROGRAM_ARB, 22, plane);
    EXPECT_EQ(0.f, plane[0]);
    EXPECT_EQ(1.f, plane[3]);

    GLuint tex = 0;
    glGenTextures(1, &tex);
    g_texture = tex;
    struct Case {
        int row;
        float width, far_height;
        float want[4];
    } cases[] = {
        {0, 5, 100, {0, 1.f / 20, 0, 1 - 10000.f / 20}},  // default fade values
        {2, 5, 100, {0, 1.f / 5, 0, 1 - 100.f / 5}},      // the row's own values
        {2, 0, 100, {0, -1, 0, -100}},                    // zero width: unscaled
    };
    for (const Case& c : cases) {
        init();
        light_projector_select(c.row, 0);
        light_projector_game().fade_width = c.width;
        light_projector_game().fade_far = c.far_height;
        update();
        light_projector_frame_copy();
        light_projector_apply(false, true);
        gle.GetProgramEnvParameterfvARB(GL_FRAGMENT_PROGRAM_ARB, 22, plane);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(c.want[i], plane[i], 1e-4f) << "row " << c.row << " component " << i;
    }
    gle.ActiveTexture(GL_TEXTURE12);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, 0);
    gle.ActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(GLint(tex), bound);
    glDeleteTextures(1, &tex);
}

// A texture red on its left half and green on its right, projected from straight above
// onto the ground: the red/green edge lies under the projection point.
TEST_F(Projector, ProjectedTextureFollowsTheProjectionPoint) {
    REQUIRE_GL();
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    const unsigned char texels[8] = {255, 0, 0, 255, 0, 255, 0, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    g_texture = tex;
    g_scene.light_dir[0] = 0, g_scene.light_dir[1] = 1, g_scene.light_dir[2] = 0;

    // World x, z in [-200, 200] on the ground fill the screen; x to the right.
    const char* vp =
        "!!ARBvp1.0\n"
        "PARAM tm[4] = { state.matrix.program[3] };\n"
        "MUL result.position, vertex.position.xzyw, { 0.005, -0.005, 0, 1 };\n"
        "DP4 result.texcoord[0].x, tm[0], vertex.position;\n"
        "DP4 result.texcoord[0].y, tm[1], vertex.position;\n"
        "MOV result.texcoord[0].zw, { 0, 0, 0, 1 };\n"
        "END\n";
    const char* fp =
        "!!ARBfp1.0\n"
        "TEX result.color, fragment.texcoord[0], texture[12], 2D;\n"
        "END\n";
    uint32_t prog[2] = {};
    ASSERT_TRUE(program_compile(&prog[0], GL_VERTEX_PROGRAM_ARB, vp));
    ASSERT_TRUE(program_compile(&prog[1], GL_FRAGMENT_PROGRAM_ARB, fp));
    ASSERT_TRUE(rt_set_current(rt_get(RT_SCREEN)));

    struct Case {
        int row;
        bool projector;
        float point_x;
        bool red_at[3];  // world x = -100, 50, 150
    } cases[] = {
        {0, true, 0, {true, false, false}},     // edge under the origin
        {2, true, 100, {true, true, false}},    // edge under the set point
    };
    for (const Case& c : cases) {
        init();
        light_projector_select(c.row, 0);
        const float angles[3] = {}, point[3] = {c.point_x, 0, 0};
        light_projector_set_point(angles, point, 0);
        update();
        light_projector_frame_copy();
        glViewport(0, 0, 320, 240);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        light_projector_apply(false, c.projector);
        gl_test_program_ground(prog, 200);
        const float xs[3] = {-100, 50, 150};
        for (int i = 0; i < 3; ++i) {
            unsigned char px[4];
            gl_test_pixel(int(160 + xs[i] / 200.f * 160), 120, px);
            EXPECT_EQ(c.red_at[i], px[0] > 200 && px[1] < 50)
                << "row " << c.row << " x " << xs[i] << ": " << int(px[0]) << "," << int(px[1]) << "," << int(px[2]);
        }
    }
    gle.ActiveTexture(GL_TEXTURE12);
    glBindTexture(GL_TEXTURE_2D, 0);
    gle.ActiveTexture(GL_TEXTURE0);
    gle.DeleteProgramsARB(2, prog);
    glDeleteTextures(1, &tex);
    rt_set_current(nullptr);
}
}  // namespace
