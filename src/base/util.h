// The portable utility layer: bounded formatting and copying, string trimming and
// splitting, URL escaping, file-system helpers, the microsecond and time-of-day
// clocks and thin C-library time wrappers. Regular expressions are in regex.h,
// dates and local time in datetime.h and localtime.h.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct tm;

// ---- formatting and strings -------------------------------------------------

// vsnprintf that always terminates; -1 when the text was cut, else its length.
int buf_printf(char* buf, size_t size, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
// Copies at most size - 1 characters and terminates; returns strlen(src) (0 for null).
size_t copy_cstr_bounded(size_t size, char* dst, const char* src);
// Appends what fits; returns min(strlen(dst), size) + strlen(src); null src: 0.
size_t strcat_bounded(size_t size, char* dst, const char* src);
// Format into a 1024-byte work buffer, then replace or extend *out; 0 for a null out or format.
int string_printf(std::string* out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
int string_append_printf(std::string* out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void string_trim(std::string& s);
void string_split(const std::string& text, std::vector<std::string>& out, const std::string& sep);
void string_split_any(std::vector<std::string>& out, const std::string& s, const std::string& delims);
// strtoul with the original platform's 32-bit unsigned long: saturates at 0xFFFFFFFF.
uint32_t string_to_ulong(const char* s, int base);
void url_decode(const std::string& text, std::string& out);
void url_encode(const std::string& text, std::string& out);

// A fixed character buffer of N bytes: at most N - 1 characters and a terminator.
template <size_t N>
struct FixedString {
    static_assert(N > 0);
    char buf[N] = {};
    FixedString() = default;
    FixedString(const char* s) { assign(s); }  // NOLINT: implicit like the char array it replaces
    FixedString& assign(const char* s) {
        copy_cstr_bounded(N, buf, s);
        return *this;
    }
    FixedString& append(const char* s) {
        strcat_bounded(N, buf, s);
        return *this;
    }
    FixedString& operator=(const char* s) { return assign(s); }
    const char* c_str() const { return buf; }
    size_t size() const { return std::strlen(buf); }
    static constexpr size_t capacity() { return N - 1; }
    bool operator==(const char* s) const { return s && std::strcmp(buf, s) == 0; }
    template <size_t M>
    bool operator==(const FixedString<M>& o) const { return std::strcmp(buf, o.buf) == 0; }
};

// ---- file system ("/" or "\\"; drive paths "X:/..." map under the storage root) ----

int fs_make_dirs(const std::string& path);
int fs_remove_tree(const std::string& path);
int fs_remove_dir_tree(const std::string& dir, int flags);  // flag bit 1: missing counts as removed
int fs_remove(const std::string& path, int flags);
int fs_delete_file(const std::string& path);
bool fs_exists(const std::string& path);
bool fs_is_dot_name(const char* name);
void path_file_name(std::string& out, const std::string& path);

// ---- clocks ------------------------------------------------------------------

// Monotonic microseconds as a wrapping 32-bit count; callers take differences.
uint32_t time_get_usec();
void clock_base_init();
// Wall time from the base taken by clock_base_init advanced by the monotonic counter.
int get_time_of_day(int64_t* sec, int32_t* usec);
struct tm* time_gmtime(int64_t t, struct tm* out);
// The game's local time (UTC+9) of t; the machine's zone is never consulted.
struct tm* time_localtime(int64_t t, struct tm* out);

// The library's start-up self-test; true when every check holds.
bool util_self_test();
