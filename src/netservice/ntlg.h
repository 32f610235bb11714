// The logging interface of the game's network code: a callback logger the network
// session task publishes, and a null logger in its place while none is published.
#pragma once
#include <cstdarg>
#include <cstdint>

namespace ntlg {

using LogCallback = void (*)(int32_t level, const char* text);

class LoggerIF {
public:
    virtual ~LoggerIF();
    virtual void log(int32_t level, const char* fmt, va_list args) = 0;
    virtual void set_level(int32_t level) = 0;
    virtual int32_t get_level() = 0;
    virtual void set_callback(LogCallback fn) = 0;
};

class CallbackLogger : public LoggerIF {
public:
    void log(int32_t level, const char* fmt, va_list args) override;
    void set_level(int32_t level) override { level_ = level; }
    int32_t get_level() override { return level_; }
    void set_callback(LogCallback fn) override { callback_ = fn; }

private:
    int32_t level_ = 4;
    LogCallback callback_ = nullptr;
};

class NullLogger : public LoggerIF {
public:
    void log(int32_t, const char*, va_list) override {}
    void set_level(int32_t) override {}
    int32_t get_level() override { return 0; }
    void set_callback(LogCallback) override {}
    static NullLogger& instance();
};

}  // namespace ntlg

// The process-wide network logger: the published one, else the null logger.
ntlg::LoggerIF& ntlg_get();
void ntlg_publish(ntlg::LoggerIF* logger);  // null puts the null logger back
void ntlg_printf(int32_t level, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
