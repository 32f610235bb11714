// The settings-file parser and value conversions. There are no syntax errors:
// unknown characters are skipped and stray tokens dropped.
#include "base/config.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/file.h"
#include "base/log.h"
#include "platform/paths.h"

namespace {

enum TokKind {
    T_NUMBER = 0, T_STRING = 2, T_IDENT = 3,
    T_EQ = 4, T_NE, T_GE, T_LE, T_PLUS, T_MINUS, T_MUL, T_DIV, T_ASSIGN, T_GT, T_LT,
    T_LPAREN, T_RPAREN, T_LBRACE, T_RBRACE, T_COMMA, T_SEMI, T_COLON,
    T_BLOCK_OPEN, T_BLOCK_CLOSE, T_HASH, T_LINE_COMMENT,
    T_NEWLINE = 26, T_END = 27,
};

struct OpDef {
    const char* text;
    int kind;
};
constexpr OpDef kOps[] = {
    {"==", T_EQ}, {"!=", T_NE}, {">=", T_GE}, {"<=", T_LE}, {"+", T_PLUS}, {"-", T_MINUS},
    {"*", T_MUL}, {"/", T_DIV}, {"=", T_ASSIGN}, {">", T_GT}, {"<", T_LT}, {"(", T_LPAREN},
    {")", T_RPAREN}, {"{", T_LBRACE}, {"}", T_RBRACE}, {",", T_COMMA}, {";", T_SEMI},
    {":", T_COLON}, {"/*", T_BLOCK_OPEN}, {"*/", T_BLOCK_CLOSE}, {"#", T_HASH}, {"//", T_LINE_COMMENT},
};

constexpr size_t kTokenMax = 511;
constexpr size_t kConfigMaxBytes = 1u << 20;  // far above any real configuration  // a token's text keeps at most this many characters

// The lexer asks these of every character outside numbers, names and strings (every blank
// and comma of a file): a table of the operators' first characters and their lengths, no
// string compares for the one-character case.
constexpr size_t kOpCount = sizeof kOps / sizeof kOps[0];
struct OpTable {
    bool starts[256] = {};
    size_t len[kOpCount] = {};
    constexpr OpTable() {
        for (size_t i = 0; i < kOpCount; ++i) {
            starts[static_cast<unsigned char>(kOps[i].text[0])] = true;
            while (kOps[i].text[len[i]]) ++len[i];
        }
    }
};
constexpr OpTable kOpTable;

// Whether operator i begins with s (s no longer than the operator).
bool op_begins_with(size_t i, const std::string& s) {
    for (size_t j = 0; j < s.size(); ++j)
        if (kOps[i].text[j] != s[j]) return false;
    return true;
}

bool op_prefix(const std::string& s) {
    if (s.size() == 1) return kOpTable.starts[static_cast<unsigned char>(s[0])];
    for (size_t i = 0; i < kOpCount; ++i)
        if (kOpTable.len[i] >= s.size() && op_begins_with(i, s)) return true;
    return false;
}

int op_kind(const std::string& s) {
    for (size_t i = 0; i < kOpCount; ++i)
        if (kOpTable.len[i] == s.size() && op_begins_with(i, s)) return kOps[i].kind;
    return -1;
}

bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool is_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_number_char(int c) {
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == '.' || c == 'x' || c == 'X';
}
bool is_ident_char(int c) { return is_alpha(c) || is_digit(c) || c == '_' || c == '.'; }

struct Token {
    int kind = T_END;
    std::string text;
    size_t start = 0;
};

class Lexer {
public:
    Lexer(const char* t, size_t n) : text_(t), len_(n) {}

