// Entry points of the frame-step clock, the idle task, the touch-panel device and the wipe
// that the start-up and the frame core call.
#include "core/frametiming.h"
#include "core/frame_clock.h"
#include "hud/lifecycle.h"
#include "ui2d/touch_panel.h"
#include "hud/wipe.h"

void game_clock_init() { frame_clock_reset(); }

void game_clock_step() {
    FrameClock& c = frame_clock();
    c.requested_speed = frame_speed_factor;
    c.ticks = frame_step_scale;
    frame_clock_step();
}

void hud_idle_task_open() { idle_task_open(); }
void touch_panel_task_open() { tpdev_task_open(); }
// wipe_task_open is the wipe's own (hud/wipe.h).
