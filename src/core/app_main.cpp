// Program entry: opens the window and both GL contexts, starts the render thread,
// runs the 60 Hz frame loop until a quit is requested, then tears down in order
// (render thread stopped and joined before any GL resource goes away).
#include "core/app_main.h"

#include <GL/gl.h>

#include <atomic>
#include <cstdlib>

#include "base/log.h"
#include "platform/clock.h"
#include "platform/signals.h"
#include "platform/sync.h"
#include "platform/window.h"

namespace {

// The render thread's state word: 0 idle, 3 kicked, 2 drawing, 1 finishing.
std::atomic<int> g_render_state{0};
std::atomic<bool> g_render_stop{false};
PlatEvent* g_render_kick = nullptr;
PlatEvent* g_frame_done = nullptr;
int g_swap_interval = 1;

void render_thread_main() {
    if (!plat_gl_make_current_render()) {
        log_print(11, "render: cannot make the render context current\n");
        plat_event_set(g_frame_done);
        return;
    }
    plat_gl_set_swap_interval(0);  // presents are paced by the frame pacer
    for (;;) {
        plat_event_wait(g_render_kick, PLAT_INFINITE);
        if (g_render_stop.load()) break;
        g_render_state.store(2);
        glClearColor(0.f, 0.f, 0.f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        g_render_state.store(1);
        plat_gl_swap();
        plat_pace_frame(g_swap_interval);
        g_render_state.store(0);
        plat_event_set(g_frame_done);
    }
    plat_gl_release_current();
}

}  // namespace

long app_max_frames_from_env() {
    const char* s = std::getenv("QVD_MAX_FRAMES");
    if (!s || !*s) return 0;
    char* end = nullptr;
    long n = std::strtol(s, &end, 10);
    return (end && *end == '\0' && n > 0) ? n : 0;
}

int app_main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    log_print(12, "qvd: start-up\n");
    const long max_frames = app_max_frames_from_env();

    PlatWindowDesc desc;
    if (!plat_window_open(desc)) {
        log_print(11, "qvd: window start-up failed\n");
        return 1;
    }
    log_print(12, "qvd: window \"%s\" open (%s)\n", desc.title, plat_window_headless() ? "headless" : "display");

    // Frame-done is manual-reset and initially set, so the first frame does not wait.
    g_frame_done = plat_event_create(true, true);
    g_render_kick = plat_event_create(false, false);
    g_render_stop.store(false);
    PlatThread* render = plat_thread_start(render_thread_main, 1, "render");
    plat_thread_set_ideal_processor(0);
    plat_install_quit_signals();
    log_print(12, "qvd: main loop running\n");

    long frames = 0;
    bool quit = false;
    while (!quit) {
        if (!plat_pump_events()) quit = true;
        // Frame synchronisation: wait for the render thread's previous frame.
        plat_event_wait(g_frame_done, PLAT_INFINITE);
        plat_event_reset(g_frame_done);
        g_render_state.store(3);
        plat_event_set(g_render_kick);
        ++frames;
        if (plat_quit_signalled()) {
            log_print(12, "qvd: signal %d received\n", plat_quit_signal());
            quit = true;
        }
        if (max_frames > 0 && frames >= max_frames) {
            log_print(12, "qvd: bounded run of %ld frames done\n", max_frames);
            quit = true;
        }
    }

    log_print(12, "qvd: teardown after %ld frames\n", frames);
    plat_event_wait(g_frame_done, 2000);
    g_render_stop.store(true);
    plat_event_set(g_render_kick);
    plat_thread_join(render);
    plat_event_destroy(g_render_kick);
    plat_event_destroy(g_frame_done);
    plat_window_close();
    log_print(12, "qvd: exit\n");
    return 0;
}
