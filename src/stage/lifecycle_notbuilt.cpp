// Empty entry points of a module that is not built yet (listed in the decisions log).
#include "stage/lifecycle.h"

void scnenv_init() { }
void fldcol_db_load() { }
void fldcol_db_free() { }
void fldcol_frame_step() { }
void light_effects_step(int arg) { (void)arg; }
void light_effects_task_open() { }
void light_work_task_open() { }
void scene_env_task_open() { }
