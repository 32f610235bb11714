// The window and its two OpenGL compatibility contexts that share objects: the
// main thread's context (current on a small hidden helper surface, because an EGL
// window surface can be current on one thread only) and the render thread's
// context, current on the window. Without a display (DISPLAY unset) SDL's
// offscreen driver on Mesa is used, so the whole program runs headless.
#pragma once
#include <cstdint>

struct PlatWindowDesc {
    const char* title = "WGL";
    int width = 640;
    int height = 480;
    int x = 0;          // window offset (-wo)
    int y = 0;
    bool fullscreen = false;
};

bool plat_window_open(const PlatWindowDesc& desc);
void plat_window_close();
bool plat_window_is_open();
bool plat_window_headless();          // running on the offscreen driver
void plat_window_size(int* w, int* h);

bool plat_gl_make_current_main();     // main thread: main context on the helper surface
bool plat_gl_make_current_render();   // render thread: render context on the window
void plat_gl_release_current();       // the calling thread lets its context go
void plat_gl_swap();                  // presents the window (render thread)
// Presents without serving a capture: a headless renderer's frames leading up to the one it
// captures (render thread).
void plat_gl_swap_holding_capture();
void plat_gl_set_swap_interval(int interval);
void* plat_gl_proc_address(const char* name);

// Writes a presented frame at path: a PNG when it ends in ".png", else a binary PPM (input
// scripts; the same picture SIGUSR1 gives with QVD_TEST_CAPTURE). Requests are served in
// order, one a captured frame; at most 16 wait, a later one is refused and logged.
void plat_window_capture_next(const char* path);
// A capture (the script's, or the signal's with QVD_TEST_CAPTURE) waits for a frame.
bool plat_window_capture_pending();

// Pumps window-system events. Returns false when the window was asked to close.
bool plat_pump_events();

// Frame pacer: neither Xvfb nor the offscreen driver paces swaps, so after each
// present the caller sleeps to the next deadline of 16,667 us x swap interval
// (none when the environment sets QVD_TEST_UNPACED=1, for test runs).
void plat_pace_frame(int swap_interval);
void plat_pace_reset();
// An unpaced run's frame time: 16,667 us for each vertical blank the frames presented so far
// stood for, a clock that keeps the game's pace however fast the frames come. False (and
// nothing written) in a paced run.
bool plat_unpaced_frame_time(int64_t* sec, int32_t* usec);
// From the first call on, plat_unpaced_frame_time answers the frame time as of the latest call
// instead of the count as it stands: the render thread presents (and counts) a frame while the
// main thread's tasks run, so a reading in the middle of a frame would depend on which thread
// got there first. Main thread, once a frame, while the render thread is idle (a seeded test
// battle, whose course must not depend on that). Nothing in a paced run.
void plat_unpaced_latch_frame_time();
// While on, an unpaced run's frames keep real time as a paced run's do (its frame clock goes on
// with them): a wait on other threads' work (a loading) then lasts as many frames as its wall
// time, not as many as the main loop can spin through meanwhile. Nothing in a paced run.
void plat_unpaced_keep_real_time(bool on);
// The run's frames come as fast as they are made (QVD_TEST_UNPACED=1), faster than real time.
bool plat_unpaced();
