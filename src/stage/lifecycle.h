// Entry points of the stages, scenes and collision module that the start-up, the frame step and
// the teardown call.
#pragma once

void scnenv_init();
void fldcol_db_load();
void fldcol_db_free();
void fldcol_frame_step();
void light_effects_step(int arg);
void light_effects_task_open();
void scene_env_task_open();
