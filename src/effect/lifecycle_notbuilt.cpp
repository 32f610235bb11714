// Empty entry points of a module that is not built yet (listed in the decisions log).
#include "effect/lifecycle.h"

void particles_free() { }
