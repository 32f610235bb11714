// The information overlay: its share of the cabinet output word, coin acceptance, the
// colour lamp patterns, the GP warning loop, the credit text and the volume buttons.
#include "hud/overlay_info.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/task.h"
#include "card/opsetting.h"
#include "core/frametiming.h"
#include "modes/sysmode.h"
#include "support/test_card.h"
#include "fakes/tmp_root.h"
#include "hud/battle_hud.h"
#include "hud/hud_imports.h"
#include "hud/overlay_env.h"
#include "input/input.h"
#include "ui2d/touch_panel.h"
#include "kulib/credit.h"
#include "kulib/kulib.h"
#include "kulib/sysdata.h"
#include "platform/board.h"
#include "sound/sound.h"
#include "support/scoped_imports.h"
#include "widget_art.h"

namespace {

// The overlay over the real cabinet: the credit module behind the emulated coin mech, the
// operator settings, the card's player data, the system mode and the cabinet output word.
class Overlay : public ::testing::Test {
protected:
    void SetUp() override {
        frame_step_scale = 1;
        task_system_init();
        hud_set_cue_sink([this](int32_t cue, uint32_t flags) { cues.push_back({cue, flags}); });
        ku_test_reset_all();
        ASSERT_EQ(kuEepromInit(), KU_OK);
        ASSERT_EQ(kuSramInit(), KU_OK);
        open_credit(1);
        saved_flags = operator_settings().flags;
        operator_settings().flags |= 0x4;  // volume control allowed
        saved_mode = sysmode_state().mode;
        sysmode_state().mode = 3;
        cabinet_output_word() = 0x40;  // the card task's lock bit
        info_overlay_init();
    }
    void TearDown() override {
        info_overlay_close();
        hud_set_cue_sink(nullptr);
        operator_settings().flags = saved_flags;
        sysmode_state().mode = saved_mode;
        cabinet_output_word() = 0;
        ku_test_reset_all();
    }
    // The credit setting: coins per credit, the game-point entry costs one credit.
    void open_credit(uint8_t coins_per_credit) {
        ku_credit_exit();
        KuSysCredit cr;
        ku_sysdata_default_credit(&cr);
        const uint8_t bytes[9] = {1, 1, 0, coins_per_credit, 1, 2, 3, 5, 1};
        std::memcpy(cr.bytes, bytes, 9);
        ASSERT_EQ(ku_sysdata_write(ku_sysdata_handle(KU_SYSDATA_CREDIT), &cr), KU_OK);
        ku_sysdata_default_backup(&bk);
        board_jvs_clear();
        ASSERT_EQ(kuCreditInit(&bk.credit, bk.bookkeeping, bk.counters, kCreditLimit, 9, 1), KU_OK);
    }
    void coins(int n) {
        for (int i = 0; i < n; ++i) {
            board_coin_insert(0);
            ku_credit_poll();
        }
    }
    void set_mode(int m) { sysmode_state().mode = m; }
    void set_points(int p) {
        card.loaded = p >= 0;
        card.pd.game_points = float(p);
    }
    uint32_t word() const { return cabinet_output_word(); }
    struct Cue {
        int32_t cue;
        uint32_t flags;
    };
    static constexpr int kCreditLimit = 9;
    TmpRoot root;
    KuSysBackup bk{};
    TestCard card;
    uint32_t saved_flags = 0;
    int saved_mode = 0;
    std::vector<Cue> cues;
};

TEST_F(Overlay, OutputWordKeepsOtherOwnersBits) {
    info_overlay_update();
    EXPECT_EQ(word() & 0x80, 0x80u);   // coins accepted
    EXPECT_EQ(word() & 0x40, 0x40u);   // the card lock stays
    EXPECT_EQ(word() & 0x20, 0x20u);   // the grip lamp held green
    coins(kCreditLimit);               // the cabinet's maximum
    info_overlay_update();
    EXPECT_EQ(word() & 0x80, 0u);
    EXPECT_EQ(word() & 0x40, 0x40u);
    set_mode(13);                      // test mode: every overlay bit off
    info_overlay_update();
    EXPECT_EQ(word(), 0x40u);
    info_overlay_close();
    EXPECT_EQ(word(), 0x40u);
}

TEST_F(Overlay, ColourLampPatternsAndExtension) {
    // Pattern 14 on the right cabinet lamp: green (2) then green+blue (3), 30 frames each.
    EXPECT_EQ(info_lamp_request(-1, 14, 2, 120), 1);
    info_overlay_update();
    EXPECT_EQ(word() & 0x3800, uint32_t(INFO_OUT_RIGHT_GREEN));
    for (int f = 0; f < 30; ++f) info_overlay_update();
    EXPECT_EQ(word() & 0x3800, uint32_t(INFO_OUT_RIGHT_GREEN | INFO_OUT_RIGHT_BLUE));
    // A higher channel (pattern 2, channel 0) wins while it runs; red then green.
    EXPECT_EQ(info_lamp_request(-1, 2, 3, 10), 2);
    info_overlay_update();
    EXPECT_EQ(word() & 0x3800, uint32_t(INFO_OUT_RIGHT_RED));
    EXPECT_EQ(word() & 0x700, uint32_t(INFO_OUT_LEFT_RED));
    // A request on a running channel extends it from now.
    for (int f = 0; f < 5; ++f) info_overlay_update();
    info_lamp_request(-1, 2, 1, 20);
    for (int f = 0; f < 19; ++f) info_overlay_update();
    EXPECT_NE(word() & 0x700, 0u);
    for (int f = 0; f < 3; ++f) info_overlay_update();
    EXPECT_EQ(word() & 0x700, 0u);
    // Clamped inputs.
    EXPECT_EQ(info_lamp_request(12, 40, 7, 5), 3);
}

// Board lamp 1 blinks its pattern while nobody has touched the panel for more than a second,
// and stays dark while a touch is recent. (It never blinked: the idle count was always 0.)
TEST_F(Overlay, TheTouchLampBlinksWhileThePanelLiesUntouched) {
    input_init();
    tpdev_task_open();
    TouchPanelWork* t = tpdev_work();
    ASSERT_NE(t, nullptr);
    const struct {
        int idle_frames;
        bool blinks;
    } rows[] = {{0, false}, {60, false}, {61, true}, {600, true}};
    for (const auto& r : rows) {
        int lit = 0;
        for (int f = 0; f < 120; ++f) {
            t->release_frames = r.idle_frames;
            info_overlay_update();
            lit += (board_led_state() & 1u) ? 1 : 0;
        }
        if (r.blinks) {
            EXPECT_GT(lit, 0) << r.idle_frames;
            EXPECT_LT(lit, 120) << r.idle_frames;
        } else {
            EXPECT_EQ(lit, 0) << r.idle_frames;
        }
    }
    close_all_tasks();
    input_exit();
}

TEST_F(Overlay, GpWarningLoopsOnlyAtThirtyOrBelow) {
    set_mode(8);
    set_points(31);
    info_overlay_update();
    EXPECT_FALSE(info_overlay_gp_warning());
    set_points(30);
    info_overlay_update();
    info_overlay_update();
    EXPECT_TRUE(info_overlay_gp_warning());
    set_points(31);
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
    set_mode(8);
    coins(3);
    info_overlay_update();
    EXPECT_STREQ(info_overlay_credit_text(), "3");
    open_credit(2);  // two coins a credit: 3 credits and one coin towards the fourth
    coins(7);
    info_overlay_update();
    EXPECT_STREQ(info_overlay_credit_text(), "3 1:2");
}

TEST_F(Overlay, VolumeButtonsRepeatFasterButNotTooFast) {
    card.loaded = true;
    card.pd.custom.b[kCustomSettingOffset + 1] = 69;  // the player's stored volume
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
    EXPECT_NEAR(snd_second_pair_level(), 0.35f, 1e-6) << "the master level 0.70 halved into the second pair";
}

// The panels over the demo layouts (layout bank 2).
class OverlayPanels : public Overlay {
protected:
    void SetUp() override {
        widget_art_load();
        Overlay::SetUp();
        imports->news_text = [] { return g_news; };
        imports->title_link_level = [] { return g_level; };
        imports->net_linked = [] { return g_linked; };
        imports->net_battle_possible = [] { return g_linked; };
        g_news = nullptr;
        g_level = 0;
        g_linked = false;
    }
    void TearDown() override {
        Overlay::TearDown();
        aet_banks_reset();
    }
    void run(int frames) {
        for (int i = 0; i < frames; ++i) info_overlay_update();
    }
    void allow_purchase(bool on) {
        if (on) operator_settings().flags |= 0x8;
        else operator_settings().flags &= ~0x8u;
    }
    ScopedImports<HudImports> imports{hud_imports()};
    static inline const char* g_news = nullptr;
    static inline int g_level = 0;
    static inline bool g_linked = false;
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
    set_mode(8);
    set_points(500);
    for (const Case& c : cases) {
        allow_purchase(c.allowed);
        // The game-point entry costs a credit: a purchase is possible with one in hand.
        open_credit(1);
        if (c.purchasable) coins(1);
        run(70);  // "stop" has played out
        const uint32_t slots = info_overlay_credit_slots();
        EXPECT_EQ(slots & c.on, c.on) << std::hex << slots;
        EXPECT_EQ(slots & c.off, 0u) << std::hex << slots;
    }
    set_mode(3);  // outside the game-point screens the panel goes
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
    set_mode(8);
    allow_purchase(true);
    for (const Case& c : cases) {
        info_overlay_init();
        set_points(c.points);
        // Credit state 2: a credit covers the entry; 1: only a coin towards it.
        open_credit(2);
        coins(c.credit_state == 2 ? 2 : 1);
        run(2);
        info_overlay_press(1);
        run(1);
        EXPECT_EQ(info_overlay_credit_slots() & (LIMIT | NO_CREDIT), c.slot) << c.points;
        EXPECT_EQ(info_overlay_take_gp_press(), c.presses == 1);
        EXPECT_FALSE(info_overlay_take_gp_press()) << "a press is taken once";
    }
    allow_purchase(false);  // purchases closed: a press does nothing
    run(1);
    info_overlay_press(1);
    EXPECT_FALSE(info_overlay_take_gp_press());
}

TEST_F(OverlayPanels, MeterAddsThePendingAmountAtFrameFifty) {
    set_mode(8);
    info_meter_show(true);
    info_meter_set(7, 150, 100);
    run(1);
    EXPECT_STREQ(info_overlay_meter_digits(), "  7");
    EXPECT_EQ(info_overlay_meter_slots() & 8, 0u);  // no filter above 0
    info_meter_set_caution(1);
    run(1);
    EXPECT_NE(info_overlay_meter_slots() & 4, 0u);  // caution at 0 < m <= 10
    ASSERT_TRUE(info_meter_request_up());
    int frames = 0;
    cues.clear();
    while (info_meter_value() == 7 && frames < 100) {
        run(1);
        ++frames;
    }
    EXPECT_NEAR(frames, 51, 2);
    EXPECT_EQ(info_meter_value(), 100.0f);  // capped at the maximum
    EXPECT_EQ(info_meter_pending(), 0.0f);
    ASSERT_FALSE(cues.empty());
    EXPECT_EQ(cues.back().cue, INFO_METER_UP_CUE);
    EXPECT_FALSE(info_meter_request_up());  // full
    run(1);
    EXPECT_STREQ(info_overlay_meter_digits(), "100");
}

TEST_F(OverlayPanels, TickerReplacesItsTextAndScrollsAcross) {
    g_news = "ab\ncd";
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
    g_news = "next";
    run(1);
    EXPECT_EQ(info_overlay_ticker(), "next");
}

TEST_F(OverlayPanels, DebugLinesFromTheGripAndStickButtons) {
    set_mode(3);
    PadState& grip = input_right_pad();
    PadState& stick = input_left_pad();
    const PadState saved_grip = grip, saved_stick = stick;
    grip.held = 0x400;           // C
    stick.held = 0x200 | 0x400;  // DASH, ACTION
    run(179);
    EXPECT_FALSE(info_overlay_debug_lines());
    run(1);
    EXPECT_TRUE(info_overlay_debug_lines());
    grip.held = 0x400;
    stick.held |= 0x100;         // JUMP breaks the combination: the lines stay three seconds
    run(179);
    EXPECT_TRUE(info_overlay_debug_lines());
    run(2);
    EXPECT_FALSE(info_overlay_debug_lines());
    grip = saved_grip;
    stick = saved_stick;
}

TEST_F(OverlayPanels, StatusIconsAndVolumeText) {
    run(1);
    EXPECT_EQ(info_overlay_status_icon(0), 0x200D8u);
    EXPECT_EQ(info_overlay_status_icon(1), 0x200D6u);
    EXPECT_EQ(info_overlay_status_icon(2), 0x200D4u);
    g_linked = true;
    g_level = 2;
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
