// The logging interface of the game's network code: a callback logger the network
// session task publishes, and a null logger in its place while none is published.
#pragma once
#include <cstdarg>
#include <cstdint>

namespace ntlg {

using LogCallback = void (*)(int32_t level, const char* text);

// A logger with a level and a callback: a line above the level is dropped, else the level tag
// and the line go to the callback. The null logger (in place while none is published) drops
// every line and ignores its settings.
class CallbackLogger {
public:
    CallbackLogger() = default;
    void log(int32_t level, const char* fmt, va_list args);
    void set_level(int32_t level) {
        if (!null_) level_ = level;
    }
    int32_t get_level() const { return null_ ? 0 : level_; }
    void set_callback(LogCallback fn) {
        if (!null_) callback_ = fn;
    }
    static CallbackLogger& null_logger();

private:
    explicit CallbackLogger(bool null) : null_(null) {}
    bool null_ = false;
    int32_t level_ = 4;
    LogCallback callback_ = nullptr;
};

}  // namespace ntlg

// The process-wide network logger: the published one, else the null logger.
ntlg::CallbackLogger& ntlg_get();
void ntlg_publish(ntlg::CallbackLogger* logger);  // null puts the null logger back
void ntlg_printf(int32_t level, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
