/*
 * Looks up each failing name in a map shared by all threads under one mutex: a new name is entered
 * with count 1 and its message printed, a known one only has its count raised. The count query,
 * the summary and the reset work on the same map under the same lock. Once the map holds 4096
 * names, further new ones share a single entry.
 */
#include "base/faillog.h"

#include <cstdarg>
#include <map>
#include <mutex>
#include <string>

#include "base/log.h"

namespace {
// Names beyond this many are still counted together, never logged one by one: a stream of
// distinct bad names must not grow the table without bound.
constexpr size_t kMaxNames = 4096;
const char* const kOthers = "(other names)";

std::mutex g_lock;
// Built on first use, so a failure during static initialisation finds the table ready. Callers
// hold g_lock.
std::map<std::string, uint32_t>& counts() {
    static std::map<std::string, uint32_t> m;
    return m;
}
}  // namespace

bool fail_log(const char* name, int level, const char* fmt, ...) {
    if (!name || !fmt) return false;
    {
        std::lock_guard<std::mutex> g(g_lock);
        auto& m = counts();
        auto it = m.find(name);
        if (it != m.end()) {
            if (it->second < UINT32_MAX) ++it->second;
            return false;
        }
        if (m.size() >= kMaxNames) {
            uint32_t& n = m[kOthers];
            if (n++ > 0) return false;
            log_print(level, "log: too many failing names; further ones are only counted\n");
            return false;
        }
        m.emplace(name, 1u);
    }
    // The lock is released by now, so formatting and output do not hold up other threads.
    va_list ap;
    va_start(ap, fmt);
    log_vwrite(level, fmt, ap);
    va_end(ap);
    return true;
}

uint32_t fail_count(const char* name) {
    if (!name) return 0;
    std::lock_guard<std::mutex> g(g_lock);
    auto it = counts().find(name);
    return it == counts().end() ? 0 : it->second;
}

// The lock is held while the lines are printed, so the log layer must not call back into these
// functions.
void fail_log_summary() {
    std::lock_guard<std::mutex> g(g_lock);
    for (const auto& [name, n] : counts())
        if (n > 1) log_print(12, "log: %s failed %u times (logged once)\n", name.c_str(), unsigned(n));
}

void fail_log_reset() {
    std::lock_guard<std::mutex> g(g_lock);
    counts().clear();
}
