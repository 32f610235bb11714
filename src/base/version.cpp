// Version strings, built once under a lock from built-in defaults and two optional
// key=value files. The files hold a handful of "KEY = value" lines; they are read
// here with a small reader of that syntax (quoted or bare values, // # and /* */
// comments), so the version texts do not depend on the settings store.
#include "base/version.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "base/file.h"

namespace {

// Version texts are collected lazily into one shared record, g_info, guarded by g_mutex. The first
// query runs build_locked, which lays down defaults, lets two key=value files override them in
// turn, derives the short title and the record version, and then marks the record built, so later
// queries reuse it until version_reset clears it. File text passes from read_host_file through
// parse_key_values to apply_version_file. Splitting, packing and comparing work on their arguments
// alone, except that version_to_int with a null text needs the built title.
constexpr const char* kDefaultDvdVersion = "5.07.00";
constexpr uint32_t kDefaultRevision = 11957;
constexpr size_t kMaxFileBytes = 1u << 20;

// Not recursive, so code running under it, such as build_locked, must use compare_locked and
// pack_version rather than the public functions that lock it again.
std::mutex g_mutex;
VersionInfo g_info{};

template <size_t N>
void set_text(char (&dst)[N], const char* src) {
    // A null source gives an empty text; a longer source is cut to N - 1 characters and still
    // terminated.
    std::snprintf(dst, N, "%s", src ? src : "");
}

// False means the file could not be opened, which callers treat as an absent optional file and
// keep their values. An empty file succeeds with empty text.
bool read_host_file(const char* name, std::string* out) {
    char path[128];
    fs_map_path(name, path);  // the file layer's root search, else the name as it is
    path[sizeof path - 1] = 0;
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    out->clear();
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && out->size() < kMaxFileBytes) out->append(buf, n);
    std::fclose(f);
    if (out->size() > kMaxFileBytes) out->resize(kMaxFileBytes);
    return true;
}

// Blanks comments (outside quotes) so that lines split cleanly.
void strip_comments(std::string& s) {
    // The quote state runs across line ends, so an unclosed quote keeps later comment marks from
    // being blanked until another quote appears.
    bool quoted = false;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '"') { quoted = !quoted; continue; }
        if (quoted) continue;
        if (s[i] == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            size_t end = s.find("*/", i + 2);
            end = end == std::string::npos ? s.size() : end + 2;
            // Newlines survive so that statements around a block comment stay on separate lines.
            // An unterminated comment blanks the rest of the text.
            for (size_t k = i; k < end; ++k)
                if (s[k] != '\n') s[k] = ' ';
            i = end - 1;
        } else if (s[i] == '#' || (s[i] == '/' && i + 1 < s.size() && s[i + 1] == '/')) {
            while (i < s.size() && s[i] != '\n') s[i++] = ' ';
        }
    }
}

bool is_key_char(char c) { return std::isalnum(uint8_t(c)) || c == '_' || c == '@' || c == '.'; }

// "KEY = value" lines; the first statement of a key wins.
std::map<std::string, std::string> parse_key_values(std::string text) {
    std::map<std::string, std::string> out;
    strip_comments(text);
    size_t pos = 0;
    while (pos < text.size()) {
        size_t eol = text.find('\n', pos);
        if (eol == std::string::npos) eol = text.size();
        const std::string line = text.substr(pos, eol - pos);
        pos = eol + 1;
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        // The key is the first run of key characters before the '=', so indentation or a leading
        // brace is skipped.
        size_t k0 = 0;
        while (k0 < eq && !is_key_char(line[k0])) ++k0;
        size_t k1 = k0;
        while (k1 < eq && is_key_char(line[k1])) ++k1;
        if (k1 == k0) continue;
        size_t v = eq + 1;
        while (v < line.size() && (std::isspace(uint8_t(line[v])) || line[v] == '{')) ++v;
        std::string value;
        if (v < line.size() && line[v] == '"') {
            // Without a closing quote the value is the rest of the line.
            const size_t close = line.find('"', v + 1);
            value = line.substr(v + 1, (close == std::string::npos ? line.size() : close) - v - 1);
        } else {
            size_t e = v;
            while (e < line.size() && !std::isspace(uint8_t(line[e])) && line[e] != ',' && line[e] != ';' &&
                   line[e] != '}')
                ++e;
            value = line.substr(v, e - v);
        }
        // emplace leaves an existing entry alone. An empty value is stored too, so a key with
        // nothing after its '=' still overrides a default with empty text.
        out.emplace(line.substr(k0, k1 - k0), value);
    }
    return out;
}