    Token next() {
        for (;;) {
            Token t;
            t.start = pos_;
            if (pos_ >= len_) return t;
            const int c = static_cast<unsigned char>(text_[pos_]);
            if (is_digit(c)) {
                number(t);
                return t;
            }
            if (is_alpha(c) || c == '@' || c == '_') {
                t.kind = T_IDENT;
                add(t, text_[pos_++]);
                while (pos_ < len_ && is_ident_char(static_cast<unsigned char>(text_[pos_]))) add(t, text_[pos_++]);
                return t;
            }
            if (c == '"') {
                ++pos_;
                while (pos_ < len_ && text_[pos_] != '"') add(t, text_[pos_++]);
                if (pos_ >= len_) return Token{T_END, "", pos_};  // unterminated: dropped
                ++pos_;
                t.kind = T_STRING;
                return t;
            }
            if (c == '\n') {
                ++pos_;
                t.kind = T_NEWLINE;
                t.text = "\n";
                return t;
            }
            if (!kOpTable.starts[c]) {
                ++pos_;  // starts nothing: skipped
                continue;
            }
            std::string s(1, char(c));
            ++pos_;
            while (pos_ < len_ && op_prefix(s + text_[pos_])) s += text_[pos_++];
            const int k = op_kind(s);
            if (k == T_PLUS || k == T_MINUS) {
                t.text = s;
                if (pos_ < len_) add(t, text_[pos_++]);
                t.kind = T_NUMBER;
                while (pos_ < len_ && is_number_char(static_cast<unsigned char>(text_[pos_]))) add(t, text_[pos_++]);
                return t;
            }
            if (k == T_BLOCK_OPEN) {
                const char* end = nullptr;
                for (size_t i = pos_; i + 1 < len_; ++i)
                    if (text_[i] == '*' && text_[i + 1] == '/') {
                        end = text_ + i;
                        break;
                    }
                if (!end) {
                    pos_ = len_;
                    return Token{T_END, "", pos_};
                }
                pos_ = size_t(end - text_) + 2;
                continue;
            }
            if (k == T_HASH || k == T_LINE_COMMENT) {
                while (pos_ < len_ && text_[pos_] != '\n') ++pos_;
                if (pos_ < len_) ++pos_;  // the newline goes with the comment
                continue;
            }
            if (k < 0) return Token{T_END, "", t.start};  // a lone '!'
            t.kind = k;
            t.text = s;
            return t;
        }
    }

    void put_back(const Token& t) { pos_ = t.start; }

private:
    void add(Token& t, char c) {
        if (t.text.size() < kTokenMax) t.text += c;
    }
    void number(Token& t) {
        t.kind = T_NUMBER;
        while (pos_ < len_ && is_number_char(static_cast<unsigned char>(text_[pos_]))) add(t, text_[pos_++]);
    }

    const char* text_;
    size_t len_;
    size_t pos_ = 0;
};

class Parser {
public:
    Parser(ConfigStore* s, const char* t, size_t n) : store_(s), lex_(t, n) {}

    void run() {
        for (;;) {
            Token t = lex_.next();
            if (t.kind == T_END) break;
            lex_.put_back(t);
            statement();
        }
    }

private:
    std::vector<std::string>& list(const std::string& key) { return store_->entries[key]; }

    void statement() {
        Token t = lex_.next();
        if (t.kind != T_IDENT) return;  // stray token: dropped
        key_ = t.text;
        depth_ = -1;
        do t = lex_.next(); while (t.kind == T_NEWLINE);  // the equals sign, whatever it is
        do t = lex_.next(); while (t.kind == T_NEWLINE || t.kind == T_COMMA);
        if (t.kind == T_LBRACE) {
            value_list("", false);
        } else if (t.kind == T_RBRACE || t.kind == T_END) {
            if (t.kind == T_END) lex_.put_back(t);
        } else {
            lex_.put_back(t);
            value_list("", true);
        }
    }

