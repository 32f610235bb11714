// Empty entry points of rendering modules that are not built yet (listed in the
// decisions log): the text printer, scene light, screen filters and screen capture.
#include "render/lifecycle.h"

void txt_reset(int font) { (void)font; }
void txt_fonts_free() { }
void scene_light_task_open() { }
void screen_filter_task_open() { }
void screen_capture_task_open() { }
