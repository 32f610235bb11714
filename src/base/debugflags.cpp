// The process-wide debug and application control flags (see debugflags.h).
#include "base/debugflags.h"

uint64_t debug_flags = 0;
uint32_t app_ctrl_flags = 0;
