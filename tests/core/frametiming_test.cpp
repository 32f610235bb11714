#include <gtest/gtest.h>

#include "base/debugflags.h"
#include "core/frametiming.h"
#include "core/core_imports.h"
#include "support/scoped_imports.h"

TEST(FrameTiming, TickBookkeeping) {
    struct Case { int32_t rem, interval, want_rem, want_passes; };
    const Case cases[] = {
        {0, 16667, 0, 0},
        {0, 1000000, 0, 4},          // one-second stall: capped, remainder dropped
        {-10000, 0, -10000, -1},     // early frame
        {0, 16667 * 2 + 5, 5, 1},
        {100, 16667 - 50, 50, 0},
    };
    for (const auto& c : cases) {
        tick_remainder_us = c.rem;
        frame_tick_bookkeeping(c.interval);
        EXPECT_EQ(tick_remainder_us, c.want_rem) << c.rem << " " << c.interval;
        EXPECT_EQ(catchup_passes, c.want_passes) << c.rem << " " << c.interval;
    }
}

namespace {
uint32_t g_now = 0;
uint32_t fake_now() { return g_now; }
int g_given = 0;
void fake_set(int n) { g_given = n; }

void run_frames(int n, int32_t work, int32_t step_us = 16667) {
    for (int i = 0; i < n; ++i) {
        g_now += uint32_t(step_us);
        frame_work_us = work;
        frame_sync(1);
        frame_measure();
    }
}
}  // namespace

TEST(FrameTiming, AdaptiveModesRiseAndFall) {
    ScopedImports<CoreImports> imp(core_imports());
    imp->now_us = fake_now;
    imp->set_swap_interval = fake_set;
    imp->render_thread_running = [] { return true; };  // frames are paced by a render thread
    imp->wait_render_frame_done = [] {};
    debug_flags = 0;
    frame_timing_init();
    EXPECT_EQ(g_given, 1);

    vsync_mode_requested = 1;
    run_frames(2, 8000);
    EXPECT_EQ(swap_interval_chosen, 1);
    run_frames(80, 30000);  // busy well past one tick
    EXPECT_EQ(swap_interval_chosen, 2);
    EXPECT_EQ(frame_step_scale, 2.0f);
    EXPECT_EQ(g_given, 2);
    run_frames(200, 5000);  // both averages a tick below: back to 1
    EXPECT_EQ(swap_interval_chosen, 1);

    vsync_mode_requested = 3;  // never drops to 1
    run_frames(200, 1000);
    EXPECT_EQ(swap_interval_chosen, 2);

    vsync_mode_requested = 4;
    run_frames(2, 1000);
    EXPECT_EQ(swap_interval_chosen, 3);

    debug_flag_set(14);  // catch-up mode keeps the interval at 1
    run_frames(1, 1000);
    EXPECT_EQ(swap_interval_chosen, 1);
    debug_flags = 0;

    // A vblank count of 2 holds the swap interval while the step scale follows the choice.
    vsync_mode_requested = 0;
    run_frames(2, 1000);
    frame_sync(2);
    EXPECT_EQ(swap_interval, 2);
    frame_measure();
    EXPECT_EQ(frame_step_scale, 1.0f);
}
