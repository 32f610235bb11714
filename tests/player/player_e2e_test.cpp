// Two headless cabinets, each its own process with its player records, meet in a
// room through the stand-in servers on loopback; each sees the other's pilot move.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "support/gn_standins.h"

namespace {

TEST(PlayerE2E, TwoCabinetsSeeEachOthersPilotMove) {
    GnStandIns servers;
    ASSERT_TRUE(servers.open({"--idle-ms", "25000"}));
    std::string line;
    GnProc cab[2];
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(servers.cabinet(cab[i], 50 + i, {"--frames", "6000", "--players", "1"}));
    int creator = -1;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(cab[i].wait_line("in room", &line)) << "cabinet " << i;
        if (line.find("creator=1") != std::string::npos) creator = i;
    }
    ASSERT_GE(creator, 0);
    GnProc& host = cab[creator];
    GnProc& guest = cab[1 - creator];
    ASSERT_TRUE(guest.wait_line("player id 1"));
    EXPECT_TRUE(host.wait_line("sees player 1 moving"));
    EXPECT_TRUE(guest.wait_line("sees player 0 moving"));
    for (GnProc* p : {&host, &guest}) {
        kill(p->pid, SIGTERM);
        p->wait_exit();
    }
}

}  // namespace
