// Our association against ENet over loopback UDP (127.0.0.1, real clock).
#include <arpa/inet.h>

#include "gamenet_bench_common.h"

int main() {
    std::printf("loopback UDP, %d pings of %d B, %d messages of %d B\n", bench::kPings, bench::kPingBytes,
                bench::kBulkMessages, bench::kBulkBytes);
    bench::Env env;
    bench::Result ours = bench::run_esctp(env, qu_endpoint(127, 0, 0, 1, 38001), qu_endpoint(127, 0, 0, 1, 38002));
    bench::Result enet = bench::run_enet(env, htonl(0x7F000001), 38003, htonl(0x7F000001), 38004);
    bench::print_row("loopback", ours, enet);
    return 0;
}
