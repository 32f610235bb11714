// The information overlay: its share of the cabinet output word, coin acceptance, the
// colour lamp patterns, the GP warning loop, the credit text and the volume buttons.
#include "hud/overlay_info.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/task.h"
#include "core/frametiming.h"
#include "hud/overlay_env.h"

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

}  // namespace
