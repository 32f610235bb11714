// Shared body of the two reliable-datagram benchmarks (loopback UDP, and the in-memory
// network with its virtual clock): round trip of small reliable messages and
// throughput of 64 KiB messages, for our association and for ENet.
#pragma once
#include <enet/enet.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "gamenet/esctp.h"
#include "gamenet/qu_core.h"
#include "gamenet/qu_memnet.h"
#include "gamenet/qu_sif.h"
#include "gamenet/qu_timer.h"
#include "gamenet/sbuf.h"
#include "platform/clock.h"

namespace bench {

// The clock of one run: virtual (in-memory network) or the platform's.
struct Env {
    MemNet* mem = nullptr;
    uint64_t now_us() const { return mem != nullptr ? MemNet::now_us() : plat_usec(); }
    // One poll every 100 us of virtual time; while nothing is on the wire the clock
    // jumps ahead (at most 2 ms), for both protocols alike.
    void pass() const {
        if (mem == nullptr) return;
        uint64_t now = MemNet::now_us();
        uint64_t next = mem->next_delivery();
        uint64_t step = 100;
        if (next == UINT64_MAX) {
            step = 2000;
        } else if (next > now + 100) {
            step = next - now < 2000 ? next - now : 2000;
        }
        mem->advance(step);
    }
    uint64_t limit_us() const { return mem != nullptr ? 300000000ull : 60000000ull; }
};

constexpr int kPings = 200;
constexpr int kPingBytes = 32;
constexpr int kBulkMessages = 48;
constexpr int kBulkBytes = 65536;

struct Result {
    double rtt_us = 0;
    double mbytes_per_s = 0;
};

// ---------------- our association ----------------

struct ESide {
    QWS_ESCTP_TCB tcb{};
    std::vector<uint8_t> mem;
    QWS_SBUF_POOL* pool = nullptr;
    int got = 0;
    bool up = false;
    bool echo = false;
};
inline ESide* g_ea = nullptr;
inline ESide* g_eb = nullptr;

inline bool esend(ESide& s, int bytes) {
    QWS_SBUF* m = sbufAllocMessageFrom(s.pool, bytes, false);
    if (m == nullptr) return false;
    m->reliability = 1;
    m->stream = 0;
    quEsctpSend(m, &s.tcb);
    return true;
}

inline Result run_esctp(const Env& env, const QuEndpoint& ea, const QuEndpoint& eb) {
    Result res;
    std::vector<uint8_t> work(4096 * 1600 + 1024 * 1024 + 4096);
    quInit(work.data(), int32_t(work.size()), 4096, 1024 * 1024);
    int err = 0;
    quEsctpExit();  // restarted with the window measured here
    quEsctpInit(840350, &err);
    quSifSetRecvBuffer(4 << 20);  // the socket layer's receive-buffer setting (system default otherwise)
    ESide a;
    ESide b;
    g_ea = &a;
    g_eb = &b;
    for (ESide* s : {&a, &b}) {
        s->mem.resize(sbufPoolBytes(2048, 1024 * 1024, 2));
        s->pool = sbufPoolCreate(s->mem.data(), 2048, 1024 * 1024, 2);
    }
    quEsctpSetCallbacks(
        [](void* owner, QWS_ESCTP_ADDR* rec) {
            if (owner == nullptr) {
                QWS_ESCTP_TCB* t = quEsctpCreate(g_eb, &g_eb->tcb, 1, 2, rec->peer, rec->local, g_eb->pool);
                quEsctpAddStream(t, 0, 1);
                rec->assoc = t;
                g_eb->up = true;
            } else {
                static_cast<ESide*>(owner)->up = true;
            }
        },
        [](int, QWS_SBUF* m) {
            ESide* s = static_cast<ESide*>(m->owner);
            s->got++;
            int len = sbufMessageLength(m);
            quEsctpRelease(&s->tcb, m);
            if (s->echo) esend(s == g_ea ? *g_ea : *g_eb, len);
        },
        [](void*, int code) { std::fprintf(stderr, "association lost %d\n", code); },
        [](void*, int) {});
    QWS_SIF_SOCKET listen{};
    quSifOpenUdp(nullptr, &listen, ea, eb, &err);
    quEsctpCreate(&a, &a.tcb, 1, 2, eb, ea, a.pool);
    quEsctpAddStream(&a.tcb, 0, 1);
    quEsctpOpen(&a.tcb);
    auto step = [&] {
        quSifPoll();
        quTmrMngTick();
        quEsctpFlush(&a.tcb);
        if (b.up) quEsctpFlush(&b.tcb);
    };
    // Runs steps until `done`; the clock moves only between steps, so a result is
    // timed at the poll that saw it.
    auto run = [&](auto done, uint64_t until) {
        for (;;) {
            step();
            if (done() || env.now_us() >= until) return;
            env.pass();
        }
    };
    uint64_t limit = env.now_us() + 60000000;
    run([&] { return a.up && b.up; }, limit);
    if (!(a.up && b.up)) std::fprintf(stderr, "association not up\n");
    // Round trip: B echoes every message; A sends the next when the echo is back.
    b.echo = true;
    uint64_t total = 0;
    for (int i = 0; i < kPings; ++i) {
        int want = a.got + 1;
        uint64_t t0 = env.now_us();
        esend(a, kPingBytes);
        run([&] { return a.got >= want; }, t0 + 60000000);
        total += env.now_us() - t0;
        env.pass();
    }
    res.rtt_us = double(total) / kPings;
    b.echo = false;
    // Throughput: 64 KiB messages, queued as the pool allows.
    int queued = 0;
    int base = b.got;
    uint64_t t0 = env.now_us();
    run(
        [&] {
            while (queued < kBulkMessages && esend(a, kBulkBytes)) ++queued;
            return b.got - base >= kBulkMessages;
        },
        t0 + env.limit_us());
    double secs = double(env.now_us() - t0) / 1e6;
    res.mbytes_per_s = double(b.got - base) * kBulkBytes / 1e6 / secs;
    quEsctpDestroy(&a.tcb);
    quEsctpDestroy(&b.tcb);
    if (listen.state == QU_SIF_OPEN) quSifCloseUdp(&listen);
    sbufPoolRelease(a.pool);
    sbufPoolRelease(b.pool);
    quEsctpExit();
    quExit();
    return res;
}

// ---------------- ENet ----------------

inline void enet_pump(ENetHost* h, int& got, ENetPeer** peer_out, bool echo) {
    ENetEvent ev;
    while (enet_host_service(h, &ev, 0) > 0) {
        if (ev.type == ENET_EVENT_TYPE_CONNECT && peer_out != nullptr) *peer_out = ev.peer;
        if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
            ++got;
            size_t len = ev.packet->dataLength;
            enet_packet_destroy(ev.packet);
            if (echo) {
                std::vector<uint8_t> buf(len, 0);
                enet_peer_send(ev.peer, 0, enet_packet_create(buf.data(), len, ENET_PACKET_FLAG_RELIABLE));
            }
        }
    }
}

