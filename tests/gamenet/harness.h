// Two ESCTP associations on the in-memory network: A opens towards B, B accepts
// passively through a socket registered for A's endpoint.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "gamenet/esctp.h"
#include "gamenet/qu_core.h"
#include "gamenet/qu_memnet.h"
#include "gamenet/sbuf.h"

struct Delivered {
    int stream;
    std::vector<uint8_t> bytes;
};

struct Side {
    QWS_ESCTP_TCB tcb{};
    QWS_SBUF_POOL* pool = nullptr;
    std::vector<uint8_t> pool_mem;
    std::vector<Delivered> got;
    bool up = false;
    int lost = 0;
    int closed = -1;
    bool hold = false;  // keep delivered messages (their window credit) instead of releasing them
    std::vector<QWS_SBUF*> held;
};

// Library-wide set-up shared by the gamenet tests: work area, clock, network.
class NetEnv {
public:
    explicit NetEnv(uint32_t a_rwnd = 840350, uint64_t seed = 7);
    ~NetEnv();
    MemNet net;
    std::vector<uint8_t> work;
};

class Pair {
public:
    explicit Pair(NetEnv& env, int streams = 4);
    ~Pair();

    static const QuEndpoint kA;
    static const QuEndpoint kB;

    NetEnv& env;
    Side a;
    Side b;
    QWS_SIF_SOCKET listen_sock{};

    // Opens A towards B and runs until both are up (false on time-out).
    bool connect(uint64_t max_ms = 10000);
    // Builds a message from bytes in the side's pool and queues it.
    bool send(Side& s, int stream, const std::vector<uint8_t>& bytes, bool reliable = true, bool unordered = false);
    // Polls, ticks timers and flushes both sides, moving the clock 1 ms a step.
    void run_ms(uint64_t ms);
    // Runs until `done` holds or `max_ms` pass; returns whether it held.
    template <class F>
    bool run_until(F done, uint64_t max_ms) {
        for (uint64_t i = 0; i < max_ms; ++i) {
            if (done()) return true;
            run_ms(1);
        }
        return done();
    }
    void release_held(Side& s);
};

std::vector<uint8_t> pattern_bytes(size_t n, uint32_t seed);
uint32_t stat_word(int word);
