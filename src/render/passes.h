// The frame's pass sequence: 23 numbered passes run in order on the render thread,
// each switched by its enable byte (render_core.pass_enabled). Passes 15..20 (the second
// logical screen) are off by default.
#pragma once
#include <cstdint>

constexpr int RENDER_QUEUE_MAIN = 0;
constexpr int RENDER_QUEUE_SUBVIEW = 1;

// The passes draw through the owners' calls: object drawing (the buckets of the two draw
// queues), the sprite layers, the screen filters, shadow maps and the light projector,
// the exposure gain measure, screen capture and the scene lights' debug view; the test
// menu's debug text is an import (render_imports.h).

void render_init_passes();     // enable bytes to their defaults; shadow set-up
void render_pass_run(int n);   // pass n when enabled
void render_passes_run_all();  // passes 0..22 in order
// Microseconds the last run of pass n took (0 for a pass that did not run); the debug
// overlay's frame meter reads them.
uint32_t render_pass_time_us(int n);
// Closes the per-pass timing file of the frame benchmark (QVD_TEST_PASS_TIMES), if open.
void render_pass_times_close();
