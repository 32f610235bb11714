// Progress upkeep: decay, material bonus, union order reward, the timed bonus period.
#include <gtest/gtest.h>

#include <cstring>

#include "base/localtime.h"
#include "base/bytes.h"
#include "card/pdata.h"
#include "card/recmap.h"
#include "core/genparam.h"
#include "score/score_box.h"
#include "score/score_bytes.h"
#include "score/score_env.h"
#include "score/score_tables.h"
#include "score/score_upkeep.h"

using namespace scorebytes;

namespace {

struct UpkeepTest : ::testing::Test {
    uint8_t st[1772] = {};
    void SetUp() override {
        score_env() = ScoreEnv();
        score_static_tables_reset(false);
    }
    void TearDown() override { score_env() = ScoreEnv(); }
};

DateRec local(int y, int mo, int d, int h, int mi, int s) {
    DateRec r;
    r.year = int16_t(y), r.month = int8_t(mo - 1), r.day = int8_t(d), r.hour = int8_t(h), r.minute = int8_t(mi);
    r.second = int8_t(s);
    return r;
}

TEST_F(UpkeepTest, DecayMask) {
    ScoreEnv& e = score_env();
    e.play_type = 6, e.event_code = 0x1003, e.battle_kind = 6;
    EXPECT_EQ(play_decay_mask(st), 5);
    e.play_type = 1, e.event_code = 0, e.battle_kind = 0;
    EXPECT_EQ(play_decay_mask(st), 11);
    e.flow_flags = 1u << 31;
    EXPECT_EQ(play_decay_mask(st), 3);
}

TEST_F(UpkeepTest, DecaySteps) {
    DecayCounts one;
    one.periods[1] = 1;
    st[609] = 15;
    put_i32(st, 8, -50);
    ASSERT_TRUE(stats_apply_decay(st, one));
    EXPECT_EQ(st[609], 14);
    EXPECT_EQ(get_i32(st, 8), 75);
    // A class that never demotes stays at its minimum.
    st[609] = 5;
    put_i32(st, 8, 0);
    DecayCounts many;
    many.periods[1] = 4;
    ASSERT_TRUE(stats_apply_decay(st, many));
    EXPECT_EQ(st[609], 5);
    EXPECT_EQ(get_i32(st, 8), 0);
    DecayCounts mission;
    mission.periods[3] = 1;
    put_u16(st, 604, 550);
    stats_apply_decay(st, mission);
    EXPECT_EQ(get_u16(st, 604), 0);
    put_u16(st, 604, 1800);
    stats_apply_decay(st, mission);
    EXPECT_EQ(get_u16(st, 604), 1200);
}

TEST_F(UpkeepTest, MaterialBonusAndOrderReward) {
    uint8_t saved = gen_param_live()[103];
    gen_param_live()[103] = 2;
    uint8_t out[80];
    ASSERT_TRUE(class_material_bonus(out, 5));
    for (int m = 1; m <= 28; ++m) {
        const MaterialDesc* d = material_descriptor(m);
        static const int kTier[8] = {0, 60, 32, 16, 8, 2, 1, 0};  // selector 2, key 5
        const int want = d->tier >= 1 && d->tier <= 7 ? kTier[d->tier] : 0;
        EXPECT_EQ(get_u16(out, 10 + 2 * m), want) << m;
    }
    for (int m = 29; m <= 34; ++m) EXPECT_EQ(get_u16(out, 10 + 2 * m), 0);
    EXPECT_FALSE(class_material_bonus(out, 11));
    gen_param_live()[103] = saved;
    int a = 0, b = 0;
    score_env().rule_difficulty = 2;
    order_success_reward(&a, &b, true);
    EXPECT_EQ(a, 60);
    EXPECT_EQ(b, 2);
    score_env().play_type = 5;
    order_success_reward(&a, &b, false);
    EXPECT_EQ(b, 0);
}

TEST_F(UpkeepTest, BonusPeriodCountsFromTheGameDayStart) {
    // Started 06:59 local: its game day began the day before at 07:00.
    ASSERT_TRUE(bonus_period_start_at(st, local(2026, 12, 10, 6, 59, 0)));
    EXPECT_EQ(st[647], 5);
    EXPECT_FALSE(bonus_period_start_at(st, local(2026, 12, 10, 7, 0, 0)));  // active
    EXPECT_TRUE(bonus_period_active_at(st, local(2026, 12, 16, 7, 0, 0)));
    EXPECT_FALSE(bonus_period_active_at(st, local(2026, 12, 16, 7, 0, 1)));
    // Started 07:01: its game day began that morning.
    std::memset(st, 0, sizeof st);
    ASSERT_TRUE(bonus_period_start_at(st, local(2026, 12, 10, 7, 1, 0)));
    EXPECT_TRUE(bonus_period_active_at(st, local(2026, 12, 17, 7, 0, 0)));
    EXPECT_FALSE(bonus_period_active_at(st, local(2026, 12, 17, 7, 0, 1)));
    st[647] = 0;  // no uses left
    EXPECT_FALSE(bonus_period_active_at(st, local(2026, 12, 11, 8, 0, 0)));
}

}  // namespace

