// Empty entry points of a module that is not built yet (listed in the decisions log).
#include "venue/lifecycle.h"

void lfs_set_paths() { }
int lfs_apply_pending() { return 0; }
