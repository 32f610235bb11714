// Socket interface: registry, UDP and TCP sockets, the poll, the last-error record
// and the ping probes.
#include "gamenet/qu_sif.h"

#include <atomic>
#include <cstring>

#include "base/bytes.h"
#include "base/log.h"
#include "gamenet/qu_core.h"
#include "platform/net.h"

QuNet::~QuNet() = default;

namespace {

// Endpoints hold the address as a number with the first octet in the top byte, while the platform
// calls want the octets in order: 0x7F000001 becomes 127, 0, 0, 1.
void ep_bytes(const QuEndpoint& e, uint8_t out[4]) { bytes::put_u32be(out, e.addr); }

// The platform sockets' datagram bytes (the ping responder's thread counts too).
std::atomic<uint64_t> g_sent_bytes{0}, g_received_bytes{0};

// The QuNet used unless quSifSetNet installs another. Only UDP goes through this interface; the
// TCP code below calls the platform sockets directly. Failures come back as a negative value with
// the system error in *wsa.
class PlatformNet final : public QuNet {
public:
    // Opens and binds a UDP socket and returns its handle, or -1 with *code, *wsa and *op telling
    // which step failed. A recv_buffer of 0 leaves the system's buffer size alone.
    int udp_open(const QuEndpoint& local, int recv_buffer, int* code, int* wsa, const char** op) override {
        PlatSocket s = plat_sock_open(PlatSockKind::datagram);
        if (s == PLAT_INVALID_SOCKET) {
            *code = QU_SIF_SOCKET;
            *wsa = plat_sock_last_error();
            *op = "Socket";
            return -1;
        }
        uint8_t a[4];
        ep_bytes(local, a);
        if (plat_sock_bind_addr(s, a, local.port) != 0) {
            *wsa = plat_sock_last_error();
            *code = *wsa == PLAT_WSAEADDRINUSE ? QU_SIF_ADDR_IN_USE : QU_SIF_BIND;
            *op = "Bind";
            plat_sock_close(s);
            return -1;
        }
        if (recv_buffer > 0 && plat_sock_set_recv_buffer(s, recv_buffer) != 0) {
            *wsa = plat_sock_last_error();
            *code = QU_SIF_SETOPT;
            *op = "SetSockOpt";
            plat_sock_close(s);
            return -1;
        }
        return s;
    }
    void udp_close(int handle) override { plat_sock_close(handle); }
    // Only the port is filled in; the address stays 0. A failed query also gives port 0.
    QuEndpoint udp_local(int handle) override {
        int port = plat_sock_local_port(handle);
        return QuEndpoint{0, uint16_t(port < 0 ? 0 : port)};
    }
    long udp_sendto(int handle, const uint8_t* data, size_t len, const QuEndpoint& to, int* wsa) override {
        uint8_t a[4];
        ep_bytes(to, a);
        long r = plat_sock_sendto(handle, data, len, a, to.port);
        if (r < 0) *wsa = plat_sock_last_error();
        else g_sent_bytes.fetch_add(uint64_t(r), std::memory_order_relaxed);
        return r;
    }
    // Returns the datagram's length, which may be 0. *from is written only on success, so a caller
    // must test for a negative result before using it.
    long udp_recvfrom(int handle, uint8_t* buf, size_t cap, QuEndpoint* from, int* wsa) override {
        uint8_t a[4];
        uint16_t port = 0;
        long r = plat_sock_recvfrom(handle, buf, cap, a, &port);
        if (r < 0) {
            *wsa = plat_sock_last_error();
            return r;
        }
        from->addr = bytes::get_u32be(a);
        from->port = port;
        g_received_bytes.fetch_add(uint64_t(r), std::memory_order_relaxed);
        return r;
    }
};

PlatformNet g_platform_net;
// The net behind all UDP calls here. It lies outside SifState, so quSifInit and quSifExit leave
// the choice as it is.
QuNet* g_net = &g_platform_net;

// State of the socket layer, reset as a whole by quSifInit. The buffer size, no-delay flag and
// connect timeout are read when a socket is opened, so a change affects later sockets only.
struct SifState {
    bool init = false;
    bool polling = false;
    int32_t recv_buffer = 0;
    bool tcp_nodelay = false;
    uint32_t connect_timeout_ms = 180000;
    // Buffers that udp_receive took for a read that found nothing, kept for the next read.
    QWS_SBUF_QUEUE spare{};
    QuSifDatagramHandler dgram = nullptr;
    QuSifTcpHandlers tcp{};
    QWS_SIF_SOCKET* registry = nullptr;
    QWS_SIF_ERROR last{};
};
SifState g_sif;

// State of the ping probes. The slots lie inside the caller's work area, so that memory has to
// stay valid until quSifExitPing.
struct PingState {
    bool init = false;
    int handle = -1;
    QuEndpoint local;
    int32_t tries = 1;
    QuSifPingHandler handler = nullptr;
    int32_t slots = 0;
    QWS_SIF_PING_TARGET* slot = nullptr;
    void* work = nullptr;
    int32_t work_size = 0;
};
PingState g_ping;

// Replaces the single last-error record; nothing is accumulated. The code may be a system error or
// one of the QU_SIF codes, depending on what the caller had at hand.
void record_error(int32_t code, const char* op, int32_t transport, const QuEndpoint& local, const QuEndpoint& peer) {
    QWS_SIF_ERROR& e = g_sif.last;
    std::memset(&e, 0, sizeof e);
    e.code = code;
    // Names longer than 14 characters are cut, leaving the record's terminator.
    size_t n = std::strlen(op);
    std::memcpy(e.op, op, n < 14 ? n : 14);
    e.transport = transport;
    e.local_addr = local.addr;
    e.peer_addr = peer.addr;
    e.local_port = local.port;
    e.peer_port = peer.port;
}

// Appends at the tail, so the registry keeps the order of opening, which is also the order in
// which quSifPoll serves the sockets.
void reg_add(QWS_SIF_SOCKET* s) {
    QuLockGuard lock;
    s->reg_prev = nullptr;
    s->reg_next = nullptr;
    if (g_sif.registry == nullptr) {
        g_sif.registry = s;
    } else {
        QWS_SIF_SOCKET* last = g_sif.registry;
        while (last->reg_next != nullptr) last = last->reg_next;
        last->reg_next = s;
        s->reg_prev = last;
    }
    s->registered = true;
}

// Does nothing for a socket that is not registered, so the several closing paths may each call it
// without unlinking twice.
void reg_remove(QWS_SIF_SOCKET* s) {
    QuLockGuard lock;
    if (!s->registered) return;
    if (s->reg_prev != nullptr) s->reg_prev->reg_next = s->reg_next; else g_sif.registry = s->reg_next;
    if (s->reg_next != nullptr) s->reg_next->reg_prev = s->reg_prev;
    s->reg_next = s->reg_prev = nullptr;
    s->registered = false;
}

// Drops unsent messages and a partly received one. rx_buf points into the chain of rx_msg, so it
// is cleared but not freed on its own.
void release_tcp_queues(QWS_SIF_SOCKET* s) {
    sbufQueueDestroy(&s->send_q, 0);
    if (s->rx_msg != nullptr) sbufFree(s->rx_msg);
    s->rx_msg = nullptr;
    s->rx_buf = nullptr;
    s->rx_in_progress = 0;
    s->rx_header_got = 0;
}

// Closes through the interface that opened the handle: the platform for TCP, g_net for UDP.
// Setting -1 afterwards makes a second call harmless, as 0 counts as a usable handle.
void close_handle(QWS_SIF_SOCKET* s) {
    if (s->handle >= 0) {
        if (s->transport == 1) plat_sock_close(s->handle); else g_net->udp_close(s->handle);
    }
    s->handle = -1;
}

// ---- UDP ----

void udp_receive(QWS_SIF_SOCKET* s) {
    while (s->state == QU_SIF_OPEN) {
        // A buffer is needed before it is known whether a datagram waits. Reusing the one put back
        // by the last empty read spares an allocation and a free on each idle poll.
        QWS_SBUF* b = sbufQueuePop(&g_sif.spare);
        if (b == nullptr) b = sbufAlloc(1372);
        if (b == nullptr) {
            record_error(QU_SIF_NO_BUFFER, "SifRecvServerAUdp", 0, s->local, s->peer);
            // Nothing has been read yet, so a waiting datagram stays with the system and the next
            // poll can try again.
            s->error = QU_SIF_NO_BUFFER;
            return;
        }
        // A buffer may come from the spare queue or fresh from the allocator; either way the read
        // starts at the beginning of its storage with the full capacity.
        b->data = b->start;
        b->len = 0;
        QuEndpoint from;
        int wsa = 0;
        // Read up to the whole slot: an oversize datagram then reaches the transport and
        // is dropped there as malformed instead of failing the read of this socket.
        long r = g_net->udp_recvfrom(s->handle, b->data, size_t(b->capacity), &from, &wsa);
        if (r < 0) {
            if (wsa == PLAT_WSAEWOULDBLOCK) {
                sbufQueueAppend(&g_sif.spare, b);
                return;
            }
            // The pass ends for this socket, but its state stays open, so the next poll reads from
            // it again.
            sbufFree(b);
            s->error = QU_SIF_RECV;
            return;
        }
        b->len = int32_t(r);
        b->src_addr = from.addr;
        b->src_port = from.port;
        b->local_addr = s->local.addr;
        b->local_port = s->local.port;
        // For UDP the buffer's owner is the socket itself; tcp_receive stores the socket's owner
        // there instead. The datagram handler takes the buffer over; without a handler it is freed
        // here.
        b->owner = s;
        if (g_sif.dgram != nullptr) g_sif.dgram(b); else sbufFree(b);
    }
}

// ---- TCP ----

void tcp_fail(QWS_SIF_SOCKET* s, int code) {
    s->error = code;
    record_error(code, "Recv", 1, s->local, s->peer);
    s->state = QU_SIF_FAILED;
    if (g_sif.tcp.error != nullptr) g_sif.tcp.error(s->owner, code);
}

// Moves a TCP socket on through the states that need no incoming data: finishing or failing a
// connect, and completing a requested close or a failure. It does not block, as the wait for
// writability has a timeout of 0.
void tcp_connect_progress(QWS_SIF_SOCKET* s) {
    if (s->state == QU_SIF_CONNECTING) {
        int w = plat_sock_wait_writable(s->handle, 0);
        // A socket can turn writable because its connect failed, so writability alone proves
        // nothing; the pending error has to be 0 as well.
        int err = w >= 0 ? plat_sock_pending_error(s->handle) : -1;
        if (w == 1 && err == 0) {
            s->state = QU_SIF_OPEN;
            if (g_sif.tcp.connected != nullptr) g_sif.tcp.connected(s->owner, 0);
            return;
        }
        // The difference of the two tick values is compared, not the values themselves, which
        // keeps the test right when the tick counter wraps between them.
        bool timed_out = quTickDiff(quClockTicks(), s->connect_start) >= int32_t(s->connect_timeout);
        if (w < 0 || err != 0 || timed_out) {
            record_error(err > 0 ? err : QU_SIF_CONNECT, "ConnectWait", 1, s->local, s->peer);
            close_handle(s);
            s->state = QU_SIF_CLOSED;
            s->error = QU_SIF_CONNECT;
            // The socket leaves the registry before the handler is told, so quSifFind can no
            // longer return it from inside the handler.
            reg_remove(s);
            if (g_sif.tcp.error != nullptr) g_sif.tcp.error(s->owner, QU_SIF_CONNECT);
            release_tcp_queues(s);
        }
        return;
    }
    // A graceful close waits here until quSifFlushTcp has emptied the send queue; CLOSE_NOW below
    // discards what is left in it.
    if (s->state == QU_SIF_CLOSING && s->send_q.count == 0) {
        close_handle(s);
        s->state = QU_SIF_CLOSED;
        reg_remove(s);
        release_tcp_queues(s);
        if (g_sif.tcp.closed != nullptr) g_sif.tcp.closed(s->owner, 0);
    } else if (s->state == QU_SIF_CLOSE_NOW) {
        close_handle(s);
        s->state = QU_SIF_CLOSED;
        reg_remove(s);
        release_tcp_queues(s);
        if (g_sif.tcp.closed != nullptr) g_sif.tcp.closed(s->owner, 0);
    } else if (s->state == QU_SIF_FAILED) {
        close_handle(s);
        s->state = QU_SIF_CLOSED;
        reg_remove(s);
        release_tcp_queues(s);
    }
}

// Reads n bytes into dst; returns bytes read, 0 on would-block, -1 after failing the socket.
long tcp_read(QWS_SIF_SOCKET* s, uint8_t* dst, size_t n) {
    long r = plat_sock_recv(s->handle, dst, n);
    if (r > 0) return r;
    // A read of 0 bytes on a stream means the peer has ended its side, which is not the same as no
    // data being available yet.
    if (r == 0) {
        tcp_fail(s, QU_SIF_PEER_CLOSED);
        return -1;
    }
    if (plat_sock_last_error() == PLAT_WSAEWOULDBLOCK) return 0;
    tcp_fail(s, QU_SIF_RECV);
    return -1;
}

// Rebuilds messages from the byte stream. A frame is a 4-byte header followed by a body padded to
// a multiple of 4. All progress is kept in the socket's rx fields, so the function can return at
// any byte and resume at the next poll.
void tcp_receive(QWS_SIF_SOCKET* s) {
    // A closing socket still reads, so messages that arrive while the send queue drains are
    // delivered.
    while (s->state == QU_SIF_OPEN || s->state == QU_SIF_CLOSING) {
        if (s->rx_in_progress == 0) {
            if (s->rx_header_got < 4) {
                long r = tcp_read(s, s->rx_header + s->rx_header_got, size_t(4 - s->rx_header_got));
                if (r <= 0) return;
                s->rx_header_got += int32_t(r);
                if (s->rx_header_got < 4) return;
            }
            // The length is in bytes 2 and 3 of the header, and its top bit is not part of it:
            // 0x800E gives a body of 14 bytes.
            int32_t len = bytes::get_u16be(s->rx_header + 2) & 0x7FFF;
            // A body shorter than the message header cannot be a frame of the connection layer.
            if (len < 12) {
                tcp_fail(s, QU_SIF_RECV);
                return;
            }
            QWS_SBUF* m = sbufAllocMessage(len - 12);
            if (m == nullptr) {
                // The header stays; the allocation is tried again at the next poll.
                record_error(QU_SIF_NO_BUFFER, "SifRecvServerATcp", 1, s->local, s->peer);
                s->error = QU_SIF_NO_BUFFER;
                return;
            }
            // The allocation was made for the body less 12 bytes; pushing those 12 back in front
            // lets the whole body be read into the chain from its first byte.
            sbufPush(m, 12);
            s->rx_msg = m;
            s->rx_buf = m;
            s->rx_buf_done = 0;
            // The padding has to be taken off the stream too, or the next frame header would be
            // read from the wrong place. A body of 14 bytes means 16 to read.
            s->rx_body_left = (len + 3) & ~3;
            s->rx_in_progress = 1;
        }
        // Fill the chain buffer by buffer; each buffer takes its length rounded up to 4.
        while (s->rx_in_progress != 0) {
            QWS_SBUF* b = s->rx_buf;
            // Padding is read behind the data while b->len stays unchanged: a buffer of 14 bytes
            // receives 16, and its message length is still 14.
            int32_t want = (b->len + 3) & ~3;
            if (want > b->capacity - int32_t(b->data - b->start)) want = b->len;
            if (want > s->rx_body_left) want = s->rx_body_left;
            if (s->rx_buf_done < want) {
                long r = tcp_read(s, b->data + s->rx_buf_done, size_t(want - s->rx_buf_done));
                if (r <= 0) return;
                // Both counters move by what was really read. After a short read the next poll
                // goes on at b->data + rx_buf_done with the same buffer.
                s->rx_buf_done += int32_t(r);
                s->rx_body_left -= int32_t(r);
                if (s->rx_buf_done < want) return;
            }
            // The chain is circular, so a next pointer leading back to rx_msg marks the last
            // buffer.
            if (b->next != s->rx_msg && s->rx_body_left > 0) {
                s->rx_buf = b->next;
                s->rx_buf_done = 0;
                continue;
            }
            // The chain is full: the frame header goes in front and the message goes up.
            QWS_SBUF* m = s->rx_msg;
            // The receive state is cleared before the handler runs. If the handler closes the
            // socket, release_tcp_queues then finds no rx_msg and cannot free the message just
            // handed over.
            s->rx_msg = nullptr;
            s->rx_buf = nullptr;
            s->rx_in_progress = 0;
            s->rx_header_got = 0;
            if (sbufPush(m, 4)) std::memcpy(m->data, s->rx_header, 4);
            m->reliability = 1;
            m->stream = s->rx_header[0];
            m->owner = s->owner;
            if (g_sif.tcp.data != nullptr) g_sif.tcp.data(s->rx_header[0], m); else sbufFree(m);
            break;
        }
    }
}

}  // namespace

