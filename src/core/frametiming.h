// Frame timing: the 60 Hz tick bookkeeping, catch-up passes and the choice of the
// swap interval (1, 2 or 3 vertical blanks) from averaged busy and render times.
#pragma once
#include <cstdint>

struct LoadTracker {
    uint32_t count;
    int32_t last;
    int32_t ring[64];
    uint32_t sum;
    float average;  // in ticks
};

extern float nominal_fps;       // 60.0
extern float nominal_frame_s;   // 1/60
extern float frame_step_scale;  // ticks the current frame stands for: 1, 2 or 3
// The game's speed factor: 1 at normal speed; the frame core puts it back to 1 on every
// frame the game is not paused. Motions and layouts advance by frame_time_factor().
extern float frame_speed_factor;
float frame_time_factor();  // frame_step_scale x frame_speed_factor
extern int32_t swap_interval;
extern int32_t swap_interval_chosen;
extern int32_t vsync_mode_requested;
extern int32_t vsync_mode;
extern uint32_t frame_start_us;
extern uint32_t prev_frame_start_us;
extern int32_t frame_work_us;
extern int32_t frame_interval_us;
extern int32_t render_us;
extern float measured_fps;
extern int32_t tick_remainder_us;
extern int32_t catchup_passes;
extern uint32_t total_us;
extern uint32_t sync_end_us;
extern LoadTracker work_load;
extern LoadTracker render_load;

// The render thread and the clock are imports of the core (core_imports.h); without a
// render thread the main thread swaps and paces the frame itself.

void frame_timing_init();
void frame_sync(int vblank_count);
void frame_measure();

// The interval selection and tracker update, exposed for tests.
void load_tracker_update(LoadTracker& t, int32_t x, uint32_t window, int32_t rise_limit);
void frame_select_interval();
void frame_tick_bookkeeping(int32_t interval_us);

// Per-frame timing record for the frame benchmark: when QVD_FRAME_STATS names a file
// (benchmarks and tests only), every frame's main-thread work time and render-thread
// frame time (microseconds) are kept and written there, one "main render robots" line
// each (the robots in the running battle, 0 outside one), by frame_stats_write() at teardown.
void frame_stats_write();
void frame_stats_note_robots(int robots);  // once a frame, before the frame's measure
