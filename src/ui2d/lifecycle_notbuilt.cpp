// Empty entry points of a module that is not built yet (listed in the decisions log).
#include "ui2d/lifecycle.h"

void spr_db_init() { }
void spr_db_free() { }
void spr_frame_step() { }
void layout_load() { }
void layout_free() { }
void layout_state_task_open() { }
void touch_region_task_open() { }
