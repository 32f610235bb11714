#include "udp_impair.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

UdpImpairProxy::~UdpImpairProxy() { close(); }

bool UdpImpairProxy::open(const UdpImpairEnds& ends, const MemNetImpair& impair, uint64_t seed) {
    close();
    ends_ = ends;
    impair_ = impair;
    rng_ = seed != 0 ? seed : 0x9E3779B97F4A7C15ull;
    front_ = plat_sock_open(PlatSockKind::datagram);
    back_ = plat_sock_open(PlatSockKind::datagram);
    if (!plat_sock_valid(front_) || !plat_sock_valid(back_) ||
        plat_sock_bind_addr(front_, ends.front_addr, ends.front_port) != 0 ||
        plat_sock_bind_addr(back_, ends.back_addr, ends.back_port) != 0) {
        std::fprintf(stderr, "udpimpair: cannot bind ports %u and %u\n", ends.front_port, ends.back_port);
        close();
        return false;
    }
    plat_sock_set_buffers(front_, 4 << 20, 4 << 20);
    plat_sock_set_buffers(back_, 4 << 20, 4 << 20);
    return true;
}

void UdpImpairProxy::close() {
    for (Flow& f : flows_)
        if (f.back != back_ && plat_sock_valid(f.back)) plat_sock_close(f.back);
    flows_.clear();
    if (plat_sock_valid(front_)) plat_sock_close(front_);
    if (plat_sock_valid(back_)) plat_sock_close(back_);
    front_ = back_ = PLAT_INVALID_SOCKET;
    held_.clear();
}

double UdpImpairProxy::rnd() {
    // xorshift64*, as the in-memory network's impairment.
    rng_ ^= rng_ >> 12;
    rng_ ^= rng_ << 25;
    rng_ ^= rng_ >> 27;
    return double((rng_ * 0x2545F4914F6CDD1Dull) >> 11) / double(1ull << 53);
}

UdpImpairProxy::Flow* UdpImpairProxy::flow_for(const uint8_t addr[4], uint16_t port, uint64_t now_us, bool create) {
    for (Flow& f : flows_)
        if (f.port == port && std::memcmp(f.addr, addr, 4) == 0) return &f;
    if (!create) return nullptr;
    Flow f{};
    std::memcpy(f.addr, addr, 4);
    f.port = port;
    f.last_us = now_us;
    if (flows_.empty()) {
        f.back = back_;
        flows_.push_back(f);
        return &flows_.back();
    }
    // A later client endpoint gets a free port of its own on the back address.
    f.back = plat_sock_open(PlatSockKind::datagram);
    if (!plat_sock_valid(f.back) || plat_sock_bind_addr(f.back, ends_.back_addr, 0) != 0) {
        if (plat_sock_valid(f.back)) plat_sock_close(f.back);
        std::fprintf(stderr, "udpimpair: no back port for client port %u\n", port);
        return nullptr;
    }
    plat_sock_set_buffers(f.back, 4 << 20, 4 << 20);
    if (flows_.size() >= kMaxFlows) {
        // The first endpoint keeps the main back port; of the others the one heard from
        // longest ago gives its place.
        auto oldest = std::min_element(flows_.begin() + 1, flows_.end(),
                                       [](const Flow& x, const Flow& y) { return x.last_us < y.last_us; });
        plat_sock_close(oldest->back);
        *oldest = f;
        return &*oldest;
    }
    flows_.push_back(f);
    return &flows_.back();
}

void UdpImpairProxy::take(PlatSocket from, const Flow* flow, uint64_t now_us) {
    const bool to_server = flow == nullptr;
    // The flow's endpoint is copied: a new flow may move the vector while this reads.
    uint8_t client_addr[4] = {};
    uint16_t client_port = 0;
    if (flow) {
        std::memcpy(client_addr, flow->addr, 4);
        client_port = flow->port;
    }
    uint8_t buf[65536];
    for (;;) {
        uint8_t addr[4];
        uint16_t port = 0;
        long n = plat_sock_recvfrom(from, buf, sizeof buf, addr, &port);
        if (n < 0) {
            if (plat_sock_last_error() == PLAT_WSAEMSGSIZE) continue;
            return;  // nothing more for now
        }
        if (to_server) {
            Flow* f = flow_for(addr, port, now_us, true);
            if (f == nullptr) continue;
            f->last_us = now_us;
            std::memcpy(client_addr, addr, 4);
            client_port = port;
        }
        int copies = rnd() < impair_.duplicate ? 2 : 1;
        if (rnd() < impair_.loss) {
            ++dropped;
            continue;
        }
        if (copies == 2) ++duplicated;
        for (int i = 0; i < copies; ++i) {
            uint64_t due = now_us + impair_.delay_us;
            if (impair_.jitter_us != 0 && rnd() < impair_.reorder) due += uint64_t(rnd() * double(impair_.jitter_us));
            Held h{due, seq_++, to_server, {}, client_port, std::vector<uint8_t>(buf, buf + n)};
            std::memcpy(h.client_addr, client_addr, 4);
            held_.push_back(std::move(h));
            std::push_heap(held_.begin(), held_.end(), Later{});
        }
    }
}

void UdpImpairProxy::deliver(const Held& h) {
    const void* data = h.bytes.empty() ? static_cast<const void*>("") : h.bytes.data();
    // A flow given up meanwhile takes nothing more either way.
    const Flow* f = flow_for(h.client_addr, h.client_port, 0, false);
    if (f == nullptr) return;
    if (h.to_server) plat_sock_sendto(f->back, data, h.bytes.size(), ends_.server_addr, ends_.server_port);
    else plat_sock_sendto(front_, data, h.bytes.size(), f->addr, f->port);
    ++forwarded;
}

uint64_t UdpImpairProxy::step(uint64_t now_us) {
    if (!plat_sock_valid(front_)) return UINT64_MAX;
    take(front_, nullptr, now_us);
    for (size_t i = 0; i < flows_.size(); ++i) take(flows_[i].back, &flows_[i], now_us);
    while (!held_.empty() && held_.front().due <= now_us) {
        std::pop_heap(held_.begin(), held_.end(), Later{});
        Held h = std::move(held_.back());
        held_.pop_back();
        deliver(h);
    }
    return held_.empty() ? UINT64_MAX : held_.front().due;
}

uint16_t UdpImpairProxy::front_port() const {
    int p = plat_sock_valid(front_) ? plat_sock_local_port(front_) : -1;
    return p > 0 ? uint16_t(p) : 0;
}

uint16_t UdpImpairProxy::back_port() const {
    int p = plat_sock_valid(back_) ? plat_sock_local_port(back_) : -1;
    return p > 0 ? uint16_t(p) : 0;
}

void UdpImpairProxy::wait(uint32_t ms) {
    if (!plat_sock_valid(front_)) return;
    PlatSockPoll items[kMaxFlows + 2];
    size_t n = 0;
    items[n++] = {front_, true, false, false, false};
    items[n++] = {back_, true, false, false, false};
    for (const Flow& f : flows_)
        if (f.back != back_) items[n++] = {f.back, true, false, false, false};
    plat_sock_wait_any(items, n, ms);
}
