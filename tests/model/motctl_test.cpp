// Motion controls: play head, looping, ends, jumps and events.
#include <gtest/gtest.h>

#include <string>

#include "base/mtxstack.h"
#include "model/motctl.h"
#include "model/motdata.h"
#include "model/motdata_write.h"

namespace {

class MotionControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The pose pass works on the matrix stack, so the stack must be ready before a test runs
        // one.
        mtx_init();
        std::string err;
        MotBoneImage bones;
        const std::vector<uint8_t> bimg = mot_bone_write({mot_demo_skeleton(0, 8)});
        ASSERT_TRUE(mot_bone_parse(bimg.data(), bimg.size(), bones, err)) << err;
        motion_data_install_bones(std::move(bones));
        MotionSetImage set;
        // Set 0 holds two motions: id 0 runs 30 frames, id 1 has none.
        ASSERT_TRUE(motion_set_parse(motion_set_write({mot_demo_motion(8, 30, 10, 0.1f), mot_demo_motion(8, 0, 0, 0)}),
                                     set, err))
            << err;
        motion_data_install_set(0, std::move(set));
        MotHeadTable heads;
        // Motion 0: head angle 90 degrees; an op-0 event at frame 5 and an op-11 event at 10.
        const std::vector<uint8_t> himg = mothead_write({{0, {3, 90, 5, 0, 5, 11, 10, 4, -1}}});
        ASSERT_TRUE(mothead_parse(himg.data(), himg.size(), heads, err)) << err;
        motion_data_install_heads(std::move(heads));
        motctl_set_time_factor(1.0f);
        index = motctl_alloc();
        ASSERT_GE(index, 0);
        c = motctl_get(index);
    }
    void TearDown() override {
        // The controls go before the motion data their skeletons play from.
        motctl_free_all();
        motion_data_release();
    }
    // Flags are only added here, so those of an earlier start in the same test are not cleared by
    // it. The request is taken up by the advance, which also makes the first step: at speed 1 the
    // play head stands at 1 afterwards, not 0.
    void start(uint32_t id, uint32_t flags) {
        c->flags |= flags;
        motctl_request(index, id);
        motctl_advance(index, 0, -1, nullptr, nullptr);
    }
    int index = -1;
    MotionControl* c = nullptr;
};

TEST_F(MotionControlTest, LoopingMotionWrapsAtItsEnd) {
    start(0, MOTCTL_LOOP);
    EXPECT_FLOAT_EQ(c->current, 1.0f);
    EXPECT_NEAR(c->head_angle, 1.5707963f, 1e-6f);
    for (int f = 2; f <= 30; ++f) {
        motctl_advance(index, 0, -1, nullptr, nullptr);
        ASSERT_FLOAT_EQ(c->current, float(f));
        ASSERT_FALSE(c->flags & MOTCTL_STARTED) << f;
    }
    // Frame 30 itself is still shown; only the step to 31 passes the end and wraps to 31 - 30 = 1.
    motctl_advance(index, 0, -1, nullptr, nullptr);
    EXPECT_FLOAT_EQ(c->current, 1.0f);
    EXPECT_TRUE(c->flags & MOTCTL_STARTED);
}

TEST_F(MotionControlTest, MotionWithoutLoopHoldsAtItsEnd) {
    start(0, 0);
    for (int f = 0; f < 40; ++f) motctl_advance(index, 0, -1, nullptr, nullptr);
    EXPECT_FLOAT_EQ(c->current, 30.0f);
    EXPECT_TRUE(c->flags & MOTCTL_AT_END);
    EXPECT_TRUE(c->flags & MOTCTL_LEAVING);
    // The overshoot is carried into the next motion unless it is to be dropped.
    c->speed = 2.5f;
    c->current = 29.0f;
    // 29 + 2.5 = 31.5 lies 1.5 past the end at 30, and the restarted motion begins there. With the
    // overshoot dropped it begins at 0 and takes one full step, to 2.5.
    start(0, 0);
    EXPECT_FLOAT_EQ(c->current, 1.5f);
    c->current = 29.0f;
    start(0, MOTCTL_DROP_OVERSHOOT);
    EXPECT_FLOAT_EQ(c->current, 2.5f);
}

