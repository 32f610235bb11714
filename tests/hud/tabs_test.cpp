// The touch panel's tabs and option window: the ranking's time-out, the chat tab's filter,
// options against chat, the pointer speed's repeat and ends, the settings stored at once;
// and one touch from the emulated controller through the device, the touch task and the
// demo layout's region that changes the tab (end to end).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "base/task.h"
#include "card/pdata.h"
#include "core/gameflow.h"
#include "hud/banner.h"
#include "hud/popup.h"
#include "support/test_pilot.h"
#include "hud/battle_hud.h"
#include "hud/feed_art.h"
#include "core/frame_clock.h"
#include "hud/overlay_env.h"
#include "hud/tabs.h"
#include "ui2d/touch_panel.h"
#include "ui2d/touch_panel_emu.h"
#include "ui2d/tpcalib.h"
#include "ui2d/touch.h"
#include "widget_art.h"
#include "ui2d/ui2d_imports.h"
#include "support/layout_art.h"

namespace {

uint32_t g_usec = 0;
uint32_t virtual_usec() { return g_usec; }

class Tabs : public ::testing::Test {
protected:
    void SetUp() override {
        frame_clock_set_source(virtual_usec);
        frame_clock_reset();
        task_system_init();
        popup_task_open();
        touch_region_task_open();
        hud_set_cue_sink([this](int32_t cue, uint32_t) { cues.push_back(cue); });
        ui2d_use_root();
        aet_banks_reset();
        ui2d_write_rom("rom/2d/aet_common.bin",
                       aet_write(feed_art_layout_bank(overlay_art_layout_bank(map_art_layout_bank(aet_demo_scenes())))));
        ASSERT_TRUE(aet_load_bank(2));
        std::memset(static_cast<void*>(&w), 0, sizeof w);
        w.mouse_speed = 50;
        w.rule.battle_kind = kind;
    }
    void start() {
        w.rule.battle_kind = kind;
        hud_tabs_init(&w);
        hud_options_init(&w);
    }
    void TearDown() override {
        hud_solo_quit_exit(&w);
        game_flow().play_type = 0;
        hud_options_exit(&w);
        hud_tabs_exit(&w);
        close_all_tasks();
        TestTouchPanel::detach();
        tpdev_set_port(nullptr);
        hud_set_cue_sink(nullptr);
        aet_banks_reset();
        frame_clock_set_source(nullptr);
    }
    void update() {
        hud_tabs_update(&w);
        hud_rank_window_update(&w);
        hud_options_update(&w);
    }
    // A touch that was held inside the region and let go in this frame.
    void tap(TouchRegion* r) {
        ASSERT_NE(r, nullptr);
        r->prev_state = TOUCH_HELD_INSIDE;
        r->state = TOUCH_RELEASED;
        update();
        r->prev_state = r->state = 0;
    }
    TouchControllerEmu emu{5};  // outlives the device task, closed in TearDown
    TestPilot pilot;  // the player whose settings the options store
    BattleHudWork w{};
    int kind = 0;
    std::vector<int32_t> cues;
};

TEST_F(Tabs, RankingByTouchClosesAfterTenSecondsByRequestStays) {
    start();
    tap(hud_tabs().tab_regions[0]);
    EXPECT_EQ(hud_tabs().rank_open, 1);
    EXPECT_EQ(hud_tabs().rank_shown, 1);
    ASSERT_FALSE(cues.empty());
    EXPECT_EQ(cues.back(), 65742);
    for (int i = 0; i < 598; ++i) update();
    EXPECT_EQ(hud_tabs().rank_open, 1);
    for (int i = 0; i < 3; ++i) update();
    EXPECT_EQ(hud_tabs().rank_open, 0);
    EXPECT_EQ(cues.back(), 65765);
    hud_tabs().rank_request = 1;  // another part opens it: no time-out
    for (int i = 0; i < 1200; ++i) update();
    EXPECT_EQ(hud_tabs().rank_open, 1);
    hud_tabs().rank_request = -1;
    update();
    EXPECT_EQ(hud_tabs().rank_open, 0);
}

TEST_F(Tabs, ChatTabGreyedInFreeForAllAndOptionsGiveWayToChat) {
    kind = 5;
    start();
    tap(hud_tabs().tab_regions[1]);
    EXPECT_EQ(hud_tabs().chat_open, 0);
    EXPECT_TRUE(aet_obj_is_active(&hud_tabs().tab_slots[5]));  // the chat filter
    hud_tabs_exit(&w);
    hud_options_exit(&w);
    kind = 0;
    start();
    tap(hud_tabs().tab_regions[2]);
    update();
    EXPECT_EQ(hud_tabs().options_open, 1);
    EXPECT_EQ(hud_tabs().options_visible, 1);
    tap(hud_tabs().tab_regions[1]);
    EXPECT_EQ(hud_tabs().chat_open, 1);
    EXPECT_EQ(hud_tabs().options_open, 0);
    update();
    EXPECT_EQ(hud_tabs().options_visible, 0);
}

TEST_F(Tabs, PointerSpeedRepeatsFasterAndStopsAtItsEnds) {
    start();
    tap(hud_tabs().tab_regions[2]);
    update();
    ASSERT_EQ(hud_tabs().options_visible, 1);
    TouchRegion* plus = hud_tabs().option_regions[2];
    ASSERT_NE(plus, nullptr);
    std::vector<int> steps;
    int last = w.mouse_speed;
    for (int f = 0; f < 80; ++f) {
        plus->state = TOUCH_HELD_INSIDE;
        update();
        if (w.mouse_speed != last) steps.push_back(f);
        last = w.mouse_speed;
    }
    // The press, then after 30, 18, 10 and 6 frames, then every 3.
    ASSERT_GE(steps.size(), 7u);
    EXPECT_EQ(steps[0], 0);
    const int gaps[] = {30, 18, 10, 6, 3, 3};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(steps[size_t(i) + 1] - steps[size_t(i)], gaps[i]) << i;
    EXPECT_EQ(pilot.pd.custom.b[kCustomSettingOffset], uint8_t(w.mouse_speed));  // stored at once
    plus->state = 0;
    update();
    w.mouse_speed = 70;
    plus->state = TOUCH_HELD_INSIDE;
    update();
    EXPECT_EQ(w.mouse_speed, 70);
    plus->state = 0;
    update();
    // Reverse is stored at once, the battle window only at the HUD's exit.
    tap(hud_tabs().option_regions[4]);
    EXPECT_TRUE(w.flags & HUD_REVERSE);
    EXPECT_EQ(pilot.pd.custom.b[kCustomSettingOffset + 2] & 1, 1);
    tap(hud_tabs().option_regions[0]);
    EXPECT_TRUE(w.flags & HUD_BATTLE_WINDOW);
    EXPECT_EQ(pilot.pd.custom.b[kCustomSettingOffset + 2] & 2, 0);
}

// End to end: the emulated controller reports a touch over "t_chat"; the device task turns
// it into screen coordinates, the touch task into the region's states, and the tab opens.
// The emulated controller on the device task, the touch task and the tabs stepped per frame;
// touch_at(x, y) presses and lets go at the raw point whose calibrated position is (x, y)
// on the panel's 1024 x 600.
class TabsByTouch : public Tabs {
protected:
    void open_device() {
        TPCalibrationData d;
        tpc_default_data(&d);
        tpc_set_live(&d);
        tpdev_set_port(&emu);
        tpdev_task_open();
        ui2d_imports().touch_state = tpdev_device_state;
        start();
        for (int i = 0; i < 3000 && !tpdev_is_ready(); ++i) frame();
        ASSERT_TRUE(tpdev_is_ready());
        // The device took the test target's size as its screen; the panel's own is 1024 x 600.
        tpc_set_screen_size(1024, 600);
        tpc_update_screen_max();
    }
    void frame() {
        g_usec += 16667;
        frame_clock_step();
        task_frame(0);
        update();
        if (hud_banner_work().solo_enabled) hud_solo_quit_update(&w);
    }
    // Pressed (a few frames), then let go.
    void press_at(float sx, float sy, bool down) {
        int best[2] = {0, 0};
        float best_d = 1e9f;
        for (int x = 0; x < 4096; x += 8)
            for (int y = 0; y < 4096; y += 8) {
                float raw[2] = {float(4095 - x), float(4095 - y)}, screen[2];
                tpc_raw_to_screen(screen, raw);
                const float dd = std::hypot(screen[0] - sx, screen[1] - sy);
                if (dd < best_d) best_d = dd, best[0] = x, best[1] = y;
            }
        ASSERT_LT(best_d, 20.0f);
        emu.report(down, best[0], best[1]);
        for (int i = 0; i < 5; ++i) frame();
    }
};

TEST_F(TabsByTouch, TouchFromTheEmulatedControllerOpensTheChatTab) {
    open_device();
    // The middle of "t_chat" (146..272, 530..590).
    EXPECT_EQ(hud_tabs().chat_open, 0);
    press_at(209, 560, true);
    TouchState s{};
    ASSERT_TRUE(tpdev_get_state(&s));
    EXPECT_NEAR(s.screen[0], 209.0f, 20.0f);
    EXPECT_EQ(hud_tabs().chat_open, 0);  // a press alone does not switch
    press_at(209, 560, false);
    EXPECT_EQ(hud_tabs().chat_open, 1);
    EXPECT_EQ(hud_tabs().rank_open, 0);
    EXPECT_EQ(hud_tabs().options_open, 0);
}

// In a solo battle the quit button shows after a minute; a touch on its plate (the demo
// layout's "t_solo") opens the quit dialog.
TEST_F(TabsByTouch, TouchOnTheQuitButtonOpensTheQuitDialog) {
    game_flow().play_type = 3;
    w.phase = PHASE_RUNNING;
    w.step_ms = 60000;
    hud_solo_quit_init(&w);
    ASSERT_NE(hud_banner_work().solo_region, nullptr) << "no \"t_solo\" in the quit button's layout";
    open_device();
    ASSERT_TRUE(hud_solo_quit_button_shown());
    ASSERT_EQ(hud_solo_quit_popup(), nullptr);
    press_at(37, 333, true);
    press_at(37, 333, false);
    ASSERT_NE(hud_solo_quit_popup(), nullptr) << "a touch on the button's plate";
    EXPECT_EQ(hud_solo_quit_popup()->options, 0x1206u);
    EXPECT_EQ(hud_tabs().chat_open, 0);
}

}  // namespace
