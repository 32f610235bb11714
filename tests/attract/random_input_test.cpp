// The random input generator: presses last one call, sticks stay in range, a touch lands
// inside the viewport and its drag never leaves it.
#include "attract/random_input.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "render/screen.h"

namespace {

TEST(RandomInput, OnlyInDebugBuilds) {
    RandomControls m, s;
    RandomTouch t;
    // Holds in either kind of build: the generator must return true where it is built in and false
    // where it is not.
    EXPECT_EQ(random_input_generate(&m, &s, &t), random_input_built());
}

TEST(RandomInput, ManyCallsStayInsideTheirRanges) {
    if (!random_input_built()) GTEST_SKIP() << "not built into this build";
    // The width and height read next are the limits for the touch checks, so the screen is set up
    // first.
    screen_init(8);
    const int w = int(screen_width()), h = int(screen_height());
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    std::srand(12345);
    random_input_reset();
    RandomControls m, s, prev_m;
    RandomTouch t;
    int touches = 0, drags = 0, presses = 0;
    int16_t last_x = -1, last_y = -1;
    for (int i = 0; i < 20000; ++i) {
        // Copied before the call overwrites m, so that each pass can compare two successive calls.
        prev_m = m;
        ASSERT_TRUE(random_input_generate(&m, &s, &t));
        // No bit may be set in two calls running: 0x200 then 0x400 passes, 0x200 then 0x200 fails.
        EXPECT_EQ(m.buttons & prev_m.buttons, 0u) << "a press lasts one call";
        EXPECT_EQ(m.buttons & ~0xE00u, 0u);
        EXPECT_EQ(s.buttons & ~0xE00u, 0u);
        ASSERT_LE(std::abs(m.x), 1.0f);
        ASSERT_LE(std::abs(m.y), 1.0f);
        ASSERT_LE(std::abs(s.x), 1.0f);
        // The cast drops the fraction towards zero, so a stick at 0.55 gives 27 and one at -0.55
        // gives -27.
        EXPECT_EQ(s.pairs[0][0], int16_t(s.x * 50.0f));
        EXPECT_EQ(s.pairs[1][1], int16_t(s.y * 30.0f));
        if (m.buttons) ++presses;
        if (t.word & 0x200) {
            ++touches;
            ASSERT_GE(t.x, 0);
            ASSERT_LT(t.x, w);
            ASSERT_GE(t.y, 0);
            ASSERT_LT(t.y, h);
            EXPECT_NE(t.word & 0x400, 0u);  // every touch begins anew
            if (t.x != last_x || t.y != last_y) ++drags;
            last_x = t.x;
            last_y = t.y;
        }
    }
    // The touch checks run only when bit 0x200 is set; this minimum keeps the test from passing
    // without having exercised them.
    EXPECT_GT(touches, 100);
    EXPECT_GT(presses, 1000);
    EXPECT_GT(drags, 0);
}

}  // namespace