QuNet* quSifPlatformNet() { return &g_platform_net; }
// Null restores the platform's sockets. A UDP socket is closed through whatever net is set at that
// moment, so the switch belongs where no UDP socket or ping is open.
void quSifSetNet(QuNet* net) { g_net = net != nullptr ? net : &g_platform_net; }
QuNet* quSifNet() { return g_net; }

// Calling it again while initialised changes nothing. The first call resets the whole state, so
// settings and handlers given before it are lost.
int quSifInit(int* error) {
    if (g_sif.init) return 0;
    g_sif = SifState{};
    sbufQueueCreate(&g_sif.spare, 0);
    g_sif.init = true;
    (void)error;
    return 0;
}

void quSifExit() {
    if (!g_sif.init) return;
    sbufQueueDestroy(&g_sif.spare, 0);
    g_sif.registry = nullptr;
    g_sif.dgram = nullptr;
    g_sif.tcp = QuSifTcpHandlers{};
    g_sif.init = false;
}

bool quSifIsInit() { return g_sif.init; }
void quSifSetRecvBuffer(int32_t bytes) { g_sif.recv_buffer = bytes; }
void quSifSetTcpNoDelay(bool on) { g_sif.tcp_nodelay = on; }
void quSifSetConnectTimeout(uint32_t ms) { g_sif.connect_timeout_ms = ms; }
void quSifSetDatagramHandler(QuSifDatagramHandler handler) { g_sif.dgram = handler; }
void quSifSetTcpHandlers(const QuSifTcpHandlers& handlers) { g_sif.tcp = handlers; }

