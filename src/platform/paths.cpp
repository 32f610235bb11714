/*
 * Maps game paths onto host folders below one storage root and does the file work that must stay
 * there. plat_map_path() works on text alone, so the functions that touch the disk check again
 * with links followed: plat_resolve_path() finds where a path really leads, plat_path_inside()
 * compares that with the root, and make_own_dirs() applies the check to each folder it passes. The
 * root is global state, set explicitly or on first use, and the checks read it afresh, so it
 * should be settled before paths are mapped.
 */
#include "platform/paths.h"

#include "platform/cabinet.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
std::string g_root;
bool g_root_set = false;
}  // namespace

// Trailing slashes are dropped because callers append "/" and compare prefixes against the root; a
// lone "/" is kept.
void plat_set_storage_root(const std::string& root) {
    g_root = root;
    while (g_root.size() > 1 && g_root.back() == '/') g_root.pop_back();
    g_root_set = true;
}

// The first call without a root set settles it: a non-empty environment value wins, else a
// non-zero cabinet number 2 gives "./var/cab2/drive", else "./var/drive". The result refers to the
// global string, so a later plat_set_storage_root() changes what it shows.
const std::string& plat_storage_root() {
    if (!g_root_set) {
        const char* env = std::getenv("QVD_STORAGE_ROOT");
        const int k = plat_cabinet();
        plat_set_storage_root(env && *env ? std::string(env) : k ? "./var/cab" + std::to_string(k) + "/drive" : "./var/drive");
    }
    return g_root;
}

// With root "./var/drive", "C:\data\..\..\x.txt" becomes "./var/drive/c/x.txt": the second ".."
// finds nothing left to remove. A path without a drive letter only has its backslashes turned and
// is not placed under the root.
std::string plat_map_path(const std::string& game_path) {
    std::string p = game_path;
    for (char& c : p)
        if (c == '\\') c = '/';
    if (p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':') {
        char letter = char(std::tolower(static_cast<unsigned char>(p[0])));
        // ".." cannot leave the drive's folder.
        std::string out = plat_join_confined(plat_storage_root() + "/" + letter, p.substr(2));
        // The join drops a trailing slash; it is put back so that a path written as a folder still
        // reads as one. "C:" alone gets none.
        if (p.size() > 2 && p.back() == '/') out += "/";
        return out;
    }
    return p;
}

