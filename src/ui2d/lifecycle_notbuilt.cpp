// Entry points of parts of the module that are not built yet (listed in the decisions log).
#include "ui2d/lifecycle.h"

void layout_state_task_open() { }
