// The results modes of an event battle: 3 normal, 4 team, 5 scramble, 6 team scramble, 7
// the prize exchange. Each runs one event screen in an embedded event-report work.
#pragma once

#include "screens/screen_object.h"

// The mode object of 3..7, null otherwise.
RsltModeBase* rslt_make_event_mode(int mode);
