// The tutorial's help panel on a small page table without art (button timing, "next", the
// page sound, close) and the camera shot's slot and target.
#include "attract/tutorial_help.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/task.h"
#include "core/frametiming.h"
#include "render/camera/camera.h"

namespace {

const char* const kLines[2] = {"one", "two"};
// Global because the panel reads the table through the pointer set in SetUp; TearDown takes that
// pointer away again. Entry 3 is never filled in.
TutorialHelpPage g_pages[4];
bool g_next = false;

class HelpPanel : public ::testing::Test {
protected:
    TutorialHelpPanel p;
    void SetUp() override {
        frame_step_scale = 1;
        nominal_fps = 60;
        task_system_init();
        g_pages[0] = TutorialHelpPage{"T", kLines, 2, "A01", 0, {}, 0, HELP_PAGE_BUTTON_IN | HELP_PAGE_OUT, 1};
        g_pages[1] = TutorialHelpPage{};  // no flags: never finished by itself
        g_pages[2] = TutorialHelpPage{nullptr, nullptr, 0, nullptr, 0, {}, 0, HELP_PAGE_BUTTON_STAYS, -1};
        tutorial_help_set_pages(g_pages, 4);
        g_next = false;
        help_panel_init(&p);
        // Reads g_next at each call, so a test can press or release "next" between frames.
        p.next_pressed = [] { return g_next; };
    }
    void TearDown() override {
        help_panel_free(&p);
        tutorial_help_set_pages(nullptr, 0);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) help_panel_update(&p);
    }
};

// At 60 fps and a step scale of 1 an update is one frame, so the button's first second lasts about
// 60 updates.
TEST_F(HelpPanel, NextCountsOnlyOnceTheButtonLoopsThenThePageFinishes) {
    help_panel_open(&p, 0);
    frames(1);
    EXPECT_TRUE(p.region_enabled);
    EXPECT_EQ(p.sub[1], 1);
    g_next = true;  // within the first second: no effect
    frames(30);
    EXPECT_EQ(p.sub[1], 1);
    EXPECT_FALSE(p.finished);
    EXPECT_EQ(p.cues, 0);  // the page sound waits 40 frames
    frames(12);
    EXPECT_EQ(p.cues, 1);
    // Past the second the button loops and "next" is taken.
    int n = 0;
    while (!p.finished && n < 60) frames(1), ++n;
    // 43 updates have run before the loop, so at most 20 more puts the finish no later than update
    // 63, just after the second is over. The loop's own limit of 60 only keeps a page that never
    // finishes from hanging the test.
    EXPECT_TRUE(p.finished);
    EXPECT_LE(n, 20);
    EXPECT_EQ(p.cues, 2);
}

TEST_F(HelpPanel, APageWithoutFlagsNeverFinishesByItself) {
    help_panel_open(&p, 1);
    // "Next" is held for all 600 frames, ten seconds, and still must not finish the page.
    g_next = true;
    frames(600);
    EXPECT_FALSE(p.finished);
    EXPECT_EQ(p.cues, 0);
}

TEST_F(HelpPanel, ShowPageNeedsAnActivePanelAndCloseStopsIt) {
    EXPECT_FALSE(help_panel_show_page(&p, 2));
    help_panel_open(&p, 2);
    EXPECT_TRUE(help_panel_show_page(&p, 2));
    EXPECT_TRUE(p.sound_pending);
    // A page shown on an open panel has its sound due at once, without the 40-frame wait seen
    // after opening page 0.
    EXPECT_EQ(p.sound_delay, 0);
    help_panel_close(&p);
    // Closing turns the touch region off immediately, but the state reaches 0 only with the next
    // update, hence the frame before the idle check.
    EXPECT_FALSE(p.region_enabled);
    frames(1);
    EXPECT_EQ(p.state, 0);
    EXPECT_TRUE(help_panel_is_idle(&p));
}

TEST(HelpPanelRules, LayoutByPageAndPagesOutsideTheTable) {
    EXPECT_EQ(help_panel_layout(0), 0x50001u);
    EXPECT_EQ(help_panel_layout(145), 0x50001u);
    EXPECT_EQ(help_panel_layout(146), 0x50004u);
    EXPECT_EQ(tutorial_help_page(-1).comp, nullptr);
    EXPECT_EQ(tutorial_help_page(250).flags, 0);
}

TEST(CameraShot, TakesOneSlotLooksAtTheTargetAndReleasesIt) {
    TutorialCameraShot s;
    EXPECT_EQ(s.slot, -1);
    // 60 degrees in radians, the field of view before a shot sets its own.
    EXPECT_FLOAT_EQ(s.start_fov, 1.0471976f);
    const float eye[3] = {10, 5, 20}, ahead[3] = {10, 5, 0};
    camera_shot_start(ahead, &s, eye, 0.5f, 30, 60);
    ASSERT_GE(s.slot, 0);
    EXPECT_TRUE(camera_table.slots[s.slot].in_use);
    // The two durations add up: 30 + 60 frames.
    EXPECT_FLOAT_EQ(s.total, 90);
    EXPECT_FLOAT_EQ(s.remaining, 90);
    EXPECT_FLOAT_EQ(s.target_fov, 0.5f);
    // The eye position sits in the fourth column of a row-major matrix, at 3, 7 and 11.
    EXPECT_FLOAT_EQ(s.target[3], 10);
    EXPECT_FLOAT_EQ(s.target[7], 5);
    EXPECT_FLOAT_EQ(s.target[11], 20);
    // Looking down -z: the matrix keeps the axes.
    EXPECT_NEAR(s.target[0], 1, 1e-5);
    EXPECT_NEAR(s.target[10], 1, 1e-5);
    // Kept aside because the release sets s.slot to -1, and the table entry is checked after that.
    const int slot = s.slot;
    camera_shot_start(eye, &s, ahead, 0.9f, 1, 1);  // a held shot is not restarted
    EXPECT_EQ(s.slot, slot);
    EXPECT_FLOAT_EQ(s.target_fov, 0.5f);
    camera_shot_release(&s);
    EXPECT_EQ(s.slot, -1);
    EXPECT_FALSE(camera_table.slots[slot].in_use);
    // Releasing with no slot held must do nothing; -1 would otherwise index outside the table.
    camera_shot_release(&s);
}

}  // namespace
