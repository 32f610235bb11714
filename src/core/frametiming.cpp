// Frame timing and swap-interval selection (main thread only).
#include "core/frametiming.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/debugflags.h"
#include "core/battlesetup.h"
#include "core/core_imports.h"
#include "core/syssvc.h"
#include "platform/clock.h"
#include "platform/window.h"

float nominal_fps = 60.0f;
float nominal_frame_s = 1.0f / 60.0f;
float frame_step_scale = 1.0f;
float frame_speed_factor = 1.0f;

float frame_time_factor() { return frame_step_scale * frame_speed_factor; }
int32_t swap_interval = 1;
int32_t swap_interval_chosen = 1;
int32_t vsync_mode_requested = 0;
int32_t vsync_mode = 0;
uint32_t frame_start_us = 0;
uint32_t prev_frame_start_us = 0;
int32_t frame_work_us = 0;
int32_t frame_interval_us = 0;
int32_t render_us = 0;
float measured_fps = 0.0f;
int32_t tick_remainder_us = 0;
int32_t catchup_passes = 0;
uint32_t total_us = 0;
uint32_t sync_end_us = 0;
LoadTracker work_load;
LoadTracker render_load;

namespace {
constexpr int32_t kTick = 16667;
uint32_t now_us() { return core_imports().now_us(); }

// Without a render thread the main thread presents, paced like the render thread.
void main_thread_swap() {
    if (plat_window_is_open()) plat_gl_swap();
    plat_pace_frame(swap_interval);
}
}  // namespace

void frame_timing_init() {
    nominal_fps = 60.0f;
    nominal_frame_s = 1.0f / 60.0f;
    frame_step_scale = 1.0f;
    swap_interval = 1;
    swap_interval_chosen = 1;
    vsync_mode_requested = vsync_mode = 0;
    frame_start_us = prev_frame_start_us = 0;
    frame_work_us = frame_interval_us = render_us = 0;
    measured_fps = 0.0f;
    tick_remainder_us = 0;
    catchup_passes = 0;
    total_us = 0;
    std::memset(&work_load, 0, sizeof work_load);
    std::memset(&render_load, 0, sizeof render_load);
    core_imports().set_swap_interval(1);
    sync_end_us = now_us();
}

void frame_sync(int vblank_count) {
    int n = vblank_count > swap_interval_chosen ? vblank_count : swap_interval_chosen;
    const CoreImports& imp = core_imports();
    if (n != swap_interval) imp.set_swap_interval(n);
    swap_interval = n;
    if (!imp.render_thread_running()) main_thread_swap();
    else imp.wait_render_frame_done();
    // A seeded test battle's clocks read the frames' time as it stands here, the render thread
    // idle: the frame it is kicked for next counts at its own present, in the middle of the
    // coming task pass.
    if (setup_test_battle_seeded()) plat_unpaced_latch_frame_time();
    // The object queue's counts move to the previous frame at its own swap.
    sync_end_us = now_us();
}

void frame_tick_bookkeeping(int32_t interval_us) {
    int32_t r = tick_remainder_us + interval_us - kTick;
    int32_t ticks = 0, early = 0;
    if (r >= kTick) {
        ticks = r / kTick;
        r = r % kTick;
    } else if (r <= -kTick) {
        r = -((-r - kTick) % kTick);
        early = 1;
    }
    if (ticks > 4) {
        ticks = 4;
        r = 0;
    }
    tick_remainder_us = r;
    catchup_passes = ticks - early;
}

void load_tracker_update(LoadTracker& t, int32_t x, uint32_t window, int32_t rise_limit) {
    const bool adaptive = vsync_mode == 1 || vsync_mode == 3 || vsync_mode == 5;
    int32_t v;
    if (adaptive) {
        int32_t d = x - t.last;
        if (d < -kTick) d = -kTick;
        if (d > rise_limit) d = rise_limit;
        v = t.last + d;
    } else {
        v = swap_interval * kTick;
    }
    uint32_t i = t.count % window;
    t.sum += uint32_t(v) - uint32_t(t.ring[i]);
    t.ring[i] = v;
    t.last = v;
    t.count += 1;
    uint32_t n = t.count < window ? t.count : window;
    uint32_t base = adaptive ? t.sum / n : uint32_t(v);
    t.average = float(base) * (1.0f / float(kTick));
}

