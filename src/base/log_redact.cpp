#include "base/log_redact.h"

#include <cstring>

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
bool digit(char c) { return c >= '0' && c <= '9'; }
bool alnum(char c) { return digit(c) || (lower(c) >= 'a' && lower(c) <= 'z'); }
bool word_char(char c) { return alnum(c) || c == '_' || c == '-'; }
bool blank(char c) { return c == ' ' || c == '\t'; }
bool hex_digit(char c) { return digit(c) || (lower(c) >= 'a' && lower(c) <= 'f'); }

enum class Key { None, Pin, Code };

// The kind of secret a key names. Separators inside a key ("_", "-") are ignored, so
// pin_code, pin-code and pincode are one key.
Key key_kind(const std::string& word) {
    std::string k;
    for (char c : word)
        if (c != '_' && c != '-') k += lower(c);
    static const char* const kPin[] = {"pin",      "pincode",  "pinno",    "pinnumber",    "pinnum", "password",
                                       "passwd",   "passcode", "pwd",      "secret",       "securitycode",
                                       "passphrase", "cardsecret", "pass", "pw", "passnumber", "securitynumber"};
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
    const size_t key_end = at;
    for (;;) {
        while (at < s.size() && (blank(s[at]) || s[at] == '"' || s[at] == '\'')) ++at;
        // "=", ":", "=>", "->", "#", "-" lead to the value; a bracket only right after the
        // key ("pin(4711)"; "PIN (1 of 4)" is a count).
        if (at == key_end && at < s.size() && s[at] == '.' && at + 1 < s.size() && blank(s[at + 1])) {
            ++at;   // "PIN no. 4711"
            continue;
        }
        // The full-width colon and equals sign of Japanese text.
        if (starts_ci(s, at, "\xEF\xBC\x9A") || starts_ci(s, at, "\xEF\xBC\x9D")) {
            at += 3, sep = true;
            continue;
        }
        const bool bracket = at == key_end && at < s.size() && (s[at] == '(' || s[at] == '[' || s[at] == '{');
        if (at < s.size() && (s[at] == '=' || s[at] == ':' || s[at] == '>' || s[at] == '#' || s[at] == '-' || bracket)) {
            ++at, sep = true;
            continue;
        }
        // Percent-encoded, once or more ("%3D", "%253D").
        if (at < s.size() && s[at] == '%') {
            size_t enc = at + 1;
            while (starts_ci(s, enc, "25") && enc + 2 < s.size() && hex_digit(s[enc + 2])) enc += 2;
            const bool to_value = starts_ci(s, enc, "3d") || starts_ci(s, enc, "3a") || starts_ci(s, enc, "28");
            if (to_value || starts_ci(s, enc, "20") || starts_ci(s, enc, "22")) {
                at = enc + 2;
                sep = sep || to_value;
                continue;
            }
        }
        // "pin is 4711", "pin was 4711", "pin set to 4711"
        bool worded = false;
        for (const char* w : {"is", "was", "to", "set to", "now", "number", "no", "no.", "code"}) {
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

// The keys in other scripts, as their UTF-8 bytes: the PIN screen's own word and its kin.
const char* const kWideKeys[] = {"\xE6\x9A\x97\xE8\xA8\xBC\xE7\x95\xAA\xE5\x8F\xB7",  // 暗証番号
                                 "\xE6\x9A\x97\xE8\xA8\xBC",                              // 暗証
                                 "\xE3\x83\x91\xE3\x82\xB9\xE3\x83\xAF\xE3\x83\xBC\xE3\x83\x89"};  // パスワード

// The longest key the word starts with whose rest is digits, as in "PIN4711", "PIN-4711",
// "pin_4711": the length of that key, else 0.
size_t key_prefix(const std::string& word, Key* kind) {
    for (size_t n = word.size(); n-- > 2;) {
        const Key k = key_kind(word.substr(0, n));
        if (k == Key::None) continue;
        size_t r = n;
        while (r < word.size() && (word[r] == '-' || word[r] == '_')) ++r;
        if (r < word.size() && digit(word[r])) {
            *kind = k;
            return n;
        }
    }
    return 0;
}

// Masks from v: the value, and for a value of digits the groups that continue it across
// blanks or marks ("4 7 1 1", "1234 5678 ..."), up to the digits the secret has. Returns
// where masking stopped (the kept tail of an access code starts there).
size_t mask_value(std::string& s, size_t v, Key k) {
    size_t end = value_end(s, v);
    bool all_digits = end > v;
    size_t digits = 0;
    for (size_t j = v; j < end; ++j) {
        if (digit(s[j])) ++digits;
        else all_digits = false;
    }
    const size_t want = k == Key::Code ? 20 : 4;
    while (all_digits && digits < want) {
        size_t g = end;
        int marks = 0;
        while (g < s.size() && marks < 2 && (blank(s[g]) || s[g] == '-' || s[g] == '/' || s[g] == '.' || s[g] == '_')) ++g, ++marks;
        if (marks == 0 || g >= s.size() || !digit(s[g])) break;
        size_t e = g;
        while (e < s.size() && digit(s[e])) ++e;
        digits += e - g;
        end = e;
    }
    // An access code keeps its last four digits, as the digit runs below do (spelt with
    // other characters, the digits it ends with, at most four: so a masked code reads the
    // same again); a PIN keeps nothing.
    size_t stop = end;
    if (k == Key::Code && all_digits && digits > 4) {
        size_t keep = 4;
        while (stop > v && keep) {
            --stop;
            if (digit(s[stop])) --keep;
        }
    } else if (k == Key::Code && !all_digits) {
        while (stop > v && end - stop < 4 && digit(s[stop - 1])) --stop;
    }
    for (size_t m = v; m < stop; ++m)
        if (!all_digits || digit(s[m])) s[m] = '*';
    return stop;
}

void mask_keyed(std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        bool wide = false;
        size_t e = i;
        for (const char* w : kWideKeys) {
            if (s.compare(i, std::strlen(w), w) == 0) {
                e = i + std::strlen(w);
                wide = true;
                break;
            }
        }
        if (!wide && (!word_char(s[i]) || (i > 0 && word_char(s[i - 1])))) {
            ++i;
            continue;
        }
        Key k = Key::Pin;
        size_t v = std::string::npos;
        if (wide) {
            v = value_start(s, e);
        } else {
            while (e < s.size() && word_char(s[e])) ++e;
            const std::string word = s.substr(i, e - i);
            k = key_kind(word);
            // Two words that make one key: "security code", "access code", "pin number".
            if (e + 1 < s.size() && (blank(s[e]) || s[e] == '.')) {
                size_t e2 = e + 1;
                while (e2 < s.size() && word_char(s[e2])) ++e2;
                const Key both = e2 > e + 1 ? key_kind(word + s.substr(e + 1, e2 - e - 1)) : Key::None;
                if (both != Key::None) k = both, e = e2;
            }
            if (k == Key::None) {
                Key pk = Key::None;
                const size_t n = key_prefix(word, &pk);
                if (n) {
                    k = pk;
                    v = i + n;
                    while (!digit(s[v])) ++v;
                    e = v;
                }
            } else {
                v = value_start(s, e);
            }
        }
        if (k == Key::None || v == std::string::npos) {
            i = e > i ? e : i + 1;
            continue;
        }
        const size_t stop = mask_value(s, v, k);
        // The kept tail is read on: a key in it ("...Pin 2355") is masked now, not by a
        // second pass.
        i = stop > e ? stop : e;
    }
}

size_t group_at(const std::string& s, size_t at) {
    size_t g = at;
    while (g < s.size() && digit(s[g])) ++g;
    return g - at;
}

// Digit groups joined by single blanks or dashes: 20 digits or more are an access code.
bool hex(char c) { return digit(c) || (lower(c) >= 'a' && lower(c) <= 'f'); }
bool joiner(char c) { return c == ' ' || c == '-' || c == '/' || c == '.' || c == '_'; }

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
        size_t pairs = 0, groups = 0;
        for (;;) {
            size_t g = e;
            while (g < s.size() && digit(s[g])) ++g;
            digits += g - e;
            last_end = g;
            ++groups;
            if (g - e == 2) ++pairs;
            // Groups join across one or two marks (" ", "-", "/", ".", "_").
            size_t m = g;
            while (m < s.size() && m - g < 2 && joiner(s[m])) ++m;
            if (m == g || m >= s.size() || !digit(s[m])) break;
            const size_t next = group_at(s, m);
            // Groups of three digits or more join; pairs only as a whole code in ten pairs
            // (checked below): a dump's byte columns ("54 00 00") are not a split code.
            if ((g - e >= 3 && next >= 3) || (g - e == 2 && next == 2 && pairs == groups)) {
                e = m;
                continue;
            }
            break;
        }
        // Ten pairs standing alone: not joined on to digits (or masked digits) on either side,
        // so a masked neighbour does not make a code of them on a second pass.
        const bool in_pairs = pairs == groups && groups > 1;
        auto digitish = [&s](size_t at) { return at < s.size() && (digit(s[at]) || s[at] == '*'); };
        const bool joined_after = last_end + 1 < s.size() && joiner(s[last_end]) && digitish(last_end + 1);
        const bool joined_before = i >= 2 && joiner(s[i - 1]) && digitish(i - 2);
        if (in_pairs && (groups != 10 || joined_after || joined_before)) {
            i = last_end;
            continue;
        }
        // 18 digits or more: a code's long prefix is a secret too (17-digit ids are not).
        if (digits >= 18) {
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
