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

#include "base/log.h"
#include "platform/paths.h"

struct PlatSerial {
    int fd = -1;
    bool socket = false;
    int baud = 9600;
    std::string peer;
    std::string link;   // symlink to remove on close
};

namespace {

std::mutex g_map_mu;
std::map<std::string, std::string> g_overrides;

bool valid_name(const char* name) {
    if (!name || !*name) return false;
    size_t n = std::strlen(name);
    if (n > 15) return false;
    for (size_t i = 0; i < n; ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

std::string mapping_for(const std::string& name) {
    {
        std::lock_guard<std::mutex> lock(g_map_mu);
        auto it = g_overrides.find(name);
        if (it != g_overrides.end()) return it->second;
    }
    std::string env = "QVD_SERIAL_";
    for (char c : name) env += char(std::toupper(static_cast<unsigned char>(c)));
    const char* v = std::getenv(env.c_str());
    return v && *v ? std::string(v) : std::string("pty");
}

PlatSerial* open_pty(const std::string& name) {
    int fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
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
    if (!replaced.empty()) log_print(11, "serial: %s was a link; replaced by a folder of the board\n", replaced.c_str());
    if (own) {
        s->link = dir + "/" + name;
        struct stat st {};
        if (::lstat(s->link.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) ::unlink(s->link.c_str());
        if (::symlink(slave, s->link.c_str()) != 0) s->link.clear();
    } else {
        log_print(11, "serial: %s is not a folder of the storage root; no link for %s\n", dir.c_str(), name.c_str());
    }
    return s;
}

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

PlatSerial* plat_serial_open(const char* name) {
    if (!valid_name(name)) return nullptr;
    std::string spec = mapping_for(name);
    PlatSerial* s = nullptr;
    if (spec == "pty") {
        s = open_pty(name);
    } else if (spec.rfind("tcp:", 0) == 0) {
        char* end = nullptr;
        long port = std::strtol(spec.c_str() + 4, &end, 10);
        if (end && *end == '\0') s = open_tcp(int(port));
    } else if (spec == "none") {
        return nullptr;
    } else {
        log_print(11, "serial: unknown mapping \"%s\" for %s\n", spec.c_str(), name);
        return nullptr;
    }
    if (!s) log_print(11, "serial: cannot open %s (%s)\n", name, spec.c_str());
    return s;
}

void plat_serial_close(PlatSerial* s) {
    if (!s) return;
    if (s->fd >= 0) ::close(s->fd);
    if (!s->link.empty()) {
        struct stat st {};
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
    if (r > 0) return int(r);
    if (r == 0) return s->socket ? -1 : 0;
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return 0;
    // A pty master reads EIO while no slave is open: the device is just not there yet.
    if (!s->socket && errno == EIO) return 0;
    return -1;
}

int plat_serial_write(PlatSerial* s, const void* data, size_t n) {
    if (!s || s->fd < 0 || (!data && n)) return -1;
    if (n == 0) return 0;
    ssize_t w = s->socket ? ::send(s->fd, data, n, MSG_NOSIGNAL) : ::write(s->fd, data, n);
    if (w >= 0) return int(w);
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return 0;
    return -1;
}

bool plat_serial_wait(PlatSerial* s, int timeout_ms) {
    if (!s || s->fd < 0) return false;
    pollfd p{s->fd, POLLIN, 0};
    int r = ::poll(&p, 1, timeout_ms);
    return r > 0 && (p.revents & POLLIN);
}

bool plat_serial_set_baud(PlatSerial* s, int baud) {
    if (!s) return false;
    if (baud != 9600 && baud != 19200 && baud != 38400 && baud != 57600 && baud != 115200) return false;
    s->baud = baud;
    return true;
}

int plat_serial_baud(const PlatSerial* s) { return s ? s->baud : 0; }

std::string plat_serial_peer(const PlatSerial* s) { return s ? s->peer : std::string(); }
