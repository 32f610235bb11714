// The render thread and its hand-off with the main thread: a state word (0 idle,
// 3 kicked, 2 drawing, 1 finishing), an auto-reset kick and a manual-reset
// frame-done event that starts set, so the first frame does not wait.
#include "render/render_thread.h"

#include <GL/gl.h>

#include <atomic>

#include "base/log.h"
#include "core/exposure.h"
#include "platform/clock.h"
#include "platform/sync.h"
#include "platform/window.h"

namespace {
std::atomic<int> g_state{0};
std::atomic<bool> g_stop{false};
std::atomic<bool> g_running{false};
std::atomic<int32_t> g_frame_us{0};
std::atomic<int> g_interval{1};
std::atomic<int> g_index{0};
PlatEvent* g_kick = nullptr;
PlatEvent* g_done = nullptr;
PlatThread* g_thread = nullptr;

void thread_main() {
    if (!plat_gl_make_current_render()) {
        log_print(11, "render: cannot make the render context current\n");
        g_running.store(false);
        plat_event_set(g_done);
        return;
    }
    plat_gl_set_swap_interval(0);  // presents are paced by the frame pacer
    for (;;) {
        plat_event_wait(g_kick, PLAT_INFINITE);
        if (g_stop.load()) break;
        uint64_t t0 = plat_usec();
        g_state.store(2);
        glClearColor(0.f, 0.f, 0.f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        gain_measure();  // the exposure gain reads the drawn frame's brightness here
        g_state.store(1);
        plat_gl_swap();
        g_frame_us.store(int32_t(plat_usec() - t0));
        plat_pace_frame(g_interval.load());
        g_state.store(0);
        plat_event_set(g_done);
    }
    plat_gl_release_current();
}
}  // namespace

void render_thread_create() {
    if (!g_done) g_done = plat_event_create(true, true);
    if (!g_kick) g_kick = plat_event_create(false, false);
    g_state.store(0);
}

bool render_thread_start() {
    render_thread_create();
    if (g_thread) return true;
    if (!plat_window_is_open()) return false;
    plat_gl_release_current();  // the render context goes to its own thread
    g_stop.store(false);
    g_running.store(true);
    g_thread = plat_thread_start(thread_main, 1, "render");
    plat_gl_make_current_main();
    return true;
}

void render_thread_kick() {
    if (!g_thread) return;
    plat_event_reset(g_done);
    g_state.store(3);
    plat_event_set(g_kick);
}

void render_thread_sync() {
    if (!g_thread) return;
    plat_event_wait(g_done, PLAT_INFINITE);
    while (g_state.load() != 0 && g_running.load()) plat_sleep_us(50);
}

void render_thread_stop() {
    if (g_thread) {
        plat_event_wait(g_done, 2000);
        g_stop.store(true);
        plat_event_set(g_kick);
        plat_thread_join(g_thread);
        g_thread = nullptr;
    }
    g_running.store(false);
    if (g_kick) plat_event_destroy(g_kick);
    if (g_done) plat_event_destroy(g_done);
    g_kick = g_done = nullptr;
}

bool render_thread_running() { return g_thread != nullptr && g_running.load(); }
int32_t render_thread_frame_us() { return g_frame_us.load(); }
void render_thread_set_swap_interval(int interval) { g_interval.store(interval < 1 ? 1 : interval); }
void render_frame_swap() { g_index.store(g_index.load() ^ 1); }
int render_state_index() { return g_index.load(); }
