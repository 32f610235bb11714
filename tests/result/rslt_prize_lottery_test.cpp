// The prize lottery with a seeded generator: quantity factor, IC chance, boost tickets,
// shuffle; adding a box to the stock.
#include <cstdio>
#include <utility>

#include "base/bytes.h"
#include "base/rand.h"
#include "core/genparam.h"
#include "customize/cstm_table.h"
#include "result/results/rslt_prize_lottery.h"
#include "result/results/rslt_prize_plan.h"
#include "rslt_fixture.h"
#include "score/score_box.h"
#include "score/score_tables.h"

namespace {

// Each draw runs against shared state: the live general parameters, the battle rule, the player's
// boost list and the generator. SetUp therefore seeds the generator after the base fixture, and
// TearDown puts the chance back.
class PrizeLottery : public ResultsFixture {
protected:
    // Set this before calling draw(), which copies it to both places the chance can be read from.
    int ic = 0;
    void SetUp() override {
        ResultsFixture::SetUp();
        game_srand(1234);
    }
    void TearDown() override {
        // draw() overwrites the live parameters and the rule, which outlive the test; without
        // these two resets the last chance would leak into later tests.
        load_default_gen_param();
        battle_setup().rule.ic_chance = 0;
        ResultsFixture::TearDown();
    }
    // Tickets are appended, so the order of calls is the order in the list, which decides which
    // kind-0 ticket counts.
    void ticket(int type, int kind, int value, int target) {
        BoostList& b = pdata_current().boosts;
        BoostEntry& e = b.e[b.count++];
        e.type = int8_t(type);
        e.kind = uint8_t(kind);
        e.value = int16_t(value);
        e.target = uint8_t(target);
    }
    static bool is_ic(int m) { return m >= 22 && m <= 28; }
    // A chance of -20 is stored in the parameter byte as 236, so the case expecting no IC from it
    // holds only if the byte is read back as signed.
    std::vector<LotteryRecord> draw(int n, float factor, bool normal_only = false, bool coop = false, int table = 0) {
        // The chance is the general parameters' outside a co-operative battle, the rule's in one.
        gen_param_live()[kGpIcChance] = uint8_t(ic);
        battle_setup().rule.ic_chance = int8_t(ic);
        std::vector<LotteryRecord> r(static_cast<size_t>(n));
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(material_draw_prize(r.data(), n, table, factor, normal_only, coop));
        return r;
    }
};

TEST_F(PrizeLottery, QuantityFactorZeroOrNegativeGivesOnes) {
    for (float f : {0.0f, -3.0f}) {
        for (const LotteryRecord& r : draw(18, f)) EXPECT_EQ(r.quantity, 1) << f;
    }
    int above_one = 0;
    for (const LotteryRecord& r : draw(200, 5.0f)) above_one += r.quantity > 1;
    EXPECT_GT(above_one, 0) << "a large factor gives larger quantities";
}

TEST_F(PrizeLottery, IcChanceByTable) {
    struct Case {
        int chance;
        bool normal_only;
        int want_ic;  // -1 some, 0 none, 1 all
    };
    // The last row shows that normal_only wins even over a chance of 100.
    const Case cases[] = {{0, false, 0}, {100, false, 1}, {-20, false, 0}, {100, true, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.chance);
        ic = k.chance;
        int n_ic = 0;
        const auto r = draw(40, 1.0f, k.normal_only);
        for (const LotteryRecord& x : r) n_ic += is_ic(x.material);
        EXPECT_EQ(n_ic, k.want_ic ? 40 : 0);
        for (const LotteryRecord& x : r) {
            EXPECT_GE(x.material, 1);
            EXPECT_LE(x.material, 28);
        }
    }
}

TEST_F(PrizeLottery, OnlyTheFirstKindZeroTicketBends) {
    ticket(4, 0, 10000, 3);  // IC category up: p x 101, clamped to 100
    ticket(1, 0, 10000, 0);  // a second kind-0 ticket: ignored
    // The chance must not be 0 here, as multiplying would leave it 0; 1 x 101 = 101 is cut to 100,
    // so all 30 records are IC.
    ic = 1;
    int n_ic = 0;
    for (const LotteryRecord& x : draw(30, 1.0f)) n_ic += is_ic(x.material);
    EXPECT_EQ(n_ic, 30);
}

TEST_F(PrizeLottery, KindsTwoAndThreeDoNotTouchTheLottery) {
    const auto plain = draw(18, 1.0f);
    // The first draw moved the generator on, so it is seeded again to give both draws the same
    // numbers; any difference then comes from the tickets.
    game_srand(1234);
    ticket(16, 2, 500, 0);
    ticket(17, 3, 500, 0);
    const auto with = draw(18, 1.0f);
    for (size_t i = 0; i < plain.size(); ++i) {
        EXPECT_EQ(plain[i].material, with[i].material);
        EXPECT_EQ(plain[i].quantity, with[i].quantity);
    }
}

TEST_F(PrizeLottery, CountOneIsNotShuffledAndBadArgumentsWriteNothing) {
    // One record takes one category draw, one material draw and one quantity draw: the
    // generator is not stepped again for a shuffle.
    draw(1, 1.0f);
    // The value that follows a one-record draw; after seeding again and repeating the same draw,
    // the generator must stand at the same place.
    const int next = game_rand();
    game_srand(1234);
    std::vector<LotteryRecord> r(1);
    material_draw_prize(r.data(), 1, 0, 1.0f, false, false);
    EXPECT_EQ(game_rand(), next);
    LotteryRecord keep;
    // 99 is outside the material ids 1 to 28, so a write by the refused call with table 38 would
    // show.
    keep.material = 99;
    EXPECT_FALSE(material_draw_prize(&keep, 1, 38, 1.0f, false, false));
    EXPECT_FALSE(material_draw_prize(nullptr, 1, 0, 1.0f, false, false));
    EXPECT_EQ(keep.material, 99);
}

TEST_F(PrizeLottery, AddMaterialCapsAndIgnoresBadIds) {
    // The stock is a row of 16-bit little-endian counters indexed by material id. Adding 10 to
    // 9995 would make 10005, which is held at 9999.
    bytes::put_u16le(stats().b + kMaterialBlockOffset + 2 * 6, 9995);
    prize_add_material(10, 6);
    EXPECT_EQ(bytes::get_u16le(stats().b + kMaterialBlockOffset + 2 * 6), 9999);
    // Marked after the first add, so that only the call with id 35 is checked for changes.
    card.mark();
    prize_add_material(1, 35);
    EXPECT_FALSE(card.stats_changed());
}

// A paint's name is its item's display name; other kinds and ids outside the table have none.
TEST(PrizeTables, PaintNamesAreTheItemsNames) {
    CustomTableImage t;
    for (auto [id, kind] : {std::pair{221u, CSTM_KIND_COLOUR}, std::pair{4459u, CSTM_KIND_CHIP}}) {
        CustomItem it;
        it.id = id;
        it.kind_word = kind;
        std::snprintf(it.name, sizeof it.name, "CSTM_ITEM_%u", id);
        t.items.push_back(it);
    }
    ASSERT_TRUE(cstm_table_install(t));
    ASSERT_NE(rslt_paint_item_name(221), nullptr);
    EXPECT_STREQ(rslt_paint_item_name(221), cstm_item_display_name(221));
    EXPECT_STRNE(rslt_paint_item_name(221), "");
    // 4459 is in the installed table but is a chip, while 0, 222 and 18527 are not in it at all;
    // both cases give null.
    for (uint32_t id : {4459u, 0u, 222u, 18527u}) EXPECT_EQ(rslt_paint_item_name(id), nullptr) << id;
    cstm_table_release();
}

TEST(PrizeTables, CuesAndTiersAreHeld) {
    EXPECT_EQ(prize_grade_cue(7), 0x10692);
    EXPECT_EQ(prize_grade_cue(12), 0x10692);
    EXPECT_EQ(prize_quantity_cue(5), 0x10509);
    EXPECT_STREQ(prize_box_tier(9).box, "box_06_scan");
    EXPECT_STREQ(prize_box_tier(-1).box, "box_01");
    float w[5];
    // With these arguments the whole weight falls on the first quantity, even with a factor of 3.
    prize_quantity_weights(6, 3.0f, w);
    EXPECT_FLOAT_EQ(w[0], 100.0f);
    prize_quantity_weights(0, 1.0f, w);
    // The five weights are percentages that add up to 100, with a small tolerance for float
    // rounding.
    EXPECT_NEAR(w[0] + w[1] + w[2] + w[3] + w[4], 100.0f, 1e-3);
}

}  // namespace
