// Empty entry points of a module that is not built yet (listed in the decisions log).
#include "bot/lifecycle.h"

void bot_bridge_init() { }
void bot_bridge_destroy() { }
void bot_scripts_load() { }
void bot_scripts_free() { }
