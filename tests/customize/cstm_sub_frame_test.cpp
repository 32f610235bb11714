// The sub-monitor frame's elements on the demo customise layouts: the time warning, the
// time-out notice, the busy indicator, the operator's touch region and balloon, the
// loading indicator, and a screen that leaves nothing behind.
#include <gtest/gtest.h>

#include "card/card_services.h"
#include "card/pdata.h"

#include <cstring>
#include <string>

#include "base/heap.h"
#include "base/task.h"
#include "core/gameflow.h"
#include "customize/cstm_demo_layout.h"
#include "customize/cstm_records.h"
#include "customize/cstm_sub.h"
#include "customize/cstm_sub_mode.h"
#include "cstm_art.h"
#include "sound/movie_task.h"
#include "ui2d/touch.h"

namespace {

// The current player's free-time reserve, the allowance the time-out notice reads.
void set_allowance(float seconds) { pdata_current().free_time = seconds; }

// Adds up the blocks in use over the heaps whose statistics can be read; a heap that gives none
// adds nothing. The sum includes blocks that have nothing to do with the screen, so a test
// compares two readings and does not rely on one by itself.
int64_t live_blocks() {
    int64_t n = 0;
    for (int heap = 0; heap < kMemHeapCount; ++heap) {
        MemStats st;
        if (mem_heap_stats(&st, heap)) n += st.block_count;
    }
    return n;
}

// Runs one sub-monitor screen on a set of shared values that the test owns. A test changes
// `shared` and calls step(), which hands the values to the screen. Fields outside that block, such
// as balloon_index or loaders, are written on `sub` directly and survive the copy. Several tests
// exit and create `sub` again to begin from a fresh state.
class CstmSubFrameTest : public ::testing::Test {
protected:
    CustomizeShared shared{};
    CustomizeSubImpl* sub = nullptr;
    uint8_t enabled[6] = {1, 1, 1, 1, 1, 1};
    uint32_t saved_flags = 0;
    // The art, the task system and the touch region task come before customize_sub_create(), so
    // they are there when the screen opens. The time starts at 60 * 60 = 3600 frames, one minute,
    // well above the 10 s at which the time warning begins.
    void SetUp() override {
        cstm_art_load();
        task_system_init();
        touch_region_task_open();
        set_allowance(0);
        // The game flow flags are global and the time-out test rewrites one of them, so they are
        // kept here for TearDown to put back.
        saved_flags = game_flow().flags;
        shared.mode_id = 0;
        shared.menu_enabled = enabled;
        shared.time_left = 60 * 60;
        sub = customize_sub_create(shared);
        ASSERT_NE(sub, nullptr);
    }
    // Takes things down in the reverse order: the screen exits while its tasks still exist, then
    // the tasks close, and the layout banks go last.
    void TearDown() override {
        customize_sub_exit(&sub);
        set_allowance(0);
        game_flow().flags = saved_flags;
        close_all_tasks();
        aet_banks_reset();
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            // The whole block is copied before each update, so a value written straight to
            // sub->shared would be lost here. Tests that use step() must change the fixture's own
            // `shared`.
            sub->shared = shared;
            customize_sub_update(sub);
        }
    }
    // An element keeps its current step in its slot's r0; the numbers have a meaning of their own
    // for each element.
    int step_of(int slot) const { return int(sub->frame[slot].r0); }
    // Gives an empty string when the slot has no object, no selected composition or no name, so a
    // comparison with an expected name fails cleanly and does not read through null.
    std::string comp_of(int slot) const {
        const AetObj* o = sub->frame[slot].obj;
        return o && o->selected && o->selected->name ? o->selected->name : "";
    }
    bool visible(int slot) const {
        const AetObj* o = sub->frame[slot].obj;
        return o && (o->flags & AET_OBJ_VISIBLE);
    }
};