    void value_list(const std::string& path, bool single) {
        ++depth_;
        const std::string k = key_ + path;
        int n = 0;
        bool seen = false;
        for (;;) {
            Token t = lex_.next();
            if (t.kind == T_LBRACE && depth_ + 1 >= kMaxDepth) {
                skip_list();
            } else if (t.kind == T_LBRACE) {
                char idx[24];
                std::snprintf(idx, sizeof idx, "{%d}", n);
                value_list(path + idx, false);
                list(k).push_back("$" + k + idx);
                ++n;
                seen = true;
            } else if (t.kind == T_RBRACE || t.kind == T_SEMI) {
                break;
            } else if (t.kind == T_NEWLINE) {
                continue;
            } else if (t.kind == T_COMMA) {
                if (!seen) {
                    list(k).push_back("");
                    ++n;
                }
                seen = false;
            } else if (t.kind == T_END) {
                lex_.put_back(t);
                break;
            } else {
                Token after = lex_.next();
                if (after.kind == T_COLON) {
                    const std::string index = std::to_string(n);
                    list("?" + key_ + "." + t.text).push_back(index);
                    if (!path.empty()) list("?" + k + "." + t.text).push_back(index);
                    continue;
                }
                lex_.put_back(after);
                list(k).push_back(t.text);
                ++n;
                seen = true;
                if (single) break;
            }
        }
        if (!path.empty()) {
            auto& c = list("#" + k);
            if (c.empty()) c.emplace_back();
            c[0] = std::to_string(n);
        }
        auto& h = list("#" + key_);
        while (int(h.size()) < depth_ + 1) h.emplace_back("0");
        if (std::atoi(h[depth_].c_str()) < n) h[depth_] = std::to_string(n);
        --depth_;
    }

    // A list nested deeper than kMaxDepth is skipped whole, so that hostile text
    // cannot exhaust the stack.
    void skip_list() {
        if (!warned_) log_print(3, "config: lists nested deeper than %d levels are ignored\n", kMaxDepth);
        warned_ = true;
        for (int open = 1; open > 0;) {
            Token t = lex_.next();
            if (t.kind == T_END) {
                lex_.put_back(t);
                return;
            }
            if (t.kind == T_LBRACE) ++open;
            if (t.kind == T_RBRACE) --open;
        }
    }

    static constexpr int kMaxDepth = 32;
    bool warned_ = false;
    ConfigStore* store_;
    Lexer lex_;
    std::string key_;
    int depth_ = -1;
};

ConfigStore* g_config = nullptr;
uint32_t g_revision = 0;
std::string g_config_name = "qvd.conf";

// Keyword values: 1 or 0, or -1 when the text is no keyword.
int keyword(const char* t) {
    static const char* const kTrue[] = {"true", "TRUE", "True", "yes", "YES", "Yes"};
    static const char* const kFalse[] = {"false", "FALSE", "False", "no", "NO", "No", "null", "nil", "NULL", "NIL"};
    for (const char* k : kTrue)
        if (std::strcmp(t, k) == 0) return 1;
    for (const char* k : kFalse)
        if (std::strcmp(t, k) == 0) return 0;
    return -1;
}

// The decimal prefix of a text as C atof reads it (no hexadecimal, infinity or NaN forms).
double decimal_prefix(const char* t) {
    const char* p = t;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v') ++p;
    std::string s;
    if (*p == '+' || *p == '-') s += *p++;
    while (is_digit(*p)) s += *p++;
    if (*p == '.') {
        s += *p++;
        while (is_digit(*p)) s += *p++;
    }
    if ((*p == 'e' || *p == 'E') && s.find_first_of("0123456789") != std::string::npos) {
        std::string e(1, *p++);
        if (*p == '+' || *p == '-') e += *p++;
        if (is_digit(*p)) {
            while (is_digit(*p)) e += *p++;
            s += e;
        }
    }
    return std::strtod(s.c_str(), nullptr);
}

}  // namespace

ConfigStore* config_store_reset(ConfigStore** holder) {
    if (!holder) return nullptr;
    ++g_revision;
    delete *holder;
    *holder = new (std::nothrow) ConfigStore;
    return *holder;
}