// Opens a UDP socket in the caller's storage s and registers it for polling. An empty peer makes
// it a shared socket, which quSifFind returns for any peer without a socket of its own. Returns
// null on failure, with the reason in *error.
QWS_SIF_SOCKET* quSifOpenUdp(void* owner, QWS_SIF_SOCKET* s, const QuEndpoint& peer, const QuEndpoint& local,
                             int* error) {
    auto fail = [&](int code) -> QWS_SIF_SOCKET* {
        if (error != nullptr) *error = code;
        return nullptr;
    };
    if (!g_sif.init) return fail(QU_SIF_NOT_INIT);
    if (s == nullptr) return fail(QU_SIF_SOCKET);
    // Whatever s held is wiped without being closed, so s must not be a socket still in use. The
    // handle is then set to -1, because the zero left by the wipe would pass for an open one.
    std::memset(static_cast<void*>(s), 0, sizeof *s);
    s->handle = -1;
    std::memset(&g_sif.last, 0, sizeof g_sif.last);
    int code = 0;
    int wsa = 0;
    const char* op = "Socket";
    int h = g_net->udp_open(local, g_sif.recv_buffer, &code, &wsa, &op);
    if (h < 0) {
        // The record keeps the system's error where there is one, while the caller receives the
        // QU_SIF code.
        record_error(wsa != 0 ? wsa : code, op, 0, local, peer);
        s->error = code;
        return fail(code);
    }
    s->handle = h;
    s->local = local;
    // With port 0 the system picks one. The real number is needed because quSifFind compares local
    // endpoints and received datagrams are stamped with it.
    if (local.port == 0) s->local.port = g_net->udp_local(h).port;
    s->peer = peer;
    s->owner = owner;
    s->transport = 0;
    sbufQueueCreate(&s->send_q, 0);
    s->state = QU_SIF_OPEN;
    reg_add(s);
    return s;
}

