// Empty entry points of the parts of this module that are not built yet (listed in the
// decisions log).
#include "stage/lifecycle.h"

void scnenv_init() { }
void light_effects_step(int arg) { (void)arg; }
void light_effects_task_open() { }
void scene_env_task_open() { }
