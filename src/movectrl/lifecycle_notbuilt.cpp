// Empty entry points of a module that is not built yet (listed in the decisions log).
#include "movectrl/lifecycle.h"

void robot_params_load() { }
void robot_params_release() { }
