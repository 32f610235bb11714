// The settings-text store as the key file needs it: parse, look a key up, convert a
// value. A stand-in with the store's syntax for key = value statements, quoted
// texts, braced lists and comments, until the configuration store is on the main
// line; then these functions forward to it (config_parse_text, config_has_key,
// config_get_string, config_parse_int, config_parse_bool).
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>

#include "base/debugkey.h"

struct DebugKeyStore {
    std::map<std::string, std::vector<std::string>> entries;
};

DebugKeyStore* dk_store_new() { return new DebugKeyStore; }
void dk_store_free(DebugKeyStore* s) { delete s; }

namespace {

bool ident_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '@' || c == '_'; }
bool ident_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; }

struct Scanner {
    const char* p;
    const char* end;
    // Skips blanks and comments; stops at a newline when keep_newline is set.
    void skip(bool keep_newline) {
        while (p < end) {
            char c = *p;
            if (c == '\n' && keep_newline) return;
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                ++p;
            } else if (c == '#' || (c == '/' && p + 1 < end && p[1] == '/')) {
                while (p < end && *p != '\n') ++p;
            } else if (c == '/' && p + 1 < end && p[1] == '*') {
                p += 2;
                while (p + 1 < end && !(p[0] == '*' && p[1] == '/')) ++p;
                p = p + 1 < end ? p + 2 : end;
            } else {
                return;
            }
        }
    }
    // One value text: a quoted string or a run up to a separator.
    std::string value() {
        if (p < end && *p == '"') {
            const char* s = ++p;
            while (p < end && *p != '"') ++p;
            std::string v(s, size_t(p - s));
            if (p < end) ++p;
            return v;
        }
        const char* s = p;
        while (p < end && !std::strchr(" \t\r\n,;{}#", *p) && !(*p == '/' && p + 1 < end && (p[1] == '/' || p[1] == '*')))
            ++p;
        return std::string(s, size_t(p - s));
    }
};

}  // namespace

bool dk_store_parse(DebugKeyStore* s, const char* text, size_t len) {
    Scanner sc{text, text + len};
    while (sc.p < sc.end) {
        sc.skip(false);
        if (sc.p >= sc.end) break;
        if (!ident_start(*sc.p)) {
            ++sc.p;  // stray characters between statements are dropped
            continue;
        }
        const char* k = sc.p;
        while (sc.p < sc.end && ident_char(*sc.p)) ++sc.p;
        std::string key(k, size_t(sc.p - k));
        sc.skip(false);
        if (sc.p < sc.end) ++sc.p;  // the equals sign, whatever it is
        sc.skip(false);
        if (sc.p >= sc.end) break;
        auto& list = s->entries[key];
        if (*sc.p == '{') {
            ++sc.p;
            for (;;) {
                sc.skip(false);
                if (sc.p >= sc.end) break;
                if (*sc.p == '}' || *sc.p == ';') {
                    ++sc.p;
                    break;
                }
                if (*sc.p == ',') {
                    ++sc.p;
                    continue;
                }
                std::string v = sc.value();
                if (v.empty()) ++sc.p;
                else list.push_back(v);
            }
        } else if (*sc.p != '}') {
            std::string v = sc.value();
            if (!v.empty() || (sc.p > text && sc.p[-1] == '"')) list.push_back(v);
        }
    }
    return true;
}

bool dk_store_get(const DebugKeyStore* s, const char* key, std::string* value) {
    auto it = s->entries.find(key);
    if (it == s->entries.end() || it->second.empty()) return false;
    if (value) *value = it->second.front();
    return true;
}

namespace {

int keyword(const std::string& t) {
    static const char* const kTrue[] = {"true", "TRUE", "True", "yes", "YES", "Yes"};
    static const char* const kFalse[] = {"false", "FALSE", "False", "no", "NO", "No", "null", "nil", "NULL", "NIL"};
    for (const char* w : kTrue)
        if (t == w) return 1;
    for (const char* w : kFalse)
        if (t == w) return 0;
    return -1;
}

}  // namespace

int dk_value_int(const std::string& text) {
    int k = keyword(text);
    if (k >= 0) return k;
    size_t i = 0;
    int sign = 1;
    while (i < text.size() && (text[i] == '-' || text[i] == '+')) sign = text[i++] == '-' ? -1 : 1;
    std::string rest = text.substr(i);
    if (rest.size() <= 2 || rest[0] != '0') return sign * std::atoi(rest.c_str());
    char c = rest[1];
    unsigned long v = c == 'x' ? std::strtoul(rest.c_str() + 2, nullptr, 16)
                      : c == 'b' ? std::strtoul(rest.c_str() + 2, nullptr, 2)
                                 : std::strtoul(rest.c_str(), nullptr, 8);
    return sign * int(uint32_t(v));
}

bool dk_value_bool(const std::string& text) {
    if (text == "true" || text == "TRUE") return true;
    if (text == "false" || text == "FALSE") return false;
    return dk_value_int(text) != 0;
}
