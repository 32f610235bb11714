// HDD DATA CLEAR and BACKUP DATA CLEAR. The folder removal walks by descriptor
// from the storage root (openat/unlinkat, O_NOFOLLOW), so a link planted in the
// storage is removed as a link and never leads the erase anywhere else.
#include "testmenu/dataclear.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/bytes.h"
#include "base/log.h"
#include "card/backup.h"
#include "card/opsetting.h"
#include "core/launch.h"
#include "core/globals.h"
#include "core/platstart.h"
#include "core/syssvc.h"
#include "kulib/credit.h"
#include "platform/paths.h"

namespace {

// Deeper trees than this are not made by the program; the walk stops there.
constexpr int kMaxDepth = 64;

void fail(DataClearResult& r, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void fail(DataClearResult& r, const char* fmt, ...) {
    char text[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    log_print(11, "data clear: %s\n", text);
    ++r.errors;
    if (r.completed) {
        r.completed = false;
        r.first_error = text;
    }
}

// Removes everything inside the open folder dir (closed here), then nothing else.
void empty_folder(int dir, const std::string& shown, int depth, DataClearResult& r) {
    DIR* d = ::fdopendir(dir);
    if (!d) {
        fail(r, "cannot read %s: %s", shown.c_str(), std::strerror(errno));
        ::close(dir);
        return;
    }
    std::vector<std::string> names;
    errno = 0;
    while (dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
        errno = 0;
    }
    if (errno != 0) fail(r, "cannot read %s: %s", shown.c_str(), std::strerror(errno));
    const int fd = ::dirfd(d);
    for (const std::string& n : names) {
        const std::string path = shown + "/" + n;
        struct stat st {};
        if (::fstatat(fd, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) fail(r, "cannot inspect %s: %s", path.c_str(), std::strerror(errno));
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            if (depth >= kMaxDepth) {
                fail(r, "%s is nested too deeply", path.c_str());
                continue;
            }
            int sub = ::openat(fd, n.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub < 0) {
                fail(r, "cannot open %s: %s", path.c_str(), std::strerror(errno));
                continue;
            }
            empty_folder(sub, path, depth + 1, r);
            if (::unlinkat(fd, n.c_str(), AT_REMOVEDIR) != 0)
                fail(r, "cannot remove %s: %s", path.c_str(), std::strerror(errno));
            else
                ++r.removed;
        } else if (::unlinkat(fd, n.c_str(), 0) != 0) {
            fail(r, "cannot remove %s: %s", path.c_str(), std::strerror(errno));
        } else {
            ++r.removed;
        }
    }
    ::closedir(d);
}

bool has_parent_step(const std::string& game_path) {
    size_t i = 0;
    while (i <= game_path.size()) {
        size_t j = game_path.find_first_of("/\\", i);
        if (j == std::string::npos) j = game_path.size();
        if (game_path.compare(i, j - i, "..") == 0 && j - i == 2) return true;
        i = j + 1;
    }
    return false;
}

// The names of a storage folder (game path) below the storage root; false (and the
// failure noted) when the folder would leave the root or is the root itself.
bool storage_parts(const std::string& game_path, std::string& root, std::vector<std::string>& parts,
                   DataClearResult& r) {
    if (has_parent_step(game_path)) {
        fail(r, "refused %s: a \"..\" step leaves the storage root", game_path.c_str());
        return false;
    }
    root = plat_storage_root();
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    const std::string host = syssvc_host_path(game_path);
    if (host.size() <= root.size() + 1 || host.compare(0, root.size(), root) != 0 || host[root.size()] != '/') {
        fail(r, "refused %s: not inside the storage root", game_path.c_str());
        return false;
    }
    const std::string rel = host.substr(root.size() + 1);
    for (size_t i = 0; i <= rel.size();) {
        size_t j = rel.find('/', i);
        if (j == std::string::npos) j = rel.size();
        std::string part = rel.substr(i, j - i);
        if (part == "..") {
            fail(r, "refused %s: a \"..\" step leaves the storage root", game_path.c_str());
            return false;
        }
        if (!part.empty() && part != ".") parts.push_back(part);
        i = j + 1;
    }
    if (parts.empty()) {
        fail(r, "refused %s: it is the storage root itself", game_path.c_str());
        return false;
    }
    return true;
}

// Makes a storage folder and its parents, each a real folder below the root (a link
// on the way is refused, never followed).
void make_storage_folder(const std::string& game_path, DataClearResult& r) {
    std::string root;
    std::vector<std::string> parts;
    if (!storage_parts(game_path, root, parts, r)) return;
    ::mkdir(root.c_str(), 0755);
    int dir = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        fail(r, "cannot open the storage root %s: %s", root.c_str(), std::strerror(errno));
        return;
    }
    std::string shown = root;
    for (const std::string& part : parts) {
        shown += "/" + part;
        if (::mkdirat(dir, part.c_str(), 0755) != 0 && errno != EEXIST) {
            fail(r, "cannot make %s: %s", shown.c_str(), std::strerror(errno));
            ::close(dir);
            return;
        }
        int next = ::openat(dir, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int err = errno;
        ::close(dir);
        if (next < 0) {
            fail(r, "refused to make %s: not a folder of the storage (%s)", shown.c_str(), std::strerror(err));
            return;
        }
        dir = next;
    }
    ::close(dir);
}

// Removes one storage folder (game path) with everything in it. A folder that is
// missing counts as removed.
void remove_storage_folder(const std::string& game_path, DataClearResult& r) {
    std::string root;
    std::vector<std::string> parts;
    if (!storage_parts(game_path, root, parts, r)) return;
    // The configured root itself may be reached through a link; below it nothing is followed.
    int dir = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        if (errno == ENOENT) return;
        fail(r, "cannot open the storage root %s: %s", root.c_str(), std::strerror(errno));
        return;
    }
    std::string shown = root;
    for (size_t k = 0; k + 1 < parts.size(); ++k) {
        int next = ::openat(dir, parts[k].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int err = errno;
        ::close(dir);
        shown += "/" + parts[k];
        if (next < 0) {
            if (err == ENOENT) return;   // nothing of it exists
            // A link (or a file) on the way: what lies behind it is not the storage's.
            fail(r, "refused %s: %s is not a folder of the storage (%s)", game_path.c_str(), shown.c_str(),
                 std::strerror(err));
            return;
        }
        dir = next;
    }
    const std::string& last = parts.back();
    shown += "/" + last;
    struct stat st {};
    if (::fstatat(dir, last.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) fail(r, "cannot inspect %s: %s", shown.c_str(), std::strerror(errno));
        ::close(dir);
        return;
    }
    const int before = r.removed;
    const bool was_ok = r.completed;
    if (S_ISDIR(st.st_mode)) {
        int sub = ::openat(dir, last.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub < 0) {
            fail(r, "cannot open %s: %s", shown.c_str(), std::strerror(errno));
        } else {
            empty_folder(sub, shown, 1, r);
            if (::unlinkat(dir, last.c_str(), AT_REMOVEDIR) != 0)
                fail(r, "cannot remove %s: %s", shown.c_str(), std::strerror(errno));
            else
                ++r.removed;
        }
    } else if (::unlinkat(dir, last.c_str(), 0) != 0) {
        // A link or a file in the folder's place: removed itself, never followed.
        fail(r, "cannot remove %s: %s", shown.c_str(), std::strerror(errno));
    } else {
        ++r.removed;
    }
    ::close(dir);
    log_print(12, "data clear: removed %s (%d entries)%s\n", shown.c_str(), r.removed - before,
              was_ok && !r.completed ? ", with errors" : "");
}

}  // namespace

DataClearResult hdd_data_clear(bool all) {
    DataClearResult r;
    log_close_file();
    auto folder = [&r](const std::string& path) {
        const int removed = r.removed, errors = r.errors;
        remove_storage_folder(path, r);
        r.folders.push_back({path, r.removed - removed, r.errors != errors});
    };
    folder(globals::ram_folder());
    folder(globals::log_folder());
    if (all) {
        folder(globals::data_root() + "/" + "patch");
        folder(globals::data_root() + "/" + "opt");
    }
    // The scratch folder the program expects, made by descriptor like the removal.
    make_storage_folder(globals::ram_folder() + "/" + "tmp", r);
    log_print(12, "data clear: HDD %s %s\n", all ? "ALL CLEAR" : "CLEAR", r.completed ? "completed" : "failed");
    return r;
}

DataClearResult backup_data_clear() {
    DataClearResult r;
    int rc = kuCreditClearCounters();
    if (rc != 0) fail(r, "cannot clear the coin and credit counters (%d)", rc);
    else if (app_is_test_mode() && !credit_store_system_data())
        fail(r, "cannot store the cleared credit state");
    rc = backup_clear_sram();
    if (rc < 0) fail(r, "the backup memory is not open");
    else if (rc > 0) fail(r, "%d backup record copies could not be written", rc);
    // The word's bit 1 moves the first serial port; every other assignment stays.
    uint8_t block[OP_SYSTEM_BLOCK_SIZE];
    op_setting_get_assignments(block);
    bytes::put_u32le(block + (44 - OP_SYSTEM_BLOCK_OFS), 0);
    op_setting_set_assignments(block);
    rc = backup_commit();
    if (rc != 0) fail(r, "%d backup record copies could not be written", rc);
    log_print(12, "data clear: backup %s\n", r.completed ? "completed" : "failed");
    return r;
}
