// The test battle switch (QVD_TEST_BATTLE): the running program goes from its start-up
// straight into a local battle of 24 places on the demo stage, this cabinet's pilot driven
// by a bot record, and the run ends after the battle's clock with exit 0.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "e2e/program.h"
#include "e2e/solo_credit.h"
#include "hud/battle_art.h"
#include "support/legibility.h"
#include "ui2d/text_art.h"

namespace {

// The battle's clock: long enough for the game server to bring in its 23 bots one after
// another, short for the suite.
constexpr int kBattleSeconds = 90;

}  // namespace

TEST(TestBattle, ControlPointBattleOf24RunsToItsClockAndTheProgramEnds) {
    Program p;
    store_battle_time(p.storage_root(), kBattleSeconds);
    ASSERT_TRUE(p.start({"-log14"}, {{"QVD_TEST_BATTLE", "2"}}));
    ProgramRun r = p.wait(600000);
    ASSERT_FALSE(r.timed_out) << r.log;
    EXPECT_EQ(r.exit_code, 0) << r.log;
    EXPECT_TRUE(in_order(r.log, {"test battle: kind 2, 24 places (23 bots)", "change_mode(10 LOBBY)",
                                 "change_mode(14 GAME_LOOP)", "gamesrv: mode 4 (battle) ends with 1 pilots, 23 bots",
                                 "test battle: over (result factor 1", "qvd: test battles done"}))
        << r.log;
    // Every place's robot took part on this cabinet: the pilot and the 23 bots it runs.
    const size_t over = r.log.find("test battle: over");
    ASSERT_NE(over, std::string::npos);
    EXPECT_NE(r.log.find(", 24 robots took part", over), std::string::npos) << r.log.substr(over, 200);
    // The pilot chose no sortie point: the bot that drives it chose the spawn spot.
    EXPECT_EQ(r.log.find("sortie: screen open"), std::string::npos);
}

TEST(TestBattle, ABadValueIsRefusedAndTheCabinetStartsAsUsual) {
    Program p;
    ASSERT_TRUE(p.start({}, {{"QVD_TEST_BATTLE", "9"}, {"QVD_MAX_FRAMES", "600"}}));
    ProgramRun r = p.wait(180000);
    ASSERT_FALSE(r.timed_out) << r.log;
    EXPECT_EQ(r.exit_code, 0) << r.log;
    EXPECT_NE(r.log.find("QVD_TEST_BATTLE \"9\" refused"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("test battle: kind"), std::string::npos) << r.log;
}

// The battle HUD of the running program, a few seconds into a team battle: the clock's
// remaining seconds read as printed digits in the centre box of the gauge panel.
TEST(TestBattle, TheBattleHudShowsTheClockInItsCentreBox) {
    Program p;
    store_battle_time(p.storage_root(), kBattleSeconds);
    const std::string cap = p.dir() + "/hud.ppm";
    ASSERT_TRUE(p.start({"-log14"}, {{"QVD_TEST_BATTLE", "0"}, {"QVD_TEST_CAPTURE", cap}}));
    ASSERT_TRUE(p.wait_for_log("change_mode(14 GAME_LOOP)", 300000)) << p.output();
    std::this_thread::sleep_for(std::chrono::seconds(8));
    Picture pic;
    ASSERT_TRUE(p.capture(cap, &pic)) << p.output();
    // Three digits, "%03d", from the first digit's cell; which second it is depends on how
    // fast the machine runs, so any second of the battle's clock will do.
    const TextRegion box{int(kBattleArtClockX) - 4, int(kBattleArtClockY) - 4, 3 * kBattleArtDigitCell, kBattleArtDigitCell + 8};
    const TextLook look{TEXT_ART_LABEL_FONT, float(kBattleArtDigitCell)};
    int shown = -1;
    Legibility best;
    for (int s = kBattleSeconds; s >= 0 && shown < 0; --s) {
        char text[12];
        std::snprintf(text, sizeof text, "%03d", s);
        const Legibility l = legibility_check(pic, box, text, look);
        if (l.ok) shown = s;
        else if (l.line_correlation > best.line_correlation) best = l;
    }
    EXPECT_GT(shown, 0) << "no second of the clock legible: " << best.why << " (" << best.line_correlation << ")";
    EXPECT_LE(shown, kBattleSeconds);
    p.signal(SIGTERM);
    ProgramRun r = p.wait(60000);
    EXPECT_FALSE(r.timed_out);
}