int quSifCloseUdp(QWS_SIF_SOCKET* s) {
    if (s == nullptr || s->state != QU_SIF_OPEN) {
        if (s != nullptr) s->error = QU_SIF_NOT_OPEN;
        return -1;
    }
    sbufQueueDestroy(&s->send_q, 0);
    close_handle(s);
    s->state = QU_SIF_CLOSED;
    reg_remove(s);
    return 0;
}

// Takes ownership of the message in every case; it goes to the peer given at opening.
void quSifSendUdp(QWS_SBUF* message, QWS_SIF_SOCKET* s) {
    if (s == nullptr) {
        sbufFree(message);
        return;
    }
    quSifSendUdpTo(message, s, s->peer);
}

// Sends each buffer of the message's chain as a datagram of its own and then frees the message. If
// one send fails, the remaining buffers of that message are not sent.
void quSifSendUdpTo(QWS_SBUF* message, QWS_SIF_SOCKET* s, const QuEndpoint& to) {
    if (message == nullptr) return;
    if (s == nullptr || s->state != QU_SIF_OPEN) {
        sbufFree(message);
        return;
    }
    sbufQueueAppend(&s->send_q, message);
    while (QWS_SBUF* m = sbufQueuePop(&s->send_q)) {
        QWS_SBUF* b = m;
        bool failed = false;
        do {
            int wsa = 0;
            if (g_net->udp_sendto(s->handle, b->data, size_t(b->len), to, &wsa) < 0) {
                record_error(wsa, "Sendto", 0, s->local, to);
                s->error = QU_SIF_SEND;
                failed = true;
                break;
            }
            b = b->next;
        } while (b != m);
        sbufFree(m);
        if (failed) break;
    }
}

