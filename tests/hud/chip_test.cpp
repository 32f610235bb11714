// Chip loadouts over a small customise table: capacity, adding, trimming to the capacity
// and the weapon mode the chips boost.
#include "hud/chip.h"

#include <gtest/gtest.h>

namespace {

// Items 100..109 are chips 0..9; items 200..203 robot parts with capacities 40, 35, 30, 30.
class Chip : public ::testing::Test {
protected:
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
        ChipLinks l;
        l.item_kind = [](int item) -> uint32_t { return item >= 100 && item < 110 ? 0x200 : (item >= 200 && item < 204 ? 1 : 0); };
        l.item_word2 = [](int item) -> uint32_t { return item >= 200 ? uint32_t(item - 200) : uint32_t(item - 100); };
        l.part_capacity = [](uint32_t ref) { return ref == 0 ? 40 : ref == 1 ? 35 : 30; };
        l.arms_mode_counters = [this](int, uint16_t out[4]) {
            for (int i = 0; i < 4; ++i) out[i] = counters[i];
            return true;
        };
        chip_set_links(l);
    }
    void TearDown() override {
        chip_links_reset();
        chip_table_set(nullptr, 0);
    }
    uint16_t counters[4] = {5, 5, 5, 5};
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
    counters[0] = 10;
    EXPECT_EQ(chip_pick_weapon_mode(list, 5, &level), 0);  // equal levels: the larger share
    EXPECT_EQ(level, 2);
    counters[0] = 5;
    EXPECT_EQ(chip_pick_weapon_mode(list, 5, &level), 3);  // equal shares: the first in order 3, 1, 0, 2
    list[2] = 107;                                          // mode 1 at level 3
    EXPECT_EQ(chip_pick_weapon_mode(list, 5, &level), 1);
    counters[1] = 1;                                        // a counter below 2 does not allow the mode
    EXPECT_EQ(chip_pick_weapon_mode(list, 5, &level), 3);
    EXPECT_EQ(chip_pick_weapon_mode(list, 1011, &level), -1);
    EXPECT_EQ(chip_pick_weapon_mode2(list, 5, &level), -1);
}

}  // namespace