// Pure text work: the disk is not consulted and links are not seen. "a//b/./../c" below base gives
// base + "/a/c", and an empty rel gives base itself.
std::string plat_join_confined(const std::string& base, const std::string& rel) {
    std::vector<std::string> parts;
    size_t i = 0;
    // The <= lets the last part, which ends at the string's end, be handled; j + 1 then passes
    // size() and ends the loop.
    while (i <= rel.size()) {
        size_t j = rel.find('/', i);
        if (j == std::string::npos) j = rel.size();
        std::string part = rel.substr(i, j - i);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    std::string out = base;
    for (const auto& part : parts) out += "/" + part;
    return out;
}

// Creates each prefix in turn: "/a/b" tries "/a", then "/a/b", while the empty prefix before the
// first slash is skipped. EEXIST counts as done, so repeated calls succeed.
bool plat_make_dirs(const std::string& host_dir) {
    if (host_dir.empty()) return true;
    std::string cur;
    size_t i = 0;
    while (i <= host_dir.size()) {
        size_t j = host_dir.find('/', i);
        if (j == std::string::npos) j = host_dir.size();
        cur = host_dir.substr(0, j);
        if (!cur.empty() && mkdir(cur.c_str(), 0777) != 0 && errno != EEXIST) return false;
        i = j + 1;
    }
    return true;
}

namespace {

// Folds "." and ".." of an absolute path and collapses repeated "/".
std::string normalise_absolute(const std::string& path) {
    std::vector<std::string> parts;
    size_t i = 0;
    while (i <= path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string::npos) j = path.size();
        std::string part = path.substr(i, j - i);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    std::string out;
    for (const auto& part : parts) out += "/" + part;
    // When every part was folded away, as in "/a/..", the result is the root itself and not an
    // empty string, which callers read as failure.
    return out.empty() ? "/" : out;
}

// True when path, as written, is base or lies below it.
bool lexically_within(const std::string& path, const std::string& base) {
    // The character after the prefix must be a slash: "/r/drive" starts with "/r/d" but is not
    // within it. base must not end in a slash.
    if (base.empty() || path.compare(0, base.size(), base) != 0) return false;
    return path.size() == base.size() || path[base.size()] == '/';
}

}  // namespace

// Gives an absolute path with the links of its existing part followed, even when the end does not
// exist yet. An empty result means failure, and the callers here treat it as a refusal.
std::string plat_resolve_path(const std::string& host_path) {
    if (host_path.empty()) return std::string();
    std::string abs = host_path;
    if (abs[0] != '/') {
        char cwd[PATH_MAX];
        if (!::getcwd(cwd, sizeof cwd)) return std::string();
        abs = std::string(cwd) + "/" + abs;
    }
    abs = normalise_absolute(abs);
    // The nearest existing ancestor is resolved; the missing rest is kept as written.
    std::string head = abs, tail;
    // Moves one name at a time from head to tail until realpath() succeeds. If only "/srv" exists,
    // "/srv/new/x" ends with head "/srv" and tail "/new/x". The final normalising removes the
    // double slash that arises when head resolves to "/".
    for (;;) {
        char buf[PATH_MAX];
        if (::realpath(head.c_str(), buf)) return normalise_absolute(std::string(buf) + tail);
        if (head == "/") return std::string();
        size_t at = head.find_last_of('/');
        tail = head.substr(at) + tail;
        head = at == 0 ? "/" : head.substr(0, at);
    }
}

// Asks whether the entry path itself, not what it may link to, lies strictly below root. path need
// not exist; root itself does not count, and a root of "/" is refused.
bool plat_path_inside(const std::string& root, const std::string& path) {
    std::string r = plat_resolve_path(root);
    if (r.empty() || r == "/") return false;
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    size_t at = p.find_last_of('/');
    std::string name = at == std::string::npos ? p : p.substr(at + 1);
    // Such a last name would not be an entry of the parent, so the parent check would say nothing
    // about it.
    if (name.empty() || name == "." || name == "..") return false;
    // The parent is resolved (links followed); the last name is taken as itself.
    std::string parent = plat_resolve_path(at == std::string::npos ? "." : (at == 0 ? "/" : p.substr(0, at)));
    if (parent.empty()) return false;
    std::string full = parent == "/" ? "/" + name : parent + "/" + name;
    // At least one character must follow the slash, so top itself fails.
    auto below = [&full](const std::string& top) {
        return full.size() > top.size() + 1 && full.compare(0, top.size(), top) == 0 && full[top.size()] == '/';
    };
    if (!below(r)) return false;
    // A folder named below the storage root (a drive's folder, a service's store) is only
    // as good as the way to it: a link planted above it leads out of the root, and what
    // lies "inside" it then lies outside.
    const std::string& top = plat_storage_root();
    // Example: if the drive folder "c" is a link to "/etc", root resolves to "/etc" and "/etc/x"
    // passes the first test. Comparing with the resolved storage root as well refuses it.
    if (lexically_within(root, top) && root != top) {
        const std::string t = plat_resolve_path(top);
        if (t.empty() || t == "/" || !below(t)) return false;
    }
    return true;
}

// lstat() does not follow a link at the last name, so a link to a folder is not accepted as a
// folder.
bool plat_own_folder(const std::string& dir) {
    struct stat st {};
    return ::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && plat_path_inside(plat_storage_root(), dir);
}

namespace {

// Below the storage root each part is created and checked before the next is used; elsewhere this
// is a plain plat_make_dirs(). With reclaim, a link in the way is removed and replaced by a real
// folder, and replaced receives its path, the last one if there were several.
bool make_own_dirs(const std::string& dir, bool reclaim, std::string* replaced) {
    std::string d = dir;
    while (d.size() > 1 && d.back() == '/') d.pop_back();
    const std::string& root = plat_storage_root();
    // True when d is not strictly below the root: for root "/r", "/r/a" goes on to the walk, while
    // "/r" and "/rx/a" end here.
    if (d.size() <= root.size() + 1 || d.compare(0, root.size(), root) != 0 || d[root.size()] != '/')
        return d == root || plat_make_dirs(d);
    // The root itself is the operator's choice (it may be a link); below it, part by part.
    if (!plat_make_dirs(root)) return false;
    size_t at = root.size();
    while (at < d.size()) {
        size_t next = d.find('/', at + 1);
        if (next == std::string::npos) next = d.size();
        const std::string part = d.substr(at + 1, next - at - 1);
        const std::string cur = d.substr(0, next);
        at = next;
        if (part.empty() || part == ".") continue;
        // Refused rather than folded, since the walk only goes downwards.
        if (part == "..") return false;
        struct stat st {};
        if (reclaim && ::lstat(cur.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
            // Its parent is a real folder of the root: what is removed is only the entry.
            if (::unlink(cur.c_str()) != 0) return false;
            if (replaced) *replaced = cur;
        }
        // A link unlinked just above lands here too, as ENOENT, and gets its folder. EEXIST from
        // mkdir() is accepted because the check that follows judges whatever is there.
        if (::lstat(cur.c_str(), &st) != 0) {
            if (errno != ENOENT || (::mkdir(cur.c_str(), 0777) != 0 && errno != EEXIST)) return false;
        }
        // Must pass before the next part: the following unlink() and mkdir() go through this
        // folder and rely on it being a real one inside the root.
        if (!plat_own_folder(cur)) return false;
    }
    return true;
}

}  // namespace

bool plat_make_own_dirs(const std::string& dir) { return make_own_dirs(dir, false, nullptr); }

// Only paths that point into the storage root are restricted. One that lies elsewhere as written
// gives true; one under the root must be strictly below it and stay inside once links are
// followed.
bool plat_host_path_confined(const std::string& host_path) {
    // Compared as absolute paths written out (links not followed), so "./var/drive/x"
    // and "/work/var/drive/x" name the same place.
    auto absolute = [](const std::string& p) {
        if (!p.empty() && p[0] == '/') return normalise_absolute(p);
        char cwd[PATH_MAX];
        return ::getcwd(cwd, sizeof cwd) ? normalise_absolute(std::string(cwd) + "/" + p) : std::string();
    };
    const std::string root = absolute(plat_storage_root()), path = absolute(host_path);
    if (root.empty() || path.empty()) return false;
    // The root is compared both as written and resolved, so that a path naming the real folder
    // behind a linked root is checked too.
    if (!lexically_within(path, root) && !lexically_within(path, plat_resolve_path(root))) return true;
    return path != root && plat_path_inside(plat_storage_root(), host_path);
}

// Replaces only entries that are links; missing folders are not created. Returns the paths that
// were replaced, and a link that could not be replaced is not listed.
std::vector<std::string> plat_reclaim_drive_folders() {
    std::vector<std::string> replaced;
    const std::string& root = plat_storage_root();
    // Every drive's folder, and the fixed stores below the Y: drive that services open
    // files in directly (the RAM disk, the venue file service's server and client).
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        const std::string dir = root + "/" + letter;
        struct stat st {};
        if (::lstat(dir.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) continue;
        std::string was;
        if (plat_reclaim_own_dirs(dir, &was) && !was.empty()) replaced.push_back(was);
    }
    // Parents come before children, so the look at "/y/ram/lfs_server" already goes through the
    // folder put in place for "/y/ram".
    for (const char* sub : {"/y/ram", "/y/ram/lfs_server", "/y/ram/lfs_client"}) {
        const std::string dir = root + sub;
        struct stat st {};
        if (::lstat(dir.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) continue;
        std::string was;
        if (plat_reclaim_own_dirs(dir, &was) && !was.empty()) replaced.push_back(was);
    }
    return replaced;
}
bool plat_reclaim_own_dirs(const std::string& dir, std::string* replaced) { return make_own_dirs(dir, true, replaced); }

// Not a pure test: a missing folder is created on the way. On refusal why, if given, receives a
// short reason; on success it is left alone.
bool plat_storage_root_usable(const std::string& root, std::string* why) {
    auto refuse = [why](const char* text) {
        if (why) *why = text;
        return false;
    };
    if (root.empty()) return refuse("empty");
    std::string resolved = plat_resolve_path(root);
    if (resolved.empty()) return refuse("cannot be resolved");
    if (resolved == "/") return refuse("it is the file-system root");
    struct stat st {};
    if (::stat(resolved.c_str(), &st) != 0) {
        if (!plat_make_dirs(resolved) || ::stat(resolved.c_str(), &st) != 0) return refuse("cannot be created");
    }
    if (!S_ISDIR(st.st_mode)) return refuse("not a folder");
    if (st.st_uid != ::geteuid()) return refuse("owned by another user");
    if (::access(resolved.c_str(), W_OK | X_OK) != 0) return refuse("not writable");
    return true;
}

// The type is checked on the open descriptor, so the file examined is the file read. The
// descriptor is read-only, so mode must be a reading mode; null or empty means "rb".
FILE* plat_fopen_regular(const std::string& host_path, const char* mode) {
    // Non-blocking, so that opening a FIFO with no writer returns at once.
    int fd = ::open(host_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* f = ::fdopen(fd, mode && *mode ? mode : "rb");
    if (!f) ::close(fd);
    return f;
}

// Only the first letter of mode counts: 'a' appends, anything else, null included, starts the file
// afresh. O_NOFOLLOW refuses a link at the last name only; folders above it are still followed.
FILE* plat_fopen_write_nofollow(const std::string& host_path, const char* mode) {
    const bool append = mode && mode[0] == 'a';
    int fd = ::open(host_path.c_str(),
                    O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | (append ? O_APPEND : 0), 0644);
    if (fd < 0) return nullptr;
    struct stat st {};
    // Emptied here and not by O_TRUNC, so that nothing is cut before the file is known to be a
    // regular one.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (!append && ::ftruncate(fd, 0) != 0)) {
        ::close(fd);
        errno = EINVAL;
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* f = ::fdopen(fd, append ? "a" : "w");
    if (!f) ::close(fd);
    return f;
}

namespace {
// write() may take only part of the data, so the rest is offered again. With n = 0 p is never used
// and may be null.
bool write_all(int fd, const uint8_t* p, size_t n) {
    while (n) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= size_t(w);
    }
    return true;
}
}  // namespace

// Readers of path see either the old content or the whole new one. before_rename, if given, runs
// when the new data is on disk under the temporary name and path still holds the old file.
bool plat_write_file_atomic(const std::string& path, const void* data, size_t n, void (*before_rename)()) {
    if (path.empty() || (!data && n)) return false;
    char tmp[64];
    std::snprintf(tmp, sizeof tmp, ".tmp.%d", int(getpid()));
    // Kept in the target's own folder because rename() cannot cross file systems.
    const std::string tpath = path + tmp;
    // A fresh file of our own: whatever lies at the name (a leftover, a planted
    // link) is removed as itself, and the create refuses to follow a link.
    ::unlink(tpath.c_str());
    int fd = ::open(tpath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // The data is flushed before the rename; otherwise a crash could leave the final name on a
    // file whose content never reached the disk.
    bool ok = write_all(fd, static_cast<const uint8_t*>(data), n) && ::fsync(fd) == 0;
    // close() stands first so that it runs even after a failed write, and its own error counts
    // too.
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        ::unlink(tpath.c_str());
        return false;
    }
    if (before_rename) before_rename();
    if (::rename(tpath.c_str(), path.c_str()) != 0) {
        ::unlink(tpath.c_str());
        return false;
    }
    // Flushing the folder makes the rename itself last through a crash. A failure here is not
    // reported, as the new file is already in place.
    const size_t slash = path.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}