void frame_select_interval() {
    if (vsync_mode_requested != vsync_mode) vsync_mode = vsync_mode_requested;
    const float d = float(swap_interval);
    const float up = d + 0.15f, down = d - 1.0f;
    const float W = work_load.average, R = render_load.average;
    const bool rise = W > up || R > d;
    const bool fall = W <= down && R <= down;
    int32_t c = swap_interval_chosen;
    switch (vsync_mode) {
    case 1:
        if (swap_interval == 1) c = rise ? 2 : 1;
        else if (swap_interval == 2) c = fall ? 1 : 2;
        break;
    case 3:
        if (swap_interval == 1) c = 2;
        else if (swap_interval == 2) c = rise ? 3 : 2;
        else if (swap_interval == 3) c = fall ? 2 : 3;
        break;
    case 5:
        if (swap_interval == 1) c = rise ? 2 : 1;
        else if (swap_interval == 2) c = rise ? 3 : (fall ? 1 : 2);
        else if (swap_interval == 3) c = fall ? 2 : 3;
        break;
    case 2: c = 2; break;
    case 4: c = 3; break;
    default: c = 1; break;
    }
    // A seeded test battle steps every frame alike: a step chosen by the measured load (the
    // wall clock) would change its course from run to run.
    if (debug_flag_test(14) || setup_test_battle_seeded()) c = 1;
    swap_interval_chosen = c;
}

namespace {
struct FrameStats {
    bool enabled = false;
    std::string path;
    struct Frame {
        int32_t main_us, render_us;
        int32_t robots;
    };
    int32_t robots = 0;  // the last count noted
    std::vector<Frame> frames;
    FrameStats() {
        const char* p = std::getenv("QVD_FRAME_STATS");
        if (p && *p) {
            enabled = true;
            path = p;
            frames.reserve(1 << 16);
        }
    }
};
FrameStats& frame_stats() {
    static FrameStats s;
    return s;
}
}  // namespace

void frame_stats_write() {
    FrameStats& s = frame_stats();
    if (!s.enabled) return;
    if (FILE* f = std::fopen(s.path.c_str(), "w")) {
        for (const auto& [m, r, b] : s.frames) std::fprintf(f, "%d %d %d\n", int(m), int(r), int(b));
        std::fclose(f);
    }
}

// A change of the count is told as it happens (the per-frame lines are written at the exit), so
// that a profiler's driver can start and stop its measure at the frames it wants.
void frame_stats_note_robots(int robots) {
    FrameStats& s = frame_stats();
    if (s.enabled && robots != s.robots) {
        std::fprintf(stderr, "frame stats: frame %zu, %d robots\n", s.frames.size(), robots);
        std::fflush(stderr);
    }
    s.robots = robots;
}

void frame_measure() {
    prev_frame_start_us = frame_start_us;
    frame_start_us = now_us();
    frame_interval_us = int32_t(frame_start_us - prev_frame_start_us);
    measured_fps = frame_interval_us != 0 ? 1.0f / (float(frame_interval_us) * 1e-6f) : 0.0f;
    render_us = core_imports().render_frame_us();
    if (FrameStats& fs = frame_stats(); fs.enabled && fs.frames.size() < (1u << 20))
        fs.frames.push_back({frame_work_us, render_us, fs.robots});
    total_us += uint32_t(frame_interval_us);
    // A seeded test battle's frames are all one tick long: catch-up passes counted from the
    // wall clock's intervals would change its course from run to run.
    frame_tick_bookkeeping(setup_test_battle_seeded() ? kTick : frame_interval_us);
    load_tracker_update(work_load, frame_work_us, 64, kTick);
    load_tracker_update(render_load, render_us, 8, kTick);
    frame_select_interval();
    frame_step_scale = float(swap_interval_chosen);
    defrag_step();
}
