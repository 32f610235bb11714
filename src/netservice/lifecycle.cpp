// Start-up entry points of the title-server session and its controller.
#include "netservice/lifecycle.h"

#include "netservice/nuct.h"
#include "netservice/nupl.h"

void net_upload_session_task_open() { nupl_task_open(); }
void net_upload_ctrl_task_open() { nuct_task_open(); }
