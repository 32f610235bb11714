// Venue file-service wire protocol: length-prefixed "LFSS" frames over TCP, probe
// datagrams for discovery, the server's transport with its slot table and the
// client's connection state machine. Every socket goes through platform/net.h.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/net.h"

enum LfsMsgType : uint16_t {
    kLfsProbe = 0, kLfsProbeAnswer = 1, kLfsWelcome = 2, kLfsHello = 3,
    kLfsHelloAnswer = 4, kLfsData = 5, kLfsBroadcast = 6, kLfsClose = 7,
};
constexpr uint16_t kLfsFamily = 1285;
constexpr size_t kLfsRingBytes = 1064960;
constexpr size_t kLfsRecvChunk = 55296;
// The server's bounds on what its clients make it hold: a frame it receives, the bytes
// one client's connection may have waiting to be sent (a reply holds at most a 4 MiB part),
// and the bytes waiting over all connections. A client past a bound is dropped.
constexpr size_t kLfsServerFrameMax = 256 * 1024;
constexpr size_t kLfsPeerQueueMax = 6 * 1024 * 1024;
constexpr size_t kLfsQueueTotalMax = 48 * 1024 * 1024;
constexpr size_t kLfsInboundTotalMax = 24 * 1024 * 1024;
// A connection that has not been greeted (its hello accepted) within this time is closed;
// a real client sends its hello as soon as the welcome arrives.
constexpr uint64_t kLfsHelloDeadlineUsec = 10000000;
// Connections from one address: not yet greeted, and in all. A cabinet holds one, and
// a reconnect overlaps its old connection only until that one is seen gone.
constexpr int kLfsUngreetedPerAddress = 8;
constexpr int kLfsConnectionsPerAddress = 32;
// A connection whose waiting bytes have not moved for this long is not reading: dropped.
constexpr uint64_t kLfsStallUsec = 30000000;
// Relayed broadcasts: each sender's bytes per second and burst; past them a broadcast is
// not relayed (the relay sends every one to every connection).
constexpr size_t kLfsRelayRate = 32 * 1024;
constexpr size_t kLfsRelayBurst = 128 * 1024;

// Addresses and ports of one venue; tests give each cabinet its own loopback address.
struct LfsNetConfig {
    uint8_t bind_addr[4] = {0, 0, 0, 0};  // 0.0.0.0: all local addresses
    uint16_t tcp_port = 30000;
    uint16_t probe_port = 30001;
    uint16_t client_probe_port = 30002;
};

// The 12-byte header followed by the body (no TCP prefix).
std::string lfs_message(uint16_t type, const void* body, size_t n);
// The TCP form: big-endian length prefix and the message.
std::string lfs_frame(uint16_t type, const void* body, size_t n);
std::string lfs_data_body(const void* payload, size_t n);       // type 5 body
std::string lfs_broadcast_body(const void* payload, size_t n);  // type 6 body
// The payload of a type 5/6 body; false when its length field overruns the message.
bool lfs_payload_of(uint16_t type, const uint8_t* body, size_t n, const uint8_t** payload, size_t* len);

// Reassembles frames from a byte stream. The ring is bounded; a stream that outruns
// it, or a fourth bad frame in a row, marks the receiver broken (the owner closes).
class LfsFrameReceiver {
public:
    using Handler = std::function<void(uint16_t type, const uint8_t* body, size_t n, const std::string& raw)>;
    // A frame longer than max_frame (default: the ring) closes the connection.
    explicit LfsFrameReceiver(size_t capacity = kLfsRingBytes, size_t max_frame = 0)
        : capacity_(capacity), max_frame_(max_frame ? max_frame : capacity) {}
    // Returns false when the connection must be closed.
    bool feed(const uint8_t* data, size_t n, const Handler& on_frame);
    void reset();
    int bad_frames() const { return bad_; }
    size_t held() const { return buf_.size() - head_; }   // bytes of a frame not yet complete

private:
    size_t capacity_;
    size_t max_frame_;
    std::vector<uint8_t> buf_;
    size_t head_ = 0;
    uint32_t frame_len_ = 0;
    int bad_ = 0;
};

