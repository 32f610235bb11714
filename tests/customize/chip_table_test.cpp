// The chip table and customise's view of the robot parts data as the running game links them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "customize/robot_assembly.h"
#include "base/bytes.h"
#include "app/startup.h"
#include "customize/chip_table.h"
#include "customize/cstm_records.h"
#include "customize/cstm_shared.h"
#include "customize/cstm_table.h"
#include "model/robparts.h"

namespace {

// The table is shared by the whole process, so the test frees it first to start from a known state
// and again at the end to leave none behind.
TEST(ChipTable, BuiltinRowsAndRefusals) {
    chip_table_free();
    CstmChipRow r;
    EXPECT_FALSE(chip_table_row(0, &r)) << "no table yet";
    ASSERT_TRUE(chip_table_load_builtin());
    ASSERT_TRUE(chip_table_row(318, &r));
    EXPECT_EQ(r.cost, 3);
    EXPECT_EQ(r.group, 2);
    EXPECT_EQ(r.action_kind, 1);
    EXPECT_EQ(r.type, 137);
    EXPECT_EQ(r.power_source, -2);
    EXPECT_STREQ(r.name, "Assault Drive");
    const struct {
        int chip;
        // Chips run from 0 to 318. A row inside that range with cost 0 counts as absent, so a
        // caller has to check the result even for a valid index.
        bool found;
    } cases[] = {{-1, false}, {319, false}, {5, false} /* cost 0 */, {0, true}, {2, true}};
    for (const auto& c : cases) EXPECT_EQ(chip_table_row(c.chip, &r), c.found) << c.chip;

    // A table of the wrong size is refused and the held one kept.
    std::vector<uint8_t> img = chip_table_builtin_image();
    // One byte short is enough for a refusal, and the row read next shows that the earlier table
    // still answers.
    EXPECT_FALSE(chip_table_load(img.data(), img.size() - 1));
    EXPECT_TRUE(chip_table_row(318, &r));

    // A value that is not a number reads as 0; the extra value sits at byte 8.
    bytes::put_f32le(img.data() + 2 * CHIP_TABLE_ROW + 16, std::numeric_limits<float>::quiet_NaN());
    // Infinity is turned into 0 just as NaN is. Only the bad value is replaced: effects[0] of the
    // same row still reads 0.1.
    bytes::put_f32le(img.data() + 2 * CHIP_TABLE_ROW + 8, std::numeric_limits<float>::infinity());
    bytes::put_f32le(img.data() + 0 * CHIP_TABLE_ROW + 8, 1.5f);
    ASSERT_TRUE(chip_table_load(img.data(), img.size()));
    ASSERT_TRUE(chip_table_row(2, &r));
    EXPECT_EQ(r.effects[0], 0.1f);
    EXPECT_EQ(r.effects[1], 0.0f);
    EXPECT_EQ(r.extra, 0.0f);
    ASSERT_TRUE(chip_table_row(0, &r));
    EXPECT_EQ(r.extra, 1.5f);
    EXPECT_EQ(r.effects[0], 0.2f);
    chip_table_free();
}

// The demo table's part items 122..125 are model 1 (one series), 134..137 model 2.
TEST(CustomiseRecords, PartsFallIntoTheirSeriesAndCarryTheirChipCapacity) {
    // The records draw on two sources, the item table and the robot parts file, so both are loaded
    // before the first lookup and both are freed at the end.
    startup_install();
    ASSERT_TRUE(cstm_table_install(cstm_table_demo()));
    const std::vector<uint8_t> file = robot_assembly_demo_parts_file();
    ASSERT_TRUE(rob_parts_data_load_from(file.data(), file.size(), nullptr, nullptr));
    CstmPartRecord a, b;
    // A part number holds the slot above bit 13 and the model below it: 1 << 13 | 2 is 8194, slot
    // 1 of model 2. 0x1FFF is therefore slot 0 with model 8191, which the demo data lacks.
    ASSERT_TRUE(cstm_part_record_of_part(0u << 13 | 1, &a));
    ASSERT_TRUE(cstm_part_record_of_part(1u << 13 | 2, &b));
    EXPECT_EQ(a.slot, 0);
    EXPECT_EQ(b.slot, 1);
    EXPECT_NE(a.set_id, b.set_id);
    EXPECT_EQ(a.chip_capacity, float(robot_assembly_demo_chip_capacity(1, 0)));
    EXPECT_EQ(a.values[0], robot_assembly_demo_part_param(1, 0, 0));
    EXPECT_FALSE(cstm_part_record_of_part(0x1FFF, &a)) << "a part the data does not hold";

    // Item ids sit at the even places, one for each slot; the zeros between them add nothing to
    // the sum.
    uint16_t units[8] = {122, 0, 123, 0, 124, 0, 125, 0};
    int sum = 0;
    for (int s = 0; s < 4; ++s) sum += robot_assembly_demo_chip_capacity(1, s);
    EXPECT_EQ(cstm_item_param_sum(units, true), sum);
    // With false the sum is capped at 120, so a total of 130 would come back as 120; with true it
    // is returned whole.
    EXPECT_EQ(cstm_item_param_sum(units, false), std::min(sum, 120));

    float bonus[26];
    // The second set swaps in 135, a part of model 2, and one foreign part is enough to lose the
    // bonus.
    const uint16_t set[4] = {122, 123, 124, 125}, mixed[4] = {122, 135, 124, 125};
    EXPECT_TRUE(cstm_set_bonus(set, bonus));
    EXPECT_FALSE(cstm_set_bonus(mixed, bonus));
    rob_parts_data_free();
    cstm_table_release();
}

TEST(RobPartsNames, SeriesAndPartNamesOfTheDemoFile) {
    const std::vector<uint8_t> file = robot_assembly_demo_parts_file();
    ASSERT_TRUE(rob_parts_data_load_from(file.data(), file.size(), nullptr, nullptr));
    EXPECT_EQ(rob_parts_series_name(-1), nullptr);
    EXPECT_EQ(rob_parts_series_name(31), nullptr);
    // Slot 2 of model 7, number 16391. Its series is 9, so the series number is not the model
    // number.
    const RobPartRow* row = rob_parts_get(2u << 13 | 7);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->series, 9);
    EXPECT_EQ(row->chip_capacity, robot_assembly_demo_chip_capacity(7, 2));
    EXPECT_NE(row->name, 0);
    rob_parts_data_free();
}

}  // namespace
