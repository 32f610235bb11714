// Joint chains: a chain dragged by its root, impulses and settling.
#include <gtest/gtest.h>

#include <cmath>

#include "model/jchain.h"

namespace {

class JointChainTest : public ::testing::Test {
protected:
    void SetUp() override {
        jchain_globals_reset();
        jchain_set_time_factor(1.0f);
        s = jchain_set_create();
        ASSERT_NE(s, nullptr);
        for (Mat4& m : world) mat_identity(m);
        jchain_set_simulate(2, s, world);
        s->flags &= ~JCHAIN_GRAVITY;
    }
    JointChainSet* s = nullptr;
    Mat4 world[JCHAIN_LINKS];
};

TEST_F(JointChainTest, RootPulledTowardATargetDragsTheWaistBehind) {
    const Vec3 target = {6, 0, 0};
    s->target_pos = target;
    s->flags |= JCHAIN_PULL;
    jchain_set_update(s);
    const JointChainLink& root = s->links[0];
    EXPECT_NEAR(root.matrix.m[3], 1.0f, 1e-5f);  // a sixth of the way
    // The waist hangs 0.5 below its origin; its tip keeps its place and the link turns to it:
    // direction (-1, -0.5) from the moved origin (1, 0), scaled to the link length.
    const JointChainLink& waist = s->links[1];
    const float n = std::sqrt(1.25f);
    EXPECT_NEAR(waist.tip.x, 1.0f - 0.5f / n, 1e-4f);
    EXPECT_NEAR(waist.tip.y, -0.25f / n, 1e-4f);
    EXPECT_NEAR(waist.tip.z, 0.0f, 1e-5f);
    jchain_set_update(s);
    EXPECT_NEAR(s->links[0].matrix.m[3], 1.0f + 5.0f / 6.0f, 1e-5f);

    jchain_set_sync(s, world);
    EXPECT_NEAR(world[2].m[3], 1.0f + 5.0f / 6.0f, 1e-5f);  // the root link is slot 2
    EXPECT_NEAR(world[12].m[3], s->links[1].matrix.m[3], 1e-6f);
}

TEST_F(JointChainTest, GravityPullsTheRootDownByTheStepSum) {
    s->flags |= JCHAIN_GRAVITY;
    const float g = 0.0027240694f;
    for (int k = 0; k < 4; ++k) jchain_set_update(s);
    // Velocity grows by g each step before the move: g * (1 + 2 + 3 + 4).
    EXPECT_NEAR(s->links[0].matrix.m[7], -10.0f * g, 1e-6f);
}

TEST_F(JointChainTest, ImpulseOutsideTheSlotsPushesTheChestAndRestartsSettling) {
    jchain_apply_impulse(31, Vec3{0, 0.5f, 0}, s);
    EXPECT_TRUE(s->links[0].flags & 0x2);  // link 0 is the chest, slot 2

    s->target_pos = {600, 0, 0};
    s->flags |= JCHAIN_PULL;
    jchain_set_update(s);
    // The settle timer is on its last half frame: the next step finds it run out.
    s->flags |= JCHAIN_SETTLING;
    s->settle_timer = 0.5f;
    const float x = s->links[0].matrix.m[3];
    jchain_set_update(s);
    EXPECT_FLOAT_EQ(s->links[0].matrix.m[3], x);  // settled: no more steps
    jchain_apply_impulse(5, Vec3{0, 0, 0}, s);
    EXPECT_FALSE(s->flags & JCHAIN_SETTLING);
    jchain_set_update(s);
    EXPECT_GT(s->links[0].matrix.m[3], x);
}

TEST(JointChainPresets, TreeRowsAndPool) {
    jchain_globals_reset();
    EXPECT_EQ(jchain_preset(2, 6)->parent, 5);
    EXPECT_EQ(jchain_preset(3, 6)->parent, -1);
    EXPECT_EQ(jchain_preset(3, 7)->parent, 4);
    EXPECT_EQ(jchain_preset(6, 0), nullptr);
    EXPECT_EQ(jchain_preset(0, 31), nullptr);
    int made = 0;
    while (jchain_set_create()) ++made;
    EXPECT_EQ(made, JCHAIN_POOL);
    jchain_set_update(nullptr);
    jchain_set_sync(nullptr, nullptr);
    jchain_apply_impulse(0, Vec3{1, 0, 0}, nullptr);
    jchain_globals_reset();
}

}  // namespace
