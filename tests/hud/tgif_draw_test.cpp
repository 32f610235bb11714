// Target-info markers drawn from the demo art into a 320x240 target showing the whole
// 1280x768 screen, and read back. QVD_HUD_CAPTURE=prefix writes every frame as
// prefix<name>.ppm to look at.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/task.h"
#include "fake_camera.h"
#include "support/test_robots.h"
#include "support/test_players.h"
#include "hud/cockpit.h"
#include "hud/console.h"
#include "hud/map_hud.h"
#include "hud/feed.h"
#include "core/frame_clock.h"
#include "hud/tgif.h"
#include "hud/tgif_art.h"
#include "render/gl_api.h"
#include "render/render_core.h"
#include "render/target.h"
#include "ui2d/txt.h"
#include "support/gl_env_2d.h"
#include "support/legibility.h"
#include "ui2d/aet.h"
#include "ui2d/aet_obj.h"
#include "render/spr.h"
#include "render/spr_bank_parse.h"
#include "render/spr_names.h"
#include "render/spr_queue.h"
#include "ui2d/text_art.h"

namespace {

Vec3 g_points[8];  // world point of robot i (its handle is i)

class TgifDraw : public testing::Test {
protected:
    TestPlayers players;
    FakeCamera camera;
    TestRobots robots{players};
    // Robot i's world point (its handle is i): the translation of its bone-2 matrix.
    void set_point(int i, const Vec3& p) {
        g_points[i] = p;
        Mat4 m;
        mat_identity(m);
        m.m[3] = p.x, m.m[7] = p.y, m.m[11] = p.z;
        robots.bone(i, 2, m);
    }