void config_store_destroy(ConfigStore** holder) {
    if (!holder) return;
    ++g_revision;
    delete *holder;
    *holder = nullptr;
}

ConfigStore** config_holder() { return &g_config; }

uint32_t config_revision() { return g_revision; }

bool config_load(const char* name) {
    if (name) g_config_name = name;
    ConfigStore* s = config_store_reset(&g_config);
    return s && config_load_file(g_config_name.c_str(), s);
}

bool config_load_file(const char* file_name, ConfigStore* store) {
    if (!file_name || !store) return false;
    store->file_name = file_name;
    // A regular file only, and only so much of it: a device such as /dev/zero never ends.
    std::FILE* f = plat_fopen_regular(fs_host_path(file_name), "rb");
    if (!f) return false;
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        text.append(buf, n);
        if (text.size() > kConfigMaxBytes) {
            std::fclose(f);
            log_print(11, "config: %s is larger than %zu bytes; not read\n", file_name, kConfigMaxBytes);
            return false;
        }
    }
    std::fclose(f);
    // Text-mode reading: CR LF reads as LF.
    std::string lf;
    lf.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lf += text[i];
    if (lf.empty()) return false;
    return config_parse_text(lf.data(), store, lf.size());
}

bool config_parse_text(const char* text, ConfigStore* store, size_t length) {
    if (!store) return true;
    ++g_revision;
    if (text && length) Parser(store, text, length).run();
    store->parsed = true;
    auto lab = store->entries.find("?@option.disable");
    if (lab != store->entries.end() && !lab->second.empty()) {
        auto opt = store->entries.find("@option");
        long i = std::strtol(lab->second[0].c_str(), nullptr, 10);
        if (opt != store->entries.end() && i >= 0 && size_t(i) < opt->second.size())
            store->disabled = config_parse_bool(opt->second[size_t(i)].c_str());
    }
    return true;
}

int32_t config_parse_int(const char* text) {
    if (!text) return 0;
    int kw = keyword(text);
    if (kw >= 0) return kw;
    int sign = 1;
    const char* p = text;
    while (*p == '-' || *p == '+') sign = *p++ == '-' ? -1 : 1;
    const size_t len = std::strlen(p);
    uint32_t v;
    if (len <= 2 || p[0] != '0') {
        // Out-of-range decimals saturate, as the original C library's atoi did.
        long long d = std::strtoll(p, nullptr, 10);
        if (d > 0x7FFFFFFFll) d = 0x7FFFFFFFll;
        if (d < -0x80000000ll) d = -0x80000000ll;
        v = uint32_t(d);
    } else if (p[1] == 'x') {
        v = uint32_t(std::strtoul(p + 2, nullptr, 16));
    } else if (p[1] == 'b') {
        v = uint32_t(std::strtoul(p + 2, nullptr, 2));
    } else {
        v = uint32_t(std::strtoul(p, nullptr, 8));
    }
    return int32_t(sign < 0 ? 0u - v : v);
}

float config_parse_float(const char* text) {
    if (!text) return 0.f;
    int kw = keyword(text);
    if (kw >= 0) return float(kw);
    if (std::strlen(text) > 2 && text[0] == '0') {
        switch (text[1]) {
        case 'x': return float(uint32_t(std::strtoul(text + 2, nullptr, 16)));
        case 'b': return float(uint32_t(std::strtoul(text + 2, nullptr, 2)));
        case '.': return float(decimal_prefix(text));
        default: return float(uint32_t(std::strtoul(text, nullptr, 8)));
        }
    }
    return float(decimal_prefix(text));
}

bool config_parse_bool(const char* text) {
    if (!text) return false;
    if (!std::strcmp(text, "true") || !std::strcmp(text, "TRUE")) return true;
    if (!std::strcmp(text, "false") || !std::strcmp(text, "FALSE")) return false;
    return config_parse_int(text) != 0;
}
