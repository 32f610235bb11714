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

#include "support/gn_standins.h"

namespace {

TEST(CabinetE2E, MatchedMeetExchangeSetUpAndSurviveThePeersDeath) {
    GnStandIns servers;
    ASSERT_TRUE(servers.open({"--idle-ms", "25000"}));
    std::string line;
    GnProc cab[2];
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(servers.cabinet(cab[i], 20 + i, {"--frames", "6000"}));
    int creator = -1;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(cab[i].wait_line("in room", &line)) << "cabinet " << i;
        if (line.find("creator=1") != std::string::npos) creator = i;
    }
    ASSERT_GE(creator, 0);
    GnProc& host = cab[creator];
    GnProc& guest = cab[1 - creator];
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