    void SetUp() override {
        if (!ui2d_gl_ready()) return;
        ui2d_reset_2d();
        SprWriteBank common = spr_demo_bank(2);
        tgif_art_add_sprites(common);
        ASSERT_TRUE(ui2d_install_sprite_bank(2, common, "tgifart"));
        ui2d_write_rom(std::string("rom/2d/") + kAetBankNames[2], aet_write(tgif_art_layout_bank({})));
        ASSERT_TRUE(aet_load_bank(2));
        frame_clock_reset();
        task_system_init();
        for (int i = 0; i < 8; ++i) {
            players.records[i].id = i;
            players.records[i].team = i < 4 ? 0 : 1;
        }
        set_local_player(0);
        camera.width = 1280, camera.height = 768, camera.focal = 600;
        for (int h = 0; h < 8; ++h) set_point(h, g_points[h]);
        ASSERT_TRUE(tgif_task_open());
    }
    void TearDown() override {
        if (!ui2d_gl_ready()) return;
        close_all_tasks();
        aet_banks_reset();
        spr_queue_clear();
        spr_db_unload();
        spr_banks_reset();
        rt_set_current(nullptr);
    }
    void render(const std::string& name) {
        render([] { tgif_task_draw(nullptr); }, name);
    }
    template <class F>
    void render(F draw, const std::string& name) {
        spr_queue_reset();
        draw();
        spr_frame_swap();
        spr_queue_reset();
        RenderTarget* rt = rt_get(RT_SCREEN_2);
        ASSERT_NE(rt, nullptr);
        ui2d_begin_2d(rt);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 1280, 768, 0, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        for (int layer = 0; layer <= 2; ++layer) spr_render_layer(layer);
        glFinish();
        ui2d_capture("QVD_HUD_CAPTURE", name);
    }
    static void expect(float x, float y, uint32_t argb, const char* what) {
        unsigned char px[4] = {};
        ui2d_pixel(int(x / 4), 239 - int(y * 240 / 768), px);
        const bool ok = std::abs(px[0] - int((argb >> 16) & 0xFF)) <= 12 &&
                        std::abs(px[1] - int((argb >> 8) & 0xFF)) <= 12 && std::abs(px[2] - int(argb & 0xFF)) <= 12;
        EXPECT_TRUE(ok) << what << " at " << x << "," << y << ": " << int(px[0]) << " " << int(px[1]) << " "
                        << int(px[2]);
    }
    void robot(int id, int team, Vec3 at) {
        set_point(id, at);
        TargetInfoDesc d;
        tgif_desc_init(&d);
        d.team = team;
        d.life = 1.0f;
        d.robot.request_icon = -1;
        d.robot.targeted_player = -1;
        d.display_flags = TGIF_DF_ROBOT_WANTED | TGIF_DF_SHOWN;
        ASSERT_TRUE(tgif_set_target(TGIF_ROBOT, id, &d));
    }
};

TEST_F(TgifDraw, RobotMarkersSitAboveTheirRobotsInTheirTeamColour) {
    REQUIRE_GL_2D();
    // 20 m ahead on the view axis: (640, 384) on screen; the gauge sits 16 pixels higher.
    robot(5, 1, {0, 0, -20});
    robot(2, 0, {-10, 0, -20});  // 300 pixels to the left
    robot(6, 1, {0, 0, 20});     // behind the camera: no marker
    frame_clock_step();
    tgif_task_update(nullptr);
    const TargetInfo* e = tgif_find(TGIF_ROBOT, 5);
    ASSERT_NE(e, nullptr);
    EXPECT_FLOAT_EQ(e->anchor[0], 640.0f);
    EXPECT_FLOAT_EQ(e->anchor[1], 367.0f);
    EXPECT_TRUE(e->state & TGIF_ST_DRAWABLE);
    EXPECT_FALSE(tgif_find(TGIF_ROBOT, 6)->state & TGIF_ST_DRAWABLE);
    render("tgif_robots");
    const float bar_y = 367 + kTgifArtBarDy;  // under the name's line
    expect(640, bar_y, TGIF_ART_ENEMY, "the other team's bar over its robot");
    expect(640 + kTgifArtBarW / 2 + 4, bar_y, TGIF_ART_BASE, "the gauge base around the bar");
    expect(340, bar_y, TGIF_ART_FRIEND, "the own team's bar");
    expect(640, 330, 0xFF000000u, "nothing above the gauge");
    expect(1000, bar_y, 0xFF000000u, "nothing elsewhere on the row");
    // A gauge at half life: the bar is paused half way through its composition.
    TargetInfoDesc d = tgif_find(TGIF_ROBOT, 5)->desc;
    d.life = 0.25f;
    ASSERT_TRUE(tgif_update_target(&d, TGIF_ROBOT, 5));
    tgif_task_update(nullptr);
    const AetObj* bar = tgif_find(TGIF_ROBOT, 5)->gauges[1].obj;
    ASSERT_NE(bar, nullptr);
    EXPECT_NEAR((bar->head - bar->start) / (bar->end - bar->start), 0.75f, 0.02f);
    // Cleared: gone from the next frame on.
    ASSERT_TRUE(tgif_clear_target(TGIF_ROBOT, 5));
    tgif_task_update(nullptr);
    render("tgif_cleared");
    expect(640, bar_y, 0xFF000000u, "the cleared marker");
    expect(340, bar_y, TGIF_ART_FRIEND, "the other marker stays");
}

// A frame nobody sees (a headless program's, no capture asked for) queues no marker; the
// updates go on, so the next seen frame shows the markers where a run drawing every frame
// shows them.
TEST_F(TgifDraw, AnUnseenFrameQueuesNoMarkerAndTheNextSeenFrameShowsThem) {
    REQUIRE_GL_2D();
    robot(5, 1, {0, 0, -20});
    const float bar_y = 367 + kTgifArtBarDy;
    for (int frame = 0; frame < 3; ++frame) {
        frame_clock_step();
        tgif_task_update(nullptr);
        render_core_set_draw_pass_unseen(true);
        render("tgif_unseen");
        render_core_set_draw_pass_unseen(false);
        expect(640, bar_y, 0xFF000000u, "no marker in an unseen frame");
    }
    // Half life, set while unseen: the seen frame's bar shows the updated gauge.
    TargetInfoDesc d = tgif_find(TGIF_ROBOT, 5)->desc;
    d.life = 0.25f;
    ASSERT_TRUE(tgif_update_target(&d, TGIF_ROBOT, 5));
    tgif_task_update(nullptr);
    const AetObj* bar = tgif_find(TGIF_ROBOT, 5)->gauges[1].obj;
    ASSERT_NE(bar, nullptr);
    EXPECT_NEAR((bar->head - bar->start) / (bar->end - bar->start), 0.75f, 0.02f);
    render("tgif_seen_again");
    expect(640 + kTgifArtBarW / 2 + 4, bar_y, TGIF_ART_BASE, "the gauge base in the seen frame");
}

TEST_F(TgifDraw, NpChangesRotateTheirCompositionsAndEndWhenPlayed) {
    REQUIRE_GL_2D();
    set_point(1, {0, 0, -20});
    players.records[1].pos = g_points[1];
    const char* expected[5] = {"getnp_01", "getnp_02", "getnp_03", "getnp_04", "getnp_01"};
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(tgif_show_np_change(1, 3, 150));
        TargetInfo* e = tgif_entry(tgif_count() - 1);
        ASSERT_EQ(e->kind, TGIF_NP_CHANGE);
        EXPECT_EQ(e->np_bonus, 50) << "the bonus above 100";
        EXPECT_FLOAT_EQ(e->base[0], 640.0f);
        tgif_task_update(nullptr);
        ASSERT_NE(e->np_slot[0].obj, nullptr);
        ASSERT_NE(e->np_slot[0].obj->selected, nullptr);
        EXPECT_STREQ(e->np_slot[0].obj->selected->name, expected[i]) << i;
    }
    set_point(1, {0, 0, 20});
    EXPECT_FALSE(tgif_show_np_change(1, 3, 0)) << "behind the camera: no indication";
    players.records[1].state = 20;
    set_point(1, {0, 0, -20});
    EXPECT_FALSE(tgif_show_np_change(1, 3, 0));
    // Played to their end, the indications leave the list.
    for (int i = 0; i < 120; ++i) {
        frame_clock_step();
        tgif_task_update(nullptr);
    }
    EXPECT_EQ(tgif_count(), 0);
}

