// A battle drawn as the minimap into a 320x240 target and read back: the ground, the
// own robot's marker, an ally, a machine and a core where the projection puts them, an
// enemy beyond the window cut off at its edge, and the window frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/dbhd.h"
#include "base/mtxstack.h"
#include "hud/map_art.h"
#include "hud/map_hud.h"
#include "support/map_battle.h"
#include "support/test_points.h"
#include "render/camera/camera.h"
#include "render/gl_api.h"
#include "render/screen.h"
#include "render/target.h"
#include "ui2d/aet.h"
#include "support/gl_env_2d.h"
#include "render/spr.h"
#include "render/spr_bank_parse.h"
#include "render/spr_queue.h"

namespace {

class MapDraw : public testing::Test {
protected:
    MapBattle battle;
    MapHud* map = nullptr;

    void SetUp() override {
        if (!ui2d_gl_ready()) return;
        ui2d_reset_2d();
        SprWriteBank common = spr_demo_bank(2);
        map_art_add_icons(common);
        ASSERT_TRUE(ui2d_install_sprite_bank(2, common, "maptest"));
        ui2d_write_rom("rom/2d/spr_map_stage.bin", spr_write_bank(map_art_stage_bank()));
        ASSERT_TRUE(spr_set_bank_path(kMapArtStageBank, "rom/2d/spr_map_stage.bin"));
        ASSERT_TRUE(spr_load_bank(kMapArtStageBank));
        ui2d_write_rom("rom/2d/aet_common.bin", aet_write(map_art_layout_bank(aet_demo_scenes())));
        ASSERT_TRUE(aet_load_bank(2));
    }
    void TearDown() override {
        if (map) {
            map_release(map);
            map_destroy(map);
        }
        test_points_close();
        aet_banks_reset();
        spr_queue_clear();
        spr_db_unload();
        spr_banks_reset();
    }
    PlayerWork& player(int i, int team, float x, float z) { return battle.player(i, team, x, z); }
    void render(const char* name) {
        spr_queue_reset();
        map_draw(map);
        spr_frame_swap();
        spr_queue_reset();
        RenderTarget* rt = rt_get(RT_SCREEN_2);
        ASSERT_NE(rt, nullptr);
        ui2d_draw_layer0(rt);
        capture(name);
    }
    // QVD_HUD_CAPTURE=prefix writes the rendered frame as prefix<name>.ppm to look at.
    static void capture(const char* name) { ui2d_capture("QVD_HUD_CAPTURE", name); }
    static void expect_rgb(int x, int y, uint32_t argb, int tolerance = 12) {
        unsigned char px[4] = {};
        ui2d_pixel(x, 239 - y, px);
        EXPECT_NEAR(px[0], int((argb >> 16) & 0xFF), tolerance) << x << "," << y;
        EXPECT_NEAR(px[1], int((argb >> 8) & 0xFF), tolerance) << x << "," << y;
        EXPECT_NEAR(px[2], int(argb & 0xFF), tolerance) << x << "," << y;
    }
};

TEST_F(MapDraw, MinimapOfAFakeBattleAtTheExpectedPixels) {
    REQUIRE_GL_2D();
    battle.own(0);
    player(0, 0, 0, 0);                    // own robot: the marker layout at the centre
    player(1, 0, 34, 0);                   // an ally to the east
    player(2, 1, 102, 0);                  // an enemy beyond the window's edge
    battle.machine(2, 0, {0, 0, -34});     // class 2, own team
    test_points_open({TestPoint{{-34, 0, 34}, 0, true}});  // team 0's core
    ASSERT_TRUE(map_create(&map));
    ASSERT_EQ(map->width, float(kMapArtSize));
    map->mode = 1;
    map->layer = 12;
    map_update(map);
    map_update(map);
    render("minimap");

    // Zoom 0.5 around the sprite centre (256, 256); world x = 0 is map pixel 255. The demo
    // map's 2.5 pixels per metre: 34 m are 85 map pixels, 42.5 on the screen.
    struct Probe {
        int x, y;
        uint32_t colour;
        const char* what;
    } probes[] = {
        {100, 100, 0xFF1D3A1D, "ground inside the window (its alpha 0xF2)"},
        {160, 122, MAP_ART_OWN, "own robot's marker at the projected centre"},
        {202, 120, MAP_ART_ALLY, "ally 34 m east: 42 pixels right"},
        {160, 77, MAP_ART_MACHINE_OWN, "own machine 34 m north"},
        {117, 162, MAP_ART_POINT_OWN, "team 0's core is an own control point: its icon on top"},
        {110, 162, MAP_ART_CORE0, "team 0's core picture around it, scaled with the map"},
        {287, 120, 0xFF000000, "the enemy's icon lies outside the window: cut"},
        {20, 20, 0xFF000000, "outside the window nothing is drawn"},
        {160, 34, MAP_ART_FRAME, "the window frame's top edge"},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.what);
        expect_rgb(p.x, p.y, p.colour);
    }
    rt_set_current(nullptr);
}

