// The process-wide leveled log. `log_print(level, fmt, ...)`: bits 0..2 of the level
// are the severity (0 most severe .. 7), bit 3 adds the "@%d[%s] " time prefix.
#pragma once
#include <cstdarg>

void log_print(int level, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
int log_vwrite(int level, const char* fmt, va_list ap);
int dbg_print(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Log settings, written by the option parser and the configuration keys.
void log_set_level(int level);
int log_get_level();
void log_set_mask(unsigned mask);
unsigned log_get_mask();
// Sets the log file name (null: "qvd.log"), optionally date-stamped.
void log_set_file_name(const char* name, bool date_stamp);
