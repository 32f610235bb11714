// Empty entry points of a module that is not built yet (listed in the decisions log).
#include "score/lifecycle.h"

void score_tables_init() { }
