// Empty entry points of rendering modules that are not built yet (listed in the
// decisions log): the scene light.
#include "render/lifecycle.h"

void scene_light_task_open() { }
