/*
 * Wraps non-blocking IPv4 sockets so that callers see four-byte addresses and Winsock-style error
 * codes. Failing socket calls pass errno to fail(), which stores the mapped code for the calling
 * thread and gives the -1 that most of them return; success does not reset that code, so it is
 * worth reading only right after a failure. make_addr() and split_addr() convert between the
 * callers' bytes and sockaddr_in, and wait_for() does the polling for connects and single-socket
 * waits. Host names take a separate path: plat_resolve_ipv4() answers from a small mutex-guarded
 * table shared by all threads and returns its error code directly.
 */
#include "platform/net.h"

#include "platform/clock.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <vector>
#include <cstring>

namespace {

thread_local int t_last_error = 0;

// Callers pass errno straight in, before another system call can overwrite it. The -1 serves both
// int and long results; functions that return a socket drop it and answer PLAT_INVALID_SOCKET.
int fail(int err) {
    t_last_error = plat_errno_to_wsa(err);
    return -1;
}

// Only the port changes byte order: addr {10, 0, 0, 1} is copied byte for byte, while port 80 goes
// through htons().
sockaddr_in make_addr(const uint8_t addr[4], uint16_t port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    std::memcpy(&sa.sin_addr.s_addr, addr, 4);  // already in network order
    return sa;
}

// The reverse of make_addr(); either output may be null and is then skipped.
void split_addr(const sockaddr_in& sa, uint8_t addr[4], uint16_t* port) {
    if (addr) std::memcpy(addr, &sa.sin_addr.s_addr, 4);
    if (port) *port = ntohs(sa.sin_port);
}

int wait_for(PlatSocket s, short events, uint32_t timeout_ms) {
    // poll() ignores entries with a negative descriptor, so without this test an invalid socket
    // would look like a time-out.
    if (s < 0) return fail(EBADF);
    pollfd p{};
    p.fd = s;
    p.events = events;
    // poll() takes an int and waits without limit when it is negative. A timeout of 0xFFFFFFFF
    // would turn into -1, so it is capped at 0x7FFFFFFF ms, about 24.8 days.
    int ms = timeout_ms > 0x7FFFFFFFu ? 0x7FFFFFFF : int(timeout_ms);
    for (;;) {
        int r = poll(&p, 1, ms);
        if (r < 0 && errno == EINTR) continue;  // a signal is no answer; ask again
        if (r < 0) return fail(errno);
        if (r == 0) return 0;
        // poll() itself succeeds on a descriptor that is not open and says so only in revents;
        // EBADF makes it PLAT_WSAENOTSOCK.
        if (p.revents & POLLNVAL) return fail(EBADF);
        return 1;  // ready, or an error/hang-up that the next call reports
    }
}

// Only for options whose value is a plain int; SO_LINGER takes a struct and is set on its own.
int set_int_opt(PlatSocket s, int level, int name, int value) {
    if (setsockopt(s, level, name, &value, sizeof value) != 0) return fail(errno);
    return 0;
}

}  // namespace

// Several errno values may share one code: EPIPE from a send and ECONNRESET both become
// PLAT_WSAECONNRESET, so callers have one case to test for a lost peer.
int plat_errno_to_wsa(int err) {
    switch (err) {
        case 0: return 0;
        case EINTR: return PLAT_WSAEINTR;
        case EACCES: case EPERM: return PLAT_WSAEACCES;
        case EINVAL: return PLAT_WSAEINVAL;
        case EMFILE: case ENFILE: return PLAT_WSAEMFILE;
#if EAGAIN != EWOULDBLOCK
        // Where both names have the same value, as on Linux, a second label would be a duplicate
        // case and not compile.
        case EAGAIN:
#endif
        case EWOULDBLOCK: return PLAT_WSAEWOULDBLOCK;
        case EINPROGRESS: case EALREADY: return PLAT_WSAEINPROGRESS;
        case EBADF: case ENOTSOCK: return PLAT_WSAENOTSOCK;
        case EMSGSIZE: return PLAT_WSAEMSGSIZE;
        case EADDRINUSE: return PLAT_WSAEADDRINUSE;
        case EADDRNOTAVAIL: return PLAT_WSAEADDRNOTAVAIL;
        case ENETUNREACH: case ENETDOWN: return PLAT_WSAENETUNREACH;
        case ECONNABORTED: return PLAT_WSAECONNABORTED;
        case ECONNRESET: case EPIPE: return PLAT_WSAECONNRESET;
        case ENOBUFS: case ENOMEM: return PLAT_WSAENOBUFS;
        case ENOTCONN: return PLAT_WSAENOTCONN;
        case ESHUTDOWN: return PLAT_WSAESHUTDOWN;
        case ETIMEDOUT: return PLAT_WSAETIMEDOUT;
        case ECONNREFUSED: return PLAT_WSAECONNREFUSED;
        case EHOSTUNREACH: case EHOSTDOWN: return PLAT_WSAEHOSTUNREACH;
        // An errno without a case still gives a non-zero code, so a failure cannot read as
        // success.
        default: return PLAT_WSAEINVAL;
    }
}