long quSifSendRaw(QWS_SIF_SOCKET* s, const uint8_t* data, size_t len) {
    return s == nullptr ? -1 : quSifSendRawTo(s, data, len, s->peer);
}

// Sends the caller's bytes at once, without the queue and without taking ownership. Returns the
// bytes sent or -1.
long quSifSendRawTo(QWS_SIF_SOCKET* s, const uint8_t* data, size_t len, const QuEndpoint& to) {
    if (s == nullptr || s->transport != 0 || s->state != QU_SIF_OPEN) return -1;
    int wsa = 0;
    long r = g_net->udp_sendto(s->handle, data, len, to, &wsa);
    if (r < 0) {
        record_error(wsa, "Sendto", 0, s->local, to);
        s->error = QU_SIF_SEND;
    }
    return r;
}

// An exact match of both endpoints wins, wherever it stands in the registry. Only when the whole
// list has none is a shared UDP socket on the same local endpoint returned, or null.
QWS_SIF_SOCKET* quSifFind(const QuEndpoint& local, const QuEndpoint& peer) {
    QuLockGuard lock;
    QWS_SIF_SOCKET* shared = nullptr;
    for (QWS_SIF_SOCKET* s = g_sif.registry; s != nullptr; s = s->reg_next) {
        if (s->local == local && s->peer == peer) return s;
        if (s->local == local && s->transport == 0 && s->peer == QuEndpoint{}) shared = s;
    }
    return shared;
}

bool quSifShared(const QWS_SIF_SOCKET* s) { return s != nullptr && s->transport == 0 && s->peer == QuEndpoint{}; }

long quSifSendTo(const uint8_t* data, size_t len, const QuEndpoint& peer, const QuEndpoint& local) {
    QWS_SIF_SOCKET* s = quSifFind(local, peer);
    if (s == nullptr || s->transport != 0 || s->state != QU_SIF_OPEN) return -1;
    int wsa = 0;
    long r = g_net->udp_sendto(s->handle, data, len, peer, &wsa);
    if (r < 0) record_error(wsa, "Sendto", 0, local, peer);
    return r;
}

// Starts a non-blocking connect and returns with the socket still connecting. The outcome arrives
// later from quSifPoll, through the connected or the error handler. Failures before that point
// return null and call no handler.
QWS_SIF_SOCKET* quSifOpenTcp(void* owner, QWS_SIF_SOCKET* s, const QuEndpoint& peer, const QuEndpoint& local,
                             int* error) {
    auto fail = [&](int code) -> QWS_SIF_SOCKET* {
        if (s != nullptr) s->error = code;
        if (error != nullptr) *error = code;
        return nullptr;
    };
    if (!g_sif.init) return fail(QU_SIF_NOT_INIT);
    if (s == nullptr) return fail(QU_SIF_QUEUE);
    std::memset(static_cast<void*>(s), 0, sizeof *s);
    s->handle = -1;
    std::memset(&g_sif.last, 0, sizeof g_sif.last);
    s->transport = 1;
    s->local = local;
    s->peer = peer;
    s->owner = owner;
    PlatSocket h = plat_sock_open(PlatSockKind::stream);
    if (h == PLAT_INVALID_SOCKET) {
        record_error(plat_sock_last_error(), "Socket", 1, local, peer);
        return fail(QU_SIF_SOCKET);
    }
    s->handle = h;
    if (g_sif.recv_buffer > 0 && plat_sock_set_recv_buffer(h, g_sif.recv_buffer) != 0) {
        record_error(plat_sock_last_error(), "SetSockOpt", 1, local, peer);
        close_handle(s);
        return fail(QU_SIF_SETOPT);
    }
    if (g_sif.tcp_nodelay && plat_sock_set_nodelay(h, true) != 0) {
        record_error(plat_sock_last_error(), "SetSockOpt", 1, local, peer);
        close_handle(s);
        return fail(QU_SIF_SETOPT);
    }
    // With neither address nor port given, the bind is left out and the system chooses both when
    // connecting.
    if (local.addr != 0 || local.port != 0) {
        uint8_t la[4];
        ep_bytes(local, la);
        if (plat_sock_bind_addr(h, la, local.port) != 0) {
            record_error(plat_sock_last_error(), "Bind", 1, local, peer);
            close_handle(s);
            return fail(QU_SIF_BIND);
        }
    }
    uint8_t a[4];
    ep_bytes(peer, a);
    if (plat_sock_connect_start(h, a, peer.port) < 0) {
        record_error(plat_sock_last_error(), "ConnectRequest", 1, local, peer);
        close_handle(s);
        return fail(QU_SIF_CONNECT);
    }
    sbufQueueCreate(&s->send_q, 0);
    s->state = QU_SIF_CONNECTING;
    s->connect_start = quClockTicks();
    s->connect_timeout = quMsToTicks(g_sif.connect_timeout_ms);
    reg_add(s);
    return s;
}

