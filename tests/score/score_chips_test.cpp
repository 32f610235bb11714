// The chip development queue.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "base/bytes.h"
#include "core/genparam.h"
#include "score/score_chips.h"
#include "score/score_imports.h"
#include "support/scoped_imports.h"

namespace {

// The customise item table stands in for: chips are ids 1..99; the item block's bitmaps
// (one bit per id) say which are held (at 4) and developed (at 1516).
bool is_chip(int id) { return id >= 1 && id <= 99; }
int32_t cost(int id) { return is_chip(id) ? id : -1; }  // a chip costs its id in points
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
        imports->chip_cost = cost;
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
    // Chip 11 costs 11 points: one point less does not complete it.
    r.progress = 10;
    EXPECT_FALSE(chip_queue_complete(&r, block));
    EXPECT_FALSE(developed(11));
    r.progress = 11;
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

// The points a battle brings: minutes played times the title server's rate, the minutes
// counted up to its time limit, the total at most its cap (either limit off when 0).
TEST(ChipPoints, MinutesTimesTheRateWithinTheLimits) {
    uint8_t saved[GEN_PARAM_SIZE];
    std::memcpy(saved, gen_param_live(), sizeof saved);
    struct Case {
        float played_s, rate;
        uint32_t time_limit;
        uint16_t cap;
        int32_t want;
    } cases[] = {
        {600, 1.0f, 0, 30, 10},   {599, 1.0f, 0, 30, 9},    {600, 2.5f, 0, 0, 25},  {1800, 2.0f, 0, 30, 30},
        {1800, 2.0f, 300, 0, 10}, {600, 0.0f, 0, 30, 0},    {0, 1.0f, 0, 30, 0},    {-60, 1.0f, 0, 30, 0},
        {NAN, 1.0f, 0, 30, 0},    {600, NAN, 0, 30, 0},     {600, -1.0f, 0, 30, 0},
    };
    for (const Case& c : cases) {
        uint8_t* g = gen_param_live();
        bytes::put_f32le(g + 0x34, c.rate);
        bytes::put_u32le(g + 0x08, c.time_limit);
        bytes::put_u16le(g + 0x3A, c.cap);
        EXPECT_EQ(score_chip_points(c.played_s), c.want) << c.played_s << " s at " << c.rate;
    }
    std::memcpy(gen_param_live(), saved, sizeof saved);
}

}  // namespace
