#include "base/log_redact.h"

#include <cstring>

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
bool digit(char c) { return c >= '0' && c <= '9'; }
bool alnum(char c) { return digit(c) || (lower(c) >= 'a' && lower(c) <= 'z'); }
bool word_char(char c) { return alnum(c) || c == '_' || c == '-'; }
bool blank(char c) { return c == ' ' || c == '\t'; }

enum class Key { None, Pin, Code };

// The kind of secret a key names. Separators inside a key ("_", "-") are ignored, so
// pin_code, pin-code and pincode are one key.
Key key_kind(const std::string& word) {
    std::string k;
    for (char c : word)
        if (c != '_' && c != '-') k += lower(c);
    static const char* const kPin[] = {"pin",      "pincode",  "pinno",    "pinnumber",    "pinnum", "password",
                                       "passwd",   "passcode", "pwd",      "secret",       "securitycode",
                                       "passphrase", "cardsecret"};
    static const char* const kCode[] = {"accesscode", "cardaccesscode"};
    for (const char* p : kPin)
        if (k == p) return Key::Pin;
    for (const char* p : kCode)
        if (k == p) return Key::Code;
    return Key::None;
}

bool starts_ci(const std::string& s, size_t at, const char* what) {
    const size_t n = std::strlen(what);
    if (at + n > s.size()) return false;
    for (size_t i = 0; i < n; ++i)
        if (lower(s[at + i]) != what[i]) return false;
    return true;
}

// A percent-encoded byte that ends a value (space, quote, "&", ",", ";").
bool encoded_stop(const std::string& s, size_t at) {
    static const char* const kStops[] = {"%20", "%22", "%26", "%27", "%2c", "%3b"};
    for (const char* e : kStops)
        if (starts_ci(s, at, e)) return true;
    return false;
}

// Where the value after a key begins, or npos when the key is not followed by one.
size_t value_start(const std::string& s, size_t at) {
    bool sep = false;
    for (;;) {
        while (at < s.size() && (blank(s[at]) || s[at] == '"' || s[at] == '\'')) ++at;
        if (at < s.size() && (s[at] == '=' || s[at] == ':')) {
            ++at, sep = true;
            continue;
        }
        if (starts_ci(s, at, "%3d") || starts_ci(s, at, "%3a") || starts_ci(s, at, "%20") || starts_ci(s, at, "%22")) {
            at += 3;
            sep = sep || lower(s[at - 1]) == 'd' || lower(s[at - 1]) == 'a';
            continue;
        }
        // "pin is 4711", "pin was 4711", "pin set to 4711"
        bool worded = false;
        for (const char* w : {"is", "was", "to", "set to", "now"}) {
            const size_t n = std::strlen(w);
            if (starts_ci(s, at, w) && (at + n == s.size() || blank(s[at + n]))) {
                at += n, worded = sep = true;
                break;
            }
        }
        if (worded) continue;
        break;
    }
    if (at >= s.size()) return std::string::npos;
    // Without a separator only digits count ("pin 4711"): "pin (1 of 5)" says nothing.
    if (!sep && !digit(s[at])) return std::string::npos;
    return at;
}

size_t value_end(const std::string& s, size_t at) {
    while (at < s.size()) {
        const char c = s[at];
        if (blank(c) || c == '\n' || c == '"' || c == '\'' || c == '&' || c == ',' || c == ';' || c == ')' || c == ']' ||
            c == '}' || c == '<' || c == '>')
            break;
        if (c == '%' && encoded_stop(s, at)) break;
        ++at;
    }
    return at;
}

void mask_keyed(std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        if (!word_char(s[i]) || (i > 0 && word_char(s[i - 1]))) {
            ++i;
            continue;
        }
        size_t e = i;
        while (e < s.size() && word_char(s[e])) ++e;
        const Key k = key_kind(s.substr(i, e - i));
        if (k == Key::None) {
            i = e;
            continue;
        }
        const size_t v = value_start(s, e);
        if (v == std::string::npos) {
            i = e;
            continue;
        }
        const size_t end = value_end(s, v);
        const size_t keep = k == Key::Code && end - v > 4 ? 4 : 0;
        for (size_t j = v; j + keep < end; ++j) s[j] = '*';
        // The kept tail is read on: a key in it ("...Pin 2355") is masked now, not by a
        // second pass.
        i = end - keep > e ? end - keep : e;
    }
}

