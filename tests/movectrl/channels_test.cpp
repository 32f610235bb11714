// The per-frame update from the model: attack channels over frames, the hit timer and
// the model-data factors.
#include <gtest/gtest.h>

#include "motion_fixture.h"
#include "movectrl/robctrl.h"

namespace {

using Channels = MotionData;

// The attack channels are the upper motion's channel events in its head script, played by
// the robot model's body: channel 0 of kind 7 is active on frames 1 and 2 of the strike,
// then its window (value 3 frames from frame 2) runs out; a second window is cut short by
// a new upper motion.
TEST_F(Channels, ChannelFramesHitsAndEnds) {
    constexpr uint32_t kStrike = 40, kStrike2 = 41;
    std::map<uint32_t, uint16_t> frames = kMotionFrames;
    frames[kStrike] = frames[kStrike2] = 12;
    motions.set_frames(frames);
    motions.set_heads({{kStrike, {5, 6, 1, 3, 7, 0, 6, 2, 3, 7, 0, -1}}});
    RobMotionModel model;
    model.model = motions.robot();
    ASSERT_NE(model.model, nullptr);
    model.set_motion(0, M_STAND);
    model.set_motion(1, kStrike);
    struct Step {
        const char* what;
        uint32_t result;
        bool on, hitting;
        void (*before)(RobMotionModel&);
    };
    const Step steps[] = {
        {"first active frame", 0x1, true, false, nullptr},
        {"second active frame hits", 0x1, true, true, nullptr},
        {"inside the window", 0x0, true, false, nullptr},
        {"still inside", 0x0, true, false, nullptr},
        {"lower motion changes alone", 0x0, true, false, [](RobMotionModel& r) { r.set_motion(0, M_WALK); }},
        {"last frame of the window", 0x0, true, false, nullptr},
        {"window over: ended, kept a frame", 0x0, false, false, nullptr},
        {"ended again: now idle", 0x2, false, false, nullptr},
        {"idle stays quiet", 0x0, false, false, nullptr},
        {"active again", 0x1, true, false, [](RobMotionModel& r) { r.set_motion(1, kStrike); }},
        {"new upper motion ends it", 0x0, false, false, [](RobMotionModel& r) { r.set_motion(1, kStrike2); }},
    };
    for (const Step& s : steps) {
        if (s.before) s.before(model);
        model.tick(1.f);
        rob_body_update(model.model->body, 0);
        const uint32_t r = robmotion_update_from_model(m, &model, 1, 1.f);
        EXPECT_EQ(r, s.result) << s.what;
        EXPECT_EQ((m.state2 & 1u) != 0, s.on) << s.what;
        EXPECT_EQ((m.state2 & 4u) != 0, s.hitting) << s.what;
    }
    EXPECT_EQ(m.channel_kind[0], 7);  // kept through the cut-short end while on
}

TEST_F(Channels, HitTimerAndModelData) {
    RobMotionModel model;
    m.hit_timer = 2;
    robmotion_update_from_model(m, &model, 1, 1.f);
    EXPECT_TRUE(m.hit_flags & 0x10);
    robmotion_update_from_model(m, &model, 1, 1.f);
    EXPECT_FALSE(m.hit_flags & 0x10);
    model.data[1].speed = 0.5f;
    model.data[1].flag_value = 1;
    model.data[0].speed = 2.f;
    robmotion_update_from_model(m, &model, 1, 1.f);
    EXPECT_EQ(m.upper_speed, 0.5f);
    EXPECT_EQ(m.lower_speed, 2.f);
    EXPECT_TRUE(m.motion_flags & 0x10);
    m.lower_seq = 8;  // class 9: both factors 1
    robmotion_update_from_model(m, &model, 1, 1.f);
    EXPECT_EQ(m.upper_speed, 1.f);
    EXPECT_EQ(m.lower_speed, 1.f);
    model.set_motion(0, M_FIRE0);  // six frames in the motion data
    model.set_loop(0, false);
    model.tick(5.f);
    robmotion_update_from_model(m, &model, 1, 1.f);
    EXPECT_FALSE(m.state & RM_LOWER_FINISHED);
    model.tick(1.f);
    robmotion_update_from_model(m, &model, 1, 1.f);
    EXPECT_TRUE(m.state & RM_LOWER_FINISHED);
    robmotion_update_from_model(m, nullptr, 1, 1.f);
    EXPECT_FALSE(m.state & RM_LOWER_FINISHED);
    EXPECT_EQ(m.motion_events, 0u);
}

}  // namespace
