// A UDP relay between a client host and one server that impairs what it carries, from a
// seed: loss, duplication, reordering (a datagram held back by up to the jitter) and
// a fixed one-way delay, the same in both directions. Each client endpoint (address and
// port) is relayed from a back port of its own, as an address translator would: the first
// from `back_port`, later ones from free ports. A client that opens a new socket for each
// association (a cabinet's joins do) is then as many peers to the server as on a real
// network, not one peer whose associations collide. Used by the transport benchmarks
// on loopback and, as the `udpimpair` tool, by hand. Single-threaded: the owner calls
// `step` from its own loop.
#pragma once
#include <cstdint>
#include <vector>

#include "gamenet/qu_memnet.h"
#include "platform/net.h"

struct UdpImpairEnds {
    uint8_t front_addr[4];  // where the client sends
    uint16_t front_port;
    uint8_t back_addr[4];   // the relay's own end towards the server
    uint16_t back_port;
    uint8_t server_addr[4];
    uint16_t server_port;
};

class UdpImpairProxy {
public:
    UdpImpairProxy() = default;
    ~UdpImpairProxy();
    UdpImpairProxy(const UdpImpairProxy&) = delete;
    UdpImpairProxy& operator=(const UdpImpairProxy&) = delete;

    // Binds both ends; false (with a message on stderr) when either cannot be bound.
    bool open(const UdpImpairEnds& ends, const MemNetImpair& impair, uint64_t seed);
    void close();
    // Reads what has arrived, impairs it, sends what is due by `now_us` (plat_usec
    // time). Returns when the next held datagram is due (UINT64_MAX when none is).
    uint64_t step(uint64_t now_us);
    // Waits up to `ms` for a datagram on any of its sockets.
    void wait(uint32_t ms);
    // Client endpoints relayed so far (at most kMaxFlows).
    size_t flows() const { return flows_.size(); }
    // The ports actually bound (an end opened with port 0 gets a free one); 0 when closed.
    uint16_t front_port() const;
    uint16_t back_port() const;

    // The impairment from now on (the held datagrams keep their times).
    void set_impair(const MemNetImpair& impair) { impair_ = impair; }

    uint64_t forwarded = 0;
    uint64_t dropped = 0;
    uint64_t duplicated = 0;

    // Client endpoints relayed at most at once; a new one beyond takes the place of the
    // one heard from longest ago.
    static constexpr size_t kMaxFlows = 32;

private:
    // One client endpoint and the back socket its datagrams leave from.
    struct Flow {
        uint8_t addr[4];
        uint16_t port;
        PlatSocket back;
        uint64_t last_us;
    };
    struct Held {
        uint64_t due;
        uint64_t seq;
        bool to_server;
        uint8_t client_addr[4];
        uint16_t client_port;
        std::vector<uint8_t> bytes;
    };
    struct Later {
        bool operator()(const Held& x, const Held& y) const {
            return x.due != y.due ? x.due > y.due : x.seq > y.seq;
        }
    };
    double rnd();
    Flow* flow_for(const uint8_t addr[4], uint16_t port, uint64_t now_us, bool create);
    void take(PlatSocket from, const Flow* flow, uint64_t now_us);
    void deliver(const Held& h);

    PlatSocket front_ = PLAT_INVALID_SOCKET;
    PlatSocket back_ = PLAT_INVALID_SOCKET;  // the first client endpoint's
    UdpImpairEnds ends_{};
    MemNetImpair impair_{};
    std::vector<Flow> flows_;
    uint64_t rng_ = 1;
    uint64_t seq_ = 0;
    std::vector<Held> held_;  // a binary heap under `Later`
};
