// Socket interface of the game-network library: non-blocking UDP sockets (one per
// association, bound to its local endpoint and aimed at one peer), non-blocking TCP
// connections carrying the connection layer's frames, a registry keyed by address
// pair, one poll that reads every socket, the last-error record and the ping probes.
// Datagrams go through a replaceable network (the platform's sockets by default; the
// tests and benchmarks put an in-memory network with a virtual clock in its place).
#pragma once
#include <cstddef>
#include <cstdint>

#include "gamenet/qu_timer.h"
#include "gamenet/sbuf.h"

// IPv4 endpoint; address as a number (a.b.c.d = a << 24 | ...), port as a number.
struct QuEndpoint {
    uint32_t addr = 0;
    uint16_t port = 0;
};
inline bool operator==(const QuEndpoint& a, const QuEndpoint& b) { return a.addr == b.addr && a.port == b.port; }
inline QuEndpoint qu_endpoint(uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint16_t port) {
    return QuEndpoint{(uint32_t(a) << 24) | (uint32_t(b) << 16) | (uint32_t(c) << 8) | d, port};
}

enum : int {
    QU_SIF_PING_DUP = -879,
    QU_SIF_PING_NOTARGET = -880,
    QU_SIF_PING_FULL = -881,
    QU_SIF_PING_NOINIT = -882,
    QU_SIF_PING_ALREADY = -883,
    QU_SIF_PING_AREA = -884,
    QU_SIF_ADDR_IN_USE = -885,
    QU_SIF_QUEUE = -886,
    QU_SIF_PEER_CLOSED = -887,
    QU_SIF_NO_BUFFER = -888,
    QU_SIF_RECV = -889,
    QU_SIF_SEND = -890,
    QU_SIF_CONNECT = -891,
    QU_SIF_BIND = -892,
    QU_SIF_SETOPT = -893,
    QU_SIF_NONBLOCK = -894,
    QU_SIF_SOCKET = -895,
    QU_SIF_NOT_OPEN = -896,
    QU_SIF_NOT_INIT = -897,
    QU_SIF_SPARE = -899,
};

enum : int32_t {
    QU_SIF_CLOSED = 0,
    QU_SIF_CONNECTING = 1,
    QU_SIF_OPEN = 2,
    QU_SIF_CLOSING = 3,
    QU_SIF_CLOSE_NOW = 4,
    QU_SIF_FAILED = 5,
};

// Datagram service under the socket interface.
class QuNet {
public:
    virtual ~QuNet();
    // A non-blocking datagram socket bound to `local` (port 0: any). Returns a handle,
    // or -1 with *code one of -895, -885, -892, -893 and *op the failing call's name.
    virtual int udp_open(const QuEndpoint& local, int recv_buffer, int* code, int* wsa, const char** op) = 0;
    virtual void udp_close(int handle) = 0;
    virtual QuEndpoint udp_local(int handle) = 0;
    // Bytes sent, or -1 with *wsa set.
    virtual long udp_sendto(int handle, const uint8_t* data, size_t len, const QuEndpoint& to, int* wsa) = 0;
    // Bytes read, or -1 with *wsa set (would-block when nothing waits).
    virtual long udp_recvfrom(int handle, uint8_t* buf, size_t cap, QuEndpoint* from, int* wsa) = 0;
};
QuNet* quSifPlatformNet();
void quSifSetNet(QuNet* net);  // null: the platform's sockets
QuNet* quSifNet();

struct QWS_SIF_ERROR {
    int32_t code;
    char op[16];
    int32_t transport;  // 0 UDP, 1 TCP
    uint32_t local_addr;
    uint32_t peer_addr;
    uint16_t local_port;
    uint16_t peer_port;
};

struct QWS_SIF_SOCKET {
    int32_t state;
    int handle;
    int32_t error;
    QuEndpoint local;
    QuEndpoint peer;
    // TCP receive state
    int32_t rx_in_progress;
    int32_t rx_header_got;
    uint8_t rx_header[4];
    QWS_SBUF* rx_msg;      // message being filled
    QWS_SBUF* rx_buf;      // buffer being filled
    int32_t rx_buf_done;   // bytes read into rx_buf
    int32_t rx_body_left;  // bytes of the frame body still to read
    QWS_SBUF_QUEUE send_q;
    void* owner;
    int32_t recv_buffer;
    int32_t transport;  // 0 UDP, 1 TCP
    uint32_t connect_start;
    uint32_t connect_timeout;
    QWS_SIF_SOCKET* reg_next;
    QWS_SIF_SOCKET* reg_prev;
    bool registered;
};

