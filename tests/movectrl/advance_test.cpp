// Motion advance and application over frames, against hand-computed frames: a reload of
// three phases (10, 5 and 8 frames) entered from standing and left again.
#include <gtest/gtest.h>

#include <cmath>

#include "motion_fixture.h"

namespace {

// The robot model's body plays the motions the motion state sets; its players' frames
// advance over the lengths in the motion data.
class Advance : public MotionData {
protected:
    RobMotionModel model;
    void SetUp() override {
        MotionData::SetUp();
        model.model = motions.robot();
        ASSERT_NE(model.model, nullptr);
        for (int half : {0, 1}) model.set_motion(half, M_STAND);  // the robot stands
    }
    // One frame of the pipeline's motion part.
    void frame(int kind = 0, float step = 1.f, const float* aim = nullptr) {
        model.tick(step);
        m.state &= ~(RM_LOWER_FINISHED | RM_UPPER_FINISHED);
        if (model.finished(0)) m.state |= RM_LOWER_FINISHED;
        if (model.finished(1)) m.state |= RM_UPPER_FINISHED;
        robmotion_update_lower(&model, m);
        robmotion_update_upper(m, &model);
        robmotion_apply(m, &model, false, false, aim, kind, step);
        rob_body_update(model.model->body, 0);  // the robot model's update follows the movement
    }
};

TEST_F(Advance, ReloadPhasesFollowTheMotionEnds) {
    robmotion_request(0, m, 0, 2, 2);
    struct Check {
        int tick;
        uint32_t seq;
        int phase;
        uint32_t motion;
        float frame;
    };
    // A phase's motion ends on the tick its frame reaches the length; the next phase's
    // motion is set at frame 0 in the same tick.
    const Check checks[] = {
        {0, 3, 0, M_RELOAD0, 0}, {9, 3, 0, M_RELOAD0, 9},  {10, 3, 1, M_RELOAD1, 0}, {14, 3, 1, M_RELOAD1, 4},
        {15, 3, 2, M_RELOAD2, 0}, {22, 3, 2, M_RELOAD2, 7}, {23, 3, 2, M_RELOAD2, 8},
    };
    size_t next = 0;
    for (int tick = 0; tick <= 23; ++tick) {
        frame();
        if (next < std::size(checks) && checks[next].tick == tick) {
            const Check& c = checks[next++];
            EXPECT_EQ(m.lower_seq, c.seq) << tick;
            EXPECT_EQ(m.lower_phase, c.phase) << tick;
            EXPECT_EQ(m.upper_phase, c.phase) << tick;
            EXPECT_EQ(model.current_motion(0), c.motion) << tick;
            EXPECT_EQ(model.current_motion(1), c.motion) << tick;
            EXPECT_FLOAT_EQ(model.frame(0), c.frame) << tick;
            EXPECT_FLOAT_EQ(model.frame(1), c.frame) << tick;
            EXPECT_EQ(uint32_t(rob_body_motion_lower(model.model->body)), c.motion) << tick;
            EXPECT_EQ(uint32_t(rob_body_motion_upper(model.model->body)), c.motion) << tick;
        }
    }
    ASSERT_EQ(next, std::size(checks));
    EXPECT_TRUE(m.state & RM_LOWER_DONE);
    EXPECT_TRUE(robmotion_phase_done(m, false));
    EXPECT_FALSE(model.looping(0));
    // Back to standing once the last phase is done.
    robmotion_request(0, m, 0, 0, 0);
    EXPECT_EQ(m.next_lower_seq, 1u);
    frame();
    EXPECT_EQ(m.lower_seq, 1u);
    EXPECT_EQ(m.lower_phase, 0);
    EXPECT_EQ(model.current_motion(0), M_STAND);
    EXPECT_FLOAT_EQ(model.frame(0), 0.f);
    EXPECT_TRUE(model.looping(0));
    EXPECT_TRUE(m.state & RM_LOWER_CHANGED);
}

// A new sequence fades in on the body: from the pose shown when it started, the bones move
// toward the new motion's own pose over the blend length (12 frames) and are that pose
// afterwards. Stand at its peak (frame 15 of 30, +10 degrees) into walk (from -10).
TEST_F(Advance, ANewSequenceFadesInFromTheLastPose) {
    constexpr int kBone = 1;  // swings about z in every demo motion
    auto rot_z = [](const MotionControl* c) { return c->skel->bones[size_t(kBone)].rot.z; };
    // The walk's own pose at a frame: a scratch body plays it without a fade.
    auto walk_at = [&](float at) {
        const int b = rob_body_create();
        EXPECT_GE(b, 0);
        rob_body_restart_lower(b, M_WALK);
        rob_body_update(b, 0);
        rob_body_set_jump_lower(b, at);
        rob_body_set_speed(b, 0.0f);
        rob_body_update(b, 0);
        const float z = rot_z(motctl_get(rob_body_get(b)->lower));
        rob_body_free(b);
        return z;
    };
    for (int f = 0; f < 15; ++f) frame();
    const MotionControl* low = motctl_get(rob_body_get(model.model->body)->lower);
    ASSERT_NE(low, nullptr);
    const float shown = rot_z(low);
    EXPECT_NEAR(shown, 10.0f * 0.017453292f, 1e-4f);
    robmotion_request(3, m, 0, 0, 0);
    frame();
    ASSERT_EQ(model.current_motion(0), M_WALK);
    ASSERT_TRUE(m.state & RM_LOWER_BLEND);
    for (int f = 1; f <= 14; ++f) {
        frame();
        const float own = walk_at(rob_body_frame_lower(model.model->body)), now = rot_z(low);
        const float w = rob_body_blend_weight_lower(model.model->body);
        if (f < 11) {
            // Between the last stand pose and the walk's, the weight rising by 1/12 a step.
            EXPECT_NEAR(w, float(f + 1) / 12.0f, 1e-5f) << f;
            EXPECT_NEAR(rob_body_blend_weight_upper(model.model->body), w, 1e-5f) << "the upper half fades along";
            EXPECT_NEAR(now, shown + (own - shown) * w, 1e-4f) << f;
            EXPECT_GT(std::fabs(now - own), 1e-3f) << f;
        } else {
            EXPECT_NEAR(now, own, 1e-5f) << "the fade is over at step " << f;
        }
    }
}

// The motion flags' no-blend bit: the next sequence enters at full weight on both halves.
TEST_F(Advance, NoBlendFlagEntersAtFullWeight) {
    for (int f = 0; f < 15; ++f) frame();
    m.motion_flags |= RMF_NO_BLEND;
    robmotion_request(3, m, 0, 0, 0);
    frame();
    ASSERT_EQ(model.current_motion(0), M_WALK);
    EXPECT_FALSE(m.state & (RM_LOWER_BLEND | RM_UPPER_BLEND));
    EXPECT_EQ(rob_body_blend_weight_lower(model.model->body), 1.0f);
    EXPECT_EQ(rob_body_blend_weight_upper(model.model->body), 1.0f);
}

TEST_F(Advance, LoopingPhaseReportsEachLoopAndStaysPut) {
    for (int tick = 1; tick <= 61; ++tick) {
        frame();
        const bool loop_end = tick % 30 == 0;
        EXPECT_EQ((m.state & RM_LOWER_DONE) != 0, loop_end) << tick;
        EXPECT_EQ(m.lower_phase, 0) << tick;
        EXPECT_FLOAT_EQ(model.frame(0), float(tick % 30)) << tick;
    }
}

TEST_F(Advance, PlaybackSpeedsAndHalfSpeedTicks) {
    m.motion_rate = 0.5f;
    robmotion_request(0, m, 0, 2, 2);
    frame(0, 2.f);  // enters the reload at frame 0
    for (int tick = 1; tick <= 9; ++tick) frame(0, 2.f);
    // 9 ticks of 2 frames at half speed: frame 9 of 10.
    EXPECT_EQ(model.current_motion(0), M_RELOAD0);
    EXPECT_FLOAT_EQ(model.frame(0), 9.f);
    frame(0, 2.f);
    EXPECT_EQ(model.current_motion(0), M_RELOAD1);
    // A reload lasting 20 frames plays its 5-frame upper motion at a quarter speed.
    m.reload_frames = 20;
    frame(0, 1.f);
    EXPECT_FLOAT_EQ(model.speed(1), 0.5f * 5.f / 20.f);
}

TEST_F(Advance, FrameCheckMendsDriftOnlyForThisCabinetsRobot) {
    robmotion_request(0, m, 0, 2, 2);
    frame();
    for (int kind : {1, 2, 0}) {
        frame(kind);
        model.set_frame(1, model.frame(1) + 0.5f);  // the upper half drifts
        const float lower_before = model.frame(0);
        robmotion_apply(m, &model, false, false, nullptr, kind, 1.f);
        EXPECT_FLOAT_EQ(model.frame(0), kind == 0 ? model.frame(1) : lower_before) << kind;
        model.set_frame(0, model.frame(1));
    }
}

TEST_F(Advance, ApplicationHandsOverStanceAimAndMode) {
    const float pitch = 1.f;
    frame(0, 1.f, &pitch);
    EXPECT_FLOAT_EQ(model.aim_pitch(), -0.7853982f);  // clamped to 45 degrees, negated
    const float down = -1.f;
    frame(0, 1.f, &down);
    EXPECT_FLOAT_EQ(model.aim_pitch(), 0.5235988f);
    EXPECT_EQ(model.stance(), 0);
    EXPECT_EQ(model.update_mode(), 0);
    frame(1);
    EXPECT_EQ(model.update_mode(), 1);  // a bot with a plain upper half
    frame(2);
    EXPECT_EQ(model.update_mode(), 2);
    EXPECT_EQ(model.flag_word(), 0x160100u);
}

// Each entry bit is set in the step whose new sequence enters its class, posture or action
// type, and gone in the next step that stays there.
TEST(EntryBits, LastTheStepOfTheEntryOnly) {
    struct Row {
        int cls, posture, action;
        bool second;
        uint32_t bit;
    };
    const Row rows[] = {
        {3, 0, 0, false, RM_DASH3_ENTERED},          {6, 0, 0, false, RM_DASH6_ENTERED},
        {7, 0, 0, true, RM2_DASH7_ENTERED},          {4, 0, 0, false, RM_BOOST_ENTERED},
        {5, 0, 0, false, RM_GUARD_ENTERED},          {0, 2, 0, false, RM_POSTURE2_ENTERED},
        {0, 3, 0, false, RM_POSTURE3_ENTERED},       {0, 4, 0, true, RM2_POSTURE4_ENTERED},
        {0, 0, 9, false, RM_LOWER_TYPE9_ENTERED},    {0, 0, 2, false, RM_RELOAD_ENTERED},
        {0, 0, 7, false, RM_UPPER_TYPE7_ENTERED},    {0, 0, 11, false, RM_UPPER_TYPE11_ENTERED},
        {0, 0, 13, true, RM2_UPPER_TYPE13_ENTERED},  {0, 0, 20, true, RM2_UPPER_TYPE20_ENTERED},
        {0, 0, 21, true, RM2_UPPER_TYPE21_ENTERED},
    };
    const uint32_t kSeq = 20;
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "class " << r.cls << " posture " << r.posture << " action " << r.action);
        SeqmotDesc d = motion_desc();
        d.info[kSeq] = {0, r.cls, r.posture, r.action};
        const std::vector<uint8_t> file = seqmot_write(d);
        SeqmotData data;
        std::string err;
        ASSERT_TRUE(seqmot_parse(file.data(), file.size(), data, err)) << err;
        seqmot_install(std::move(data));
        RobMotion m;
        robmotion_construct(m, nullptr, nullptr);
        robmotion_setup_state(m);
        RobMotionModel model;  // no robot model: the players alone
        // Locked, the pending sequence is entered directly by both halves.
        m.state |= RM_LOCKED;
        m.next_lower_seq = m.next_upper_seq = kSeq;
        const auto word = [&] { return r.second ? m.state2 : m.state; };
        robmotion_update_lower(&model, m);
        robmotion_update_upper(m, &model);
        ASSERT_EQ(m.lower_seq, kSeq);
        ASSERT_EQ(m.upper_seq, kSeq);
        EXPECT_TRUE(word() & r.bit);
        for (int step = 0; step < 3; ++step) {
            model.tick(1.f);
            robmotion_update_lower(&model, m);
            robmotion_update_upper(m, &model);
            ASSERT_EQ(m.lower_seq, kSeq);
            EXPECT_FALSE(word() & r.bit) << "step " << step;
        }
        seqmot_unload();
    }
}

TEST_F(Advance, NoModelNoStep) {
    m.next_lower_seq = 3;
    EXPECT_FALSE(robmotion_update_lower(nullptr, m));
    EXPECT_FALSE(robmotion_update_upper(m, nullptr));
    EXPECT_EQ(m.lower_seq, 1u);
    EXPECT_EQ(m.next_lower_seq, 3u);
}

TEST_F(Advance, PendingNextEqualToCurrentIsDropped) {
    m.next_lower_seq = 1;
    bool blend = false;
    EXPECT_EQ(robmotion_advance_half(m, false, &blend), 0u);
    EXPECT_EQ(m.next_lower_seq, 0u);
    EXPECT_EQ(m.lower_seq, 1u);
}

}  // namespace
