// Formatting, strings, file-system helpers and clocks of the utility layer.
#include "base/util.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "base/localtime.h"
#include "platform/clock.h"
#include "platform/paths.h"

// ---- formatting and strings -------------------------------------------------

int buf_printf(char* buf, size_t size, const char* fmt, ...) {
    if (!buf || size == 0) return -1;
    if (!fmt) {
        buf[0] = '\0';
        return 0;
    }
    va_list ap;
    va_start(ap, fmt);
    int n = vsnprintf(buf, size, fmt, ap);
    va_end(ap);
    buf[size - 1] = '\0';
    if (n < 0 || size_t(n) >= size) return -1;
    return n;
}

size_t copy_cstr_bounded(size_t size, char* dst, const char* src) {
    size_t len = src ? std::strlen(src) : 0;
    if (size == 0 || !dst) return len;
    size_t n = len < size - 1 ? len : size - 1;
    if (n) std::memcpy(dst, src, n);
    dst[n] = '\0';
    return len;
}

size_t strcat_bounded(size_t size, char* dst, const char* src) {
    if (!src) return 0;
    size_t slen = std::strlen(src);
    if (!dst) return slen;
    size_t dlen = strnlen(dst, size);
    if (dlen >= size) return size + slen;  // no terminator inside: nothing fits
    size_t room = size - 1 - dlen;
    size_t n = slen < room ? slen : room;
    std::memcpy(dst + dlen, src, n);
    dst[dlen + n] = '\0';
    return dlen + slen;
}

namespace {
int vformat_into(std::string* out, bool append, const char* fmt, va_list ap) {
    if (!out || !fmt) return 0;
    char work[1024];
    int n = vsnprintf(work, sizeof work, fmt, ap);
    work[sizeof work - 1] = '\0';
    if (append)
        out->append(work);
    else
        out->assign(work);
    return n;
}

bool is_space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\f' || c == '\t'; }
}  // namespace

int string_printf(std::string* out, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int n = vformat_into(out, false, fmt, ap);
    va_end(ap);
    return n;
}

int string_append_printf(std::string* out, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int n = vformat_into(out, true, fmt, ap);
    va_end(ap);
    return n;
}

void string_trim(std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && is_space(s[b])) ++b;
    while (e > b && is_space(s[e - 1])) --e;
    s = s.substr(b, e - b);
}

void string_split(const std::string& text, std::vector<std::string>& out, const std::string& sep) {
    std::string t = text;
    string_trim(t);
    if (sep.empty()) {
        if (!t.empty()) out.push_back(t);
        return;
    }
    size_t pos = 0;
    for (;;) {
        size_t at = t.find(sep, pos);
        if (at == std::string::npos) {
            if (pos < t.size()) {
                std::string piece = t.substr(pos);
                string_trim(piece);
                out.push_back(piece);
            }
            return;
        }
        std::string piece = t.substr(pos, at - pos);
        string_trim(piece);
        out.push_back(piece);
        pos = at + sep.size();
    }
}

void string_split_any(std::vector<std::string>& out, const std::string& s, const std::string& delims) {
    out.clear();
    size_t i = 0;
    while (i < s.size()) {
        size_t b = s.find_first_not_of(delims, i);
        if (b == std::string::npos) break;
        size_t e = s.find_first_of(delims, b);
        if (e == std::string::npos) e = s.size();
        out.push_back(s.substr(b, e - b));
        i = e;
    }
}

uint32_t string_to_ulong(const char* s, int base) {
    if (!s) return 0;
    const char* p = s;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    bool neg = false;
    if (*p == '+' || *p == '-') {
        neg = *p == '-';
        ++p;
    }
    if (*p == '+' || *p == '-') return 0;  // a second sign is not a number
    errno = 0;
    char* end = nullptr;
    unsigned long long mag = std::strtoull(p, &end, base);
    if (end == p) return 0;
    if (errno == ERANGE || mag > 0xFFFFFFFFull) return 0xFFFFFFFFu;
    return neg ? uint32_t(0u - uint32_t(mag)) : uint32_t(mag);
}