TEST_F(TgifDraw, CockpitArmourBarShowsTheArmourLeft) {
    REQUIRE_GL_2D();
    hud_set_overlay_opacity(1.0f);
    CockpitHudInput in;
    cockpit_input_construct(&in);
    in.flags = CKF_OWN | CKF_ENTERED;
    in.player = 0;
    in.armor = in.armor_max = in.armor_trail = 1000;
    in.item_target = in.player_target = -1;
    in.machine_ok = in.machine_ng = in.lift_key = in.catapult_key = in.bunker_ok = in.bunker_ng = -1;
    in.hit_side = 3;
    in.warp_target = -1;
    CockpitHud* hud = nullptr;
    hud_create(&in, &hud);
    ASSERT_NE(hud, nullptr);
    ASSERT_EQ(hud->active, 1);
    frame_clock_step();
    cockpit_input_copy(&hud->input, &in);
    cockpit_hud_update(hud);
    render([&] { cockpit_hud_draw(hud); }, "cockpit_full");
    const float y = kCockpitArtArmorY + kCockpitArtArmorH / 2;
    expect(kCockpitArtArmorX + 40, y, TGIF_ART_ARMOR, "the armour bar");
    expect(kCockpitArtPlateX + 30, kCockpitArtPlateY + kCockpitArtPlateH - 6, TGIF_ART_COCKPIT, "the pilot plate");
    expect(640, 300, 0xFF000000u, "the middle of the screen");
    // A zero maximum reads as an empty gauge, never a division by zero.
    in.armor_max = 0;
    cockpit_input_copy(&hud->input, &in);
    cockpit_hud_update(hud);
    EXPECT_EQ(hud->armor_ratio, 0.0f);
    const AetObj* bar = hud->status_slots[9].obj;
    ASSERT_NE(bar, nullptr);
    EXPECT_NEAR(bar->head, bar->end, 1e-3f) << "the bar's play head at its empty end";
    hud_destroy(&hud);
}

