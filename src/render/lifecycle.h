// Entry points of the rendering core, object sets and drawing, and camera module that the start-up, the frame step and
// the teardown call.
#pragma once

void render_layer_init();
void objset_db_load();
void objset_db_free();
void objdraw_frame_begin();
void objdraw_frame_end();
void screen_state_setup(int screen_mode);
void renderer_setup();
void renderer_teardown();
void camera_task_open();
void scene_light_task_open();
void light_work_task_open();
void screen_filter_task_open();
void screen_capture_task_open();
