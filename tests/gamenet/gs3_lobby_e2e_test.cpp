// Two headless cabinets with the real session, lobby task, lobby server, battle server
// and game setting, each its own process, against the stand-in servers on loopback:
// they meet in an in-shop lobby, the room's creator starts it early, the lobby closes on
// the distributor's answer, both join the battle room and reach the team selection.
#include <gtest/gtest.h>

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

}  // namespace
