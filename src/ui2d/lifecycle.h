// Entry points of the 2d drawing, layout, fonts and text printer module that the start-up, the frame step and
// the teardown call.
#pragma once

void spr_db_init();
void spr_db_free();
void spr_frame_step();
bool layout_load();
void layout_free();
void layout_state_task_open();
void touch_region_task_open();
int txt_reset(int font);
void txt_fonts_free();
