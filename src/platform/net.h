// BSD sockets behind the small API the game's socket wrappers use. Every socket is
// created non-blocking and close-on-exec; sends never raise SIGPIPE. Readiness tests
// use poll() (select() cannot hold descriptors above FD_SETSIZE). Errors are reported
// as the Winsock codes the game tests, mapped from errno in one place
// (plat_sock_last_error). Addresses are four bytes in network order; ports host order.
#pragma once
#include <cstddef>
#include <cstdint>

using PlatSocket = int;
constexpr PlatSocket PLAT_INVALID_SOCKET = -1;

// Winsock error codes the game compares against.
enum : int {
    PLAT_WSAEINTR = 10004,
    PLAT_WSAEACCES = 10013,
    PLAT_WSAEINVAL = 10022,
    PLAT_WSAEMFILE = 10024,
    PLAT_WSAEWOULDBLOCK = 10035,
    PLAT_WSAEINPROGRESS = 10036,
    PLAT_WSAENOTSOCK = 10038,
    PLAT_WSAEMSGSIZE = 10040,
    PLAT_WSAEADDRINUSE = 10048,
    PLAT_WSAEADDRNOTAVAIL = 10049,
    PLAT_WSAENETUNREACH = 10051,
    PLAT_WSAECONNABORTED = 10053,
    PLAT_WSAECONNRESET = 10054,
    PLAT_WSAENOBUFS = 10055,
    PLAT_WSAENOTCONN = 10057,
    PLAT_WSAESHUTDOWN = 10058,
    PLAT_WSAETIMEDOUT = 10060,
    PLAT_WSAECONNREFUSED = 10061,
    PLAT_WSAEHOSTUNREACH = 10065,
};

enum class PlatSockKind { stream, datagram };

PlatSocket plat_sock_open(PlatSockKind kind);
int plat_sock_close(PlatSocket s);               // 0, or -1
bool plat_sock_valid(PlatSocket s);

int plat_sock_bind_any(PlatSocket s, uint16_t port);  // all interfaces; 0 or -1
int plat_sock_bind_addr(PlatSocket s, const uint8_t addr[4], uint16_t port);  // one address; 0 or -1
int plat_sock_listen(PlatSocket s, int backlog);
// Accepts one waiting connection (non-blocking, close-on-exec); PLAT_INVALID_SOCKET
// when none waits or on error. addr/port may be null.
PlatSocket plat_sock_accept(PlatSocket s, uint8_t addr[4], uint16_t* port);
// Connects, waiting at most timeout_ms for the handshake; 0, or -1 (last error set,
// PLAT_WSAETIMEDOUT on time-out).
int plat_sock_connect(PlatSocket s, const uint8_t addr[4], uint16_t port, uint32_t timeout_ms);
// A connect that never waits: start answers 0 connected, 1 under way, -1 failed; poll
// answers the same for a connect under way (SO_ERROR read once it is decided).
int plat_sock_connect_start(PlatSocket s, const uint8_t addr[4], uint16_t port);
int plat_sock_connect_poll(PlatSocket s);
// Blocking IPv4 lookup of a host name (first address of getaddrinfo): 0 with out
// filled, or a Winsock-style error code (11001 host not found, 11002 try again).
int plat_resolve_ipv4(const char* name, uint8_t out[4]);
// A dotted-quad IPv4 text ("10.0.0.1", exactly four decimal parts): true with out filled
// in network order; false (out untouched) for anything else, host names included.
bool plat_parse_ipv4(const char* text, uint8_t out[4]);
// The dotted-quad text of an address, cut to fit `size` (always terminated when size > 0).
void plat_format_ipv4(const uint8_t addr[4], char* out, size_t size);
int plat_sock_local_port(PlatSocket s);          // bound port, -1 on error
// The socket's pending error as a Winsock code (0 none); -1 when it cannot be read.
int plat_sock_pending_error(PlatSocket s);
int plat_sock_set_recv_buffer(PlatSocket s, int bytes);
// Closing sends a reset instead of the orderly end (linger on, time 0).
int plat_sock_set_abortive_close(PlatSocket s);

int plat_sock_set_buffers(PlatSocket s, int send_bytes, int recv_bytes);
int plat_sock_set_broadcast(PlatSocket s, bool on);
int plat_sock_set_reuseaddr(PlatSocket s, bool on);
int plat_sock_set_nodelay(PlatSocket s, bool on);   // TCP: no Nagle delay
// Keep-alive with idle time and probe interval (rounded up to whole seconds).
int plat_sock_set_keepalive(PlatSocket s, bool on, uint32_t idle_ms, uint32_t interval_ms);

// 1 ready, 0 not ready within timeout_ms (0 = just ask), -1 error. A socket with an
// error or a hang-up counts as ready, so the following call reports it.
int plat_sock_wait_readable(PlatSocket s, uint32_t timeout_ms);
int plat_sock_wait_writable(PlatSocket s, uint32_t timeout_ms);
// Readiness of several sockets at once, for servers. Each entry asks for reading
// and/or writing; on return its flags say what is ready (a hang-up or error counts as
// readable, so the next receive reports it). Answers how many are ready, 0 on
// time-out, -1 on failure.
struct PlatSockPoll {
    PlatSocket s;
    bool want_read, want_write;
    bool readable, writable;
};
int plat_sock_wait_any(PlatSockPoll* items, size_t n, uint32_t timeout_ms);

// Byte counts, or -1 with the last error set (PLAT_WSAEWOULDBLOCK when nothing could
// move at once); recv returns 0 at the end of the stream.
long plat_sock_send(PlatSocket s, const void* data, size_t len);
long plat_sock_recv(PlatSocket s, void* buf, size_t len);
long plat_sock_sendto(PlatSocket s, const void* data, size_t len, const uint8_t addr[4], uint16_t port);
// A datagram longer than len is dropped and gives -1 with PLAT_WSAEMSGSIZE, as Winsock
// reports it. addr/port may be null.
long plat_sock_recvfrom(PlatSocket s, void* buf, size_t len, uint8_t addr[4], uint16_t* port);

int plat_sock_last_error();          // Winsock code of the calling thread's last failure
int plat_errno_to_wsa(int err);      // the one errno -> Winsock mapping

// Interface facts for the network session's link monitor (the original read them from
// its IP helper tables). Interfaces are numbered from 1 (the system's index).
// The local address of this process's first established IPv4 TCP connection whose remote
// port is `port` (other programs' connections on the machine do not count).
bool plat_tcp_local_addr_for_remote_port(uint16_t port, uint8_t out[4]);
// The index of the interface whose IPv4 address is `addr`, else of the one whose network
// holds it (127.0.0.11 is the loopback's); 0 when none.
int plat_iface_index_for_addr(const uint8_t addr[4]);
int plat_iface_count();
// 5 operational (up and running), 2 up without carrier, 0 down; false when no
// interface has that index.
bool plat_iface_oper_status(int index, int* status);