// Only queues the message, so it may be called while the connect is still under way; the bytes
// leave in quSifFlushTcp. The message is owned here from now on and is freed if the socket is not
// TCP.
void quSifQueueTcp(QWS_SBUF* message, QWS_SIF_SOCKET* s) {
    if (message == nullptr) return;
    if (s == nullptr || s->transport != 1) {
        sbufFree(message);
        return;
    }
    sbufQueueAppend(&s->send_q, message);
}

// Sends queued messages in order until the queue is empty or the system takes no more. The message
// being sent stays at the head of the queue, so a later flush continues where this one stopped.
void quSifFlushTcp(QWS_SIF_SOCKET* s) {
    if (s == nullptr || s->transport != 1 || (s->state != QU_SIF_OPEN && s->state != QU_SIF_CLOSING)) return;
    while (QWS_SBUF* m = sbufQueuePeek(&s->send_q)) {
        // Send buffer by buffer; fully sent buffers leave the message as they go.
        for (;;) {
            QWS_SBUF* b = m;
            long r = b->len > 0 ? plat_sock_send(s->handle, b->data, size_t(b->len)) : 0;
            if (r < 0) {
                if (plat_sock_last_error() == PLAT_WSAEWOULDBLOCK) return;
                record_error(plat_sock_last_error(), "Send", 1, s->local, s->peer);
                s->error = QU_SIF_SEND;
                sbufQueueRemove(&s->send_q, m);
                sbufFree(m);
                return;
            }
            // The sent bytes are cut from the buffer and from the queue's byte count. If 60 of 100
            // bytes went out, 40 remain and the next flush begins with the 61st.
            sbufPull(b, int32_t(r));
            sbufQueueAdjustBytes(&s->send_q, -int32_t(r));
            if (b->len > 0) return;  // the rest waits for the next flush
            if (b->next == b) break;
            // The queue holds a message by its first buffer. To free that buffer, the message is
            // taken off the queue and the rest of the chain is put back at the front, which keeps
            // the order of messages.
            QWS_SBUF* rest = b->next;
            sbufQueueRemove(&s->send_q, m);
            sbufFreeOne(b);
            sbufQueuePushFront(&s->send_q, rest);
            m = rest;
        }
        sbufQueueRemove(&s->send_q, m);
        sbufFree(m);
    }
}

// Only changes the state; tcp_connect_progress does the closing in a later poll and then calls the
// closed handler. A graceful request can still be turned into an immediate one.
void quSifRequestClose(QWS_SIF_SOCKET* s, bool now) {
    if (s == nullptr || s->transport != 1) return;
    if (s->state == QU_SIF_OPEN || s->state == QU_SIF_CONNECTING || s->state == QU_SIF_CLOSING)
        s->state = now ? QU_SIF_CLOSE_NOW : QU_SIF_CLOSING;
}

// Closes at once, dropping unsent data, and calls no handler. If the abortive option cannot be
// set, the socket is closed all the same and -1 is returned.
int quSifCloseTcp(QWS_SIF_SOCKET* s) {
    if (s == nullptr || s->transport != 1) return -1;
    int result = 0;
    if (s->handle >= 0 && plat_sock_set_abortive_close(s->handle) != 0) {
        record_error(plat_sock_last_error(), "SetSockOpt", 1, s->local, s->peer);
        s->error = QU_SIF_SETOPT;
        result = -1;
    }
    close_handle(s);
    s->state = QU_SIF_CLOSED;
    reg_remove(s);
    release_tcp_queues(s);
    return result;
}

// Counts UDP payload bytes that passed through PlatformNet; TCP traffic and that of a substituted
// net are not included. Either pointer may be null.
void quSifTraffic(uint64_t* sent, uint64_t* received) {
    if (sent) *sent = g_sent_bytes.load(std::memory_order_relaxed);
    if (received) *received = g_received_bytes.load(std::memory_order_relaxed);
}

void quSifGetLastError(QWS_SIF_ERROR* out) {
    if (out != nullptr) *out = g_sif.last;
}

// ---- ping ----

