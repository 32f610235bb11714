// System services: storage roots, the hard-disk clear request, reboot, paths and
// the storage-defragment tool's bookkeeping. Child processes: syssvc_child.cpp;
// the message-line holder: syssvc_msglines.cpp.
#include "core/syssvc.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "base/localtime.h"
#include "base/log.h"
#include "base/util.h"
#include "core/frametiming.h"
#include "core/globals.h"
#include "core/launch.h"
#include "kulib/kulib.h"
#include "platform/board.h"
#include "platform/clock.h"
#include "platform/paths.h"

// Builds the cabinet's storage paths, empties and clears its folders, leaves a restart marker and
// tracks the defragment tool. Paths start as game paths built from the roots in globals, so
// storage_setup_roots has to run before the functions that use them. syssvc_host_path turns them
// into host paths, and folder trees are deleted only after a check against the storage root. The
// defragment part is a small state machine in defrag_state, polled by defrag_step and cut short by
// defrag_stop.
DefragState defrag_state{};

namespace {

// child_run splits this at its single space into the program and one argument, so the path itself
// must stay free of spaces.
const char* const kDefragStop = "tools\\halopeak\\qzDefragNand.exe /k";

void default_sleep(int ms) { plat_sleep_us(uint64_t(ms) * 1000u); }
void (*g_sleep_ms)(int) = default_sleep;

// Expects forward or back slashes alike: "Y:" alone already counts, while "./ram" does not.
bool is_drive_path(const std::string& p) {
    return p.size() >= 2 && p[1] == ':' && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'));
}

// Read from globals on each call, so a later change of the roots is followed.
std::string ram_game() { return globals::ram_folder(); }
std::string log_game() { return globals::data_root() + "/dbg"; }

// Removes a folder tree of the storage services; never anything outside the
// storage root, never the root itself. A folder that is missing is skipped.
void remove_confined(const std::string& game_path) {
    std::string h = syssvc_host_path(game_path);
    if (!syssvc_under_storage_root(h)) {
        log_print(11, "storage: refused to remove %s (outside the storage root)\n", h.c_str());
        return;
    }
    // A link is removed as a link; what it points at is left alone.
    struct stat st {};
    if (::lstat(h.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        ::unlink(h.c_str());
        return;
    }
    fs_remove_tree(h);
}

bool write_file_bytes(const std::string& host, const void* data, size_t n, mode_t mode) {
    // O_NOFOLLOW makes the open fail when the last path component is a link, so a link's target is
    // never truncated.
    int fd = ::open(host.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0) return false;
    // A short write counts as failure; with n 0 the write is skipped, which lets app_reboot pass
    // null data.
    bool ok = n == 0 || ::write(fd, data, n) == ssize_t(n);
    // close comes first in the expression so that the descriptor is released even after a failed
    // write.
    return ::close(fd) == 0 && ok;
}

}  // namespace

void syssvc_test_set_sleep(void (*sleep_ms)(int ms)) { g_sleep_ms = sleep_ms ? sleep_ms : default_sleep; }

// ---- paths ----

std::string syssvc_host_path(const std::string& game_path) {
    std::string p = game_path;
    for (char& c : p)
        if (c == '\\') c = '/';
    // The slashes are already unified here: "Y:\dbg" arrives as "Y:/dbg" and is mapped by drive,
    // "./ram" is joined to the storage root.
    if (is_drive_path(p)) return plat_map_path(p);
    return plat_join_confined(plat_storage_root(), p);
}

bool syssvc_under_storage_root(const std::string& host_path) {
    // The root folder is created before the comparison, so even this query can touch the disk.
    plat_make_dirs(plat_storage_root());
    // Both sides resolved and normalised: a root of "/" (or a link to it) contains nothing.
    return plat_path_inside(plat_storage_root(), host_path);
}

void storage_setup_roots(bool installed) {
    // The data root must be set first because the ram and log folders below are derived from it:
    // installed gives "Y:/ram" and "Y:/dbg", otherwise "./ram" and "./dbg".
    globals::data_root() = installed ? "Y:" : ".";
    globals::extend_root() = installed ? "W:" : std::string("./") + "extend";
    globals::ram_folder() = globals::data_root() + "/" + "ram";
    globals::log_folder() = globals::data_root() + "/" + "dbg";
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd)) globals::work_folder() = cwd;
    storage_reset_tmp();
}

