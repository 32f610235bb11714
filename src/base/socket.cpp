/*
 * Wraps platform sockets and mutexes in heap holders, where a null holder means "not open". On
 * these sit a UDP socket that never waits, TCP connections shared by reference count, and a
 * listener with a fixed number of slots. A listener needs socket_listener_init first, then a
 * listen, then repeated accept and service calls: accept pairs each connection with a work object
 * from the factory, and service steps it. Closing a connection's socket leaves its reference in
 * the slot until the next accept clears it. The mutex in a reference guards only its count, not
 * the socket.
 */
#include "base/socket.h"

#include <cctype>
#include <new>

#include "platform/clock.h"
#include "platform/sync.h"

namespace {

// Both limits are process-wide and read at the time of use, so a change also affects a send
// already under way.
uint32_t g_connect_timeout_ms = 5000;
uint32_t g_send_stall_ms = 10000;

// On null the caller still owns s and must close it.
SocketHolder* holder_new(PlatSocket s) {
    auto* h = new (std::nothrow) SocketHolder;
    if (h) h->fd = s;
    return h;
}

// Clears the caller's pointer, so closing twice is harmless and returns 0 the second time.
int holder_close(SocketHolder*& h) {
    if (!h) return 0;
    int r = plat_sock_valid(h->fd) ? plat_sock_close(h->fd) : 0;
    delete h;
    h = nullptr;
    return r;
}

bool holder_open(const SocketHolder* h) { return h && plat_sock_valid(h->fd); }

}  // namespace

// ---- mutex holders ----

MutexHolder* mutex_holder_new() {
    auto* h = new (std::nothrow) MutexHolder;
    if (!h) return nullptr;
    h->mutex = plat_mutex_create();
    if (!h->mutex) {
        delete h;
        return nullptr;
    }
    return h;
}

void mutex_holder_close(MutexHolder*& holder) {
    if (!holder) return;
    plat_mutex_destroy(holder->mutex);
    delete holder;
    holder = nullptr;
}

// A null holder gives a guard that locks nothing.
MutexLock::MutexLock(MutexHolder* h) : holder(h) {
    if (holder) plat_mutex_lock(holder->mutex, PLAT_INFINITE);
}

MutexLock::~MutexLock() { mutex_unlock(*this); }

void mutex_unlock(MutexLock& lock) {
    if (!lock.holder) return;
    plat_mutex_unlock(lock.holder->mutex);
    // Clearing the holder keeps the destructor from unlocking again after an early unlock.
    lock.holder = nullptr;
}

// ---- addresses and options ----

void socket_set_timeouts(uint32_t connect_ms, uint32_t send_stall_ms) {
    g_connect_timeout_ms = connect_ms;
    g_send_stall_ms = send_stall_ms;
}

void ipv4_parse(uint8_t out[4], const char* text) {
    for (int i = 0; i < 4; ++i) out[i] = 0;
    if (!text) return;
    const char* p = text;
    for (int g = 0; g < 4; ++g) {
        while (*p && !std::isdigit(static_cast<unsigned char>(*p))) ++p;
        if (!*p) break;
        unsigned v = 0;
        // Only the value modulo 256 matters, so long digit runs cannot overflow it.
        while (std::isdigit(static_cast<unsigned char>(*p))) v = (v * 10 + unsigned(*p++ - '0')) & 0xFF;
        out[g] = uint8_t(v);
    }
}

bool ipv4_parse_strict(const char* text, uint32_t* out) {
    if (!text) return false;
    uint32_t v = 0;
    const char* p = text;
    for (int i = 0; i < 4; ++i) {
        if (*p < '0' || *p > '9') return false;
        uint32_t part = 0;
        int digits = 0;
        while (*p >= '0' && *p <= '9') {
            part = part * 10 + uint32_t(*p - '0');
            // Testing after each digit stops a long run before part can overflow.
            if (++digits > 3 || part > 255) return false;
            ++p;
        }
        v = (v << 8) | part;
        if (i < 3) {
            if (*p != '.') return false;
            ++p;
        }
    }
    if (*p != '\0') return false;
    *out = v;
    return true;
}

