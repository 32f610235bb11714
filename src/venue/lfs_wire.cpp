/*
 * Carries length-prefixed messages between one server and its client cabinets over TCP, with a UDP
 * probe by which a client finds the server. On the server, poll() accepts connections, flushes
 * their queues and feeds received bytes to each LfsFrameReceiver, whose complete frames go to
 * on_frame for the handshake, a request callback or a relay. Answers pass through
 * LfsPeer::send_all, which queues what the socket does not take and counts it in a budget shared
 * by the connections. On the client, lfs_conn_init comes first, then repeated lfs_conn_step calls
 * drive one numbered state through probe, connect and hello.
 */
#include "venue/lfs_wire.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "base/bytes.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "base/util.h"
#include "platform/clock.h"

namespace {
constexpr uint32_t kWaitUsec = 3000000;
constexpr uint32_t kSendWaitMs = 3000;

void set_tcp_options(PlatSocket s) {
    plat_sock_set_buffers(s, 52224, 52224);
    plat_sock_set_keepalive(s, true, 5000, 3000);
    plat_sock_set_nodelay(s, true);
}

// The client's sends go through here and wait, up to 3 s each time the socket is full. After false
// a part of the data may already be out, so a new frame cannot simply follow on the same stream.
bool sock_send_all(PlatSocket s, const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    while (n) {
        long sent = plat_sock_send(s, p, n);
        if (sent > 0) {
            p += sent;
            n -= size_t(sent);
            continue;
        }
        if (sent < 0 && plat_sock_last_error() == PLAT_WSAEWOULDBLOCK) {
            if (plat_sock_wait_writable(s, kSendWaitMs) == 1) continue;
        }
        return false;
    }
    return true;
}

// Returns a bound socket or the invalid one, never one that is half set up. Server and client
// share it: the client needs broadcast to probe a whole network.
PlatSocket open_udp(const uint8_t addr[4], uint16_t port) {
    PlatSocket s = plat_sock_open(PlatSockKind::datagram);
    if (!plat_sock_valid(s)) return PLAT_INVALID_SOCKET;
    plat_sock_set_broadcast(s, true);
    plat_sock_set_reuseaddr(s, true);
    if (plat_sock_bind_addr(s, addr, port) != 0) {
        plat_sock_close(s);
        return PLAT_INVALID_SOCKET;
    }
    return s;
}

// Resets the handle as well, so closing the same variable twice does nothing.
void close_sock(PlatSocket& s) {
    if (plat_sock_valid(s)) plat_sock_close(s);
    s = PLAT_INVALID_SOCKET;
}

// Reads one datagram header; true for a well-formed message of `type` and `size`.
bool datagram_is(const uint8_t* d, long n, uint16_t type) {
    // Probe and answer have the same size, a 12-byte header and 4 bytes of body. Testing n first
    // also keeps the reads below inside the received data.
    if (n != 16) return false;
    return std::memcmp(d, "LFSS", 4) == 0 && bytes::get_u16le(d + 4) == type &&
           bytes::get_u16le(d + 6) == kLfsFamily && bytes::get_u32le(d + 8) == uint32_t(n);
}

// Reads whatever the socket has into the receiver; false when the connection ended
// or must be closed.
bool receive_pass(PlatSocket s, LfsFrameReceiver& rx, const LfsFrameReceiver::Handler& h) {
    // One buffer per thread is enough for the connections read on it, because feed() copies the
    // bytes into the receiver's own buffer.
    static thread_local std::vector<uint8_t> chunk(kLfsRecvChunk);
    for (;;) {
        // The zero wait makes this a test, so the loop drains the socket and returns without
        // blocking.
        if (plat_sock_wait_readable(s, 0) != 1) return true;
        long got = plat_sock_recv(s, chunk.data(), chunk.size());
        // Zero bytes from a readable stream socket mean the other side has closed.
        if (got == 0) return false;
        if (got < 0) return plat_sock_last_error() == PLAT_WSAEWOULDBLOCK;
        if (!rx.feed(chunk.data(), size_t(got), h)) return false;
    }
}
}  // namespace

// The header is the magic, then type, family and total length in little-endian order. The length
// includes the header itself: a body of 20 bytes gives 32.
std::string lfs_message(uint16_t type, const void* body, size_t n) {
    std::string m(12 + n, '\0');
    auto* p = reinterpret_cast<uint8_t*>(m.data());
    std::memcpy(p, "LFSS", 4);
    bytes::put_u16le(p + 4, type);
    bytes::put_u16le(p + 6, kLfsFamily);
    bytes::put_u32le(p + 8, uint32_t(12 + n));
    if (n) std::memcpy(p + 12, body, n);
    return m;
}

// Puts a big-endian length in front that does not count its own 4 bytes. The 32-byte message of a
// hello becomes a frame of 36 bytes.
std::string lfs_frame(uint16_t type, const void* body, size_t n) {
    std::string m = lfs_message(type, body, n);
    std::string f(4, '\0');
    bytes::put_u32be(reinterpret_cast<uint8_t*>(f.data()), uint32_t(m.size()));
    return f + m;
}

