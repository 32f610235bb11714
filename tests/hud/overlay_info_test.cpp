// The information overlay: its share of the cabinet output word, coin acceptance, the
// colour lamp patterns, the GP warning loop, the credit text and the volume buttons.
#include "hud/overlay_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/task.h"
#include "core/frametiming.h"
#include "hud/overlay_env.h"
#include "widget_art.h"

namespace {

class Overlay : public ::testing::Test {
protected:
    void SetUp() override {
        frame_step_scale = 1;
        task_system_init();
        hud_set_cue_sink([this](int32_t cue, uint32_t flags) { cues.push_back({cue, flags}); });
        OverlayLinks l;
        l.system_mode = [this] { return mode; };
        l.credits = [this] { return credits; };
        l.credit_max = [] { return 9; };
        l.coins = [this] { return coins; };
        l.coins_per_credit = [this] { return per_credit; };
        l.game_points = [this] { return points; };
        l.volume_allowed = [] { return true; };
        l.stored_volume = [] { return 69; };
        l.board_led = [this](uint32_t cmd) { leds.push_back(cmd); return 0; };
        l.output_word = [this]() -> uint32_t& { return word; };
        l.apply_volume = [this](float level) { applied = level; };
        info_overlay_set_links(l);
        info_overlay_init();
    }
    void TearDown() override {
        info_overlay_close();
        info_overlay_links_reset();
        hud_set_cue_sink(nullptr);
    }
    struct Cue {
        int32_t cue;
        uint32_t flags;
    };
    std::vector<Cue> cues;
    std::vector<uint32_t> leds;
    uint32_t word = 0x40;  // the card task's lock bit
    int mode = 3, credits = 0, coins = 0, per_credit = 1, points = -1;
    float applied = -1;
};

TEST_F(Overlay, OutputWordKeepsOtherOwnersBits) {
    info_overlay_update();
    EXPECT_EQ(word & 0x80, 0x80u);   // coins accepted
    EXPECT_EQ(word & 0x40, 0x40u);   // the card lock stays
    EXPECT_EQ(word & 0x20, 0x20u);   // the grip lamp held green
    credits = 9;                     // the cabinet's maximum
    info_overlay_update();
    EXPECT_EQ(word & 0x80, 0u);
    EXPECT_EQ(word & 0x40, 0x40u);
    mode = 13;                       // test mode: every overlay bit off
    info_overlay_update();
    EXPECT_EQ(word, 0x40u);
    info_overlay_close();
    EXPECT_EQ(word, 0x40u);
}

TEST_F(Overlay, ColourLampPatternsAndExtension) {
    // Pattern 14 on the right cabinet lamp: green (2) then green+blue (3), 30 frames each.
    EXPECT_EQ(info_lamp_request(-1, 14, 2, 120), 1);
    info_overlay_update();
    EXPECT_EQ(word & 0x3800, uint32_t(INFO_OUT_RIGHT_GREEN));
    for (int f = 0; f < 30; ++f) info_overlay_update();
    EXPECT_EQ(word & 0x3800, uint32_t(INFO_OUT_RIGHT_GREEN | INFO_OUT_RIGHT_BLUE));
    // A higher channel (pattern 2, channel 0) wins while it runs; red then green.
    EXPECT_EQ(info_lamp_request(-1, 2, 3, 10), 2);
    info_overlay_update();
    EXPECT_EQ(word & 0x3800, uint32_t(INFO_OUT_RIGHT_RED));
    EXPECT_EQ(word & 0x700, uint32_t(INFO_OUT_LEFT_RED));
    // A request on a running channel extends it from now.
    for (int f = 0; f < 5; ++f) info_overlay_update();
    info_lamp_request(-1, 2, 1, 20);
    for (int f = 0; f < 19; ++f) info_overlay_update();
    EXPECT_NE(word & 0x700, 0u);
    for (int f = 0; f < 3; ++f) info_overlay_update();
    EXPECT_EQ(word & 0x700, 0u);
    // Clamped inputs.
    EXPECT_EQ(info_lamp_request(12, 40, 7, 5), 3);
}

TEST_F(Overlay, GpWarningLoopsOnlyAtThirtyOrBelow) {
    mode = 8;
    points = 31;
    info_overlay_update();
    EXPECT_FALSE(info_overlay_gp_warning());
    points = 30;
    info_overlay_update();
    info_overlay_update();
    EXPECT_TRUE(info_overlay_gp_warning());
    points = 31;
    info_overlay_update();
    EXPECT_FALSE(info_overlay_gp_warning());
    int starts = 0, stops = 0;
    for (const Cue& c : cues) {
        if (c.cue != INFO_GP_WARNING_CUE) continue;
        starts += (c.flags & HUD_CUE_LOOP) != 0;
        stops += (c.flags & HUD_CUE_STOP) != 0;
    }
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(stops, 1);
}

TEST_F(Overlay, CreditText) {
    mode = 8;
    credits = 3;
    info_overlay_update();
    EXPECT_STREQ(info_overlay_credit_text(), "3");
    per_credit = 2;
    coins = 1;
    info_overlay_update();
    EXPECT_STREQ(info_overlay_credit_text(), "3 1:2");
}

TEST_F(Overlay, VolumeButtonsRepeatFasterButNotTooFast) {
    ASSERT_TRUE(info_volume_open());
    EXPECT_EQ(info_volume_get(), 69);
    std::vector<int> steps;
    int last = info_volume_get();
    volume_set(0);
    last = 0;
    for (int f = 0; f < 600; ++f) {
        info_volume_buttons(true, false);
        if (info_volume_get() != last) {
            steps.push_back(f);
            last = info_volume_get();
        }
    }
    EXPECT_EQ(info_volume_get(), 70);  // never above 70
    ASSERT_GE(steps.size(), 5u);
    EXPECT_EQ(steps[0], 0);
    EXPECT_EQ(steps[1], 30);           // the first repeat after half a second
    for (size_t i = 2; i < steps.size(); ++i) {
        EXPECT_LE(steps[i] - steps[i - 1], steps[i - 1] - steps[i - 2]);
        EXPECT_GE(steps[i] - steps[i - 1], 3);  // at most once per 0.05 second
    }
    EXPECT_NEAR(applied, 0.70f, 1e-6);
}

// The panels over the demo layouts (layout bank 2).
class OverlayPanels : public Overlay {
protected:
    void SetUp() override {
        widget_art_load();
        Overlay::SetUp();
        OverlayLinks l = links();
        info_overlay_set_links(l);
    }
    void TearDown() override {
        Overlay::TearDown();
        aet_banks_reset();
    }
    OverlayLinks links() {
        OverlayLinks l;
        l.system_mode = [this] { return mode; };
        l.credits = [this] { return credits; };
        l.credit_max = [] { return 9; };
        l.game_points = [this] { return points; };
        l.board_led = [](uint32_t) { return 0; };
        l.output_word = [this]() -> uint32_t& { return word; };
        l.purchase_allowed = [this] { return allowed; };
        l.gp_purchasable = [this] { return purchasable; };
        l.credit_state = [this] { return credit_state; };
        l.gp_press = [this] { ++presses; };
        l.meter_value = [this]() -> float& { return meter; };
        l.meter_pending = [this]() -> float& { return pending; };
        l.meter_max = [] { return 100; };
        l.ticker_text = [this] { return ticker; };
        l.grip_buttons = [this] { return grip; };
        l.stick_buttons = [this] { return stick; };
        l.download_page_toggle = [this] { ++toggles; };
        l.net_linked = [this] { return linked; };
        l.net_battle_possible = [this] { return linked; };
        l.title_link_level = [this] { return level; };
        l.volume_allowed = [] { return true; };
        return l;
    }
    void run(int frames) {
        for (int i = 0; i < frames; ++i) info_overlay_update();
    }
    bool allowed = true, purchasable = true, linked = false;
    int credit_state = 2, presses = 0, toggles = 0, level = 0;
    float meter = 0, pending = 0;
    std::string ticker;
    uint32_t grip = 0, stick = 0;
};

TEST_F(OverlayPanels, CreditSlotsFollowThePurchaseState) {
    enum { STOP = 1 << 1, ADD_STOP = 1 << 6, BASE_BLACK = 1 << 10, BUTTON = 1 << 11, BUTTON_BLACK = 1 << 13 };
    struct Case {
        bool allowed, purchasable;
        uint32_t on, off;
    } cases[] = {
        {true, true, BUTTON, STOP | ADD_STOP | BASE_BLACK | BUTTON_BLACK},
        {true, false, BUTTON_BLACK, ADD_STOP | BASE_BLACK},  // "button_off" plays once and holds
        {false, true, ADD_STOP | BASE_BLACK | BUTTON_BLACK | STOP, 0},
    };
    mode = 8;
    points = 500;
    for (const Case& c : cases) {
        allowed = c.allowed;
        purchasable = c.purchasable;
        run(70);  // "stop" has played out
        const uint32_t slots = info_overlay_credit_slots();
        EXPECT_EQ(slots & c.on, c.on) << std::hex << slots;
        EXPECT_EQ(slots & c.off, 0u) << std::hex << slots;
    }
    mode = 3;  // outside the game-point screens the panel goes
    run(1);
    EXPECT_EQ(info_overlay_credit_slots(), 0u);
}

TEST_F(OverlayPanels, GpPressChecksLimitAndCredit) {
    enum { LIMIT = 1 << 4, NO_CREDIT = 1 << 5 };
    struct Case {
        int points, credit_state;
        uint32_t slot;
        int presses;
    } cases[] = {{3000, 2, LIMIT, 0}, {500, 1, NO_CREDIT, 0}, {500, 2, 0, 1}};
    mode = 8;
    for (const Case& c : cases) {
        info_overlay_init();
        points = c.points;
        credit_state = c.credit_state;
        presses = 0;
        run(2);
        info_overlay_press(1);
        run(1);
        EXPECT_EQ(info_overlay_credit_slots() & (LIMIT | NO_CREDIT), c.slot) << c.points;
        EXPECT_EQ(presses, c.presses);
    }
    allowed = false;  // purchases closed: a press does nothing
    run(1);
    info_overlay_press(1);
    EXPECT_EQ(presses, 1);
}

TEST_F(OverlayPanels, MeterAddsThePendingAmountAtFrameFifty) {
    mode = 8;
    info_meter_show(true);
    meter = 7;
    pending = 150;
    run(1);
    EXPECT_STREQ(info_overlay_meter_digits(), "  7");
    EXPECT_EQ(info_overlay_meter_slots() & 8, 0u);  // no filter above 0
    info_meter_set_caution(1);
    run(1);
    EXPECT_NE(info_overlay_meter_slots() & 4, 0u);  // caution at 0 < m <= 10
    ASSERT_TRUE(info_meter_request_up());
    int frames = 0;
    cues.clear();
    while (meter == 7 && frames < 100) {
        run(1);
        ++frames;
    }
    EXPECT_NEAR(frames, 51, 2);
    EXPECT_EQ(meter, 100.0f);  // capped at the maximum
    EXPECT_EQ(pending, 0.0f);
    ASSERT_FALSE(cues.empty());
    EXPECT_EQ(cues.back().cue, INFO_METER_UP_CUE);
    EXPECT_FALSE(info_meter_request_up());  // full
    run(1);
    EXPECT_STREQ(info_overlay_meter_digits(), "100");
}

TEST_F(OverlayPanels, TickerReplacesItsTextAndScrollsAcross) {
    ticker = "ab\ncd";
    run(1);
    EXPECT_EQ(info_overlay_ticker(), "abcd");
    const float x0 = info_overlay_ticker_x();
    run(10);
    EXPECT_LT(info_overlay_ticker_x(), x0);
    int frames = 0;
    while (info_overlay_ticker_x() < x0 - 1 && frames < 2000) {
        run(1);
        ++frames;
    }
    EXPECT_LT(frames, 2000);  // it restarts once it has passed
    ticker = "next";
    run(1);
    EXPECT_EQ(info_overlay_ticker(), "next");
}

TEST_F(OverlayPanels, DebugLinesAndTheDownloadPageToggle) {
    mode = 3;
    grip = 0x400;          // C
    stick = 0x200 | 0x400; // DASH, ACTION
    run(179);
    EXPECT_FALSE(info_overlay_debug_lines());
    run(1);
    EXPECT_TRUE(info_overlay_debug_lines());
    grip |= 0x200;         // B as well, for two seconds
    run(119);
    EXPECT_EQ(toggles, 0);
    run(5);
    EXPECT_EQ(toggles, 1);  // once per hold
    grip = 0x400;
    stick |= 0x100;         // JUMP breaks the combination: the lines stay three seconds
    run(179);
    EXPECT_TRUE(info_overlay_debug_lines());
    run(2);
    EXPECT_FALSE(info_overlay_debug_lines());
}

TEST_F(OverlayPanels, StatusIconsAndVolumeText) {
    run(1);
    EXPECT_EQ(info_overlay_status_icon(0), 0x200D8u);
    EXPECT_EQ(info_overlay_status_icon(1), 0x200D6u);
    EXPECT_EQ(info_overlay_status_icon(2), 0x200D4u);
    linked = true;
    level = 2;
    run(1);
    EXPECT_EQ(info_overlay_status_icon(0), 0x200DBu);
    EXPECT_EQ(info_overlay_status_icon(1), 0x200D7u);
    EXPECT_EQ(info_overlay_status_icon(2), 0x200D5u);
    ASSERT_TRUE(info_volume_open());
    volume_set(0);
    run(1);
    EXPECT_STREQ(info_overlay_volume_text(), "OFF");
    volume_set(7);
    run(1);
    EXPECT_STREQ(info_overlay_volume_text(), "007");
    EXPECT_TRUE(info_volume_is_open());
    run(300);  // five seconds without a touch
    EXPECT_FALSE(info_volume_is_open());
}

}  // namespace
