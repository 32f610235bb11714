// The message window's answers: time-outs with and without a default, touches on
// enabled and disabled buttons, and the cues of opening, pressing and closing.
#include "hud/msg_window.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/task.h"
#include "core/frametiming.h"
#include "hud/overlay_env.h"
#include "ui2d/touch.h"
#include "widget_art.h"

namespace {

// Drives one message window by calling its update once per frame and recording the sound cues it
// sends. SetUp prepares the art, the task system and the touch regions before creating the window.
// Tests then open it, forge touches where needed, and step it until an answer or the closed state
// appears. The cue list keeps its order, so it also proves the sequence of events.
class MsgWin : public ::testing::Test {
protected:
    void SetUp() override {
        frame_step_scale = 1;
        widget_art_load();
        task_system_init();
        touch_region_task_open();
        hud_set_cue_sink([this](int32_t cue, uint32_t) { cues.push_back(cue); });
        msgwin_create(&win);
        ASSERT_NE(win, nullptr);
    }
    void TearDown() override {
        msgwin_release(&win);
        EXPECT_EQ(win, nullptr);
        // The sink captures this fixture, so it must be removed before the fixture is destroyed.
        hud_set_cue_sink(nullptr);
    }
    // Runs until the window is closed again (or the frame limit); the frames it took.
    int run_until_closed(int limit) {
        for (int f = 1; f <= limit; ++f) {
            msgwin_update(win);
            if (win->state == MSGWIN_CLOSED) return f;
        }
        return -1;
    }
    // A touch completed on button i's region, as the touch task reports it.
    void touch(int i) {
        TouchRegion* r = win->regions[i];
        ASSERT_NE(r, nullptr);
        // A completed touch is a pair of states, held inside before and released now. It takes
        // effect at the next msgwin_update.
        r->prev_state = TOUCH_HELD_INSIDE | TOUCH_HELD | TOUCH_ON;
        r->state = TOUCH_RELEASED | TOUCH_ON;
    }
    MsgWindow* win = nullptr;
    std::vector<int32_t> cues;
};

TEST_F(MsgWin, YesNoTimesOutToNoThroughItsPress) {
    ASSERT_TRUE(msgwin_open(&win, MSGWIN_YES | MSGWIN_NO, 12, 1, 10 * 60));
    msgwin_update(win);
    EXPECT_EQ(win->state, uint32_t(MSGWIN_OPEN));
    // One update above plus 598 here makes 599, the last frame without an answer.
    for (int f = 1; f < 599; ++f) msgwin_update(win);
    EXPECT_EQ(win->choice, -1);
    msgwin_update(win);  // the 600th frame: the default
    EXPECT_EQ(win->choice, MSGWIN_CHOICE_NO);
    EXPECT_GT(run_until_closed(100), 0);
    EXPECT_EQ(win->choice, MSGWIN_CHOICE_NO);
    EXPECT_EQ(cues, (std::vector<int32_t>{0x100D4, 0x100C0, 0x100E5}));
}

TEST_F(MsgWin, NoButtonsCloseWithoutAnswerOnlyWithATimeOut) {
    ASSERT_TRUE(msgwin_open(&win, 0, 1, 0, 30));
    // The bound also rejects the -1 that run_until_closed returns when the limit is reached.
    EXPECT_GT(run_until_closed(100), 29);
    EXPECT_EQ(win->choice, -1);
    ASSERT_TRUE(msgwin_open(&win, MSGWIN_CUE_A, 1, 0, -1));
    // A time-out of -1 means none, so 2000 updates leave the window open.
    EXPECT_EQ(run_until_closed(2000), -1);
    EXPECT_EQ(win->state, uint32_t(MSGWIN_OPEN));
    EXPECT_EQ(cues.back(), 0x100D0);
}

TEST_F(MsgWin, DisabledButtonsCannotBeChosen) {
    ASSERT_TRUE(msgwin_open(&win, MSGWIN_OK | MSGWIN_YES | MSGWIN_NO, 2, 2, -1));
    // The mask has one bit per choice number, so only Yes is blocked.
    win->disabled = 1u << MSGWIN_CHOICE_YES;
    msgwin_update(win);
    touch(MSGWIN_CHOICE_YES);
    msgwin_update(win);
    EXPECT_EQ(win->choice, -1);
    touch(MSGWIN_CHOICE_OK);
    msgwin_update(win);
    EXPECT_EQ(win->choice, MSGWIN_CHOICE_OK);
    EXPECT_GT(run_until_closed(100), 0);
    // The touch on the disabled button adds no cue; the middle one belongs to OK.
    EXPECT_EQ(cues, (std::vector<int32_t>{0x100D4, 0x100CE, 0x100E5}));
}

TEST_F(MsgWin, EmptySlotsReportFalse) {
    MsgWindow* none = nullptr;
    EXPECT_FALSE(msgwin_open(&none, 1, 1, 0, -1));
    EXPECT_FALSE(msgwin_set_text("x", &none));
    // Releasing an empty slot must do no harm.
    msgwin_release(&none);
    EXPECT_TRUE(msgwin_set_text("own text", &win));
    EXPECT_STREQ(win->text, "own text");
    EXPECT_FALSE(msgwin_set_text(nullptr, &win));
    EXPECT_EQ(win->mode & 1u, 0u);
}

}  // namespace
