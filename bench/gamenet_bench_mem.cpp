// Our association against ENet on the in-memory network (virtual clock; 1 ms each way,
// 100 Mbit/s per sender, 0, 1, 5 and 20 % loss). QVD_BENCH_RUNS sets the runs per row
// (default 3). ENet's socket and clock calls are
// answered here from the same in-memory network, so both run on identical links.
#include <arpa/inet.h>

#include <cstdlib>
#include <map>

#include "gamenet_bench_common.h"

namespace {
// Set for each run before any ENet call, because the socket functions below take no context
// argument through which the network could be passed.
MemNet* g_net = nullptr;
std::map<ENetSocket, int> g_handles;  // ENet socket -> in-memory handle (after bind)
ENetSocket g_next = 100;
}  // namespace

extern "C" {
// Only a map key is handed out here; the in-memory endpoint is opened at bind, when its address is
// known.
ENetSocket enet_socket_create(ENetSocketType) { return g_next++; }
int enet_socket_bind(ENetSocket s, const ENetAddress* a) {
    int code = 0, wsa = 0;
    const char* op = nullptr;
    // ENet keeps the host in network order and the port in host order, so only the host is
    // converted.
    QuEndpoint ep{a != nullptr ? ntohl(a->host) : 0, a != nullptr ? a->port : uint16_t(0)};
    int h = g_net->udp_open(ep, 0, &code, &wsa, &op);
    if (h < 0) return -1;
    g_handles[s] = h;
    return 0;
}
int enet_socket_get_address(ENetSocket s, ENetAddress* a) {
    QuEndpoint ep = g_net->udp_local(g_handles[s]);
    a->host = htonl(ep.addr);
    a->port = ep.port;
    return 0;
}
// Options have no effect here, but 0 reports success.
int enet_socket_set_option(ENetSocket, ENetSocketOption, int) { return 0; }
int enet_socket_send(ENetSocket s, const ENetAddress* a, const ENetBuffer* b, size_t n) {
    // ENet may pass one datagram in several pieces; they are joined so that it is sent, delayed or
    // lost as a whole.
    uint8_t buf[4096];
    size_t len = 0;
    for (size_t i = 0; i < n; ++i) {
        std::memcpy(buf + len, b[i].data, b[i].dataLength);
        len += b[i].dataLength;
    }
    int wsa = 0;
    return int(g_net->udp_sendto(g_handles[s], buf, len, QuEndpoint{ntohl(a->host), a->port}, &wsa));
}
int enet_socket_receive(ENetSocket s, ENetAddress* a, ENetBuffer* b, size_t n) {
    if (n < 1) return -1;
    QuEndpoint from;
    int wsa = 0;
    long r = g_net->udp_recvfrom(g_handles[s], static_cast<uint8_t*>(b[0].data), b[0].dataLength, &from, &wsa);
    // ENet reads 0 as nothing waiting and a negative value as a socket failure, which would make
    // enet_host_service fail.
    if (r < 0) return 0;
    if (a != nullptr) {
        a->host = htonl(from.addr);
        a->port = from.port;
    }
    return int(r);
}
// Returns at once with no condition met: virtual time advances in Env::pass, so blocking here
// could not bring a datagram closer.
int enet_socket_wait(ENetSocket, enet_uint32* cond, enet_uint32) {
    *cond = 0;
    return 0;
}
void enet_socket_destroy(ENetSocket s) {
    auto it = g_handles.find(s);
    if (it != g_handles.end()) g_net->udp_close(it->second);
    g_handles.erase(s);
}
// ENet's timeouts must run on the clock that delivers its datagrams; 2500 us reads as 2 ms.
enet_uint32 enet_time_get(void) { return enet_uint32(MemNet::now_us() / 1000); }
enet_uint32 enet_host_random_seed(void) { return 12345; }
}

int main() {
    int runs = 3;
    // Clamped to 1..50; text that is not a number gives 0 and so one run.
    if (const char* r = std::getenv("QVD_BENCH_RUNS")) runs = std::max(1, std::min(50, std::atoi(r)));
    std::printf("in-memory network, 1 ms one-way delay, 100 Mbit/s, %d pings of %d B, %d messages of %d B, "
                "%d messages of %d B; median of %d runs\n",
                bench::kPings, bench::kPingBytes, bench::kBulkMessages, bench::kBulkBytes, bench::kBurstMessages,
                bench::kBurstBytes, runs);
    bench::print_header();
    for (double loss : {0.0, 0.01, 0.05, 0.20}) {
        bench::Runs ours;
        bench::Runs enet;
        for (int run = 0; run < runs; ++run) {
            // Seeds restart at 42 for each loss rate, so the default rows use 42, 43 and 44.
            MemNet net(42 + uint64_t(run));
            net.impair.loss = loss;
            net.impair.delay_us = 1000;
            // 12,500,000 bytes/s times 8 is 100 Mbit/s.
            net.impair.bytes_per_sec = 12500000;
            g_net = &net;
            net.install();
            bench::Env env{&net, nullptr};
            // With no relay, each side sends straight to the other's own endpoint.
            bench::Ends e{qu_endpoint(10, 0, 0, 1, 30000), qu_endpoint(10, 0, 0, 2, 9000),
                          qu_endpoint(10, 0, 0, 2, 9000), qu_endpoint(10, 0, 0, 1, 30000)};
            ours.add(bench::run_esctp(env, e));
            // Runs after ours on the same network object, with its own ports, so late datagrams of
            // one protocol do not reach the other's sockets.
            enet.add(bench::run_enet(env, ENetAddress{htonl(0x0A000001), 7000}, ENetAddress{htonl(0x0A000002), 7001},
                                     ENetAddress{htonl(0x0A000002), 7001}));
            net.uninstall();
        }
        char label[32];
        std::snprintf(label, sizeof label, "memnet loss %.0f %%", loss * 100);
        bench::print_row(label, ours, enet);
    }
    return 0;
}
