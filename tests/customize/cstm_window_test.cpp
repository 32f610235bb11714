// Shared window drawing: weapon sheets (the borrowed rows of a weapon without its own, the
// weight row), grades at the ends and the middle of a slot, the comparison marks, the damage
// categories and the chart's vertices.
#include "customize/cstm_window.h"

#include <cmath>
#include <cstring>

#include "arms/armstable.h"
#include "base/bytes.h"
#include "customize/cstm_records.h"
#include "customize/cstm_task.h"
#include "customize/custom_data.h"
#include "cstm_fixture.h"

namespace {

class CstmWindowTest : public CstmTest {
protected:
    // The item table and the arms table are installed apart and meet through the item's kind
    // value: 7001 leads to arms record 101, 7002 to record 200. Both images must be complete
    // before their install call.
    void SetUp() override {
        CstmTest::SetUp();
        CustomTableImage t = cstm_table_demo();
        CustomItem it;
        it.kind_word = CSTM_KIND_ARMS;
        it.kind_value = 101;  // borrows the rows of 75
        it.id = 7001;
        std::snprintf(it.name, sizeof it.name, "AM_DONOR_TEST");
        t.items.push_back(it);
        // The same local is pushed twice, so 7002 keeps the kind word and the name of 7001 and
        // differs in value and id.
        it.kind_value = 200, it.id = 7002;
        t.items.push_back(it);
        ASSERT_TRUE(cstm_table_install(t));
        ArmsTableImage img;
        img.records.assign(ARMS_COUNT, arms_record_blank());
        img.alts.assign(ARMS_ALT_COUNT, arms_record_blank());
        ArmsRecord& donor = img.records[75];
        const int8_t kinds[5] = {1, 2, 3, 5, 6};
        std::memcpy(donor.stat_kinds, kinds, sizeof kinds);
        // Shares of 3 : 1 differ on purpose from the weapon's own 1 : 1 : 2. Were they borrowed
        // along with the rows, the third category would have no share.
        donor.attr_weight[0] = 3, donor.attr_weight[1] = 1;
        ArmsRecord& w = img.records[101];
        w.weight = 420.0f;
        w.stat_kinds[0] = 0, w.stat_kinds[1] = 9;  // row 1 its own, the others borrowed
        w.attr_weight[0] = 1, w.attr_weight[1] = 1, w.attr_weight[2] = 2;
        // Record 200 has no stat rows of its own, so a kind of 1 in its first row can only have
        // come from record 75.
        img.records[200].paired_arms = 75;  // a type variant
        arms_table_install(img);
    }
    void TearDown() override {
        arms_table_clear();
        CstmTest::TearDown();
    }
};

}  // namespace

TEST_F(CstmWindowTest, AWeaponWithoutItsOwnRowsBorrowsTheDonorsAndKeepsItsWeight) {
    ParamSheet s;
    ASSERT_TRUE(sheet_fill_arms(7001, &s, nullptr, false, false));
    // The donor's kinds are 1, 2, 3, 5, 6. Row 1 has its own kind 9, which hides the donor's 2,
    // and the rows left at 0 take the donor's kind.
    const int want[5] = {1, 9, 3, 5, 6};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(s.rows[i].kind, want[i]) << "row " << i;
        // Compare 2 means the row takes no part in a comparison. The weight row below has 1, where
        // the smaller value wins.
        EXPECT_EQ(s.rows[i].compare, 2) << "row " << i;
    }
    EXPECT_EQ(s.rows[7].kind, 59);
    EXPECT_STREQ(s.rows[7].text, "420");
    EXPECT_FLOAT_EQ(s.rows[7].value, 420.0f);
    EXPECT_EQ(s.rows[7].compare, 1);
    // 1 : 1 : 2 of 4: the laser share is half, the others secondary.
    const int cats[4] = {0, 0, 1, 2};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s.categories[i], cats[i]) << "category " << i;
}

TEST_F(CstmWindowTest, SheetsForNoItemAreClearAndAVariantIsShownUnlessKeptOwn) {
    ParamSheet s;
    // The sheet is cleared even when the call returns false, so a caller that draws it anyway gets
    // the neutral mark 2 in its rows.
    EXPECT_FALSE(sheet_fill_arms(0, &s, nullptr, false, false));
    EXPECT_FALSE(sheet_fill_arms(18527, &s, nullptr, false, false));
    for (const ParamTextRow& r : s.rows) EXPECT_EQ(r.mark, 2);
    ASSERT_TRUE(sheet_fill_arms(7002, &s, nullptr, false, false));
    EXPECT_EQ(s.rows[0].kind, 1) << "the variant's rows";
    // The fourth argument turns off the step to the paired arms. The sheet is reused, so the fill
    // must also overwrite the rows left by the call before.
    ASSERT_TRUE(sheet_fill_arms(7002, &s, nullptr, true, false));
    EXPECT_EQ(s.rows[0].kind, 0) << "its own rows";
    for (int c : s.categories) EXPECT_EQ(c, 2) << "no damage shares: no category";
}