// A pass whose own projection is not the 2D camera's (here shifted 40 pixels right): the
// map goes into the mask target through the 2D camera, and the window and the frame come
// back to the pass's projection, 40 pixels right of where the unshifted pass puts them.
TEST_F(MapDraw, WindowAndFrameKeepThePassProjectionAfterTheMask) {
    REQUIRE_GL_2D();
    battle.own(0);
    player(0, 0, 0, 0);
    player(1, 0, 34, 0);
    ASSERT_TRUE(map_create(&map));
    map->mode = 1;
    map->layer = 12;
    map_update(map);
    map_update(map);
    spr_queue_reset();
    map_draw(map);
    spr_frame_swap();
    spr_queue_reset();
    RenderTarget* rt = rt_get(RT_SCREEN_2);
    ASSERT_NE(rt, nullptr);
    ui2d_draw_layer0_from(rt, -40);
    capture("minimap_shifted");
    expect_rgb(200, 122, MAP_ART_OWN);
    expect_rgb(242, 120, MAP_ART_ALLY);
    expect_rgb(200, 34, MAP_ART_FRAME);
    expect_rgb(40, 120, 0xFF000000);  // the unshifted window's left part stays empty
    rt_set_current(nullptr);
}

TEST_F(MapDraw, ModeZeroDrawsUncutWithoutAWindow) {
    REQUIRE_GL_2D();
    battle.own(0);
    player(0, 0, 0, 0);
    player(2, 1, 102, 0);
    ASSERT_TRUE(map_create(&map));
    map->layer = 12;
    map->display_rule = 2;
    map_update(map);
    render("plain");
    expect_rgb(287, 120, MAP_ART_ENEMY);  // no window: the far enemy shows
    expect_rgb(160, 122, MAP_ART_OWN);    // the marker is placed on the update that sets it up
    expect_rgb(20, 20, 0xFF000000);       // beyond the map sprite itself
    rt_set_current(nullptr);
}

// The program's own screen: 1024 x 600, its targets (the screen and the mask targets the
// map is drawn into) made at that size, the 2D drawn through the cameras as the program
// sets them up, the window away from the screen's centre (the battle console's corner,
// the briefing map's rectangle).
class MapDrawFullScreen : public MapDraw {
protected:
    static constexpr int W = 1024, H = 600;
    void SetUp() override {
        if (!ui2d_gl_ready()) return;
        resize(W, H);
        camera_task_init(nullptr);
        MapDraw::SetUp();
    }
    void TearDown() override {
        MapDraw::TearDown();
        if (!ui2d_gl_ready()) return;
        std::memset(static_cast<void*>(&camera_table), 0, sizeof camera_table);  // the suite runs without cameras
        resize(320, 240);
    }
    static void resize(int w, int h) {
        rt_free_all();
        screen_set_output_size(float(w), float(h));
        rt_create_all();
    }
    void render_full(const char* name) {
        spr_queue_reset();
        map_draw(map);
        spr_frame_swap();
        spr_queue_reset();
        RenderTarget* rt = rt_get(RT_SCREEN);
        ASSERT_NE(rt, nullptr);
        rt_set_current(rt);
        glViewport(0, 0, W, H);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_LIGHTING);
        camera_apply_gl(1);  // the 2D camera, as the sprite passes draw
        spr_render_layer(0);
        glFinish();
        pixels.assign(size_t(W) * H * 4, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        rt_set_current(nullptr);
        if (const char* prefix = std::getenv("QVD_HUD_CAPTURE")) {
            if (std::FILE* f = std::fopen((std::string(prefix) + name + ".ppm").c_str(), "wb")) {
                std::fprintf(f, "P6 %d %d 255\n", W, H);
                for (int y = H - 1; y >= 0; --y)
                    for (int x = 0; x < W; ++x) std::fwrite(&pixels[(size_t(y) * W + size_t(x)) * 4], 1, 3, f);
                std::fclose(f);
            }
        }
    }
    void expect_full(int x, int y, uint32_t argb, const char* what, int tolerance = 12) const {
        const unsigned char* px = &pixels[(size_t(H - 1 - y) * W + size_t(x)) * 4];
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(px[c], int((argb >> (16 - 8 * c)) & 0xFF), tolerance) << what << " at " << x << "," << y;
    }
    std::vector<unsigned char> pixels;  // RGBA, row 0 at the bottom
};

