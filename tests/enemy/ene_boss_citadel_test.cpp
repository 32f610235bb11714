// The citadel's motion: only mode 1 advances (a correction still lands), neither progress
// passes 1.0, the body follows the route, and the margin test of its two areas.
#include <gtest/gtest.h>

#include "enemy/boss/ene_boss_citadel.h"
#include "enemy/ene_data.h"
#include "enemy/ene_manager.h"

namespace {

EneRoute line(float x1) {
    EneRoute r;
    r.length = 100;
    r.divisor = 1;
    r.has_curves = true;
    r.curves[0].keys = {{0, 0, 0, 0}, {100, x1, 0, 0}};
    return r;
}

TEST(Citadel, OnlyMode1AdvancesAndNothingPassesTheEnd) {
    ene_param_init();
    const EneRoute route = line(100);
    ene::EneBossMotionCitadel c;
    c.set_route_data(&route, nullptr);
    ene::motion_start(c, 0, 0, 0.0);
    c.setup();
    EXPECT_NEAR(c.progress_rate, 1.0 / 280.0, 1e-9) << "the duration parameter, 280 s";
    for (int mode : {0, 2, 3, 4}) {
        c.update(mode, true, 1.0);
        EXPECT_EQ(c.local_progress, 0.0) << mode;
    }
    c.update(1, true, 1.0);
    const double per_frame = double(ene_frame_advance()) / 60.0 / 280.0;
    EXPECT_NEAR(c.local_progress, per_frame, 1e-9);
    EXPECT_EQ(c.progress, c.local_progress) << "the master's progress follows";
    // A correction in a holding mode still lands.
    ene::motion_receive_progress(c, 0.5);
    for (int i = 0; i < 5; ++i) c.update(0, false, 1.0);
    EXPECT_NEAR(c.local_progress, 0.5, 1e-6);
    // Near the end with a correction beyond it: both stop at 1.0.
    c.local_progress = 0.999;
    ene::motion_receive_progress(c, 1.4);
    for (int i = 0; i < 10; ++i) c.update(1, true, 50.0);
    EXPECT_LE(c.local_progress, 1.0);
    EXPECT_LE(c.progress, 1.0);
    EXPECT_NEAR(c.pose.m[3], 100.0f, 1e-3f) << "the body at the route's end";
}

TEST(Citadel, MarginTestOfItsAreas) {
    ene::EneBossMotionCitadel c;
    EXPECT_FALSE(c.hit_test_margin({0, 0, 0}, 1000)) << "no model: empty areas";
    // Area 0 as the EFX02 node gives it: radius 62 at (10, 0, 0); no CORE01 node.
    BossAreaShape& a = c.areas[0];
    a.ref.shape_kind = 1;
    a.ref.placed = 1;
    a.ref.size_x = 62;
    mat_identity(a.world);
    a.world.m[3] = 10;
    mat_identity(a.inverse);
    a.inverse.m[3] = -10;
    EXPECT_TRUE(c.hit_test_margin({80, 0, 0}, 10)) << "70 from the node";
    EXPECT_FALSE(c.hit_test_margin({83, 0, 0}, 10)) << "73 from the node";
}

}  // namespace
