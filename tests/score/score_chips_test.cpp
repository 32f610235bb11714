// The chip development queue.
#include <gtest/gtest.h>

#include "score/score_chips.h"
#include "score/score_imports.h"
#include "support/scoped_imports.h"

namespace {

// The customise item table stands in for: chips are ids 1..99; the item block's bitmaps
// (one bit per id) say which are held (at 4) and developed (at 1516).
bool is_chip(int id) { return id >= 1 && id <= 99; }
bool owned(const uint8_t* info, int id) { return (info[id / 8] >> (id % 8)) & 1; }
bool set_owned(uint8_t* info, int id) {
    info[id / 8] |= uint8_t(1u << (id % 8));
    return true;
}

struct ChipTest : ::testing::Test {
    uint8_t block[3092] = {};
    ScopedImports<ScoreImports> imports{score_imports()};
    void SetUp() override {
        imports->item_is_chip = is_chip;
        imports->item_owned = owned;
        imports->item_set_owned = set_owned;
        for (int id = 1; id < 90; ++id) set_owned(block + 4, id);  // held: all but 90..99
        set_owned(block + 1516, 5), set_owned(block + 1516, 7);    // developed
    }
    bool developed(int id) { return owned(block + 1516, id); }
};

TEST_F(ChipTest, PushAdvanceAndComplete) {
    ChipDevelopRecord r;
    EXPECT_EQ(chip_queue_push(&r, 11), 0);
    EXPECT_EQ(chip_queue_push(&r, 12), 1);
    EXPECT_EQ(chip_queue_push(&r, 13), 1);
    EXPECT_EQ(chip_queue_push(&r, 14), -1);
    EXPECT_EQ(chip_queue_push(&r, 12), -2);
    EXPECT_EQ(chip_queue_push(&r, 11), -2);
    EXPECT_EQ(chip_queue_push(&r, 200), -1);  // not a chip
    EXPECT_EQ(chip_queue_push(nullptr, 11), -1);
    // The item rows carry no development cost: any progress completes the chip.
    EXPECT_TRUE(chip_queue_complete(&r, nullptr));  // only reported
    EXPECT_EQ(r.current, 11);
    EXPECT_FALSE(developed(11));
    EXPECT_TRUE(chip_queue_complete(&r, block));
    EXPECT_TRUE(developed(11));
    EXPECT_EQ(r.current, 12);
    EXPECT_EQ(r.queue[0], 13);
    EXPECT_EQ(r.progress, 0);
    EXPECT_EQ(chip_queue_push(&r, 0), 0);  // advance: 13 under development
    EXPECT_EQ(chip_queue_push(&r, 0), -1);  // now empty
}

TEST_F(ChipTest, ValidateAndReservations) {
    ChipDevelopRecord r;
    r.current = 5;  // developed: not queueable
    r.queue[0] = 95, r.queue[1] = 20;  // 95 not held
    EXPECT_TRUE(chip_queue_validate(&r, block));
    EXPECT_EQ(r.current, 20);
    EXPECT_EQ(r.queue[0], 0);
    EXPECT_FALSE(chip_queue_validate(nullptr, block));

    ChipDevelopRecord q;
    q.current = 30, q.queue[0] = 31;
    ChipReservations res;
    res.ids[0] = 40, res.ids[1] = 41, res.ids[2] = 42, res.count = 3;
    EXPECT_EQ(chip_queue_take_reservations(&res, &q), 1);
    EXPECT_EQ(q.queue[1], 40);
    EXPECT_EQ(res.count, 2);
    EXPECT_EQ(res.ids[0], 41);
    EXPECT_EQ(res.ids[1], 42);
    EXPECT_EQ(res.ids[2], 0);

    uint16_t list[kChipListSize] = {5, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_TRUE(chip_list_validate(list, block));
    EXPECT_EQ(list[0], 5);
    EXPECT_EQ(list[1], 7);
    EXPECT_EQ(list[2], 0);
}

}  // namespace
