// The pure steps of the program parameters: light tone values and the sun colour.
#include <gtest/gtest.h>

#include <cmath>

#include "render/display.h"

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