// Integer value text: a leading run of signs (the last one counts), then decimal,
// or 0x hexadecimal, 0b binary or 0-prefixed octal for texts longer than 2.
int32_t parse_int_text(const std::string& t) {
    // Words outside this list, such as "false", reach strtoull, which finds no digits and gives 0.
    static const char* const kTrue[] = {"true", "TRUE", "True", "yes", "YES", "Yes"};
    for (const char* k : kTrue)
        if (t == k) return 1;
    size_t i = 0;
    int sign = 1;
    while (i < t.size() && (t[i] == '-' || t[i] == '+')) sign = t[i++] == '-' ? -1 : 1;
    const std::string rest = t.substr(i);
    unsigned long long v;
    // Texts of one or two characters stay decimal: "09" is 9, while "010" is octal 8 and "0x1F" is
    // 31.
    if (rest.size() <= 2 || rest[0] != '0') v = std::strtoull(rest.c_str(), nullptr, 10);
    else if (rest[1] == 'x') v = std::strtoull(rest.c_str() + 2, nullptr, 16);
    else if (rest[1] == 'b') v = std::strtoull(rest.c_str() + 2, nullptr, 2);
    else v = std::strtoull(rest.c_str(), nullptr, 8);
    // Unsigned multiplication applies the sign without signed overflow: 5 with sign -1 becomes
    // 0xFFFFFFFB, which is -5.
    return int32_t(uint32_t(v) * uint32_t(sign));
}

// What build_locked needs to know once both files are read. The same object goes through both
// calls, so a value from the first file stands unless the second states it again.
struct FileValues {
    bool has_build = false;
    std::string user;
    bool has_user = false;
};

void apply_version_file(const char* name, FileValues& fv) {
    std::string text;
    if (!read_host_file(name, &text)) return;
    const auto kv = parse_key_values(text);
    auto get = [&](const char* key, const std::string** v) {
        const auto it = kv.find(key);
        if (it == kv.end()) return false;
        *v = &it->second;
        return true;
    };
    const std::string* v;
    // Order settles keys that share a target: within one file ORIGINAL_GAME_VERSION overrides
    // DVD_GAME_VERSION, and PATCH_GAME_VERSION overrides NET_GAME_VERSION. Across files the later
    // file wins, whichever of the two keys it uses.
    if (get("DVD_GAME_VERSION", &v)) set_text(g_info.dvd_game, v->c_str());
    if (get("NET_GAME_VERSION", &v)) set_text(g_info.net_game, v->c_str());
    if (get("ORIGINAL_GAME_VERSION", &v)) set_text(g_info.dvd_game, v->c_str());
    if (get("PATCH_GAME_VERSION", &v)) set_text(g_info.net_game, v->c_str());
    if (get("TITLE_VERSION", &v)) set_text(g_info.title, v->c_str());
    if (get("BUILD_NUMBER", &v)) {
        g_info.build_number = parse_int_text(*v);
        fv.has_build = true;
    }
    if (get("BUILD_CHARACTER", &v)) set_text(g_info.build_character, v->c_str());
    if (get("NETWORK_VERSION", &v)) set_text(g_info.network, v->c_str());
    if (get("USER_VERSION", &v)) {
        fv.user = *v;
        fv.has_user = true;
    }
}

// Reads the first line and can only raise the revision: 12000 replaces the default 11957, 11000 is
// ignored. A line that does not start with a digit after blanks changes nothing.
void read_revision_number() {
    std::string text;
    if (!read_host_file("rom/revision.number", &text)) return;
    const std::string line = text.substr(0, std::min(text.find('\n'), size_t(256)));
    size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size() || !std::isdigit(uint8_t(line[i]))) return;
    const unsigned long long n = std::strtoull(line.c_str() + i, nullptr, 10);
    // Saturating keeps a number beyond 32 bits from wrapping round to a small one.
    const uint32_t value = n > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(n);
    if (value > g_info.revision) g_info.revision = value;
}

int compare_locked(const char* a, const char* b, uint32_t mask);

