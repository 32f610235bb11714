// Reward draws and grade-band milestones.
#include <gtest/gtest.h>

#include <cstring>

#include "base/rand.h"
#include "core/battlesetup.h"
#include "core/genparam.h"
#include "score/score_bytes.h"
#include "score/score_reward.h"
#include "score_fixture.h"

using namespace scorebytes;

// These tests check how reward tiers are drawn from weighted rows, how battle points become a set
// of draws, how a set is drawn ahead of the battle, and when grade-band counters pay out. The
// fixture adds nothing to ScoreTest beyond a name of its own. Several tests write to state shared
// by the whole program, such as the live parameters and the battle setup's random list.
class RewardTest : public ScoreTest {};

TEST_F(RewardTest, DrawsFollowTheWeightsAndNeverPickZeroWeights) {
    // Rows with zero weights in the middle and at the ends.
    for (int row : {0, 10, 22, 29}) {
        // The six tier weights start at byte 1 of the row, so byte 0 must stay out of the total.
        const int8_t* w = reward_table_row(row) + 1;
        int total = 0;
        for (int t = 0; t < 6; ++t) total += w[t];
        // A fixed seed per row makes a failure repeatable.
        game_srand(1234u + unsigned(row));
        int hits[6] = {};
        constexpr int kPicks = 100000;
        for (int i = 0; i < kPicks; ++i) {
            RewardEntry e;
            ASSERT_TRUE(reward_draw_one(row, &e, game_rand()));
            ++hits[e.tier];
            ASSERT_EQ(e.seed_count, 1);
        }
        for (int t = 0; t < 6; ++t) {
            if (w[t] == 0) {
                EXPECT_EQ(hits[t], 0) << "row " << row << " tier " << t;
                // A zero weight needs an exact check: the 0.01 tolerance below would let up to
                // 1000 of the 100000 picks through.
                continue;
            }
            const double want = double(w[t]) / total;
            EXPECT_NEAR(double(hits[t]) / kPicks, want, 0.01) << "row " << row << " tier " << t;
        }
    }
}

TEST_F(RewardTest, DrawOneClampsKindsAndRowsAndRefusesEmptyRows) {
    score_set_seed_limits(3000, 31);
    RewardEntry e;
    ASSERT_TRUE(reward_draw_one(13, &e, 5));  // row 13: tier 3 only
    EXPECT_EQ(e.tier, 3);
    EXPECT_EQ(e.seed_kind, 31);  // kind 32 lowered to the highest on offer
    ASSERT_TRUE(reward_draw_one(99, &e, 0));  // outside: row 0
    EXPECT_EQ(e.tier, 0);
    // The table is handed out as const, so emptying a row needs the cast. Byte 0 is kept and the
    // six weights become zero.
    int8_t* row = const_cast<int8_t*>(reward_table_row(11));
    std::memset(row + 1, 0, 6);
    EXPECT_FALSE(reward_draw_one(11, &e, 7));
    EXPECT_EQ(e.seed_kind, -1);
    const int8_t none[11] = {};
    // The picker has no failure value: with all weights zero it answers 0, the same as a real pick
    // of tier 0. The refusal has to come from reward_draw_one.
    EXPECT_EQ(reward_pick_weighted(none, 3), 0);
}

