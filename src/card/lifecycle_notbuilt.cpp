// Empty entry points of a module that is not built yet (listed in the decisions log).
#include "card/lifecycle.h"

void card_task_open() { }
