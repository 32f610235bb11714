// A headless program draws a frame only for a capture: the battle it runs undrawn goes to its
// end as the same battle drawn (QVD_DRAW_ALWAYS=1) does, and a capture in an undrawn run is
// the whole frame, its HUD legible over the drawn field.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/program.h"
#include "e2e/solo_credit.h"
#include "hud/battle_art.h"
#include "support/legibility.h"
#include "ui2d/text_art.h"

namespace {

constexpr int kBattleSeconds = 20;

// The battle's end as the log tells it: how it ended, who won, how many robots took part, and
// each team's first and the pilot with their scores, kills and times downed.
std::vector<std::string> battle_end_lines(const std::string& log) {
    std::vector<std::string> out;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        const size_t at = line.find("test battle: ");
        if (at == std::string::npos) continue;
        const std::string rest = line.substr(at);
        if (rest.rfind("test battle: over", 0) == 0 || rest.rfind("test battle: team ", 0) == 0) out.push_back(rest);
    }
    return out;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
}

}  // namespace

// The same local battle run unpaced side by side, once drawn and once not: the undrawn run
// plays it to its clock's end as the drawn one does, with a capture partway (the frames it
// draws for it), and tells its end the same way: how it ended, the robots that took part,
// each team's first and the pilot. The two runs' winners and scores are not compared: the
// program's battle is not the same twice even undrawn (two undrawn runs of it end with other
// winners and scores), so no picture could be shown to change them.
TEST(Undrawn, ABattleRunsToItsEndDrawnAndUndrawn) {
    Program drawn, undrawn;
    store_battle_time(drawn.storage_root(), kBattleSeconds);
    store_battle_time(undrawn.storage_root(), kBattleSeconds);
    const std::string cap = undrawn.dir() + "/mid.ppm";
    const auto script = undrawn.input_script("0 wait-mode game-loop 600\n900 capture " + cap + "\n");
    ASSERT_TRUE(drawn.start({"-log14"}, {{"QVD_TEST_BATTLE", "0"}, {"QVD_TEST_UNPACED", "1"}, {"QVD_DRAW_ALWAYS", "1"}}));
    ASSERT_TRUE(undrawn.start({"-log14"}, {{"QVD_TEST_BATTLE", "0"}, {"QVD_TEST_UNPACED", "1"}, script}));
    ProgramRun u = undrawn.wait(600000);
    ProgramRun d = drawn.wait(600000);
    ASSERT_FALSE(u.timed_out) << u.log;
    ASSERT_FALSE(d.timed_out) << d.log;
    EXPECT_EQ(u.exit_code, 0) << u.log;
    EXPECT_EQ(d.exit_code, 0) << d.log;
    EXPECT_NE(u.log.find("window: frame captured (" + cap + ")"), std::string::npos) << u.log;
    for (const ProgramRun* r : {&u, &d}) {
        const std::vector<std::string> ends = battle_end_lines(r->log);
        ASSERT_GE(ends.size(), 2u) << r->log;
        EXPECT_NE(ends[0].find("(result factor 1, winner "), std::string::npos) << ends[0];
        int robots = 0;
        const size_t took = ends[0].find("), ");
        if (took != std::string::npos) robots = std::atoi(ends[0].c_str() + took + 3);
        EXPECT_GT(robots, 1) << ends[0];
        EXPECT_NE(joined(ends).find("(the pilot), score "), std::string::npos) << joined(ends);
    }
}

// A capture in an undrawn run, during the count to the battle's start: the frame is drawn
// whole, the field's 3D picture under the HUD, the clock's seconds legible in their box.
TEST(Undrawn, ACaptureIsTheWholeFrame) {
    Program p;
    store_battle_time(p.storage_root(), kBattleSeconds);
    const std::string cap = p.dir() + "/countdown.ppm";
    ASSERT_TRUE(p.start({"-log14"}, {{"QVD_TEST_BATTLE", "0"},
                                     {"QVD_TEST_UNPACED", "1"},
                                     p.input_script("0 wait-mode game-loop 600\n240 capture " + cap + "\n")}));
    ASSERT_TRUE(p.wait_for_log("window: frame captured (" + cap + ")", 300000)) << p.output();
    Picture pic;
    ASSERT_TRUE(picture_read(cap, &pic));
    p.signal(SIGTERM);
    ProgramRun r = p.wait(60000);
    EXPECT_FALSE(r.timed_out);
    // Before the start the clock holds the battle's whole time.
    char text[12];
    std::snprintf(text, sizeof text, "%03d", kBattleSeconds);
    const TextRegion box{int(kBattleArtClockX) - 4, int(kBattleArtClockY) - 2, 3 * kBattleArtDigitCell, kBattleArtDigitCell + 4};
    EXPECT_TRUE(text_legible(pic, box, text, TextLook{TEXT_ART_LABEL_FONT, float(kBattleArtDigitCell)}));
    // The field: the upper middle of the screen, between the gauge panel and the cockpit,
    // shows the stage in many shades, not a cleared target.
    std::set<uint32_t> colours;
    for (int y = 60; y < 300; y += 3)
        for (int x = 100; x < 600; x += 3) {
            const unsigned char* px = pic.at(x, y);
            colours.insert(uint32_t(px[0]) << 16 | uint32_t(px[1]) << 8 | px[2]);
        }
    EXPECT_GT(colours.size(), 200u);
}