std::string lfs_data_body(const void* payload, size_t n) {
    std::string b(4, '\0');
    bytes::put_u32le(reinterpret_cast<uint8_t*>(b.data()), uint32_t(n));
    b.append(static_cast<const char*>(payload), n);
    return b;
}

// The 3 zero bytes lie outside the length that lfs_data_body wrote. For a 5-byte payload the body
// has 12 bytes, and lfs_payload_of still returns 5.
std::string lfs_broadcast_body(const void* payload, size_t n) {
    std::string b = lfs_data_body(payload, n);
    b.append(3, '\0');
    return b;
}

// The payload pointer goes into body and lives no longer than it. Bytes after the stated length
// are accepted, which a broadcast's trailing zeros need; a length past the end is refused.
bool lfs_payload_of(uint16_t type, const uint8_t* body, size_t n, const uint8_t** payload, size_t* len) {
    if (n < 4) return false;
    uint32_t m = bytes::get_u32le(body);
    size_t room = n - 4;
    (void)type;
    if (m > room) return false;
    *payload = body + 4;
    *len = m;
    return true;
}

void LfsFrameReceiver::reset() {
    buf_.clear();
    head_ = 0;
    frame_len_ = 0;
    bad_ = 0;
}

// Takes pieces of any size: a frame split over several reads stays in buf_, and frame_len_
// remembers that its prefix was already taken. False tells the caller to close the connection.
bool LfsFrameReceiver::feed(const uint8_t* data, size_t n, const Handler& on_frame) {
    if (buf_.size() - head_ + n > capacity_) return false;
    if (head_ > 0 && head_ == buf_.size()) {
        buf_.clear();
        head_ = 0;
    }
    buf_.insert(buf_.end(), data, data + n);
    for (;;) {
        size_t held = buf_.size() - head_;
        // Zero means that no prefix is pending, so the next 4 bytes are a length.
        if (frame_len_ == 0) {
            if (held < 4) break;
            frame_len_ = bytes::get_u32be(buf_.data() + head_);
            head_ += 4;
            if (frame_len_ == 0) continue;  // idle filler, not a fault
            // A frame that can never fit the ring would stall the stream for good.
            if (frame_len_ > max_frame_) return false;
            continue;
        }
        if (held < frame_len_) break;
        const uint8_t* m = buf_.data() + head_;
        uint32_t len = frame_len_;
        // The frame is consumed before it is judged. Its prefix still marks where the next one
        // starts, so a bad frame can be skipped without losing the stream's alignment.
        head_ += len;
        frame_len_ = 0;
        bool good = len >= 12 && std::memcmp(m, "LFSS", 4) == 0 && bytes::get_u16le(m + 6) == kLfsFamily &&
                    bytes::get_u32le(m + 8) == len;
        if (!good) {
            // Three bad frames in a row are tolerated and the fourth ends the connection; a good
            // one resets the count.
            if (++bad_ > 3) return false;
            continue;
        }
        bad_ = 0;
        // The frame is rebuilt with its prefix so that a broadcast can be relayed unchanged. The
        // body pointer leads into buf_, so the handler must not feed or reset this receiver.
        std::string raw(4, '\0');
        bytes::put_u32be(reinterpret_cast<uint8_t*>(raw.data()), len);
        raw.append(reinterpret_cast<const char*>(m), len);
        on_frame(bytes::get_u16le(m + 4), m + 12, len - 12, raw);
    }
    // Keep the buffer from growing without end: drop consumed bytes now and then.
    if (head_ > 65536 && head_ * 2 > buf_.size()) {
        buf_.erase(buf_.begin(), buf_.begin() + long(head_));
        head_ = 0;
    }
    return true;
}

// What all connections of one server have waiting to be sent, and who they are, so that
// the one holding most can be found when the total is reached.
struct LfsSendBudget {
    std::mutex mutex;   // guards members; taken before any connection's own mutex
    std::vector<LfsPeer*> members;
    std::atomic<size_t> total{0};

    // Drops the connections holding most until `n` more bytes fit, as long as one of them
    // holds more than `self` (which then goes itself, in its send).
    void make_room(LfsPeer* self, size_t n) {
        // queued() and drop() take a connection's send_mutex while this one is held. send_all
        // therefore calls make_room before it locks its own, otherwise the same thread would lock
        // it twice.
        std::lock_guard<std::mutex> lock(mutex);
        while (total.load() + n > kLfsQueueTotalMax) {
            const size_t own = self->queued();
            LfsPeer* most = nullptr;
            size_t most_bytes = 0;
            for (LfsPeer* p : members) {
                if (p == self) continue;
                const size_t q = p->queued();
                if (q > most_bytes) most = p, most_bytes = q;
            }
            // When the sender holds at least as much as the largest other queue, nobody else is
            // dropped and send_all refuses the sender itself.
            if (!most || most_bytes <= own) return;
            most->drop("it does not take its answers and the server's send bound is reached");
        }
    }
};

