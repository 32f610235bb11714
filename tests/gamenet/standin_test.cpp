// The stand-in servers on loopback with cabinet clients, each its own process (the
// library is one per process): matched, joined to the distributor, met in a room.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "support/piped_child.h"

namespace {

const char* kTool = QVD_BINARY_DIR "/gnstand";

struct Child : PipedChild {
    bool spawn(std::vector<std::string> args) {
        args.insert(args.begin(), kTool);
        return start(std::move(args));
    }
};

// The stand-ins on free ports (parallel test runs never collide); the matching port.
std::string start_servers(Child& servers, const char* idle_ms) {
    if (!servers.spawn({"--match-port", "0", "--ping-port", "0", "--dist-port", "0", "--idle-ms", idle_ms}))
        return "";
    std::string line;
    if (!servers.wait_line("listening", &line)) return "";
    unsigned match = 0, ping = 0, dist = 0;
    if (std::sscanf(line.c_str(), "listening match=%u ping=%u dist=%u", &match, &ping, &dist) != 3) return "";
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

}  // namespace
