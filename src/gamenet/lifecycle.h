// Entry points of the game-network library and client module that the start-up, the frame step and
// the teardown call. Not built yet: they do nothing until the module lands.
#pragma once

void net_session_task_open();
void net_leave_lobby(int reason, int arg);