// The pilot plate's name, title, emblem and ribbon nodes as the demo layout places them, each
// a cell of its text size (the name and title as wide as the name cell, the ribbons' row as
// wide as its band) on the screen, stand clear of the large map in both of its places (the
// sortie wait's and the size button's): the map is drawn over the plate and hid the name's
// end, the emblem and the ribbon counters.
TEST(CockpitPlateArt, NameTitleEmblemAndRibbonsStandClearOfTheLargeMap) {
    const std::vector<AetWScene> bank = tgif_art_layout_bank({});
    ASSERT_GT(bank.size(), 5u);
    const AetWScene& s = bank[5];
    struct Cell {
        float x0, y0, x1, y1;
    };
    // The node's cell: its place and the text size in its parameters ("..._S<size>").
    auto cell = [&](const char* comp, const char* node, float w, Cell* out) {
        for (const AetWLayer& root : s.comps.back().layers) {
            if (root.kind != 3 || root.name != comp || root.item < 0 || size_t(root.item) >= s.comps.size()) continue;
            for (const AetWLayer& l : s.comps[size_t(root.item)].layers) {
                if (l.name != node || l.keys.pos_x.keys.empty() || l.keys.pos_y.keys.empty()) continue;
                const size_t at = l.params.rfind("_S");
                if (at == std::string::npos) return false;
                const float px = std::strtof(l.params.c_str() + at + 2, nullptr);
                const float x = l.keys.pos_x.keys.front(), y = l.keys.pos_y.keys.front();
                *out = {x, y, x + (w > 0 ? w : px), y + px};
                return px > 0;
            }
        }
        return false;
    };
    struct Want {
        const char *comp, *node;
        float w, px;
    } const wants[] = {{"name", "name_DM", kCockpitArtNameW, kCockpitArtNamePx},
                       {"name2", "name_DM", kCockpitArtNameW, kCockpitArtNamePx},
                       {"name", "torina_DM", kCockpitArtNameW, kCockpitArtTitlePx},
                       {"name2", "torina_DM", kCockpitArtNameW, kCockpitArtTitlePx},
                       {"emblem", "emblem_DM", 0, kCockpitArtEmblemPx},
                       {"ribbon", "ribbon_DM", kCockpitArtRibbonW, kCockpitArtRibbonPx}};
    const float half = kMapViewSize[1] / 2;
    for (const Want& want : wants) {
        Cell c{};
        ASSERT_TRUE(cell(want.comp, want.node, want.w, &c)) << want.comp << "/" << want.node;
        EXPECT_FLOAT_EQ(c.y1 - c.y0, want.px) << want.comp << "/" << want.node << ": the text size";
        // On the plate.
        EXPECT_GE(c.x0, kCockpitArtPlateX);
        EXPECT_LE(c.x1, kCockpitArtPlateX + kCockpitArtPlateW);
        EXPECT_GE(c.y0, kCockpitArtPlateY);
        EXPECT_LE(c.y1, kCockpitArtPlateY + kCockpitArtPlateH);
        for (const float* m : {kConsoleLarge, kConsoleSortie}) {
            const bool overlap = c.x0 < m[0] + half && m[0] - half < c.x1 && c.y0 < m[1] + half && m[1] - half < c.y1;
            EXPECT_FALSE(overlap) << want.comp << "/" << want.node << " (" << c.x0 << "," << c.y0 << ")-(" << c.x1 << ","
                                  << c.y1 << ") under the large map round (" << m[0] << "," << m[1] << ")";
        }
    }
    // The cell holds the demo card's pilot name whole at the name's size (at 22 its last
    // letter went under the map).
    FitFont* f = legibility_font(txt_font_file(TEXT_ART_LABEL_FONT));
    if (!f) GTEST_SKIP() << "no demo fonts";
    EXPECT_LE(text_art_width(f, "DEMO PILOT", int(kCockpitArtNamePx)), kCockpitArtNameW);
}

}  // namespace
