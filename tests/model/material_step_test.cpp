// The material state records' stepping: the fade styles, the fade's program values, the
// colour pulse and the texture scrolls.
#include <gtest/gtest.h>

#include <cmath>

#include "core/frametiming.h"
#include "model/material_step.h"

namespace {

struct FrameStep {
    explicit FrameStep(float step) { frame_step_scale = step; }
    ~FrameStep() { frame_step_scale = 1.0f; }
};

TEST(Fade, RequestedStylesRampAndRelease) {
    // One frame requested, then dropped: down one step, back up, style 0 once at level 1.
    OsoFade f;
    f.requested = 3;
    efc_fade_update(&f);
    EXPECT_EQ(f.current, 3);
    EXPECT_NEAR(f.level, 1 - 1 / 60.f, 1e-6);
    EXPECT_EQ(f.flag, 0);  // decided on the level before the ramp
    efc_fade_update(&f);
    EXPECT_EQ(f.current, 3);
    EXPECT_NEAR(f.level, 1, 1e-6);
    efc_fade_update(&f);
    EXPECT_EQ(f.current, 0);

    // Switching 3 -> 5 restarts the timer, keeps the level.
    OsoFade g;
    g.requested = 3;
    efc_fade_update(&g);
    g.timer = 7;
    const float level = g.level;
    g.requested = 5;
    efc_fade_update(&g);
    EXPECT_EQ(g.current, 5);
    EXPECT_EQ(g.timer, 0);
    EXPECT_NEAR(g.level, level - 1 / 60.f, 1e-6);

    // A floor stops a falling level for that frame only; frame step 2 ramps twice as far.
    OsoFade h;
    h.level = 0.31f;
    h.requested = 7;
    h.floor = 0.3f;
    {
        FrameStep two(2);
        efc_fade_update(&h);
    }
    EXPECT_NEAR(h.level, 0.3f, 1e-6);
    EXPECT_EQ(h.floor, 0);
    h.requested = 7;
    {
        FrameStep two(2);
        efc_fade_update(&h);
    }
    EXPECT_NEAR(h.level, 0.3f - 2 / 60.f, 1e-5);
}

TEST(Fade, PulseStyleSwingsAndFlickerStays) {
    OsoFade f;
    float lowest = 1, at60 = 0;
    for (int i = 0; i < 120; ++i) {
        f.requested = 6;
        efc_fade_update(&f);
        lowest = std::fmin(lowest, f.level);
        if (i == 60) at60 = f.level;
    }
    EXPECT_LT(lowest, 0.001f);
    EXPECT_NEAR(at60, 1.0f, 1e-3);  // half the two-second period
    OsoFade g;
    g.requested = 9;
    g.level = 0.5f;
    efc_fade_update(&g);
    for (int i = 0; i < 5; ++i) efc_fade_update(&g);  // released: stays in 9
    EXPECT_EQ(g.current, 9);
    EXPECT_GE(g.output, 0.25f);
    EXPECT_LE(g.output, 1.0f);
    EXPECT_EQ(g.level, 0.5f);
}

TEST(Fade, ParametersFromTheStyleTable) {
    OsoFade none;
    EfcFadeParams p;
    EXPECT_FALSE(efc_fade_params(none, &p));
    none.output = 0.5f;  // style 0 with output below 1 still sets row 0, mixed by output
    ASSERT_TRUE(efc_fade_params(none, &p));
    // level 1, o 0.5: t = 0, k = 1, u = 0.5; c = 1 + (1 - 1) = 1; e1 = (1) * 0.5
    EXPECT_NEAR(p.p24[0], 1.0f, 1e-6);
    EXPECT_NEAR(p.p10[1], 0.5f, 1e-6);
    OsoFade mid;
    mid.current = 1;
    mid.flag = 1;
    mid.level = 0.5f;
    mid.timer = 60;
    ASSERT_TRUE(efc_fade_params(mid, &p));
    EXPECT_NEAR(p.p24[0], 0.6f, 1e-6);        // k = 1 at mid level: the row's colour
    EXPECT_NEAR(p.p10[0], -70 * 0.5f, 1e-4);  // e0 x u
    EXPECT_NEAR(p.p12[1], 3.0f, 1e-6);        // g1 x one second
    EXPECT_EQ(p.alpha_style, 1);
}

TEST(Fade, PulsePhaseWrapsInsideTheOpenInterval) {
    struct Case {
        float phase, speed, want;
    } cases[] = {{0.99f, 1.2f, 0.01f}, {-0.99f, -1.2f, -0.01f}};
    for (const Case& c : cases) {
        OsoColourAnim p;
        p.phase = c.phase;
        p.speed = c.speed;
        p.b[0] = 0;
        efc_color_pulse_update(&p, 1.0f);
        EXPECT_NEAR(p.phase, c.want, 1e-4);
        EXPECT_NEAR(p.colour[0], 1 - std::sin(c.phase * M_PI), 1e-4);  // the phase before the wrap
    }
}

TEST(Fade, ScrollPhasesWrap) {
    OsoScroll sc;
    sc.speed = 30;  // half a turn per frame
    sc.u = 49152;   // 0.75
    efc_scroll_step(&sc);
    EXPECT_EQ(sc.u, 16384);  // 1.25 wraps to 0.25
    EXPECT_EQ(sc.v, uint16_t(65536 / 60));
}

}  // namespace
