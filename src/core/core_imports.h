// What the application core asks of higher layers: the render thread and the clock of
// frame timing, the owners of the general parameters' tuning entries, the system mode,
// the operator settings and backup of the platform services, and the screen capture's
// mode for the exposure gain. One table (docs/architecture.md): every entry starts as a
// working answer for a program without the higher layer; start-up puts the real ones in
// (core_install.cpp).
#pragma once
#include <cstdint>

struct CoreImports {
    // Frame timing: the microsecond clock (a test replaces it), the render thread.
    uint32_t (*now_us)();
    void (*set_swap_interval)(int interval);
    bool (*render_thread_running)();
    void (*wait_render_frame_done)();  // its frame-done event, then its idle state word
    int32_t (*render_frame_us)();      // its time for its last frame

    // Tuning entries of the general parameters: the arms table (kind 2) and the score
    // tables (kinds 4..6); true when the owner took the value.
    bool (*arms_tuning)(int arms_id, int param, float value);
    bool (*score_tuning)(int kind, int row, uint32_t value_bits);

    // Platform services: the system-mode manager's mode, the operator settings' defragment
    // day (byte 33 of the system block) and the backup commit.
    int (*system_mode)();
    int (*defrag_day)();
    void (*set_defrag_day)(int value);
    void (*backup_commit)();

    // Exposure gain: the screen-capture task's mode (the render copy on the render thread).
    int (*capture_mode)();
};

// The platform's microsecond clock as frame timing reads it (the default and the real one).
uint32_t core_clock_us();

CoreImports& core_imports();
const CoreImports& core_imports_defaults();

// Start-up (core_install.cpp): the real functions, and the check of each entry.
class ImportsRows;
void core_install();
void core_imports_check(ImportsRows& rows);
