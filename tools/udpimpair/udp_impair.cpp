#include "udp_impair.h"

#include <algorithm>
#include <cstdio>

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
    if (plat_sock_valid(front_)) plat_sock_close(front_);
    if (plat_sock_valid(back_)) plat_sock_close(back_);
    front_ = back_ = PLAT_INVALID_SOCKET;
    held_.clear();
    client_port_ = 0;
}

double UdpImpairProxy::rnd() {
    // xorshift64*, as the in-memory network's impairment.
    rng_ ^= rng_ >> 12;
    rng_ ^= rng_ << 25;
    rng_ ^= rng_ >> 27;
    return double((rng_ * 0x2545F4914F6CDD1Dull) >> 11) / double(1ull << 53);
}

void UdpImpairProxy::take(PlatSocket from, bool to_server, uint64_t now_us) {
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
            std::copy(addr, addr + 4, client_addr_);
            client_port_ = port;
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
            held_.push_back(Held{due, seq_++, to_server, std::vector<uint8_t>(buf, buf + n)});
            std::push_heap(held_.begin(), held_.end(), Later{});
        }
    }
}

void UdpImpairProxy::deliver(const Held& h) {
    const void* data = h.bytes.empty() ? static_cast<const void*>("") : h.bytes.data();
    if (h.to_server) {
        plat_sock_sendto(back_, data, h.bytes.size(), ends_.server_addr, ends_.server_port);
    } else if (client_port_ != 0) {
        plat_sock_sendto(front_, data, h.bytes.size(), client_addr_, client_port_);
    }
    ++forwarded;
}

uint64_t UdpImpairProxy::step(uint64_t now_us) {
    if (!plat_sock_valid(front_)) return UINT64_MAX;
    take(front_, true, now_us);
    take(back_, false, now_us);
    while (!held_.empty() && held_.front().due <= now_us) {
        std::pop_heap(held_.begin(), held_.end(), Later{});
        Held h = std::move(held_.back());
        held_.pop_back();
        deliver(h);
    }
    return held_.empty() ? UINT64_MAX : held_.front().due;
}

void UdpImpairProxy::wait(uint32_t ms) {
    if (!plat_sock_valid(front_)) return;
    PlatSockPoll items[2] = {{front_, true, false, false, false}, {back_, true, false, false, false}};
    plat_sock_wait_any(items, 2, ms);
}
