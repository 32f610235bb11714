// Entry points of the rendering core and camera module that the start-up, the frame step and
// the teardown call.
#pragma once

void render_layer_init();
void screen_state_setup(int screen_mode);
void renderer_setup();
void renderer_teardown();
void camera_task_open();
void scene_light_task_open();
void light_work_task_open();
void screen_filter_task_open();
void screen_capture_task_open();
