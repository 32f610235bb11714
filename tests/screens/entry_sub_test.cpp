// The sub-monitor frame without drawing: the count-down stages, the per-second tick, the
// clock's modes, the switch of the sub screens and their busy bits, the title, the
// operator's talk and touch reactions, and the free-information window's steps.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "screens/entry_fixture.h"
#include "screens/entry/entry_sub.h"
#include "screens/gameseq/free_info.h"
#include "support/layout_art.h"
#include "ui2d/aet_obj.h"

namespace {

struct SubLog {
    int begun = 0, ended = 0, destroyed = 0, updated = 0;
    int32_t last_mode = -2;
};
SubLog g_sub;
class CountingSub : public EntrySubMode {
public:
    explicit CountingSub(int32_t m) : mode_(m) {}
    ~CountingSub() override { ++g_sub.destroyed; }
    void begin(EntrySubMonitor* s) override {
        ++g_sub.begun;
        g_sub.last_mode = mode_;
        (void)s;
    }
    void end(EntrySubMonitor*) override { ++g_sub.ended; }
    void update(EntrySubMonitor*) override { ++g_sub.updated; }

private:
    int32_t mode_;
};

class EntrySub : public EntryTest {
protected:
    void SetUp() override {
        EntryTest::SetUp();
        ASSERT_TRUE(aet_load_bank(18));
        g_sub = SubLog{};
        for (int m = 0; m < 10; ++m) entry_sub_register(m, [](int32_t mode) -> EntrySubMode* { return new CountingSub(mode); });
        EntryStatus st{};
        st.mode = -1;
        entry_sub_create(&st, &sub);
        ASSERT_NE(sub, nullptr);
    }
    void TearDown() override {
        if (sub) {
            entry_sub_exit(sub);
            entry_sub_destroy(sub);
        }
        info_window_release();
        free_info_set_entry(FreeInfoEntry{});
        entry_sub_modes_reset();
        TestTouchPanel::detach();
        aet_free_bank(18);
        EntryTest::TearDown();
    }
    void at(float seconds, int32_t mode = 0) {
        sub->status.mode = mode;
        sub->status.time_left = int32_t(seconds * 60.0f);
        entry_sub_update(sub);
    }
    const char* countdown() const {
        AetObj* const* o = &sub->panel[SUB_COUNTDOWN].obj;
        if (!aet_obj_is_active(o) || !(*o)->selected) return "";
        return (*o)->selected->name;
    }
    EntrySubMonitor* sub = nullptr;
};

TEST_F(EntrySub, CountDownStagesAndARaisedTime) {
    // Frame by frame from 12 s: where each stage starts (the seconds are a float product,
    // so a stage may start one frame after its whole second).
    std::vector<std::pair<int32_t, std::string>> changes;
    std::string last;
    for (int32_t f = 12 * 60; f >= 0; --f) {
        sub->status.time_left = f;
        entry_sub_update(sub);
        if (countdown() != last) changes.emplace_back(f, last = countdown());
    }
    const std::pair<int32_t, const char*> expect[] = {
        {600, "time_count_01"}, {300, "time_count_02"}, {180, "time_count_03"}, {60, "time_count_04"}, {0, ""}};
    ASSERT_EQ(changes.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(changes[i].first, expect[i].first, 1) << i;
        EXPECT_EQ(changes[i].second, expect[i].second) << i;
    }
    for (int i = 0; i < 5; ++i) entry_sub_update(sub);  // stopped at 0 and stays stopped
    EXPECT_STREQ(countdown(), "");
    // Raised to 30 s during stage 2: stopped, and started again from stage 1 at 10 s.
    struct Step {
        float seconds;
        const char* playing;
    } steps[] = {{12, ""}, {9.9f, "time_count_01"}, {4.5f, "time_count_02"}, {30, ""}, {12, ""}, {9.5f, "time_count_01"}};
    for (const Step& s : steps) {
        at(s.seconds);
        EXPECT_STREQ(countdown(), s.playing) << s.seconds;
    }
}

TEST_F(EntrySub, TicksOncePerWholeSecondInTheLastTen) {
    at(12);
    rec.clear();
    for (int32_t f = 12 * 60; f >= 0; --f) {
        sub->status.time_left = f;
        entry_sub_update(sub);
    }
    EXPECT_EQ(rec.count(ENTRY_SUB_CUE_TICK), 10);  // 9 .. 0
    for (int i = 0; i < 30; ++i) entry_sub_update(sub);  // held at 0
    EXPECT_EQ(rec.count(ENTRY_SUB_CUE_TICK), 10);
    rec.clear();
    at(10);
    at(9.9f);  // the first frame below ten seconds ticks even after a frame at ten
    EXPECT_EQ(rec.count(ENTRY_SUB_CUE_TICK), 1);
}

TEST_F(EntrySub, ClockOnlyWithTheCardCheckAndTheGamePoints) {
    struct Case {
        int32_t mode;
        bool clock;
    } cases[] = {{0, true}, {1, true}, {2, false}, {9, false}, {10, false}, {-1, false}};
    for (const Case& c : cases) {
        at(20, c.mode);
        EXPECT_EQ((sub->base[2].flags & AET_SLOT_DRAW) != 0, c.clock) << c.mode;
    }
}

TEST_F(EntrySub, SubScreensFollowTheModeAndTheBusyBitsAreCleared) {
    at(20, 0);
    EXPECT_TRUE(background_movie());
    EXPECT_EQ(g_sub.begun, 1);
    EXPECT_EQ(sub->title_bound, entry_title_sprite(0));
    sub->busy = ENTRY_SUB_BUSY_KEYPAD | ENTRY_SUB_BUSY_RESULT;
    at(20, 0);
    EXPECT_EQ(g_sub.begun, 1);
    EXPECT_EQ(sub->changed, 0);
    EXPECT_EQ(sub->busy, ENTRY_SUB_BUSY_KEYPAD | ENTRY_SUB_BUSY_RESULT);  // kept without a switch
    at(20, 4);
    at(20, 5);  // the same screen class, a fresh screen
    EXPECT_EQ(g_sub.begun, 3);
    EXPECT_EQ(g_sub.ended, 2);
    EXPECT_EQ(sub->title_bound, 0x400199);
    for (int32_t mode : {57, -7, 10}) {
        sub->busy = ENTRY_SUB_BUSY_RESULT;
        at(20, mode);
        EXPECT_EQ(sub->screen, nullptr) << mode;
        EXPECT_EQ(sub->screen_number, mode);
        EXPECT_EQ(sub->busy, 0u);
        EXPECT_EQ(sub->title_bound, -1) << "no title outside the table";
    }
    at(20, 6);
    EXPECT_EQ(sub->title_bound, 0x40019A);
    entry_sub_exit(sub);
    entry_sub_destroy(sub);
    sub = nullptr;
    EXPECT_EQ(g_sub.begun, g_sub.ended);
    EXPECT_EQ(g_sub.destroyed, g_sub.begun);
    EXPECT_FALSE(background_movie());
}

TEST_F(EntrySub, OperatorTalksWhileTalkTimeLastsAndReactsToATouchOutsideTheWindow) {
    at(20);
    AetObj* const* talk = &sub->panel[SUB_OP_TALK].obj;
    EXPECT_FALSE((*talk)->flags & AET_OBJ_VISIBLE);
    sub->status.talk_time = 30;
    entry_sub_update(sub);
    EXPECT_TRUE((*talk)->flags & AET_OBJ_VISIBLE);
    EXPECT_FALSE((*talk)->flags & AET_OBJ_PAUSED);
    sub->status.talk_time = 0;
    entry_sub_update(sub);
    EXPECT_FALSE((*talk)->flags & AET_OBJ_VISIBLE);
    EXPECT_TRUE((*talk)->flags & AET_OBJ_PAUSED);

    FreeInfoEntry e;
    e.size = 1;
    free_info_set_entry(e);
    info_window_setup(20.0f);
    free_info_window().open_request = 1;
    for (int i = 0; i < 20; ++i) info_window_update();
    ASSERT_EQ(free_info_window().open, 1);
    TestTouchPanel panel;
    panel.attach();
    AetObj* const* touched = &sub->panel[SUB_OP_TOUCH].obj;
    struct Case {
        float x, y;
        bool reacts;
    } cases[] = {{ENTRY_ART_OPERATOR_X + 12, ENTRY_ART_OPERATOR_Y + 10, false},   // on her, inside the window
                 {ENTRY_ART_OPERATOR_X + 24, ENTRY_ART_OPERATOR_Y + 65, true}};  // on her, below the window
    for (const Case& c : cases) {
        panel.now = TouchDeviceState{};
        panel.now.pressed = panel.now.held = 1;
        panel.now.x = c.x;
        panel.now.y = c.y;
        run_tasks();
        entry_sub_update(sub);
        EXPECT_EQ(((*touched)->flags & AET_OBJ_VISIBLE) != 0, c.reacts) << c.x;
        panel.now = TouchDeviceState{};
        run_tasks();
        for (int i = 0; i < 80; ++i) entry_sub_update(sub);  // the reaction plays out
        EXPECT_FALSE((*touched)->flags & AET_OBJ_VISIBLE);
    }
}

TEST_F(EntrySub, FreeInformationWindowSteps) {
    // Size 0: hidden button, no region, no opening by touch.
    info_window_setup(20.0f);
    EXPECT_EQ(free_info_window().region, nullptr);
    EXPECT_FALSE(free_info_window().button.obj->flags & AET_OBJ_VISIBLE);
    info_window_release();

    FreeInfoEntry e;
    e.size = 3;
    free_info_set_entry(e);
    info_window_setup(20.0f);
    FreeInfoWindow& w = free_info_window();
    ASSERT_NE(w.region, nullptr);
    EXPECT_FLOAT_EQ(w.rect[0], 6 * ENTRY_ART_SX);    // the L window's left edge
    EXPECT_FLOAT_EQ(w.rect[3], 260 * ENTRY_ART_SY);  // and its bottom, in screen pixels
    EXPECT_STREQ(w.window.obj->selected->name, "info_win_L");
    EXPECT_FALSE(info_window_touch_inside());
    rec.clear();
    w.open_request = 1;
    info_window_update();
    EXPECT_EQ(w.open, 1);
    EXPECT_EQ(w.open_request, 0);
    EXPECT_EQ(rec.count(FREE_INFO_CUE), 1);  // the button's slot only
    for (int i = 0; i < 20; ++i) info_window_update();
    EXPECT_EQ(w.window_step, 2);
    w.open_request = 1;  // already open: nothing until it is closed
    info_window_update();
    EXPECT_EQ(w.window_step, 2);
    w.close_request = 1;
    info_window_update();
    EXPECT_EQ(w.open, 0);
    EXPECT_EQ(w.close_request, 0);
    EXPECT_FALSE(info_window_touch_inside());
    for (int i = 0; i < 20 && w.window_step != 0; ++i) info_window_update();
    EXPECT_EQ(w.window_step, 0);
    info_window_update();  // the request made while it was open opens it now
    EXPECT_EQ(w.open, 1);
}

}  // namespace
