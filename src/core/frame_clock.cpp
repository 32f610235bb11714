// The frame-step clock and the idle task.
#include "core/frame_clock.h"

#include <cmath>

#include "base/task.h"
#include "base/task_open.h"
#include "platform/clock.h"

namespace {
FrameClock g_clock = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0, 0, 0, 0.0f, 0.0f};
FrameClockSource g_source = nullptr;

uint32_t now_usec() { return g_source ? g_source() : uint32_t(plat_usec()); }

void idle_noop(void*) {}
}  // namespace

FrameClock& frame_clock() { return g_clock; }

void frame_clock_reset() {
    // The stamp is taken from the source in force now, so a source has to be set before the reset;
    // otherwise the first step subtracts readings of two different clocks.
    g_clock = FrameClock{1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0, now_usec(), 0, 0.0f, 0.0f};
}

void frame_clock_set_source(FrameClockSource src) { g_source = src; }

int frames_elapsed() { return g_clock.frames_elapsed; }

void frame_clock_step() {
    FrameClock& c = g_clock;
    if (c.requested_speed != c.speed) c.speed = c.requested_speed;
    c.step = c.speed * c.ticks;
    // A speed or tick count of 0 gives a step of 0; the inverse then stays finite for callers that
    // multiply by it.
    c.inverse_step = std::fabs(c.step) < 1e-5f ? 1.0f : 1.0f / c.step;
    // Truncating both sums carries fractions over: from 10.5 a step of 1.5 reaches 12.0 and counts
    // 2 frames, and a following step of 0.25 counts 0.
    const float old = c.accumulator;
    const float next = old + c.step;
    // Frames are counted before the wrap, so the wrap never shows in frames_elapsed.
    c.frames_elapsed = int32_t(next) - int32_t(old);
    // One subtraction is enough only while a step stays below 1000.
    c.accumulator = next > 1000.0f ? next - 1000.0f : next;
    const uint32_t now = now_usec();
    const uint32_t d = now - c.last_usec;  // modulo 2^32: a wrapped clock stays small
    c.delta_usec = int32_t(d);
    c.last_usec = now;
    c.delta_seconds = float(d) * 1e-6f;
    c.total_seconds += c.delta_seconds;
}

void idle_task_open() {
    TaskInfo* t = open_task_with(0, kIdleTaskId, kIdleTaskId, 1, {idle_noop, idle_noop, idle_noop, idle_noop});
    if (!t) return;
    t->flags |= TASK_RUN_PAUSED;
}
