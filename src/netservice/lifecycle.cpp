// Start-up entry points of the title-server session.
#include "netservice/lifecycle.h"

#include "netservice/nupl.h"

void net_upload_session_task_open() { nupl_task_open(); }