void socket_set_options(PlatSocket s) {
    plat_sock_set_buffers(s, SOCKET_BUFFER_BYTES, SOCKET_BUFFER_BYTES);
    plat_sock_set_keepalive(s, true, SOCKET_KEEPALIVE_IDLE_MS, SOCKET_KEEPALIVE_INTERVAL_MS);
}

// ---- UDP ----

int udp_open(UdpSocket& u, uint16_t port) {
    // Any earlier socket is closed first, so a failed open leaves u closed.
    udp_close(u);
    PlatSocket s = plat_sock_open(PlatSockKind::datagram);
    if (!plat_sock_valid(s)) return -1;
    if (plat_sock_set_broadcast(s, true) != 0 || plat_sock_bind_any(s, port) != 0) {
        plat_sock_close(s);
        return -1;
    }
    u.sock = holder_new(s);
    if (!u.sock) {
        plat_sock_close(s);
        return -1;
    }
    return 0;
}

int udp_close(UdpSocket& u) {
    holder_close(u.sock);
    return 0;
}

int udp_port(const UdpSocket& u) { return holder_open(u.sock) ? plat_sock_local_port(u.sock->fd) : -1; }

long udp_send_probe(uint16_t port, UdpSocket& u, const uint8_t data[UDP_PROBE_BYTES], const uint8_t addr[4]) {
    if (!holder_open(u.sock)) return 0;
    // A probe that cannot go out at once is dropped with 0, not queued.
    if (plat_sock_wait_writable(u.sock->fd, 0) != 1) return 0;
    long n = plat_sock_sendto(u.sock->fd, data, UDP_PROBE_BYTES, addr, port);
    return n < 0 ? -1 : n;
}

// Returns 0 when nothing waits and also for an empty datagram; addr and port are written only when
// bytes arrived. An error leaves the socket open, unlike in tcp_recv.
long udp_recv(UdpSocket& u, uint8_t buf[UDP_RECV_BYTES], uint8_t addr[4], uint16_t* port) {
    if (!holder_open(u.sock)) return 0;
    if (plat_sock_wait_readable(u.sock->fd, 0) != 1) return 0;
    uint8_t from[4];
    uint16_t from_port = 0;
    long n = plat_sock_recvfrom(u.sock->fd, buf, UDP_RECV_BYTES, from, &from_port);
    if (n < 0 && plat_sock_last_error() == PLAT_WSAEWOULDBLOCK) return 0;
    if (n > 0) {
        if (addr)
            for (int i = 0; i < 4; ++i) addr[i] = from[i];
        if (port) *port = from_port;
    }
    return n;
}

// ---- references ----

SocketRef* socket_ref_new(SocketRef** out) {
    auto* r = new (std::nothrow) SocketRef;
    if (r) {
        // The first count belongs to the caller.
        r->refs = 1;
        r->mutex = mutex_holder_new();
    }
    if (out) *out = r;
    return r;
}

// Takes over the accepted socket on every path, closing it when the reference or its holder cannot
// be made. The returned reference may therefore have no open socket.
SocketRef* socket_ref_from_accepted(SocketRef** out, PlatSocket accepted) {
    SocketRef* r = socket_ref_new(out);
    if (!r) {
        if (plat_sock_valid(accepted)) plat_sock_close(accepted);
        return nullptr;
    }
    r->accepted = 1;
    if (plat_sock_valid(accepted)) {
        socket_set_options(accepted);
        r->sock = holder_new(accepted);
        if (!r->sock) plat_sock_close(accepted);
    }
    return r;
}

// The caller must already hold a count, otherwise the reference could be freed before the lock is
// taken.
void socket_ref_retain(SocketRef* ref) {
    if (!ref) return;
    MutexLock lock(ref->mutex);
    ++ref->refs;
}

