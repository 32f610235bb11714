// The end-of-battle tally: stats deltas by battle scenario, once per battle.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "card/pdata.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "core/genparam.h"
#include "support/test_card.h"
#include "score/score_bytes.h"
#include "score/score_results.h"
#include "score/score_tables.h"
#include "score/score_tally.h"
#include "score_fixture.h"

using namespace scorebytes;

class TallyTest : public ScoreTest {
protected:
    TestCard card;
    void SetUp() override {
        card.loaded = true;
        card.pd.stats.b[609] = 15;
        put_i32(card.pd.stats.b, 8, 50);
        ScoreTest::SetUp();
    }
    void TearDown() override {
        ScoreTest::TearDown();
    }
    // outcome: 0 win, 1 loss, 2 draw.
    void battle(int kind, int outcome, bool recorded) {
        ScoreEnv& e = score_env();
        e.battle_kind = kind;
        e.play_type = 1;
        e.flow_flags = recorded ? 0 : (1u << 31);
        e.outcome_end_reason = outcome == 2 ? 2 : 0;
        e.outcome_winner = outcome == 0 ? 0 : outcome == 1 ? 1 : -1;
        e.hud_decided = true;
        e.winner_team = e.outcome_winner;
        e.battle_id += 1;
        setup_records();
        ScoreWork* w = score_work();
        w->finished = 1, w->from_start = 1, w->played_s = 600, w->final_s = 600;
        rec(0).points_real = 120.0f;
        rec(0).battle_score = 120;
        rec(0).total = 120;
    }
    uint32_t u32(int o) { return get_u32(card.pd.stats.b, o); }
};

TEST_F(TallyTest, StatsDeltasByScenario) {
    for (int kind : {0, 2, 3, 5, 6})
        for (int outcome = 0; outcome < 3; ++outcome)
            for (bool recorded : {true, false}) {
                const PlayerStats before = card.pd.stats;
                battle(kind, outcome, recorded);
                ASSERT_TRUE(score_end_tally());
                const uint8_t* a = before.b;
                auto d = [&](int o) { return int64_t(u32(o)) - int64_t(get_u32(a, o)); };
                const bool coop = kind == 3;
                const int rec1 = recorded ? 1 : 0;
                SCOPED_TRACE(testing::Message() << "kind " << kind << " outcome " << outcome << " rec " << recorded);
                EXPECT_EQ(d(472), !coop && outcome == 0 ? rec1 : 0);
                EXPECT_EQ(d(476), !coop && outcome == 1 ? rec1 : 0);
                EXPECT_EQ(d(468), coop ? 0 : rec1);
                EXPECT_EQ(d(576), coop ? rec1 : 0);
                EXPECT_EQ(int(card.pd.stats.b[645]) - a[645], coop && outcome == 0 ? rec1 : 0);
                EXPECT_EQ(d(96), 120);  // the point totals move even when not recorded
                if (recorded && outcome != 0) {
                    EXPECT_EQ(card.pd.stats.b[632], 0);
                }
                // Rank points stay inside the class row.
                const int32_t cp = get_i32(card.pd.stats.b, 8);
                EXPECT_GE(cp, -100);
                EXPECT_LE(cp, 200);
            }
}

// The chip development points the results add to the chip under development: ten minutes at
// the built-in rate of one a minute, none for a battle not finished or of a test play type.
TEST_F(TallyTest, ChipPointsOfAFinishedRecordableBattle) {
    struct Case {
        int play_type;
        bool finished;
        int32_t want;
    } cases[] = {{1, true, 10}, {1, false, 0}, {3, true, 0}, {4, true, 0}};
    for (const Case& c : cases) {
        battle(0, 0, true);
        score_env().play_type = c.play_type;
        score_work()->finished = c.finished;
        rec(0).chip_points = -1;
        ASSERT_TRUE(score_end_tally());
        EXPECT_EQ(rec(0).chip_points, c.want) << "play type " << c.play_type << (c.finished ? " finished" : "");
    }
}

