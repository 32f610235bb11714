// The render thread's loop and kick protocol. Instead of suspending itself the thread
// waits on an auto-reset wake event that the kick sets after moving the state from 0
// to 3, so a kick between the thread's store of 0 and its wait is never lost. The
// frame-done event is set when the thread goes idle: a wait on it alone means the frame
// swap cannot overlap a frame.
#include "render/render_thread.h"

#include <sys/resource.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <utility>
#include <vector>

#include "base/log.h"
#include "platform/clock.h"
#include "platform/sync.h"
#include "platform/window.h"
#include "render/display.h"
#include "render/lifecycle.h"
#include "render/render_core.h"
#include "render/render_imports.h"

namespace {
enum : int { kIdle = 0, kFinishing = 1, kDrawing = 2, kKicked = 3 };

std::atomic<int> g_state{kIdle};
std::atomic<bool> g_stop{false};
std::atomic<bool> g_running{false};
std::atomic<int32_t> g_frame_us{0};
std::atomic<uint32_t> g_frames{0};
std::atomic<uint32_t> g_kicks{0};  // frames handed over (a kick during a frame's draw counts once)
std::atomic<int> g_interval{1};
std::atomic<int> g_layer_index{0};
PlatEvent* g_done = nullptr;  // manual reset, created set
PlatEvent* g_wake = nullptr;  // auto reset
PlatThread* g_thread = nullptr;
// The frame steps as the thread was launched with: a test's imports are put back only
// after the stop.
RenderImports g_steps;
thread_local bool t_is_render_thread = false;
uint32_t g_drawing_kick = 0;  // the render thread's: the kick of the frame it draws

// Releases handed over by render_release_later (main thread only). `g_queued` came in
// since the last kick; `g_kicked` came in before it, so the frame that kick started may
// still draw what they free. A kick runs `g_kicked` once that frame is done.
struct HeldRelease {
    void (*release)(void*);
    void* what;
};
std::vector<HeldRelease> g_queued, g_kicked;

void run_releases(std::vector<HeldRelease>& list) {
    // A release may hand over another one: take the list first.
    std::vector<HeldRelease> now;
    now.swap(list);
    for (const HeldRelease& h : now) h.release(h.what);
}

void run() {
    const RenderImports& imp = g_steps;
    if (!imp.thread_attach()) {
        log_print(3, "render: cannot make the render context current; no frames are drawn\n");
        g_running.store(false);
        g_state.store(kIdle);
        plat_event_set(g_done);
        return;
    }
    imp.thread_setup();
    t_is_render_thread = true;
    plat_event_wait(g_wake, PLAT_INFINITE);  // the first kick starts the first frame
    for (;;) {
        plat_event_reset(g_done);
        int expected = kKicked;
        if (!g_state.compare_exchange_strong(expected, kDrawing)) g_state.store(kDrawing);
        g_drawing_kick = g_kicks.load();
        uint64_t t0 = plat_usec();
        imp.thread_frame();
        g_frame_us.store(int32_t(plat_usec() - t0));
        imp.thread_present();
        g_frames.fetch_add(1);
        expected = kDrawing;
        if (g_state.compare_exchange_strong(expected, kFinishing)) {
            plat_event_set(g_done);
            g_state.store(kIdle);
            if (g_stop.load()) break;
            plat_event_wait(g_wake, PLAT_INFINITE);
        } else if (g_stop.load()) {
            break;  // kicked again during the frame, but a stop is pending
        }
    }
    g_state.store(kIdle);
    plat_event_set(g_done);
    t_is_render_thread = false;
    imp.thread_detach();
}

int kick_now() {
    int s = g_state.load();
    if (s == kKicked) return kKicked;
    // Counted before the state says kicked, so the frame it starts reads the new count.
    g_kicks.fetch_add(1);
    int expected = kDrawing;
    if (g_state.compare_exchange_strong(expected, kKicked)) return kDrawing;
    for (;;) {  // waits out state 1, the instant between a frame's end and the idle state
        expected = kIdle;
        if (g_state.compare_exchange_weak(expected, kKicked)) break;
        if (!g_running.load()) return expected;
    }
    // Reset only once the thread is idle: it set the event before going idle.
    plat_event_reset(g_done);
    plat_event_set(g_wake);
    return kIdle;
}

}  // namespace

bool render_thread_window_attach() { return plat_gl_make_current_render(); }
void render_thread_window_present() {
    switch (render_core_frame_output()) {
        case RENDER_FRAME_CAPTURED: plat_gl_swap(); break;
        case RENDER_FRAME_DRAWN: plat_gl_swap_holding_capture(); break;
        case RENDER_FRAME_UNDRAWN: break;  // nothing drawn, nothing to present
    }
    plat_pace_frame(g_interval.load());
}
void render_thread_window_detach() {
    render_core_release_gl();
    plat_gl_release_current();
}
void render_thread_window_setup() { gl_set_render_defaults(); }

void render_thread_create() {
    if (!g_done) g_done = plat_event_create(true, true);
    if (!g_wake) g_wake = plat_event_create(false, false);
}

bool render_thread_launch() {
    if (g_thread) return true;
    render_thread_create();
    if (!g_done || !g_wake) {
        log_print(3, "render: cannot create the frame events; the main thread presents\n");
        return false;
    }
    g_steps = render_imports();
    g_stop.store(false);
    g_state.store(kIdle);
    g_frames.store(0);
    plat_event_set(g_done);
    g_running.store(true);
    g_thread = plat_thread_start(run, 1, "render");
    if (!g_thread) {
        g_running.store(false);
        log_print(3, "render: cannot start the render thread; the main thread presents\n");
        return false;
    }
    return true;
}

