// The platform event log over syslog or a text file under the storage root.
#include "platform/eventlog.h"

#include <syslog.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/clock.h"
#include "platform/paths.h"

namespace {
std::mutex g_mutex;
bool g_open = false;
PlatEventLogSink g_sink = PlatEventLogSink::File;
FILE* g_file = nullptr;
char g_ident[32];

int syslog_priority(int kind) {
    switch (kind) {
        case kPlatEventError: return LOG_ERR;
        case kPlatEventWarning: return LOG_WARNING;
        case kPlatEventInformation: return LOG_INFO;
        default: return LOG_NOTICE;
    }
}

const char* kind_name(int kind) {
    switch (kind) {
        case kPlatEventSuccess: return "success";
        case kPlatEventError: return "error";
        case kPlatEventWarning: return "warning";
        case kPlatEventInformation: return "information";
        default: return "unknown";
    }
}

void close_locked() {
    if (!g_open) return;
    if (g_sink == PlatEventLogSink::Syslog) closelog();
    if (g_file) std::fclose(g_file);
    g_file = nullptr;
    g_open = false;
}
}  // namespace

bool plat_eventlog_open(const char* source, PlatEventLogSink sink, const std::string& game_path) {
    std::lock_guard<std::mutex> lock(g_mutex);
    close_locked();
    std::snprintf(g_ident, sizeof g_ident, "%s", source && *source ? source : "qvd");
    g_sink = sink;
    if (sink == PlatEventLogSink::Syslog) {
        openlog(g_ident, LOG_PID, LOG_USER);
        g_open = true;
        return true;
    }
    std::string path = plat_map_path(game_path.empty() ? "Y:/eventlog/" + std::string(g_ident) + ".log" : game_path);
    size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !plat_make_own_dirs(path.substr(0, slash))) return false;
    g_file = plat_fopen_write_nofollow(path, "a");
    g_open = g_file != nullptr;
    return g_open;
}

bool plat_eventlog_open_default(const char* source) {
    const char* env = std::getenv("QVD_EVENTLOG");
    if (env && std::strcmp(env, "off") == 0) return false;
    PlatEventLogSink sink = env && std::strcmp(env, "syslog") == 0 ? PlatEventLogSink::Syslog : PlatEventLogSink::File;
    return plat_eventlog_open(source, sink);
}

void plat_eventlog_close() {
    std::lock_guard<std::mutex> lock(g_mutex);
    close_locked();
}

bool plat_eventlog_is_open() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_open;
}

bool plat_eventlog_write(int kind, int category, uint32_t seq, const char* text) {
    if (!text) return false;
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_open) return false;
    size_t len = std::strlen(text);
    while (len > 0 && (text[len - 1] == '\n' || text[len - 1] == '\r')) --len;
    int n = len > 4096 ? 4096 : int(len);
    if (g_sink == PlatEventLogSink::Syslog) {
        syslog(syslog_priority(kind), "[%u] cat=%d %.*s", unsigned(seq), category, n, text);
        return true;
    }
    int64_t t = plat_wall_time();
    int rc = std::fprintf(g_file, "%lld %s %s seq=%u cat=%d %.*s\n", static_cast<long long>(t), g_ident,
                          kind_name(kind), unsigned(seq), category, n, text);
    std::fflush(g_file);
    return rc > 0;
}
