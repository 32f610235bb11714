/*
 * Simulates a UDP network in memory, on a virtual clock that moves only when advance is called.
 * Once installed, it stands in for both the socket layer and the clock source. A send looks up the
 * receiving socket and puts the datagram, stamped with its due time, into that socket's inbox,
 * where a receive finds it once the clock has reached that time. Bandwidth, delay, reordering,
 * loss and duplication are applied on sending and drawn from a seeded generator, so the same seed
 * and the same calls give the same run.
 */
#include "gamenet/qu_memnet.h"

#include <algorithm>
#include <cstring>

#include "gamenet/qu_core.h"
#include "platform/net.h"

namespace {
// Shared by all instances and not reset by install, so time carries on from one to the next. It
// counts microseconds.
uint64_t g_now_us = 1000000;
uint64_t virtual_counter() { return g_now_us; }
}  // namespace

// A seed of 0 is replaced because the xorshift steps would keep a zero state at zero for good.
MemNet::MemNet(uint64_t seed) : rng_(seed != 0 ? seed : 0x9E3779B97F4A7C15ull) {}
MemNet::~MemNet() = default;

void MemNet::install() {
    quSifSetNet(this);
    quClockSetSource(virtual_counter, 1000000);
}

void MemNet::uninstall() {
    quSifSetNet(nullptr);
    quClockSetSource(nullptr, 0);
}

uint64_t MemNet::now_us() { return g_now_us; }
void MemNet::advance(uint64_t us) { g_now_us += us; }

double MemNet::rnd() {
    // xorshift64*: the impairment stage keeps its own seeded sequence.
    rng_ ^= rng_ >> 12;
    rng_ ^= rng_ << 25;
    rng_ ^= rng_ >> 27;
    // The top 53 bits divided by 2^53 give a value from 0 up to but not including 1, so a
    // probability of 0 never hits and 1 always does.
    return double((rng_ * 0x2545F4914F6CDD1Dull) >> 11) / double(1ull << 53);
}

// Gives the time of the earliest datagram in any inbox, or UINT64_MAX when all are empty. It looks
// only at each front, which is enough because the inboxes are heaps.
uint64_t MemNet::next_delivery() const {
    uint64_t best = UINT64_MAX;
    for (const auto& [h, s] : socks_) {
        if (!s.inbox.empty() && s.inbox.front().due < best) best = s.inbox.front().due;
    }
    return best;
}

void MemNet::enqueue(Sock& s, Datagram d) {
    s.inbox.push_back(std::move(d));
    std::push_heap(s.inbox.begin(), s.inbox.end(), Later{});
}

// A socket bound to address 0 receives for any address on its port. Returns -1 when nobody
// listens.
int MemNet::find(const QuEndpoint& to) const {
    for (const auto& [h, s] : socks_) {
        if (s.local.port == to.port && (s.local.addr == to.addr || s.local.addr == 0)) return h;
    }
    return -1;
}

int MemNet::udp_open(const QuEndpoint& local, int, int* code, int* wsa, const char** op) {
    QuEndpoint ep = local;
    if (ep.port == 0) {
        for (uint16_t p = 40000; p < 60000; ++p) {
            if (find(QuEndpoint{ep.addr, p}) < 0) {
                ep.port = p;
                break;
            }
        }
    }
    for (const auto& [h, s] : socks_) {
        // Address 0 on either side clashes with every address on the same port. The code reported
        // is the one that makes start_connection move to another local port.
        if (s.local.port == ep.port && (s.local.addr == ep.addr || s.local.addr == 0 || ep.addr == 0)) {
            *code = QU_SIF_ADDR_IN_USE;
            *wsa = PLAT_WSAEADDRINUSE;
            *op = "Bind";
            return -1;
        }
    }
    int h = next_handle_++;
    socks_[h].local = ep;
    return h;
}

void MemNet::udp_close(int handle) { socks_.erase(handle); }

QuEndpoint MemNet::udp_local(int handle) {
    auto it = socks_.find(handle);
    return it != socks_.end() ? it->second.local : QuEndpoint{};
}

long MemNet::udp_sendto(int handle, const uint8_t* data, size_t len, const QuEndpoint& to, int* wsa) {
    auto it = socks_.find(handle);
    if (it == socks_.end()) {
        *wsa = PLAT_WSAENOTSOCK;
        return -1;
    }
    ++sent;
    Sock& src = it->second;
    uint64_t depart = g_now_us;
    if (impair.bytes_per_sec != 0) {
        // Datagrams queue behind each other on the sender's link. At 100000 bytes per second, 72
        // bytes count as 100 and take 1000 us, so a second one sent at the same moment departs
        // after 2000 us.
        uint64_t start = src.link_free > g_now_us ? src.link_free : g_now_us;
        depart = start + (uint64_t(len) + 28) * 1000000 / impair.bytes_per_sec;
        src.link_free = depart;
    }
    if (tap != nullptr) tap->push_back(Record{src.local, to, std::vector<uint8_t>(data, data + len)});
    if (filter != nullptr && !filter(filter_ctx, src.local, to, data, len)) {
        ++lost;
        // A lost datagram still reports its full length, since a UDP sender is not told of the
        // loss.
        return long(len);
    }
    int dst = find(to);
    // Drawn before the loss test, so a loss takes both copies. The loss draw also comes before the
    // check for a receiver, which keeps the random sequence the same whether or not one exists.
    int copies = rnd() < impair.duplicate ? 2 : 1;
    if (rnd() < impair.loss || dst < 0) {
        ++lost;
        return long(len);
    }
    for (int i = 0; i < copies; ++i) {
        uint64_t due = depart + impair.delay_us;
        if (impair.jitter_us != 0 && rnd() < impair.reorder) due += uint64_t(rnd() * double(impair.jitter_us));
        Datagram d{due, seq_++, src.local, std::vector<uint8_t>(data, data + len)};
        if (d.from.addr == 0) d.from.addr = to.addr;  // a wildcard binding answers from the address it was reached at
        enqueue(socks_[dst], std::move(d));
    }
    return long(len);
}

// Bypasses the tap, the filter, the impairments and the counters: the datagram is due at once,
// with whatever sender the caller names.
void MemNet::inject(const QuEndpoint& from, const QuEndpoint& to, const uint8_t* data, size_t len) {
    int dst = find(to);
    if (dst < 0) return;
    enqueue(socks_[dst], Datagram{g_now_us, seq_++, from, std::vector<uint8_t>(data, data + len)});
}

long MemNet::udp_recvfrom(int handle, uint8_t* buf, size_t cap, QuEndpoint* from, int* wsa) {
    auto it = socks_.find(handle);
    if (it == socks_.end()) {
        *wsa = PLAT_WSAENOTSOCK;
        return -1;
    }
    auto& inbox = it->second.inbox;
    if (inbox.empty() || inbox.front().due > g_now_us) {
        *wsa = PLAT_WSAEWOULDBLOCK;
        return -1;
    }
    std::pop_heap(inbox.begin(), inbox.end(), Later{});
    Datagram d = std::move(inbox.back());
    inbox.pop_back();
    // The datagram has already left the inbox, so one too large for the buffer is gone and the
    // next receive gets the one after it.
    if (d.bytes.size() > cap) {
        *wsa = PLAT_WSAEMSGSIZE;
        return -1;
    }
    // An empty datagram has no bytes to copy (and its vector may hold no storage).
    if (!d.bytes.empty()) std::memcpy(buf, d.bytes.data(), d.bytes.size());
    *from = d.from;
    ++delivered;
    return long(d.bytes.size());
}
