// The frame hand-off between the main thread and the render thread, without GL: the
// thread's frame body is a test hook.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "render/lifecycle.h"
#include "render/render_imports.h"
#include "render/render_thread.h"
#include "support/scoped_imports.h"

namespace {
std::atomic<int> g_frames{0};
std::atomic<int> g_sleep_us{0};
std::atomic<bool> g_hold{false};
std::atomic<int> g_torn{0};
std::atomic<int> g_seen_frame{-1};
std::atomic<int> g_slot_ok{1};
std::atomic<int> g_setup_slot_ok{0};

// Layer-slot data: the main thread fills its slot with the frame number, the render
// thread checks that its slot holds one frame number throughout.
constexpr int kWords = 64;
int g_data[2][kWords];

void sleep_us(int us) {
    if (us > 0) std::this_thread::sleep_for(std::chrono::microseconds(us));
}

void setup_hook() { g_setup_slot_ok = render_layer_slot() == ((render_layer_index() + 1) & 1); }

void frame_hook() {
    while (g_hold.load()) std::this_thread::yield();
    if (render_layer_slot() != render_layer_index()) g_slot_ok = 0;
    render_wait_frame();  // on the render thread this must return at once
    const int* d = g_data[render_layer_slot()];
    const int first = d[0];
    sleep_us(g_sleep_us.load());
    for (int i = 1; i < kWords; ++i)
        if (d[i] != first) g_torn.fetch_add(1);
    g_seen_frame = first;
    g_frames.fetch_add(1);
}

// The thread's steps without the window: the test's setup and frame.
bool attach_nothing() { return true; }
void nothing() {}
bool launch(ScopedImports<RenderImports>& imp) {
    imp->thread_attach = attach_nothing;
    imp->thread_setup = setup_hook;
    imp->thread_frame = frame_hook;
    imp->thread_present = nothing;
    imp->thread_detach = nothing;
    return render_thread_launch();
}

void reset() {
    g_frames = 0;
    g_sleep_us = 0;
    g_hold = false;
    g_torn = 0;
    g_seen_frame = -1;
    g_slot_ok = 1;
    g_setup_slot_ok = 0;
    for (auto& slot : g_data)
        for (int& v : slot) v = -1;
    render_layer_init();
}

void fill_main_slot(int frame, int sleep_between) {
    int* d = g_data[render_layer_slot()];
    for (int i = 0; i < kWords; ++i) {
        d[i] = frame;
        if (i == kWords / 2) sleep_us(sleep_between);
    }
}
}  // namespace

TEST(RenderHandoff, WaitBeforeStartAndStopWithoutStartReturn) {
    render_thread_stop();
    EXPECT_EQ(render_wait_frame(), 1);
    EXPECT_FALSE(render_thread_running());
    EXPECT_EQ(render_layer_slot(), (render_layer_index() + 1) & 1);  // not the render thread
}

struct SlowSide {
    int render_us, main_us;
};
class RenderHandoffSlow : public ::testing::TestWithParam<SlowSide> {};

// Each frame the render thread sees exactly the data the main thread wrote the frame
// before, never a mix, however slow either side is.
TEST_P(RenderHandoffSlow, NoTornSlotNoDeadlock) {
    reset();
    g_sleep_us = GetParam().render_us;
    ScopedImports<RenderImports> imp(render_imports());
    ASSERT_TRUE(launch(imp));
    constexpr int kFrames = 40;
    for (int f = 0; f < kFrames; ++f) {
        render_thread_sync();
        EXPECT_EQ(render_thread_kick_state(), 0);
        if (f >= 2) {
            EXPECT_EQ(g_seen_frame.load(), f - 2);  // the frame kicked last drew the data before
        }
        render_frame_swap();
        render_thread_kick();
        fill_main_slot(f, GetParam().main_us);
    }
    render_thread_sync();
    EXPECT_EQ(g_setup_slot_ok.load(), 1);  // the set-up ran before the first frame
    EXPECT_EQ(g_frames.load(), kFrames);
    EXPECT_EQ(g_torn.load(), 0);
    EXPECT_EQ(g_slot_ok.load(), 1);
    render_thread_stop();
    EXPECT_EQ(g_frames.load(), kFrames + 1);  // the stop resumes the idle thread for one last frame
    EXPECT_FALSE(render_thread_running());
}
INSTANTIATE_TEST_SUITE_P(Sides, RenderHandoffSlow,
                         ::testing::Values(SlowSide{0, 0}, SlowSide{3000, 0}, SlowSide{0, 3000}, SlowSide{800, 800}));