void storage_reset_tmp() {
    std::string ram = syssvc_host_path(ram_game());
    // A drive folder linked out of the storage root is not followed: nothing is made there.
    if (!syssvc_under_storage_root(ram)) {
        log_print(11, "storage: %s leads out of the storage root; its tmp folder is not made\n", ram.c_str());
        return;
    }
    // The ram folder is the program's own: a link planted in its place is removed as a link.
    struct stat st {};
    if (::lstat(ram.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && syssvc_under_storage_root(ram)) {
        log_print(11, "storage: %s is not a folder; replaced\n", ram.c_str());
        ::unlink(ram.c_str());
    }
    fs_make_dirs(ram);
    // Removing and then remaking tmp leaves it empty, while the other contents of the ram folder
    // stay, a pending clear request included.
    remove_confined(ram_game() + "/tmp");
    fs_make_dirs(ram + "/tmp");
}

// ---- hard-disk clear ----

std::string clear_hdd_request_path() { return ram_game() + "/" + "clear_hdd_req.txt"; }

bool clear_hdd_check() {
    std::string host = syssvc_host_path(clear_hdd_request_path());
    int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    struct stat st {};
    unsigned char first = 0;
    // Only the first byte counts; a file that cannot be read leaves everything in place.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_size == 0 || ::read(fd, &first, 1) == 1);
    ::close(fd);
    if (!ok) return false;
    // Only the digits' low two bits are used: '3' and '7' both give 3, '4' gives 0. An empty file
    // leaves first at 0 and so also gives 0.
    int flags = (first >= '0' && first <= '9') ? (first - '0') & 3 : 0;
    log_print(12, "storage: hard-disk clear request (flags %d)\n", flags);
    // The log is closed before the next call deletes the log folder.
    log_close_file();
    // The request file lies in the ram folder, so this removal also consumes the request and the
    // next check does not repeat it.
    clear_hdd_remove(flags);
    storage_reset_tmp();
    launch_block.error_word |= 0x8;
    launch_block.error_count += 1;
    return true;
}

// The ram and log folders go whatever the flags are; 1 adds patch, 2 adds opt and 3 adds both.
void clear_hdd_remove(int flags) {
    remove_confined(ram_game());
    remove_confined(log_game());
    if (flags & 1) remove_confined(globals::data_root() + "/" + "patch");
    if (flags & 2) remove_confined(globals::data_root() + "/" + "opt");
}

bool clear_hdd_request_write(int flags) {
    std::string host = syssvc_host_path(clear_hdd_request_path());
    fs_make_dirs(syssvc_host_path(ram_game()));
    ::unlink(host.c_str());
    // Stores the flags as one digit that clear_hdd_check reads back: 2 becomes 0x32, the character
    // '2'. Higher bits are dropped, so 5 is stored as '1'.
    unsigned char b = uint8_t(0x30 | (flags & 3));
    if (!write_file_bytes(host, &b, 1, 0666)) {
        log_print(11, "storage: cannot write %s\n", host.c_str());
        return false;
    }
    return true;
}

void launch_clear_requests() {
    if (launch_block.launch_flags & (1u << 3)) {
        log_print(12, "storage: -clear-hdd\n");
        clear_hdd_remove(3);
        // The clear took the whole ram folder away, so it is made again with an empty tmp.
        storage_reset_tmp();
    }
    if (launch_block.launch_flags & (1u << 2)) {
        log_print(12, "storage: -clear-backup\n");
        std::string rec = board_record_path(BoardMem::Sram, 0);
        size_t at = rec.find_last_of('/');
        if (at != std::string::npos) {
            std::string dir = rec.substr(0, at);
            struct stat st {};
            if (::lstat(dir.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
                ::unlink(dir.c_str());
            else if (syssvc_under_storage_root(dir))
                fs_remove_tree(dir);
            else
                log_print(11, "storage: refused to remove %s (outside the storage root)\n", dir.c_str());
        }
    }
}

// ---- reboot and paths ----

const char* reboot_marker_path() {
    static std::string s;
    // Rebuilt on each call to follow the data root; a pointer kept from an earlier call may no
    // longer be valid.
    s = globals::data_root() + "/dbg" + "/reboot";
    return s.c_str();
}

const char* err_log_path() {
    static const std::string s = "Y:/err.log";
    return s.c_str();
}

void app_reboot() {
    log_print(12, "reboot ...\n");
    g_sleep_ms(1000);
    // With bit 1 set the hardware is reset and no marker is written; otherwise the empty marker
    // file is the only result, and sysservices_init deletes it at the next start.
    if (launch_block.launch_flags & (1u << 1)) {
        kuHardwareReset();
        return;
    }
    std::string host = syssvc_host_path(reboot_marker_path());
    size_t at = host.find_last_of('/');
    if (at != std::string::npos) fs_make_dirs(host.substr(0, at));
    if (!write_file_bytes(host, nullptr, 0, 0600)) log_print(11, "reboot: cannot create %s\n", host.c_str());
}

// ---- start-up ----

void sysservices_init() {
    frame_timing_init();
    ::unlink(syssvc_host_path(reboot_marker_path()).c_str());
    defrag_state = DefragState{};
    if (launch_block.test_mode != 0) {
        // In test mode the tool counts as finished and skipped, so defrag_step never launches the
        // stopper.
        defrag_state.state = 2;
        defrag_state.result = 0;
    }
}

// ---- storage-defragment tool ----

void defrag_step() {
    DefragState& d = defrag_state;
    // Any nonzero answer, exit or failure, ends the polling. Reaping comes before the state check
    // below because it fills in the exit code read there.
    if (d.launcher.state == 1 && child_wait(&d.launcher, 0) != 0) child_reap(&d.launcher);
    if (d.stopper.state == 1 && child_wait(&d.stopper, 0) != 0) child_reap(&d.stopper);
    if (d.state == 1 && child_wait(&d.launcher, 0) != 0) {
        d.state = 2;
        d.result = (d.launcher.state == 2 && d.launcher.exit_code == 0) ? 1 : 2;
    }
    if (d.remaining_us != 0) {
        uint32_t step = frame_interval_us > 0 ? uint32_t(frame_interval_us) : 0;
        // Stops at 0 instead of wrapping: 10000 left with a step of 16667 gives 0.
        d.remaining_us = d.remaining_us > step ? d.remaining_us - step : 0;
        // Reached once per countdown, as a remaining time of 0 skips the outer block. A launcher
        // that ended in this same frame has already moved state to 2 and is not timed out.
        if (d.remaining_us == 0 && d.state == 1) {
            child_run(&d.stopper, kDefragStop);
            d.state = 2;
            d.result = 3;
        }
    }
    if (d.state != 1) d.running = 0;
}

void defrag_stop() {
    DefragState& d = defrag_state;
    // 0 means the launcher still runs; -1 (never started) and 1 (exited) skip the stop.
    if (child_wait(&d.launcher, 0) == 0) {
        if (d.state == 1) {
            child_run(&d.stopper, kDefragStop);
            d.state = 2;
            d.result = 3;
        }
        // Blocks the caller for up to five seconds while the launcher ends. If it still runs after
        // that, the reap below records state 3, exit code unknown.
        child_wait(&d.launcher, 5000);
    }
    if (d.stopper.state == 1) child_reap(&d.stopper);
    if (d.launcher.state == 1) child_reap(&d.launcher);
}
