// The score tables, the material counters and the guarded saturating adders.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "score/score_env.h"
#include "score/score_tables.h"

namespace {

// The fixture puts the environment, the static tables and the seed limits back to known values
// before and after each test. The tables are shared by the whole program and the tuning test
// writes into them, so without the second reset later tests would read changed rows.
struct TablesTest : ::testing::Test {
    void SetUp() override {
        score_env() = ScoreEnv();
        score_static_tables_reset(false);
        score_set_seed_limits(3000, 31);
    }
    void TearDown() override { SetUp(); }
};

// Tuning values travel as the raw 32 bits of a float. A cast would convert the number instead:
// 1.0f must become 0x3F800000, not 1.
uint32_t bits_of(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

}  // namespace

// In these rows classes 0 to 34 lie in groups of five, so class 24 is group 4, position 4. Group 7
// runs on from class 35, which puts class 45 at position 10.
TEST_F(TablesTest, ClassTableShape) {
    struct Row {
        int cls, group, pos, band, max, min, mission;
        const char* name;
    };
    for (const Row& r : std::vector<Row>{{0, 0, 0, 6, 250, 0, 0, "D5"},
                                         {4, 0, 4, 6, 150, 0, 0, "D1"},
                                         {10, 2, 0, 6, 150, 0, 1, "B5"},
                                         {11, 2, 1, 6, 150, -100, 2, "B4"},
                                         {15, 3, 0, 0, 200, -100, 6, "A5"},
                                         {24, 4, 4, 1, 200, -100, 15, "S1"},
                                         {25, 5, 0, 2, 250, -100, 16, "SS5"},
                                         {34, 6, 4, 3, 250, -100, 25, "EX1"},
                                         {35, 7, 0, 4, 250, -100, 0, "ACE"},
                                         {45, 7, 10, 4, 250, -100, 0, "AA9"}}) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(class_group(r.cls), r.group);
        EXPECT_EQ(class_position_in_group(r.cls), r.pos);
        EXPECT_EQ(class_grade_band(r.cls), r.band);
        EXPECT_EQ(class_row(r.cls).max_points, r.max);
        EXPECT_EQ(class_row(r.cls).min_points, r.min);
        EXPECT_EQ(class_row(r.cls).mission_row, r.mission);
        EXPECT_STREQ(class_row(r.cls).name, r.name);
    }
    // Classes outside the table get band 6, which classes 0 to 11 in the rows above also have, so
    // band 6 alone does not reveal a bad class.
    EXPECT_EQ(class_grade_band(-1), 6);
    EXPECT_EQ(class_grade_band(46), 6);
    EXPECT_EQ(class_position_in_group(46), 0);
    EXPECT_EQ(class_emblem_sprite(-5), 131392);
    EXPECT_EQ(class_emblem_sprite(4), 131388);
    EXPECT_EQ(class_emblem_sprite(99), class_emblem_sprite(45));
    // One icon per class, each its own, all in the icons' run of bank 2 (0x2013B is not one).
    std::set<int32_t> icons;
    for (int c = 0; c < 46; ++c) icons.insert(class_emblem_sprite(c));
    // The run 0x20121 to 0x20151 has 49 numbers for 46 classes, so three are unused. A full set of
    // 46 shows that no two classes share an icon.
    EXPECT_EQ(icons.size(), 46u);
    EXPECT_EQ(*icons.begin(), 0x20121);
    EXPECT_EQ(*icons.rbegin(), 0x20151);
    EXPECT_EQ(icons.count(0x2013B), 0u);
    EXPECT_EQ(class_emblem_sprite(5), 0x2013A);
    EXPECT_EQ(class_emblem_sprite(45), 0x20130);
    uint8_t row[32];
    // Unlike the emblem lookup, the row copy refuses a class past the end instead of using the
    // nearest one.
    EXPECT_FALSE(score_get_table_row(46, row));
    EXPECT_FALSE(score_get_table_row(0, nullptr));
    ASSERT_TRUE(score_get_table_row(11, row));
    // The minimum is stored low byte first at bytes 8 to 11, so -100 reads as 9C FF FF FF.
    EXPECT_EQ(int32_t(row[8] | row[9] << 8 | row[10] << 16 | row[11] << 24), -100);
}