inline Result run_enet(const Env& env, uint32_t host_a, uint16_t port_a, uint32_t host_b, uint16_t port_b) {
    Result res;
    enet_initialize();
    ENetAddress aa{host_a, port_a};
    ENetAddress ab{host_b, port_b};
    ENetHost* ha = enet_host_create(&aa, 1, 1, 0, 0);
    ENetHost* hb = enet_host_create(&ab, 1, 1, 0, 0);
    if (ha == nullptr || hb == nullptr) {
        std::fprintf(stderr, "enet host create failed\n");
        return res;
    }
    ENetPeer* pa = enet_host_connect(ha, &ab, 1, 0);
    ENetPeer* pb = nullptr;
    ENetPeer* pa_conn = nullptr;
    int got_a = 0;
    int got_b = 0;
    bool echo_b = false;
    auto step = [&] {
        enet_pump(ha, got_a, &pa_conn, false);
        enet_pump(hb, got_b, &pb, echo_b);
        enet_host_flush(ha);
        enet_host_flush(hb);
    };
    auto run = [&](auto done, uint64_t until) {
        for (;;) {
            step();
            if (done() || env.now_us() >= until) return;
            env.pass();
        }
    };
    uint64_t limit = env.now_us() + 60000000;
    run([&] { return pa_conn != nullptr && pb != nullptr; }, limit);
    if (pa_conn == nullptr || pb == nullptr) std::fprintf(stderr, "enet not connected\n");
    echo_b = true;
    uint64_t total = 0;
    std::vector<uint8_t> small(kPingBytes, 1);
    for (int i = 0; i < kPings; ++i) {
        int want = got_a + 1;
        uint64_t t0 = env.now_us();
        enet_peer_send(pa, 0, enet_packet_create(small.data(), small.size(), ENET_PACKET_FLAG_RELIABLE));
        run([&] { return got_a >= want; }, t0 + 60000000);
        total += env.now_us() - t0;
        env.pass();
    }
    res.rtt_us = double(total) / kPings;
    echo_b = false;
    std::vector<uint8_t> big(kBulkBytes, 2);
    int base = got_b;
    uint64_t t0 = env.now_us();
    for (int i = 0; i < kBulkMessages; ++i)
        enet_peer_send(pa, 0, enet_packet_create(big.data(), big.size(), ENET_PACKET_FLAG_RELIABLE));
    run([&] { return got_b - base >= kBulkMessages; }, t0 + env.limit_us());
    double secs = double(env.now_us() - t0) / 1e6;
    res.mbytes_per_s = double(got_b - base) * kBulkBytes / 1e6 / secs;
    enet_host_destroy(ha);
    enet_host_destroy(hb);
    enet_deinitialize();
    return res;
}

inline void print_row(const char* net, const Result& ours, const Result& enet) {
    std::printf("%-22s  rtt us: ours %9.1f  enet %9.1f  (ours/enet %.2f)   MB/s: ours %8.2f  enet %8.2f  (ours/enet %.2f)\n",
                net, ours.rtt_us, enet.rtt_us, ours.rtt_us / enet.rtt_us, ours.mbytes_per_s, enet.mbytes_per_s,
                ours.mbytes_per_s / enet.mbytes_per_s);
    std::fflush(stdout);
}

}  // namespace bench
