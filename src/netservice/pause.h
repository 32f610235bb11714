// The game pause and the debug frame stepper. The task system reads bit 0 of
// game_pause_word and debug_step_word (base/task.h); this module turns requests in
// the pause word into state changes and drives the stepper from the menu switches.
#pragma once
#include <cstdint>

enum : uint32_t {
    PAUSE_FROZEN = 1u << 0,
    PAUSE_MODE = 1u << 1,
    PAUSE_REQ_ENTER = 1u << 4,
    PAUSE_REQ_LEAVE = 1u << 5,
    PAUSE_ARMED = 1u << 31,  // requesters set the request bits only while armed
};

enum : uint32_t {
    DSTEP_FROZEN = 1u << 0,
    DSTEP_MODE = 1u << 1,
    DSTEP_LET_THROUGH = 1u << 2,
};

constexpr uint64_t DEBUG_FLAG_FRAME_STEP = 0x800;

void game_pause_reset();
void pause_task_update(void* work);
// One frame of the stepper on the menu switch words (pressed this frame, held, repeat).
void debug_step_apply(uint32_t pressed, uint32_t held, uint32_t repeat);
// The frame core's call: the stepper on the system pad's switch words.
void debug_step_update();