// Has to come before the first send, because the bytes queued are added to the total at that point
// and subtracted when they leave. The list holds a plain pointer, which the destructor removes.
void LfsPeer::join_budget(const std::shared_ptr<LfsSendBudget>& budget) {
    budget_ = budget;
    std::lock_guard<std::mutex> lock(budget_->mutex);
    budget_->members.push_back(this);
}

// True means queued, perhaps not yet sent; the remainder goes out with later sends or with flush()
// in poll(). False means the connection is finished and its queue is gone.
bool LfsPeer::send_all(const std::string& bytes_out) {
    if (budget_) budget_->make_room(this, bytes_out.size());
    std::lock_guard<std::mutex> lock(send_mutex);
    if (!open || !plat_sock_valid(sock)) return false;
    const size_t waiting = out_.size() - out_head_;
    // The total is tested again although make_room has run: it may have given up, or another
    // connection may have queued bytes in between.
    if (waiting + bytes_out.size() > kLfsPeerQueueMax ||
        (budget_ && budget_->total.load() + bytes_out.size() > kLfsQueueTotalMax)) {
        log_print(1, "lfs server: client %d dropped: it does not take its answers (%zu bytes waiting)\n",
                  int(slot_id & 0xFF), waiting);
        open = false;
        drop_queue_locked();
        return false;
    }
    if (out_head_ > 0 && out_head_ == out_.size()) {
        out_.clear();
        out_head_ = 0;
    }
    // The stall clock starts when an empty queue gets its first bytes. Without this, the idle time
    // before them would count as a stall.
    if (waiting == 0) moved_usec_ = plat_usec();
    out_ += bytes_out;
    // Added before the flush, because flush_locked subtracts what it manages to send.
    if (budget_) budget_->total += bytes_out.size();
    if (!flush_locked()) {
        open = false;
        drop_queue_locked();
        return false;
    }
    return true;
}

// Leaves open as it is on failure; poll() clears it and then removes the connection.
bool LfsPeer::flush() {
    std::lock_guard<std::mutex> lock(send_mutex);
    if (!plat_sock_valid(sock)) return false;
    if (flush_locked()) return true;
    drop_queue_locked();
    return false;
}

size_t LfsPeer::queued() {
    std::lock_guard<std::mutex> lock(send_mutex);
    return out_.size() - out_head_;
}

bool LfsPeer::stalled(uint64_t now_usec, uint64_t usec) {
    std::lock_guard<std::mutex> lock(send_mutex);
    return out_head_ < out_.size() && now_usec - moved_usec_ > usec;
}

// Gives up the queue at once but leaves the socket to poll(), which closes it when it removes the
// connection. Must not be called with send_mutex held.
void LfsPeer::drop(const char* why) {
    std::lock_guard<std::mutex> lock(send_mutex);
    if (!open) return;
    log_print(1, "lfs server: client %d dropped: %s (%zu bytes waiting)\n", int(slot_id & 0xFF), why,
              out_.size() - out_head_);
    open = false;
    drop_queue_locked();
}

// The caller holds send_mutex. A full socket is a success, with the rest kept from out_head_ on;
// another error or a send of zero bytes is a failure.
bool LfsPeer::flush_locked() {
    while (out_head_ < out_.size()) {
        const long sent = plat_sock_send(sock, out_.data() + out_head_, out_.size() - out_head_);
        if (sent > 0) {
            out_head_ += size_t(sent);
            if (budget_) budget_->total -= size_t(sent);
            moved_usec_ = plat_usec();
            continue;
        }
        return sent < 0 && plat_sock_last_error() == PLAT_WSAEWOULDBLOCK;
    }
    out_.clear();
    out_head_ = 0;
    return true;
}

// Takes the unsent part off the shared total. Clearing out_ without this would leave room booked
// for bytes that no longer exist.
void LfsPeer::drop_queue_locked() {
    if (budget_) budget_->total -= out_.size() - out_head_;
    out_.clear();
    out_head_ = 0;
}

LfsPeer::~LfsPeer() {
    // The budget's list is left first, so make_room can no longer reach this object while the rest
    // is torn down. The two mutexes are taken one after the other, not nested.
    if (budget_) {
        std::lock_guard<std::mutex> lock(budget_->mutex);
        auto& m = budget_->members;
        m.erase(std::remove(m.begin(), m.end(), this), m.end());
    }
    {
        std::lock_guard<std::mutex> lock(send_mutex);
        drop_queue_locked();
    }
    close_sock(sock);
}


LfsSocketServer::~LfsSocketServer() { close(); }

bool LfsSocketServer::open_listener() {
    PlatSocket s = plat_sock_open(PlatSockKind::stream);
    if (!plat_sock_valid(s)) return false;
    plat_sock_set_reuseaddr(s, true);
    if (plat_sock_bind_addr(s, cfg_.bind_addr, cfg_.tcp_port) != 0 || plat_sock_listen(s, 256) != 0) {
        plat_sock_close(s);
        return false;
    }
    listener_ = s;
    return true;
}

bool LfsSocketServer::open_probe() {
    probe_ = open_udp(cfg_.bind_addr, cfg_.probe_port);
    return plat_sock_valid(probe_);
}

