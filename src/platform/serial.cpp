// Serial ports over a pseudo-terminal or a loopback TCP socket.
#include "platform/serial.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/cabinet.h"
#include "platform/log.h"
#include "platform/paths.h"

struct PlatSerial {
    int fd = -1;
    bool socket = false;
    // Stored and handed back by the baud calls, but never applied to the descriptor: neither a pty
    // nor a socket is paced by it.
    int baud = 9600;
    std::string peer;
    std::string link;   // symlink to remove on close
    // Set by plat_serial_read and used by plat_serial_wait_any, which leaves such a port out of
    // its poll. The next read that reaches the descriptor clears it again.
    bool no_slave = false;  // the last read of a pty master found no slave open
};

namespace {

// Guards the three maps below. mapping_for takes it itself and it is not recursive, so a caller
// must not hold it while asking for a mapping.
std::mutex g_map_mu;
std::map<std::string, std::string> g_overrides;
std::map<std::string, std::string> g_defaults;
std::map<std::string, bool> g_failed_logged;   // a port that keeps failing is logged once

// Accepts 1 to 15 letters or digits. The name becomes part of an environment variable and of a
// file name under board/serial, so a slash or a dot must not get through.
bool valid_name(const char* name) {
    if (!name || !*name) return false;
    size_t n = std::strlen(name);
    if (n > 15) return false;
    for (size_t i = 0; i < n; ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

// The first source that answers wins: override, the cabinet's own variable, the shared variable,
// the default, then "pty". For "com1" on cabinet 2 that means QVD_SERIAL_COM1_2 before
// QVD_SERIAL_COM1. The maps are searched with the name as spelled; the upper-casing is for the
// environment alone.
std::string mapping_for(const std::string& name) {
    {
        std::lock_guard<std::mutex> lock(g_map_mu);
        auto it = g_overrides.find(name);
        if (it != g_overrides.end()) return it->second;
    }
    std::string env = "QVD_SERIAL_";
    for (char c : name) env += char(std::toupper(static_cast<unsigned char>(c)));
    // Cabinet K of a shared machine looks for its own link first.
    if (const int k = plat_cabinet()) {
        const char* own = std::getenv((env + "_" + std::to_string(k)).c_str());
        if (own && *own) return own;
    }
    const char* v = std::getenv(env.c_str());
    if (v && *v) return v;
    std::lock_guard<std::mutex> lock(g_map_mu);
    auto it = g_defaults.find(name);
    return it != g_defaults.end() ? it->second : std::string("pty");
}

PlatSerial* open_pty(const std::string& name) {
    int fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    // The slave cannot be opened until the master has been unlocked, so both calls come before its
    // path is published through the link.
    if (::grantpt(fd) != 0 || ::unlockpt(fd) != 0) {
        ::close(fd);
        return nullptr;
    }
    char slave[128] = {};
    if (::ptsname_r(fd, slave, sizeof slave) != 0) {
        ::close(fd);
        return nullptr;
    }
    // Raw bytes, no echo or line discipline on the master side.
    termios t{};
    if (::tcgetattr(fd, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(fd, TCSANOW, &t);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    auto* s = new PlatSerial;
    s->fd = fd;
    s->peer = slave;
    // The link for the peer lives in the board's own folder; only a link of ours is
    // replaced there, and never in a folder that a planted link leads out of the root.
    std::string dir = plat_storage_root() + "/board/serial";
    std::string replaced;
    const bool own = plat_reclaim_own_dirs(dir, &replaced);
    if (!replaced.empty()) plat_log(11, "serial: %s was a link; replaced by a folder of the board\n", replaced.c_str());
    if (own) {
        s->link = dir + "/" + name;
        struct stat st {};
        // lstat looks at the link itself, even when its old target is gone. An ordinary file of
        // that name stays where it is; symlink then fails, link is cleared, and the port still
        // opens without one.
        if (::lstat(s->link.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) ::unlink(s->link.c_str());
        if (::symlink(slave, s->link.c_str()) != 0) s->link.clear();
    } else {
        plat_log(11, "serial: %s is not a folder of the storage root; no link for %s\n", dir.c_str(), name.c_str());
    }
    return s;
}

// Connects while the socket still blocks, so the outcome is known on return, and switches to
// non-blocking afterwards. With nobody listening on the port the result is nullptr; there is no
// retry here.
PlatSerial* open_tcp(int port) {
    if (port <= 0 || port > 65535) return nullptr;
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return nullptr;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return nullptr;
    }
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    auto* s = new PlatSerial;
    s->fd = fd;
    s->socket = true;
    s->peer = "127.0.0.1:" + std::to_string(port);
    return s;
}

}  // namespace

void plat_serial_set_mapping(const char* name, const std::string& spec) {
    if (!name) return;
    std::lock_guard<std::mutex> lock(g_map_mu);
    if (spec.empty()) g_overrides.erase(name);
    else g_overrides[name] = spec;
}

void plat_serial_set_default(const char* name, const std::string& spec) {
    if (!name) return;
    std::lock_guard<std::mutex> lock(g_map_mu);
    if (spec.empty()) g_defaults.erase(name);
    else g_defaults[name] = spec;
}

std::string plat_serial_mapping(const char* name) { return valid_name(name) ? mapping_for(name) : std::string(); }

// Resolves the mapping anew at each open, so a changed setting takes effect at the next open and
// not on a port already in use. The caller owns the result and gives it to plat_serial_close.
PlatSerial* plat_serial_open(const char* name) {
    if (!valid_name(name)) return nullptr;
    std::string spec = mapping_for(name);
    PlatSerial* s = nullptr;
    if (spec == "pty") {
        s = open_pty(name);
    } else if (spec.rfind("tcp:", 0) == 0) {
        char* end = nullptr;
        long port = std::strtol(spec.c_str() + 4, &end, 10);
        // The number must run to the end of the text: "tcp:50x" stops at the x and opens nothing.
        // "tcp:" passes this test with 0, which open_tcp then refuses.
        if (end && *end == '\0') s = open_tcp(int(port));
    } else if (spec == "none") {
        return nullptr;
    } else {
        plat_log(11, "serial: unknown mapping \"%s\" for %s\n", spec.c_str(), name);
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(g_map_mu);
    if (!s && !g_failed_logged[name]) plat_log(11, "serial: cannot open %s (%s)\n", name, spec.c_str());
    // A success clears the mark, so fail, fail, open, fail logs the first and the last failure. A
    // "none" port returns earlier and leaves the mark alone.
    g_failed_logged[name] = !s;
    return s;
}

void plat_serial_close(PlatSerial* s) {
    if (!s) return;
    if (s->fd >= 0) ::close(s->fd);
    if (!s->link.empty()) {
        struct stat st {};
        // The folder is checked again because it may have changed since the open; a link is
        // removed only inside the board's own folder, and only if it is still a symlink.
        if (plat_own_folder(plat_storage_root() + "/board/serial") && ::lstat(s->link.c_str(), &st) == 0 &&
            S_ISLNK(st.st_mode))
            ::unlink(s->link.c_str());
    }
    delete s;
}

int plat_serial_read(PlatSerial* s, void* buf, size_t room) {
    if (!s || s->fd < 0 || !buf) return -1;
    if (room == 0) return 0;
    ssize_t r = ::read(s->fd, buf, room);
    s->no_slave = false;
    if (r > 0) return int(r);
    // A zero-byte read on a socket means the peer has closed its side. On a pty it is treated as
    // nothing waiting.
    if (r == 0) return s->socket ? -1 : 0;
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return 0;
    // A pty master reads EIO while no slave is open: the device is just not there yet.
    if (!s->socket && errno == EIO) {
        s->no_slave = true;
        return 0;
    }
    return -1;
}

int plat_serial_write(PlatSerial* s, const void* data, size_t n) {
    if (!s || s->fd < 0 || (!data && n)) return -1;
    if (n == 0) return 0;
    // MSG_NOSIGNAL turns a write to a closed socket into an error return; without it the default
    // SIGPIPE would end the process.
    ssize_t w = s->socket ? ::send(s->fd, data, n, MSG_NOSIGNAL) : ::write(s->fd, data, n);
    if (w >= 0) return int(w);
    // Nothing was taken, so the caller keeps its bytes and offers them again later, for instance
    // after plat_serial_wait_any with want_write set.
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return 0;
    return -1;
}

struct PlatSerialWaker {
    int rd = -1, wr = -1;
};

PlatSerialWaker* plat_serial_waker_new() {
    int fds[2];
    // Both ends must be non-blocking: a kick may not hang on a full pipe, and the loop that drains
    // the pipe ends when a read finds it empty.
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return nullptr;
    return new PlatSerialWaker{fds[0], fds[1]};
}

void plat_serial_waker_free(PlatSerialWaker* w) {
    if (!w) return;
    ::close(w->rd);
    ::close(w->wr);
    delete w;
}

void plat_serial_waker_kick(PlatSerialWaker* w) {
    if (!w) return;
    const char one = 1;
    // A full pipe already wakes the waiter.
    [[maybe_unused]] ssize_t r = ::write(w->wr, &one, 1);
}

// Watches at most the first 16 usable ports. It does not say which one woke it, so the caller
// tries its ports after each return. Null and closed entries are skipped.
void plat_serial_wait_any(PlatSerial* const* ports, const bool* want_write, int n, PlatSerialWaker* w, int timeout_ms) {
    constexpr int kMax = 16;
    pollfd p[kMax + 1];
    int k = 0;
    bool absent = false;
    for (int i = 0; i < n && k < kMax; ++i) {
        const PlatSerial* s = ports[i];
        if (!s || s->fd < 0) continue;
        // A pty master whose slave was closed reports a hang-up at once; look again soon.
        if (s->no_slave) {
            absent = true;
            continue;
        }
        // k falls behind i once a port is skipped, so want_write is indexed by i. With ports[0]
        // null, ports[1] lands in p[0] but still uses want_write[1].
        p[k++] = pollfd{s->fd, short(POLLIN | (want_write && want_write[i] ? POLLOUT : 0)), 0};
    }
    // The waker goes in last, in the extra slot of the array, so that p[k - 1] below is its entry.
    if (w) p[k++] = pollfd{w->rd, POLLIN, 0};
    // An endless wait or one of 500 ms becomes 10 ms; one of 3 ms stays as it is.
    if (absent && (timeout_ms < 0 || timeout_ms > 10)) timeout_ms = 10;
    if (::poll(p, nfds_t(k), timeout_ms) > 0 && w && (p[k - 1].revents & POLLIN)) {
        char drain[64];
        // Empties the pipe so that several kicks count as one wake-up. Bytes left behind would
        // make the next wait return at once.
        while (::read(w->rd, drain, sizeof drain) > 0) {
        }
    }
}

bool plat_serial_wait(PlatSerial* s, int timeout_ms) {
    if (!s || s->fd < 0) return false;
    pollfd p{s->fd, POLLIN, 0};
    int r = ::poll(&p, 1, timeout_ms);
    // A hang-up reported without readable bytes gives false, possibly well before the time-out.
    return r > 0 && (p.revents & POLLIN);
}

bool plat_serial_set_baud(PlatSerial* s, int baud) {
    if (!s) return false;
    // A rate outside this list is refused and the previous one stays in force.
    if (baud != 9600 && baud != 19200 && baud != 38400 && baud != 57600 && baud != 115200) return false;
    s->baud = baud;
    return true;
}

int plat_serial_baud(const PlatSerial* s) { return s ? s->baud : 0; }

std::string plat_serial_peer(const PlatSerial* s) { return s ? s->peer : std::string(); }

// ---- the device side ----

struct PlatSerialDevice {
    std::string path;    // pty slave, or empty for a socket
    int listen_fd = -1;  // tcp: the listening socket
    int fd = -1;         // the link while up
    bool socket = false;
    // The link file the open pty came through. A link whose program has gone names a pty
    // number the system hands to the next program that asks, so a link that ended is
    // followed again only once it has been made anew.
    bool linked = false, link_ended = false;
    ino_t link_ino = 0;
    timespec link_mtime{};
};

namespace {
// The file system may give a freed inode number to a new link, so the modification time has to
// match as well, down to the nanosecond.
bool same_link(const struct stat& st, const PlatSerialDevice* d) {
    return st.st_ino == d->link_ino && st.st_mtim.tv_sec == d->link_mtime.tv_sec &&
           st.st_mtim.tv_nsec == d->link_mtime.tv_nsec;
}

// Needs an open fd. For a socket linked stays false, so link_ended does too, and the listener can
// accept the program again straight away.
void device_link_ended(PlatSerialDevice* d) {
    ::close(d->fd);
    d->fd = -1;
    d->link_ended = d->linked;
}
}  // namespace

PlatSerialDevice* plat_serial_device_open(const std::string& spec, std::string* error) {
    auto fail = [error](const std::string& why) -> PlatSerialDevice* {
        if (error) *error = why;
        return nullptr;
    };
    if (spec.empty() || spec.size() > 1024) return fail("no link given");
    auto* d = new PlatSerialDevice;
    if (spec.rfind("tcp:", 0) == 0) {
        char* end = nullptr;
        long port = std::strtol(spec.c_str() + 4, &end, 10);
        if (!end || *end || port <= 0 || port > 65535) {
            delete d;
            return fail("\"" + spec + "\" is not tcp:PORT with a port 1..65535");
        }
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        int one = 1;
        // Lets a restarted device bind its port again while connections from the previous run are
        // still in TIME_WAIT.
        if (fd >= 0) ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(uint16_t(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 1) != 0) {
            // Taken before close and delete, which may change errno.
            const std::string why = std::strerror(errno);
            if (fd >= 0) ::close(fd);
            delete d;
            return fail("cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + why);
        }
        d->listen_fd = fd;
        d->socket = true;
    } else {
        d->path = spec;
    }
    return d;
}

void plat_serial_device_close(PlatSerialDevice* d) {
    if (!d) return;
    if (d->fd >= 0) ::close(d->fd);
    if (d->listen_fd >= 0) ::close(d->listen_fd);
    delete d;
}

// Keeps one link at a time: while fd is open nothing more is accepted or opened. The listening
// socket stays open throughout, ready for the next connection.
bool plat_serial_device_ready(PlatSerialDevice* d) {
    if (!d) return false;
    if (d->fd >= 0) return true;
    if (d->socket) {
        int fd = ::accept4(d->listen_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) return false;
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        d->fd = fd;
        return true;
    }
    struct stat link_st {};
    const bool linked = ::lstat(d->path.c_str(), &link_st) == 0 && S_ISLNK(link_st.st_mode);
    // Applies to links only. A path that names the terminal directly has no link to compare and is
    // tried again at each call.
    if (d->link_ended && linked && same_link(link_st, d)) return false;
    // Only a terminal is taken: the link names the program's pty, never a plain file.
    int fd = ::open(d->path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    if (!::isatty(fd)) {
        ::close(fd);
        return false;
    }
    termios t{};
    if (::tcgetattr(fd, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(fd, TCSANOW, &t);
    }
    d->fd = fd;
    // Remembers which link this connection came through, for the comparison above once it has
    // ended.
    d->linked = linked;
    d->link_ended = false;
    d->link_ino = link_st.st_ino;
    d->link_mtime = link_st.st_mtim;
    return true;
}

int plat_serial_device_read(PlatSerialDevice* d, void* buf, size_t room) {
    if (!d || d->fd < 0 || !buf) return -1;
    if (room == 0) return 0;
    ssize_t r = ::read(d->fd, buf, room);
    if (r > 0) return int(r);
    if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return 0;
    // End of the socket, or the pty's program side closed (EIO): the link is over.
    device_link_ended(d);
    return -1;
}

// On false, part of the data may already have gone out. Writing zero bytes succeeds while a link
// is up.
bool plat_serial_device_write(PlatSerialDevice* d, const void* data, size_t n) {
    if (!d || d->fd < 0) return false;
    const auto* p = static_cast<const uint8_t*>(data);
    size_t off = 0;
    for (int stalls = 0; off < n;) {
        ssize_t w = d->socket ? ::send(d->fd, p + off, n - off, MSG_NOSIGNAL) : ::write(d->fd, p + off, n - off);
        if (w > 0) {
            off += size_t(w);
            stalls = 0;
            continue;
        }
        // The count starts over whenever bytes are taken. After 1999 waits of about 1 ms in a row,
        // roughly two seconds without progress, the next stall ends the link.
        if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) && ++stalls < 2000) {
            pollfd pw{d->fd, POLLOUT, 0};
            ::poll(&pw, 1, 1);
            continue;
        }
        device_link_ended(d);
        return false;
    }
    return true;
}

bool plat_serial_device_wait(PlatSerialDevice* d, int timeout_ms) {
    if (!d) return false;
    // An open link is watched for bytes, otherwise the listener for a connection. A pty path
    // without a link has neither, so the call just sleeps; a negative time-out does not sleep at
    // all there.
    int fd = d->fd >= 0 ? d->fd : d->listen_fd;
    if (fd < 0) {
        // A pty path not there yet: nothing to poll.
        ::usleep(useconds_t(timeout_ms > 0 ? timeout_ms : 0) * 1000u);
        return false;
    }
    pollfd p{fd, POLLIN, 0};
    int r = ::poll(&p, 1, timeout_ms);
    // A hang-up or an error counts as true, so that the caller goes on to read and the read closes
    // the link.
    return r > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR));
}
