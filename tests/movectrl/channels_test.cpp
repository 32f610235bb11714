// The per-frame update from the model: attack channels over frames, the hit timer and
// the model-data factors.
#include <gtest/gtest.h>

#include "motion_fixture.h"
#include "movectrl/robctrl.h"

namespace {

using Channels = MotionData;

TEST_F(Channels, ChannelFramesHitsAndEnds) {
    FakeModel model;
    struct Step {
        const char* what;
        uint32_t upper_motion, lower_motion;
        float upper_frame;
        int value;  // channel 0's value this frame, -1 inactive
        uint32_t result;
        bool on, hitting;
    };
    // Channel 0 of kind 7 is active for two frames, then its window (value 3 frames from
    // frame 2) runs out; a second window is cut short by a new upper motion.
    const Step steps[] = {
        {"first active frame", M_FIRE0, M_STAND, 1, 3, 0x1, true, false},
        {"second active frame hits", M_FIRE0, M_STAND, 2, 3, 0x1, true, true},
        {"inside the window", M_FIRE0, M_STAND, 4, -1, 0x0, true, false},
        {"lower motion changes alone", M_FIRE0, M_WALK, 5, -1, 0x0, true, false},
        {"window over: ended, kept a frame", M_FIRE0, M_WALK, 7, -1, 0x0, false, false},
        {"ended again: now idle", M_FIRE0, M_WALK, 8, -1, 0x2, false, false},
        {"idle stays quiet", M_FIRE0, M_WALK, 9, -1, 0x0, false, false},
        {"active again", M_FIRE0, M_WALK, 1, 3, 0x1, true, false},
        {"new upper motion ends it", M_FIRE1, M_WALK, 0, -1, 0x0, false, false},
    };
    for (const Step& s : steps) {
        model.p[1].motion = s.upper_motion;
        model.p[0].motion = s.lower_motion;
        model.p[1].frame = s.upper_frame;
        model.channel_value[0] = s.value;
        model.channel_kind[0] = 7;
        const uint32_t r = robmotion_update_from_model(m, &model, 1, 1.f);
        EXPECT_EQ(r, s.result) << s.what;
        EXPECT_EQ((m.state2 & 1u) != 0, s.on) << s.what;
        EXPECT_EQ((m.state2 & 4u) != 0, s.hitting) << s.what;
    }
    EXPECT_EQ(m.channel_kind[0], 7);  // kept through the cut-short end while on
}

TEST_F(Channels, HitTimerAndModelData) {
    FakeModel model;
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
    model.p[0].ended = true;
    robmotion_update_from_model(m, &model, 1, 1.f);
    EXPECT_TRUE(m.state & RM_LOWER_FINISHED);
    robmotion_update_from_model(m, nullptr, 1, 1.f);
    EXPECT_FALSE(m.state & RM_LOWER_FINISHED);
    EXPECT_EQ(m.motion_events, 0u);
}

}  // namespace
