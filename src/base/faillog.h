// Failures that repeat: a missing file or asset that something asks for every frame is
// logged once per name and then only counted; the teardown logs the counts once. Safe from
// any thread.
#pragma once
#include <cstdint>

// Logs the message (a printf format) at `level` the first time `name` fails; later
// failures of the same name are only counted. True when this call logged.
bool fail_log(const char* name, int level, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
uint32_t fail_count(const char* name);  // failures of `name` so far
// One line per name that failed more than once, with its count.
void fail_log_summary();
void fail_log_reset();
