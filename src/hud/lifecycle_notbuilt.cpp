// Empty entry points of a module that is not built yet (listed in the decisions log).
#include "hud/lifecycle.h"

void msg_db_init() { }
void msg_db_clear() { }
void info_overlay_task_open() { }
void closing_notice_task_open() { }
void popup_task_open() { }
