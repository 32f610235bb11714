// The panels' readers of the scoring module's blocks: the block is written by the scoring
// module's own writer (or field by field as it lays it out), so both sides must agree.
#include <gtest/gtest.h>

#include "base/bytes.h"
#include "result/results/rslt_info.h"
#include "score/score_reward.h"

using namespace bytes;

// Sends a set through reward_set_write and reads the bytes back, so a layout change on one side
// alone shows up. The forfeited entry keeps its place in the list: the count stays 3 and the third
// entry stays at index 2.
TEST(ScoreBlocks, RewardSetBecomesTheAwardListWithForfeitsSkipped) {
    RewardSet set;
    set.count = 3;
    set.entries[0] = RewardEntry{4, 2, 100, 0, 31, 5};  // won, shown as grade 2
    set.entries[1] = RewardEntry{5, 5, 40, 1, 34, 1};   // forfeited
    set.entries[2] = RewardEntry{0, 0, 100, 0, 29, 12};
    uint8_t block[kRewardSetBytes] = {};
    reward_set_write(set, block);
    SeedAwardList list;
    ASSERT_TRUE(rslt_awards_from_rewards(block, list));
    ASSERT_EQ(list.count, 3);
    EXPECT_EQ(list.e[0].grade_word, 2u);
    EXPECT_EQ(list.e[0].seed, 31);
    EXPECT_EQ(list.e[0].quantity, 5);
    // The mark sits in the top byte of grade_word; the first entry's word equals 2 exactly, so its
    // top byte is 0.
    EXPECT_NE(list.e[1].grade_word >> 24, 0u) << "a forfeited reward is not handed out";
    EXPECT_EQ(list.e[2].seed, 29);
    EXPECT_EQ(list.e[2].quantity, 12);
}

TEST(ScoreBlocks, BrokenRewardCountsAreHeld) {
    struct Case {
        int32_t count;
        int32_t held;
    } cases[] = {{-1, 0}, {0, 0}, {10, 10}, {11, 10}, {0x7FFFFFFF, 10}};
    // The count is the block's first four bytes, taken as signed and held to 0..10: -1 is stored
    // as 0xFFFFFFFF yet must give 0, not 10.
    for (const Case& c : cases) {
        uint8_t block[kRewardSetBytes] = {};
        put_u32le(block, uint32_t(c.count));
        SeedAwardList list;
        EXPECT_TRUE(rslt_awards_from_rewards(block, list));
        EXPECT_EQ(list.count, c.held) << c.count;
    }
    SeedAwardList list;
    EXPECT_FALSE(rslt_awards_from_rewards(nullptr, list));
    EXPECT_EQ(list.count, 0);
}

TEST(ScoreBlocks, RankingFieldsOfTheResultBlock) {
    uint8_t r[392] = {};
    RsltRankingRecord rec;
    EXPECT_FALSE(rslt_ranking_from_result(r, rec)) << "no ranking event: nothing to show";
    put_u16le(r + 344, 0x5003);
    put_u32le(r + 348, 2);
    put_u32le(r + 352, 31);
    put_u32le(r + 356, 12);
    put_f32le(r + 360, 0.75f);
    // Stored as 0xFFFFFFEC, so the reader must take it as signed to get -20 back.
    put_u32le(r + 364, uint32_t(-20));
    put_u32le(r + 368, 480);
    put_u32le(r + 372, 500);
    put_u32le(r + 116, 3);  // revenge figure
    r[378] = 1;
    r[379] = 1;
    ASSERT_TRUE(rslt_ranking_from_result(r, rec));
    EXPECT_EQ(rec.event_id, 0x5003);
    EXPECT_EQ(rec.slot, 2);
    EXPECT_EQ(rec.cp, 31);
    EXPECT_EQ(rec.bo, 12);
    EXPECT_FLOAT_EQ(rec.ba, 0.75f);
    EXPECT_EQ(rec.change, -20);
    EXPECT_EQ(rec.new_total, 480u);
    EXPECT_EQ(rec.prev_total, 500u);
    // The figure 3 is reduced to a flag of 1.
    EXPECT_EQ(rec.revenge, 1);
    EXPECT_EQ(rec.combo, 0);
    EXPECT_EQ(rec.mvp, 1);
    EXPECT_EQ(rec.in_slot, 1);
    // Written as raw bits over the 0.75. The record is still accepted, and since rec is reused,
    // the 0 shows that the old ratio was replaced.
    put_u32le(r + 360, 0x7FC00000u);  // NaN
    ASSERT_TRUE(rslt_ranking_from_result(r, rec));
    EXPECT_EQ(rec.ba, 0.0f);
}
