// The chip development queue.
#include <gtest/gtest.h>

#include "score/score_chips.h"

namespace {

// Chips: ids 1..99; held: all but 90..99; developed: 5 and 7; cost: 10 x id.
bool is_chip(int id) { return id >= 1 && id <= 99; }
int64_t cost(int id) { return 10 * id; }
bool held(const uint8_t*, int id) { return id < 90; }
bool developed(const uint8_t*, int id) { return id == 5 || id == 7; }
int granted = 0;
bool grant(uint8_t*, int id) {
    granted = id;
    return true;
}

struct ChipTest : ::testing::Test {
    uint8_t block[8] = {};
    void SetUp() override {
        ScoreChipLinks l;
        l.is_chip = is_chip, l.cost = cost, l.held = held, l.developed = developed, l.grant_developed = grant;
        score_chip_set_links(l);
    }
    void TearDown() override { score_chip_set_links(ScoreChipLinks()); }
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
    r.progress = 109;
    EXPECT_FALSE(chip_queue_complete(&r, block));  // one point short of 110
    r.progress = 110;
    EXPECT_TRUE(chip_queue_complete(&r, nullptr));  // only reported
    EXPECT_EQ(r.current, 11);
    EXPECT_TRUE(chip_queue_complete(&r, block));
    EXPECT_EQ(granted, 11);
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
