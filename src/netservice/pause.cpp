// Game pause task and debug frame stepper.
#include "netservice/pause.h"

#include "base/debugflags.h"
#include "base/log.h"
#include "base/task.h"
#include "base/task_open.h"
#include "input/input.h"
#include "input/pad_state.h"
#include "netservice/lifecycle.h"

namespace {
constexpr int kPauseTaskId = 30;
constexpr int kPausePriority = 15;
}  // namespace

void game_pause_reset() {
    game_pause_word = 0;
    debug_step_word = 0;
}

void pause_task_update(void*) {
    uint32_t w = game_pause_word;
    if (w & PAUSE_MODE) {
        if (w & PAUSE_REQ_LEAVE)
            w &= ~0x3Fu;
        else
            w &= ~(PAUSE_REQ_ENTER | PAUSE_REQ_LEAVE);
    } else {
        if (w & PAUSE_REQ_ENTER) w |= PAUSE_FROZEN | PAUSE_MODE;
        w &= ~(PAUSE_REQ_ENTER | PAUSE_REQ_LEAVE);
    }
    game_pause_word = w;
}

void debug_step_apply(uint32_t pressed, uint32_t held, uint32_t repeat) {
    uint32_t d = debug_step_word;
    if ((debug_flags & DEBUG_FLAG_FRAME_STEP) == 0) {
        debug_step_word = 0;
        return;
    }
    if (d & DSTEP_MODE) {
        if (pressed & 1u)
            d &= ~(DSTEP_FROZEN | DSTEP_MODE | DSTEP_LET_THROUGH);
        else if (d & DSTEP_LET_THROUGH)
            d = (d & ~DSTEP_LET_THROUGH) | DSTEP_FROZEN;
        else if (repeat & 0x8u)
            d = (d | DSTEP_LET_THROUGH) & ~DSTEP_FROZEN;
    } else if ((pressed & 1u) && (held & 0xF000u) == 0xF000u) {
        d |= DSTEP_FROZEN | DSTEP_MODE;
    }
    debug_step_word = d;
}

void debug_step_update() {
    const PadState& pad = input_sys_pad();
    debug_step_apply(pad.pressed, pad.held, pad.repeat);
}

// Start-up and frame-core entry points.
void pause_state_reset() { game_pause_reset(); }
void step_pause_update() { debug_step_update(); }

void pause_task_open() {
    TaskInfo* t = open_task_with(0, kPauseTaskId, kPauseTaskId, kPausePriority,
                                 {nullptr, pause_task_update, nullptr, nullptr}, "pause", 3);
    if (!t) return;
    t->flags |= TASK_RUN_PAUSED;
}
