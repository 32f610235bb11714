// Three headless cabinets against the stand-in servers on loopback: the room's
// creator hosts the real battle server, the two others set the game up, enter, reach
// the battle mode and see it end at its time limit, then the result mode.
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
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(servers.cabinet(cab[i], 30 + i, {"--frames", "4000", "--battle", "4"}));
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

}  // namespace