int plat_sock_last_error() { return t_last_error; }

bool plat_sock_valid(PlatSocket s) { return s >= 0; }

// Both flags go into socket() itself, so there is no moment in which another thread's fork and
// exec could inherit the descriptor.
PlatSocket plat_sock_open(PlatSockKind kind) {
    int type = (kind == PlatSockKind::stream ? SOCK_STREAM : SOCK_DGRAM) | SOCK_NONBLOCK | SOCK_CLOEXEC;
    int s = socket(AF_INET, type, 0);
    if (s < 0) {
        fail(errno);
        return PLAT_INVALID_SOCKET;
    }
    return s;
}

int plat_sock_close(PlatSocket s) {
    if (s < 0) return fail(EBADF);
    // close() releases the descriptor even when it reports EINTR; never retry it.
    if (close(s) != 0 && errno != EINTR) return fail(errno);
    return 0;
}

// With port 0 the system picks a free port, which plat_sock_local_port() can then read back.
int plat_sock_bind_any(PlatSocket s, uint16_t port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(INADDR_ANY);
    if (bind(s, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) return fail(errno);
    return 0;
}

int plat_sock_bind_addr(PlatSocket s, const uint8_t addr[4], uint16_t port) {
    sockaddr_in sa = make_addr(addr, port);
    if (bind(s, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) return fail(errno);
    return 0;
}

int plat_sock_listen(PlatSocket s, int backlog) {
    if (listen(s, backlog) != 0) return fail(errno);
    return 0;
}

// An accepted socket does not inherit these flags from the listening one on Linux, so accept4()
// sets them again. When no connection waits, the last error is PLAT_WSAEWOULDBLOCK.
PlatSocket plat_sock_accept(PlatSocket s, uint8_t addr[4], uint16_t* port) {
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    int c;
    do {
        c = accept4(s, reinterpret_cast<sockaddr*>(&sa), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
    } while (c < 0 && errno == EINTR);
    if (c < 0) {
        fail(errno);
        return PLAT_INVALID_SOCKET;
    }
    split_addr(sa, addr, port);
    return c;
}

int plat_sock_connect(PlatSocket s, const uint8_t addr[4], uint16_t port, uint32_t timeout_ms) {
    sockaddr_in sa = make_addr(addr, port);
    if (connect(s, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0) return 0;
    // After EINTR the handshake goes on in the kernel just as after EINPROGRESS, so both are
    // waited for instead of calling connect() again.
    if (errno != EINPROGRESS && errno != EINTR) return fail(errno);
    int r = wait_for(s, POLLOUT, timeout_ms);
    if (r < 0) return -1;
    // The attempt may still be under way here; the socket stays open and remains the caller's to
    // close.
    if (r == 0) return fail(ETIMEDOUT);
    // Writable only means that the attempt is decided. SO_ERROR tells which way: 0 is connected,
    // ECONNREFUSED for example is a refusal.
    int err = 0;
    socklen_t len = sizeof err;
    if (getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) != 0) return fail(errno);
    if (err != 0) return fail(err);
    return 0;
}

int plat_sock_connect_start(PlatSocket s, const uint8_t addr[4], uint16_t port) {
    sockaddr_in sa = make_addr(addr, port);
    if (connect(s, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0) return 0;
    if (errno == EINPROGRESS || errno == EINTR) return 1;
    return fail(errno);
}

// The follow-up to a plat_sock_connect_start() that answered 1. The zero timeout makes wait_for()
// return at once, and its 0 for "not ready" becomes 1 for "still under way".
int plat_sock_connect_poll(PlatSocket s) {
    int r = wait_for(s, POLLOUT, 0);
    if (r < 0) return -1;
    if (r == 0) return 1;
    int err = 0;
    socklen_t len = sizeof err;
    if (getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) != 0) return fail(errno);
    if (err != 0) return fail(err);
    return 0;
}

namespace {

// Answers of the last few look-ups, good and bad, kept for a few seconds of the clock: the
// callers pace their retries by frames, so a run with frames faster than real time (the
// tests' unpaced and headless runs) asked the system for the same failing names many times a
// second. At the real frame rate a retry comes after the answer is stale and asks again.
constexpr uint64_t kLookupKeepUs = 5000000;
// One answer: the name with room for 127 characters and the terminator, the address (meaningful
// only when result is 0), the code to return, and the clock time it was stored.
struct KeptLookup {
    char name[128] = {};
    uint8_t addr[4] = {};
    int result = 0;
    uint64_t at_us = 0;
};
// Guards both g_kept and g_kept_next.
std::mutex g_kept_lock;
KeptLookup g_kept[8];
// Counts new names and is reduced modulo the table size, so the ninth new name overwrites slot 0,
// the oldest slot handed out.
size_t g_kept_next = 0;

int lookup_ipv4(const char* name, uint8_t out[4]) {
    addrinfo hints{};
    // Restricting the family makes the cast to sockaddr_in below valid; naming one socket type
    // avoids the same address coming back once per type.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    const int r = getaddrinfo(name, nullptr, &hints, &res);
    if (r != 0 || !res) {
        if (res) freeaddrinfo(res);
        return r == EAI_AGAIN ? 11002 : 11001;
    }
    const auto* sin = reinterpret_cast<const sockaddr_in*>(res->ai_addr);
    std::memcpy(out, &sin->sin_addr.s_addr, 4);
    freeaddrinfo(res);
    return 0;
}

}  // namespace

bool plat_parse_ipv4(const char* text, uint8_t out[4]) {
    in_addr a{};
    if (!text || inet_pton(AF_INET, text, &a) != 1) return false;
    std::memcpy(out, &a.s_addr, 4);
    return true;
}

void plat_format_ipv4(const uint8_t addr[4], char* out, size_t size) {
    if (!out || size == 0) return;
    char text[INET_ADDRSTRLEN] = {};
    in_addr a{};
    std::memcpy(&a.s_addr, addr, 4);
    if (!inet_ntop(AF_INET, &a, text, sizeof text)) text[0] = 0;
    const size_t n = std::min(std::strlen(text), size - 1);
    std::memcpy(out, text, n);
    out[n] = 0;
}

// Looks in the table first, asks the system on a miss, then stores the answer whether good or bad.
// When a look-up fails, out is left untouched.
int plat_resolve_ipv4(const char* name, uint8_t out[4]) {
    const size_t n = name ? strnlen(name, sizeof KeptLookup::name) : sizeof KeptLookup::name;
    if (n >= sizeof KeptLookup::name) return lookup_ipv4(name ? name : "", out);  // too long to keep
    {
        std::lock_guard<std::mutex> lk(g_kept_lock);
        const uint64_t now = plat_usec();
        for (const KeptLookup& k : g_kept)
            if (k.at_us != 0 && now - k.at_us < kLookupKeepUs && std::strcmp(k.name, name) == 0) {
                if (k.result == 0) std::memcpy(out, k.addr, 4);
                return k.result;
            }
    }
    uint8_t addr[4] = {};
    const int r = lookup_ipv4(name, addr);  // outside the lock: a look-up can take seconds
    if (r == 0) std::memcpy(out, addr, 4);
    // The lock was released during the look-up, so another thread may have stored this name
    // meanwhile. Searching again reuses that slot, or the name's own stale one, and keeps one slot
    // per name.
    std::lock_guard<std::mutex> lk(g_kept_lock);
    KeptLookup* slot = nullptr;
    for (KeptLookup& k : g_kept)
        if (std::strcmp(k.name, name) == 0) slot = &k;
    if (!slot) slot = &g_kept[g_kept_next++ % (sizeof g_kept / sizeof g_kept[0])];
    std::memcpy(slot->name, name, n + 1);
    std::memcpy(slot->addr, addr, 4);
    slot->result = r;
    slot->at_us = plat_usec() | 1;  // 0 marks an empty slot
    return r;
}

// Reading SO_ERROR also clears it, so a second call does not see the same error. The code is
// returned without touching the thread's last error.
int plat_sock_pending_error(PlatSocket s) {
    int err = 0;
    socklen_t len = sizeof err;
    if (getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) != 0) return fail(errno);
    return plat_errno_to_wsa(err);
}

int plat_sock_set_recv_buffer(PlatSocket s, int bytes) { return set_int_opt(s, SOL_SOCKET, SO_RCVBUF, bytes); }

// With a zero linger time, close() also discards data that was not yet sent.
int plat_sock_set_abortive_close(PlatSocket s) {
    linger l{};
    l.l_onoff = 1;
    l.l_linger = 0;
    if (setsockopt(s, SOL_SOCKET, SO_LINGER, &l, sizeof l) != 0) return fail(errno);
    return 0;
}

int plat_sock_local_port(PlatSocket s) {
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (getsockname(s, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return fail(errno);
    return ntohs(sa.sin_port);
}

// The two settings are not undone as a pair: if the second fails, the send size stays changed.
int plat_sock_set_buffers(PlatSocket s, int send_bytes, int recv_bytes) {
    if (set_int_opt(s, SOL_SOCKET, SO_SNDBUF, send_bytes) != 0) return -1;
    return set_int_opt(s, SOL_SOCKET, SO_RCVBUF, recv_bytes);
}

int plat_sock_set_broadcast(PlatSocket s, bool on) { return set_int_opt(s, SOL_SOCKET, SO_BROADCAST, on ? 1 : 0); }

int plat_sock_set_reuseaddr(PlatSocket s, bool on) { return set_int_opt(s, SOL_SOCKET, SO_REUSEADDR, on ? 1 : 0); }

int plat_sock_set_nodelay(PlatSocket s, bool on) { return set_int_opt(s, IPPROTO_TCP, TCP_NODELAY, on ? 1 : 0); }

// Switching off leaves the timings alone. If setting a timing fails, keep-alive itself is already
// on.
int plat_sock_set_keepalive(PlatSocket s, bool on, uint32_t idle_ms, uint32_t interval_ms) {
    if (set_int_opt(s, SOL_SOCKET, SO_KEEPALIVE, on ? 1 : 0) != 0) return -1;
    if (!on) return 0;
    // Rounds up and keeps within 1 to 32767, the range Linux accepts for both timings: 1500 ms
    // gives 1 + 1 = 2, 0 ms gives 1, and 40000000 ms would be 40000 and becomes 32767.
    auto secs = [](uint32_t ms) {
        uint32_t s = ms / 1000 + (ms % 1000 ? 1 : 0);
        return s < 1 ? 1 : s > 32767 ? 32767 : int(s);
    };
    if (set_int_opt(s, IPPROTO_TCP, TCP_KEEPIDLE, secs(idle_ms)) != 0) return -1;
    return set_int_opt(s, IPPROTO_TCP, TCP_KEEPINTVL, secs(interval_ms));
}

int plat_sock_wait_readable(PlatSocket s, uint32_t timeout_ms) { return wait_for(s, POLLIN, timeout_ms); }
int plat_sock_wait_writable(PlatSocket s, uint32_t timeout_ms) { return wait_for(s, POLLOUT, timeout_ms); }

int plat_sock_wait_any(PlatSockPoll* items, size_t n, uint32_t timeout_ms) {
    // fds[i] mirrors items[i]; the second loop relies on the equal order to carry the results
    // back.
    std::vector<pollfd> fds(n);
    for (size_t i = 0; i < n; ++i) {
        fds[i].fd = items[i].s;
        fds[i].events = short((items[i].want_read ? POLLIN : 0) | (items[i].want_write ? POLLOUT : 0));
        // Cleared before the wait, so a failed poll() leaves no flag from an earlier round.
        items[i].readable = items[i].writable = false;
    }
    int ms = timeout_ms > 0x7FFFFFFFu ? 0x7FFFFFFF : int(timeout_ms);
    int r;
    do {
        r = poll(fds.data(), nfds_t(n), ms);
    } while (r < 0 && errno == EINTR);
    if (r < 0) return fail(errno);
    for (size_t i = 0; i < n; ++i) {
        const short ev = fds[i].revents;
        // poll() reports hang-ups and errors even when not asked, so an entry can come back
        // readable without want_read.
        items[i].readable = (ev & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0;
        items[i].writable = (ev & POLLOUT) != 0;
    }
    return r;
}

// May take fewer than len bytes on a stream; the caller must send the rest. Without MSG_NOSIGNAL,
// writing to a closed connection would raise SIGPIPE instead of failing with EPIPE.
long plat_sock_send(PlatSocket s, const void* data, size_t len) {
    ssize_t n;
    do {
        n = send(s, data, len, MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return fail(errno);
    return long(n);
}

long plat_sock_recv(PlatSocket s, void* buf, size_t len) {
    ssize_t n;
    do {
        n = recv(s, buf, len, MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return fail(errno);
    return long(n);
}

long plat_sock_sendto(PlatSocket s, const void* data, size_t len, const uint8_t addr[4], uint16_t port) {
    sockaddr_in sa = make_addr(addr, port);
    ssize_t n;
    do {
        n = sendto(s, data, len, MSG_NOSIGNAL | MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return fail(errno);
    return long(n);
}

long plat_sock_recvfrom(PlatSocket s, void* buf, size_t len, uint8_t addr[4], uint16_t* port) {
    sockaddr_in sa{};
    socklen_t sl = sizeof sa;
    ssize_t n;
    do {
        // MSG_TRUNC returns the datagram's real length, so an oversized one is seen.
        n = recvfrom(s, buf, len, MSG_DONTWAIT | MSG_TRUNC, reinterpret_cast<sockaddr*>(&sa), &sl);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return fail(errno);
    // A 1500-byte datagram read into 512 bytes gives n = 1500 and fails here. buf has then been
    // written, but addr and port have not.
    if (size_t(n) > len) return fail(EMSGSIZE);
    split_addr(sa, addr, port);
    return long(n);
}
