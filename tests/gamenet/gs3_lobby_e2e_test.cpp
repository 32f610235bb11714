// Two headless cabinets with the real session, lobby task, lobby server, battle server
// and game setting, each its own process, against the stand-in servers on loopback:
// they meet in an in-shop lobby, the room's creator starts it early, the lobby closes on
// the distributor's answer, both join the battle room and reach the team selection.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "support/gn_standins.h"

namespace {

TEST(LobbyE2E, TwoCabinetsMeetInTheLobbyAndReachTeamSelection) {
    GnStandIns servers;
    ASSERT_TRUE(servers.open({"--idle-ms", "25000", "--echo-room", "1", "--lobby-attr", "42"}));
    GnProc cab[2];
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(servers.cabinet(cab[i], 60 + i, {"--frames", "3600", "--lobby", "1"}));
    std::string line;
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(cab[i].wait_line("lobby members 2")) << "cabinet " << i;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(cab[i].wait_line("lobby done", &line)) << "cabinet " << i;
        EXPECT_NE(line.find("result=1"), std::string::npos) << line;
    }
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(cab[i].wait_line("team selection")) << "cabinet " << i;
    for (int i = 0; i < 2; ++i) EXPECT_EQ(cab[i].wait_exit(), 0) << "cabinet " << i;
}

// The normal server mode: the lobby and the battle room are served from outside, by headless
// cabinets that host our lobby server and battle server without a pilot. The lobby server
// waits past the distributor's silence limit before anybody comes (its keep-alives hold its
// place); two normal-mode cabinets meet in its lobby, the first in starts it, and both go on to
// the outside battle server's team selection.
TEST(LobbyE2E, NormalModeCabinetsMeetInAnOutsideLobbyAndReachTheOutsideServersTeamSelection) {
    GnStandIns servers;
    // A silence limit of 10 s: the lobby server's keep-alives still hold its place when the
    // machine holds the process back for a few seconds.
    ASSERT_TRUE(servers.open({"--idle-ms", "10000", "--group", "1", "--echo-room", "1", "--lobby-attr", "42",
                              "--outside-gs", "1"}));
    GnProc lobby, gs;
    std::string line;
    ASSERT_TRUE(servers.cabinet(lobby, 62, {"--frames", "5400", "--lobby-server", "1"}));
    ASSERT_TRUE(lobby.wait_line("in room", &line));
    EXPECT_NE(line.find("creator=1"), std::string::npos) << line;
    ASSERT_TRUE(lobby.wait_line("lobby server up"));
    ASSERT_TRUE(servers.cabinet(gs, 63, {"--frames", "5400", "--battle", "30"}));
    ASSERT_TRUE(gs.wait_line("in room", &line));
    EXPECT_NE(line.find("creator=1"), std::string::npos) << line;
    sleep(12);  // silent past the 10-s limit
    GnProc cab[2];
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(servers.cabinet(cab[i], 64 + i, {"--frames", "3600", "--lobby", "1", "--svrmd", "0"}));
    EXPECT_TRUE(lobby.wait_line("lobby members 2"));
    EXPECT_TRUE(lobby.wait_line("lobby closed"));
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(cab[i].wait_line("lobby members 2")) << "cabinet " << i;
        ASSERT_TRUE(cab[i].wait_line("lobby done", &line)) << "cabinet " << i;
        EXPECT_NE(line.find("result=1"), std::string::npos) << line;
        EXPECT_TRUE(cab[i].wait_line("team selection")) << "cabinet " << i;
    }
    for (int i = 0; i < 2; ++i) EXPECT_EQ(cab[i].wait_exit(), 0) << "cabinet " << i;
}

}  // namespace
