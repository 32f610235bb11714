// Entry points of the models, motion data and field collision module that the
// start-up, the frame step and the teardown call.
#pragma once

void avatar_pool_init();
void avatar_data_free();
void emblem_init();
void emblem_free();
void motion_db_load();
void motion_db_free();
void osodb_load();
void osodb_free();
void avatar_step();
void emblem_step();
void robot_motion_task_open();
void robot_model_task_open();
void fldcol_db_load();
void fldcol_db_free();
void fldcol_frame_step();