TEST_F(CstmWindowTest, GradesAtTheEndsAndTheMiddleOfASlot) {
    // The middle values are the mean of the two ends: (-0.29 + 0.43) / 2 = 0.07 and (3530 + 7346)
    // / 2 = 5438. Slot 1 runs the other way, with the best grade at the lower number, so a grade
    // must be measured from the slot's worst end to its best and not by size.
    const struct {
        int slot;
        float value;
        const char* grade;
    } cases[] = {
        {2, -0.29f, "E－"},          {2, 0.43f, "S＋"},          {2, 0.07f, "B－"},
        {17, 3530.0f, "E－"},        {17, 7346.0f, "S＋"},       {17, 5438.0f, "B－"},
        {1, 0.39f, "E－"},           {1, -0.438f, "S＋"},        {14, 5.0f, "E－"},  // no ends: the lowest grade
        {3, -10.0f, "E－"},
    };
    for (const auto& c : cases) {
        ParamTextRow r;
        // The label follows the second argument, not the slot: with 2 it stays the same through
        // all the cases. The slot only chooses the ends that the value is graded between.
        sheet_fill_part_grade(&r, 2, c.value, c.slot);
        EXPECT_STREQ(r.text, c.grade) << "slot " << c.slot << " value " << c.value;
        EXPECT_STREQ(r.label, "射撃補正");
        EXPECT_EQ(r.compare, 0);
    }
}

