// End-of-battle results: class points, reward points, co-op results.
#include <gtest/gtest.h>

#include <cstring>

#include <vector>

#include "core/gameflow.h"
#include "core/gamerule.h"
#include "core/genparam.h"
#include "score/score_bytes.h"
#include "score/score_results.h"
#include "score/score_tables.h"
#include "score_fixture.h"

using namespace scorebytes;

class ResultTest : public ScoreTest {
protected:
    StreakRecord& g_streak = score_streak_record();
    void SetUp() override {
        ScoreTest::SetUp();
        g_streak = StreakRecord();
    }
    void battle(int cls, int cp, bool won, bool crushing = false, int score = 120) {
        rec(0).battle_score = score;
        players.records[0].rank = cls;
        ScoreWork* w = score_work();
        w->finished = 1, w->from_start = 1;
        w->played_s = 600, w->final_s = 600;
        w->avg_class = cls;
        ScoreEnv& e = score_env();
        e.outcome_end_reason = 0, e.outcome_decided = true, e.outcome_crushing = crushing;
        e.outcome_winner = won ? 0 : 1;
        std::memset(rec(0).result, 0, sizeof rec(0).result);
        put_i32(rec(0).stats, 8, cp);
    }
    int32_t field(int offset) { return get_i32(rec(0).result, offset); }
};

TEST_F(ResultTest, ClassPointsPromoteAndDemoteAtTheRowBounds) {
    struct Case {
        int cls, cp;
        bool won, crushing;
        int score, applied, promote, demote;
    } cases[] = {
        // Class 15: group 3 (score 30, win 12, loss -23, crushing loss -28), base -12.
        {15, 199, true, false, 120, 1, 1, 0},   // L 30 reaches the maximum 200
        {15, -99, false, true, 120, -1, 0, 1},  // L -10 reaches the minimum -100
        {15, 0, false, false, 120, -5, 0, 0},
        {19, 199, true, false, 120, 1, 0, 0},   // the highest class is never promoted
        {5, 0, false, true, 0, 10, 0, 0},       // minimum gain 10 (L 2), never demoted
        {5, 0, true, false, 0, 42, 0, 0},       // base 30 + win 12
    };
    for (const Case& c : cases) {
        g_streak = StreakRecord();
        battle(c.cls, c.cp, c.won, c.crushing, c.score);
        ASSERT_TRUE(score_result_normal(&rec(0)));
        EXPECT_EQ(field(40), c.applied) << c.cls << " " << c.cp;
        EXPECT_EQ(rec(0).result[44], c.promote) << c.cls << " " << c.cp;
        EXPECT_EQ(rec(0).result[45], c.demote) << c.cls << " " << c.cp;
        EXPECT_EQ(field(68), c.cp);
    }
}

TEST_F(ResultTest, NegativeWinIsHalvedTowardZero) {
    battle(30, 0, true, false, 0);  // group 6: win 17; class base -36: L = -19
    ASSERT_TRUE(score_result_normal(&rec(0)));
    EXPECT_EQ(field(32), 17);
    EXPECT_EQ(field(36), -9);
    EXPECT_EQ(field(96), -10);
}

TEST_F(ResultTest, StreaksAddForWinsAndComebackAfterLosses) {
    // Class 20 (group 4: time 18, score 25, win 17, end-reason-1 win 12), base -28.
    const bool seq[] = {true, true, true, false, false, true};
    const int streak_cp[] = {0, 4, 3, 0, 0, 0};
    for (size_t i = 0; i < sizeof seq; ++i) {
        battle(20, 0, seq[i]);
        ASSERT_TRUE(score_result_normal(&rec(0)));
        EXPECT_EQ(field(120), streak_cp[i]) << i;
    }
    // Two losses: L = 25 - 23 - 28 = -26 each; shortfall 2 x (12 + 25 + 18 - 28 + 26) = 106.
    EXPECT_EQ(field(116), 10);
    EXPECT_EQ(g_streak.streak, 1);
}

TEST_F(ResultTest, RewardPointsOfANormalBattle) {
    battle(10, 0, true);
    score_work()->avg_class = 20;
    rec(0).battle_score = 300;
    ASSERT_TRUE(score_result_reward_points(&rec(0)));
    EXPECT_EQ(field(300), 315);  // 150 x 0.7 x 3.0
    EXPECT_EQ(rec(0).result[305], 1);
}

TEST_F(ResultTest, CoopDifficultyOutsideTheTablesIsRefused) {
    battle(10, 0, true);
    score_env().play_type = 7;
    score_env().rule_difficulty = 4;
    rec(0).result[140] = 0x55;
    EXPECT_FALSE(score_result_coop(&rec(0)));
    EXPECT_EQ(rec(0).result[140], 0);
    rec(0).battle_score = 100;
    ASSERT_TRUE(score_result_reward_points(&rec(0)));  // no difficulty factor
    EXPECT_EQ(rec(0).result[306], 0);
    score_env().rule_difficulty = 2;
    EXPECT_TRUE(score_result_coop(&rec(0)));
}

TEST_F(ResultTest, CoopGradesShiftAndLevelStopsAtTheCap) {
    battle(10, 0, true);
    score_env().play_type = 7;
    score_env().rule_difficulty = 0;
    const int8_t grades[5] = {5, 4, 4, 3, 2};
    std::memcpy(rec(0).stats + 655, grades, 5);
    rec(0).kills = 0;
    ASSERT_TRUE(score_result_coop(&rec(0)));
    EXPECT_EQ(field(172), 18);
    const int g = field(164);
    EXPECT_EQ(int8_t(rec(0).stats[655]), g);
    EXPECT_EQ(int8_t(rec(0).stats[656]), 5);
    EXPECT_EQ(int8_t(rec(0).stats[659]), 3);
    EXPECT_EQ(field(168), g + 5 + 4 + 4 + 3);
}

// The experience row is the head of the battle rule's own template: the refresh hands the
// score the rule's template index, so a raid on template 1 reads template 1's rates and level
// cap, not template 0's (which gave no experience at all).
TEST_F(ResultTest, CoopExperienceRowIsTheRulesOwnTemplate) {
    std::vector<uint8_t> block(GEN_PARAM_SIZE);
    gen_param_build_defaults(block.data());
    uint8_t* t1 = block.data() + GP_RULE_OFS + GP_RULE_SIZE;
    put_u16(t1, 12, 128);  // levels up to 128
    t1[14] = 10;           // difficulty 0: rate 1.0
    t1[18] = 10;           // personal rate 1.0
    t1[20] = 50;           // points for a win
    gen_param_load(block.data());
    const struct {
        int index;
        bool gains;
    } kCases[] = {{1, true}, {0, block[GP_RULE_OFS + 14] != 0}};
    for (const auto& c : kCases) {
        GameRuleRecord rule{};
        game_rule_init(&rule);
        rule.index = uint8_t(c.index);
        rule.difficulty = 0;
        GameRuleRecord* const was = game_flow().rule;
        game_flow().rule = &rule;
        score_env_refresh(score_env());
        game_flow().rule = was;
        battle(10, 0, true, false, 200);
        score_env().play_type = 7;
        put_i32(rec(0).stats, 648, 0);
        rec(0).stats[652] = rec(0).stats[653] = 0;
        ASSERT_TRUE(score_result_coop(&rec(0))) << c.index;
        EXPECT_EQ(field(140) > 0, c.gains) << "template " << c.index << ": points " << field(140);
        if (c.gains) {
            EXPECT_GT(field(144) + 1000 * field(152), 0) << c.index;
        }
    }
    gen_param_build_defaults(block.data());
    gen_param_load(block.data());
}
