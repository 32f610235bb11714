// The render thread and the frame hand-off with the main thread. The render thread owns
// the second GL context and draws every frame; the main thread only fills render-side
// state. Shared state exists twice (render slots): the render thread uses slot `index`,
// every other thread slot index ^ 1. A kick state word (0 idle, 3 kicked, 2 drawing,
// 1 finishing) changed only atomically, a wake event and a manual-reset frame-done event
// (created set) are the only synchronisation.
#pragma once
#include <cstdint>

// What the thread does around each frame comes from the rendering core's imports
// (render_imports.h: thread_attach, thread_setup, thread_frame, thread_present,
// thread_detach), whose defaults are the window's functions below and render_core_frame.

void render_thread_create();        // the events; idempotent
bool render_thread_start();         // on the window's render context; false when none runs
// Starts the thread without handing the window's render context over (the caller did, or
// the imports draw without the window); false when it cannot start.
bool render_thread_launch();
int render_thread_kick();           // hands the next frame over; returns the state it saw
int render_wait_frame();            // waits for frame-done and idle; at once on the render thread
// A release of GL objects or of records the render thread may still read (main thread):
// `release(what)` runs in a later render_thread_kick, once the frame being drawn and the
// one the next kick starts are both done, so the caller does not wait for the frame in
// hand. At once when no render thread runs or on the render thread.
void render_release_later(void (*release)(void*), void* what);
void render_release_held();         // runs every held release now, after the frame in hand
int render_releases_held();         // how many are held
// Frames handed over so far, and whether the calling thread is the render thread drawing a
// frame handed over after that count: a record freed at count K that the render thread still
// looks up is seen only by the frames up to K (the lists queued before the free).
uint32_t render_thread_kicks();
bool render_thread_draws_kick_after(uint32_t kick);
void render_thread_sync();
// The frame benchmark's probe of the main thread (QVD_TEST_MAIN_CPU=FILE): a line a frame
// swap with the frame's wall, own CPU and waits (flushed at the exit). Nothing without the
// variable.
void render_main_probe_frame();          // the same, for the frame core
void render_thread_stop();          // finishes the frame in hand and joins; safe when not started
bool render_thread_running();
bool render_thread_is_current();    // the calling thread is the render thread
int render_thread_kick_state();
uint32_t render_thread_frames();    // frames drawn since start
int32_t render_thread_frame_us();   // the thread's time for its last frame (without pacing)
uint32_t render_thread_gpu_us();    // GPU time of the previous frame, 0 when not known
void render_thread_set_swap_interval(int interval);
int render_thread_swap_interval();

// The window's side of the thread: makes the render context current (false: none), sets
// the default GL state, swaps and paces to the swap interval, releases the GL objects and
// the context.
bool render_thread_window_attach();
void render_thread_window_setup();
void render_thread_window_present();
void render_thread_window_detach();

// The render-slot rule.
int render_slot(int index);
int render_layer_index();
int render_layer_slot();            // slot of the calling thread under the layer index
int render_screen_slot();           // slot of the calling thread under the screen index
void render_layer_flip();
void render_frame_swap();           // main thread, between frame-done and the kick
