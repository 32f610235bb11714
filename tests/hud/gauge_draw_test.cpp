// The gauge panel drawn from the demo art into a 320x240 target (the 1024x600 scene at a
// quarter of its size) and read back: the strip, the team bars with their trail and under
// bar by length, the warnings, the free-for-all NP bar and the co-op enemy bar.
// QVD_HUD_CAPTURE=prefix writes every frame as prefix<name>.ppm to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/task.h"
#include "core/gameflow.h"
#include "enemy_phase.h"
#include "hud/battle_art.h"
#include "hud/battle_hud.h"
#include "hud/frame_clock.h"
#include "hud/gauge_panel.h"
#include "render/gl_api.h"
#include "objective/ctpt.h"
#include "objective/ctpt_data.h"
#include "objective/stage_info.h"
#include "render/target.h"
#include "score/score.h"
#include "score/score_record.h"
#include "support/gl_env_2d.h"
#include "ui2d/aet.h"
#include "ui2d/aet_obj.h"
#include "ui2d/spr.h"
#include "ui2d/spr_bank_parse.h"
#include "ui2d/spr_names.h"
#include "ui2d/spr_queue.h"

namespace {

constexpr int q(float v) { return int(v / 4); }

class GaugeDraw : public testing::Test {
protected:
    void SetUp() override {
        if (!ui2d_gl_ready()) return;
        ui2d_reset_2d();
        SprWriteBank common = spr_demo_bank(2);
        battle_art_add_sprites(common);
        ASSERT_TRUE(ui2d_install_sprite_bank(2, common, "gaugeart"));
        ui2d_write_rom(std::string("rom/2d/") + kAetBankNames[2], aet_write(battle_art_common_bank({})));
        ASSERT_TRUE(aet_load_bank(2));
        frame_clock_reset();
    }
    void TearDown() override {
        if (!ui2d_gl_ready()) return;
        gauge_panel_release(&panel);
        game_flow().play_type = 0;
        *score_record(-2) = ScoreRecord{};
        aet_banks_reset();
        spr_queue_clear();
        spr_db_unload();
        spr_banks_reset();
        rt_set_current(nullptr);
    }
    void render(const std::string& name) {
        GaugePanel* p = static_cast<GaugePanel*>(panel);
        for (AetSlot& s : p->slots)
            if (s.obj && s.obj->flags) s.obj->scale[0] = s.obj->scale[1] = 0.25f;
        spr_queue_reset();
        gauge_panel_draw(panel);
        spr_frame_swap();
        spr_queue_reset();
        RenderTarget* rt = rt_get(RT_SCREEN_2);
        ASSERT_NE(rt, nullptr);
        ui2d_begin_2d(rt);
        spr_render_layer(0);
        glFinish();
        ui2d_capture("QVD_HUD_CAPTURE", name);
    }
    static bool is(int x, int y, uint32_t argb, int tolerance = 12) {
        unsigned char px[4] = {};
        ui2d_pixel(x, 239 - y, px);
        return std::abs(px[0] - int((argb >> 16) & 0xFF)) <= tolerance &&
               std::abs(px[1] - int((argb >> 8) & 0xFF)) <= tolerance && std::abs(px[2] - int(argb & 0xFF)) <= tolerance;
    }
    // The right end of a bar of `colour` along row y from x0.
    static int bar_end(int x0, int y, uint32_t colour, int tolerance = 40) {
        int x = x0;
        while (x < 320 && is(x, y, colour, tolerance)) ++x;
        return x;
    }
    // The art's places at a quarter of their size (the bars lie on the dark strip, an empty
    // length shows the strip): the rows' middles, the bars' starts and
    // full length, the own team's box and its warning.
    // (The main bar is read in its upper half: a dropping gauge shakes its trail over the lower.)
    static constexpr int kMain = q(kGaugeArtMainY + kGaugeArtMainH / 4), kTrail = q(kGaugeArtTrailY + kGaugeArtThinH / 2),
                         kUnder = q(kGaugeArtUnderY + kGaugeArtThinH / 2), kStrip = q(kGaugeArtStripY + kGaugeArtStripH / 2);
    static constexpr int kOwn = q(kGaugeArtOwnX), kEnemy = q(kGaugeArtEnemyX), kFull = q(kGaugeArtBarLength);
    static constexpr int kBoxX = q(kGaugeArtOwnBoxX + kGaugeArtBoxW / 2), kBoxY = q(kGaugeArtBoxY + kGaugeArtBoxH / 2),
                         kWarnY = q(kGaugeArtWarnY + 2);
    void* panel = nullptr;
};

TEST_F(GaugeDraw, PanelStripAndBothTeamBarsAreDrawnFromTheDemoArt) {
    REQUIRE_GL_2D();
    BattleHudWork& w = battle_hud_work();
    std::memset(static_cast<void*>(&w), 0, sizeof w);
    w.team_gauge[0].gauge = 1.0f;
    w.team_gauge[1].gauge = 1.0f;
    gauge_panel_init(&panel, &w);
    ASSERT_NE(panel, nullptr);
    gauge_panel_update(600 * 60, &panel, false, false, false);
    render("gauge_full");
    EXPECT_TRUE(is(q(kGaugeArtOwnBoxX / 2), kStrip, BATTLE_ART_PANEL)) << "the strip behind the bars";
    EXPECT_NEAR(bar_end(kOwn + 1, kMain, BATTLE_ART_WIPE01), kOwn + kFull, 2) << "own gauge full";
    EXPECT_NEAR(bar_end(kEnemy + 1, kMain, BATTLE_ART_KIRIKAE_CUST), kEnemy + kFull, 2) << "enemy gauge full";
    EXPECT_NEAR(bar_end(kOwn + 1, kUnder, BATTLE_ART_UNDER), kOwn + kFull, 2) << "own under bar full";
    EXPECT_TRUE(is(kOwn + kFull / 2, kTrail, BATTLE_ART_PANEL)) << "no trail without a drop";
    EXPECT_TRUE(is(q(512), kMain, BATTLE_ART_PANEL)) << "the clock's box between the bars, on the screen's middle";
    EXPECT_TRUE(is(kBoxX, kBoxY, BATTLE_ART_BASE)) << "the own team's box";
    // Each team's frame: its box and bars edged in its colour, at the box's outer end.
    EXPECT_TRUE(is(q(kGaugeArtOwnBoxX - 2), kStrip, BATTLE_ART_WIPE01, 40)) << "the own team's frame";
    EXPECT_TRUE(is(q(kGaugeArtEnemyBoxX + kGaugeArtBoxW + 2), kStrip, BATTLE_ART_KIRIKAE_CUST, 40)) << "the enemy's frame";
    EXPECT_TRUE(is(kBoxX, kWarnY, 0xFF000000u)) << "no warning on a full gauge";
}

// A drop to half: the bar halves at once, the trail stays whole and fades, the under bar
// waits, then falls to the bar; the other team's bars keep their length.
TEST_F(GaugeDraw, DropToHalfHalvesTheBarThenTheTrailAndUnderBarSettleOnIt) {
    REQUIRE_GL_2D();
    BattleHudWork& w = battle_hud_work();
    std::memset(static_cast<void*>(&w), 0, sizeof w);
    w.team_gauge[0].gauge = w.team_gauge[1].gauge = 1.0f;
    gauge_panel_init(&panel, &w);
    ASSERT_NE(panel, nullptr);
    gauge_panel_update(600 * 60, &panel, false, false, false);
    w.team_gauge[0].gauge = 0.5f;
    for (int k = 0; k < 10; ++k) gauge_panel_update(600 * 60, &panel, false, false, false);
    render("gauge_drop");
    EXPECT_NEAR(bar_end(kOwn + 1, kMain, BATTLE_ART_WIPE01), kOwn + kFull / 2, 2) << "the bar halves at once";
    EXPECT_TRUE(is(kOwn + kFull * 3 / 4, kMain, BATTLE_ART_PANEL)) << "nothing past the bar's end";
    unsigned char px[4] = {};
    ui2d_pixel(kOwn + kFull - 4, 239 - kTrail, px);
    EXPECT_GT(px[0], 150) << "the trail still shows the whole length, fading";
    EXPECT_NEAR(bar_end(kOwn + 1, kUnder, BATTLE_ART_UNDER), kOwn + kFull, 2) << "the under bar waits";
    EXPECT_NEAR(bar_end(kEnemy + 1, kMain, BATTLE_ART_KIRIKAE_CUST), kEnemy + kFull, 2) << "enemy bar untouched";
    for (int k = 0; k < 400; ++k) gauge_panel_update(600 * 60, &panel, false, false, false);
    render("gauge_settled");
    EXPECT_NEAR(bar_end(kOwn + 1, kMain, BATTLE_ART_WIPE01), kOwn + kFull / 2, 2);
    EXPECT_NEAR(bar_end(kOwn + 1, kUnder, BATTLE_ART_UNDER), kOwn + kFull / 2, 2) << "the under bar reached the bar";
    EXPECT_TRUE(is(kOwn + kFull * 3 / 4, kUnder, BATTLE_ART_PANEL));
    EXPECT_TRUE(is(kOwn + kFull / 4, kTrail, BATTLE_ART_PANEL)) << "the trail is over";
    EXPECT_TRUE(is(kBoxX, kWarnY, 0xFF000000u)) << "the 50 warning is for below half only";
    EXPECT_NEAR(bar_end(kEnemy + 1, kUnder, BATTLE_ART_UNDER), kEnemy + kFull, 2) << "enemy under bar untouched";
}

// A control-point battle shows only the gauge of the team that owns every point; with the
// points split, neither.
TEST_F(GaugeDraw, ControlPointBattleShowsThePointOwnersGauge) {
    REQUIRE_GL_2D();
    task_system_init();
    ctpt_data_install(ctpt_data_demo());
    stage_info_task_open();
    ctpt_task_open();
    ASSERT_NE(ctpt_work(), nullptr);
    const struct {
        int owner;
        bool own_bar, enemy_bar;
    } rows[] = {{0, true, false}, {1, false, true}, {-1, false, false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.owner);
        gauge_panel_release(&panel);
        ctpt_work()->all_owner = r.owner;
        BattleHudWork& w = battle_hud_work();
        std::memset(static_cast<void*>(&w), 0, sizeof w);
        w.rule.battle_kind = 2;
        w.team_gauge[0].gauge = w.team_gauge[1].gauge = 1.0f;
        gauge_panel_init(&panel, &w);
        ASSERT_NE(panel, nullptr);
        for (int k = 0; k < 3; ++k) gauge_panel_update(600 * 60, &panel, false, false, false);
        render("gauge_points_owner" + std::to_string(r.owner + 1));
        EXPECT_EQ(bar_end(kOwn + 1, kMain, BATTLE_ART_WIPE01) > kOwn + kFull / 2, r.own_bar);
        EXPECT_EQ(bar_end(kEnemy + 1, kMain, BATTLE_ART_KIRIKAE_CUST) > kEnemy + kFull / 2, r.enemy_bar);
    }
    gauge_panel_release(&panel);
    close_all_tasks();
    ctpt_data_clear();
}

// The kinds' own bars by table: a quarter gauge's warning, the NP bar growing with the NP
// ratio, the co-op enemy bar in its own colour; an empty bar draws nothing.
TEST_F(GaugeDraw, KindsDrawTheirOwnBarsByTable) {
    REQUIRE_GL_2D();
    struct Row {
        const char* name;
        int kind;
        bool coop;
        float own, enemy, np;
        int x0, y;
        uint32_t colour;
        int end;
    };
    const Row rows[] = {
        {"gauge_quarter", 0, false, 0.25f, 1.0f, 0, kOwn + 1, kMain, BATTLE_ART_WIPE01, kOwn + kFull / 4},
        {"gauge_ffa_np", 5, false, 1.0f, 1.0f, 0.5f, kOwn + 1, kMain, BATTLE_ART_NP, kOwn + kFull / 2},
        {"gauge_ffa_np_full", 5, false, 1.0f, 1.0f, 1.0f, kOwn + 1, kMain, BATTLE_ART_NP, kOwn + kFull},
        {"gauge_coop", 0, true, 1.0f, 0.75f, 0, kEnemy + 1, kMain, BATTLE_ART_YELLOW, kEnemy + kFull * 3 / 4},
        // Bars set to their last frame stay there (an empty team bar, a full NP bar).
        {"gauge_empty", 0, false, 0.0f, 1.0f, 0, kOwn, kMain, BATTLE_ART_WIPE01, kOwn},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        gauge_panel_release(&panel);
        game_flow().play_type = r.coop ? 7 : 0;  // a co-operative battle
        score_record(-2)->aether_ratio = r.np;   // the pilot's NP
        BattleHudWork& w = battle_hud_work();
        std::memset(static_cast<void*>(&w), 0, sizeof w);
        w.rule.battle_kind = r.kind;
        w.team_gauge[0].gauge = r.own;
        w.team_gauge[1].gauge = r.enemy;
        gauge_panel_init(&panel, &w);
        ASSERT_NE(panel, nullptr);
        for (int k = 0; k < 3; ++k) gauge_panel_update(600 * 60, &panel, false, false, false);
        render(r.name);
        EXPECT_NEAR(bar_end(r.x0, r.y, r.colour), r.end, 2);
        if (r.kind == 0 && !r.coop) {
            EXPECT_TRUE(is(kBoxX, kWarnY, BATTLE_ART_WARN)) << "at a quarter: the 25 warning";
        }
    }
}

// The point battle's tug gauge: its marker stands on a track of its own under the strip (off
// the clock), at the middle for an even score and a quarter of the way to the far end for a
// lead of half the margin, clamped at the ends past the margin.
TEST_F(GaugeDraw, PointBattleTugMarkerStandsByTheScore) {
    REQUIRE_GL_2D();
    struct Row {
        const char* name;
        int own_points, enemy_points;
        float at;  // the marker's place along its track, 0 the own end
    };
    const Row rows[] = {{"gauge_tug_even", 40, 40, 0.5f}, {"gauge_tug_lead", 50, 0, 0.25f}, {"gauge_tug_behind", 0, 500, 1.0f}};
    const float track = kGaugeArtTugEndX - kGaugeArtTugStartX;
    const int y = q(kGaugeArtTugY + kGaugeArtTugH / 2);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        gauge_panel_release(&panel);
        BattleHudWork& w = battle_hud_work();
        std::memset(static_cast<void*>(&w), 0, sizeof w);
        w.rule.battle_kind = 6;
        w.rule.aetherpoint_qualify = 100;
        w.team_gauge[0].points = r.own_points;
        w.team_gauge[1].points = r.enemy_points;
        gauge_panel_init(&panel, &w);
        ASSERT_NE(panel, nullptr);
        for (int k = 0; k < 3; ++k) gauge_panel_update(600 * 60, &panel, false, false, false);
        render(r.name);
        const int x = q(kGaugeArtTugStartX + r.at * track + kGaugeArtTugW / 2);
        EXPECT_TRUE(is(x, y, BATTLE_ART_MARK, 40)) << "the marker at " << x;
        EXPECT_FALSE(is(q(kGaugeArtTugStartX + (r.at < 0.5f ? 0.9f : 0.1f) * track), y, BATTLE_ART_MARK, 40))
            << "nothing of it far off";
    }
}

