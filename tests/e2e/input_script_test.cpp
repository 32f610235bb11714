// Input scripts driving the real program headless: a bad script is refused before
// anything starts, naming its line; a script that waits for the attract screen, drops a
// coin, presses start and captures a frame is played out, and the coin reaches the
// cabinet's coin counters the program saves.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "e2e/program.h"
#include "kulib/kulib.h"
#include "kulib/sysdata.h"
#include "platform/paths.h"

TEST(InputScript, BadLineIsRefusedWithItsNumber) {
    Program p;
    ASSERT_TRUE(p.start({}, {p.input_script("# taps\n0 wait-mode attract\n30 coin3 tap\n")}));
    ProgramRun r = p.wait(60000);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 1) << r.log;
    EXPECT_NE(r.log.find("input script refused"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("line 3: \"coin3\""), std::string::npos) << r.log;
    // Refused before start-up: no window, no main loop.
    EXPECT_EQ(r.log.find("main loop running"), std::string::npos) << r.log;
}

TEST(InputScript, CoinAndStartTapsAndACapturedFrame) {
    Program p;
    const std::string cap = p.dir() + "/after coin.ppm";
    const std::string png = p.dir() + "/after coin.png";  // a name ending in .png: a PNG
    ASSERT_TRUE(p.start({}, {p.input_script("0 wait-mode attract 300\n"
                                             "20 coin1 tap\n"
                                             "40 start1 tap\n"
                                             "60 capture " + cap + "\n"
                                             "61 capture " + png + "\n"),
                             {"QVD_TEST_STANDIN_FRAMES", "30"}}));
    ASSERT_TRUE(p.wait_for_log("window: frame captured (" + png + ")", 400000)) << p.output();
    p.signal(SIGTERM);
    ProgramRun r = p.wait(60000);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.log;
    // The events ran in order on the script's clock, after the attract screen came up.
    const size_t attract = r.log.find("mode attract entered");
    const size_t coin = r.log.find("frame 20 line 2: coin1 down");
    const size_t start = r.log.find("frame 40 line 3: start1 down");
    ASSERT_NE(attract, std::string::npos) << r.log;
    ASSERT_NE(coin, std::string::npos) << r.log;
    ASSERT_NE(start, std::string::npos) << r.log;
    EXPECT_LT(attract, coin);
    EXPECT_LT(coin, start);
    // The captured frame is the window's picture, not one flat colour.
    Picture pic;
    ASSERT_TRUE(read_ppm(cap, &pic));
    EXPECT_GT(pic.colours(), 1u);
    // The next frame as a PNG: the same size, and most of its pixels those of the frame before.
    std::ifstream png_in(png, std::ios::binary);
    char signature[8] = {};
    ASSERT_TRUE(png_in.read(signature, 8));
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
    Picture next;
    ASSERT_TRUE(picture_read(png, &next));
    ASSERT_EQ(next.w, pic.w);
    ASSERT_EQ(next.h, pic.h);
    size_t same = 0;
    for (size_t i = 0; i < pic.rgb.size(); i += 3) same += std::memcmp(&pic.rgb[i], &next.rgb[i], 3) == 0;
    EXPECT_GT(same, pic.rgb.size() / 3 / 2) << "the PNG's pixels are not the frame's";
    // The coin went through the coin mech into the counters kept in the backup memory.
    plat_set_storage_root(p.storage_root());
    ASSERT_EQ(kuSramInit(), 0);
    KuSysBackup backup{};
    ASSERT_EQ(ku_sysdata_read(ku_sysdata_handle(KU_SYSDATA_BACKUP), &backup), 0);
    kuSramExit();
    EXPECT_EQ(backup.counters[0], 1u) << "chute 1";
    EXPECT_EQ(backup.counters[4], 1u) << "coins in all";
}