namespace {

// Ends a probe that got no answer: result 1 when the tries ran out, 0 when a repeat could not be
// sent. The handler sees a round-trip time of 0 and no data.
void ping_finish(QWS_SIF_PING_TARGET* t, int result) {
    quTmrMngStop(&t->timer);
    t->state = 2;
    t->result = uint8_t(result);
    if (g_ping.handler != nullptr) g_ping.handler(t, result, 0, 0, nullptr);
}

// Timer callback that repeats an unanswered probe. The count starts at 0 with the first probe, so
// a setting of 2 gives the first probe and two repeats, and the next expiry ends it with result 1.
// quSifSendPing restarts the timer for each repeat.
void ping_try_expired(void* user) {
    auto* t = static_cast<QWS_SIF_PING_TARGET*>(user);
    if (t->state != 1) return;
    if (t->tries < g_ping.tries) {
        t->tries++;
        if (quSifSendPing(t) == 0) return;
        ping_finish(t, 0);
        return;
    }
    ping_finish(t, 1);
}

// Reads all waiting replies. A reply has the probe id, the echoed send tick, a data length, a
// status and two more bytes, 12 in all, followed by the data.
void ping_receive() {
    if (!g_ping.init) return;
    uint8_t buf[QU_SIF_PING_REPLY_BYTES];
    for (;;) {
        QuEndpoint from;
        int wsa = 0;
        long r = g_net->udp_recvfrom(g_ping.handle, buf, sizeof buf, &from, &wsa);
        if (r < 0) {
            if (wsa == PLAT_WSAEWOULDBLOCK) return;
            continue;  // a failed read (an oversize reply, an ICMP report) is skipped
        }
        if (r < 12) continue;
        uint32_t id = bytes::get_u32be(buf);
        uint32_t sent = bytes::get_u32be(buf + 4);
        uint8_t n = buf[8];
        uint8_t status = buf[9];
        // The length byte comes from the network, so it is checked against the bytes received
        // before anything is copied: a length of 20 needs a reply of at least 32 bytes.
        if (status > 1 || 12 + long(n) > r) continue;
        for (int i = 0; i < g_ping.slots; ++i) {
            QWS_SIF_PING_TARGET* t = &g_ping.slot[i];
            if (t->in_use == 0 || !(t->target == from)) continue;
            // The id must match and the slot must still be waiting, so a second reply to the same
            // probe is ignored.
            if (t->probe_id != id || t->state != 1) continue;
            quTmrMngStop(&t->timer);
            t->state = 2;
            t->reply_len = uint16_t(12 + n);
            std::memcpy(t->reply, buf, t->reply_len);
            // The send tick travels in the probe and comes back, so a late reply to an earlier try
            // is measured from its own sending. Unsigned subtraction stays right when the counter
            // wraps.
            t->rtt = quClockTicks() - sent;
            t->result = status == 0 ? 3 : 2;
            if (g_ping.handler != nullptr) g_ping.handler(t, t->result, t->rtt, n, t->reply + 12);
            break;
        }
    }
}

}  // namespace

// Opens the ping's own UDP socket and lays the slots out in the caller's work area. Wrong use
// returns a QU_SIF code; a socket that cannot be opened returns -1 and leaves the details in the
// error record.
int quSifInitPing(const QWS_SIF_PING_CONFIG* cfg) {
    if (!g_sif.init) return QU_SIF_NOT_INIT;
    if (g_ping.init) return QU_SIF_PING_ALREADY;
    // The needed size is computed in 64 bits, so a large slot count cannot overflow and pass the
    // check.
    if (cfg == nullptr || cfg->work == nullptr || cfg->slots <= 0 ||
        int64_t(cfg->work_size) < QU_SIF_PING_HEAD_BYTES + int64_t(QU_SIF_PING_SLOT_BYTES) * cfg->slots)
        return QU_SIF_PING_AREA;
    int code = 0;
    int wsa = 0;
    const char* op = "quSifInitPing";
    int h = g_net->udp_open(cfg->local, 0, &code, &wsa, &op);
    if (h < 0 && code == QU_SIF_ADDR_IN_USE && cfg->local.port != 0) {
        // Another program on this address holds the ping's port (cabinets sharing a host):
        // the answers come back to whichever port the probes leave from, so any free one
        // serves. Without this the ping never starts while the other program runs.
        static std::atomic<bool> said{false};
        if (!said.exchange(true))
            log_print(13, "gamenet: the ping's port %u is in use on this address; pinging from a free port\n",
                      unsigned(cfg->local.port));
        // The first failure is cleared so that, if the second attempt fails too, the record
        // describes that one.
        code = 0;
        wsa = 0;
        op = "quSifInitPing";
        h = g_net->udp_open(QuEndpoint{cfg->local.addr, 0}, 0, &code, &wsa, &op);
    }
    if (h < 0) {
        record_error(wsa != 0 ? wsa : code, op, 0, cfg->local, QuEndpoint{});
        return -1;
    }
    std::memset(cfg->work, 0, size_t(cfg->work_size));
    g_ping = PingState{};
    g_ping.init = true;
    g_ping.handle = h;
    g_ping.local = cfg->local;
    g_ping.tries = cfg->tries > 0 ? cfg->tries : 1;
    g_ping.handler = cfg->handler;
    g_ping.slots = cfg->slots;
    g_ping.work = cfg->work;
    g_ping.work_size = cfg->work_size;
    // The slots begin at the next multiple of 8 inside the area: a work address ending in 0x03
    // gives a first slot ending in 0x08.
    uintptr_t base = (reinterpret_cast<uintptr_t>(cfg->work) + 7) & ~uintptr_t(7);
    g_ping.slot = reinterpret_cast<QWS_SIF_PING_TARGET*>(base);
    return 0;
}

