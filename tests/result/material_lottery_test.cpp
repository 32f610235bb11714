// The material lotteries: weighted picks by forced random values, the material count by
// game points, the exchange draw and its merging, and the results queries.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "base/rand.h"
#include "card/card_services.h"
#include "card/pdata.h"
#include "card/prices.h"
#include "core/battlesetup.h"
#include "core/gameflow.h"
#include "modes/gamemode.h"
#include "core/gamerule.h"
#include "support/test_card.h"
#include "support/test_players.h"
#include "score/material_lottery.h"

namespace {

// Sets the game generator so that its next value is v (the generator's step inverted).
void force_next_rand(int v) {
    constexpr uint32_t a = 214013u, c = 2531011u;
    // Inverse of the odd multiplier modulo 2^32 by Newton's steps. An odd number times itself is 1
    // modulo 8, so the start value a is already right in 3 bits; each step doubles that (6, 12,
    // 24, 48), and the loop covers all 32.
    uint32_t inv = a;
    for (int i = 0; i < 5; ++i) inv *= 2u - a * inv;
    // The drawn value sits in the state from bit 16 up, so v must be within 0..32767; the low 16
    // bits stay zero.
    const uint32_t next = uint32_t(v) << 16;
    game_rand_set_state((next - c) * inv);
}
// The value after next is v.
void force_second_rand(int v) {
    force_next_rand(v);
    constexpr uint32_t a = 214013u, c = 2531011u;
    uint32_t inv = a;
    for (int i = 0; i < 5; ++i) inv *= 2u - a * inv;
    // One more step back from the state just set: the first draw returns to that state and the
    // second gives v. What the first draw yields is left to chance.
    game_rand_set_state((game_rand_state() - c) * inv);
}

// Grade 1..7 of a material id, 0 for none.
int grade_of(int m) {
    // Each row is a category, each column a grade. Grades 6 and 7 of the first three rows are
    // numbered apart from the rest, so the grade has to be looked up: 18 is in the second row,
    // sixth column, hence grade 6.
    static const int kCats[4][7] = {{1, 2, 3, 4, 5, 16, 17}, {6, 7, 8, 9, 10, 18, 19}, {11, 12, 13, 14, 15, 20, 21},
                                    {22, 23, 24, 25, 26, 27, 28}};
    for (auto& c : kCats)
        for (int k = 0; k < 7; ++k)
            if (c[k] == m) return k + 1;
    return 0;
}

class LotteryCard : public TestCard {
public:
};

class Lottery : public ::testing::Test {
protected:
    LotteryCard card;
    GameResultSummary outcome{};
    void SetUp() override {
        card.loaded = true;
        game_flow_reset();
        // GAME_LOOP together with an active battle keeps the ordinary 100-point threshold; RETRY
        // or an inactive battle would lower it to 1.
        game_flow().mode = GAME_LOOP;
        // The game flow keeps a pointer into this fixture, so a test can change the outcome
        // through the member, and the pointer must not outlive the test.
        game_flow().game_result = &outcome;
        battle_setup().active = 1;
        game_srand(12345);
    }
    void TearDown() override {
        battle_setup().active = 0;
        game_flow_reset();
        // The exchange switch is global state set by the count test; left on, it would make later
        // draws count 0.
        gp_set_exchange_off(false);
    }
};

TEST(WeightedPick, ByWeightsAndForcedDraws) {
    struct Case {
        const char* name;
        std::vector<float> weights;
        int rand;
        int expect;  // row index, -1 = no pick
    };
    // Positive weights sum to 100 in the 50/50 rows, so rand 16383 draws just under 50 and still
    // lands in the first usable row. Rand 0 with a tiny first weight shows that such a row is
    // passed over, not hit by a zero draw.
    const Case cases[] = {
        {"zero first row is never picked", {0, 50, 50}, 0, 1},
        {"half way", {0, 50, 50}, 16383, 1},
        {"top draw", {0, 50, 50}, 32767, 2},
        {"negative weight takes no share", {50, -30, 50}, 16383, 0},
        {"negative weight at the top", {50, -30, 50}, 32767, 2},
        {"negative last row", {50, 50, -30}, 32767, 1},
        {"tiny weights only", {0.000001f, 0.000005f}, 16383, -1},
        {"tiny weight skipped", {0.000001f, 5}, 0, 1},
        {"all zero", {0, 0, 0}, 16383, -1},
        {"all negative", {-1, -2}, 0, -1},
    };
    for (const Case& c : cases) {
        std::vector<RsltWeightRow> rows;
        // Values start at 100 so that a returned row index cannot be mistaken for the row's value.
        for (size_t i = 0; i < c.weights.size(); ++i) rows.push_back({c.weights[i], int32_t(100 + i)});
        // -7 is no row's value; finding it afterwards proves that a failed pick leaves the output
        // alone.
        int32_t out = -7;
        force_next_rand(c.rand);
        const bool ok = rslt_pick_weighted(int(rows.size()), rows.data(), &out);
        EXPECT_EQ(ok, c.expect >= 0) << c.name;
        EXPECT_EQ(out, c.expect >= 0 ? 100 + c.expect : -7) << c.name;
    }
    int32_t out = -7;
    EXPECT_FALSE(rslt_pick_weighted(3, nullptr, &out));
    EXPECT_EQ(out, -7);
}

TEST(WeightedPick, TheTopDrawAlwaysLandsOnARow) {
    // At rand 32767 the draw can round above the sum; the last usable row takes it.
    for (int r = 0; r < MATERIAL_CHANCE_ROWS; ++r)
        for (int c = 0; c < MATERIAL_CATEGORIES; ++c) {
            int32_t out = -1;
            force_next_rand(32767);
            ASSERT_TRUE(rslt_pick_weighted(MATERIAL_GRADES, material_chance_entries(r, c), &out)) << r << "," << c;
            EXPECT_GT(grade_of(out), 0);
        }
    // In the last set the third row holds 0.7 of about 1000003.7, so it comes out only if rand
    // 32767 maps to the full sum. A scale of 1/32768 would fall about 30 short, inside the first
    // row.
    const float odd[][3] = {{0.1f, 0.2f, 0.3f}, {33.3f, 33.3f, 33.4f}, {1e-4f, 2e-4f, 7e-4f}, {1e6f, 3.f, 0.7f}};
    for (const auto& w : odd) {
        const RsltWeightRow rows[3] = {{w[0], 0}, {w[1], 1}, {w[2], 2}};
        int32_t out = -1;
        force_next_rand(32767);
        EXPECT_TRUE(rslt_pick_weighted(3, rows, &out));
        EXPECT_EQ(out, 2);
    }
}

TEST(WeightedPick, IntegerWeights) {
    // Only the third row has a positive weight, so the sum is 5 and every draw must end there.
    const RsltWeightRowInt skip[3] = {{0, 0}, {-3, 1}, {5, 2}};
    for (int r : {0, 16383, 32767}) {
        int32_t out = -1;
        force_next_rand(r);
        EXPECT_TRUE(rslt_pick_weighted_int(3, skip, &out));
        EXPECT_EQ(out, 2);
    }
    const RsltWeightRowInt none[2] = {{0, 0}, {-1, 1}};
    int32_t out = -7;
    EXPECT_FALSE(rslt_pick_weighted_int(2, none, &out));
    EXPECT_FALSE(rslt_pick_weighted_int(0, skip, &out));
    EXPECT_EQ(out, -7);
    // d = rand mod 5: 0 -> row 0, 3 -> row 1, 2 -> row 1.
    const RsltWeightRowInt two[2] = {{2, 0}, {3, 1}};
    const int expect[3][2] = {{0, 0}, {16383, 1}, {32767, 1}};
    for (const auto& e : expect) {
        force_next_rand(e[0]);
        ASSERT_TRUE(rslt_pick_weighted_int(2, two, &out));
        EXPECT_EQ(out, e[1]) << e[0];
    }
    // Huge weights do not overflow the sum.
    const RsltWeightRowInt big[3] = {{0x7FFFFFFF, 0}, {0x7FFFFFFF, 1}, {0x7FFFFFFF, 2}};
    // No forced value is needed: a draw is at most 32767, far below the first weight, so the
    // remainder by the full sum stays in row 0.
    EXPECT_TRUE(rslt_pick_weighted_int(3, big, &out));
    EXPECT_EQ(out, 0);
}

TEST_F(Lottery, MaterialCountByGamePoints) {
    struct Case {
        float gp;
        bool solo;
        bool exchange_off;
        int expect;
    };
    // The steps are at 100, 301 and 601 points, so 300.5 still earns one draw. Flag 0x40 lowers
    // the first step to 1, the exchange switch beats any points, and NaN, infinity and negative
    // points earn nothing.
    const Case cases[] = {
        {99.9f, false, false, 0}, {100, false, false, 1},  {300.5f, false, false, 1}, {301, false, false, 2},
        {600.9f, false, false, 2}, {601, false, false, 3}, {5000, false, false, 3},   {1, true, false, 1},
        {0.5f, true, false, 0},   {5000, false, true, 0},  {NAN, false, false, 0},    {INFINITY, false, false, 0},
        {-5, false, false, 0},
    };
    for (const Case& c : cases) {
        card.pd.game_points = c.gp;
        gp_set_exchange_off(c.exchange_off);
        game_flow().flags = c.solo ? 0x40 : 0;
        EXPECT_EQ(material_draw_count(), c.expect) << c.gp << " solo " << c.solo;
    }
    // The other ways to the 1-GP threshold.
    gp_set_exchange_off(false);
    // One point is below 100 but meets the lowered threshold, so each condition below shows as a
    // change from 0 to 1. Each is put back before the next, so that it is tested alone.
    card.pd.game_points = 1;
    game_flow().flags = 0;
    EXPECT_EQ(material_draw_count(), 0);
    game_flow().play_type = 3;
    EXPECT_EQ(material_draw_count(), 1);
    game_flow().play_type = 1;
    game_flow().mode = RETRY;
    EXPECT_EQ(material_draw_count(), 1);
    game_flow().mode = GAME_LOOP;
    battle_setup().active = 0;  // no battle started since the lobby reset the set-up
    EXPECT_EQ(material_draw_count(), 1);
    battle_setup().active = 1;
    game_flow().play_source = 1;  // the tutorial's battle
    EXPECT_EQ(material_draw_count(), 1);
    // Source 4 returns to the 100-point threshold, so not every non-zero source lowers it.
    game_flow().play_source = 4;
    EXPECT_EQ(material_draw_count(), 0);
}

TEST_F(Lottery, ExchangeDrawsThreeTimesAndMergesTheCountedOnes) {
    // Nothing to exchange: empty pairs, yet the six random numbers are used.
    card.pd.game_points = 50;
    game_srand(77);
    MaterialPair p[3];
    EXPECT_EQ(material_draw(p), 0);
    for (const MaterialPair& m : p) {
        EXPECT_EQ(m.material, -1);
        EXPECT_EQ(m.count, 0);
    }
    // The generator is stepped by hand to compare states: three draws of two numbers each are used
    // even when none counts, so the points do not shift later random results.
    uint32_t six = 77;
    for (int i = 0; i < 6; ++i) six = six * 214013u + 2531011u;
    EXPECT_EQ(game_rand_state(), six);
    EXPECT_EQ(material_draw(nullptr), 0);

    // Outside the retry screen only the first two grades come out; the result counts the
    // merged draws; two equal draws make one pair of two.
    bool merged = false;
    for (uint32_t seed = 1; seed < 400; ++seed) {
        for (float gp : {150.f, 400.f, 700.f}) {
            card.pd.game_points = gp;
            // Reseeding for each amount gives the same draws at 150, 400 and 700 points; only how
            // many of them count differs.
            game_srand(seed);
            const int n = material_draw(p);
            int sum = 0;
            for (const MaterialPair& m : p) {
                if (m.material == -1) {
                    EXPECT_EQ(m.count, 0);
                    continue;
                }
                EXPECT_LE(grade_of(m.material), 2) << m.material;
                sum += m.count;
                // At 400 points just two draws count, so a count of 2 means that both gave the
                // same material.
                if (m.count == 2 && gp == 400.f) merged = true;
            }
            EXPECT_EQ(n, sum);
            EXPECT_EQ(n, gp < 301 ? 1 : gp < 601 ? 2 : 3);
        }
    }
    // Without this the loop could pass without having met a merge.
    EXPECT_TRUE(merged);
}

TEST_F(Lottery, RetryScreenRowFollowsTheClass) {
    // The second random number picks the grade of the first draw; all three rows sum to 100.
    game_flow().mode = RETRY;
    // 200 points count one draw, so p[0] holds the first draw alone.
    card.pd.game_points = 200;
    struct Case {
        int cls;
        int grade_at_55, grade_at_85;
    };
    // A draw of 55 tells classes below 5 from the rest, and 85 tells classes below 10 from those
    // above; 4/5 and 9/10 are the borders.
    const Case cases[] = {{0, 1, 2}, {4, 1, 2}, {5, 2, 2}, {9, 2, 2}, {10, 2, 3}, {40, 2, 3}};
    MaterialPair p[3];
    for (const Case& c : cases) {
        card.pd.stats.b[pdstats::RANK] = uint8_t(c.cls);
        // Set again before each call, since every material_draw moves the generator on by six
        // numbers.
        force_second_rand(18022);  // d = 55
        ASSERT_EQ(material_draw(p), 1);
        EXPECT_EQ(grade_of(p[0].material), c.grade_at_55) << "class " << c.cls;
        force_second_rand(27852);  // d = 85
        ASSERT_EQ(material_draw(p), 1);
        EXPECT_EQ(grade_of(p[0].material), c.grade_at_85) << "class " << c.cls;
    }
    // With a player record of its own the cabinet's class is the record's, not the card's.
    TestPlayers players;
    set_local_player(3);
    players.records[3].rank = 10;
    // Class 4 on the card would give grade 2 at d = 85, the record's class 10 gives grade 3, so
    // the result shows which one was read.
    card.pd.stats.b[pdstats::RANK] = 4;
    force_second_rand(27852);
    const int drawn = material_draw(p);
    ASSERT_EQ(drawn, 1);
    EXPECT_EQ(grade_of(p[0].material), 3);
}

TEST_F(Lottery, SingleDraws) {
    std::set<int> seen;
    for (uint32_t seed = 1; seed < 300; ++seed) {
        game_srand(seed);
        seen.insert(material_pick_by_stage(26));
    }
    // These are grades 5, 6 and 7 of the second category; 299 seeds are enough to meet all three.
    EXPECT_EQ(seen, (std::set<int>{10, 18, 19}));
    // Stage numbers without a row of their own draw as stage 16 does; the same seed before both
    // calls makes the picks comparable.
    for (int n : {0, 39, -3, 1000}) {
        game_srand(99);
        const int a = material_pick_by_stage(n);
        game_srand(99);
        EXPECT_EQ(a, material_pick_by_stage(16)) << n;
    }
    // By class: row 4 below class 5 draws no grade above 5; class 10 reaches grade 7.
    EXPECT_EQ(material_pick_by_class(4), -1);
    EXPECT_EQ(material_pick_by_class(-1), -1);
    card.pd.stats.b[pdstats::RANK] = 2;
    // The category is the argument here, so the first random number already picks the grade,
    // unlike in material_draw.
    force_next_rand(32767);
    EXPECT_EQ(grade_of(material_pick_by_class(1)), 5);
    card.pd.stats.b[pdstats::RANK] = 12;
    force_next_rand(32767);
    EXPECT_EQ(material_pick_by_class(2), 21);
}

TEST_F(Lottery, ResultVoidAndChipQueries) {
    struct Case {
        uint32_t flags;
        bool valid;
        uint8_t kind;
        bool expect;
    };
    // Either flag voids the result without a valid outcome; a valid outcome voids it with factor 2
    // but not with factor 1.
    const Case cases[] = {
        {0, false, 0, false}, {0x4000, false, 0, true}, {0x100, false, 0, true},
        {0, true, 2, true},   {0, true, 1, false},
    };
    for (const Case& c : cases) {
        game_flow().flags = c.flags;
        outcome.valid = c.valid;
        outcome.factor = c.kind;
        EXPECT_EQ(rslt_is_result_void(), c.expect) << std::hex << c.flags << " kind " << int(c.kind);
    }
    // With no outcome attached and no flag set the result counts as not void.
    game_flow().game_result = nullptr;
    game_flow().flags = 0;
    EXPECT_FALSE(rslt_is_result_void());

    EXPECT_FALSE(rslt_has_chip_develop());
    card.pd.stats.b[PDATA_STATS_CHIP_CURRENT + 1] = 0x01;
    EXPECT_TRUE(rslt_has_chip_develop());
    // The chip byte is still set in the card's data, but an unloaded card is not consulted.
    card.loaded = false;  // the default block: no chip
    EXPECT_FALSE(rslt_has_chip_develop());
}

}  // namespace
