// Entry points of the operator test menu and debug screens module that the start-up calls.
#pragma once

void debug_overlay_open();  // task 81, for the whole run