#include "card/pdata.h"
#include "card/cardtask.h"
#include "support/test_card.h"

namespace {

TEST_F(UpkeepTest, MonthlyRankingAwardRunsOnlyWithAUsableCard) {
    TestCard card;
    card.loaded = true;
    const uint32_t ids[50] = {};
    EXPECT_FALSE(ranking_month_award(3, ids));  // no card held
    EXPECT_FALSE(stats_take_flag_bit5());
    card.card_present = true;
    card.slot.flags |= cardflag::SEALED;
    EXPECT_FALSE(ranking_month_award(3, ids));
    card.slot.flags &= ~cardflag::SEALED;
    // The month of the last check catches up to three months behind the board's; a pilot not
    // on the board earns nothing, so it goes no further.
    struct Case {
        int board_month, kept, expect;
    };
    const Case cases[] = {
        {0, 10, 10},   // no month known: kept
        {0, 0, 0},     // (taken as month -1, it would catch up to 8)
        {-4, 10, 10},
        {13, 0, 0},    // not a month: kept
        {3, 10, 11},   // c = 2, d = 4: three months behind c
        {3, 11, 11},   // d = 3: kept
        {3, 2, 2},     // the month itself: kept
        {1, 9, 9},     // c = 0, d = 3
        {1, 8, 9},     // c = 0, d = 4: wraps to 9
        {12, 0, 8},    // c = 11, d = 11
    };
    for (const Case& c : cases) {
        card.pd.stats.b[638] = uint8_t(c.kept);
        ASSERT_TRUE(ranking_month_award(c.board_month, ids));
        EXPECT_EQ(card.pd.stats.b[638], c.expect) << "board month " << c.board_month << ", kept " << c.kept;
    }
    // A pilot ranked on the board earns the first ranking medal its place reaches (row 78 for
    // every place of the built-in table), once for the month.
    auto medal = [&](int row) { return bytes::get_u16le(card.pd.stats.b + 108 + 2 * row); };
    card.pd.player_id = 0x4321;
    uint32_t ranked[50] = {};
    ranked[49] = 0x4321;  // rank 50
    card.pd.stats.b[638] = 11;
    ASSERT_TRUE(ranking_month_award(3, ranked));
    EXPECT_EQ(card.pd.stats.b[638], 2);
    EXPECT_EQ(medal(78), 1);
    EXPECT_EQ(medal(79) + medal(80), 0);
    ASSERT_TRUE(ranking_month_award(3, ranked));
    EXPECT_EQ(medal(78), 1) << "the month is already awarded";
    // The one-shot flag.
    card.pd.stats.b[0] = 0x20;
    EXPECT_TRUE(stats_take_flag_bit5());
    EXPECT_FALSE(stats_take_flag_bit5());
}

}  // namespace

TEST_F(UpkeepTest, PreviousLayoutKeepsTheTailAsItIs) {
    PlayerStats stats;
    for (size_t i = 0; i < sizeof stats.b; ++i) stats.b[i] = uint8_t(i * 7 + 3);
    uint8_t out[kPrevStatsBytes];
    std::memset(out, 0xEE, sizeof out);
    ASSERT_TRUE(stats_to_prev_layout(&stats, out));
    uint8_t head[856];
    ASSERT_TRUE(recmap_stats_to_prev(&stats, head));
    EXPECT_EQ(std::memcmp(out, head, sizeof head), 0);
    EXPECT_EQ(std::memcmp(out + 856, stats.b + 1012, 760), 0);
    EXPECT_FALSE(stats_to_prev_layout(nullptr, out));
    EXPECT_FALSE(stats_to_prev_layout(&stats, nullptr));
}
