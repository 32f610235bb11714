// The leveled log: filter, prefix, the three outputs, the log file's name and
// lifetime, and the launch-time housekeeping of the debug folder.
#include "base/log.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "base/base_imports.h"
#include "base/debugflags.h"
#include "base/debugkey.h"
#include "base/faillog.h"
#include "base/localtime.h"
#include "base/log_redact.h"
#include "base/util.h"
#include "platform/log.h"
#include "platform/paths.h"

// Constant-initialised: messages that come before log_open_folder already pass
// with the initial level and mask, so that early start-up errors are not lost.
constinit LogState log_state;
std::string dbg_dir = "dbg";

namespace {
std::recursive_mutex g_mutex;  // recursive: an imported writer that logs must not deadlock
std::string g_data_root = ".";
std::mutex g_recent_mutex;
std::string g_recent;
std::string g_last_raw, g_last_clean;  // the latest debug line before and after masking
constexpr size_t kRecentMax = 65536;

constexpr int64_t kDebugFileMaxAge = 259200;    // 3 days
constexpr int64_t kErrLogMaxAge = 7776000;      // 90 days
constexpr size_t kMaxText = 1024;
// The debug folder never holds more than this: at launch the oldest files go until half of
// it is free, and a log file that would pass it stops (the lines still reach standard
// error and the event log).
uint64_t g_folder_cap = uint64_t(64) << 20;
uint64_t g_file_budget = 0;   // bytes the open log file may still take
bool g_file_full = false;     // the log file stopped for the cap (until the next open)

void prefix_text(int level, char* out, size_t size) {
    struct tm now;
    time_get_local(&now);
    char when[64];
    time_format(&now, when, sizeof when, "%Y-%m-%d %H:%M:%S.0");
    std::snprintf(out, size, "@%d[%s] ", level & 7, when);
}

// The log file always lies in the debug folder: a drive letter, a leading "/" and
// ".." of a name (from the command line or the configuration) are not followed.
std::string file_path_locked() {
    std::string name = log_state.file_name;
    if (name.empty()) return std::string();
    for (char& c : name)
        if (c == '\\') c = '/';
    if (name.size() >= 2 && name[1] == ':') name.erase(0, 2);
    return plat_join_confined(plat_map_path(dbg_dir), name);
}

// A folder of the log that is a real folder (not a link) inside the storage root.
bool own_folder(const std::string& dir) { return plat_own_folder(dir); }

// Regular files of a folder with their sizes and times, oldest first.
struct FolderFile {
    std::string path;
    uint64_t size;
    int64_t time;
};
std::vector<FolderFile> folder_files(const std::string& dir) {
    std::vector<FolderFile> out;
    if (!own_folder(dir)) return out;
    DIR* d = opendir(dir.c_str());
    if (!d) return out;
    while (dirent* e = readdir(d)) {
        if (fs_is_dot_name(e->d_name)) continue;
        std::string path = dir + "/" + e->d_name;
        struct stat st;
        if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            out.push_back({path, uint64_t(st.st_size), int64_t(st.st_mtime)});
    }
    closedir(d);
    std::sort(out.begin(), out.end(), [](const FolderFile& a, const FolderFile& b) { return a.time < b.time; });
    return out;
}

// Removes the oldest files until the folder holds at most `keep` bytes.
void prune_to(const std::string& dir, uint64_t keep) {
    std::vector<FolderFile> files = folder_files(dir);
    uint64_t total = 0;
    for (const FolderFile& f : files) total += f.size;
    for (const FolderFile& f : files) {
        if (total <= keep) break;
        if (unlink(f.path.c_str()) == 0) total -= f.size;
    }
}

bool open_file_locked() {
    if (log_state.file_open || log_state.file) return log_state.file_open;
    if (g_file_full) return false;
    std::string path = file_path_locked();
    if (path.empty()) return false;
    // The debug folder (and any folder the name carries) is made first; when it
    // cannot be made the open below simply fails and the next line retries.
    size_t slash = path.find_last_of('/');
    // Nothing is made or written through a link that leads out of the storage root.
    if (!plat_path_inside(plat_storage_root(), path)) return false;
    if (slash != std::string::npos && slash > 0) plat_make_dirs(path.substr(0, slash));
    if (!plat_path_inside(plat_storage_root(), path)) return false;
    uint64_t others = 0;
    if (slash != std::string::npos)
        for (const FolderFile& ff : folder_files(path.substr(0, slash)))
            if (ff.path != path) others += ff.size;
    if (others >= g_folder_cap) {
        g_file_full = true;
        return false;
    }
    FILE* f = plat_fopen_write_nofollow(path, "w");
    if (!f) return false;
    g_file_budget = g_folder_cap - others;
    char when[1024];
    time_asctime(when);
    std::fputs(when, f);
    std::fputc('\n', f);
    std::fflush(f);
    log_state.file = f;
    log_state.file_open = true;
    return true;
}

bool close_file_locked() {
    bool was_open = log_state.file != nullptr;
    if (log_state.file) std::fclose(log_state.file);
    log_state.file = nullptr;
    log_state.file_open = false;
    return was_open;
}

// Deletes the regular files in host folder `dir` whose names end in `suffix`
// (empty: every file) and whose time lies max_age seconds or more before now.
// Linux keeps no settable creation time, so the modification time stands for it.
void delete_older(const std::string& dir, const char* suffix, int64_t max_age) {
    if (!own_folder(dir)) return;
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    int64_t now = time_now_utc();
    size_t slen = std::strlen(suffix);
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (fs_is_dot_name(name.c_str())) continue;
        if (slen && (name.size() < slen || name.compare(name.size() - slen, slen, suffix) != 0)) continue;
        std::string path = dir + "/" + name;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (now - int64_t(st.st_mtime) >= max_age) unlink(path.c_str());
    }
    closedir(d);
}
}  // namespace

