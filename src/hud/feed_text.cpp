// Line composition: a small writer that adds markup whole or not at all, keeps room to
// close an open run, and cuts text only between characters.
#include "hud/feed_text.h"

#include <cstdio>
#include <cstring>

namespace {

// Length of the well-formed UTF-8 character at s (1..4), 0 when broken.
int utf8_len(const unsigned char* s) {
    const unsigned char c = s[0];
    if (c < 0x80) return 1;
    int need;
    uint32_t cp;
    // The lead bytes 0xC0 and 0xC1 are left out because they could only begin overlong forms of
    // ASCII; 0xF5 and above would pass 0x10FFFF.
    if (c >= 0xC2 && c <= 0xDF) need = 2, cp = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF) need = 3, cp = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4) need = 4, cp = c & 0x07;
    else return 0;
    // A terminator is not a continuation byte, so a character cut off by the end of the string
    // fails here before anything past the end is read.
    for (int i = 1; i < need; ++i) {
        if ((s[i] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (s[i] & 0x3F);
    }
    // Rejects what the byte pattern alone lets through: E0 80 80 decodes to 0 (overlong), ED A0 80
    // to 0xD800 (a surrogate) and F4 90 80 80 to 0x110000 (out of range).
    if ((need == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (need == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
        return 0;
    return need;
}

constexpr int kOpenLen = 18;   // ESC "c#0x" 8 hex digits, ESC "?-1" GS
constexpr int kCloseLen = 4;   // ESC "?0" GS

// Builds one line in a caller's buffer that is terminated after each step. While a run is open,
// room() holds back the bytes to close it. Once something does not fit, full stays set and later
// text and runs are refused, so a line loses its tail but never a middle part.
struct Writer {
    char* out;
    int cap;       // bytes, terminator included
    int n = 0;
    bool open = false;
    bool full = false;

    Writer(char* o, int c) : out(o), cap(c) { out[0] = 0; }
    // With a 256-byte buffer an empty line has 255 bytes of room; after an 18-byte opening it has
    // 256 - 1 - 18 - 4 = 233.
    int room() const { return cap - 1 - n - (open ? kCloseLen : 0); }
    // Does not check the space: callers compare with room() first, or use the bytes it reserved.
    void raw(const char* s, int len) {
        std::memcpy(out + n, s, size_t(len));
        n += len;
        out[n] = 0;
    }
    // Plain (already cleaned) text, cut at a character boundary.
    void text(const char* s) {
        if (full || !s) return;
        const auto* p = reinterpret_cast<const unsigned char*>(s);
        while (*p) {
            const int len = utf8_len(p);
            if (len == 0) {  // never for cleaned text; skip the byte
                ++p;
                continue;
            }
            if (len > room()) {
                full = true;
                return;
            }
            raw(reinterpret_cast<const char*>(p), len);
            p += len;
        }
    }
    bool begin(uint32_t argb) {
        // A run needs 22 bytes, its opening and its close, before any text. Runs do not nest:
        // beginning one inside another is refused and also marks the line full.
        if (full || open || room() < kOpenLen + kCloseLen) {
            full = true;
            return false;
        }
        char seq[32];
        // The literal is split after \x1b because the hex escape would otherwise take the
        // following "c" as another digit.
        std::snprintf(seq, sizeof seq, "\x1b" "c#0x%08x\x1b?-1\x1d", argb);
        raw(seq, kOpenLen);
        open = true;
        return true;
    }
    void end() {
        if (!open) return;
        // The flag is cleared first, which ends the reservation; the close then uses exactly those
        // bytes and fits even in a full line.
        open = false;
        raw("\x1b?0\x1d", kCloseLen);
    }
    // A coloured, emphasised word.
    void word(uint32_t argb, const char* s) {
        if (!begin(argb)) return;
        text(s);
        end();
    }
    int finish() {
        end();
        return n;
    }
};

// The cleaned field of an outside string.
struct Field {
    char s[FEED_FIELD];
    explicit Field(const char* in) { feed_clean_text(s, in, FEED_FIELD); }
};

}  // namespace

int feed_clean_text(char* out, const char* in, int size) {
    if (!out || size <= 0) return 0;
    int n = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(in ? in : "");
    while (*p) {
        const int len = utf8_len(p);
        if (len == 0) {
            ++p;
            continue;
        }
        if (len == 1 && (*p < 0x20 || *p == 0x7F)) {
            ++p;
            continue;
        }
        // Stops at the first character that does not fit, without trying shorter ones after it.
        // With size 128 and 126 bytes written, a 3-byte character would need 129 of the 127 usable
        // bytes.
        if (n + len > size - 1) break;
        std::memcpy(out + n, p, size_t(len));
        n += len;
        p += len;
    }
    out[n] = 0;
    return n;
}

int feed_copy_cut(char* out, const char* in, int size) {
    if (!out || size <= 0) return 0;
    const char* s = in ? in : "";
    // Looks at no more than size bytes, so a result equal to size means the input is too long,
    // whether or not it is terminated.
    int n = int(strnlen(s, size_t(size)));
    if (n > size - 1) {
        n = size - 1;
        // Back off to the start of a character when the cut fell inside one.
        int k = n;
        while (k > 0 && (uint8_t(s[k]) & 0xC0) == 0x80) --k;
        n = k;
    }
    std::memcpy(out, s, size_t(n));
    out[n] = 0;
    return n;
}

int feed_compose_notice(char out[FEED_LINE], const FeedWho& player, const char* subject, const char* word,
                        uint32_t flags) {
    Writer w(out, FEED_LINE);
    const Field wd(word);
    // The name form wins even when a subject is given. In the subject form only the subject is a
    // coloured run; the word follows as plain text.
    if (flags & NOTICE_NAME) {
        const Field name(player.name);
        w.word(player.colour, name.s);
        w.word(FEED_NOTICE, wd.s);
    } else if (subject) {
        const Field sub(subject);
        const uint32_t c = (flags & NOTICE_SUBJECT_FRIEND) ? FEED_FRIEND
                           : (flags & NOTICE_SUBJECT_FOE) ? FEED_FOE
                                                          : FEED_NOTICE;
        w.word(c, sub.s);
        w.text(wd.s);
    } else {
        w.word((flags & NOTICE_MEDALS) ? FEED_MEDAL_TEXT : FEED_NOTICE, wd.s);
    }
    return w.finish();
}

int feed_compose_event(char out[FEED_LINE], int kind, const char* text, const char* object_name,
                       const FeedWho& actor, const FeedWho& target, const FeedWho& object) {
    Writer w(out, FEED_LINE);
    const Field t(text);
    const Field a(actor.name);
    switch (kind) {
    case 1:
        w.text(t.s);
        break;
    case 2: {
        const Field b(target.name);
        w.word(actor.colour, a.s);
        w.text(t.s);
        w.word(target.colour, b.s);
        break;
    }
    case 3: {
        const Field o(object_name);
        w.word(FEED_FOE, a.s);
        w.text(t.s);
        w.word(FEED_FOE, o.s);
        break;
    }
    case 4:
        if (object_name) {
            // The writer's constructor has already terminated the buffer, so the caller gets an
            // empty line with the length 0.
            if (!object.shown) return 0;
            const Field o(object_name);
            w.word(object.colour, o.s);
            w.text(t.s);
            w.word(actor.colour, a.s);
        } else {
            w.text(t.s);
            w.word(actor.colour, a.s);
        }
        break;
    default:
        w.word(actor.colour, a.s);
        w.text(t.s);
        break;
    }
    return w.finish();
}

// A long name shortens the text. A full 127-byte name takes 149 bytes with its markup; an
// addressed run then opens with 84 bytes of room, so after the ":" at most 83 bytes of text fit.
int feed_compose_chat(char out[FEED_LINE], const FeedWho& speaker, const char* text, bool addressed) {
    Writer w(out, FEED_LINE);
    const Field name(speaker.name);
    const Field t(text);
    w.word(speaker.colour, name.s);
    if (addressed) {
        if (w.begin(FEED_ADDRESSED)) {
            w.text(":");
            w.text(t.s);
            w.end();
        }
    } else {
        w.text(":");
        w.text(t.s);
    }
    return w.finish();
}

// Every part prints the same value with its sign: the battle and NP bits with the value 5 give
// "[戦闘  +5pt] +5np".
int feed_compose_value(char out[FEED_LINE], uint32_t flags, int value) {
    out[0] = 0;
    int n = 0;
    auto add = [&](const char* fmt) {
        if (n >= FEED_LINE - 1) return;
        const int k = std::snprintf(out + n, size_t(FEED_LINE - n), fmt, value);
        // snprintf returns the length it wanted, not what it wrote, so a cut part sets n to the
        // last usable position and later parts are skipped.
        if (k > 0) n = k >= FEED_LINE - n ? FEED_LINE - 1 : n + k;
    };
    if (flags & NOTICE_BATTLE) add("[戦闘  %+2dpt]");
    if (flags & NOTICE_CAPTURE) add("[占拠  %+2dpt]");
    if (flags & NOTICE_SUPPORT) add("[貢献  %+2dpt]");
    if (flags & NOTICE_NP) add(" %+2dnp");
    return n;
}

// A marker alone is refused: "*A" gives slot 0 and 'A', while "*" followed by a terminator gives
// -1. The length test comes first because the payload need not be terminated.
int feed_event_form_char(const uint8_t* text, size_t n, uint8_t* ch) {
    if (!text || n < 2 || text[0] == 0 || text[1] == 0) return -1;
    if (text[0] != '*' && text[0] != '+') return -1;
    if (ch) *ch = text[1];
    return text[0] == '*' ? 0 : 1;
}