// A false return is not final: the callback and settings are stored, and poll() tries the listener
// again after 3600 calls. A failed probe socket does not count as failure, since answer_probes()
// retries it.
bool LfsSocketServer::init(const LfsNetConfig& cfg, uint32_t group_id, uint32_t identity, RequestFn on_request) {
    cfg_ = cfg;
    group_ = group_id;
    identity_ = identity;
    on_request_ = std::move(on_request);
    if (!budget_) budget_ = std::make_shared<LfsSendBudget>();
    if (!open_listener()) {
        listener_countdown_ = 3600;
        return false;
    }
    if (!open_probe()) probe_countdown_ = 3600;
    return true;
}

void LfsSocketServer::close() {
    close_sock(listener_);
    close_sock(probe_);
    // Requests may hold references that outlive the table. Clearing open and closing the socket
    // under send_mutex makes their later send_all calls return false.
    for (auto& p : peers_) {
        free_slot(p->slot_id);
        std::lock_guard<std::mutex> lock(p->send_mutex);
        p->open = false;
        close_sock(p->sock);
    }
    peers_.clear();
}

void LfsSocketServer::answer_probes() {
    // Without a listener the probe socket is closed too, so that no client is sent to a port where
    // nobody accepts.
    if (!plat_sock_valid(listener_)) {
        close_sock(probe_);
        return;
    }
    if (!plat_sock_valid(probe_)) {
        // A countdown of 3600 lets the 3600th call through to the retry; one of 0 lets the first
        // call through.
        if (probe_countdown_ > 0 && --probe_countdown_ > 0) return;
        if (!open_probe()) probe_countdown_ = 3600;
        return;
    }
    uint8_t d[512];
    // At most 10 datagrams are handled per call, so a burst of probes cannot hold up the caller.
    for (int i = 0; i < 10; ++i) {
        uint8_t from[4];
        uint16_t port = 0;
        long n = plat_sock_recvfrom(probe_, d, sizeof d, from, &port);
        if (n < 0) {
            // A datagram longer than the buffer is reported as an error but has been taken off the
            // queue, so reading goes on with the next.
            if (plat_sock_last_error() == PLAT_WSAEMSGSIZE) continue;
            break;
        }
        if (!datagram_is(d, n, kLfsProbe)) {
            refuse(kMalformedProbe, "a malformed probe datagram");
            continue;
        }
        if (bytes::get_u32le(d + 12) != group_) {
            refuse(kForeignProbe, "a probe of another venue group");
            continue;
        }
        uint8_t body[4];
        // The answer names just the TCP port; the client takes the address from the datagram's
        // sender.
        bytes::put_u16le(body, cfg_.tcp_port);
        bytes::put_u16le(body + 2, 0);
        std::string ans = lfs_message(kLfsProbeAnswer, body, 4);
        if (plat_sock_sendto(probe_, ans.data(), ans.size(), from, port) != long(ans.size())) break;
    }
}

void LfsSocketServer::refuse(Refusal r, const char* what) {
    // Counted always, logged once: a peer that keeps sending must not fill the log.
    if (refused_[r]++ == 0)
        log_print(LOG_SEV_NOTICE, "venue: refused %s (group %u serves here); further ones are not logged\n", what,
                  unsigned(group_));
}

// The low byte of an id is the cabinet index. Several connections may share an index, so its use
// is counted, while live_ loses this one id. A negative id has no slot to free.
void LfsSocketServer::free_slot(int32_t id) {
    if (id < 0) return;
    std::lock_guard<std::mutex> lock(slot_mutex_);
    int idx = id & 0xFF;
    if (use_count_[idx] > 0) --use_count_[idx];
    auto it = std::find(live_.begin(), live_.end(), id);
    if (it != live_.end()) live_.erase(it);
}

void LfsSocketServer::slot_list(std::vector<int32_t>& out) {
    std::lock_guard<std::mutex> lock(slot_mutex_);
    out.assign(live_.begin(), live_.end());
}

// Lists bare indexes, once per connection: an index used twice appears twice. slot_list gives the
// full ids instead.
void LfsSocketServer::slot_snapshot(std::vector<int32_t>& out) {
    std::lock_guard<std::mutex> lock(slot_mutex_);
    out.clear();
    for (int i = 0; i < 256; ++i)
        for (int k = 0; k < use_count_[i]; ++k) out.push_back(i);
}

int LfsSocketServer::send_data(const LfsPeerRef& peer, const void* data, size_t n) {
    if (!peer) return -1;
    std::string body = lfs_data_body(data, n);
    return peer->send_all(lfs_frame(kLfsData, body.data(), body.size())) ? 0 : -1;
}

// The frame is built once and queued for each greeted connection. One failure makes the result -1
// even though the others have been served.
int LfsSocketServer::broadcast(const void* data, size_t n) {
    std::string body = lfs_broadcast_body(data, n);
    std::string frame = lfs_frame(kLfsBroadcast, body.data(), body.size());
    int reached = 0;
    bool all = true;
    for (auto& p : peers_) {
        if (!p->greeted) continue;
        if (p->send_all(frame)) ++reached;
        else all = false;
    }
    return all ? reached : -1;
}