namespace {
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

void url_decode(const std::string& text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%') {
            if (text.size() - i < 3) return;
            int h = hex_value(text[i + 1]), l = hex_value(text[i + 2]);
            if (h < 0 || l < 0) return;
            out.push_back(char(h * 16 + l));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
}

void url_encode(const std::string& text, std::string& out) {
    static const char kHex[] = "0123456789ABCDEF";
    out.clear();
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            out.push_back(char(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
}

// ---- file system ------------------------------------------------------------

namespace {
std::string host_path(const std::string& path) { return plat_map_path(path); }

void strip_trailing_slashes(std::string& p) {
    while (!p.empty() && (p.back() == '/' || p.back() == '\\')) p.pop_back();
}

int host_remove(const std::string& p, int flags);

int host_remove_dir_tree(const std::string& dir, int flags) {
    // A link given as the folder is removed as a link: what it points at may lie
    // outside the storage root.
    struct stat lst;
    if (lstat(dir.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) return unlink(dir.c_str()) == 0 ? 0 : -1;
    DIR* d = opendir(dir.c_str());
    if (!d) {
        if (errno == ENOENT && (flags & 2)) return 0;
        return -1;
    }
    int rc = 0;
    std::vector<std::string> names;
    while (dirent* e = readdir(d)) {
        if (!fs_is_dot_name(e->d_name)) names.push_back(e->d_name);
    }
    closedir(d);
    for (const auto& n : names)
        if (host_remove(dir + "/" + n, flags) != 0) rc = -1;
    if (rmdir(dir.c_str()) != 0) rc = -1;
    return rc;
}

int host_remove(const std::string& p, int flags) {
    struct stat st;
    if (lstat(p.c_str(), &st) != 0) return -1;
    if (S_ISDIR(st.st_mode)) return host_remove_dir_tree(p, flags);
    // Plain files and links are deleted (a link is never followed); devices,
    // pipes and sockets are left where they are.
    if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) return unlink(p.c_str()) == 0 || errno == ENOENT ? 0 : -1;
    return 0;
}
}  // namespace

int fs_make_dirs(const std::string& path) {
    std::string p = path;
    for (char& c : p)
        if (c == '\\') c = '/';
    strip_trailing_slashes(p);
    if (p.empty()) return 0;
    std::string h = host_path(p);
    strip_trailing_slashes(h);
    if (h.empty()) return 0;
    // Below the storage root every folder is made as the program's own: never through a
    // planted link, which could lead out of the root.
    const std::string& root = plat_storage_root();
    if (h.size() > root.size() && h.compare(0, root.size(), root) == 0 && h[root.size()] == '/')
        return plat_make_own_dirs(h) ? 0 : -1;
    size_t pos = h[0] == '/' ? 1 : 0;
    for (;;) {
        size_t at = h.find('/', pos);
        std::string part = at == std::string::npos ? h : h.substr(0, at);
        if (!part.empty() && part != "." && part != ".." && mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
            return -1;
        if (at == std::string::npos) break;
        pos = at + 1;
    }
    struct stat st;
    return stat(h.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 0 : -1;
}

int fs_remove_tree(const std::string& path) {
    std::string p = path;
    strip_trailing_slashes(p);
    if (p.empty() || p == "." || p == "..") return -1;
    if (p.size() == 2 && p[1] == ':') return -1;  // a whole drive is never removed
    std::string h = host_path(p);
    strip_trailing_slashes(h);
    // A drive letter alone or anything that maps to the file-system root is refused.
    if (h.empty() || h == "." || h == ".." || h == plat_storage_root()) return -1;
    // Compared resolved too: "//", "/./" or a link that lands on "/" or the root.
    const std::string resolved = plat_resolve_path(h);
    if (resolved.empty() || resolved == "/" || resolved == plat_resolve_path(plat_storage_root())) return -1;
    return host_remove_dir_tree(h, 3);
}

int fs_remove_dir_tree(const std::string& dir, int flags) { return host_remove_dir_tree(host_path(dir), flags); }

int fs_remove(const std::string& path, int flags) { return host_remove(host_path(path), flags); }

int fs_delete_file(const std::string& path) {
    std::string h = host_path(path);
    if (unlink(h.c_str()) == 0 || errno == ENOENT) return 0;
    return -1;
}

bool fs_exists(const std::string& path) {
    struct stat st;
    return stat(host_path(path).c_str(), &st) == 0;
}

bool fs_is_dot_name(const char* name) {
    return name && name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

void path_file_name(std::string& out, const std::string& path) {
    size_t at = path.find_last_of(":/\\");
    out = at == std::string::npos ? path : path.substr(at + 1);
}

// ---- clocks -------------------------------------------------------------------

uint32_t time_get_usec() { return uint32_t(plat_usec()); }

namespace {
struct ClockBase {
    bool set = false;
    int64_t time = 0;      // seconds since 1970 at set-up
    uint64_t counter = 0;  // counter ticks at set-up
} g_clock_base;
}  // namespace

void clock_base_init() {
    g_clock_base.time = plat_wall_time();
    g_clock_base.counter = plat_counter();
    g_clock_base.set = true;
}

int get_time_of_day(int64_t* sec, int32_t* usec) {
    if (!g_clock_base.set) clock_base_init();  // a caller that skipped set-up still gets wall time
    double ticks_per_us = double(plat_counter_frequency()) * 1e-6;
    uint64_t ticks = plat_counter() - g_clock_base.counter;
    uint64_t elapsed = ticks_per_us > 0 ? uint64_t(double(ticks) / ticks_per_us) : 0;
    if (sec) *sec = g_clock_base.time + int64_t(elapsed / 1000000u);
    if (usec) *usec = int32_t(elapsed % 1000000u);
    return 0;
}

struct tm* time_gmtime(int64_t t, struct tm* out) {
    if (!out) return nullptr;
    time_t tt = time_t(t);
    return gmtime_r(&tt, out);
}

struct tm* time_localtime(int64_t t, struct tm* out) {
    if (!out) return nullptr;
    return time_to_local_tm(&t, out) ? out : nullptr;
}

// ---- self-test ------------------------------------------------------------------

bool util_self_test() {
    bool ok = true;
    FixedString<5> s5("abcdefghi");
    FixedString<15> s15("abcdefghi");
    ok &= s5 == "abcd" && s15 == "abcdefghi";
    FixedString<7> a7("0123456");
    FixedString<8> a8("0123456");
    FixedString<16> a16("0123456");
    ok &= a7 == "012345" && a8 == "0123456" && a16 == "0123456" && a8 == a16;
    FixedString<7> b7("0123456789");
    FixedString<8> b8("0123456789");
    FixedString<16> b16("0123456789");
    ok &= b7 == "012345" && b8 == "0123456" && b16 == "0123456789";
    const std::string sample = "0123456789:;<=>?";
    std::string enc, dec;
    url_encode(sample, enc);
    url_decode(enc, dec);
    ok &= dec == sample;
    return ok;
}