TEST_F(TallyTest, SecondTallyOfTheSameBattleChangesNothing) {
    battle(0, 0, true);
    ASSERT_TRUE(score_end_tally());
    const PlayerStats after = card.pd.stats;
    std::vector<uint8_t> report(score_battle_report(), score_battle_report() + kBattleReportBytes);
    const int wins = rec(0).win_count;
    ASSERT_TRUE(score_end_tally());
    EXPECT_EQ(std::memcmp(after.b, card.pd.stats.b, sizeof after.b), 0);
    EXPECT_EQ(std::memcmp(report.data(), score_battle_report(), kBattleReportBytes), 0);
    EXPECT_EQ(rec(0).win_count, wins);
    EXPECT_EQ(u32(472), 1u);
    // A new battle (the task starts again) is tallied.
    score_task_init();
    battle(0, 0, true);
    ASSERT_TRUE(score_end_tally());
    EXPECT_EQ(u32(472), 2u);
}

// A card credit whose player data are gone loses the battle's stats: reported. A credit
// without a card has none to keep: not a failure.
TEST_F(TallyTest, RefusedStoreIsReportedOnlyForACardCredit) {
    battle(0, 0, true);
    score_env().flow_flags |= cflag::HAS_CARD;
    card.loaded = false;
    EXPECT_TRUE(score_end_tally());
    EXPECT_GT(score_tally_store_failures(), 0);

    score_task_init();
    battle(0, 0, true);
    card.loaded = false;
    EXPECT_TRUE(score_end_tally());
    EXPECT_EQ(score_tally_store_failures(), 0);
}

// The battle's rank move as the game flow reads it once the tally is done: a won battle at the
// top of the class's points rises to the next class, with the mission the class's row names;
// an Aether event moves the battle kind's level; an event's other results move no rank, and a
// battle not tallied yet has no move.
TEST_F(TallyTest, TheTallysRankMove) {
    players.records[0].rank = 15;
    put_i32(card.pd.stats.b, 8, class_row(15).max_points);
    battle(0, 0, true);
    ASSERT_TRUE(score_end_tally());
    BattleRankMove m;
    ASSERT_TRUE(score_battle_rank_move(&m));
    EXPECT_TRUE(m.rise);
    EXPECT_FALSE(m.fall);
    EXPECT_EQ(m.rank, 15);
    EXPECT_EQ(m.after_rise, 16);
    EXPECT_EQ(m.after_fall, 14);
    EXPECT_EQ(m.rank_mission, class_row(15).mission_row);
    score_env().battle_id += 1;
    EXPECT_FALSE(score_battle_rank_move(&m)) << "the next battle is not tallied yet";

    score_task_init();
    card.pd.stats.b[682] = 3;
    uint8_t& highest = gen_param_live()[92];  // the highest kind-5 level
    const uint8_t saved = highest;
    highest = 9;
    battle(kBattleKindSolo, 0, true);
    score_work()->event_code = 0x0011;
    ASSERT_TRUE(score_end_tally());
    highest = saved;
    ASSERT_TRUE(score_battle_rank_move(&m));
    EXPECT_EQ(m.rank, 3);
    EXPECT_EQ(m.after_rise, 4);
    EXPECT_EQ(m.after_fall, 2);

    score_task_init();
    battle(0, 0, true);
    score_work()->event_code = 0x0011;
    ASSERT_TRUE(score_end_tally());
    EXPECT_FALSE(score_battle_rank_move(&m)) << "an event's points move no rank";
}

TEST_F(TallyTest, ReportAndRewardValue) {
    battle(0, 0, true);
    ASSERT_TRUE(score_end_tally());
    const uint8_t* b = score_battle_report();
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(get_i32(b, 76), 120);  // total
    // All coefficients 0: a normal battle rewards its total.
    EXPECT_EQ(rec(0).reward_value, 120);
    EXPECT_EQ(get_i32(b, 80), 120);
    EXPECT_EQ(b[113], 0);
    EXPECT_TRUE(score_take_battle_report(nullptr));
    score_clear_battle_report();
    EXPECT_FALSE(score_take_battle_report(nullptr));
}
