// The test battle switch (QVD_TEST_BATTLE): the running program goes from its start-up
// straight into a local battle of 24 places on the demo stage, this cabinet's pilot driven
// by a bot record, and the run ends after the battle's clock with exit 0.
#include <gtest/gtest.h>

#include <string>

#include "e2e/program.h"
#include "e2e/solo_credit.h"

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