// A cap stops a counter from rising but does not pull down one already above it: 9997 + 5 is held
// at 9999, while 10000 + 5 stays 10000 and 10000 - 5 gives 9995.
TEST_F(TablesTest, MaterialCountersKeepTheirCaps) {
    struct Row {
        int index, start, amount, expect;
        bool ok;
    };
    uint8_t block[100];
    for (const Row& r : std::vector<Row>{{3, 9997, 5, 9999, true},
                                         {3, 10000, 5, 10000, true},
                                         {3, 10000, -5, 9995, true},
                                         {3, 5, -10, 0, true},
                                         {0, 65535, 1, 65535, true},
                                         {29, 2998, 5, 3000, true},  // seed cap
                                         {28, 2998, 5, 3003, true},  // not a seed
                                         {34, 3000, 1, 3000, true},
                                         {35, 0, 1, 0, false},
                                         {-1, 0, 1, 0, false}}) {
        std::memset(block, 0, sizeof block);
        // Refused indexes use slot 0 for the check, which keeps the test's own writes inside the
        // block.
        const int i = r.index < 0 || r.index > 34 ? 0 : r.index;
        // Counters are 16-bit words, low byte first, starting at byte 12; index 34 ends at byte
        // 81.
        block[12 + 2 * i] = uint8_t(r.start), block[13 + 2 * i] = uint8_t(r.start >> 8);
        EXPECT_EQ(pdata_add_counter(r.index, r.amount, block), r.ok) << r.index;
        EXPECT_EQ(block[12 + 2 * i] | block[13 + 2 * i] << 8, r.ok ? r.expect : r.start) << r.index << " " << r.start;
    }
    EXPECT_FALSE(pdata_add_counter(1, 1, nullptr));
    EXPECT_EQ(material_cap(29), 3000);
    EXPECT_EQ(material_cap(28), 9999);
    EXPECT_STREQ(material_name(0), "鉛板");
    EXPECT_STREQ(material_name(99), "プライマルシード");
    EXPECT_EQ(material_descriptor(0), nullptr);
    // The highest kind on offer is the 31 set in SetUp, so 32 is refused. Index 5 is below the
    // limit but is still not allowed.
    EXPECT_TRUE(material_allowed(31));
    EXPECT_FALSE(material_allowed(32));
    EXPECT_FALSE(material_allowed(5));
    EXPECT_EQ(seed_table_row(0), nullptr);
    EXPECT_EQ(seed_table_row(48), nullptr);
    ASSERT_NE(seed_table_row(47), nullptr);
}

TEST_F(TablesTest, GuardedAddersSaturateAndRespectTheGuard) {
    uint8_t b[4];
    // Taking an unsigned value lets the edge bit patterns be written directly for both the signed
    // and the unsigned adders.
    auto set32 = [&](uint32_t v) { stats_set_i32(b, 0, int32_t(v)); };
    set32(0x7FFFFFFF);
    stats_add_i32(b, 5);
    EXPECT_EQ(stats_i32(b, 0), INT32_MAX);
    set32(0x80000000u);
    stats_add_i32(b, -5);
    EXPECT_EQ(stats_i32(b, 0), INT32_MIN);
    set32(0xFFFFFFFEu);
    // Plain addition would wrap round to 5.
    stats_add_u32(b, 7);
    EXPECT_EQ(uint32_t(stats_i32(b, 0)), 0xFFFFFFFFu);
    set32(3);
    // The unsigned adder takes a signed amount, so 3 - 7 must stop at 0 and not wrap to a huge
    // count.
    stats_add_u32(b, -7);
    EXPECT_EQ(stats_i32(b, 0), 0);
    b[0] = 250;
    stats_add_u8(b, 10);
    EXPECT_EQ(b[0], 255);
    // The amount is wider than the byte it changes; cut to eight bits, -300 would no longer empty
    // the counter.
    stats_add_u8(b, -300);
    EXPECT_EQ(b[0], 0);
    stats_set_u16(b, 0, 65535);
    stats_inc_u16(b);
    EXPECT_EQ(stats_u16(b, 0), 65535);
    EXPECT_EQ(u16_add_signed(10, -20), 0);
    EXPECT_EQ(u16_add_signed(65530, 20), 65535);
    uint8_t stats[1012] = {};
    // Achievement counters are 16-bit words from byte 108. Index 167 is the last one accepted, and
    // 9998 + 5 is held at 9999.
    stats_set_u16(stats, 108 + 2 * 167, 9998);
    EXPECT_TRUE(stats_add_achievement(stats, 167, 5));
    EXPECT_EQ(stats_u16(stats, 108 + 2 * 167), 9999);
    EXPECT_TRUE(stats_add_achievement(stats, 0, 3));
    EXPECT_EQ(stats_u16(stats, 108), 3);
    EXPECT_EQ(stats_u16(stats, 12), 0) << "the stats words before the counters stay";
    EXPECT_FALSE(stats_add_achievement(stats, 168, 1));
    // Recording off: game-flow bits 31 and 8, play type 4.
    for (int k = 0; k < 3; ++k) {
        score_env() = ScoreEnv();
        if (k == 0) score_env().flow_flags = 1u << 31;
        if (k == 1) score_env().flow_flags = 1u << 8;
        if (k == 2) score_env().play_type = 4;
        // The plain setter ignores the guard, so the 5 is written even with recording off. The
        // four adders share these bytes, so one comparison catches a change by any of them.
        set32(5);
        stats_add_i32(b, 1);
        stats_add_u32(b, 1);
        stats_add_u8(b, 1);
        stats_inc_u16(b);
        EXPECT_EQ(stats_i32(b, 0), 5) << k;
    }
}