void LfsSocketServer::on_frame(const LfsPeerRef& peer, uint16_t type, const uint8_t* body, size_t n,
                               const std::string& raw) {
    // Nothing is served or relayed before the peer has shown it belongs to the venue.
    if ((type == kLfsData || type == kLfsBroadcast) && !peer->greeted) {
        refuse(kNoHello, "data before an accepted hello");
        peer->open = false;
        return;
    }
    switch (type) {
    case kLfsHello: {
        if (n < 20) return;
        if (bytes::get_u32le(body) != group_) {
            refuse(kForeignHello, "a hello of another venue group");
            uint8_t ans[12];
            bytes::put_u32le(ans, uint32_t(-1));
            bytes::put_u32le(ans + 4, kLfsHelloOtherGroup);
            bytes::put_u32le(ans + 8, 0);
            // The refusal has to be sent before open is cleared, because send_all returns false on
            // a closed connection.
            peer->send_all(lfs_frame(kLfsHelloAnswer, ans, 12));
            peer->open = false;
            return;
        }
        peer->greeted = true;
        uint32_t index = bytes::get_u32le(body + 12);
        bool fresh = false;
        if (index <= 255) {
            int32_t old = peer->slot_id;
            // A repeated hello gives back its former slot first, so the same index can come out as
            // free again. free_slot locks slot_mutex_ itself and must therefore run before the
            // lock below.
            free_slot(old);
            std::lock_guard<std::mutex> lock(slot_mutex_);
            fresh = use_count_[index] == 0;
            // The upper half is a running number, so a reconnect gets a new id for the same index:
            // sequence 5 and index 3 give 0x00050003.
            peer->slot_id = int32_t((uint32_t(slot_seq_++) << 16) | index);
            ++use_count_[index];
            live_.push_back(peer->slot_id);
        }
        // Only the connection given a free index speaks for that cabinet's files.
        peer->owns_index = fresh;
        uint8_t ans[12];
        bytes::put_u32le(ans, uint32_t(peer->slot_id));
        // An index already in use is still accepted, with an extra bit that tells the client about
        // it.
        bytes::put_u32le(ans + 4, fresh ? kLfsHelloAccepted : kLfsHelloAccepted | kLfsHelloIndexUsed);
        bytes::put_u32le(ans + 8, identity_);
        peer->send_all(lfs_frame(kLfsHelloAnswer, ans, 12));
        break;
    }
    case kLfsData: {
        const uint8_t* payload;
        size_t len;
        // The payload lies in the receive buffer and is valid only during the call; the peer
        // reference lets the callback keep the connection for a later answer.
        if (on_request_ && lfs_payload_of(type, body, n, &payload, &len)) on_request_(peer->slot_id, payload, len, peer);
        break;
    }
    case kLfsBroadcast: {
        const uint8_t* payload;
        size_t len;
        // The payload is looked at just to refuse a malformed broadcast; what gets relayed is the
        // raw frame.
        if (!lfs_payload_of(type, body, n, &payload, &len)) return;
        relay(peer, raw);
        break;
    }
    case kLfsClose:
        peer->open = false;
        break;
    default:
        break;
    }
}

void LfsSocketServer::accept_one(PlatSocket s, const uint8_t addr[4]) {
    int from_addr = 0, ungreeted = 0;
    // Connections already marked closed but not yet removed do not count against the address.
    for (const auto& p : peers_) {
        if (!p->open || std::memcmp(p->addr, addr, 4) != 0) continue;
        ++from_addr;
        if (!p->greeted) ++ungreeted;
    }
    if (from_addr >= kLfsConnectionsPerAddress || ungreeted >= kLfsUngreetedPerAddress) {
        refuse(kAddressBound, "a connection past its address's bound");
        plat_sock_close(s);
        return;
    }
    if (peers_.size() >= 256) {
        // A full table makes room by closing the oldest connection still without a hello,
        // so silent connections cannot keep the cabinets out.
        auto oldest = peers_.end();
        for (auto it = peers_.begin(); it != peers_.end(); ++it)
            if (!(*it)->greeted && (oldest == peers_.end() || (*it)->accepted_usec < (*oldest)->accepted_usec))
                oldest = it;
        if (oldest == peers_.end()) {
            plat_sock_close(s);
            return;
        }
        refuse(kLateHello, "a connection without a hello in time");
        {
            std::lock_guard<std::mutex> lock((*oldest)->send_mutex);
            (*oldest)->open = false;
            close_sock((*oldest)->sock);
        }
        // No slot is freed here, because a connection without a hello has not been given one.
        peers_.erase(oldest);
    }
    set_tcp_options(s);
    auto peer = std::make_shared<LfsPeer>();
    peer->sock = s;
    std::memcpy(peer->addr, addr, 4);
    peer->accepted_usec = peer->relay_usec = plat_usec();
    peer->join_budget(budget_);
    // The welcome starts the handshake, since the client sends its hello in reply. A failed send
    // still puts the peer in the table, and poll() removes it there.
    if (!peer->send_all(lfs_frame(kLfsWelcome, nullptr, 0))) peer->open = false;
    peers_.push_back(peer);
}

