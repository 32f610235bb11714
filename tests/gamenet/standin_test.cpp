// The stand-in servers on loopback with cabinet clients, each its own process (the
// library is one per process): matched, joined to the distributor, met in a room.
#include <gtest/gtest.h>
#include "support/test_paths.h"
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "support/piped_child.h"

namespace {

const std::string kTool = test_binary_dir() + "/gnstand";

struct Child : PipedChild {
    bool spawn(std::vector<std::string> args) {
        args.insert(args.begin(), kTool);
        return start(std::move(args));
    }
};

// The stand-ins on free ports (parallel test runs never collide); the matching port (and
// the distributor's).
std::string start_servers(Child& servers, const char* idle_ms, std::string* dist_port = nullptr) {
    if (!servers.spawn({"--match-port", "0", "--ping-port", "0", "--dist-port", "0", "--idle-ms", idle_ms}))
        return "";
    std::string line;
    if (!servers.wait_line("listening", &line)) return "";
    unsigned match = 0, ping = 0, dist = 0;
    if (std::sscanf(line.c_str(), "listening match=%u ping=%u dist=%u", &match, &ping, &dist) != 3) return "";
    if (dist_port) *dist_port = std::to_string(dist);
    return std::to_string(match);
}

TEST(StandIn, TwoCabinetsAreMatchedAndMeetInARoom) {
    Child servers;
    std::string port = start_servers(servers, "25000");
    ASSERT_FALSE(port.empty());
    Child a;
    Child b;
    ASSERT_TRUE(a.spawn({"--client", "1", "--match-port", port, "--messages", "4"}));
    ASSERT_TRUE(b.spawn({"--client", "2", "--match-port", port, "--messages", "4"}));
    std::string la;
    std::string lb;
    ASSERT_TRUE(a.wait_line("in room", &la));
    ASSERT_TRUE(b.wait_line("in room", &lb));
    // Both name the same room and the same game server (the room's creator).
    EXPECT_EQ(la.substr(la.find("room")), lb.substr(lb.find("room")));
    EXPECT_TRUE(a.wait_line("room ok"));
    EXPECT_TRUE(b.wait_line("room ok"));
    EXPECT_EQ(a.wait_exit(), 0);
    EXPECT_EQ(b.wait_exit(), 0);
}

TEST(StandIn, VanishedMemberIsDroppedWithinTheTimeOut) {
    Child servers;
    std::string port = start_servers(servers, "2000");
    ASSERT_FALSE(port.empty());
    Child a;
    Child b;
    ASSERT_TRUE(a.spawn({"--client", "3", "--match-port", port, "--vanish"}));
    ASSERT_TRUE(b.spawn({"--client", "4", "--match-port", port, "--vanish"}));
    EXPECT_EQ(a.wait_exit(), 0);
    EXPECT_EQ(b.wait_exit(), 0);
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(servers.wait_line("dropped member"));
    EXPECT_TRUE(servers.wait_line("dropped member"));
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_LT(waited, std::chrono::seconds(10));
}

// As the real service: a join takes only an id the matching server gave out, once; a
// foreign id and a departed member's id are refused.
TEST(StandIn, JoinsTakeOnlyIdsGivenOutAndNeverTwice) {
    Child servers;
    std::string dist;
    std::string port = start_servers(servers, "25000", &dist);
    ASSERT_FALSE(port.empty());
    Child foreign;
    ASSERT_TRUE(foreign.spawn({"--handshakes", "1", "--client", "5", "--dist-port", dist, "--join-as", "0x10000999"}));
    EXPECT_TRUE(foreign.wait_line("join refused"));
    EXPECT_TRUE(servers.wait_line("refused join of 0x10000999 (not given out"));

    Child a, b;
    ASSERT_TRUE(a.spawn({"--client", "6", "--match-port", port, "--vanish"}));
    ASSERT_TRUE(b.spawn({"--client", "7", "--match-port", port, "--vanish"}));
    std::string joined;
    ASSERT_TRUE(servers.wait_line("joined member", &joined));
    unsigned id = 0;
    ASSERT_EQ(std::sscanf(joined.c_str(), "joined member 0x%x", &id), 1) << joined;
    EXPECT_EQ(a.wait_exit(), 0);
    EXPECT_EQ(b.wait_exit(), 0);
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08x", id);
    Child again;
    ASSERT_TRUE(again.spawn({"--handshakes", "1", "--client", "8", "--dist-port", dist, "--join-as", hex}));
    EXPECT_TRUE(again.wait_line("join refused")) << hex;
}

// Associations that never join are let go and never hold every member slot: cabinets
// still meet in a room while 64 silent handshakes wait.
TEST(StandIn, SilentHandshakesDoNotFillTheMemberSlots) {
    Child servers;
    std::string dist;
    std::string port = start_servers(servers, "25000", &dist);
    ASSERT_FALSE(port.empty());
    Child silent;
    ASSERT_TRUE(silent.spawn({"--handshakes", "64", "--client", "9", "--dist-port", dist, "--hold-ms", "20000"}));
    const auto t0 = std::chrono::steady_clock::now();
    Child a, b;
    ASSERT_TRUE(a.spawn({"--client", "10", "--match-port", port, "--messages", "2"}));
    ASSERT_TRUE(b.spawn({"--client", "11", "--match-port", port, "--messages", "2"}));
    EXPECT_TRUE(a.wait_line("room ok"));
    EXPECT_TRUE(b.wait_line("room ok"));
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(20));
    EXPECT_TRUE(silent.wait_line("associations lost"));
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(20));
}

}  // namespace
