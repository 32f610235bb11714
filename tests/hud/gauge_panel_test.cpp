// The gauge panel's bars over frames (trail, under bar, rise window, resume), its classes
// and the kill-rate number at the start.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "hud/battle_clock.h"
#include "hud/battle_hud.h"
#include "core/frame_clock.h"
#include "hud/gauge_panel.h"
#include "hud/hud_battle_facts.h"
#include "render/spr_queue.h"

namespace {

// The work block is shared between tests, so what an earlier test left in it is still there. The
// two objects are released before the memset, which would otherwise wipe their handles while they
// are still held. Both gauges then start full, and a test changes just the values it is about.
BattleHudWork& work(int kind) {
    BattleHudWork& w = battle_hud_work();
    aet_obj_release(&w.end_obj);
    aet_obj_release(&w.wait_obj);
    std::memset(static_cast<void*>(&w), 0, sizeof w);
    w.rule.battle_kind = kind;
    w.team_gauge[0].gauge = w.team_gauge[1].gauge = 1.0f;
    return w;
}

class GaugePanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame_clock_reset();
    }
    void TearDown() override {
        // Releasing also sets the pointer to null, and a test that has already released its panel
        // comes through here again with null.
        gauge_panel_release(&panel);
    }
    GaugePanel* p() { return static_cast<GaugePanel*>(panel); }
    // The default is 36000 frames, far above the 3600 where the time classes begin, so the bar
    // tests run without a time warning.
    void update(int frames = 600 * 60) { gauge_panel_update(frames, &panel, false, false, false); }
    void* panel = nullptr;
};

TEST_F(GaugePanelTest, DropShowsTheTrailNinetyFramesThenTheUnderBarFallsAfterAHundredTwentyMore) {
    BattleHudWork& w = work(0);
    gauge_panel_init(&panel, &w);
    ASSERT_NE(p(), nullptr);
    // One update at a full gauge comes before the drop, so the trail and the under bar have 1.0 to
    // hold on to.
    update();
    w.team_gauge[0].gauge = 0.6f;
    int trail_frames = 0, first_fall = -1;
    for (int k = 1; k <= 400; ++k) {
        update();
        if (p()->white_alpha[0] > 0) ++trail_frames;
        EXPECT_FLOAT_EQ(p()->shown[0], 0.6f) << "a drop shows at once";
        EXPECT_GE(p()->under[0], 0.6f) << "never below the bar";
        if (first_fall < 0 && p()->under[0] < 1.0f) first_fall = k;
    }
    EXPECT_EQ(trail_frames, 90);
    // The under bar waits for the trail's 90 frames and then 120 of its own, so it first moves
    // near update 210; 400 updates leave room for the fall itself.
    EXPECT_NEAR(first_fall, 90 + 120, 3);
    EXPECT_FLOAT_EQ(p()->under[0], 0.6f) << "the under bar reaches the bar";
    EXPECT_FLOAT_EQ(p()->white[0], 0.6f) << "the trail follows once it is over";
    EXPECT_FLOAT_EQ(p()->under[1], 1.0f) << "the other team's bars are untouched";
}

TEST_F(GaugePanelTest, RiseIsSpreadOverOneWindowEvenWhenItRisesAgain) {
    BattleHudWork& w = work(0);
    w.team_gauge[1].gauge = 0.5f;
    gauge_panel_init(&panel, &w);
    update();
    EXPECT_FLOAT_EQ(p()->shown[1], 0.5f);
    w.team_gauge[1].gauge = 0.8f;
    int reached = -1;
    for (int k = 1; k <= 250; ++k) {
        // This runs before the 91st update, so 90 of the window's 180 frames have passed: 0.5 +
        // 0.3 * 90 / 180 = 0.65. A window restarted here would end near 270, past the loop's 250,
        // and `reached` would stay -1.
        if (k == 91) {
            EXPECT_NEAR(p()->shown[1], 0.65f, 0.01f);
            w.team_gauge[1].gauge = 0.9f;  // a second rise keeps the running window
        }
        update();
        if (reached < 0 && p()->shown[1] >= 0.9f - 1e-5f) reached = k;
    }
    EXPECT_NEAR(reached, 180, 2);
    EXPECT_FLOAT_EQ(p()->shown[1], 0.9f);
}

TEST_F(GaugePanelTest, ResumedBattleStartsAtItsValuesWithoutAnimation) {
    // The battle HUD's resume block of a battle taken up again.
    HudBattleFacts& f = hud_battle_facts();
    // The resume values must be in place before init, which takes them over: the bars are checked
    // below before any update has run.
    f.resume_valid = true;
    f.resume_gauges[0] = 0.4f;
    f.resume_gauges[1] = 0.7f;
    f.resume_points[0] = 120;
    f.resume_points[1] = -5;  // broken: held at 0
    BattleHudWork& w = work(0);
    w.team_gauge[0].gauge = 0.4f;
    w.team_gauge[1].gauge = 0.7f;
    gauge_panel_init(&panel, &w);
    EXPECT_FLOAT_EQ(p()->shown[0], 0.4f);
    EXPECT_FLOAT_EQ(p()->under[1], 0.7f);
    EXPECT_EQ(p()->resume_points[0], 120);
    EXPECT_EQ(p()->resume_points[1], 0);
    update();
    EXPECT_EQ(p()->white_alpha[0], 0.0f);
    // No trail is running or held, although 0.4 is well below a full gauge.
    EXPECT_EQ(p()->white_hold[0], -1);
    EXPECT_FLOAT_EQ(p()->shown[1], 0.7f);
    // The facts are shared and TearDown leaves them alone, so without this a later test's panel
    // would start as a resumed one.
    hud_battle_facts_reset();
}

