// An in-memory datagram network with a virtual clock, for tests and benchmarks of the
// game-network library: sockets bound to endpoints, and a seeded impairment stage
// (loss, duplication, reordering, delay, link rate). Install it with `install`; the
// library's clock then reads the virtual time, which only `advance` moves.
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include "gamenet/qu_sif.h"

struct MemNetImpair {
    double loss = 0;            // probability a datagram is lost
    double duplicate = 0;       // probability it arrives twice
    double reorder = 0;         // probability it is held back by up to `jitter_us`
    uint64_t delay_us = 0;      // one-way delay
    uint64_t jitter_us = 0;
    uint64_t bytes_per_sec = 0;  // link rate per sender (0: unlimited)
};

class MemNet final : public QuNet {
public:
    explicit MemNet(uint64_t seed = 1);
    ~MemNet() override;

    void install();    // becomes the library's network and clock
    void uninstall();  // back to the platform's
    static uint64_t now_us();
    void advance(uint64_t us);
    // Time of the next datagram due anywhere (UINT64_MAX when none waits).
    uint64_t next_delivery() const;

    MemNetImpair impair;
    uint64_t sent = 0;
    uint64_t lost = 0;
    uint64_t delivered = 0;
    // When set, every datagram sent is recorded here (sender, receiver, bytes).
    struct Record {
        QuEndpoint from;
        QuEndpoint to;
        std::vector<uint8_t> bytes;
    };
    std::vector<Record>* tap = nullptr;
    // When set, decides per datagram: false drops it (after the tap saw it).
    bool (*filter)(void* ctx, const QuEndpoint& from, const QuEndpoint& to, const uint8_t* data, size_t len) = nullptr;
    void* filter_ctx = nullptr;
    // Hands a datagram to the socket bound at `to`, as if `from` had sent it now.
    void inject(const QuEndpoint& from, const QuEndpoint& to, const uint8_t* data, size_t len);

    int udp_open(const QuEndpoint& local, int recv_buffer, int* code, int* wsa, const char** op) override;
    void udp_close(int handle) override;
    QuEndpoint udp_local(int handle) override;
    long udp_sendto(int handle, const uint8_t* data, size_t len, const QuEndpoint& to, int* wsa) override;
    long udp_recvfrom(int handle, uint8_t* buf, size_t cap, QuEndpoint* from, int* wsa) override;

private:
    struct Datagram {
        uint64_t due;
        uint64_t seq;
        QuEndpoint from;
        std::vector<uint8_t> bytes;
    };
    // Heap order: the datagram due first (then sent first) on top.
    struct Later {
        bool operator()(const Datagram& x, const Datagram& y) const {
            return x.due != y.due ? x.due > y.due : x.seq > y.seq;
        }
    };
    struct Sock {
        QuEndpoint local;
        std::vector<Datagram> inbox;  // a binary heap under `Later`
        uint64_t link_free = 0;
    };
    void enqueue(Sock& s, Datagram d);
    double rnd();
    int find(const QuEndpoint& to) const;
    uint64_t rng_;
    uint64_t seq_ = 0;
    int next_handle_ = 1;
    std::map<int, Sock> socks_;
};
