// Empty entry points of rendering modules that are not built yet (listed in the
// decisions log): scene light, screen filters and screen capture.
#include "render/lifecycle.h"

void scene_light_task_open() { }
void screen_filter_task_open() { }
void screen_capture_task_open() { }
