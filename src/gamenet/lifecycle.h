// Entry points of the network session that the start-up, the signal path and the
// teardown call.
#pragma once

void net_session_task_open();
bool net_leave_lobby(int kind, int flag);
void gamenet_install();  // the session's neighbours, the battle set-up over it, the matching view
