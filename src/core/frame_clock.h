// The frame-step clock: turns the frame loop's ticks and the game-speed factor into the
// step every task advances by (fractional frames, whole frames elapsed, wall seconds).
// Stepped once per frame by the frame core before the tasks run. The microsecond source
// and the ticks are injectable, so tests and a headless battle drive a virtual clock.
// Main thread only.
#pragma once
#include <cstdint>

struct FrameClock {
    float requested_speed;  // asked for (cut-scenes write it)
    float speed;            // in force
    float ticks;            // 60 Hz ticks this frame (the frame-rate governor writes it)
    float step;             // speed x ticks
    float inverse_step;     // 1 / step, 1 when step is nearly 0
    float accumulator;      // running sum of steps, kept below 1000
    int32_t frames_elapsed; // whole frames elapsed in this step
    uint32_t last_usec;
    int32_t delta_usec;
    float delta_seconds;
    float total_seconds;
};

constexpr float kFrameRate = 60.0f;

FrameClock& frame_clock();
// Speeds and steps back to 1, counts and seconds to 0; the last stamp is taken now.
void frame_clock_reset();
void frame_clock_step();
// Frames elapsed in this step: what every countdown subtracts.
int frames_elapsed();
// seconds x the frame rate, truncated.
inline int32_t seconds_to_frames(float s) { return int32_t(s * kFrameRate); }

// The microsecond source (null: the platform clock, low 32 bits).
using FrameClockSource = uint32_t (*)();
void frame_clock_set_source(FrameClockSource src);

// The idle task 42: does nothing, runs also while the task system is paused.
constexpr int kIdleTaskId = 42;
void idle_task_open();