TEST_F(CstmSubFrameTest, FrameElementsResolveOnTheDemoLayouts) {
    // The background movie is asked of the movie task, looped, as the screen opens (the test
    // storage holds no movie file, so it is given up at once).
    ASSERT_NE(movie_work(), nullptr);
    EXPECT_TRUE(movie_work()->loop);
    // With no file to play, a state other than idle is what shows that the request was taken up.
    EXPECT_NE(movie_work()->state, MOVIE_T_IDLE);
    step();
    for (int slot : {int(CSUB_HEADER), int(CSUB_TIME), int(CSUB_TITLE_BASE), int(CSUB_BALLOON), int(CSUB_TITLE),
                     int(CSUB_LOADING)}) {
        ASSERT_NE(sub->frame[slot].obj, nullptr) << slot;
        EXPECT_FALSE(sub->frame[slot].obj->failed) << slot;
    }
    ASSERT_NE(sub->background[1].obj, nullptr);
    EXPECT_FALSE(sub->background[1].obj->failed);
    EXPECT_EQ(comp_of(CSUB_BALLOON), "hukidasi_ope");
    EXPECT_NE(sub->turn_touch, nullptr);
    EXPECT_TRUE(sub->turn_touch->attr & TOUCH_ATTR_NO_HITS) << "the drag area waits to be enabled";
}

