// Our association against ENet over loopback UDP (127.0.0.1, real clock), through the
// impairing relay at 0, 1, 5 and 20 % loss each way. Both protocols get the same
// relay seeds, so each run of one sees the same loss pattern as the other's run.
// QVD_BENCH_RUNS sets the runs per row (default 5).
#include <arpa/inet.h>

#include <cstdlib>
#include <string>

#include "gamenet_bench_common.h"

namespace {

UdpImpairEnds relay_ends(uint16_t front, uint16_t back, uint16_t server) {
    return UdpImpairEnds{{127, 0, 0, 1}, front, {127, 0, 0, 1}, back, {127, 0, 0, 1}, server};
}

}  // namespace

int main() {
    int runs = 5;
    if (const char* r = std::getenv("QVD_BENCH_RUNS")) runs = std::max(1, std::min(50, std::atoi(r)));
    std::printf("loopback UDP through the relay, %d pings of %d B, %d messages of %d B, %d messages of %d B; "
                "median of %d runs\n",
                bench::kPings, bench::kPingBytes, bench::kBulkMessages, bench::kBulkBytes, bench::kBurstMessages,
                bench::kBurstBytes, runs);
    bench::print_header();
    const uint32_t lo = htonl(0x7F000001);
    // QVD_BENCH_ONLY=ours or enet runs one side (for a profile of that side alone).
    const char* only = std::getenv("QVD_BENCH_ONLY");
    const bool run_ours = only == nullptr || std::string(only) != "enet";
    const bool run_enet = only == nullptr || std::string(only) != "ours";
    for (double loss : bench::loss_rates()) {
        bench::Runs ours;
        bench::Runs enet;
        for (int run = 0; run < runs; ++run) {
            MemNetImpair imp;
            imp.loss = loss;
            const uint64_t seed = uint64_t(run) + 1;
            if (run_ours) {
                UdpImpairProxy relay;
                if (!relay.open(relay_ends(38101, 38102, 38002), imp, seed)) return 1;
                bench::Env env{nullptr, &relay};
                bench::Ends e{qu_endpoint(127, 0, 0, 1, 38001), qu_endpoint(127, 0, 0, 1, 38101),
                              qu_endpoint(127, 0, 0, 1, 38002), qu_endpoint(127, 0, 0, 1, 38102)};
                ours.add(bench::run_esctp(env, e));
            }
            if (run_enet) {
                UdpImpairProxy relay;
                if (!relay.open(relay_ends(38103, 38104, 38004), imp, seed)) return 1;
                bench::Env env{nullptr, &relay};
                enet.add(bench::run_enet(env, ENetAddress{lo, 38003}, ENetAddress{lo, 38103}, ENetAddress{lo, 38004}));
            }
        }
        char label[32];
        std::snprintf(label, sizeof label, "loopback loss %.0f %%", loss * 100);
        bench::print_row(label, ours, enet);
    }
    return 0;
}