void log_set_level(int32_t level) { std::atomic_ref<int32_t>(log_state.log_level).store(level); }
int32_t log_get_level() { return std::atomic_ref<int32_t>(log_state.log_level).load(); }
void log_set_mask(uint32_t mask) { std::atomic_ref<uint32_t>(log_state.log_mask).store(mask); }
uint32_t log_get_mask() { return std::atomic_ref<uint32_t>(log_state.log_mask).load(); }

bool log_filter_pass(int level) {
    int s = level & ~8;
    int32_t lvl = log_get_level();
    if (lvl < 0 || s > lvl) return false;
    return (log_get_mask() >> (unsigned(s) & 31u)) & 1u;
}

int log_write(int level, const char* text) {
    if (!text || !log_filter_pass(level)) return 1;
    // Every output sees the line only after the one rewrite (secrets masked, controls escaped).
    const std::string clean = log_redact(text);
    text = clean.c_str();
    char prefix[96] = {};
    bool stamped = (level & 8) != 0;
    if (stamped) prefix_text(level, prefix, sizeof prefix);
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    if (stamped) std::fputs(prefix, stderr);
    std::fputs(text, stderr);
    int severity = level & ~8;
    base_imports().event_log_write(severity, text);
    if (!log_state.file_name[0]) return 1;
    if (!log_state.file_open) open_file_locked();
    if (!log_state.file) return 1;
    const uint64_t bytes = (stamped ? std::strlen(prefix) : 0) + clean.size();
    if (bytes + 128 > g_file_budget) {
        std::fputs("log: the debug folder is full; later lines go to standard error and the event log only\n",
                   log_state.file);
        close_file_locked();
        g_file_full = true;
        return 1;
    }
    g_file_budget -= bytes;
    if (stamped) std::fputs(prefix, log_state.file);
    std::fputs(text, log_state.file);
    std::fflush(log_state.file);
    return 0;
}

int log_vwrite(int level, const char* fmt, va_list ap) {
    if (!log_filter_pass(level)) return 1;
    char buf[kMaxText + 4] = {};
    vsnprintf(buf, kMaxText + 1, fmt ? fmt : "", ap);  // at most 1024 characters and a terminator
    return log_write(level, buf);
}

namespace {
bool platform_failure(const char* name, int level, const char* text) { return fail_log(name, level, "%s", text); }
}  // namespace

void log_attach_platform() { plat_log_set_sink({log_write, platform_failure}); }

void log_print(int level, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    log_vwrite(level, fmt, ap);
    va_end(ap);
}

void log_set_file_name(const char* name, bool date_stamp) {
    std::string n = name ? name : "qvd.log";
    if (!n.empty() && date_stamp) {
        size_t slash = n.find_last_of("/\\");
        std::string dir = slash == std::string::npos ? "." : n.substr(0, slash);
        std::string base = slash == std::string::npos ? n : n.substr(slash + 1);
        size_t dot = base.find_last_of('.');
        std::string stem = dot == std::string::npos ? base : base.substr(0, dot);
        std::string ext = dot == std::string::npos ? "" : base.substr(dot);
        std::string when;
        time_format_string(nullptr, &when, "%Y%m%d-%H%M");
        n = dir + "/" + stem + "-" + when + ext;
    }
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    copy_cstr_bounded(sizeof log_state.file_name, log_state.file_name, n.c_str());
}