TEST_F(RewardTest, DrawSetCounts) {
    struct Case {
        int step, points;
        bool finished;
        int sure, chance;
    } cases[] = {
        {50, 260, true, 4, 20},  // e 160: 3 + 1 sure, rem 10 x 100 / 50
        {50, 60, true, 1, 0},    // below 100, finished: one sure draw
        {50, 60, false, 0, 0},
        {0, 900, true, 0, 0},    // no step: nothing
        {10, 5000, true, 8, 0},  // at most 8 sure draws, no chance draw at 8
    };
    for (const Case& c : cases) {
        game_srand(7);
        RewardSet s;
        // The call succeeds even when the set stays empty, as in the third and fourth cases, so
        // callers must look at the count. In the last case 4900 / 10 + 1 = 491 is held to 8.
        ASSERT_TRUE(reward_draw_set(c.step, c.points, &s, 0, c.finished));
        int sure = 0, chance = 0;
        // Sure draws carry chance 100. Any other value is the chance draw made from the remainder,
        // and 0 here means there was none.
        for (int i = 0; i < s.count; ++i)
            if (s.entries[i].chance != 100) chance = s.entries[i].chance;
        for (int i = 0; i < s.count; ++i) sure += s.entries[i].chance == 100;
        EXPECT_EQ(sure, c.sure) << c.step << " " << c.points;
        EXPECT_EQ(chance, c.chance) << c.step << " " << c.points;
    }
}

TEST_F(RewardTest, PredrawKeepsTwoOfSixAndIsRefusedOutsideItsPlays) {
    static const int32_t list[] = {5, 17, 3, 99, 42, 8, 61, 7, 23, 11, 2, 90, 31};
    battle_setup().random_values.assign(std::begin(list), std::end(list));
    const uint8_t saved = gen_param_live()[100];
    gen_param_live()[100] = 6;
    gen_param_live()[101] = 0;
    RewardSet s;
    // This call has to come before the flag is set, because it shows that the list and parameters
    // alone are not enough.
    EXPECT_FALSE(reward_draw_in_advance(&s));  // rule flag bit 14 clear
    score_env().rule_flags = 1u << 14;
    ASSERT_TRUE(reward_draw_in_advance(&s));
    ASSERT_EQ(s.count, 6);
    int kept = 0;
    // All six draws stay in the set; the four not kept are only marked as forfeit.
    for (int i = 0; i < 6; ++i) kept += s.entries[i].forfeit == 0;
    EXPECT_EQ(kept, 2);
    uint8_t block[kRewardSetBytes];
    reward_set_write(s, block);
    RewardSet back;
    reward_set_read(block, back);
    EXPECT_EQ(back.count, 6);
    // The last entry is compared because an error in the entry size would add up and show there
    // first.
    EXPECT_EQ(back.entries[5].seed_kind, s.entries[5].seed_kind);
    // Rule flag bit 14 is still set, so this refusal comes from flow bit 8 alone.
    score_env().flow_flags = 1u << 8;
    EXPECT_FALSE(reward_draw_in_advance(&s));
    gen_param_live()[100] = saved;
    battle_setup().random_values.clear();
}

TEST_F(RewardTest, GradeBandMilestonesAndBonus) {
    ScoreRecord& r = rec(0);
    put_u16(r.stats, 660, 800);  // band 0 counter reached 800 this battle
    EXPECT_TRUE(score_grade_band_rewards(&r, 0, 0));
    EXPECT_TRUE(get_u32(r.result, 332) & (1u << 1));  // kind-1 reward reached
    EXPECT_TRUE(get_u32(r.result, 332) & (1u << 5));  // 800 is a multiple of 50
    EXPECT_EQ(get_i32(r.result, 336), 0);  // bonus only from the next battle on
    EXPECT_EQ(r.result[340], 1);
    // Capped at 800 before this battle: no reward, but the bonus counts.
    EXPECT_FALSE(score_grade_band_rewards(&r, 0, 1u));
    EXPECT_EQ(get_i32(r.result, 336), 1);
    put_u16(r.stats, 660, 801);
    // Band counters are 16-bit words at 660 + 2 x band. The bonus adds up over the bands: 1 for
    // band 0 past 800 and 2 for band 2 gives 3.
    put_u16(r.stats, 664, 700);  // band 2: 250 and 600 passed
    EXPECT_FALSE(score_grade_band_rewards(&r, 0, 0));
    EXPECT_EQ(get_i32(r.result, 336), 3);
    EXPECT_FALSE(score_grade_band_rewards(&r, 7, 0));
    // The band number is stored even when the band is refused.
    EXPECT_EQ(get_i32(r.result, 308), 7);
}