void LfsSocketServer::relay(const LfsPeerRef& from, const std::string& raw) {
    // Each sender has its own allowance, topped up at its rate: one cannot flood the
    // others' queues with relays.
    const uint64_t now = plat_usec();
    // A quarter of a second since the last broadcast adds a quarter of kLfsRelayRate in bytes, and
    // kLfsRelayBurst caps the sum.
    from->relay_tokens = std::min(double(kLfsRelayBurst),
                                  from->relay_tokens + double(now - from->relay_usec) * double(kLfsRelayRate) / 1e6);
    from->relay_usec = now;
    // The frame is dropped but the connection stays; its allowance keeps growing with time.
    if (from->relay_tokens < double(raw.size())) {
        refuse(kRelayRate, "a broadcast past its sender's rate");
        return;
    }
    from->relay_tokens -= double(raw.size());
    // The sender is in the table too and gets its own broadcast back. A failed send marks a peer
    // closed without erasing it, so the loop stays valid.
    for (auto& p : peers_)
        if (p->greeted) p->send_all(raw);
}

// Expects to be called again and again. One call accepts, then serves each connection in turn,
// then enforces the inbound bound, and removes closed connections last, so the earlier passes only
// need to clear open.
void LfsSocketServer::poll() {
    if (!plat_sock_valid(listener_)) {
        if (listener_countdown_ > 0 && --listener_countdown_ > 0) return;
        if (!open_listener()) {
            close_sock(probe_);
            listener_countdown_ = 3600;
        }
        return;
    }
    // At most 16 new connections are taken per call; the others wait in the listen backlog.
    for (int i = 0; i < 16; ++i) {
        uint8_t from[4] = {};
        uint16_t port = 0;
        PlatSocket s = plat_sock_accept(listener_, from, &port);
        if (!plat_sock_valid(s)) break;
        accept_one(s, from);
    }
    size_t inbound = 0;
    const uint64_t now = plat_usec();
    for (size_t i = 0; i < peers_.size(); ++i) {
        // The copied reference keeps the connection alive while its handlers run.
        LfsPeerRef peer = peers_[i];
        if (peer->open && !peer->greeted && now - peer->accepted_usec > kLfsHelloDeadlineUsec) {
            refuse(kLateHello, "a connection without a hello in time");
            peer->open = false;
        }
        if (peer->open && peer->stalled(now, kLfsStallUsec)) {
            refuse(kStalled, "a connection that reads none of its answers");
            peer->drop("it has read nothing for 30 s");
        }
        // Sends what earlier calls had to leave in the queue before new requests can add to it.
        if (peer->open && !peer->flush()) peer->open = false;
        if (peer->open) {
            bool alive = receive_pass(peer->sock, peer->rx, [&](uint16_t t, const uint8_t* b, size_t n, const std::string& raw) {
                // One read may hold several frames. Those behind a close or a refused hello are
                // ignored.
                if (peer->open) on_frame(peer, t, b, n, raw);
            });
            if (!alive) {
                if (peer->rx.bad_frames() > 3) refuse(kBadFrames, "a connection closed for bad frames");
                peer->open = false;
            }
        }
        if (peer->open) inbound += peer->rx.held();
    }
    // Frames sent in part and never finished hold memory: past the bound over all
    // connections the one holding most is dropped, until the rest fit.
    while (inbound > kLfsInboundTotalMax) {
        LfsPeer* most = nullptr;
        for (auto& p : peers_)
            if (p->open && (!most || p->rx.held() > most->rx.held())) most = p.get();
        if (!most) break;
        log_print(1, "lfs server: client %d dropped: %zu bytes of unfinished frames\n", int(most->slot_id & 0xFF),
                  most->rx.held());
        // Subtracted before the reset, which would bring held() to zero and leave the sum
        // unchanged.
        inbound -= most->rx.held();
        most->open = false;
        most->rx.reset();
    }
    // Drop closed connections; a request may still hold its own reference.
    for (auto it = peers_.begin(); it != peers_.end();) {
        if ((*it)->open) {
            ++it;
            continue;
        }
        free_slot((*it)->slot_id);
        {
            std::lock_guard<std::mutex> lock((*it)->send_mutex);
            // Closed under send_mutex so that another holder of this peer cannot be in the middle
            // of a send on the handle.
            close_sock((*it)->sock);
        }
        it = peers_.erase(it);
    }
}

LfsConnection::~LfsConnection() {
    close_sock(probe);
    close_sock(sock);
}