bool log_open_file() {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    return open_file_locked();
}

bool log_close_file() {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    return close_file_locked();
}

std::string log_file_path() {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    return file_path_locked();
}

void log_open_folder(const char* data_root) {
    {
        std::lock_guard<std::recursive_mutex> lock(g_mutex);
        debug_flags = 0;
        close_file_locked();
        log_state = LogState{};  // level 4, mask 0xFF
        g_data_root = data_root && *data_root ? data_root : ".";
        dbg_dir = g_data_root + "/dbg";
        time_get_local(&log_state.launch_time);
        time_format(&log_state.launch_time, log_state.startup_time_text, sizeof log_state.startup_time_text,
                    "%Y-%m-%d %H:%M:%S");
        time_get_local(&log_state.launch_time2);
    }
    err_log_rotate();
    delete_older(plat_map_path(dbg_dir), "", kDebugFileMaxAge);
    prune_to(plat_map_path(dbg_dir), g_folder_cap / 2);
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    g_file_full = false;
}

void log_set_folder_cap(uint64_t bytes) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    g_folder_cap = bytes;
}

std::string log_data_root() {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    return g_data_root;
}

bool err_log_rotate() {
    bool moved = false;
    std::string ram_dbg = g_data_root + "/ram/dbg";
    std::string err = plat_map_path("Y:/err.log");
    struct stat st;
    // Only a report of our own: a regular file in the drive's real folder (a planted link,
    // or a folder that leads out of the root, is left alone).
    const size_t slash = err.find_last_of('/');
    if (slash != std::string::npos && own_folder(err.substr(0, slash)) && lstat(err.c_str(), &st) == 0 &&
        S_ISREG(st.st_mode)) {
        struct tm when;
        int64_t local = int64_t(st.st_mtime) + kLocalTimeOffset;
        time_gmtime(local, &when);
        char stamp[32];
        time_format(&when, stamp, sizeof stamp, "%Y%m%d-%H%M");
        const std::string folder = plat_map_path(ram_dbg);
        if (!plat_make_own_dirs(folder)) return false;  // a planted link out of the root
        // Two reports of one minute keep both: the later one takes the next free number.
        std::string target;
        for (int n = 1; n < 100 && target.empty(); ++n) {
            char name[64];
            if (n == 1) std::snprintf(name, sizeof name, "/err-%s.log", stamp);
            else std::snprintf(name, sizeof name, "/err-%s-%d.log", stamp, n);
            struct stat taken;
            if (lstat((folder + name).c_str(), &taken) != 0 && errno == ENOENT) target = folder + name;
        }
        if (target.empty() || std::rename(err.c_str(), target.c_str()) != 0) return false;
        std::lock_guard<std::recursive_mutex> lock(g_mutex);
        log_state.err_log_time = when;
        log_state.err_log_rotated = true;
        moved = true;
    }
    delete_older(plat_map_path(ram_dbg), ".log", kErrLogMaxAge);
    return moved;
}

void log_frame_step() {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    uint32_t on = 0, trigger = 0;
    if (log_state.file_open && base_imports().player_input(&on, &trigger) &&
        (on & 0xF000u) == 0xF000u && (trigger & 1u)) {
        close_file_locked();
        dbg_print("close log-file\n");
    }
    debug_drive_step();
}

void log_close() {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    close_file_locked();
}

int dbg_vprint(const char* fmt, va_list ap) {
    char buf[1024];
    vsnprintf(buf, sizeof buf, fmt ? fmt : "", ap);
    std::lock_guard<std::mutex> lock(g_recent_mutex);
    // The game task prints the same line frame after frame: its masked form is kept while
    // the line stays (the masking is a function of the text alone).
    if (g_last_raw != buf) {
        g_last_raw = buf;
        g_last_clean = log_redact_debug(g_last_raw);
    }
    g_recent += g_last_clean;
    // Trimmed to the last kRecentMax bytes only once it holds twice that: the game task
    // prints a line every frame, and moving 64 KiB for each line cost more than the print.
    if (g_recent.size() > 2 * kRecentMax) g_recent.erase(0, g_recent.size() - kRecentMax);
    return 0;
}

std::string dbg_recent_text() {
    std::lock_guard<std::mutex> lock(g_recent_mutex);
    return g_recent.size() > kRecentMax ? g_recent.substr(g_recent.size() - kRecentMax) : g_recent;
}

void dbg_recent_clear() {
    std::lock_guard<std::mutex> lock(g_recent_mutex);
    g_recent.clear();
}

int dbg_print(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    dbg_vprint(fmt, ap);
    va_end(ap);
    return 0;
}

