// The ATOB task on a virtual clock: expiry by the game-speed-scaled frame step, counting
// by kind and source, removal with source -1 matching, lists that disappear when empty.
#include "arms/atob.h"

#include <gtest/gtest.h>

#include "base/task.h"
#include "core/frametiming.h"

namespace {

class Atob : public ::testing::Test {
protected:
    void SetUp() override {
        frame_step_scale = 1;
        frame_speed_factor = 1;
        task_system_init();
        atob_open();
    }
    void TearDown() override {
        close_all_tasks();
        frame_speed_factor = 1;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) run_tasks();
    }
};

TEST(AtobNoTask, EveryOperationFailsSafely) {
    task_system_init();
    EXPECT_FALSE(atob_add(1, 2, 0, 10, 0, 0, 0, 0));
    EXPECT_FALSE(atob_remove(1, 2, 0));
    EXPECT_EQ(atob_count(0, 1, -1), 0);
    EXPECT_EQ(atob_find(1), nullptr);
}

TEST_F(Atob, EntriesExpireOnTheVirtualClock) {
    ASSERT_TRUE(atob_add(7, 0x100, 0, 3.0f, 44, 180, 2, 1));
    ASSERT_TRUE(atob_add(7, 0x200, 0, 0.0f, 45, 0, 0, 0));  // expires at the next update
    ASSERT_TRUE(atob_add(7, 0x300, 1, 5.0f, 46, 0, 0, 0));
    const AtobList* l = atob_find(7);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->count, 3);
    EXPECT_EQ(l->first->spare, -1);
    EXPECT_EQ(l->first->source_index, 0x100);
    frames(1);
    EXPECT_EQ(atob_count(0, 7, -1), 1);
    frames(1);
    EXPECT_EQ(atob_count(0, 7, -1), 1);  // 1 frame left
    frames(1);
    EXPECT_EQ(atob_count(0, 7, -1), 0);  // 0 left: gone
    EXPECT_EQ(atob_count(1, 7, -1), 1);
    // Slow motion: half a frame per update.
    frame_speed_factor = 0.5f;
    frames(3);  // 5 - 3 - 1.5 = 0.5 left
    EXPECT_EQ(atob_count(1, 7, -1), 1);
    frames(1);
    EXPECT_EQ(atob_count(1, 7, -1), 0);
    // The emptied list left the map in the same update.
    EXPECT_EQ(atob_find(7), nullptr);
}

TEST_F(Atob, CountAndRemoveBySource) {
    atob_add(3, 0x10, 1, 100, 0, 0, 0, 0);
    atob_add(3, 0x10, 1, 100, 0, 0, 0, 0);
    atob_add(3, 0x20, 1, 100, 0, 0, 0, 0);
    atob_add(3, -1, 1, 100, 0, 0, 0, 0);  // no source: matches any removal
    atob_add(3, 0x10, 0, 100, 0, 0, 0, 0);
    const struct {
        int kind, source, want;
    } counts[] = {{1, -1, 4}, {1, 0x10, 2}, {1, 0x20, 1}, {0, -1, 1}, {0, 0x20, 0}, {2, -1, 0}};
    for (const auto& c : counts) EXPECT_EQ(atob_count(c.kind, 3, c.source), c.want) << c.kind << " " << c.source;
    ASSERT_TRUE(atob_remove(3, 0x10, 1));  // both 0x10 entries and the -1 one
    EXPECT_EQ(atob_count(1, 3, -1), 1);
    EXPECT_EQ(atob_count(1, 3, 0x20), 1);
    EXPECT_EQ(atob_count(0, 3, -1), 1);
    EXPECT_EQ(atob_find(3)->count, 2);
    // The remaining list still links both ways: remove the rest and add again.
    atob_remove(3, 0x20, 1);
    atob_remove(3, 0x10, 0);
    EXPECT_EQ(atob_find(3)->count, 0);
    frames(1);
    EXPECT_EQ(atob_find(3), nullptr);  // created empty by a removal, gone at the update
    atob_add(3, 0x40, 1, 1, 0, 0, 0, 0);
    EXPECT_EQ(atob_count(1, 3, 0x40), 1);
}

TEST_F(Atob, SourceIndexOfKindedHandles) {
    atob_add(int32_t(0x80000005), int32_t(0xB0000123), 0, 10, 0, 0, 0, 0);
    atob_add(int32_t(0x80000005), 0x0000123, 0, 10, 0, 0, 0, 0);
    const AtobList* l = atob_find(int32_t(0x80000005));
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->first->source_index, -1);
    EXPECT_EQ(l->first->next->source_index, 0x123);
    EXPECT_EQ(l->first->prev, l->first->next);  // the first entry's back link is the last
}

}  // namespace