TEST_F(CstmWindowTest, ComparisonMarksPairRowsByKind) {
    // Marks are 0 for a better candidate, 1 for a worse one and 2 for none. With compare 1 the
    // smaller value wins: 400 against 500 gives mark 0, 600 gives mark 1.
    const struct {
        const char* name;
        float e, s;
        int compare;
        int mark;
    } cases[] = {
        {"equal", 5, 5, 0, 2},        {"larger is better, larger", 5, 7, 0, 0}, {"larger is better, smaller", 5, 3, 0, 1},
        {"lighter candidate", 500, 400, 1, 0}, {"heavier candidate", 500, 600, 1, 1}, {"no comparison", 5, 7, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ParamSheet e, s;
        sheet_clear(&e, 0);
        sheet_clear(&s, 0);
        // The two rows stand at different positions, 3 and 5, and share only kind 40, so a
        // comparison by row index would miss the pair.
        e.rows[3].kind = s.rows[5].kind = 40;
        e.rows[3].value = c.e;
        e.rows[3].compare = c.compare;
        s.rows[5].value = c.s;
        // 7 is not a mark the comparison gives, so a mark it failed to write would show up on
        // either sheet. The first sheet's row must end at 2, since only the candidate is judged.
        e.rows[3].mark = s.rows[5].mark = 7;
        sheet_compare(&e, &s);
        EXPECT_EQ(s.rows[5].mark, c.mark);
        EXPECT_EQ(e.rows[3].mark, 2);
    }
}

TEST_F(CstmWindowTest, ChartVerticesRunFromAFifthToTheOuterPoint) {
    float v[2];
    robot_chart_vertex(0, 0.0f, v);
    // The centre is (85, 141) and vertex 0 reaches (0.5, -63) from it. Value 0 is drawn at a fifth
    // of that, near (85.1, 128.4), so an empty stat does not collapse into the centre.
    EXPECT_NEAR(v[0], 85.0f + 0.5f * 0.2f, 1e-4f);
    EXPECT_NEAR(v[1], 141.0f - 63.0f * 0.2f, 1e-4f);
    robot_chart_vertex(1, 1.0f, v);
    EXPECT_NEAR(v[0], 144.5f, 1e-4f);
    EXPECT_NEAR(v[1], 122.5f, 1e-4f);
    float w[2];
    robot_chart_vertex(1, 7.0f, w);
    // v still holds vertex 1 at value 1 from above, which is what the clamped 7 is measured
    // against.
    EXPECT_FLOAT_EQ(w[0], v[0]) << "above 1 drawn as 1";
    robot_chart_vertex(2, -3.0f, v);
    robot_chart_vertex(2, 0.0f, w);
    EXPECT_FLOAT_EQ(v[1], w[1]) << "below 0 drawn as 0";
}

TEST_F(CstmWindowTest, PartSheetsGradeBySlotAndChipSheetsShowTheCost) {
    const CustomTables* t = cstm_tables();
    ASSERT_NE(t, nullptr);
    uint32_t part = 0;
    // Takes the first part in the demo table, whichever it is. The kind word is masked before the
    // test because it can carry other bits than the kind.
    for (int i = 0; i < t->item_count && !part; ++i)
        if ((t->items[i].kind_word & CSTM_KIND_MASK) == CSTM_KIND_PART) part = t->items[i].id;
    ASSERT_NE(part, 0u);
    // The part's row of the robot parts data, made a leg part with these values.
    const RobPartRow* row = rob_parts_get(cstm_get_item(part)->kind_value);
    ASSERT_NE(row, nullptr);
    RobPartRow& leg = const_cast<RobPartRow&>(*row);
    // These values go into the row that the sheet looks up by itself, so they must be set before
    // the fill. Params 15 and 16 become the grades in rows 2 and 3, and params 0 the plain number
    // in row 7.
    leg.kind = 3;
    leg.params[0] = 1250.0f;
    leg.params[15] = 0.195f;  // top end: S+
    leg.params[16] = -0.41f;  // bottom end: E-
    // Capacity is stored in tenths, so 35 is shown as 3.5.
    leg.chip_capacity = 35;
    ParamSheet s;
    ASSERT_TRUE(sheet_fill_part(part, &s, 3));
    EXPECT_EQ(s.no_categories, 1);
    EXPECT_STREQ(s.rows[2].label, "通常移動") << "leg type 3 labels";
    EXPECT_STREQ(s.rows[3].label, "高速移動");
    EXPECT_STREQ(s.rows[2].text, "S＋");
    EXPECT_STREQ(s.rows[3].text, "E－");
    EXPECT_STREQ(s.rows[6].text, "3.5");
    EXPECT_STREQ(s.rows[7].text, "1250");
    // The part's row is unchanged, so the new label comes from the last argument alone.
    ASSERT_TRUE(sheet_fill_part(part, &s, 2));
    EXPECT_STREQ(s.rows[2].label, "歩行");
    EXPECT_FALSE(sheet_fill_part(7001, &s, 2)) << "not a part";

    CstmChipRow chip;
    chip.cost = 12;
    ASSERT_TRUE(sheet_fill_chip_cost(&chip, 4, &s));
    EXPECT_STREQ(s.rows[1].label, "COST");
    EXPECT_STREQ(s.rows[1].text, "12");
    EXPECT_EQ(s.rows[0].kind, 1);
    // The chip row is the same valid one as before, so the refusal rests on the index 319.
    EXPECT_FALSE(sheet_fill_chip_cost(&chip, 319, &s));
}

TEST_F(CstmWindowTest, TheRequestedArmsWeighOnlyInTheirViewAndWhileTheSelectRests) {
    ArmsTableImage img;
    img.records.assign(ARMS_COUNT, arms_record_blank());
    img.alts.assign(ARMS_ALT_COUNT, arms_record_blank());
    // Only record 90 has a weight, so an extra weight of 300 shows that the requested item 9712
    // was resolved to that record.
    img.records[90].weight = 300.0f;
    arms_table_install(img);
    CustomizeShared sh{};
    cstm_custom_data_init(&sh.saved);
    cd_set_u16(sh.saved, cdoff::REQ_ARMS, 9712);
    // Copied after the request is written, so that both charts see it and their extra weights can
    // be equal.
    sh.edited = sh.saved;
    const struct {
        int view;
        uint32_t e1;
        bool weighs;
    } cases[] = {{3, 0, true}, {3, 1u << 19, false}, {1, 0, false}, {0, 0, false}};
    for (const auto& c : cases) {
        sh.view = c.view;
        sh.events[1] = c.e1;
        ParamSheet a, b;
        robot_chart_fill(&a, &b, sh);
        EXPECT_FLOAT_EQ(b.extra_weight, c.weighs ? 300.0f : 0.0f) << "view " << c.view;
        EXPECT_FLOAT_EQ(a.extra_weight, b.extra_weight);
        // Almost all the arms records are blank here, and the chart must still hold no infinity or
        // NaN.
        for (float v : b.chart) EXPECT_TRUE(std::isfinite(v));
    }
}

TEST_F(CstmWindowTest, UnlockConditionsKeepTwoEntriesClampTheirRatiosAndListRequiredItems) {
    CustomTableImage t = cstm_table_demo();
    CustomItem it;
    it.kind_word = CSTM_KIND_ARMS;
    it.kind_value = 25;
    it.id = 7010;
    std::snprintf(it.name, sizeof it.name, "AM_COND_TEST");
    // An entry's kind is not always its unlock bit: 0x400 gives 1024 and 0x20 gives 32, but the
    // score bit 0x4 gives kind 1 and the time bit 0x2 gives kind 2.
    it.cond.unlock = 0x400 | 0x4 | 0x2 | 0x20;  // class, score, time (a third: dropped), required items
    it.cond.level = 3;
    it.cond.threshold2 = 100;
    it.cond.required[0] = 21;
    it.cond.required[1] = 33;
    t.items.push_back(it);
    it.id = 7011;
    // The local is reused, so a fresh condition keeps the level and the required ids of 7010 out
    // of 7011.
    it.cond = CustomCondition{};
    it.cond.unlock = 0x4 | 0x2;
    it.cond.threshold1 = 0;  // no time asked: full
    it.cond.threshold2 = 400;
    t.items.push_back(it);
    ASSERT_TRUE(cstm_table_install(t));
    PlayerStats stats;
    bytes::put_u32le(stats.b + 4, 250);  // the battle score
    CstmUnlockRecord rec;
    unlock_conditions_fill(7010, &rec, &stats, nullptr);
    EXPECT_EQ(rec.entries[0].kind, 1024);
    EXPECT_EQ(rec.entries[0].cls, 3);
    EXPECT_EQ(rec.entries[1].kind, 1);
    EXPECT_FLOAT_EQ(rec.entries[1].ratio, 1.0f) << "250 of 100, clamped";
    // Required items come after the two kept conditions, one entry for each id (21 and 33), and do
    // not count towards the limit of two.
    EXPECT_EQ(rec.entries[2].kind, 32);
    EXPECT_EQ(rec.entries[3].kind, 32);
    EXPECT_EQ(rec.entries[4].kind, 0);
    unlock_conditions_fill(7011, &rec, &stats, nullptr);
    EXPECT_EQ(rec.entries[0].kind, 1);
    // 250 of 400 is 0.625. A threshold of 0, as in the next entry, counts as met and does not
    // divide by zero.
    EXPECT_NEAR(rec.entries[0].ratio, 0.625f, 1e-6f);
    EXPECT_EQ(rec.entries[1].kind, 2);
    EXPECT_FLOAT_EQ(rec.entries[1].ratio, 1.0f);
    EXPECT_EQ(rec.entries[2].kind, 0) << "no required items without their bit";
    unlock_conditions_fill(0, &rec, &stats, nullptr);
    for (const CstmInfoRow& r : rec.entries) EXPECT_EQ(r.kind, 0);
}

TEST_F(CstmWindowTest, MaterialsAreGreyWhileTooFewAreHeld) {
    CustomTableImage t = cstm_table_demo();
    CustomItem it;
    it.kind_word = CSTM_KIND_ARMS;
    it.kind_value = 25;
    it.id = 7012;
    std::snprintf(it.name, sizeof it.name, "AM_MAT_TEST");
    // Each pair is a material number and the amount needed: five of material 3, two of material 4.
    it.cond.materials[0][0] = 3, it.cond.materials[0][1] = 5;
    it.cond.materials[1][0] = 4, it.cond.materials[1][1] = 2;
    t.items.push_back(it);
    ASSERT_TRUE(cstm_table_install(t));
    for (int m : {3, 4}) {  // the counter records: the material records
        material(m).name = "MAT";
        material(m).icon = 0xB0001;
    }
    PlayerStats stats;
    // Held amounts are 16-bit counters from byte 12, indexed by material number: material 3 at
    // byte 18, material 4 at byte 20.
    bytes::put_u16le(stats.b + 12 + 2 * 3, 4);
    bytes::put_u16le(stats.b + 12 + 2 * 4, 2);
    CstmMaterialRecord rec;
    materials_fill(nullptr, &rec, &stats, 7012);
    // Entry 0 is kept for the medal even when none is asked, so the materials start at entry 1.
    EXPECT_EQ(rec.entries[0].name, nullptr) << "no medal asked";
    EXPECT_EQ(rec.entries[1].need, 5);
    EXPECT_EQ(rec.entries[1].have, 4);
    EXPECT_EQ(rec.entries[1].colour, 0xFF666666u);
    // Four held of five needed is grey. Material 4 has exactly the two it needs and is white, so
    // an equal amount is enough.
    EXPECT_EQ(rec.entries[2].colour, 0xFFFFFFFFu) << "enough held";
    EXPECT_EQ(rec.entries[3].name, nullptr);
}
