// The application core's imports with their working defaults: the platform's clock, no
// render thread, no tuning owners, system mode 0, a defragment day kept here, no backup,
// no capture.
#include "core/core_imports.h"

#include "platform/clock.h"

namespace {

void no_interval(int) {}
bool not_running() { return false; }
void no_wait() {}
int32_t no_frame_us() { return 0; }
bool no_arms(int, int, float) { return false; }
bool no_score(int, int, uint32_t) { return false; }
int mode_zero() { return 0; }
int g_day = 0xFF;  // the defragment day while no operator settings are installed
int day_get() { return g_day; }
void day_set(int v) { g_day = v & 0xFF; }
void no_commit() {}
int no_capture() { return 0; }

CoreImports make_defaults() {
    CoreImports t{};
    t.now_us = core_clock_us;
    t.set_swap_interval = no_interval;
    t.render_thread_running = not_running;
    t.wait_render_frame_done = no_wait;
    t.render_frame_us = no_frame_us;
    t.arms_tuning = no_arms;
    t.score_tuning = no_score;
    t.system_mode = mode_zero;
    t.defrag_day = day_get;
    t.set_defrag_day = day_set;
    t.backup_commit = no_commit;
    t.capture_mode = no_capture;
    return t;
}

}  // namespace

uint32_t core_clock_us() { return uint32_t(plat_usec()); }

// Made on first use: start-up and the tests may ask before static set-up is done.
const CoreImports& core_imports_defaults() {
    static const CoreImports t = make_defaults();
    return t;
}

CoreImports& core_imports() {
    static CoreImports t = core_imports_defaults();
    return t;
}
