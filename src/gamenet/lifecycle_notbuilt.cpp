// Empty entry points of a module that is not built yet (listed in the decisions log).
#include "gamenet/lifecycle.h"

void net_session_task_open() { }
void net_leave_lobby(int reason, int arg) { (void)reason; (void)arg; }
