// Empty entry points of a module that is not built yet (listed in the decisions log).
#include "netservice/lifecycle.h"

void net_upload_ctrl_task_open() { }
