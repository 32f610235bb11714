// Fuzz target for the battle HUD's feed lines and received event forms: arbitrary names,
// texts and words (control bytes, broken UTF-8, markup of their own) through the line
// composers and the posting operations, and the leading bytes as a kind-72/73 event form
// for hud_on_event_form. Every composed line must be well formed: under 256 bytes, only
// whole UTF-8 characters, ESC and GS only inside the composer's own colour and run
// sequences, every run closed.
// Input: [selector u8][flags u32 LE][kind u8][form bytes 19][strings separated by 0x00].
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "hud/battle_hud.h"
#include "hud/feed.h"
#include "hud/feed_text.h"
#include "hud/hud_request.h"
#include "hud/hudlog.h"
#include "netform/forms.h"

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

    // The event form: header and payload from the input, its kind from the selector.
    uint8_t form[19] = {};
    const size_t form_len = std::min<size_t>(size - at, sizeof form);
    std::memcpy(form, data + at, form_len);
    at += form_len;
    form[0] = (sel & 1) ? 72 : 73;
    BattleHudWork& w = battle_hud_work();
    w.flags = HUD_NOT_TUTORIAL;
    hud_request_reset();
    if (std::unique_ptr<AbstractNetForm> f = net_form_read(form, form_len)) {
        const bool taken = hud_on_event_form(*f);
        const HudRequestWork& r = hud_request_work();
        if (!taken && (r.event_chars[0] || r.event_chars[1])) std::abort();
    }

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

    // Through the posting operations into the logs (no players: names are empty).
    hud_feed_reset();
    // Medal bits would set up the decoration's layout, which this target does not load.
    hud_post_notice((sel & 4) ? s[2].c_str() : nullptr, s[3].c_str(), 0, (sel & 32) ? -1 : 0, kind, int(flags),
                    flags & ~uint32_t(NOTICE_MEDALS));
    hud_post_event_line(s[2].c_str(), (sel & 8) ? s[4].c_str() : nullptr, 0, int(flags), kind, 0);
    hud_post_chat_line(0, s[5].c_str(), (sel & 16) ? 0 : -1);
    for (const HudLog& log : hud_feed_work().logs) {
        if (log.count < 0 || log.count > HUDLOG_LINES) std::abort();
        for (int i = 0; i < log.count; ++i) check_line(log.lines[i].text, int(std::strlen(log.lines[i].text)));
    }
    return 0;
}
