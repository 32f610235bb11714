// Entry points of the bots module that the start-up, the frame step and
// the teardown call. Not built yet: they do nothing until the module lands.
#pragma once

void bot_bridge_init();
void bot_bridge_destroy();
void bot_scripts_load();
void bot_scripts_free();
