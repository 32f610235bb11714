// The platform layer's log front: what the stand-ins report (a device or file that failed,
// the input script's progress). The platform sits below the base services, whose log is the
// sink: it filters by level, masks secrets and writes standard error, the event log and the
// log file. Start-up puts it in (`plat_log_set_sink`, app/base_install.cpp); before that, and
// in tests that do not, a line of severity 4 or less goes to standard error as it stands.
// Levels are the base log's: bits 0..2 the severity (0 most severe), bit 3 the time prefix.
// Safe from any thread.
#pragma once

struct PlatLogSink {
    int (*write)(int level, const char* text);
    // Logs the first failure of `name` and only counts the later ones; true when it logged.
    bool (*failure)(const char* name, int level, const char* text);
};
void plat_log_set_sink(const PlatLogSink& sink);
// Back to standard error (tests).
void plat_log_reset_sink();

void plat_log(int level, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// A failure that may repeat every frame (a missing file): logged once per name.
bool plat_log_failure(const char* name, int level, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
