// The network logger.
#include "netservice/ntlg.h"

#include <cstdio>

namespace {
ntlg::CallbackLogger* g_logger = nullptr;
}

namespace ntlg {

void CallbackLogger::log(int32_t level, const char* fmt, va_list args) {
    if (null_ || level > level_ || !callback_) return;
    char buf[1024];
    std::snprintf(buf, sizeof buf, "[ll%d]", int(level));
    callback_(level, buf);
    std::vsnprintf(buf, sizeof buf, fmt, args);
    callback_(level, buf);
}

CallbackLogger& CallbackLogger::null_logger() {
    static CallbackLogger n(true);
    return n;
}

}  // namespace ntlg

ntlg::CallbackLogger& ntlg_get() { return g_logger ? *g_logger : ntlg::CallbackLogger::null_logger(); }
void ntlg_publish(ntlg::CallbackLogger* logger) { g_logger = logger; }

void ntlg_printf(int32_t level, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    ntlg_get().log(level, fmt, ap);
    va_end(ap);
}