// The caller must hold g_mutex.
void build_locked() {
    if (g_info.built) return;
    g_info = VersionInfo{};
    g_info.build_number = -1;
    g_info.sub_revision = 0;
    g_info.revision = kDefaultRevision;
    std::snprintf(g_info.title, sizeof g_info.title, "5.7.1.%d", g_info.sub_revision);

    FileValues fv;
    apply_version_file("rom/version.txt", fv);
    apply_version_file("version.txt", fv);

    int v[4] = {0, 0, 0, 0};
    const int groups = version_split(g_info.title, &v[0], &v[1], &v[2], &v[3]);
    if (fv.has_build)
        std::snprintf(g_info.title, sizeof g_info.title, "%d.%d.%d.%d", v[0], v[1], v[2], g_info.build_number);
    if (groups < 4) set_text(g_info.short_title, g_info.title);
    else std::snprintf(g_info.short_title, sizeof g_info.short_title, "%d.%d.%d", v[0], v[1], v[2]);

    if (!g_info.dvd_game[0]) set_text(g_info.dvd_game, kDefaultDvdVersion);
    set_text(g_info.game, g_info.dvd_game);
    // An older dvd_game such as 5.06.00 is kept as given, but game is raised to 5.07.00. A
    // net_game then replaces game without any comparison.
    if (compare_locked(g_info.dvd_game, kDefaultDvdVersion, 0) < 0) set_text(g_info.game, kDefaultDvdVersion);
    if (g_info.net_game[0]) set_text(g_info.game, g_info.net_game);

    set_text(g_info.user, fv.has_user ? fv.user.c_str() : "");
    read_revision_number();
    g_info.built = true;
}

// Groups absent from the text count as 0, so 5.07.00 packs to 0x05070000. Null or empty text gives
// -1.
int32_t pack_version(const char* text) {
    int v[4] = {0, 0, 0, 0};
    if (version_split(text, &v[0], &v[1], &v[2], &v[3]) == 0) return -1;
    return int32_t((uint32_t(v[0]) << 24) | ((uint32_t(v[1]) & 0xFF) << 16) | ((uint32_t(v[2]) & 0xFF) << 8) |
                   (uint32_t(v[3]) & 0xFF));
}

int compare_locked(const char* a, const char* b, uint32_t mask) {
    if (mask == 0) mask = 0xFFFFFF00u;
    const int32_t pa = int32_t(uint32_t(pack_version(a)) & mask);
    const int32_t pb = int32_t(uint32_t(pack_version(b)) & mask);
    return pa < pb ? -1 : (pa > pb ? 1 : 0);
}

}  // namespace

void version_build_strings() {
    std::lock_guard<std::mutex> lock(g_mutex);
    build_locked();
}

const VersionInfo& version_info() {
    version_build_strings();
    return g_info;
}

const char* version_title_text() { return version_info().title; }
const char* version_game_text() { return version_info().game; }

const char* version_minor_text() {
    // Locks and builds here instead of calling version_info, because filling network writes to the
    // shared record. With game at 5.07.00 the text becomes "5.07" and is kept for later calls.
    std::lock_guard<std::mutex> lock(g_mutex);
    build_locked();
    if (!g_info.network[0]) {
        int a = 0, b = 0;
        version_split(g_info.game, &a, &b, nullptr, nullptr);
        std::snprintf(g_info.network, sizeof g_info.network, "%d.%02d", a % 100, b % 100);
    }
    return g_info.network;
}

int version_split(const char* text, int* v1, int* v2, int* v3, int* v4) {
    if (!text || !*text) return 0;
    uint32_t groups[4] = {0, 0, 0, 0};
    // Counts dots plus one, so text without digits, such as "abc", is one group of value 0.
    int count = 1;
    for (const char* p = text; *p; ++p) {
        if (*p == '.') ++count;
        else if (*p >= '0' && *p <= '9' && count <= 4)
            groups[count - 1] = groups[count - 1] * 10u + uint32_t(*p - '0');
    }
    // With five or more groups the outputs keep their old values, which is why callers here zero
    // them first.
    if (count <= 4) {
        int* outs[4] = {v1, v2, v3, v4};
        for (int i = 0; i < count; ++i)
            if (outs[i]) *outs[i] = int(groups[i]);
    }
    return count;
}

int32_t version_to_int(const char* text) {
    if (!text) {
        std::lock_guard<std::mutex> lock(g_mutex);
        build_locked();
        return pack_version(g_info.title);
    }
    return pack_version(text);
}

int version_compare(const char* a, const char* b, uint32_t mask) { return compare_locked(a, b, mask); }

void version_reset() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_info = VersionInfo{};
}
