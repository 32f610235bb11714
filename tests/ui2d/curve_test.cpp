// Key-frame curves at key frames and between them, against hand-computed values.
#include <gtest/gtest.h>

#include "ui2d/curve.h"

TEST(Curve, LayoutTracks) {
    const float constant[] = {7.5f};
    // times 0, 10; (value, tangent) (0, 1), (10, 1): a straight line
    const float line[] = {0, 10, 0, 1, 10, 1};
    // times 0, 4, 8; values 0, 8, 0 with zero tangents: ease in and out
    const float hill[] = {0, 4, 8, 0, 0, 8, 0, 0, 0};
    struct Case {
        AetTrack track;
        float t, want;
    } cases[] = {
        {{0, nullptr}, 3, 0},
        {{1, constant}, -100, 7.5f},
        {{2, line}, 5, 5},
        {{2, line}, 2.5f, 2.5f},
        {{2, line}, -1, 0},
        {{2, line}, 10, 10},  // the last key itself: no interpolation
        {{2, line}, 11, 10},
        {{3, hill}, 4, 8},
        {{3, hill}, 2, 4},       // s = 0.5: (3 s^2 - 2 s^3) 8 = 4
        {{3, hill}, 5, 8 * (2 * 0.015625f - 3 * 0.0625f + 1)},  // s = 0.25 on the way down
    };
    for (const Case& c : cases) EXPECT_NEAR(aet_track_eval(c.track, c.t), c.want, 1e-5f) << c.t;
}

TEST(Curve, Splines) {
    const SplineKey one[] = {{2, 9, 0, 0}};
    // Keys (0, 0, out 4) and (2, 2, in 0): b = 1, s = 0.5:
    // 0.5 * 2 + 1 * 0.25 * 4 + 1 * (-0.25) * 0 = 2
    const SplineKey two[] = {{0, 0, 0, 4}, {2, 2, 0, 0}};
    const SplineKey three[] = {{0, 0, 0, 0}, {1, 1, 0, 0}, {3, 5, 0, 0}};
    const SplineKey same_time[] = {{1, 3, 0, 0}, {1, 4, 0, 0}};
    const SplineCurve c1{1, one}, c2{2, two}, c3{3, three}, c4{2, same_time};
    struct Case {
        const SplineCurve* curve;
        float t, want;
    } cases[] = {
        {nullptr, 1, 0}, {&c1, -5, 9}, {&c1, 2, 9}, {&c1, 50, 9},
        {&c2, 1, 2},     {&c2, 2, 2},  {&c2, 3, 2}, {&c2, -1, 0},
        {&c3, 2, 3},  // s = 0.5 between 1 and 5
        {&c3, 1, 1},  // at a middle key
        {&c4, 1, 3},  // two keys at one time: no division by zero
    };
    for (const Case& c : cases) EXPECT_NEAR(spline_eval(c.curve, c.t), c.want, 1e-5f) << c.t;
}
