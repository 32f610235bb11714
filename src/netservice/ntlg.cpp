// The network logger.
#include "netservice/ntlg.h"

#include <cstdio>

namespace {
ntlg::LoggerIF* g_logger = nullptr;
}

namespace ntlg {

LoggerIF::~LoggerIF() = default;

void CallbackLogger::log(int32_t level, const char* fmt, va_list args) {
    if (level > get_level() || !callback_) return;
    char buf[1024];
    std::snprintf(buf, sizeof buf, "[ll%d]", int(level));
    callback_(level, buf);
    std::vsnprintf(buf, sizeof buf, fmt, args);
    callback_(level, buf);
}

NullLogger& NullLogger::instance() {
    static NullLogger n;
    return n;
}

}  // namespace ntlg

ntlg::LoggerIF& ntlg_get() { return g_logger ? *g_logger : ntlg::NullLogger::instance(); }
void ntlg_publish(ntlg::LoggerIF* logger) { g_logger = logger; }

void ntlg_printf(int32_t level, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    ntlg_get().log(level, fmt, ap);
    va_end(ap);
}