TEST_F(TablesTest, TuningEntries) {
    EXPECT_TRUE(score_tuning_apply(13, 3, bits_of(321.9f)));
    // Integer fields drop the fraction, so 321.9 becomes 321.
    EXPECT_EQ(class_row(3).max_points, 321);
    EXPECT_TRUE(score_tuning_apply(14, 46, bits_of(1.0f)));  // row out of range: accepted, nothing changed
    // Class 12's promotion mission (row 3): time limit and the second condition.
    EXPECT_TRUE(score_tuning_apply(15, 12, bits_of(900.5f)));
    EXPECT_FLOAT_EQ(mission_row(3)->time_limit, 900.5f);
    // Mission entries are addressed by class, not by mission row: class 12 leads to row 3. Entry
    // 20 sets the kind of the second condition and entry 21 its value.
    EXPECT_TRUE(score_tuning_apply(20, 12, bits_of(24.0f)));
    EXPECT_TRUE(score_tuning_apply(21, 12, bits_of(7.0f)));
    EXPECT_EQ(mission_row(3)->cond[1].kind, 24);
    EXPECT_EQ(mission_row(3)->cond[1].value, 7);
    char text[64];
    ASSERT_TRUE(mission_condition_text(1, text, sizeof text, 3));
    EXPECT_STREQ(text, "バトルに勝利・圧勝");
    EXPECT_FALSE(mission_condition_text(3, text, sizeof text, 3));
    EXPECT_FALSE(mission_condition_text(0, text, sizeof text, 0));  // empty row
    EXPECT_TRUE(score_tuning_apply(71, 0, bits_of(77.0f)));
    EXPECT_EQ(aether_params().sortie_bonus, 77);
    EXPECT_TRUE(score_tuning_apply(98, 0, bits_of(0.5f)));
    EXPECT_FLOAT_EQ(aether_params().cpu_factor, 0.5f);
    // True means that the entry number is known, not that something changed. Entries 12 and 99
    // below are refused for their number.
    EXPECT_TRUE(score_tuning_apply(84, 5, bits_of(12.0f)));  // not a seed rank: unchanged
    EXPECT_EQ(material_descriptor(5)->rank, 29);
    EXPECT_TRUE(score_tuning_apply(39, 0, 0));
    EXPECT_FALSE(score_tuning_apply(12, 0, 0));
    EXPECT_FALSE(score_tuning_apply(99, 0, 0));
    // Converting a float beyond the int range is undefined in C++, so the value has to be limited
    // before the cast.
    EXPECT_TRUE(score_tuning_apply(13, 0, bits_of(1e30f)));  // out of the integer range: held
    EXPECT_EQ(class_row(0).max_points, INT32_MAX);
}

TEST_F(TablesTest, SmallHelpers) {
    uint8_t stats[1772] = {};
    // The five grades are single bytes at 655 to 659. Their sum of 15 is the first of band 1, as
    // 14 still gives band 0.
    for (int i = 655; i <= 659; ++i) stats[i] = 3;
    EXPECT_EQ(coop_grade_sum(stats), 15);
    EXPECT_EQ(pdata_get_grade_band(stats), 1);
    EXPECT_EQ(grade_band_of_sum(14), 0);
    EXPECT_EQ(grade_band_of_sum(22), 2);
    // With first argument 1 the bound lies between 9 and 10.
    EXPECT_FALSE(level_allows_mode(1, 9));
    EXPECT_TRUE(level_allows_mode(1, 10));
    EXPECT_FALSE(level_allows_mode(3, 16));
    EXPECT_TRUE(level_allows_mode(7, 0));
    // Byte 609 holds the class, which selects the row whose limits apply to the points at byte 8.
    stats[609] = 11;  // B4: -100..150
    stats_set_i32(stats, 8, 400);
    EXPECT_TRUE(stats_clamp_class_points(stats));
    EXPECT_EQ(stats_i32(stats, 8), 150);
    // The return value tells whether the points were moved, so a second call on points already in
    // range answers false.
    EXPECT_FALSE(stats_clamp_class_points(stats));
    int32_t a, c, d;
    float b;
    score_player_tuning(&a, &b, true, &c, &d);
    EXPECT_EQ(a, 3000);
    EXPECT_FLOAT_EQ(b, 0.03f);
}
