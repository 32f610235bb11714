// Empty entry points of a module that is not built yet (listed in the decisions log).
#include "testmenu/lifecycle.h"

void debug_menu_task_open() { }