TEST_F(MotionControlTest, ZeroLengthLoopEnds) {
    start(1, MOTCTL_LOOP);  // a motion of 0 frames
    // With no length to wrap by, the motion must end in spite of its loop flag.
    for (int f = 0; f < 3; ++f) motctl_advance(index, 0, -1, nullptr, nullptr);
    EXPECT_FLOAT_EQ(c->current, 0.0f);
    EXPECT_TRUE(c->flags & MOTCTL_AT_END);
    // A play end requested at the start frame empties the range of a longer motion.
    start(0, MOTCTL_LOOP);
    c->play_end_request = 0.0f;
    motctl_advance(index, 0, -1, nullptr, nullptr);
    EXPECT_FLOAT_EQ(c->current, 0.0f);
    // A jump far past the end wraps in one step.
    c->play_end_request = 30.0f;
    // At 3.0e9 neighbouring floats are 256 apart, so taking off 30 at a time would never change
    // the value. Only the range of the result is checked.
    c->jump_request = 3.0e9f;
    motctl_advance(index, 0, -1, nullptr, nullptr);
    EXPECT_GE(c->current, 0.0f);
    EXPECT_LE(c->current, 30.0f);
}

TEST_F(MotionControlTest, EventsFireAndHeldJumpsPassThemOver) {
    start(0, 0);
    // Four steps from frame 1 reach frame 5, where op 0 sets bit 0. The bits last for that advance
    // only.
    for (int f = 2; f <= 5; ++f) motctl_advance(index, 0, -1, nullptr, nullptr);
    EXPECT_EQ(c->event_bits, 1u);
    motctl_advance(index, 0, -1, nullptr, nullptr);
    EXPECT_EQ(c->event_bits, 0u);

    start(0, 0);
    // The restart puts the play head at 1, so the jump to 20 crosses both events, at 5 and 10. A
    // held control lands exactly on 20, with no step added.
    c->flags |= MOTCTL_HOLD;
    c->jump_request = 20.0f;
    motctl_advance(index, 0, -1, nullptr, nullptr);
    EXPECT_FLOAT_EQ(c->current, 20.0f);
    EXPECT_EQ(c->event_bits, 1u << 11);  // op 0 passed over, op 11 fired
    // The 4 is the word after the frame in the op-11 event.
    EXPECT_EQ(c->event_flags, 4u);
}

TEST_F(MotionControlTest, PosePassPlacesTheSkeletonAndIsClearedNextFrame) {
    start(0, MOTCTL_LOOP);
    motctl_pose_pass(index, 0, -1);
    EXPECT_TRUE(c->flags & MOTCTL_POSED);
    // The pass must pop every matrix it pushes.
    EXPECT_EQ(mtx_depth(), 0);
    const Mat4& w = c->skel->bones[1].world;
    EXPECT_NEAR(w.m[7], 0.25f, 0.1f);  // one bone up from the root
    motctl_advance(index, 0, -1, nullptr, nullptr);
    EXPECT_FALSE(c->flags & MOTCTL_POSED);
}

TEST_F(MotionControlTest, OutOfRangeIndexesAndUnloadedSetsAreIgnored) {
    motctl_advance(-1, 0, -1, nullptr, nullptr);
    motctl_advance(MOTCTL_POOL, 0, -1, nullptr, nullptr);
    EXPECT_EQ(motctl_get(MOTCTL_POOL), nullptr);
    // The id's upper half picks the set, the lower half the motion. A request that can't be met is
    // dropped, not left pending.
    start(0x30000, 0);  // set 3 is not loaded
    EXPECT_EQ(c->current_id, 0xffffffffu);
    EXPECT_FALSE(c->flags & MOTCTL_CHANGE);
}

}  // namespace
