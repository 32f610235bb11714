// Fuzz target for the battle HUD's feed lines and received event forms: arbitrary names,
// texts and words (control bytes, broken UTF-8, markup of their own) through the line
// composers into a message log, and the form bytes as an event form's text for the event
// character that hud_on_event_form takes. Every composed line must be well formed: under
// 256 bytes, only whole UTF-8 characters, ESC and GS only inside the composer's own colour
// and run sequences, every run closed. Needs only feed_text.cpp and hudlog.cpp, so it also
// builds alone with clang's libFuzzer.
// Input: [selector u8][flags u32 LE][kind u8][form text 4][strings separated by 0x00].
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "hud/feed_text.h"
#include "hud/hudlog.h"

namespace {

bool hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

int utf8_len(const unsigned char* s, int left) {
    const unsigned char c = s[0];
    int need = c < 0x80 ? 1 : (c >= 0xC2 && c <= 0xDF) ? 2 : (c >= 0xE0 && c <= 0xEF) ? 3 : (c >= 0xF0 && c <= 0xF4) ? 4 : 0;
    if (need == 0 || need > left) return 0;
    for (int i = 1; i < need; ++i)
        if ((s[i] & 0xC0) != 0x80) return 0;
    return need;
}

void check_line(const char* s, int n) {
    if (n < 0 || n >= FEED_LINE || int(std::strlen(s)) != n) std::abort();
    bool open = false;
    int i = 0;
    while (i < n) {
        const auto c = uint8_t(s[i]);
        if (c == 0x1B) {
            if (i + 13 <= n && std::memcmp(s + i + 1, "c#0x", 4) == 0) {
                for (int k = 5; k < 13; ++k)
                    if (!hex(s[i + k])) std::abort();
                if (open) std::abort();
                i += 13;
            } else if (i + 5 <= n && std::memcmp(s + i, "\x1b?-1\x1d", 5) == 0) {
                if (open) std::abort();
                open = true;
                i += 5;
            } else if (i + 4 <= n && std::memcmp(s + i, "\x1b?0\x1d", 4) == 0) {
                if (!open) std::abort();
                open = false;
                i += 4;
            } else {
                std::abort();
            }
            continue;
        }
        if (c < 0x20 || c == 0x7F) std::abort();
        const int len = utf8_len(reinterpret_cast<const unsigned char*>(s + i), n - i);
        if (len == 0) std::abort();
        i += len;
    }
    if (open) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6) return 0;
    const uint8_t sel = data[0];
    uint32_t flags;
    std::memcpy(&flags, data + 1, 4);
    const int kind = int(int8_t(data[5])) % 8;
    size_t at = 6;

    // The event form's text.
    uint8_t text[4] = {};
    const size_t text_len = std::min<size_t>(size - at, sizeof text);
    std::memcpy(text, data + at, text_len);
    at += text_len;
    uint8_t ch = 0;
    const int slot = feed_event_form_char(text, text_len, &ch);
    if (slot != -1 && (slot != (text[0] == '*' ? 0 : 1) || ch != text[1] || ch == 0 || text_len < 2)) std::abort();
    if (slot == -1 && ch != 0) std::abort();

    // The strings.
    std::vector<std::string> s;
    while (at < size && s.size() < 6) {
        const void* z = std::memchr(data + at, 0, size - at);
        const size_t end = z ? size_t(static_cast<const uint8_t*>(z) - data) : size;
        s.emplace_back(reinterpret_cast<const char*>(data + at), end - at);
        at = end + 1;
    }
    while (s.size() < 6) s.emplace_back();
    FeedWho a{s[0].c_str(), 0xFF00DEFFu, true}, b{s[1].c_str(), 0xFFFF4646u, (sel & 2) != 0};
    char line[FEED_LINE];
    check_line(line, feed_compose_notice(line, a, (sel & 4) ? s[2].c_str() : nullptr, s[3].c_str(), flags));
    check_line(line, feed_compose_event(line, kind, s[2].c_str(), (sel & 8) ? s[4].c_str() : nullptr, a, b, b));
    check_line(line, feed_compose_chat(line, a, s[5].c_str(), (sel & 16) != 0));
    const int vn = feed_compose_value(line, flags, int(flags ^ 0x5A5A5A5Au));
    if (vn < 0 || vn >= FEED_LINE || int(std::strlen(line)) != vn) std::abort();
    char field[FEED_FIELD];
    const int cn = feed_clean_text(field, s[0].c_str(), FEED_FIELD);
    for (int i = 0; i < cn; ++i)
        if (uint8_t(field[i]) < 0x20 || uint8_t(field[i]) == 0x7F) std::abort();

    // Into a small log: it never holds more than its capacity, and every line is whole.
    static HudLog log;
    if (log.capacity == 0) msglog_init(&log, 3);
    check_line(line, feed_compose_notice(line, a, nullptr, s[4].c_str(), flags));
    msglog_add_line_ctx(&log, line, kind, 0, 0, 0);
    msglog_step(&log, float(sel % 7) * 100.0f);
    if (log.count < 0 || log.count > 3) std::abort();
    for (const char* l = msglog_first_line(&log, 5); l; l = msglog_next_line(&log)) check_line(l, int(std::strlen(l)));
    return 0;
}
