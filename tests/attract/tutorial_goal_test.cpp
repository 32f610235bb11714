// The tutorial goal display's commands and its announcement sequence on a virtual clock.
#include "attract/tutorial_goal.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/frametiming.h"

namespace {

// One cue as run_announcement saw it: the zero-based update it fell in and the id last_cue held
// afterwards.
struct Cue {
    int frame;
    int32_t id;
};

std::vector<Cue> run_announcement(int goal) {
    frame_step_scale = 1;
    TutorialGoalDisplay d;
    goal_display_init(&d);
    d.active = 1;
    d.goal_index = goal;
    d.goal_command = GOAL_CMD_SHOW;
    std::vector<Cue> cues;
    for (int f = 0; f < 500; ++f) {
        // The counter shows a new cue even when the id repeats, as with the three 0x10046 in a
        // row; comparing last_cue alone would merge them.
        const int before = d.cues;
        goal_display_update(&d);
        if (d.cues != before) cues.push_back({f, d.last_cue});
        EXPECT_EQ(d.goal_command, 0);
    }
    // 500 updates outlast the last expected cue at 369, so the sequence must have gone back to -1
    // by itself.
    EXPECT_EQ(d.announce, -1);
    goal_display_free(&d);
    return cues;
}

TEST(GoalDisplay, AnnouncementWithTheSecondBackground) {
    const std::vector<Cue> c = run_announcement(0);  // goal 0 shows "norma_back_01"
    ASSERT_EQ(c.size(), 7u);
    const int frames[7] = {0, 100, 125, 279, 309, 339, 369};
    const int32_t ids[7] = {0x10048, 0x10049, 0x10001, 0x10046, 0x10046, 0x10046, 0x10047};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(c[i].frame, frames[i]) << i;
        EXPECT_EQ(c[i].id, ids[i]) << i;
    }
}

TEST(GoalDisplay, AnnouncementWithoutIt) {
    const std::vector<Cue> c = run_announcement(1);
    // With no 0x10001 at frame 125, the cue at 279 moves from c[3] to c[2] and the closing 0x10047
    // from c[6] to c[5].
    ASSERT_EQ(c.size(), 6u);
    EXPECT_EQ(c[1].frame, 100);
    EXPECT_EQ(c[2].frame, 279);
    EXPECT_EQ(c[2].id, 0x10046);
    EXPECT_EQ(c[5].id, 0x10047);
}

TEST(GoalDisplay, StartStopsTheAnnouncementAndHideResets) {
    frame_step_scale = 1;
    TutorialGoalDisplay d;
    goal_display_init(&d);
    EXPECT_TRUE(goal_display_is_idle(&d));  // no layout: nothing to wait for
    d.active = 1;
    // Nonzero goal and timer, so that the reset by GOAL_CMD_HIDE shows below.
    d.goal_index = 6;
    d.timer = 600;
    d.goal_command = GOAL_CMD_SHOW;
    goal_display_update(&d);
    EXPECT_EQ(d.announce, 1);
    d.goal_command = GOAL_CMD_START;
    goal_display_update(&d);
    EXPECT_EQ(d.announce, -1);
    d.goal_command = GOAL_CMD_HIDE;
    goal_display_update(&d);
    EXPECT_EQ(d.active, 0);
    EXPECT_EQ(d.timer, 0);
    EXPECT_EQ(d.goal_index, 0);
    goal_display_free(&d);
}

// An index past either end gives row 0, not the nearest row: 17 does not stop at 16.
TEST(GoalDisplay, GoalRowsClamped) {
    EXPECT_STREQ(tutorial_goal(16).text, "敵をタッチし、「敵発見」報告をせよ。");
    EXPECT_STREQ(tutorial_goal(17).text, tutorial_goal(0).text);
    EXPECT_STREQ(tutorial_goal(-3).text, tutorial_goal(0).text);
}

}  // namespace
