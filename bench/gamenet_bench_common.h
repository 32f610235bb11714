// Shared body of the two reliable-datagram benchmarks (loopback UDP through the
// impairing relay, and the in-memory network with its virtual clock), for our
// association and for ENet alike: the round trip of small reliable messages, the
// throughput of 64 KiB messages, and the time until the last of 2,000 reliable
// messages queued at once arrives. Each figure is the median of several seeded runs;
// a run that does not finish within its limit is reported as such.
#pragma once
#include <enet/enet.h>

#include <algorithm>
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
#include "udp_impair.h"

namespace bench {

// The clock and the path of one run: virtual (in-memory network) or the platform's,
// with an optional relay in the path that is stepped with the endpoints.
struct Env {
    MemNet* mem = nullptr;
    UdpImpairProxy* relay = nullptr;
    uint64_t now_us() const { return mem != nullptr ? MemNet::now_us() : plat_usec(); }
    // One poll every 100 us of virtual time; while nothing is on the wire the clock
    // jumps ahead (at most 2 ms), for both protocols alike.
    void pass() const {
        if (relay != nullptr) relay->step(plat_usec());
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
constexpr int kBurstMessages = 2000;
constexpr int kBurstBytes = 200;

// A negative figure: the phase did not finish within its limit.
struct Result {
    double rtt_us = -1;
    double mbytes_per_s = -1;
    double burst_ms = -1;
};

// Where each end is and where it sends: directly to the other end, or to the relay.
struct Ends {
    QuEndpoint a;       // A's own endpoint
    QuEndpoint a_to;    // where A sends
    QuEndpoint b;       // B's own endpoint
    QuEndpoint b_from;  // where B sees A's datagrams come from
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

inline Result run_esctp(const Env& env, const Ends& e) {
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
    quSifOpenUdp(nullptr, &listen, e.b_from, e.b, &err);
    quEsctpCreate(&a, &a.tcb, 1, 2, e.a_to, e.a, a.pool);
    quEsctpAddStream(&a.tcb, 0, 1);
    quEsctpOpen(&a.tcb);
    auto step = [&] {
        quSifPoll();
        quTmrMngTick();
        quEsctpPoll();
        quEsctpFlush(&a.tcb);
        if (b.up) quEsctpFlush(&b.tcb);
    };
    // Runs steps until `done`; the clock moves only between steps, so a result is
    // timed at the poll that saw it. False when `until` came first.
    auto run = [&](auto done, uint64_t until) {
        for (;;) {
            step();
            if (done()) return true;
            if (env.now_us() >= until) return false;
            env.pass();
        }
    };
    if (!run([&] { return a.up && b.up; }, env.now_us() + 60000000)) {
        std::fprintf(stderr, "association not up\n");
    } else {
        // Round trip: B echoes every message; A sends the next when the echo is back.
        b.echo = true;
        uint64_t total = 0;
        const uint64_t t_end = env.now_us() + env.limit_us();
        bool ok = true;
        for (int i = 0; i < kPings && ok; ++i) {
            int want = a.got + 1;
            uint64_t t0 = env.now_us();
            esend(a, kPingBytes);
            ok = run([&] { return a.got >= want; }, t_end);
            total += env.now_us() - t0;
            env.pass();
        }
        if (ok) res.rtt_us = double(total) / kPings;
        b.echo = false;
        // Throughput: 64 KiB messages, queued as the pool allows.
        if (ok) {
            int queued = 0;
            int base = b.got;
            uint64_t t0 = env.now_us();
            ok = run(
                [&] {
                    while (queued < kBulkMessages && esend(a, kBulkBytes)) ++queued;
                    return b.got - base >= kBulkMessages;
                },
                t0 + env.limit_us());
            double secs = double(env.now_us() - t0) / 1e6;
            if (ok) res.mbytes_per_s = double(b.got - base) * kBulkBytes / 1e6 / secs;
        }
        // 2,000 small messages queued at once (as the pool allows): until the last arrives.
        if (ok) {
            int queued = 0;
            int base = b.got;
            uint64_t t0 = env.now_us();
            ok = run(
                [&] {
                    while (queued < kBurstMessages && esend(a, kBurstBytes)) ++queued;
                    return b.got - base >= kBurstMessages;
                },
                t0 + env.limit_us());
            if (ok) res.burst_ms = double(env.now_us() - t0) / 1e3;
        }
    }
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
        if (ev.type == ENET_EVENT_TYPE_DISCONNECT) std::fprintf(stderr, "enet peer disconnected\n");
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

// Addresses in network order, ports host order; `a_to` is where A connects.
inline Result run_enet(const Env& env, ENetAddress own_a, ENetAddress a_to, ENetAddress own_b) {
    Result res;
    enet_initialize();
    ENetHost* ha = enet_host_create(&own_a, 1, 1, 0, 0);
    ENetHost* hb = enet_host_create(&own_b, 1, 1, 0, 0);
    if (ha == nullptr || hb == nullptr) {
        std::fprintf(stderr, "enet host create failed\n");
        return res;
    }
    ENetPeer* pa = enet_host_connect(ha, &a_to, 1, 0);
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
            if (done()) return true;
            if (env.now_us() >= until) return false;
            env.pass();
        }
    };
    if (!run([&] { return pa_conn != nullptr && pb != nullptr; }, env.now_us() + 60000000)) {
        std::fprintf(stderr, "enet not connected\n");
    } else {
        echo_b = true;
        uint64_t total = 0;
        std::vector<uint8_t> small(kPingBytes, 1);
        const uint64_t t_end = env.now_us() + env.limit_us();
        bool ok = true;
        for (int i = 0; i < kPings && ok; ++i) {
            int want = got_a + 1;
            uint64_t t0 = env.now_us();
            enet_peer_send(pa, 0, enet_packet_create(small.data(), small.size(), ENET_PACKET_FLAG_RELIABLE));
            ok = run([&] { return got_a >= want; }, t_end);
            total += env.now_us() - t0;
            env.pass();
        }
        if (ok) res.rtt_us = double(total) / kPings;
        echo_b = false;
        if (ok) {
            std::vector<uint8_t> big(kBulkBytes, 2);
            int base = got_b;
            uint64_t t0 = env.now_us();
            for (int i = 0; i < kBulkMessages; ++i)
                enet_peer_send(pa, 0, enet_packet_create(big.data(), big.size(), ENET_PACKET_FLAG_RELIABLE));
            ok = run([&] { return got_b - base >= kBulkMessages; }, t0 + env.limit_us());
            double secs = double(env.now_us() - t0) / 1e6;
            if (ok) res.mbytes_per_s = double(got_b - base) * kBulkBytes / 1e6 / secs;
        }
        if (ok) {
            std::vector<uint8_t> msg(kBurstBytes, 3);
            int base = got_b;
            uint64_t t0 = env.now_us();
            for (int i = 0; i < kBurstMessages; ++i)
                enet_peer_send(pa, 0, enet_packet_create(msg.data(), msg.size(), ENET_PACKET_FLAG_RELIABLE));
            ok = run([&] { return got_b - base >= kBurstMessages; }, t0 + env.limit_us());
            if (ok) res.burst_ms = double(env.now_us() - t0) / 1e3;
        }
    }
    enet_host_destroy(ha);
    enet_host_destroy(hb);
    enet_deinitialize();
    return res;
}

// ---------------- report ----------------

// Median of the finished runs; negative (did not finish) when any run did not.
inline double median(std::vector<double> v) {
    if (v.empty()) return -1;
    for (double x : v)
        if (x < 0) return -1;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Runs {
    std::vector<double> rtt, mbps, burst;
    void add(const Result& r) {
        rtt.push_back(r.rtt_us);
        mbps.push_back(r.mbytes_per_s);
        burst.push_back(r.burst_ms);
    }
};

inline void print_header() {
    std::printf("%-18s | %-30s | %-30s | %-30s\n", "", "round trip (us)", "throughput (MB/s)",
                "2000 messages, last in (ms)");
    std::printf("%-18s | %9s %9s %9s | %9s %9s %9s | %9s %9s %9s\n", "path", "ours", "enet", "ours/enet", "ours",
                "enet", "enet/ours", "ours", "enet", "ours/enet");
    std::fflush(stdout);
}

inline void print_cell(double ours, double enet, bool time_like) {
    auto num = [](double v) {
        static char buf[4][32];
        static int k = 0;
        char* b = buf[k++ & 3];
        if (v < 0) std::snprintf(b, 32, "%9s", "DNF");
        else std::snprintf(b, 32, "%9.1f", v);
        return b;
    };
    const char* o = num(ours);
    const char* e = num(enet);
    if (ours <= 0 || enet <= 0) {
        std::printf(" %s %s %9s |", o, e, "-");
    } else {
        // Below 1 is better for us in every column: times ours/enet, throughput enet/ours.
        std::printf(" %s %s %9.2f |", o, e, time_like ? ours / enet : enet / ours);
    }
}

inline void print_row(const char* path, const Runs& ours, const Runs& enet) {
    std::printf("%-18s |", path);
    print_cell(median(ours.rtt), median(enet.rtt), true);
    print_cell(median(ours.mbps), median(enet.mbps), false);
    print_cell(median(ours.burst), median(enet.burst), true);
    std::printf("\n");
    std::fflush(stdout);
}

}  // namespace bench
