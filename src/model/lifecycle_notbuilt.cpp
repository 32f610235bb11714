// Empty entry points of a module that is not built yet (listed in the decisions log).
#include "model/lifecycle.h"

void avatar_pool_init() { }
void avatar_data_free() { }
void emblem_init() { }
void emblem_free() { }
void avatar_step() { }
void emblem_step() { }
void robot_motion_task_open() { }
