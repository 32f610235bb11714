// Socket and mutex wrappers of the venue file service: probe datagrams, a
// reference-counted TCP socket shared between the listener and per-client work
// objects, and a 256-client listener. Receives and sends first ask whether the
// socket is ready without waiting, so callers poll them from their own loops.
// Two calls may wait, both bounded: tcp_connect (connect time-out) and tcp_send_all
// (gives up with -1 when the peer accepts nothing for the send stall time-out).
// "Closed" is a null holder; every call on a closed socket returns 0 or does nothing.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/net.h"

struct PlatMutex;

struct SocketHolder {
    PlatSocket fd = PLAT_INVALID_SOCKET;
};

// Null holder: creation failed, and locking and unlocking are skipped.
struct MutexHolder {
    PlatMutex* mutex = nullptr;
};
MutexHolder* mutex_holder_new();
void mutex_holder_close(MutexHolder*& holder);  // closes the mutex, frees the holder

// Scoped lock: locks (without limit) on construction, unlocks on destruction.
struct MutexLock {
    MutexHolder* holder = nullptr;
    explicit MutexLock(MutexHolder* h);
    ~MutexLock();
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;
};
void mutex_unlock(MutexLock& lock);  // releases early; the destructor then does nothing

struct UdpSocket {
    SocketHolder* sock = nullptr;
};

struct SocketRef {
    SocketHolder* sock = nullptr;
    uint32_t accepted = 0;   // 1 when made from an accepted socket
    int32_t refs = 0;        // changed only under `mutex`
    MutexHolder* mutex = nullptr;
};

// Buffer sizes and keep-alive of every TCP socket.
constexpr int SOCKET_BUFFER_BYTES = 52224;
constexpr uint32_t SOCKET_KEEPALIVE_IDLE_MS = 5000;
constexpr uint32_t SOCKET_KEEPALIVE_INTERVAL_MS = 3000;
constexpr int UDP_RECV_BYTES = 512;
constexpr int UDP_PROBE_BYTES = 16;

// Bounds of the two calls that may wait (milliseconds). Defaults 5000 and 10000.
void socket_set_timeouts(uint32_t connect_ms, uint32_t send_stall_ms);

void ipv4_parse(uint8_t out[4], const char* text);
// A strict dotted IPv4 address ("a.b.c.d", four parts of one to three digits, each 0..255):
// true with *out the address (first part in the top byte); false, *out untouched, otherwise.
bool ipv4_parse_strict(const char* text, uint32_t* out);
void socket_set_options(PlatSocket s);

int udp_open(UdpSocket& u, uint16_t port);
int udp_close(UdpSocket& u);
int udp_port(const UdpSocket& u);  // bound port, -1 when closed
long udp_send_probe(uint16_t port, UdpSocket& u, const uint8_t data[UDP_PROBE_BYTES], const uint8_t addr[4]);
long udp_recv(UdpSocket& u, uint8_t buf[UDP_RECV_BYTES], uint8_t addr[4], uint16_t* port);

SocketRef* socket_ref_new(SocketRef** out);
SocketRef* socket_ref_from_accepted(SocketRef** out, PlatSocket accepted);
void socket_ref_retain(SocketRef* ref);        // one more count
void socket_ref_release(SocketRef** slot);
bool socket_ref_open(const SocketRef* ref);    // holds a valid socket

int tcp_connect(SocketRef& ref, const uint8_t addr[4], uint16_t port);
long tcp_recv(SocketRef& ref, void* buf, size_t size);
long tcp_send_all(SocketRef& ref, size_t length, const void* data);
int tcp_close(SocketRef& ref);

namespace prj {

class SocketListener {
public:
    class SocketWorkIf {
    public:
        virtual ~SocketWorkIf();
        // One service step for the client whose slot is given.
        virtual void step(SocketRef** slot, void* arg) = 0;
    };
    // Makes the work object of a new client; null for none. ctx is factory_ctx.
    using WorkFactory = SocketWorkIf* (*)(SocketRef* client, void* ctx);

    static constexpr int kSlots = 256;
    static constexpr int kBacklog = 256;
    static constexpr int kAcceptsPerStep = 16;

    SocketHolder* listen_sock = nullptr;
    SocketRef* slots[kSlots] = {};
    SocketWorkIf* works[kSlots] = {};
    WorkFactory factory = nullptr;
    void* factory_ctx = nullptr;
};

}  // namespace prj

void socket_listener_init(prj::SocketListener& l);
void socket_listener_listen(uint16_t port, prj::SocketListener& l);
int socket_listener_port(const prj::SocketListener& l);  // bound port, -1 when not listening
void socket_listener_close(prj::SocketListener& l);
void socket_listener_accept(prj::SocketListener& l);
void socket_listener_service(prj::SocketListener& l, void* arg);
int socket_listener_broadcast(size_t length, prj::SocketListener& l, const void* data, int* out_clients);
