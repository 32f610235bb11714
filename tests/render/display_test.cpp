// The pure steps of the program parameters (light tone values, the sun colour) and the
// environment rows kept per context.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "support/gl_env.h"
#include "render/display.h"
#include "render/gl_api.h"
#include "render/render_core.h"

TEST(DisplaySetup, SunAtTheZenithAndLightTone) {
    const double expect = 1.0 / (1.0 + 0.15 * std::pow(93.885, -1.253));
    EXPECT_NEAR(sun_relative_mass(0.f), expect, 1e-5);
    const float up[3] = {0, 1, 0}, none[3] = {0, 0, 0};
    float a[4], b[4];
    sun_colour(up, a);
    sun_colour(none, b);  // no direction: taken as the zenith
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(a[i], b[i]);
    EXPECT_GT(a[2], 0.f);
    EXPECT_LT(a[2], a[0]);  // blue is scattered most
    const float white[4] = {1, 1, 1, 1};
    const float light[6] = {0.5f, 0.9f, 0.8f, 0.7f, 2.f, 0.6f};  // t, a, b, c, e, d
    float f4[4], f5[4], f6[4];
    light_tone_values(white, light, 0.1f, f4, f5, f6);
    EXPECT_NEAR(f4[3], 0.5f, 1e-6);
    EXPECT_NEAR(f4[0], 0.4f, 1e-6);
    EXPECT_NEAR(f5[0], 0.f, 1e-6);  // e k = 0.2 below L
    EXPECT_NEAR(f6[0], 0.1f, 1e-6);
}

namespace {
float env_row_x(int index) {
    float v[4] = {-1, -1, -1, -1};
    gle.GetProgramEnvParameterfvARB(GL_FRAGMENT_PROGRAM_ARB, GLuint(index), v);
    return v[0];
}
}  // namespace

TEST(ProgramEnv, ARowHoldingTheValueIsNotSentAgainAndListsKeepTheirOwn) {
    REQUIRE_GL();
    if (!gle.ProgramEnvParameter4fARB || !gle.GetProgramEnvParameterfvARB) GTEST_SKIP() << "no programs";
    constexpr int kRow = 30;
    program_env_forget();
    program_env_set(true, kRow, 1, 2, 3, 4);
    EXPECT_EQ(1.f, env_row_x(kRow));
    // Changed behind the kept rows: the same value again is not sent, until forgotten.
    gle.ProgramEnvParameter4fARB(GL_FRAGMENT_PROGRAM_ARB, kRow, 9, 9, 9, 9);
    program_env_set(true, kRow, 1, 2, 3, 4);
    EXPECT_EQ(9.f, env_row_x(kRow));
    program_env_forget();
    program_env_set(true, kRow, 1, 2, 3, 4);
    EXPECT_EQ(1.f, env_row_x(kRow));
    program_env_set(true, kRow, 6, 2, 3, 4);
    EXPECT_EQ(6.f, env_row_x(kRow));

    // A row set while a list compiles is stored in the list, not taken as the context's.
    const GLuint list = glGenLists(1);
    ASSERT_NE(0u, list);
    program_env_recording(true);
    glNewList(list, GL_COMPILE);
    program_env_set(true, kRow, 5, 5, 5, 5);
    glEndList();
    program_env_recording(false);
    EXPECT_EQ(6.f, env_row_x(kRow));
    program_env_set(true, kRow, 5, 5, 5, 5);
    EXPECT_EQ(5.f, env_row_x(kRow));
    program_env_set(true, kRow, 6, 2, 3, 4);
    glCallList(list);
    EXPECT_EQ(5.f, env_row_x(kRow));
    glDeleteLists(list, 1);
    program_env_forget();
    program_env_set(true, kRow, 0, 0, 0, 0);
}

namespace {
void put_f(uint8_t* b, int off, float v) { std::memcpy(b + off, &v, 4); }
void put_i(uint8_t* b, int off, int32_t v) { std::memcpy(b + off, &v, 4); }
void env_row(GLenum target, int index, float out[4]) { gle.GetProgramEnvParameterfvARB(target, GLuint(index), out); }
}  // namespace

// The direct set-up reads the fog record where the environment block keeps it (after the six
// light records), whatever the first light record holds.
TEST(DisplaySetup, TheFogComesFromTheBlocksFogRecord) {
    REQUIRE_GL();
    if (!gle.ProgramEnvParameter4fARB || !gle.GetProgramEnvParameterfvARB) GTEST_SKIP() << "no programs";
    struct Case {
        const char* name;
        int32_t first_light_id;
        int32_t fog, height;
        float f11[4], v54[4];
        bool gl_fog;
    };
    const Case cases[] = {
        {"fog and height fog", 0, 1, 1, {0.2f, 0.4f, 0.6f, 1}, {1, -2, 4, 1.f / 6}, true},
        {"fog without height fog", 0, 1, 0, {0.2f, 0.4f, 0.6f, 1}, {1, 20000, 20001, 1}, true},
        {"no fog, a first light that is not light 0", 3, 0, 1, {1, 1, 1, 0}, {1, 20000, 20001, 1}, false},
    };
    uint8_t saved[SCENE_ENV_PARAMS_SIZE];
    std::memcpy(saved, game_display.scene_env, sizeof saved);
    const float fog_colour[4] = {0.2f, 0.4f, 0.6f, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint8_t* b = game_display.scene_env;
        std::memset(b, 0, SCENE_ENV_PARAMS_SIZE);
        put_i(b, 0, c.first_light_id);  // light record 0: id, a word, direction
        put_f(b, 8, 0.3f);
        put_f(b, 12, -1.f);
        put_f(b, 16, 0.2f);
        put_i(b, 116, 255);  // the light list ends
        put_i(b, 812, c.fog);
        for (int k = 0; k < 4; ++k) put_f(b, 820 + 4 * k, fog_colour[k]);
        put_f(b, 836, 60);
        put_f(b, 840, 400);
        put_f(b, 844, 1);
        put_i(b, 848, c.height);
        put_f(b, 852, 2);
        put_f(b, 856, -4);
        program_env_forget();
        display_setup_apply_direct();
        float f11[4], v54[4];
        env_row(GL_FRAGMENT_PROGRAM_ARB, 11, f11);
        env_row(GL_VERTEX_PROGRAM_ARB, 54, v54);
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(f11[k], c.f11[k], 1e-6) << k;
            EXPECT_NEAR(v54[k], c.v54[k], 1e-6) << k;
        }
        EXPECT_EQ(glIsEnabled(GL_FOG) == GL_TRUE, c.gl_fog);
        if (c.gl_fog) {
            float start = 0, end = 0;
            glGetFloatv(GL_FOG_START, &start);
            glGetFloatv(GL_FOG_END, &end);
            EXPECT_EQ(start, 60.f);
            EXPECT_EQ(end, 400.f);
            // Fixed-function draws fade to the same colour as the programs' fog.
            float colour[4] = {};
            glGetFloatv(GL_FOG_COLOR, colour);
            for (int k = 0; k < 4; ++k) EXPECT_NEAR(colour[k], fog_colour[k], 1e-6) << k;
        }
    }
    std::memcpy(game_display.scene_env, saved, sizeof saved);
    glDisable(GL_FOG);
    program_env_forget();
}
