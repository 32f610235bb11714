// Entry points of the operator test menu and debug screens module that the start-up, the frame step and
// the teardown call. Not built yet: they do nothing until the module lands.
#pragma once

void debug_menu_task_open();
