// The render thread: owns the second GL context and presents each frame. Until the
// renderer lands it clears the window and presents; the hand-off with the main
// thread (state word, kick, frame-done event) is the one the renderer keeps.
#pragma once
#include <cstdint>

void render_thread_create();            // creates the events and the state word
bool render_thread_start();             // starts the thread; false when it cannot
void render_thread_kick();              // hands the current frame to the thread
void render_thread_sync();              // waits for frame-done and the idle state
void render_thread_stop();              // stops and joins; safe when not started
bool render_thread_running();           // the thread presents frames
int32_t render_thread_frame_us();       // the thread's time for its last frame
void render_thread_set_swap_interval(int interval);
void render_frame_swap();               // flips the double-buffered render state
int render_state_index();               // the slot the main thread writes
