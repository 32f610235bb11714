// The impairing UDP relay (`udpimpair`) as an operator runs it: a client and a server
// socket on loopback with the tool between them, datagrams counted on arrival and the
// tool's closing summary read after SIGTERM.
#include <gtest/gtest.h>
#include "support/test_paths.h"
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/net.h"
#include "support/piped_child.h"

namespace {

const std::string kTool = test_binary_dir() + "/udpimpair";
const uint8_t kLo[4] = {127, 0, 0, 1};
constexpr int kCount = 200;

using Clock = std::chrono::steady_clock;

struct Sock {
    PlatSocket s = plat_sock_open(PlatSockKind::datagram);
    uint16_t port = 0;
    Sock() {
        if (plat_sock_valid(s) && plat_sock_bind_addr(s, kLo, 0) == 0) port = uint16_t(plat_sock_local_port(s));
        plat_sock_set_buffers(s, 1 << 20, 1 << 20);
    }
    ~Sock() {
        if (plat_sock_valid(s)) plat_sock_close(s);
    }
};

struct Arrival {
    uint32_t index;
    double after_ms;  // since the first sending
    uint16_t from_port;
};

// Everything that arrives until `quiet_ms` pass without a datagram.
std::vector<Arrival> collect(Sock& to, Clock::time_point t0, int quiet_ms, bool echo) {
    std::vector<Arrival> got;
    while (plat_sock_wait_readable(to.s, uint32_t(quiet_ms)) == 1) {
        uint8_t buf[256];
        uint8_t addr[4];
        uint16_t port = 0;
        long n = plat_sock_recvfrom(to.s, buf, sizeof buf, addr, &port);
        if (n < 4) continue;
        uint32_t i = 0;
        std::memcpy(&i, buf, 4);
        got.push_back({i, std::chrono::duration<double, std::milli>(Clock::now() - t0).count(), port});
        if (echo) plat_sock_sendto(to.s, buf, size_t(n), addr, port);
    }
    return got;
}

struct Relay : PipedChild {
    uint16_t front = 0;
    uint16_t back = 0;
    bool spawn(uint16_t server, std::vector<std::string> impair) {
        std::vector<std::string> args{kTool, "0", std::to_string(server)};
        args.insert(args.end(), impair.begin(), impair.end());
        std::string line;
        if (!start(std::move(args)) || !wait_line("udpimpair:", &line)) return false;
        unsigned f = 0, s = 0, b = 0;
        if (std::sscanf(line.c_str(), "udpimpair: 127.0.0.1:%u -> 127.0.0.1:%u from %u", &f, &s, &b) != 3) return false;
        front = uint16_t(f);
        back = uint16_t(b);
        return s == server && f != 0 && b != 0;
    }
    // Stops the relay; its closing counts (forwarded, dropped, duplicated).
    bool summary(unsigned out[3]) {
        kill(pid, SIGTERM);
        std::string line;
        bool ok = wait_line("forwarded", &line) &&
                  std::sscanf(line.c_str(), "udpimpair: forwarded %u, dropped %u, duplicated %u", &out[0], &out[1],
                              &out[2]) == 3;
        return wait_exit() == 0 && ok;
    }
};

struct Case {
    const char* name;
    std::vector<std::string> impair;  // loss dup reorder delay_ms jitter_ms seed; empty: none
    int min_arrived, max_arrived;
    bool each_at_most_once;
    double min_first_ms;  // the fixed delay
    bool in_order;        // false: at least one datagram overtakes another
};

TEST(UdpImpair, RelayLosesDuplicatesReordersAndDelaysAsTold) {
    const std::vector<Case> cases = {
        {"untouched", {}, kCount, kCount, true, 0, true},
        {"all lost", {"1", "0", "0", "0", "0", "7"}, 0, 0, true, 0, true},
        {"a fifth lost", {"0.2", "0", "0", "0", "0", "7"}, kCount * 65 / 100, kCount * 95 / 100, true, 0, true},
        {"all duplicated", {"0", "1", "0", "0", "0", "7"}, 2 * kCount, 2 * kCount, false, 0, true},
        {"delayed", {"0", "0", "0", "80", "0", "7"}, kCount, kCount, true, 75, true},
        {"reordered", {"0", "0", "1", "0", "40", "7"}, kCount, kCount, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sock client;
        Sock server;
        ASSERT_NE(client.port, 0);
        ASSERT_NE(server.port, 0);
        Relay relay;
        ASSERT_TRUE(relay.spawn(server.port, c.impair));
        const auto t0 = Clock::now();
        for (uint32_t i = 0; i < kCount; ++i) {
            uint8_t msg[64] = {};
            std::memcpy(msg, &i, 4);
            ASSERT_EQ(plat_sock_sendto(client.s, msg, sizeof msg, kLo, relay.front), long(sizeof msg));
        }
        const std::vector<Arrival> got = collect(server, t0, 250, false);
        EXPECT_GE(int(got.size()), c.min_arrived);
        EXPECT_LE(int(got.size()), c.max_arrived);
        std::map<uint32_t, int> seen;
        bool ordered = true;
        for (size_t k = 0; k < got.size(); ++k) {
            EXPECT_LT(got[k].index, uint32_t(kCount));
            EXPECT_EQ(got[k].from_port, relay.back);
            seen[got[k].index]++;
            if (k > 0 && got[k].index < got[k - 1].index) ordered = false;
        }
        for (const auto& [i, n] : seen) EXPECT_EQ(n, c.each_at_most_once ? 1 : 2) << "datagram " << i;
        if (!got.empty()) {
            EXPECT_GE(got.front().after_ms, c.min_first_ms);
        }
        EXPECT_EQ(ordered, c.in_order);
        unsigned counts[3] = {};
        ASSERT_TRUE(relay.summary(counts));
        EXPECT_EQ(counts[0], got.size());                          // forwarded
        EXPECT_EQ(counts[1], unsigned(kCount) - unsigned(seen.size()));  // dropped
        EXPECT_EQ(counts[2], c.each_at_most_once ? 0u : unsigned(kCount));
    }
}

// Replies go back to the client from the relay's front port, so the client sees one peer.
TEST(UdpImpair, ServerRepliesReachTheClientThroughTheRelay) {
    Sock client;
    Sock server;
    Relay relay;
    ASSERT_TRUE(relay.spawn(server.port, {}));
    const auto t0 = Clock::now();
    for (uint32_t i = 0; i < 20; ++i) ASSERT_GT(plat_sock_sendto(client.s, &i, 4, kLo, relay.front), 0);
    EXPECT_EQ(collect(server, t0, 300, true).size(), 20u);
    const std::vector<Arrival> back = collect(client, t0, 300, false);
    ASSERT_EQ(back.size(), 20u);
    for (uint32_t i = 0; i < 20; ++i) {
        EXPECT_EQ(back[i].index, i);
        EXPECT_EQ(back[i].from_port, relay.front);
    }
}

// Each client socket is its own peer to the server, as through an address translator: the
// first is relayed from the printed back port, a second from another port, and each one's
// replies come back to it alone. (Relayed from one port, a cabinet's second association
// met its first one still closing at the server and never came up.)
TEST(UdpImpair, EachClientSocketIsRelayedFromAPortOfItsOwn) {
    Sock first;
    Sock second;
    Sock server;
    Relay relay;
    ASSERT_TRUE(relay.spawn(server.port, {}));
    const auto t0 = Clock::now();
    for (uint32_t i = 0; i < 10; ++i) {
        ASSERT_GT(plat_sock_sendto(first.s, &i, 4, kLo, relay.front), 0);
        const uint32_t j = 100 + i;
        ASSERT_GT(plat_sock_sendto(second.s, &j, 4, kLo, relay.front), 0);
    }
    const std::vector<Arrival> at_server = collect(server, t0, 300, true);
    ASSERT_EQ(at_server.size(), 20u);
    uint16_t second_back = 0;
    for (const Arrival& a : at_server) {
        if (a.index < 100) {
            EXPECT_EQ(a.from_port, relay.back);
        } else {
            EXPECT_NE(a.from_port, relay.back);
            if (second_back == 0) second_back = a.from_port;
            EXPECT_EQ(a.from_port, second_back);
        }
    }
    for (Sock* s : {&first, &second}) {
        const std::vector<Arrival> back = collect(*s, t0, 300, false);
        ASSERT_EQ(back.size(), 10u);
        for (const Arrival& a : back) {
            EXPECT_EQ(a.index < 100, s == &first) << a.index;
            EXPECT_EQ(a.from_port, relay.front);
        }
    }
}

// SIGUSR1 turns the impairment off and on again on the same ports (a long run's loss for a
// while): all lost, then all through, then all lost again.
TEST(UdpImpair, SignalTurnsTheImpairmentOffAndOn) {
    Sock client;
    Sock server;
    Relay relay;
    ASSERT_TRUE(relay.spawn(server.port, {"1", "0", "0", "0", "0", "7"}));
    auto burst = [&](uint32_t from) {
        const auto t0 = Clock::now();
        for (uint32_t i = from; i < from + 20; ++i) EXPECT_GT(plat_sock_sendto(client.s, &i, 4, kLo, relay.front), 0);
        return collect(server, t0, 250, false).size();
    };
    EXPECT_EQ(burst(0), 0u);
    std::string line;
    for (const char* state : {"off", "on"}) {
        kill(relay.pid, SIGUSR1);
        ASSERT_TRUE(relay.wait_line("udpimpair: impairment", &line));
        EXPECT_NE(line.find(state), std::string::npos) << line;
        EXPECT_EQ(burst(std::string(state) == "off" ? 100 : 200), std::string(state) == "off" ? 20u : 0u) << state;
    }
    unsigned counts[3] = {};
    ASSERT_TRUE(relay.summary(counts));
    EXPECT_EQ(counts[0], 20u);
    EXPECT_EQ(counts[1], 40u);
}

TEST(UdpImpair, BadArgumentsAreRefusedWithUsage) {
    for (std::vector<std::string> args : {std::vector<std::string>{kTool}, {kTool, "0", "0"}, {kTool, "70000", "9"},
                                          {kTool, "0", "9", "1.5", "0", "0", "0", "0", "1"},
                                          {kTool, "0", "9", "0", "0", "0", "x", "0", "1"}}) {
        PipedChild c;
        ASSERT_TRUE(c.start(args));
        EXPECT_EQ(c.wait_exit(), 2) << args.size();
    }
}

}  // namespace
