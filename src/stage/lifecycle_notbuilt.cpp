// Empty entry points of the parts of this module that are not built yet (listed in the
// decisions log).
#include "stage/lifecycle.h"

void scnenv_init() { }
void scene_env_task_open() { }
