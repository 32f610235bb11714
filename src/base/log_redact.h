// A rewrite every log line goes through before any output sees it, so secrets (PINs,
// access codes) never reach standard error, the event log or the log file. Installed
// at start-up; without one lines are written as given.
#pragma once
#include <cstddef>

// Writes the rewritten line (NUL-terminated, at most cap-1 characters) into out.
using LogRedactFn = void (*)(const char* in, char* out, size_t cap);
void log_set_redactor(LogRedactFn fn);
