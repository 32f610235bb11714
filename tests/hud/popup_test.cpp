// The popup queue: order and push-aside answers, time-outs and their defaults, the
// cursor's default choice, blocking, modal touch groups, and a window whose owner screen
// ends without closing it.
#include "hud/popup.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/task.h"
#include "core/frametiming.h"
#include "hud/overlay_env.h"
#include "ui2d/touch.h"
#include "widget_art.h"

namespace {

// Drives the popup queue by hand at a step scale of 1, where 60 updates make one second. The cue
// sink captures the fixture, so TearDown has to remove it before the object goes away.
class Popup : public ::testing::Test {
protected:
    void SetUp() override {
        frame_step_scale = 1;
        widget_art_load();
        task_system_init();
        touch_region_task_open();
        popup_task_open();
        hud_set_cue_sink([this](int32_t cue, uint32_t) { cues.push_back(cue); });
    }
    void TearDown() override {
        popup_task_close();
        hud_set_cue_sink(nullptr);
    }
    // Steps the popup task alone. Tests that also need the touch region task or a screen's own
    // task to advance call run_tasks instead.
    void frames(int n) {
        for (int i = 0; i < n; ++i) popup_task_update();
    }
    std::vector<int32_t> cues;
};

TEST_F(Popup, NewerWindowPushesTheOlderAsideWithItsDefault) {
    PopupWindow* a = nullptr;
    PopupWindow* b = nullptr;
    ASSERT_TRUE(popup_open(&a, 1, 0x1206, 0));  // NO and YES, default NO, size 4
    frames(3);
    EXPECT_EQ(a->state, 1);
    ASSERT_TRUE(popup_open(&b, 1, 0x1101, 0));
    EXPECT_EQ(popup_window_count(), 2);
    EXPECT_EQ(popup_front(), a);
    int f = 0;
    // The limit of 200 frames stays well under the 600 that 0x1206 takes to time out, so a closes
    // here because b is waiting, not because its time ran out.
    while (!popup_is_closed(&a) && f < 200) {
        popup_task_update();
        ++f;
    }
    EXPECT_TRUE(popup_is_closed(&a));
    EXPECT_EQ(popup_get_result(&a), POPUP_ANSWER_NO);
    EXPECT_EQ(b->state, 0);  // only the front window runs
    popup_close(&a);
    EXPECT_EQ(a, nullptr);
    frames(2);
    EXPECT_EQ(popup_front(), b);
    EXPECT_EQ(b->state, 1);
    // popup_close has cleared the slot, and both queries accept an empty one: no answer reads as
    // -1, and the window counts as closed.
    EXPECT_EQ(popup_get_result(&a), -1);
    EXPECT_TRUE(popup_is_closed(&a));
}

TEST_F(Popup, TimeOutsAndDefaults) {
    struct Case {
        uint32_t options;
        float seconds;
        int frames;
    } cases[] = {{0x1101, 0, 300}, {0x1206, 0, 600}, {0x1000, 5, 300}, {0x21101, 10, 600}, {0x1030, 0, 1200}};
    // Seconds of 0 select the default that goes with the options. For 0x1101 that is 5 seconds:
    // after 299 frames it is still running, and frame 300 times it out.
    for (const Case& c : cases) {
        PopupWindow* w = nullptr;
        ASSERT_TRUE(popup_open(&w, 1, c.options, c.seconds));
        frames(c.frames - 1);
        EXPECT_FALSE(popup_is_timed_out(&w)) << std::hex << c.options;
        frames(1);
        EXPECT_TRUE(popup_is_timed_out(&w)) << std::hex << c.options;
        EXPECT_EQ(w->state, 1);  // without 0x10000 it waits for its owner
        popup_close(&w);
        // A closed window stays in the queue for a while. Without this wait the next case would
        // start behind it, and its countdown would be late.
        frames(60);
        EXPECT_EQ(popup_window_count(), 0);
    }
    PopupWindow* w = nullptr;
    ASSERT_TRUE(popup_open(&w, 1, 0x30, 0));
    EXPECT_EQ(w->countdown_seconds, 20.0f);
    popup_close(&w);
    frames(60);
    // Closing by itself: gone once the time is up.
    ASSERT_TRUE(popup_open(&w, 1, 0x11000, 2));
    // The slot is cleared when the window goes, so a second pointer is needed to read the state.
    // It is only valid until the window is freed, hence no use after the next 60 frames.
    PopupWindow* watch = w;
    frames(121);
    EXPECT_EQ(watch->state, 3);
    frames(60);
    EXPECT_EQ(popup_window_count(), 0);
    EXPECT_EQ(w, nullptr);  // the slot does not keep naming the freed window
}

TEST_F(Popup, CursorDefaultAndBlocking) {
    PopupWindow* w = nullptr;
    ASSERT_TRUE(popup_open(&w, 1, 0x1101, 0));
    EXPECT_TRUE(popup_is_busy());
    popup_set_cursor(&w, 4);
    frames(2);
    EXPECT_EQ(popup_get_result(&w), POPUP_ANSWER_OK);
    popup_close(&w);
    ASSERT_TRUE(popup_open(&w, 1, 0x1006, 0));
    // These options do not accept choice 4, so the selection stays at -1.
    popup_set_cursor(&w, 4);
    EXPECT_EQ(w->selected, -1);
    popup_close(&w);
    // popup_is_busy takes no window, so the queue is emptied first to let the answer speak for the
    // 0x9000 window alone.
    frames(60);
    ASSERT_TRUE(popup_open(&w, 1, 0x9000, 5));
    EXPECT_FALSE(popup_is_busy());
    EXPECT_EQ(cues.front(), 0x100D4);
}

TEST_F(Popup, OnlyPopupButtonsReactWhileAWindowExists) {
    TouchRegion* other = nullptr;
    ASSERT_NE(touch_region_create_rect(&other, 0, 0, 50, 50, 0), nullptr);
    run_tasks();
    EXPECT_TRUE(touch_group_enabled(0x10));
    PopupWindow* w = nullptr;
    ASSERT_TRUE(popup_open(&w, 1, 0x1101, 0));
    run_tasks();
    run_tasks();
    EXPECT_FALSE(touch_group_enabled(0x10));
    EXPECT_TRUE(touch_group_enabled(POPUP_TOUCH_GROUP));
    ASSERT_NE(w->buttons[0].region, nullptr);
    EXPECT_EQ(uint32_t(w->buttons[0].region->group), POPUP_TOUCH_GROUP);
    popup_close(&w);
    touch_region_destroy(&other);
}

// A screen that opens a notice and ends without closing it.
struct Screen {
    PopupWindow* window;
};
void screen_update(void* work) {
    Screen* s = static_cast<Screen*>(work);
    if (!s->window) popup_open(&s->window, 1, 0x1206, 0);
}

TEST_F(Popup, WindowOfAnEndedScreenIsClosedSoTheQueueMovesOn) {
    TaskInfo* t = open_task(int(sizeof(Screen)), 30, 30, 5);
    ASSERT_NE(t, nullptr);
    t->update = screen_update;
    run_tasks();
    ASSERT_EQ(popup_window_count(), 1);
    t->flags |= TASK_CLOSING;
    // 120 frames are far fewer than the window's 600-frame time-out, so an empty queue shows that
    // the owner's end closed it.
    for (int f = 0; f < 120 && popup_window_count() > 0; ++f) run_tasks();
    EXPECT_EQ(popup_window_count(), 0);
    PopupWindow* next = nullptr;
    ASSERT_TRUE(popup_open(&next, 1, 0x1101, 0));
    frames(1);
    EXPECT_EQ(popup_front(), next);
    EXPECT_EQ(next->state, 1);
    popup_close(&next);
}

}  // namespace
