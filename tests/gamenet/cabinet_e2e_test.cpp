// Two headless cabinets, each its own process with the real session task, against
// the stand-in servers on loopback: matched, met in a room, the set-up forms
// exchanged with the room's game server; killing the host ends the other's session.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "support/piped_child.h"

namespace {

struct Proc : PipedChild {
    bool spawn(const char* tool, std::vector<std::string> args) {
        args.insert(args.begin(), tool);
        return start(std::move(args));
    }
};

TEST(CabinetE2E, MatchedMeetExchangeSetUpAndSurviveThePeersDeath) {
    Proc servers;
    ASSERT_TRUE(servers.spawn(QVD_BINARY_DIR "/gnstand",
                              {"--match-port", "0", "--ping-port", "0", "--dist-port", "0", "--idle-ms", "25000"}));
    std::string line;
    ASSERT_TRUE(servers.wait_line("listening", &line));
    unsigned match = 0, ping = 0, dist = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "listening match=%u ping=%u dist=%u", &match, &ping, &dist), 3);
    const std::string m = std::to_string(match);
    const std::string p = std::to_string(ping);
    Proc cab[2];
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(cab[i].spawn(QVD_BINARY_DIR "/gncab", {"--cabinet", std::to_string(20 + i), "--match-port", m,
                                                          "--ping-port", p, "--frames", "6000"}));
    int creator = -1;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(cab[i].wait_line("in room", &line)) << "cabinet " << i;
        if (line.find("creator=1") != std::string::npos) creator = i;
    }
    ASSERT_GE(creator, 0);
    Proc& host = cab[creator];
    Proc& guest = cab[1 - creator];
    // The guest's entry reaches the host's game server; its answers come back.
    EXPECT_TRUE(host.wait_line("game-in from"));
    EXPECT_TRUE(guest.wait_line("rule received"));
    ASSERT_TRUE(guest.wait_line("player id 1"));
    // The host dies: without ping answers the guest's session ends cleanly.
    kill(host.pid, SIGKILL);
    host.wait_exit();
    EXPECT_TRUE(guest.wait_line("session ended"));
    EXPECT_EQ(guest.wait_exit(), 0);
}

}  // namespace