void quSifExitPing() {
    if (!g_ping.init) return;
    for (int i = 0; i < g_ping.slots; ++i) {
        // The timers lie inside the slots, so they are deleted before the work area is wiped.
        if (g_ping.slot[i].in_use != 0) quTmrMngDelete(&g_ping.slot[i].timer);
    }
    g_net->udp_close(g_ping.handle);
    std::memset(g_ping.work, 0, size_t(g_ping.work_size));
    g_ping = PingState{};
}

// Takes the first free slot for the target; nothing is sent before quSifStartPing. A target met
// before a free slot is refused as a duplicate. A negative timeout counts as 0.
QWS_SIF_PING_TARGET* quSifSetPingTarget(const QuEndpoint& target, int32_t timeout_ms, uint32_t probe_id, int* error) {
    auto fail = [&](int code) -> QWS_SIF_PING_TARGET* {
        if (error != nullptr) *error = code;
        record_error(code, "quSifSetPingTarget", 0, g_ping.local, target);
        return nullptr;
    };
    if (!g_ping.init) return fail(QU_SIF_PING_NOINIT);
    for (int i = 0; i < g_ping.slots; ++i) {
        QWS_SIF_PING_TARGET* t = &g_ping.slot[i];
        if (t->in_use == 0) {
            std::memset(static_cast<void*>(t), 0, sizeof *t);
            t->in_use = 1;
            t->target = target;
            t->timeout = quMsToTicks(uint32_t(timeout_ms > 0 ? timeout_ms : 0));
            t->probe_id = probe_id;
            quTmrMngCreate(&t->timer, ping_try_expired, t);
            return t;
        }
        if (t->target == target) return fail(QU_SIF_PING_DUP);
    }
    return fail(QU_SIF_PING_FULL);
}

// Sends one probe, the id and the current tick, and starts the slot's timer. It leaves the slot's
// state alone; quSifStartPing sets that. On a failed send the timer is not started.
int quSifSendPing(QWS_SIF_PING_TARGET* t) {
    if (!g_ping.init || t == nullptr) return -1;
    uint8_t probe[8];
    bytes::put_u32be(probe, t->probe_id);
    bytes::put_u32be(probe + 4, quClockTicks());
    int wsa = 0;
    if (g_net->udp_sendto(g_ping.handle, probe, sizeof probe, t->target, &wsa) < 0) {
        record_error(wsa, "quSifSendPing", 0, g_ping.local, t->target);
        return -1;
    }
    quTmrMngStart(&t->timer, int32_t(t->timeout));
    return 0;
}

// Starts a round for every target not already waiting for an answer and returns how many probes
// left. State 3 marks a target whose first probe could not be sent.
int quSifStartPing() {
    if (!g_ping.init) return -1;
    int sent = 0;
    for (int i = 0; i < g_ping.slots; ++i) {
        QWS_SIF_PING_TARGET* t = &g_ping.slot[i];
        if (t->in_use == 0 || t->state == 1) continue;
        t->tries = 0;
        t->rtt = 0;
        t->result = 0;
        if (quSifSendPing(t) == 0) {
            t->state = 1;
            ++sent;
        } else {
            t->state = 3;
        }
    }
    return sent;
}

// Ends the round but keeps targets and earlier results. Replies still on their way are ignored,
// because ping_receive accepts only slots in state 1.
int quSifStopPing() {
    if (!g_ping.init) return -1;
    for (int i = 0; i < g_ping.slots; ++i) {
        QWS_SIF_PING_TARGET* t = &g_ping.slot[i];
        if (t->in_use == 0) continue;
        if (t->state == 1) quTmrMngStop(&t->timer);
        t->state = 0;
    }
    return 0;
}

int quSifGetPingResult(QWS_SIF_PING_TARGET* t, int* result, uint32_t* rtt) {
    bool known = false;
    // The pointer is compared with the slot addresses before it is read, so an outdated one yields
    // -1 and not a stray read.
    for (int i = 0; g_ping.init && i < g_ping.slots; ++i) known = known || (&g_ping.slot[i] == t && t->in_use != 0);
    if (!known) {
        record_error(QU_SIF_PING_NOTARGET, "quSifGetPingResult", 0, g_ping.local, QuEndpoint{});
        return -1;
    }
    if (result != nullptr) *result = t->result;
    // A time is given only for an answered probe, results 2 and 3; otherwise it is 0.
    if (rtt != nullptr) *rtt = ((t->result == 2 || t->result == 3) && t->state != 1) ? t->rtt : 0;
    return 0;
}

// One pass over all sockets, then the ping replies. Handlers run inside it, and the polling flag
// turns a nested call from one of them into a no-op.
void quSifPoll() {
    if (!g_sif.init || g_sif.polling) return;
    g_sif.polling = true;
    QWS_SIF_SOCKET* s = g_sif.registry;
    while (s != nullptr) {
        QWS_SIF_SOCKET* next = s->reg_next;  // a handler may close this socket
        if (s->transport == 1) {
            tcp_connect_progress(s);
            // The first progress step may have closed and unregistered the socket. The second,
            // after receiving, lets a socket that failed while reading be cleaned up in the same
            // poll.
            if (s->registered) {
                tcp_receive(s);
                if (s->registered) tcp_connect_progress(s);
            }
        } else {
            udp_receive(s);
        }
        s = next;
    }
    ping_receive();
    g_sif.polling = false;
}