TEST_F(MapDrawFullScreen, MinimapInTheConsoleCornerShowsTheMapAndItsIcons) {
    REQUIRE_GL_2D();
    battle.own(0);
    player(0, 0, 0, 0);
    player(1, 0, 34, 0);
    test_points_open({TestPoint{{-34, 0, 34}, 0, true}});  // team 0's core
    ASSERT_TRUE(map_create(&map));
    map->mode = 1;
    map->layer = 12;
    map->centre_x = map->centre_from_x = map->centre_to_x = kMapArtConsoleSmall[0];
    map->centre_y = map->centre_from_y = map->centre_to_y = kMapArtConsoleSmall[1];
    map_update(map);
    map_update(map);
    render_full("minimap_1024");
    const int cx = int(kMapArtConsoleSmall[0]), cy = int(kMapArtConsoleSmall[1]);
    expect_full(cx - 60, cy - 20, 0xFF1D3A1D, "ground inside the window");
    expect_full(cx, cy + 2, MAP_ART_OWN, "own robot's marker at the window's centre");
    expect_full(cx + 42, cy, MAP_ART_ALLY, "ally 34 m east: 42 pixels right");
    expect_full(cx - 43, cy + 42, MAP_ART_POINT_OWN, "team 0's core point's icon");
    expect_full(cx - 37, cy + 42, MAP_ART_CORE0, "team 0's core picture at its side");
    expect_full(cx - 160, cy, 0xFF000000, "left of the window nothing is drawn");
}

TEST_F(MapDrawFullScreen, BriefingMapInItsRectangleShowsTheMapAndTheCores) {
    REQUIRE_GL_2D();
    test_points_open({TestPoint{{0, 0, -90}, 0, true}, TestPoint{{0, 0, 90}, 1, true}});  // the two cores
    ASSERT_TRUE(map_create(&map));
    // The briefing map's placement: the 512-pixel sprite fitted into a 200 x 140 rectangle
    // at 60, 40, centred on it.
    map->mode = 2;
    map->layer = 11;
    map->zoom = map->zoom_from = map->zoom_target = 140.0f / 512.0f;
    map->centre_x = map->centre_from_x = map->centre_to_x = 160;
    map->centre_y = map->centre_from_y = map->centre_to_y = 110;
    map->flags |= MAP_OBJECTIVES;
    map_update(map);
    map_update(map);
    render_full("briefing_1024");
    expect_full(130, 90, 0xFF204020, "ground inside the rectangle");
    // No own player: both cores are the other side's points, their layouts over the pictures.
    expect_full(160, 48, MAP_ART_POINT_OTHER, "team 0's core point 90 m north");
    expect_full(160, 171, MAP_ART_POINT_OTHER, "team 1's core point 90 m south");
    expect_full(150, 35, 0xFF000000, "above team 0's core point, outside the rectangle");
    expect_full(40, 110, 0xFF000000, "left of the rectangle nothing is drawn");
}

}  // namespace
