// Empty entry points of a module that is not built yet (listed in the decisions log).
#include "model/lifecycle.h"

void avatar_pool_init() { }
void avatar_data_free() { }
void avatar_step() { }
