// udpimpair: a UDP relay that loses, duplicates, reorders and delays datagrams from a
// seed, between a client host and one server, for trying the game network by hand.
// Usage: udpimpair LISTEN_PORT SERVER_PORT [loss dup reorder delay_ms jitter_ms seed]
// Listens on 127.0.0.1:LISTEN_PORT, relays to 127.0.0.1:SERVER_PORT from
// 127.0.0.1:LISTEN_PORT+1 (LISTEN_PORT 0: two free ports, printed on the first line);
// each further client port is relayed from a free port of its own, as through an address
// translator, so the server tells the client's sockets apart.
// Probabilities are fractions (0.05 is 5 %). SIGUSR1 turns the impairment off and on
// again ("udpimpair: impairment off" / "on"), so a long run can lose datagrams for a while
// on the same ports. Ends on SIGINT/SIGTERM and prints what it did.
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/clock.h"
#include "platform/signals.h"
#include "udp_impair.h"

namespace {
volatile std::sig_atomic_t g_toggles = 0;
void on_toggle(int) { g_toggles = g_toggles + 1; }

bool parse_port(const char* s, uint16_t* out, long lowest) {
    char* end = nullptr;
    long v = std::strtol(s, &end, 10);
    if (end == s || *end != 0 || v < lowest || v > 65534) return false;
    *out = uint16_t(v);
    return true;
}
bool parse_fraction(const char* s, double* out) {
    char* end = nullptr;
    double v = std::strtod(s, &end);
    if (end == s || *end != 0 || !(v >= 0 && v <= 1)) return false;
    *out = v;
    return true;
}
bool parse_ms(const char* s, uint64_t* out_us) {
    char* end = nullptr;
    long v = std::strtol(s, &end, 10);
    if (end == s || *end != 0 || v < 0 || v > 60000) return false;
    *out_us = uint64_t(v) * 1000;
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    UdpImpairEnds ends{{127, 0, 0, 1}, 0, {127, 0, 0, 1}, 0, {127, 0, 0, 1}, 0};
    MemNetImpair imp;
    uint64_t seed = 1;
    bool ok = (argc == 3 || argc == 9) && parse_port(argv[1], &ends.front_port, 0) &&
              parse_port(argv[2], &ends.server_port, 1);
    if (ok && argc == 9) {
        char* end = nullptr;
        seed = std::strtoull(argv[8], &end, 10);
        ok = parse_fraction(argv[3], &imp.loss) && parse_fraction(argv[4], &imp.duplicate) &&
             parse_fraction(argv[5], &imp.reorder) && parse_ms(argv[6], &imp.delay_us) &&
             parse_ms(argv[7], &imp.jitter_us) && end != argv[8] && *end == 0;
    }
    if (!ok) {
        std::fprintf(stderr, "usage: udpimpair LISTEN_PORT SERVER_PORT [loss dup reorder delay_ms jitter_ms seed]\n");
        return 2;
    }
    ends.back_port = ends.front_port != 0 ? uint16_t(ends.front_port + 1) : 0;
    plat_install_quit_signals();
    std::signal(SIGUSR1, on_toggle);
    std::sig_atomic_t toggles_seen = 0;
    bool impaired = true;
    UdpImpairProxy proxy;
    if (!proxy.open(ends, imp, seed)) return 1;
    std::printf("udpimpair: 127.0.0.1:%u -> 127.0.0.1:%u from %u, loss %.3f dup %.3f reorder %.3f delay %llu ms\n",
                proxy.front_port(), ends.server_port, proxy.back_port(), imp.loss, imp.duplicate, imp.reorder,
                static_cast<unsigned long long>(imp.delay_us / 1000));
    std::fflush(stdout);
    while (!plat_quit_signalled()) {
        if (g_toggles != toggles_seen) {
            toggles_seen = g_toggles;
            impaired = !impaired;
            proxy.set_impair(impaired ? imp : MemNetImpair{});
            std::printf("udpimpair: impairment %s\n", impaired ? "on" : "off");
            std::fflush(stdout);
        }
        uint64_t now = plat_usec();
        uint64_t next = proxy.step(now);
        // Sleeps until a datagram comes or the next held one is due (ms resolution).
        uint64_t wait_ms = next == UINT64_MAX ? 50 : (next > now ? (next - now) / 1000 : 0);
        if (wait_ms > 0) proxy.wait(uint32_t(wait_ms < 50 ? wait_ms : 50));
    }
    std::printf("udpimpair: forwarded %llu, dropped %llu, duplicated %llu\n",
                static_cast<unsigned long long>(proxy.forwarded), static_cast<unsigned long long>(proxy.dropped),
                static_cast<unsigned long long>(proxy.duplicated));
    return 0;
}
