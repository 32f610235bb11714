// The logo screen of the running program's idle mode: the game's title logo, legible at
// its place on the screen.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "e2e/program.h"
#include "support/legibility.h"
#include "platform/board.h"
#include "ui2d/text_art.h"

TEST(LogoScreen, IdleShowsTheTitleLogoLegibly) {
    Program p;
    const std::string cap = p.dir() + "/idle.ppm";
    // Half a second into idle: the first logo has faded in (a quarter of a second).
    ASSERT_TRUE(p.start({}, {p.input_script("0 wait-mode idle 300\n30 capture " + cap + "\n"), {"QVD_TEST_STANDIN_FRAMES", "60"}}));
    ASSERT_TRUE(p.wait_for_log("frame captured (" + cap + ")", 240000)) << p.output();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the file is written before the line
    const TextArtLine& t = logo_art_title();
    const TextRegion title{LOGO_ART_X - LOGO_ART_W / 2, LOGO_ART_Y - LOGO_ART_H / 2 + t.y - 6, LOGO_ART_W, t.size * 2 + 8};
    Picture pic;
    ASSERT_TRUE(picture_read(cap, &pic));
    const bool read = legibility_check(pic, title, t.text, {t.font, float(t.size)}).ok;
    EXPECT_TRUE(read) << text_legible(pic, title, t.text, {t.font, float(t.size)}).message();
    // The board's MAIN ID, centred 108 pixels below the screen's centre, on the logo's plate.
    const std::string id = "MAIN ID    " + BoardSettings{}.main_id;
    EXPECT_TRUE(text_legible(pic, {LOGO_ART_X - 200, 300 + 108 - 4, 400, 24}, id.c_str(), {1, 12}));
    if (const char* dir = std::getenv("QVD_E2E_CAPTURES")) picture_write_ppm(std::string(dir) + "/idle_logo.ppm", pic);
    p.signal(SIGTERM);
    ProgramRun r = p.wait(60000);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.log;
}