// One accepted connection on the server; shared so a request can outlive the socket.
// Sends never wait: bytes join the connection's queue, which goes out as fast as the
// client reads; a client whose queue would pass its bound is dropped, so one that stops
// reading holds up nobody else.
struct LfsSendBudget;
struct LfsPeer {
    PlatSocket sock = PLAT_INVALID_SOCKET;
    std::mutex send_mutex;
    LfsFrameReceiver rx{kLfsServerFrameMax + kLfsRecvChunk, kLfsServerFrameMax};
    int32_t slot_id = -1;
    bool open = true;
    bool greeted = false;   // a hello of this venue's group was accepted
    // The hello gave this connection its cabinet index while no other held it: only such
    // a connection stores files ("put") under that index.
    bool owns_index = false;
    uint8_t addr[4] = {};   // the peer's address
    uint64_t accepted_usec = 0;
    // The relay's allowance of this sender (bytes) and when it was last topped up.
    double relay_tokens = double(kLfsRelayBurst);
    uint64_t relay_usec = 0;
    // Queues the bytes and sends what the socket takes now; false when the connection is
    // closed or just dropped for its queue. Past the server's total the connection holding
    // the most waiting bytes is dropped, which is this one only when nobody holds more.
    bool send_all(const std::string& bytes);
    // Sends what the socket takes now; false when the link failed.
    bool flush();
    size_t queued();
    // True when bytes have waited without any going out for `usec`.
    bool stalled(uint64_t now_usec, uint64_t usec);
    // Closes the connection's sending side and forgets what waits (logged with `why`).
    void drop(const char* why);
    void join_budget(const std::shared_ptr<LfsSendBudget>& budget);
    ~LfsPeer();

private:
    bool flush_locked();
    void drop_queue_locked();
    std::string out_;
    size_t out_head_ = 0;
    uint64_t moved_usec_ = 0;   // when waiting bytes last went out (or began to wait)
    std::shared_ptr<LfsSendBudget> budget_;
};
using LfsPeerRef = std::shared_ptr<LfsPeer>;

class LfsSocketServer {
public:
    using RequestFn = std::function<void(int32_t slot_id, const uint8_t* payload, size_t n, const LfsPeerRef& peer)>;
    LfsSocketServer() = default;
    ~LfsSocketServer();
    bool init(const LfsNetConfig& cfg, uint32_t group_id, uint32_t identity, RequestFn on_request);
    void answer_probes();
    void poll();  // accept, retry, receive
    void close();
    int broadcast(const void* data, size_t n);  // connections reached, or -1
    static int send_data(const LfsPeerRef& peer, const void* data, size_t n);
    // The live slot ids, and a slot index per use; into the caller's kept vector.
    void slot_list(std::vector<int32_t>& out);
    void slot_snapshot(std::vector<int32_t>& out);
    size_t connection_count() const { return peers_.size(); }
    // Refusals so far, by reason (probes of another group, malformed probes, hellos of
    // another group, data before an accepted hello, connections closed for bad frames).
    // Each reason is logged at its first occurrence only.
    // Also: connections without a hello in time, connections past an address's bound,
    // broadcasts past their sender's rate, connections dropped for not reading.
    enum Refusal {
        kForeignProbe, kMalformedProbe, kForeignHello, kNoHello, kBadFrames,
        kLateHello, kAddressBound, kRelayRate, kStalled, kRefusalKinds
    };
    uint32_t refusals(Refusal r) const { return refused_[r]; }

private:
    void refuse(Refusal r, const char* what);
    bool open_listener();
    bool open_probe();
    void on_frame(const LfsPeerRef& peer, uint16_t type, const uint8_t* body, size_t n, const std::string& raw);
    void free_slot(int32_t id);
    void accept_one(PlatSocket s, const uint8_t addr[4]);
    void relay(const LfsPeerRef& from, const std::string& raw);
    LfsNetConfig cfg_;
    std::shared_ptr<LfsSendBudget> budget_;
    uint32_t group_ = 0, identity_ = 0;
    RequestFn on_request_;
    PlatSocket listener_ = PLAT_INVALID_SOCKET, probe_ = PLAT_INVALID_SOCKET;
    int listener_countdown_ = 0, probe_countdown_ = 0;
    std::vector<LfsPeerRef> peers_;
    std::mutex slot_mutex_;
    uint16_t slot_seq_ = 0;
    uint16_t use_count_[256] = {};
    std::vector<int32_t> live_;
    std::atomic<uint32_t> refused_[kRefusalKinds] = {};
};

// Hello-answer status: bit 0 accepted, bit 1 cabinet index already in use, bit 2 refused
// for another venue group (the hello's first word carries the client's group).
constexpr uint32_t kLfsHelloAccepted = 1, kLfsHelloIndexUsed = 2, kLfsHelloOtherGroup = 4;

// The client side: discovery, connect, greeting, data.
struct LfsConnection {
    int state = 1;
    int error = 0;
    uint32_t stamp = 0;
    int attempts = 0;
    PlatSocket probe = PLAT_INVALID_SOCKET;
    PlatSocket sock = PLAT_INVALID_SOCKET;
    uint32_t group = 0;
    int32_t cabinet = 0;
    int32_t slot_id = -1;
    uint32_t identity = 0;
    uint8_t probe_target[4] = {255, 255, 255, 255};
    uint8_t server_addr[4] = {};
    uint16_t server_port = 0;
    uint8_t expected_server[4] = {};
    bool check_source = false;
    LfsNetConfig cfg;
    LfsFrameReceiver rx;
    std::function<void(const uint8_t* payload, size_t n, bool broadcast)> on_message;
    ~LfsConnection();
};
void lfs_conn_init(LfsConnection& c, const LfsNetConfig& cfg, uint32_t group, int32_t cabinet,
                   const uint8_t probe_target[4], bool check_source);
void lfs_conn_step(LfsConnection& c);
int lfs_conn_send_data(LfsConnection& c, const void* data, size_t n);
int lfs_conn_send_broadcast(LfsConnection& c, const void* data, size_t n);
bool lfs_parse_server_address(const std::string& text, LfsConnection& c);