TEST_F(GaugePanelTest, ClassesAndShakesByTable) {
    struct {
        float shown;
        // Exactly a half gives no warning, while exactly a quarter already counts as the lower
        // class.
        int cls;
    } warn[] = {{1.0f, 0}, {0.5f, 0}, {0.49f, 2}, {0.26f, 2}, {0.25f, 1}, {0.0f, 1}};
    for (auto& c : warn) EXPECT_EQ(gauge_warning_class(c.shown), c.cls) << c.shown;
    struct {
        int frames;
        // At 60 frames a second the limits are 60, 30 and 10 seconds, and a time exactly on a
        // limit still belongs to the calmer class.
        int cls;
    } time[] = {{3600, 0}, {3599, 3}, {1800, 3}, {1799, 2}, {600, 2}, {599, 1}, {0, 1}};
    for (auto& c : time) EXPECT_EQ(gauge_time_class(c.frames), c.cls) << c.frames;
    struct {
        int d;
        int cls;
    } plant[] = {{-2, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 3}};
    for (auto& c : plant) EXPECT_EQ(gauge_plant_class(c.d), c.cls) << c.d;
    EXPECT_EQ(gauge_team_shake(0), 0.0f);
    EXPECT_EQ(gauge_team_shake(3), -2.0f);
    EXPECT_EQ(gauge_team_shake(9), 0.0f);
    EXPECT_EQ(gauge_text_shake(2), -9.0f);
    EXPECT_EQ(gauge_text_shake(10), 0.0f);
    struct {
        int place;
        // Places from 3 up share one sprite, and a negative place is held at 0.
        uint32_t sprite;
    } suffix[] = {{0, 0x20D28}, {1, 0x20D25}, {2, 0x20D26}, {3, 0x20D29}, {9, 0x20D29}, {10, 0x20D29}, {-5, 0x20D28}};
    for (auto& c : suffix) EXPECT_EQ(gauge_rank_suffix_sprite(c.place), c.sprite) << c.place;
    struct {
        // The bar and under frames run backwards, start + (1 - v) * (end - start), while the NP
        // frame runs forwards. A value of 2.0 is held at 1.0, giving 0 and 100.
        float v, start, end, bar, under, np;
    } frames[] = {{1.0f, 10, 40, 10, 10, 40}, {0.0f, 10, 40, 40, 40, 10}, {0.5f, 0, 100, 50, 50, 50}, {2.0f, 0, 100, 0, 0, 100}};
    for (auto& c : frames) {
        EXPECT_FLOAT_EQ(gauge_bar_frame(c.v, c.start, c.end), c.bar) << c.v;
        EXPECT_FLOAT_EQ(gauge_under_frame(c.v, c.start, c.end), c.under) << c.v;
        EXPECT_FLOAT_EQ(gauge_np_frame(c.v, c.start, c.end), c.np) << c.v;
    }
}

TEST_F(GaugePanelTest, KillRateNumberShowsZeroAtTheStartAndTheMissingRecordCountsAsHundred) {
    BattleHudWork& w = work(5);
    gauge_panel_init(&panel, &w);
    update();
    EXPECT_EQ(p()->kill_rate, 100);
    SprDraw tmpl{};
    tmpl.color = 0xFFFFFFFFu;
    tmpl.scale[0] = tmpl.scale[1] = tmpl.scale[2] = 1;
    // The priority picks the queue list the sprites land in, so list 11 is the one read back.
    tmpl.priority = 11;
    spr_queue_clear();
    ASSERT_TRUE(hud_draw_kill_rate(&tmpl, 0));
    std::vector<uint32_t> v;
    for (int i = 0; i < spr_queue_count(false, 11); ++i) {
        int kind = 0;
        v.push_back(spr_queue_node(false, 11, i, &kind)->sprite_id);
    }
    spr_queue_clear();
    ASSERT_EQ(v.size(), 2u);  // ":0"
    // The zero's sprite id lies ten below the colon's; the difference wraps as unsigned, hence the
    // cast.
    EXPECT_EQ(v[1] - v[0], uint32_t(-10));
}

TEST_F(GaugePanelTest, TimeIsClampedAndSetEveryUpdate) {
    BattleHudWork& w = work(0);
    gauge_panel_init(&panel, &w);
    gauge_panel_update(-50, &panel, true, false, false);
    // The panel keeps the raw negative time; the drawing is what holds it at zero, as the three
    // digits below show.
    EXPECT_EQ(p()->time_frames, -50);
    EXPECT_EQ(p()->text_shake, 2) << "a time change starts the text shake";
    SprDraw tmpl{};
    tmpl.color = 0xFFFFFFFFu;
    tmpl.scale[0] = tmpl.scale[1] = tmpl.scale[2] = 1;
    tmpl.priority = 11;
    spr_queue_clear();
    ASSERT_TRUE(hud_draw_time(&tmpl, 0));
    EXPECT_EQ(spr_queue_count(false, 11), 3);  // "000"
    spr_queue_clear();
    gauge_panel_release(&panel);
    EXPECT_EQ(panel, nullptr);
    EXPECT_FALSE(hud_draw_time(&tmpl, 0)) << "no panel: nothing drawn";
}

}  // namespace
