// Three headless cabinets against the stand-in servers on loopback: the room's
// creator hosts the real battle server, the two others set the game up, enter, reach
// the battle mode and see it end at its time limit, then the result mode. In the normal
// server mode the game server is outside the cabinets: a headless cabinet alone in its room
// plays it, and the others never host unless the room's server is lost in the battle.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "support/gn_standins.h"

namespace {

TEST(GameServerE2E, ThreeCabinetsPlayABattleToItsTimeLimit) {
    GnStandIns servers;
    ASSERT_TRUE(servers.open({"--group", "3", "--idle-ms", "60000"}));
    std::string line;
    // Frame bounds (16 ms each) leave a minute for a 4-second battle.
    GnProc cab[3];
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(servers.cabinet(cab[i], 30 + i, {"--frames", "12000", "--battle", "4"}));
    int creator = -1;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(cab[i].wait_line("in room", &line)) << "cabinet " << i;
        if (line.find("creator=1") != std::string::npos) creator = i;
    }
    ASSERT_GE(creator, 0);
    EXPECT_TRUE(cab[creator].wait_line("battle mode (host)"));
    for (int i = 0; i < 3; ++i) {
        if (i == creator) continue;
        EXPECT_TRUE(cab[i].wait_line("battle mode")) << "cabinet " << i;
        ASSERT_TRUE(cab[i].wait_line("battle result", &line)) << "cabinet " << i;
        EXPECT_NE(line.find("factor=1"), std::string::npos) << line;  // the time limit
        EXPECT_TRUE(cab[i].wait_line("result mode")) << "cabinet " << i;
    }
    EXPECT_TRUE(cab[creator].wait_line("result mode (host)"));
    for (GnProc& c : cab) EXPECT_EQ(c.wait_exit(), 0);
    kill(servers.pid, SIGTERM);
    servers.wait_exit();
}

// The outside game server: a headless cabinet in emulation mode that opens the room and hosts
// its battle server without a pilot of its own (its "in room creator=1" line is read).
void start_outside_server(const GnStandIns& servers, GnProc& gs, int number) {
    ASSERT_TRUE(servers.cabinet(gs, number, {"--frames", "18000", "--battle", "6"}));
    std::string line;
    ASSERT_TRUE(gs.wait_line("in room", &line));
    ASSERT_NE(line.find("creator=1"), std::string::npos) << line;
}

// Two cabinets in the normal server mode join the outside server's room and play its battle
// to its time limit and their result mode; neither hosts.
TEST(GameServerE2E, TwoCabinetsInTheNormalServerModePlayTheBattleOfAnOutsideGameServer) {
    GnStandIns servers;
    ASSERT_TRUE(servers.open({"--group", "1", "--idle-ms", "60000", "--outside-gs", "1"}));
    GnProc gs;
    start_outside_server(servers, gs, 40);
    if (HasFatalFailure()) return;
    GnProc cab[2];
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(servers.cabinet(cab[i], 41 + i, {"--frames", "18000", "--battle", "6", "--svrmd", "0"}));
    std::string line;
    for (GnProc& c : cab) {
        ASSERT_TRUE(c.wait_line("in room", &line));
        EXPECT_NE(line.find("creator=0"), std::string::npos) << line;
    }
    EXPECT_TRUE(gs.wait_line("battle mode (host)"));
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(cab[i].wait_line("battle mode")) << "cabinet " << i;
        ASSERT_TRUE(cab[i].wait_line("battle result", &line)) << "cabinet " << i;
        EXPECT_NE(line.find("factor=1"), std::string::npos) << line;  // the time limit
        EXPECT_TRUE(cab[i].wait_line("result mode")) << "cabinet " << i;
    }
    EXPECT_TRUE(gs.wait_line("result mode (host)"));
    for (GnProc& c : cab) EXPECT_EQ(c.wait_exit(), 0);
    EXPECT_EQ(gs.wait_exit(), 0);
    kill(servers.pid, SIGTERM);
    servers.wait_exit();
}

// The outside game server killed in the battle: each cabinet loses the room's server, its
// own game server takes the battle over, and the battle ends at its time limit in the
// cabinet's result mode; nothing hangs.
TEST(GameServerE2E, CabinetsInTheNormalServerModeGoOnAgainstTheirOwnServerWhenTheOutsideOneIsKilled) {
    GnStandIns servers;
    // The stand-in distributor's silence limit is the cabinets' own: the cabinets find the
    // lost server by their pings, and a cabinet the machine holds back for a few seconds is
    // not dropped from the room meanwhile.
    ASSERT_TRUE(servers.open({"--group", "1", "--idle-ms", "25000", "--outside-gs", "1"}));
    GnProc gs;
    ASSERT_TRUE(servers.cabinet(gs, 43, {"--frames", "18000", "--battle", "30"}));
    std::string line;
    ASSERT_TRUE(gs.wait_line("in room", &line));
    ASSERT_NE(line.find("creator=1"), std::string::npos) << line;
    GnProc cab[2];
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(servers.cabinet(cab[i], 44 + i, {"--frames", "18000", "--battle", "30", "--svrmd", "0"}));
    ASSERT_TRUE(gs.wait_line("battle mode (host)"));
    for (GnProc& c : cab) ASSERT_TRUE(c.wait_line("battle mode"));
    kill(gs.pid, SIGKILL);
    gs.wait_exit();
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(cab[i].wait_line("fallback: this cabinet's own game server")) << "cabinet " << i;
        ASSERT_TRUE(cab[i].wait_line("battle result", &line)) << "cabinet " << i;
        EXPECT_NE(line.find("factor=1"), std::string::npos) << line;
        EXPECT_TRUE(cab[i].wait_line("result mode")) << "cabinet " << i;
    }
    for (GnProc& c : cab) EXPECT_EQ(c.wait_exit(), 0);
    kill(servers.pid, SIGTERM);
    servers.wait_exit();
}

}  // namespace
