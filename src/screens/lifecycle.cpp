// Teardown of the screens module.
#include "screens/lifecycle.h"

#include "screens/gameseq/free_info.h"

void screens_release() { info_window_release(); }