size_t group_at(const std::string& s, size_t at) {
    size_t g = at;
    while (g < s.size() && digit(s[g])) ++g;
    return g - at;
}

// Digit groups joined by single blanks or dashes: 20 digits or more are an access code.
bool hex(char c) { return digit(c) || (lower(c) >= 'a' && lower(c) <= 'f'); }

void mask_digit_runs(std::string& s) {
    size_t i = 0, escape_end = 0, escape_digits = 0;
    while (i < s.size()) {
        // A percent-encoded byte ("%22") stays as it is, so a second pass reads it alike;
        // its digits still count towards a run they touch, which is masked after them.
        if (s[i] == '%' && i + 2 < s.size() && hex(s[i + 1]) && hex(s[i + 2])) {
            escape_digits = digit(s[i + 2]) ? (digit(s[i + 1]) ? 2 : 1) : 0;
            i += 3;
            escape_end = i;
            continue;
        }
        if (!digit(s[i]) || (i > 0 && i != escape_end && digit(s[i - 1]))) {
            ++i;
            continue;
        }
        size_t e = i, digits = i == escape_end ? escape_digits : 0, last_end = i;
        for (;;) {
            size_t g = e;
            while (g < s.size() && digit(s[g])) ++g;
            digits += g - e;
            last_end = g;
            // Only groups of three digits or more join: a dump's byte columns ("54 00 00")
            // are not a split access code.
            if (g - e >= 3 && g + 1 < s.size() && (s[g] == ' ' || s[g] == '-') && group_at(s, g + 1) >= 3) {
                e = g + 1;
                continue;
            }
            break;
        }
        if (digits >= 20) {
            size_t keep = 4;
            for (size_t j = last_end; j-- > i;) {
                if (!digit(s[j])) continue;
                if (keep) {
                    --keep;
                    continue;
                }
                s[j] = '*';
            }
        }
        i = last_end;
    }
}

// keep_returns: the debug text's column mark "\r" stays as it is.
std::string escape_controls(const std::string& s, bool keep_lines = true, bool keep_returns = false) {
    std::string out;
    out.reserve(s.size());
    static const char kHex[] = "0123456789ABCDEF";
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c < 0x20 && !(keep_lines && (c == '\n' || c == '\t')) && !(keep_returns && c == '\r')) || c == 0x7F) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

}  // namespace

std::string log_redact(const std::string& line) {
    // Escaped first, so what the masks see is what is written.
    std::string s = escape_controls(line);
    mask_keyed(s);
    mask_digit_runs(s);
    return s;
}

std::string log_redact_debug(const std::string& text) {
    std::string s = escape_controls(text, true, true);
    mask_keyed(s);
    mask_digit_runs(s);
    return s;
}

void log_redact_line(const char* in, char* out, size_t cap) {
    if (!out || cap == 0) return;
    const std::string r = log_redact(in ? in : "");
    const size_t n = r.size() < cap - 1 ? r.size() : cap - 1;
    std::memcpy(out, r.data(), n);
    out[n] = 0;
}

void text_escape_controls(const char* in, char* out, size_t cap) {
    if (!out || cap == 0) return;
    size_t n = 0;
    for (const char* p = in ? in : ""; *p;) {
        const auto c = static_cast<unsigned char>(*p);
        // One whole piece at a time: an escape, or one UTF-8 character with its trail bytes.
        size_t len = 1;
        if (c >= 0xC0)
            while (len < 4 && (static_cast<unsigned char>(p[len]) & 0xC0) == 0x80) ++len;
        const std::string piece = escape_controls(std::string(p, len), false);
        if (n + piece.size() > cap - 1) break;
        std::memcpy(out + n, piece.data(), piece.size());
        n += piece.size();
        p += len;
    }
    out[n] = 0;
}
