// Empty entry points of a module that is not built yet (listed in the decisions log).
#include "hud/lifecycle.h"

void game_clock_init() { }
void game_clock_step() { }
void hud_idle_task_open() { }
void touch_panel_task_open() { }
void wipe_task_open() { }
