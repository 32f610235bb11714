// The TEST switch as on the cabinet: pressed in attract, the program ends and the board's
// master process starts it again in test mode, showing the test menu; leaving the test
// menu starts the game again, back to the attract screen. One process throughout (the
// same pid), and a signal still ends it for good.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "e2e/program.h"

TEST(TestSwitch, AttractToTheTestMenuAndBack) {
    Program p;
    const std::string menu = p.dir() + "/test-menu.ppm";
    ASSERT_TRUE(p.start({}, {p.input_script("0 wait-mode attract 300\n"
                                             "30 test tap\n"
                                             "31 wait-mode test-menu 300\n"
                                             "90 capture " + menu + "\n"
                                             "120 test tap   # the cursor starts on EXIT\n"
                                             "121 wait-mode attract 300\n"),
                             {"QVD_TEST_UNPACED", "1"}}));
    ASSERT_TRUE(p.wait_for_log("line 6: mode attract entered", 600000)) << p.output();
    p.signal(SIGTERM);
    ProgramRun r = p.wait(60000);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.log;
    const std::string& log = r.log;
    const size_t attract = log.find("system mode 4 (attract)");
    const size_t to_test = log.find("starts the program again in test mode");
    const size_t menu_on = log.find("system mode 13 (test menu)");
    const size_t to_game = log.find("starts the program again in game mode");
    const size_t back = log.find("system mode 4 (attract)", to_game == std::string::npos ? 0 : to_game);
    ASSERT_NE(attract, std::string::npos) << log;
    ASSERT_NE(to_test, std::string::npos) << log;
    ASSERT_NE(menu_on, std::string::npos) << log;
    ASSERT_NE(to_game, std::string::npos) << log;
    ASSERT_NE(back, std::string::npos) << log;
    EXPECT_LT(attract, to_test);
    EXPECT_LT(to_test, menu_on);
    EXPECT_LT(menu_on, to_game);
    EXPECT_LT(to_game, back);
    EXPECT_EQ(count_of(log, "dest_application...(test=1)"), 1u) << "the game run left for the test mode";
    EXPECT_EQ(count_of(log, "dest_application...(test=-1)"), 1u) << "the test-mode run left from its menu";
    // Three runs in the one process waited for: the restarts replaced the program in place.
    EXPECT_EQ(count_of(log, "qvd: exit"), 3u) << "three runs, the last ended by the signal";
    // The test menu's screen is its own: the plain black background it sets, not the
    // attract screen with its information overlay.
    Picture pic;
    ASSERT_TRUE(read_ppm(menu, &pic)) << log;
    size_t dark = 0;
    for (int y = 0; y < pic.h; ++y)
        for (int x = 0; x < pic.w; ++x) {
            const unsigned char* c = pic.at(x, y);
            if (c[0] < 30 && c[1] < 30 && c[2] < 30) ++dark;
        }
    EXPECT_GT(dark, size_t(pic.w) * size_t(pic.h) / 2) << "the test menu is drawn on black";
}

// The TEST switch while a battle loads: the run's end gives back the robot loads the set-up
// holds before its tasks close and the object sets go, and the program started again after
// the test menu loads the next battle's robots and plays it.
TEST(TestSwitch, DuringABattlesLoadingTheRobotLoadsAreReleasedAndTheNextBattleLoads) {
    Program p;
    ASSERT_TRUE(p.start({"-log14"}, {p.input_script("0 wait-mode loading 600\n"
                                                    "60 test tap\n"
                                                    "61 wait-mode test-menu 300\n"
                                                    "120 test tap   # the cursor starts on EXIT\n"
                                                    "121 wait-mode game-loop 600\n"),
                                     {"QVD_TEST_BATTLE", "0"},
                                     {"QVD_TEST_UNPACED", "1"}}));
    ASSERT_TRUE(p.wait_for_log("line 5: mode game-loop entered", 600000)) << p.output();
    p.signal(SIGTERM);
    ProgramRun r = p.wait(60000);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.log;
    const std::string& log = r.log;
    const size_t loading = log.find("change_mode(11 LOADING)");
    const size_t left = log.find("dest_application...(test=1)");
    const size_t released = log.find("battle set-up: teardown released 2 robot loads", left == std::string::npos ? 0 : left);
    const size_t menu = log.find("system mode 13 (test menu)");
    const size_t again = log.find("starts the program again in game mode");
    ASSERT_NE(loading, std::string::npos) << log;
    ASSERT_NE(left, std::string::npos) << log;
    ASSERT_NE(released, std::string::npos) << "both robot loads given back at the end" << log;
    ASSERT_NE(menu, std::string::npos) << log;
    ASSERT_NE(again, std::string::npos) << log;
    EXPECT_LT(loading, left);
    EXPECT_LT(released, menu);
    EXPECT_LT(menu, again);
    // The next run loads the pilot's and the starting robot again and its battle starts.
    const size_t robot = log.find("battle set-up: loading the starting robot", again);
    EXPECT_NE(robot, std::string::npos) << log.substr(again);
    EXPECT_NE(log.find("change_mode(14 GAME_LOOP)", again), std::string::npos) << log.substr(again);
}