// A co-operative battle's clock waits for the raid: while the enemies are in their opening
// phase the clock's box and its time warning stay hidden and the start mark "txt2" shows (the
// clock read 999, the opening's open-ended time); once their main phase runs the clock shows
// and the mark goes. Without an enemy schedule there is no wait to cover.
TEST_F(GaugeDraw, CoopClockShowsOnceTheRaidHasStarted) {
    REQUIRE_GL_2D();
    struct Row {
        const char* name;
        int phase;
        bool started;
    };
    const Row rows[] = {
        {"gauge_coop_wait", ENE_EV_OPENING, false},
        {"gauge_coop_raid", ENE_EV_MAIN, true},
        {"gauge_coop_no_enemies", ENE_EV_NONE, true},
    };
    const int mark_x = q(512), mark_y = q(72);  // inside "txt2", under the strip
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        gauge_panel_release(&panel);
        game_flow().play_type = 7;
        set_enemy_phase(r.phase);
        BattleHudWork& w = battle_hud_work();
        std::memset(static_cast<void*>(&w), 0, sizeof w);
        w.team_gauge[0].gauge = w.team_gauge[1].gauge = 1.0f;
        gauge_panel_init(&panel, &w);
        ASSERT_NE(panel, nullptr);
        for (int k = 0; k < 3; ++k) gauge_panel_update(30 * 60, &panel, false, false, false);  // 30 s: a time warning's class
        render(r.name);
        const GaugePanel* p = static_cast<const GaugePanel*>(panel);
        auto visible = [p](int slot) { return p->slots[slot].obj && (p->slots[slot].obj->flags & AET_OBJ_VISIBLE) != 0; };
        EXPECT_EQ(visible(GAUGE_SLOT_TXT), r.started) << "the clock's box";
        EXPECT_EQ(visible(GAUGE_SLOT_TIME_WARN), r.started) << "the time warning";
        EXPECT_EQ(visible(GAUGE_SLOT_TXT2), !r.started) << "the start mark";
        EXPECT_EQ(is(mark_x, mark_y, BATTLE_ART_PANEL), !r.started) << "the start mark drawn";
    }
    set_enemy_phase(ENE_EV_NONE);
}

}  // namespace
