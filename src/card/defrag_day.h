// The storage-defragment tool's start at the start-up check, by the operator setting's
// defragment day: 0xFE lets it run at every start, 0xFF never, any other day once a day
// (today's day is stored and the backup committed). The tool is a program of the original
// platform and never runs here: the start finishes at once as skipped (result 0). Its state
// and steps are the system services' (core/syssvc.h). Main thread only.
#pragma once

bool defrag_start();  // false when it has started already
