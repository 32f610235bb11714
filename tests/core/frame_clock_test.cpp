// The frame-step clock on a virtual microsecond source: whole frames per step for speeds
// and ticks, the accumulator's wrap, a stopped clock, and a wrapping microsecond clock.
#include <gtest/gtest.h>

#include <vector>

#include "base/task.h"
#include "core/frame_clock.h"

namespace {
// Set by the tests, so time moves only when they say so.
uint32_t g_usec = 0;
uint32_t virtual_usec() { return g_usec; }

class FrameClockTest : public testing::Test {
protected:
    void SetUp() override {
        g_usec = 0;
        frame_clock_set_source(virtual_usec);
        // Reset comes after the source is set, so the clock starts from virtual time and not the
        // real one.
        frame_clock_reset();
    }
    void TearDown() override {
        frame_clock_set_source(nullptr);
        frame_clock_reset();
    }
};

// The frame count is the difference between the whole parts of the accumulator. At speed 0.5 it
// goes 0.5, 1.0, 1.5, 2.0, which gives 0, 1, 0, 1.
TEST_F(FrameClockTest, WholeFramesPerStepBySpeedAndTicks) {
    struct Case {
        float speed, ticks;
        std::vector<int> frames;
    };
    const Case cases[] = {
        {1.0f, 1.0f, {1, 1, 1, 1}},
        {0.5f, 1.0f, {0, 1, 0, 1}},
        {2.0f, 1.0f, {2, 2, 2, 2}},
        {1.0f, 2.0f, {2, 2, 2, 2}},
        {0.0f, 1.0f, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        frame_clock_reset();
        frame_clock().requested_speed = c.speed;
        frame_clock().ticks = c.ticks;
        std::vector<int> got;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            frame_clock_step();
            got.push_back(frames_elapsed());
        }
        EXPECT_EQ(got, c.frames) << "speed " << c.speed << " ticks " << c.ticks;
        EXPECT_FLOAT_EQ(frame_clock().speed, c.speed);
        EXPECT_FLOAT_EQ(frame_clock().step, c.speed * c.ticks);
        // A stopped clock has step 0; its inverse is set to 1 instead of dividing by zero.
        EXPECT_FLOAT_EQ(frame_clock().inverse_step, c.speed == 0.0f ? 1.0f : 1.0f / (c.speed * c.ticks));
    }
}

TEST_F(FrameClockTest, AccumulatorWrapsWithoutChangingTheFrameCount) {
    frame_clock().accumulator = 999.5f;
    frame_clock_step();
    EXPECT_EQ(frames_elapsed(), 1);  // int(1000.5) - int(999.5)
    // The count is taken from 1000.5 before the wrap takes off 1000; counted afterwards it would
    // be 0 - 999.
    EXPECT_FLOAT_EQ(frame_clock().accumulator, 0.5f);
    frame_clock_step();
    EXPECT_EQ(frames_elapsed(), 1);
    EXPECT_FLOAT_EQ(frame_clock().accumulator, 1.5f);
}

TEST_F(FrameClockTest, SecondsFromTheMicrosecondClockAcrossItsWrap) {
    g_usec = 0xFFFFFF00u;
    frame_clock_reset();
    // The sum wraps to 16411, but unsigned subtraction of the start value still gives 16667.
    g_usec = 0xFFFFFF00u + 16667u;  // wraps past 2^32
    frame_clock_step();
    EXPECT_EQ(frame_clock().delta_usec, 16667);
    EXPECT_NEAR(frame_clock().delta_seconds, 0.016667f, 1e-6f);
    g_usec += 33334u;
    frame_clock_step();
    // 16667 + 33334 = 50001 microseconds, so the total carries on across the wrap.
    EXPECT_NEAR(frame_clock().total_seconds, 0.05f, 1e-5f);
}

TEST(IdleTask, RunsWhilePausedAndDoesNothing) {
    task_system_init();
    idle_task_open();
    TaskInfo* t = find_task(kIdleTaskId);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->flags & TASK_RUN_PAUSED);
    // The task has no work block, and the frame below must run without one.
    EXPECT_EQ(t->work, nullptr);
    EXPECT_EQ(t->priority, 1);
    task_frame(0);
    close_all_tasks();
}
}  // namespace
