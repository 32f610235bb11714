// Empty entry points of a module that is not built yet (listed in the decisions log).
#include "netservice/lifecycle.h"

void ngword_init() { }
void pause_state_reset() { }
void pause_task_open() { }
void step_pause_update() { }
void net_upload_ctrl_task_open() { }
