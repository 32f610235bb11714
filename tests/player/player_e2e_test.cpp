// Two headless cabinets, each its own process with its player records, meet in a
// room through the stand-in servers on loopback; each sees the other's pilot move.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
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

TEST(PlayerE2E, TwoCabinetsSeeEachOthersPilotMove) {
    Proc servers;
    ASSERT_TRUE(servers.spawn(QVD_BINARY_DIR "/gnstand",
                              {"--match-port", "0", "--ping-port", "0", "--dist-port", "0", "--idle-ms", "25000"}));
    std::string line;
    ASSERT_TRUE(servers.wait_line("listening", &line));
    unsigned match = 0, ping = 0, dist = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "listening match=%u ping=%u dist=%u", &match, &ping, &dist), 3);
    Proc cab[2];
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(cab[i].spawn(QVD_BINARY_DIR "/gncab",
                                 {"--cabinet", std::to_string(30 + i), "--match-port", std::to_string(match),
                                  "--ping-port", std::to_string(ping), "--frames", "6000", "--players", "1"}));
    int creator = -1;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(cab[i].wait_line("in room", &line)) << "cabinet " << i;
        if (line.find("creator=1") != std::string::npos) creator = i;
    }
    ASSERT_GE(creator, 0);
    Proc& host = cab[creator];
    Proc& guest = cab[1 - creator];
    ASSERT_TRUE(guest.wait_line("player id 1"));
    EXPECT_TRUE(host.wait_line("sees player 1 moving"));
    EXPECT_TRUE(guest.wait_line("sees player 0 moving"));
    for (Proc* p : {&host, &guest}) {
        kill(p->pid, SIGTERM);
        p->wait_exit();
    }
}

}  // namespace
