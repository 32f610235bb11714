// The gauge panel drawn from the demo art into a 320x240 target (the 1024x600 scene at a
// quarter of its size) and read back: the strip, the team bars with their trail and under
// bar by length, the warnings, the free-for-all NP bar and the co-op enemy bar.
// QVD_HUD_CAPTURE=prefix writes every frame as prefix<name>.ppm to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/heap.h"
#include "base/task.h"
#include "core/gameflow.h"
#include "enemy_phase.h"
#include "hud/battle_art.h"
#include "hud/battle_hud.h"
#include "core/frame_clock.h"
#include "hud/gauge_panel.h"
#include "hud/hud_battle_facts.h"
#include "hud/hud_imports.h"
#include "render/gl_api.h"
#include "objective/ctpt.h"
#include "objective/ctpt_data.h"
#include "objective/stage_info.h"
#include "render/target.h"
#include "score/score.h"
#include "score/score_record.h"
#include "support/gl_env_2d.h"
#include "support/legibility.h"
#include "support/test_points.h"
#include "ui2d/aet.h"
#include "ui2d/aet_obj.h"
#include "render/spr.h"
#include "render/spr_bank_parse.h"
#include "render/spr_names.h"
#include "render/spr_queue.h"

namespace {

constexpr int q(float v) { return int(v / 4); }

class GaugeDraw : public testing::Test {
protected:
    void SetUp() override { install(false); }
    // The art; with its figures (digits and icons, drawn at their own size) when asked.
    void install(bool figures) {
        if (!ui2d_gl_ready()) return;
        ui2d_reset_2d();
        SprWriteBank common = spr_demo_bank(2);
        battle_art_add_sprites(common);
        if (figures) {
            ASSERT_TRUE(battle_art_add_digits(common, legibility_font));
            ASSERT_TRUE(battle_art_add_gauge_icons(common, legibility_font));
        }
        ASSERT_TRUE(ui2d_install_sprite_bank(2, common, "gaugeart"));
        ui2d_write_rom(std::string("rom/2d/") + kAetBankNames[2], aet_write(battle_art_common_bank({})));
        ASSERT_TRUE(aet_load_bank(2));
        frame_clock_reset();
    }
    void TearDown() override {
        if (!ui2d_gl_ready()) return;
        gauge_panel_release(&panel);
        game_flow().play_type = 0;
        game_flow().event_code = 0;
        game_flow().rule = saved_rule;
        hud_battle_facts_reset();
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
    // The sprites the panel queues in one draw: id and place, in the scene's pixels.
    struct Queued {
        uint32_t id;
        float x, y;
    };
    std::vector<Queued> queued() {
        GaugePanel* p = static_cast<GaugePanel*>(panel);
        for (AetSlot& s : p->slots)
            if (s.obj && s.obj->flags) s.obj->scale[0] = s.obj->scale[1] = 1.0f;
        spr_queue_reset();
        gauge_panel_draw(panel);
        std::vector<Queued> v;
        for (int list = 0; list < SPR_LISTS; ++list)
            for (int i = 0; i < spr_queue_count(false, list); ++i) {
                int kind = 0;
                const SprDraw* d = spr_queue_node(false, list, i, &kind);
                v.push_back({d->sprite_id, d->pos[0], d->pos[1]});
            }
        spr_queue_reset();
        return v;
    }
    static std::vector<Queued> in_range(const std::vector<Queued>& v, uint32_t first, uint32_t last) {
        std::vector<Queued> out;
        for (const Queued& q : v)
            if (q.id >= first && q.id <= last) out.push_back(q);
        return out;
    }
    void* panel = nullptr;
    GameRuleRecord rule{};
    GameRuleRecord* saved_rule = game_flow().rule;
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
    EXPECT_TRUE(is(q(kGaugeArtOwnBoxX + 6), q(kGaugeArtBoxY + 6), BATTLE_ART_BASE)) << "the own team's box";
    // In the box's middle the team's core, a diamond of the team's colour.
    EXPECT_TRUE(is(kBoxX + 1, kBoxY, BATTLE_ART_WIPE01, 40)) << "the own team's core";
    // Each team's frame: its box and bars edged in its colour, at the box's outer end.
    EXPECT_TRUE(is(q(kGaugeArtOwnBoxX - 2), kStrip, BATTLE_ART_WIPE01, 40)) << "the own team's frame";
    EXPECT_TRUE(is(q(kGaugeArtEnemyBoxX + kGaugeArtBoxW + 2), kStrip, BATTLE_ART_KIRIKAE_CUST, 40)) << "the enemy's frame";
    EXPECT_TRUE(is(kBoxX, kWarnY, 0xFF000000u)) << "no warning on a full gauge";
}

// The tutorial's selection phase (its task's mode word 0) is a silent HUD: the panel draws
// nothing then, and again once the tutorial plays.
TEST_F(GaugeDraw, TheTutorialsSelectionPhaseSilencesThePanel) {
    REQUIRE_GL_2D();
    BattleHudWork& w = battle_hud_work();
    std::memset(static_cast<void*>(&w), 0, sizeof w);
    w.team_gauge[0].gauge = w.team_gauge[1].gauge = 1.0f;
    gauge_panel_init(&panel, &w);
    ASSERT_NE(panel, nullptr);
    gauge_panel_update(600 * 60, &panel, false, false, false);
    ASSERT_FALSE(queued().empty());
    static int phase = 0;
    hud_imports().tutorial_phase = [] { return phase; };
    task_system_init();
    ASSERT_NE(open_task(16, TASK_TID_TAGGED, int(make_tag("TUTO")), 6), nullptr);
    for (int p : {0, 1}) {
        phase = p;
        EXPECT_EQ(queued().empty(), p == 0) << "phase " << p;
    }
    close_all_tasks();
    hud_imports().tutorial_phase = hud_imports_defaults().tutorial_phase;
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

class GaugeFigures : public GaugeDraw {
protected:
    void SetUp() override { install(true); }
};

// A battle whose rule asks for the plant states shows a plant over the strip for each point a
// team holds: the point's letter on the holder's disc, the own team's from the own bar's
// start and the other team's from the other bar's, 17 pixels apart in the points' order; a
// neutral point and a core show none, and a rule without the word shows no plants. A point
// battle without the word counts them instead: one mark per point a team holds.
TEST_F(GaugeFigures, PlantsShowTheHeldPointsLettersInTheHoldersColour) {
    REQUIRE_GL_2D();
    // Letters A.. in order past the core: A own, B the other team's, C own, D neutral.
    test_points_open({{{0, 0, -200}, 0, true}, {{-60, 0, 0}, 0}, {{0, 0, 0}, 1}, {{60, 0, 0}, 0}, {{90, 0, 0}, -1},
                      {{0, 0, 200}, 1, true}});
    game_flow().rule = &rule;
    struct Row {
        int kind;
        uint16_t word;
        std::vector<uint32_t> icons;  // own row 0x20D40 + letter, the other's 0x20D48 + letter
        std::vector<float> x;
        int own_marks;  // the point battle's marks of the own team (drawn from the own bar's start)
    } rows[] = {
        {2, 1, {kBattleArtPlantIcons + 0, kBattleArtPlantIcons + 2, kBattleArtPlantIcons + 8 + 1},
         {kGaugeArtOwnX, kGaugeArtOwnX + 17, kGaugeArtEnemyX}, 0},
        {2, 0, {}, {}, 0},
        {6, 0, {}, {}, 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.kind) + " " + std::to_string(r.word));
        gauge_panel_release(&panel);
        rule.cp_word = r.word;
        BattleHudWork& w = battle_hud_work();
        std::memset(static_cast<void*>(&w), 0, sizeof w);
        w.rule.battle_kind = r.kind;
        w.team_gauge[0].gauge = w.team_gauge[1].gauge = 1.0f;
        gauge_panel_init(&panel, &w);
        ASSERT_NE(panel, nullptr);
        // The control-point task's counters of the points each team holds: the own team one more.
        ctpt_work()->owned0 = 2, ctpt_work()->owned1 = 1;
        for (int k = 0; k < 3; ++k) gauge_panel_update(600 * 60, &panel, false, false, false);
        if (r.word) {
            // The other team's plant damage shows class 1.
            const GaugePanel* gp = static_cast<const GaugePanel*>(panel);
            EXPECT_EQ(gp->slot_value[12], 1);
            EXPECT_LE(gp->slot_value[6], 0);
        }
        std::vector<Queued> plants = in_range(queued(), kBattleArtPlantIcons, kBattleArtPlantIcons + 15);
        std::sort(plants.begin(), plants.end(), [](const Queued& a, const Queued& b) { return a.x < b.x; });
        ASSERT_EQ(plants.size(), r.icons.size());
        for (size_t i = 0; i < plants.size(); ++i) {
            EXPECT_EQ(plants[i].id, r.icons[i]) << i;
            EXPECT_NEAR(plants[i].x, r.x[i], 1.0f) << i;
            EXPECT_NEAR(plants[i].y, kGaugeArtPlantY, 1.0f) << i;
        }
        // The plants keep their own size: the own team's at their place in the target.
        render("gauge_plants_kind" + std::to_string(r.kind) + "_" + std::to_string(r.word));
        const int my = int(kGaugeArtPlantY) + 7;
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(is(int(kGaugeArtOwnX) + 17 * k + 7, my, BATTLE_ART_NP), k < r.own_marks) << "mark " << k;
        if (!r.icons.empty()) {
            EXPECT_TRUE(is(int(kGaugeArtOwnX) + 3, my, BATTLE_ART_WIPE01, 40)) << "the own plant's disc";
        }
    }
    gauge_panel_release(&panel);
    test_points_close();
}

// The co-op strip shows the rule's difficulty (clamped to the four icons) left of the own
// team's box; a battle of two teams shows none. A co-operative event shows its wins so far
// (the rule's interception count) under the clock's box, unless none or the setting hides it.
TEST_F(GaugeFigures, CoopStripShowsTheDifficultyAndTheEventsWinCount) {
    REQUIRE_GL_2D();
    game_flow().rule = &rule;
    struct Row {
        const char* name;
        int play_type;
        uint16_t event_code;  // the sub-type in bits 12..15
        int difficulty, wins;
        uint32_t setting_flags;
        int icon;       // the difficulty icon drawn, -1 none
        int win_digit;  // the win count's one digit drawn, -1 none
    } rows[] = {
        {"gauge_coop_level0", 7, 0, 0, 0, 0, 0, -1},
        {"gauge_coop_level3", 7, 0, 3, 0, 0, 3, -1},
        {"gauge_coop_level_high", 7, 0, 9, 0, 0, 3, -1},
        {"gauge_team", 0, 0, 2, 4, 0, -1, -1},
        {"gauge_coop_event_wins", 7, 0x2001, 1, 4, 0, 1, 4},
        {"gauge_coop_event_no_wins", 7, 0x2001, 1, 0, 0, 1, -1},
        {"gauge_coop_other_event", 7, 0x1001, 1, 4, 0, 1, -1},
        {"gauge_coop_event_hidden", 7, 0x2001, 1, 4, 8, 1, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        gauge_panel_release(&panel);
        game_flow().play_type = r.play_type;
        game_flow().event_code = r.event_code;
        rule.difficulty = uint8_t(r.difficulty);
        rule.interceptions = uint8_t(r.wins);
        hud_battle_facts().setting_flags = r.setting_flags;
        BattleHudWork& w = battle_hud_work();
        std::memset(static_cast<void*>(&w), 0, sizeof w);
        w.team_gauge[0].gauge = w.team_gauge[1].gauge = 1.0f;
        gauge_panel_init(&panel, &w);
        ASSERT_NE(panel, nullptr);
        for (int k = 0; k < 3; ++k) gauge_panel_update(600 * 60, &panel, false, false, false);
        const std::vector<Queued> v = queued();
        const std::vector<Queued> icons = in_range(v, kBattleArtDifficultyIcons, kBattleArtDifficultyIcons + 3);
        ASSERT_EQ(icons.size(), r.icon < 0 ? 0u : 1u);
        if (r.icon >= 0) {
            EXPECT_EQ(icons[0].id, kBattleArtDifficultyIcons + uint32_t(r.icon));
            EXPECT_NEAR(icons[0].x, kBattleArtDifficultyX, 1.0f);
            EXPECT_NEAR(icons[0].y, kGaugeArtBoxY, 1.0f);
            EXPECT_LE(icons[0].x + kBattleArtDifficultyW, kGaugeArtOwnBoxX - 4) << "clear of the own team's frame";
        }
        // The win count's digit, the only figure drawn under the strip.
        std::vector<Queued> wins;
        for (const Queued& q : in_range(v, 0x204D7, 0x204D7 + 10))
            if (q.y > kGaugeArtStripH) wins.push_back(q);
        ASSERT_EQ(wins.size(), r.win_digit < 0 ? 0u : 1u);
        if (r.win_digit >= 0) {
            EXPECT_EQ(wins[0].id, 0x204D7u + uint32_t(r.win_digit));
            EXPECT_NEAR(wins[0].x, kBattleArtWinX, 1.0f);
        }
        render(r.name);
    }
}

}  // namespace