void socket_ref_release(SocketRef** slot) {
    if (!slot || !*slot) return;
    SocketRef* r = *slot;
    *slot = nullptr;
    int left;
    {
        // The inner scope ends the lock before the mutex is destroyed below. The count is copied
        // out so that only the release that reaches zero frees the reference.
        MutexLock lock(r->mutex);
        left = --r->refs;
    }
    if (left > 0) return;
    holder_close(r->sock);
    mutex_holder_close(r->mutex);
    delete r;
}

bool socket_ref_open(const SocketRef* ref) { return ref && holder_open(ref->sock); }

// ---- TCP ----

int tcp_connect(SocketRef& ref, const uint8_t addr[4], uint16_t port) {
    // Only the socket is replaced; the reference and its count stay, so other holders see the new
    // connection.
    holder_close(ref.sock);
    PlatSocket s = plat_sock_open(PlatSockKind::stream);
    if (!plat_sock_valid(s)) return -1;
    socket_set_options(s);
    if (plat_sock_connect(s, addr, port, g_connect_timeout_ms) != 0) {
        plat_sock_close(s);
        return -1;
    }
    ref.sock = holder_new(s);
    if (!ref.sock) {
        plat_sock_close(s);
        return -1;
    }
    return 0;
}

long tcp_recv(SocketRef& ref, void* buf, size_t size) {
    if (!holder_open(ref.sock)) return 0;
    if (plat_sock_wait_readable(ref.sock->fd, 0) != 1) return 0;
    long n = plat_sock_recv(ref.sock->fd, buf, size);
    if (n > 0) return n;
    // Readiness without data (a spurious wake) is "nothing waits", not a failure.
    if (n < 0 && plat_sock_last_error() == PLAT_WSAEWOULDBLOCK) return 0;
    // An orderly close by the peer also returns 0, like "nothing waits"; socket_ref_open tells the
    // two apart, since the socket is closed here.
    holder_close(ref.sock);
    return n;
}

// Sends everything or returns -1. A failure may come after part of the data has gone out, and the
// socket is left open for the caller to close.
long tcp_send_all(SocketRef& ref, size_t length, const void* data) {
    if (!holder_open(ref.sock) || length == 0) return 0;
    const auto* bytes = static_cast<const uint8_t*>(data);
    size_t sent = 0;
    uint64_t last_progress = plat_usec();
    while (sent < length) {
        // Wait for room instead of spinning; give up when nothing moved for the stall
        // time-out (a peer that stopped reading must not hold the caller for ever).
        uint64_t idle_ms = (plat_usec() - last_progress) / 1000;
        // The limit counts from the last progress, not from the start: after 4000 idle ms of
        // 10000, the wait below is at most 6000. A limit of 0 fails any non-empty send at once.
        if (idle_ms >= g_send_stall_ms) return -1;
        int w = plat_sock_wait_writable(ref.sock->fd, uint32_t(g_send_stall_ms - idle_ms));
        if (w < 0) return -1;
        if (w == 0) continue;
        long n = plat_sock_send(ref.sock->fd, bytes + sent, length - sent);
        if (n < 0) {
            if (plat_sock_last_error() == PLAT_WSAEWOULDBLOCK) continue;
            return -1;
        }
        if (n > 0) {
            sent += size_t(n);
            last_progress = plat_usec();
        }
    }
    return long(sent);
}

int tcp_close(SocketRef& ref) { return holder_close(ref.sock); }

// ---- listener ----

prj::SocketListener::SocketWorkIf::~SocketWorkIf() = default;

// Overwrites the pointers without releasing them, so it is for a fresh listener, not one in use.
void socket_listener_init(prj::SocketListener& l) {
    l.listen_sock = nullptr;
    for (int i = 0; i < prj::SocketListener::kSlots; ++i) {
        l.slots[i] = nullptr;
        l.works[i] = nullptr;
    }
    l.factory = nullptr;
    l.factory_ctx = nullptr;
}

