// Empty entry points of a module that is not built yet (listed in the decisions log).
#include "arms/lifecycle.h"

void arms_table_load() { }