// State 1 is idle, and lfs_conn_step does not leave it by itself: the caller sets 2 to start a
// search. The others are 3 send probe, 4 pause, 5 await answers, 6 connect, 7 handshake, 8
// connected and 9 close.
void lfs_conn_init(LfsConnection& c, const LfsNetConfig& cfg, uint32_t group, int32_t cabinet,
                   const uint8_t probe_target[4], bool check_source) {
    c.cfg = cfg;
    c.group = group;
    c.cabinet = cabinet;
    std::memcpy(c.probe_target, probe_target, 4);
    std::memset(c.server_addr, 0, 4);
    c.server_port = 0;
    c.attempts = 0;
    c.error = 0;
    c.check_source = check_source;
    c.state = 1;
}

// Accepts four decimal parts, a colon and a port, without names or spaces. The connection is
// written only after the last check, so a refused text leaves it unchanged.
bool lfs_parse_server_address(const std::string& text, LfsConnection& c) {
    size_t colon = text.find(':');
    if (colon == std::string::npos) return false;
    uint8_t a[4];
    int parts = 0;
    size_t i = 0;
    std::string host = text.substr(0, colon);
    while (parts < 4) {
        size_t j = i;
        uint32_t v = 0;
        while (j < host.size() && host[j] >= '0' && host[j] <= '9' && j - i < 3) v = v * 10 + uint32_t(host[j++] - '0');
        // At most three digits are read per part, so 256 fails on its value and 1000 fails because
        // a digit stands where a dot or the end is due.
        if (j == i || v > 255) return false;
        a[parts++] = uint8_t(v);
        if (parts < 4) {
            if (j >= host.size() || host[j] != '.') return false;
            i = j + 1;
        } else if (j != host.size()) {
            return false;
        }
    }
    if (a[0] == 255 && a[1] == 255 && a[2] == 255 && a[3] == 255) return false;
    std::string port = text.substr(colon + 1);
    if (port.empty() || port.size() > 5) return false;
    uint32_t p = 0;
    for (char ch : port) {
        if (ch < '0' || ch > '9') return false;
        p = p * 10 + uint32_t(ch - '0');
    }
    if (p > 65535) return false;
    std::memcpy(c.server_addr, a, 4);
    c.server_port = uint16_t(p);
    return true;
}

int lfs_conn_send_data(LfsConnection& c, const void* data, size_t n) {
    std::string body = lfs_data_body(data, n);
    // The 16 bytes are the 4-byte prefix and the 12-byte header. The temporary frame string lives
    // until the send has returned.
    return sock_send_all(c.sock, lfs_frame(kLfsData, body.data(), body.size()).data(), body.size() + 16) ? 0 : -1;
}

int lfs_conn_send_broadcast(LfsConnection& c, const void* data, size_t n) {
    std::string body = lfs_broadcast_body(data, n);
    std::string f = lfs_frame(kLfsBroadcast, body.data(), body.size());
    return sock_send_all(c.sock, f.data(), f.size()) ? 0 : -1;
}

namespace {
bool waited(const LfsConnection& c) { return time_get_usec() - c.stamp > kWaitUsec; }

bool bind_probe(LfsConnection& c) {
    c.probe = open_udp(c.cfg.bind_addr, c.cfg.client_probe_port);
    return plat_sock_valid(c.probe);
}

// Runs at each step, whatever the state. A nonzero server_port is the mark that a server has been
// found, and lfs_conn_step tests it in state 5.
void read_probe_answers(LfsConnection& c) {
    if (!plat_sock_valid(c.probe)) {
        if (c.state == 5) c.state = 1;
        return;
    }
    uint8_t d[512];
    for (;;) {
        uint8_t from[4];
        uint16_t port = 0;
        long n = plat_sock_recvfrom(c.probe, d, sizeof d, from, &port);
        if (n <= 12) return;
        if (!datagram_is(d, n, kLfsProbeAnswer)) continue;
        // A further answer after one was taken ends the search with error 4, because it is no
        // longer clear which server to use.
        if (c.server_port != 0) {
            c.state = 1;
            c.error = 4;
            return;
        }
        static const uint8_t loop[4] = {127, 0, 0, 1};
        // With the check on, an answer must come from this machine or the expected server. Others
        // leave error 4 behind, but the search goes on.
        if (c.check_source && std::memcmp(from, loop, 4) != 0 && std::memcmp(from, c.expected_server, 4) != 0) {
            c.error = 4;
            continue;
        }
        std::memcpy(c.server_addr, from, 4);
        c.server_port = bytes::get_u16le(d + 12);
    }
}

void on_client_frame(LfsConnection& c, uint16_t type, const uint8_t* body, size_t n) {
    if (type == kLfsWelcome && c.state == 7) {
        // The group is at offset 0 and the cabinet index at 12, where the server reads them; the
        // rest stays zero.
        uint8_t hello[20] = {};
        bytes::put_u32le(hello, c.group);
        bytes::put_u32le(hello + 12, uint32_t(c.cabinet));
        std::string f = lfs_frame(kLfsHello, hello, 20);
        if (!sock_send_all(c.sock, f.data(), f.size())) c.state = 1;
    } else if (type == kLfsHelloAnswer && c.state == 7) {
        if (n < 12) return;
        uint32_t status = bytes::get_u32le(body + 4);
        if (status & kLfsHelloAccepted) {
            c.slot_id = int32_t(bytes::get_u32le(body));
            c.identity = bytes::get_u32le(body + 8);
            c.state = 8;
            // Error 7 next to state 8 is a warning: the connection works, but another one already
            // uses this cabinet index.
            c.error = (status & kLfsHelloIndexUsed) ? 7 : 0;
        } else {
            c.state = 1;
            // Another venue's server: the connection kind reads as rejected.
            c.error = (status & kLfsHelloOtherGroup) ? 4 : (status & kLfsHelloIndexUsed) ? 7 : 1;
            close_sock(c.sock);
        }
    } else if (type == kLfsData || type == kLfsBroadcast) {
        const uint8_t* payload;
        size_t len;
        if (lfs_payload_of(type, body, n, &payload, &len) && c.on_message) c.on_message(payload, len, type == kLfsBroadcast);
    }
}
}  // namespace