// A kick while a frame is drawn makes exactly one more frame, without waiting in between.
TEST(RenderHandoff, KickDuringFrameDrawsOneMoreFrame) {
    reset();
    ScopedImports<RenderImports> imp(render_imports());
    ASSERT_TRUE(launch(imp));
    g_hold = true;
    EXPECT_EQ(render_thread_kick(), 0);
    while (render_thread_kick_state() != 2) std::this_thread::yield();
    EXPECT_EQ(render_thread_kick(), 2);
    EXPECT_EQ(render_thread_kick_state(), 3);
    EXPECT_EQ(render_thread_kick(), 3);  // already kicked: nothing more
    g_hold = false;
    render_thread_sync();
    EXPECT_EQ(g_frames.load(), 2);
    EXPECT_EQ(render_thread_kick_state(), 0);
    render_thread_stop();
}

// Stopping while a frame is drawn finishes that frame and ends without another.
TEST(RenderHandoff, StopWhileDrawingFinishesTheFrame) {
    reset();
    ScopedImports<RenderImports> imp(render_imports());
    ASSERT_TRUE(launch(imp));
    g_hold = true;
    render_thread_kick();
    while (render_thread_kick_state() != 2) std::this_thread::yield();
    std::thread release([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        g_hold = false;
    });
    render_thread_stop();
    release.join();
    EXPECT_EQ(g_frames.load(), 1);
    EXPECT_EQ(render_wait_frame(), 1);  // after the stop the wait returns at once
}

namespace {
// A held release and what a frame read of the record it frees.
std::atomic<int> g_released{0};
void count_release(void* what) {
    static_cast<std::atomic<int>*>(what)->fetch_add(1);
    // A release that hands over another one: it runs at a later kick, not inside this one.
    if (static_cast<std::atomic<int>*>(what) == &g_released && g_released.load() == 1)
        render_release_later(count_release, &g_released);
}
}  // namespace

// A release handed over while a frame is drawn waits out that frame and the one the next
// kick starts; a kick after both runs it, without a wait of its own; a stop runs the rest.
TEST(RenderHandoff, ReleasesWaitForTheFramesThatMayDrawThem) {
    reset();
    g_released = 0;
    ScopedImports<RenderImports> imp(render_imports());
    ASSERT_TRUE(launch(imp));
    g_hold = true;
    render_thread_kick();
    while (render_thread_kick_state() != 2) std::this_thread::yield();
    render_release_later(count_release, &g_released);  // the frame in hand may draw it
    EXPECT_EQ(render_releases_held(), 1);
    g_hold = false;
    render_thread_sync();
    EXPECT_EQ(g_released.load(), 0);  // the frame's end alone releases nothing
    render_frame_swap();
    render_thread_kick();  // this frame draws the lists queued with it
    EXPECT_EQ(g_released.load(), 0);
    render_thread_sync();
    render_frame_swap();
    render_thread_kick();
    EXPECT_EQ(g_released.load(), 1);
    EXPECT_EQ(render_releases_held(), 1);  // the one it handed over
    render_thread_stop();
    EXPECT_EQ(g_released.load(), 2);
    EXPECT_EQ(render_releases_held(), 0);
    // Without a render thread a release runs at once.
    std::atomic<int> at_once{0};
    render_release_later(count_release, &at_once);
    EXPECT_EQ(at_once.load(), 1);
}
