// The objective, item and strike layers drawn into a 320x240 target and read back: on the
// minimap a control point, an objective marker, a stage-information marker with its ring,
// a strike, a sensor and the own strike circle; on the briefing map the layouts that follow
// ownership.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/dbhd.h"
#include "base/mtxstack.h"
#include "render/screen.h"
#include "hud/map_art.h"
#include "hud/map_hud.h"
#include "support/map_battle.h"
#include "map_points.h"
#include "render/gl_api.h"
#include "render/target.h"
#include "support/gl_env_2d.h"
#include "ui2d/aet.h"
#include "render/spr.h"
#include "render/spr_bank_parse.h"
#include "render/spr_queue.h"

namespace {

class MapObjectiveDraw : public testing::Test {
protected:
    MapBattle owners;
    TestPlayers& players = owners.players;
    MapHud* map = nullptr;

    void SetUp() override {
        set_local_player(0);  // this cabinet's record, deployed: it takes part
        players.records[0].flags2 = 1u << 21;
        if (!ui2d_gl_ready()) return;
        ui2d_reset_2d();
        SprWriteBank common = spr_demo_bank(2);
        map_art_add_icons(common);
        ASSERT_TRUE(ui2d_install_sprite_bank(2, common, "mapobj"));
        ui2d_write_rom("rom/2d/spr_map_stage.bin", spr_write_bank(map_art_stage_bank()));
        ASSERT_TRUE(spr_set_bank_path(kMapArtStageBank, "rom/2d/spr_map_stage.bin"));
        ASSERT_TRUE(spr_load_bank(kMapArtStageBank));
        ui2d_write_rom("rom/2d/aet_common.bin", aet_write(map_art_layout_bank(aet_demo_scenes())));
        ASSERT_TRUE(aet_load_bank(2));
        screen_set_output_size(320, 240);  // the map centres on the screen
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
    PlayerWork& player(int i, int team, float x, float z) { return owners.player(i, team, x, z); }
    // A battle with one of everything the new layers show, around the own robot at 0, 0, in
    // steps of 34 m: 85 pixels of the demo map at its 2.5 pixels per metre.
    void battle() {
        owners.own(0);
        players.records[0].side = 0;
        player(0, 0, 0, 0);
        FacilityRow recon;  // the own team's recon facility
        recon.pos = {34, 0, -34};
        recon.radius = 6.8f;
        recon.flags = 1;
        test_points_open({TestPoint{{34, 0, 34}, 0}, TestPoint{{-34, 0, 0}, 1}}, {}, {recon});  // plants A (own) and B
        owners.marker(6, 0, {-34, 0, 34}).spotted_frames = 1;  // type 2: kind 1
        owners.item(9, 0, 0, {0, 0, 51}).radius = 17;           // an own sensor
    }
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
    struct Probe {
        int x, y;
        uint32_t colour;
        const char* what;
    };
    static void check(const std::vector<Probe>& probes) {
        for (const Probe& p : probes) {
            SCOPED_TRACE(p.what);
            expect_rgb(p.x, p.y, p.colour);
        }
    }
};

TEST_F(MapObjectiveDraw, MinimapWithObjectivesStrikesAndSensors) {
    REQUIRE_GL_2D();
    battle();
    ASSERT_TRUE(map_create(&map));
    map->mode = 1;
    map->layer = 12;
    owners.set_strike_seconds(owners.arms(5), 10);
    owners.arms_install();
    const float target[3] = {-34, 0, -34};
    ASSERT_TRUE(map_add_strike(map, 0, 0, target, 5, false));
    ASSERT_TRUE(map_set_own_strike(6, map, 17, 0));
    map_update(map);
    map_update(map);
    render("objectives_minimap");
    // Zoom 0.5: 34 m are 42.5 pixels.
    check({
        {205, 162, MAP_ART_POINT_OWN, "own plant: its icon beside the letter's cross"},
        {121, 120, MAP_ART_POINT_OTHER, "other team's plant"},
        {118, 162, MAP_ART_OBJECTIVE_OWN, "own objective marker"},
        {117, 77, MAP_ART_STRIKE_OWN, "the strike's sprite at its target"},
        {160, 184, MAP_ART_SENSOR_OWN, "own sensor"},
        {177, 120, MAP_ART_STRIKE_CIRCLE, "own strike circle around the own robot"},
        {160 + 24, 122, 0xFF1D3A1D, "ground just beyond the circle (off the grid line of row 120)"},
    });
    rt_set_current(nullptr);
}

TEST_F(MapObjectiveDraw, BriefingMapLayoutsFollowOwnership) {
    REQUIRE_GL_2D();
    battle();
    ASSERT_TRUE(map_create(&map));
    map->mode = 2;
    map->layer = 11;
    map->flags |= MAP_OBJECTIVES;
    map->zoom = map->zoom_target = 0.4f;
    for (int i = 0; i < 40; ++i) map_update(map);
    render("objectives_briefing");
    // Zoom 0.4: 34 m are 34 pixels.
    check({
        {196, 154, MAP_ART_POINT_OWN, "own plant's base layout"},
        {130, 120, MAP_ART_POINT_OTHER, "the other team's plant layout, held at \"stop\""},
        {194, 91, MAP_ART_INFO_OWN, "stage-information icon layout"},
    });
    // The other plant falls to nobody: its red layout plays its tail and ends empty.
    set_point_owners({0, -1});
    for (int i = 0; i < 40; ++i) map_update(map);
    render("objectives_briefing_lost");
    unsigned char px[4] = {};
    ui2d_pixel(130, 239 - 120, px);
    EXPECT_LT(px[0], 100) << "no red left where the other team's plant was";
    expect_rgb(196, 154, MAP_ART_POINT_OWN);
    rt_set_current(nullptr);
}

}  // namespace