void lfs_conn_step(LfsConnection& c) {
    switch (c.state) {
    case 2:
        if (!bind_probe(c)) {
            c.error = 2;
            c.state = 1;
            break;
        }
        // The count covers failed sends and unanswered probes together, and the third of either
        // kind ends the search. One failed send and two silent waits are enough.
        c.attempts = 0;
        c.state = 3;
        [[fallthrough]];
    case 3: {
        // An answer left from an earlier search would make the first new one look like a second
        // server.
        std::memset(c.server_addr, 0, 4);
        c.server_port = 0;
        // State 5 closes the probe socket when a wait ends, so a retry has to bind it again.
        if (!plat_sock_valid(c.probe) && !bind_probe(c)) {
            c.error = 2;
            c.state = 1;
            break;
        }
        uint8_t body[4];
        bytes::put_u32le(body, c.group);
        std::string m = lfs_message(kLfsProbe, body, 4);
        if (plat_sock_sendto(c.probe, m.data(), m.size(), c.probe_target, c.cfg.probe_port) == long(m.size())) {
            c.stamp = time_get_usec();
            c.state = 5;
        } else if (++c.attempts >= 3) {
            c.error = 2;
            c.state = 1;
        } else {
            c.stamp = time_get_usec();
            c.state = 4;
        }
        break;
    }
    case 4:
        if (waited(c)) c.state = 3;
        break;
    // The search waits at least 200 ms after the probe even when an answer is in, which leaves
    // time for a second server to be noticed.
    case 5:
        // Answers arrive quickly on a venue network; stop waiting once one is in.
        if (c.server_port != 0 && time_get_usec() - c.stamp > 200000) {
            close_sock(c.probe);
            c.state = 6;
        } else if (waited(c)) {
            close_sock(c.probe);
            if (c.server_port != 0) {
                c.state = 6;
            } else if (++c.attempts >= 3) {
                c.error = 3;
                c.state = 1;
                c.stamp = time_get_usec();
            } else {
                c.stamp = time_get_usec();
                c.state = 4;
            }
        }
        break;
    case 6: {
        // Bytes of a broken frame from the last connection would otherwise be read as the start of
        // this one.
        c.rx.reset();
        close_sock(c.sock);
        PlatSocket s = plat_sock_open(PlatSockKind::stream);
        bool ok = plat_sock_valid(s);
        // A configured local address is bound with port 0, which lets the system choose the port.
        if (ok && c.cfg.bind_addr[0] != 0) ok = plat_sock_bind_addr(s, c.cfg.bind_addr, 0) == 0;
        if (ok) ok = plat_sock_connect(s, c.server_addr, c.server_port, 3000) == 0;
        if (!ok) {
            if (plat_sock_valid(s)) plat_sock_close(s);
            c.error = 5;
            c.state = 1;
            break;
        }
        set_tcp_options(s);
        c.sock = s;
        // The 3 s limit of state 7 starts here and covers both the welcome and the answer to the
        // hello.
        c.stamp = time_get_usec();
        c.state = 7;
        break;
    }
    case 7:
        if (waited(c)) {
            close_sock(c.sock);
            c.error = 6;
            c.state = 1;
        }
        break;
    case 9:
        if (plat_sock_valid(c.sock)) {
            std::string f = lfs_frame(kLfsClose, nullptr, 0);
            // The result is ignored because the socket is closed next in either case.
            sock_send_all(c.sock, f.data(), f.size());
            close_sock(c.sock);
        }
        std::memset(c.server_addr, 0, 4);
        c.server_port = 0;
        c.state = 1;
        break;
    default:
        break;
    }
    // Reading follows the state change, so a probe sent in this step can have its answer taken in
    // the same step.
    read_probe_answers(c);
    if (plat_sock_valid(c.sock)) {
        bool alive = receive_pass(c.sock, c.rx, [&](uint16_t t, const uint8_t* b, size_t n, const std::string&) {
            on_client_frame(c, t, b, n);
        });
        if (!alive) {
            close_sock(c.sock);
            c.rx.reset();
            // A lost connection returns to idle from the connect states on; a search in states 2
            // to 5 is left running.
            if (c.state >= 6) c.state = 1;
        }
    }
}
