// The process-wide leveled log. `log_print(level, fmt, ...)`: bits 0..2 of the level
// are the severity (0 most severe .. 7), bit 3 adds the "@%d[%s] " time prefix.
// A line that passes the level and mask filter goes to standard error, to the
// platform event log and to the log file when a name is set. Thread-safe: one
// lock keeps lines whole and the file opened once. Files are opened by full
// path; the process's current directory is never changed.
#pragma once
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

struct LogState {
    int32_t log_level = 4;     // highest severity written; negative: nothing
    uint32_t log_mask = 0xFF;  // bit n enables severity n
    bool file_open = false;
    char file_name[128] = {};  // empty: no log file
    FILE* file = nullptr;
    char startup_time_text[64] = {};
    struct tm launch_time = {};
    struct tm launch_time2 = {};
    struct tm err_log_time = {};  // local modification time of the error log moved at launch
    bool err_log_rotated = false;
};
extern LogState log_state;
// The debug folder: data root + "/dbg" (or the debug drive's "X:/dbg").
extern std::string dbg_dir;

void log_print(int level, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
int log_vwrite(int level, const char* fmt, va_list ap);
int log_write(int level, const char* text);  // 0 when the line reached the log file
bool log_filter_pass(int level);

void log_set_level(int32_t level);
int32_t log_get_level();
void log_set_mask(uint32_t mask);
uint32_t log_get_mask();

void log_set_file_name(const char* name, bool date_stamp);
bool log_open_file();
bool log_close_file();
// Full host path of the current log file name (empty when none is set).
std::string log_file_path();

// Launch-time set-up: state, debug folder under `data_root` ("Y:" on the
// cabinet, "." otherwise), start-up time, error-log rotation, old-file pruning.
void log_open_folder(const char* data_root = ".");
// The most bytes the debug folder holds (64 MiB; tests set less).
void log_set_folder_cap(uint64_t bytes);
bool err_log_rotate();
// The data root log_open_folder was given ("." before it).
std::string log_data_root();
void log_frame_step();
void log_close();
// The platform layer's lines (platform/log.h) go through this log from now on: its level,
// masking and outputs, its failures once per name (base/faillog.h). Start-up does it first.
void log_attach_platform();

// Debug prints are formatted and otherwise discarded; the last 64 KB of their text are
// kept, for a look in a debugger or by a test.
int dbg_print(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
int dbg_vprint(const char* fmt, va_list ap);
std::string dbg_recent_text();
void dbg_recent_clear();
