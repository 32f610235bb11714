// Point files: the count rule and the columns, by table.
#include <gtest/gtest.h>

#include "base/task.h"
#include "bot/bot_manager.h"
#include "bot/bot_points.h"

namespace {

// Parses small point texts for the three sets and reads the points back through the set's
// accessor. A lone value is itself a point; with several values the first is a count, held between
// 0 and the number of entries that follow. Rows for one set run in sequence, so a shorter list
// must also replace the longer one before it.
TEST(BotPoints, CountRuleAndColumns) {
    struct Case {
        const char* what;
        BotPointSet set;
        const char* text;
        int count;
        int kind0;
        float last_value;   // the last column of the last point
    };
    const Case cases[] = {
        {"no key", BOT_POINTS_SNIPE, "other = 1\n", 0, 0, 0},
        {"key without values", BOT_POINTS_SNIPE, "snipe = {}\n", 0, 0, 0},
        {"one value: one point", BOT_POINTS_SNIPE, "snipe = { {2, 1, 2, 3, 4, 5, 6.5} }\n", 1, 2, 6.5f},
        {"several: the first is the count", BOT_POINTS_HIDE, "hide = { 2, {1, 0, 0, 0, 0, 0, 1}, {3, 0, 0, 0, 0, 0, 2} }\n", 2, 1, 2},
        {"count below the entries", BOT_POINTS_HIDE, "hide = { 1, {1, 0, 0, 0, 0, 0, 1}, {3, 0, 0, 0, 0, 0, 2} }\n", 1, 1, 1},
        {"count beyond the entries", BOT_POINTS_BOMB, "bomb = { 50, {4, 1, 2, 3} }\n", 1, 4, 3},
        {"negative count", BOT_POINTS_BOMB, "bomb = { -3, {4, 1, 2, 3} }\n", 0, 0, 0},
    };
    task_system_init();
    bot_task_open();   // the accessors answer only while the manager is active
    for (const Case& c : cases) {
        ASSERT_EQ(bot_points_parse(c.set, c.text), c.count) << c.what;
        const BotPoint* (*get)(int) = c.set == BOT_POINTS_SNIPE ? bot_snipe_point : c.set == BOT_POINTS_HIDE ? bot_hide_point : bot_bomb_point;
        // One past the end gives null, which for an empty set means index 0.
        EXPECT_EQ(get(c.count), nullptr) << c.what;
        if (c.count == 0) continue;
        EXPECT_EQ(get(0)->kind, c.kind0) << c.what;
        const BotPoint* last = get(c.count - 1);
        // Bomb points have four columns and end with the position; the others go on with an aim.
        EXPECT_EQ(c.set == BOT_POINTS_BOMB ? last->point[2] : last->aim[2], c.last_value) << c.what;
    }
    close_all_tasks();
    // The last snipe row left one point, so null here comes from the closed manager, not from an
    // empty list.
    EXPECT_EQ(bot_snipe_point(0), nullptr);   // the manager ended: none
}

}  // namespace
