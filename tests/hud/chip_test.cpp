// Chip loadouts over a small customise table: capacity, adding, trimming to the capacity
// and the weapon mode the chips boost.
#include "hud/chip.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "arms/armstable.h"
#include "base/bytes.h"
#include "hud/hud_imports.h"
#include "model/robparts.h"
#include "support/scoped_imports.h"

namespace {

// A robot parts file of four rows with the given chip capacities (tenths of a slot); part
// number p, variant 0, is row p.
std::vector<uint8_t> parts_file(const std::vector<uint16_t>& capacities) {
    std::vector<uint8_t> f(0x18, 0);
    const uint32_t table = uint32_t(f.size());
    f.resize(f.size() + ROB_PART_ROW * capacities.size(), 0);
    bytes::put_u32le(&f[0], table);
    bytes::put_u32le(&f[4], uint32_t(capacities.size()));
    for (size_t r = 0; r < capacities.size(); ++r) bytes::put_u16le(&f[table + ROB_PART_ROW * r + 0x16], capacities[r]);
    bytes::put_u32le(&f[8], uint32_t(f.size()));
    for (size_t p = 0; p < capacities.size(); ++p)
        for (int v = 0; v < 4; ++v) {
            f.push_back(uint8_t(v == 0 ? p : 0xFF));
            f.push_back(v == 0 ? 0 : 0xFF);
        }
    return f;
}

// The item table the front end would give: items 100..109 are chips 0..9 (kind 0x200, the
// chip index second), items 200..203 robot parts 0..3 (kind 1, the part number second).
bool item_words(uint32_t item, uint32_t* kind, uint32_t* word2) {
    if (item >= 100 && item < 110) return *kind = 0x200, *word2 = item - 100, true;
    if (item >= 200 && item < 204) return *kind = 1, *word2 = item - 200, true;
    return false;
}

// Parts of capacities 40, 35, 30 and 30; arms 5's four mode counters as the test sets them.
class Chip : public ::testing::Test {
protected:
    ScopedImports<HudImports> imports{hud_imports()};
    void SetUp() override {
        ChipRow rows[10] = {};
        for (int i = 0; i < 10; ++i) {
            rows[i].cost = 4;
            rows[i].flags = 1;
            rows[i].key = i;
        }
        rows[5] = {1, 14, 2, 1, 50, 0, {}};  // mode 0, level 2
        rows[6] = {1, 17, 2, 1, 51, 0, {}};  // mode 3, level 2
        rows[7] = {1, 15, 3, 3, 52, 9, {}};  // mode 1, level 3, with a value
        chip_table_set(rows, 10);
        imports->item_words = item_words;
        parts = parts_file({40, 35, 30, 30});
        ASSERT_TRUE(rob_parts_data_load_from(parts.data(), parts.size(), nullptr, nullptr));
        set_counters({5, 5, 5, 5});
    }
    void TearDown() override {
        chip_table_set(nullptr, 0);
        rob_parts_data_free();
        arms_table_clear();
    }
    // Arms 5's counters: the four attribute words of its record.
    static void set_counters(std::array<uint16_t, 4> c) {
        ArmsTableImage img;
        img.records.assign(ARMS_COUNT, arms_record_blank());
        img.alts.assign(ARMS_ALT_COUNT, arms_record_blank());
        for (int i = 0; i < 4; ++i) img.records[5].attr_weight[i] = c[size_t(i)];
        arms_table_install(img);
    }
    std::vector<uint8_t> parts;
};

TEST_F(Chip, CapacityOfFourParts) {
    const uint16_t parts[8] = {200, 0, 201, 0, 202, 0, 203, 0};  // 40 + 35 + 30 + 30 = 135
    EXPECT_EQ(chip_param_sum(parts, false), 120);
    EXPECT_EQ(chip_param_sum(parts, true), 135);
    EXPECT_EQ(chip_capacity(parts), 12);
}

TEST_F(Chip, AddRemoveAndTrim) {
    uint16_t list[16] = {};
    EXPECT_EQ(chip_list_add(100, list), 0);
    EXPECT_EQ(chip_list_add(100, list), -1);  // already in the list
    for (int bad : {0, 0xFFFF, 18527, 200}) EXPECT_EQ(chip_list_add(bad, list), -1) << bad;
    EXPECT_EQ(chip_list_add(101, list), 1);
    EXPECT_EQ(chip_list_add(102, list), 2);
    EXPECT_EQ(chip_cost_sum(list), 12);
    // Capacity 10 (parts of 40 + 30 + 30 + 0): the last chip goes.
    const uint16_t parts[8] = {200, 0, 202, 0, 203, 0, 0, 0};
    uint16_t out[16] = {};
    EXPECT_EQ(chip_list_fill(parts, out, list), 1);
    EXPECT_EQ(chip_count(out), 2);
    EXPECT_EQ(out[2], 0);
    EXPECT_TRUE(chip_list_remove(list, 0));
    EXPECT_EQ(list[0], 101);
    EXPECT_FALSE(chip_list_remove(list, 16));
    EXPECT_TRUE(chip_list_remove(list, -1));
    EXPECT_EQ(chip_count(list), 0);
    for (int i = 0; i < 10; ++i) chip_list_add(100 + i, list);
    EXPECT_EQ(chip_find_by_key(list, 52), 7);
    EXPECT_EQ(chip_value_if_flagged(7), 9);
    EXPECT_EQ(chip_value_if_flagged(5), -1);
}

TEST_F(Chip, WeaponModeByLevelThenShare) {
    uint16_t list[16] = {105, 106};  // modes 0 and 3, both level 2
    int level = 0;
    set_counters({10, 5, 5, 5});
    EXPECT_EQ(chip_pick_weapon_mode(list, 5, &level), 0);  // equal levels: the larger share
    EXPECT_EQ(level, 2);
    set_counters({5, 5, 5, 5});
    EXPECT_EQ(chip_pick_weapon_mode(list, 5, &level), 3);  // equal shares: the first in order 3, 1, 0, 2
    list[2] = 107;                                          // mode 1 at level 3
    EXPECT_EQ(chip_pick_weapon_mode(list, 5, &level), 1);
    set_counters({5, 1, 5, 5});                             // a counter below 2 does not allow the mode
    EXPECT_EQ(chip_pick_weapon_mode(list, 5, &level), 3);
    EXPECT_EQ(chip_pick_weapon_mode(list, 1011, &level), -1);
    EXPECT_EQ(chip_pick_weapon_mode2(list, 5, &level), -1);
}

}  // namespace
