// Empty entry points of a module that is not built yet (listed in the decisions log).
#include "sound/lifecycle.h"

void snd_init() { }
void snd_exit() { }
void adx_exit() { }
void snd_task_create() { }
