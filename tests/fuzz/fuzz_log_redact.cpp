// Fuzz target: the log's one rewrite and the shown form of outside names. The rewrite
// leaves no control byte but newline and tab and no run of 20 digits, settles in one pass
// (a second changes nothing), and the shown form stays within its buffer.
#include <cstdint>
#include <cstring>
#include <string>

#include "base/log_redact.h"

namespace {
void check(bool ok) {
    if (!ok) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string in(reinterpret_cast<const char*>(data), size);
    const std::string once = log_redact(in);
    check(log_redact(once) == once);
    size_t run = 0;
    for (char ch : once) {
        const auto c = static_cast<unsigned char>(ch);
        check(c >= 0x20 || c == '\n' || c == '\t');
        check(c != 0x7F);
        run = (c >= '0' && c <= '9') ? run + 1 : 0;
        check(run < 20);
    }
    char out[40];
    const size_t cap = size ? (data[0] % sizeof out) + 1 : sizeof out;
    const std::string text = in.substr(0, in.find('\0'));
    text_escape_controls(text.c_str(), out, cap);
    check(std::strlen(out) < cap);
    for (const char* p = out; *p; ++p) check(static_cast<unsigned char>(*p) >= 0x20 && *p != 0x7F);
    return 0;
}
