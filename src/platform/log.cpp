// The platform layer's log front: formats a line and hands it to the sink (platform/log.h).
#include "platform/log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace {

int to_stderr(int level, const char* text) {
    if ((level & 7) > 4 || !text) return 1;
    std::fputs(text, stderr);
    return 1;
}
bool failure_to_stderr(const char*, int level, const char* text) {
    to_stderr(level, text);
    return true;
}

std::atomic<int (*)(int, const char*)> g_write{to_stderr};
std::atomic<bool (*)(const char*, int, const char*)> g_failure{failure_to_stderr};

// The same bound as the base log's lines.
constexpr size_t kMaxText = 1024;

}  // namespace

void plat_log_set_sink(const PlatLogSink& sink) {
    g_write.store(sink.write ? sink.write : to_stderr);
    g_failure.store(sink.failure ? sink.failure : failure_to_stderr);
}

void plat_log_reset_sink() { plat_log_set_sink({nullptr, nullptr}); }

void plat_log(int level, const char* fmt, ...) {
    if (!fmt) return;
    char text[kMaxText + 1];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    g_write.load()(level, text);
}

bool plat_log_failure(const char* name, int level, const char* fmt, ...) {
    if (!name || !fmt) return false;
    char text[kMaxText + 1];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    return g_failure.load()(name, level, text);
}