using QuSifDatagramHandler = void (*)(QWS_SBUF* packet);
struct QuSifTcpHandlers {
    void (*connected)(void* owner, int code) = nullptr;
    void (*data)(int channel, QWS_SBUF* message) = nullptr;
    void (*error)(void* owner, int code) = nullptr;
    void (*closed)(void* owner, int code) = nullptr;
};

int quSifInit(int* error);
void quSifExit();
bool quSifIsInit();
void quSifSetRecvBuffer(int32_t bytes);  // 0: the system default stays
void quSifSetTcpNoDelay(bool on);
void quSifSetConnectTimeout(uint32_t ms);
void quSifSetDatagramHandler(QuSifDatagramHandler handler);
void quSifSetTcpHandlers(const QuSifTcpHandlers& handlers);

QWS_SIF_SOCKET* quSifOpenUdp(void* owner, QWS_SIF_SOCKET* storage, const QuEndpoint& peer, const QuEndpoint& local,
                             int* error);
int quSifCloseUdp(QWS_SIF_SOCKET* s);
void quSifSendUdp(QWS_SBUF* message, QWS_SIF_SOCKET* s);
long quSifSendTo(const uint8_t* data, size_t len, const QuEndpoint& peer, const QuEndpoint& local);
// One datagram through an open UDP socket to its peer; bytes sent or -1.
long quSifSendRaw(QWS_SIF_SOCKET* s, const uint8_t* data, size_t len);
// The same to a given peer: a socket opened with peer 0:0 is shared by every peer that
// reaches its local endpoint (a server's listening endpoint).
long quSifSendRawTo(QWS_SIF_SOCKET* s, const uint8_t* data, size_t len, const QuEndpoint& to);
void quSifSendUdpTo(QWS_SBUF* message, QWS_SIF_SOCKET* s, const QuEndpoint& to);
// Exact pair first, else the shared socket of that local endpoint.
QWS_SIF_SOCKET* quSifFind(const QuEndpoint& local, const QuEndpoint& peer);
bool quSifShared(const QWS_SIF_SOCKET* s);

QWS_SIF_SOCKET* quSifOpenTcp(void* owner, QWS_SIF_SOCKET* storage, const QuEndpoint& peer, const QuEndpoint& local,
                             int* error);
void quSifQueueTcp(QWS_SBUF* message, QWS_SIF_SOCKET* s);
void quSifFlushTcp(QWS_SIF_SOCKET* s);
int quSifCloseTcp(QWS_SIF_SOCKET* s);
// Graceful close once the send queue drains (closing), or at the next poll (close now).
void quSifRequestClose(QWS_SIF_SOCKET* s, bool now);

void quSifPoll();
void quSifGetLastError(QWS_SIF_ERROR* out);
// Bytes of the datagrams this process sent and received through the platform's sockets.
void quSifTraffic(uint64_t* sent, uint64_t* received);

// ---- ping probes ----
struct QWS_SIF_PING_TARGET;
using QuSifPingHandler = void (*)(QWS_SIF_PING_TARGET* target, int result, uint32_t rtt_ticks, uint32_t n,
                                  const uint8_t* data);
struct QWS_SIF_PING_CONFIG {
    int32_t slots = 0;
    void* work = nullptr;
    int32_t work_size = 0;
    QuEndpoint local;
    int32_t tries = 1;
    QuSifPingHandler handler = nullptr;
};
constexpr int QU_SIF_PING_HEAD_BYTES = 36;
constexpr int QU_SIF_PING_SLOT_BYTES = 352;
constexpr int QU_SIF_PING_REPLY_BYTES = 267;

struct QWS_SIF_PING_TARGET {
    uint8_t in_use;
    uint8_t state;   // 0 idle, 1 waiting, 2 finished, 3 send failed
    uint8_t result;  // 0 none/send failed, 1 no reply, 2 status 1, 3 status 0
    uint8_t tries;
    QuEndpoint target;
    uint32_t timeout;  // ticks per try
    QWS_TIMER timer;
    uint32_t rtt;
    uint32_t probe_id;
    uint16_t reply_len;
    uint8_t reply[QU_SIF_PING_REPLY_BYTES];
};
static_assert(sizeof(QWS_SIF_PING_TARGET) <= QU_SIF_PING_SLOT_BYTES, "ping slot exceeds its 352 bytes");

int quSifInitPing(const QWS_SIF_PING_CONFIG* cfg);
void quSifExitPing();
QWS_SIF_PING_TARGET* quSifSetPingTarget(const QuEndpoint& target, int32_t timeout_ms, uint32_t probe_id, int* error);
int quSifStartPing();
int quSifStopPing();
int quSifGetPingResult(QWS_SIF_PING_TARGET* target, int* result, uint32_t* rtt_ticks);
int quSifSendPing(QWS_SIF_PING_TARGET* target);
