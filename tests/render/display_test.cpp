// The pure steps of the program parameters (light tone values, the sun colour) and the
// environment rows kept per context.
#include <gtest/gtest.h>

#include <cmath>

#include "support/gl_env.h"
#include "render/display.h"
#include "render/gl_api.h"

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