void socket_listener_listen(uint16_t port, prj::SocketListener& l) {
    // Listening again also drops all current connections. Failures are not reported;
    // socket_listener_port then returns -1.
    socket_listener_close(l);
    PlatSocket s = plat_sock_open(PlatSockKind::stream);
    if (!plat_sock_valid(s)) return;
    // A restarted server must be able to bind again while old connections linger.
    plat_sock_set_reuseaddr(s, true);
    if (plat_sock_bind_any(s, port) != 0 || plat_sock_listen(s, prj::SocketListener::kBacklog) != 0) {
        plat_sock_close(s);
        return;
    }
    l.listen_sock = holder_new(s);
    if (!l.listen_sock) plat_sock_close(s);
}

int socket_listener_port(const prj::SocketListener& l) {
    return holder_open(l.listen_sock) ? plat_sock_local_port(l.listen_sock->fd) : -1;
}

void socket_listener_close(prj::SocketListener& l) {
    holder_close(l.listen_sock);
    for (int i = 0; i < prj::SocketListener::kSlots; ++i) {
        // A work object holds its own count, so dropping the slot's count first does not free the
        // reference before the work is deleted. The factory is kept for a later listen.
        socket_ref_release(&l.slots[i]);
        delete l.works[i];
        l.works[i] = nullptr;
    }
}

void socket_listener_accept(prj::SocketListener& l) {
    if (!holder_open(l.listen_sock)) return;
    // Closed connections are cleared first so that their slots are free for the accepts below.
    for (int i = 0; i < prj::SocketListener::kSlots; ++i) {
        if (l.slots[i] && !socket_ref_open(l.slots[i])) {
            socket_ref_release(&l.slots[i]);
            delete l.works[i];
            l.works[i] = nullptr;
        }
    }
    if (plat_sock_wait_readable(l.listen_sock->fd, 0) != 1) return;
    // The cap keeps a rush of connections from holding up the caller; the rest wait for the next
    // step.
    for (int n = 0; n < prj::SocketListener::kAcceptsPerStep; ++n) {
        PlatSocket c = plat_sock_accept(l.listen_sock->fd, nullptr, nullptr);
        int slot = -1;
        for (int i = 0; i < prj::SocketListener::kSlots; ++i) {
            if (!l.slots[i]) {
                slot = i;
                break;
            }
        }
        if (slot < 0) {
            // With all slots taken, the connection is accepted and closed at once instead of being
            // left in the backlog.
            if (plat_sock_valid(c)) plat_sock_close(c);
        } else if (socket_ref_from_accepted(&l.slots[slot], c)) {
            if (l.factory) {
                // The work's count is taken before the factory runs, so the work can release it at
                // any time without touching the slot's own.
                socket_ref_retain(l.slots[slot]);
                l.works[slot] = l.factory(l.slots[slot], l.factory_ctx);
                // No work object: it will not release the count taken for it.
                if (!l.works[slot]) {
                    // Releasing clears the pointer it is given, so a copy is passed and the slot
                    // keeps its reference.
                    SocketRef* extra = l.slots[slot];
                    socket_ref_release(&extra);
                }
            }
        }
        if (plat_sock_wait_readable(l.listen_sock->fd, 0) != 1) break;
    }
}

void socket_listener_service(prj::SocketListener& l, void* arg) {
    for (int i = 0; i < prj::SocketListener::kSlots; ++i)
        if (socket_ref_open(l.slots[i]) && l.works[i]) l.works[i]->step(&l.slots[i], arg);
}

// Clients are served one after another, and each may wait up to the stall limit. With three open
// and one stalled, it returns 2 and sets out_clients to 3.
int socket_listener_broadcast(size_t length, prj::SocketListener& l, const void* data, int* out_clients) {
    int clients = 0;
    int full = 0;
    for (int i = 0; i < prj::SocketListener::kSlots; ++i) {
        if (!socket_ref_open(l.slots[i])) continue;
        ++clients;
        if (tcp_send_all(*l.slots[i], length, data) == long(length)) ++full;
    }
    if (out_clients) *out_clients = clients;
    return full;
}
