// Empty entry points of a module that is not built yet (listed in the decisions log).
#include "render/lifecycle.h"

void render_layer_init() { }
void screen_state_setup(int screen_mode) { (void)screen_mode; }
void renderer_setup() { }
void renderer_teardown() { }
void txt_reset(int font) { (void)font; }
void txt_fonts_free() { }
void camera_task_open() { }
void scene_light_task_open() { }
void screen_filter_task_open() { }
void screen_capture_task_open() { }