// Seconds left, frame by frame, and the warning's step and picture after each frame.
TEST_F(CstmSubFrameTest, TimeWarningFollowsTheSecondsLeft) {
    struct Frame {
        float seconds;
        int step;
        const char* shown;  // null: unchanged
    };
    // The step climbs by one a frame even when the time drops at once: at 0 s it passes 1, 2, 3
    // and 4 on successive frames, then goes to 6 and stays there. Raising the time from 9 s to 30
    // s also gives 6 first, and the next frame gives 0, from where 8 s can start step 1 again.
    const struct {
        const char* name;
        std::vector<Frame> frames;
    } cases[] = {
        {"11 s to 0 in one frame: shown at once, then one step per frame",
         {{11, 0, nullptr}, {0, 1, "time_count_01"}, {0, 2, "time_count_02"}, {0, 3, "time_count_03"},
          {0, 4, "time_count_04"}, {0, 6, nullptr}, {0, 6, nullptr}}},
        {"counting down",
         {{9.5f, 1, "time_count_01"}, {6, 1, nullptr}, {4.5f, 2, "time_count_02"}, {2.5f, 3, "time_count_03"},
          {2, 3, nullptr}, {0.5f, 4, "time_count_04"}}},
        {"time raised above 10 s stops it and lets it start over",
         {{9, 1, "time_count_01"}, {30, 6, nullptr}, {30, 0, nullptr}, {8, 1, "time_count_01"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new screen, because the warning's step carries over from frame to
        // frame. The one step at 60 s settles it before the first listed frame.
        customize_sub_exit(&sub);
        shared.time_left = 60 * 60;
        sub = customize_sub_create(shared);
        ASSERT_NE(sub, nullptr);
        step();
        for (size_t i = 0; i < c.frames.size(); ++i) {
            const Frame& f = c.frames[i];
            // Time is counted in frames, 60 to the second: 4.5 s becomes 270 and 0.5 s becomes 30.
            shared.time_left = int(f.seconds * 60);
            step();
            EXPECT_EQ(step_of(CSUB_TIME_WARNING), f.step) << "frame " << i;
            if (f.shown) {
                EXPECT_EQ(comp_of(CSUB_TIME_WARNING), f.shown) << "frame " << i;
            }
        }
    }
}

TEST_F(CstmSubFrameTest, TimeOutNoticeByAllowance) {
    // The extension notice "cons_sst" needs both the flag and a positive allowance; if either is
    // absent the element goes straight to step 3 with "cons_gp".
    const struct {
        const char* name;
        bool flag24;
        int allowance;
        const char* first;
        int first_step;
    } cases[] = {
        {"no extension flag", false, 5, "cons_gp", 3},
        {"flag, no allowance", true, 0, "cons_gp", 3},
        {"flag and allowance", true, 5, "cons_sst", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        customize_sub_exit(&sub);
        shared.time_left = 60;
        sub = customize_sub_create(shared);
        ASSERT_NE(sub, nullptr);
        // Sets or clears bit 24 alone and keeps the other saved flags, so the cases differ in
        // nothing else there.
        game_flow().flags = c.flag24 ? (saved_flags | 0x1000000u) : (saved_flags & ~0x1000000u);
        set_allowance(float(c.allowance));
        step();
        EXPECT_EQ(step_of(CSUB_TIME_OUT), 0) << "nothing while time is left";
        shared.time_left = 0;
        step();
        EXPECT_EQ(step_of(CSUB_TIME_OUT), c.first_step);
        EXPECT_EQ(comp_of(CSUB_TIME_OUT), c.first);
        // The cases that start at step 3 already show the last notice. The extension case goes on
        // from 1 to 2 when the allowance is gone, and to 3 once the notice has played out.
        if (c.first_step != 1) continue;
        set_allowance(0);  // the allowance runs out: the extension notice plays out, then "cons_gp"
        step();
        EXPECT_EQ(step_of(CSUB_TIME_OUT), 2);
        step(120);
        EXPECT_EQ(step_of(CSUB_TIME_OUT), 3);
        EXPECT_EQ(comp_of(CSUB_TIME_OUT), "cons_gp");
    }
}

TEST_F(CstmSubFrameTest, BusyIndicatorOnlyAfterTwoSeconds) {
    step();
    // Bit 29 of events[2] marks the busy state. Frames 1 to 119 leave the element waiting in step
    // 1 and frame 120 moves it to step 2.
    shared.events[2] = 0x20000000u;
    step(119);
    EXPECT_EQ(step_of(CSUB_BUSY), 1) << "not yet";
    step();
    EXPECT_EQ(step_of(CSUB_BUSY), 2) << "shown after 120 busy frames";
    shared.events[2] = 0;
    step();
    EXPECT_EQ(step_of(CSUB_BUSY), 0);
    // A short busy spell never shows it and starts the count again.
    shared.events[2] = 0x20000000u;
    step(60);
    shared.events[2] = 0;
    step();
    EXPECT_EQ(step_of(CSUB_BUSY), 0);
    // r3 holds the count of busy frames. If it kept the 60 frames of the short spell, the 119 that
    // follow would reach 179 and the last check would find step 2.
    EXPECT_EQ(sub->frame[CSUB_BUSY].r3, 0.0f);
    shared.events[2] = 0x20000000u;
    step(119);
    EXPECT_EQ(step_of(CSUB_BUSY), 1);
}

TEST_F(CstmSubFrameTest, OperatorRegionFollowsTheMode) {
    float op_x = 0, op_y = 0, op2_x = 0, op2_y = 0;
    ASSERT_TRUE(cstm_demo_region_centre(3, "t_op", &op_x, &op_y));
    ASSERT_TRUE(cstm_demo_region_centre(3, "t_op2", &op2_x, &op2_y));
    // Modes with an operator in the customise layout (1, 2, 3, 5, 7); 0, 4 and 6 use the
    // select layout, not loaded here, so their region is empty.
    const struct {
        int mode;
        bool second;
    } cases[] = {{1, false}, {2, true}, {3, false}, {5, true}, {7, false}, {2, true}};
    // Mode 2 comes again at the end, so the region also has to move back from "t_op" to "t_op2",
    // still with a single shape.
    for (const auto& c : cases) {
        shared.mode_id = c.mode;
        step();
        ASSERT_NE(sub->op_touch, nullptr) << c.mode;
        ASSERT_EQ(sub->op_touch->shapes.size(), 1u) << "made again, not added to: mode " << c.mode;
        // The shape's first parameter lies 28 to the left of the region's centre, so 28 is added
        // back: a centre at 100 would be stored as 72.
        const float x = sub->op_touch->shapes[0].params[0];
        EXPECT_FLOAT_EQ(x + 28, c.second ? op2_x : op_x) << c.mode;
    }
    shared.events[3] = 0x400;  // a window over the screen: the operator does not react
    step();
    EXPECT_TRUE(sub->op_touch->attr & TOUCH_ATTR_NO_HITS);
    shared.events[3] = 0;
    step();
    EXPECT_FALSE(sub->op_touch->attr & TOUCH_ATTR_NO_HITS);
}

TEST_F(CstmSubFrameTest, BalloonRestartsOnEveryNewIndex) {
    shared.mode_id = 1;
    step();
    EXPECT_EQ(comp_of(CSUB_BALLOON), "hukidasi_mecha_w");
    EXPECT_EQ(step_of(CSUB_BALLOON), 1);
    const AetObj* first = sub->frame[CSUB_BALLOON].obj;
    // Lets the animation run on first; otherwise a restart could not be told from a balloon that
    // had not moved.
    step(30);
    EXPECT_GT(first->head, 0.0f);
    sub->balloon_index = 3;  // a window asks for another text within the mode
    sub->shared = shared;
    customize_sub_update(sub);
    EXPECT_EQ(sub->last_balloon, 3);
    // The update that restarts the balloon may also advance it, so the head is allowed to be a
    // little above 0.
    EXPECT_LT(sub->frame[CSUB_BALLOON].obj->head, 2.0f) << "started over";
}

TEST_F(CstmSubFrameTest, LoadingIndicatorByMode) {
    const struct {
        int mode;
        int loader_state;
        int want_step;  // 1 waiting for a load, 2 playing
    } cases[] = {
        {1, 2, 2}, {1, 3, 1}, {2, 2, 2}, {0, 2, 1}, {6, 2, 1},
    };
    for (const auto& c : cases) {
        customize_sub_exit(&sub);
        sub = customize_sub_create(shared);
        ASSERT_NE(sub, nullptr);
        shared.mode_id = c.mode;
        step();  // the first frame pauses it
        // The loader state belongs to `sub`, not to the shared block, so the copy in step() does
        // not overwrite it.
        sub->loaders.loader_state = c.loader_state;
        step();
        EXPECT_EQ(step_of(CSUB_LOADING), c.want_step) << "mode " << c.mode << " loader " << c.loader_state;
    }
    shared.mode_id = 5;  // token: only on the first tab with something listed
    shared.token.token_tab = 0;
    shared.token.token_count = 0;
    step();
    EXPECT_FALSE(visible(CSUB_LOADING));
    shared.token.token_count = 2;
    step();
    EXPECT_TRUE(visible(CSUB_LOADING));
}

TEST_F(CstmSubFrameTest, ExitLeavesNoBlockBehind) {
    // The screen made by SetUp goes first, so that `before` counts the blocks without any screen
    // open.
    customize_sub_exit(&sub);
    const int64_t before = live_blocks();
    sub = customize_sub_create(shared);
    ASSERT_NE(sub, nullptr);
    // Visits modes with different elements and comes back to the first, with the time at 0 and the
    // busy bit set, so that exit has more to release than a newly opened screen would.
    for (int mode : {0, 1, 2, 5, 7, 0}) {
        shared.mode_id = mode;
        shared.time_left = 0;
        shared.events[2] = 0x20000000u;
        step(3);
    }
    customize_sub_exit(&sub);
    EXPECT_EQ(sub, nullptr);
    EXPECT_EQ(live_blocks(), before);
    // The movie task may still be listed right after the exit, so one that is marked as closing is
    // accepted too.
    const TaskInfo* movie = find_task(29);
    EXPECT_TRUE(!movie || (movie->flags & TASK_CLOSING)) << "the movie task ends with the screen";
}

}  // namespace