bool render_thread_start() {
    if (!plat_window_is_open()) return false;
    plat_gl_release_current();  // the render context goes to its own thread
    bool ok = render_thread_launch();
    plat_gl_make_current_main();
    return ok;
}

int render_thread_kick() {
    if (!g_thread || !g_running.load()) {
        render_release_held();
        return g_state.load();
    }
    if (!g_kicked.empty() || !g_queued.empty()) {
        render_wait_frame();  // at once after the frame's sync: the thread is idle
        run_releases(g_kicked);
        g_kicked.swap(g_queued);
    }
    return kick_now();
}

void render_release_later(void (*release)(void*), void* what) {
    if (!release) return;
    if (t_is_render_thread || !g_thread || !g_running.load()) {
        release(what);
        return;
    }
    g_queued.push_back({release, what});
}

void render_release_held() {
    if (g_kicked.empty() && g_queued.empty()) return;
    render_wait_frame();
    run_releases(g_kicked);
    run_releases(g_queued);
}

int render_releases_held() { return int(g_kicked.size() + g_queued.size()); }

uint32_t render_thread_kicks() { return g_kicks.load(); }
bool render_thread_draws_kick_after(uint32_t kick) {
    return t_is_render_thread && int32_t(g_drawing_kick - kick) > 0;
}

namespace {
// QVD_TEST_MAIN_CPU=FILE, for the frame benchmark only: at each frame swap the main thread
// writes, since the one before, its wall time, its own CPU time, the time it waited for the
// render thread here and how many waits, and its voluntary and involuntary context switches
// (all in microseconds and counts), to tell a slow frame's own work from its waits and from
// the scheduler taking the core away.
struct MainProbe {
    std::FILE* file = nullptr;
    bool tried = false;
    uint64_t wall0 = 0, cpu0 = 0, waited = 0;
    long vol0 = 0, invol0 = 0;
    int waits = 0;
};
MainProbe g_probe;

uint64_t thread_cpu_us() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return uint64_t(ts.tv_sec) * 1000000u + uint64_t(ts.tv_nsec) / 1000u;
}
}  // namespace

void render_main_probe_frame() {
    MainProbe& p = g_probe;
    if (!p.tried) {
        p.tried = true;
        const char* path = std::getenv("QVD_TEST_MAIN_CPU");
        if (path && *path) p.file = std::fopen(path, "w");
    }
    if (!p.file) return;
    rusage ru{};
    getrusage(RUSAGE_THREAD, &ru);
    const uint64_t wall = plat_usec(), cpu = thread_cpu_us();
    if (p.wall0)
        std::fprintf(p.file, "%llu %llu %llu %d %ld %ld\n", static_cast<unsigned long long>(wall - p.wall0),
                     static_cast<unsigned long long>(cpu - p.cpu0), static_cast<unsigned long long>(p.waited), p.waits,
                     ru.ru_nvcsw - p.vol0, ru.ru_nivcsw - p.invol0);
    p.wall0 = wall;
    p.cpu0 = cpu;
    p.vol0 = ru.ru_nvcsw;
    p.invol0 = ru.ru_nivcsw;
    p.waited = 0;
    p.waits = 0;
}

int render_wait_frame() {
    if (t_is_render_thread || !g_thread || !g_done) return 1;
    if (g_probe.file) {
        const uint64_t t0 = plat_usec();
        plat_event_wait(g_done, PLAT_INFINITE);
        while (g_state.load() == kFinishing) std::this_thread::yield();
        g_probe.waited += plat_usec() - t0;
        ++g_probe.waits;
        return 1;
    }
    plat_event_wait(g_done, PLAT_INFINITE);
    // The thread sets the event just before it stores the idle state: only those few
    // instructions can remain.
    while (g_state.load() == kFinishing) std::this_thread::yield();
    return 1;
}

void render_thread_sync() { render_wait_frame(); }

void render_thread_stop() {
    if (g_thread) {
        g_stop.store(true);
        if (g_state.load() == kIdle && g_running.load()) kick_now();
        plat_thread_join(g_thread);
        g_thread = nullptr;
    }
    render_release_held();  // nothing draws any more
    g_state.store(kIdle);
    g_running.store(false);
    if (g_wake) plat_event_destroy(g_wake);
    if (g_done) plat_event_destroy(g_done);
    g_wake = g_done = nullptr;
}

bool render_thread_running() { return g_thread != nullptr && g_running.load(); }
bool render_thread_is_current() { return t_is_render_thread; }
int render_thread_kick_state() { return g_state.load(); }
uint32_t render_thread_frames() { return g_frames.load(); }
int32_t render_thread_frame_us() { return g_frame_us.load(); }
void render_thread_set_swap_interval(int interval) { g_interval.store(interval < 1 ? 1 : interval); }
int render_thread_swap_interval() { return g_interval.load(); }

int render_slot(int index) { return t_is_render_thread ? (index & 1) : ((index + 1) & 1); }
int render_layer_index() { return g_layer_index.load(); }
int render_layer_slot() { return render_slot(g_layer_index.load()); }
int render_screen_slot() { return render_slot(0); }
void render_layer_init() { g_layer_index.store(0); }
void render_layer_flip() { g_layer_index.store((g_layer_index.load() + 1) & 1); }
