// Minimal leveled log: filter by level and mask, write to standard error.
// Thread-safe: several threads print.
#include "base/log.h"

#include <cstdio>
#include <mutex>

namespace {
std::mutex g_log_mutex;
int g_log_level = 4;
unsigned g_log_mask = 0xFF;
}  // namespace

int log_vwrite(int level, const char* fmt, va_list ap) {
    int s = level & ~8;
    if (g_log_level < 0 || s > g_log_level || !(g_log_mask & (1u << (s & 31)))) return 1;
    char buf[1028] = {};
    vsnprintf(buf, 1024, fmt, ap);
    std::lock_guard<std::mutex> lock(g_log_mutex);
    std::fputs(buf, stderr);
    return 1;
}

void log_print(int level, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    log_vwrite(level, fmt, ap);
    va_end(ap);
}

int dbg_print(const char* fmt, ...) {
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return 0;
}

void log_set_level(int level) { g_log_level = level; }
int log_get_level() { return g_log_level; }
void log_set_mask(unsigned mask) { g_log_mask = mask; }
unsigned log_get_mask() { return g_log_mask; }
void log_set_file_name(const char*, bool) {}
