// The map console drawn from the demo map layout into a 320x240 target (the console's
// 1280x768 screen placements at a quarter of their size) and read back: the small map's
// frame, the three buttons, the zoom mark growing with the zoom, the pressed look of a
// button, and on the large map the ranking button in its two looks. The button regions come
// from the layout. QVD_HUD_CAPTURE=prefix writes every frame as prefix<name>.ppm.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/task.h"
#include "render/screen.h"
#include "hud/battle_hud.h"
#include "hud/console.h"
#include "hud/map_art.h"
#include "hud/map_hud.h"
#include "render/gl_api.h"
#include "render/target.h"
#include "support/gl_env_2d.h"
#include "support/test_players.h"
#include "ui2d/aet.h"
#include "render/spr.h"
#include "render/spr_bank_parse.h"
#include "render/spr_queue.h"
#include "ui2d/touch.h"

namespace {

class ConsoleDraw : public testing::Test {
protected:
    TestPlayers players;
    BattleHudWork w{};

    void SetUp() override {
        if (!ui2d_gl_ready()) return;
        ui2d_reset_2d();
        SprWriteBank common = spr_demo_bank(2);
        map_art_add_icons(common);
        ASSERT_TRUE(ui2d_install_sprite_bank(2, common, "consoleart"));
        ui2d_write_rom("rom/2d/aet_common.bin", aet_write(map_art_layout_bank(aet_demo_scenes())));
        ASSERT_TRUE(aet_load_bank(2));
        task_system_init();
        touch_region_task_open();
        screen_set_output_size(320, 240);  // the map centres on the screen
        std::memset(static_cast<void*>(&w), 0, sizeof w);
        set_local_player(0);  // this cabinet's pilot, in the battle
        players.records[0].flags |= pflag::ENTERED;
        players.records[0].state = 5;
        hud_console_init(&w);
    }
    void TearDown() override {
        if (!ui2d_gl_ready()) return;
        hud_console_exit(&w);
        close_all_tasks();
        aet_banks_reset();
        spr_queue_clear();
        spr_db_unload();
        spr_banks_reset();
        rt_set_current(nullptr);
    }
    void update(int n = 1) {
        for (int i = 0; i < n; ++i) hud_console_update(&w);
    }
    void tap(int button) {
        TouchRegion* r = hud_console().button_regions[button];
        ASSERT_NE(r, nullptr);
        r->prev_state = TOUCH_HELD_INSIDE;
        r->state = TOUCH_RELEASED;
        update();
        r->prev_state = r->state = 0;
    }
    void render(const std::string& name) {
        for (AetObj* o : hud_console().console_slots)
            if (o && o->flags) o->scale[0] = o->scale[1] = 0.25f;
        spr_queue_reset();
        hud_console_draw(&w);
        spr_frame_swap();
        spr_queue_reset();
        RenderTarget* rt = rt_get(RT_SCREEN_2);
        ASSERT_NE(rt, nullptr);
        ui2d_begin_2d(rt);
        for (int layer = 0; layer < 3; ++layer) spr_render_layer(layer);  // the large map draws deeper
        glFinish();
        ui2d_capture("QVD_HUD_CAPTURE", name);
    }
    static bool is(int x, int y, uint32_t argb, int tolerance = 24) {
        unsigned char px[4] = {};
        ui2d_pixel(x, 239 - y, px);
        return std::abs(px[0] - int((argb >> 16) & 0xFF)) <= tolerance &&
               std::abs(px[1] - int((argb >> 8) & 0xFF)) <= tolerance && std::abs(px[2] - int(argb & 0xFF)) <= tolerance;
    }
    static bool lit(int x, int y) {
        unsigned char px[4] = {};
        ui2d_pixel(x, 239 - y, px);
        return px[0] + px[1] + px[2] > 150;
    }
    // The right end of what is drawn along row y from x0.
    static int lit_end(int x0, int y) {
        int x = x0;
        while (x < 320 && lit(x, y)) ++x;
        return x;
    }
    static constexpr uint32_t kBand = 0xFFC0C0C0u;  // the band picture over black
    // Quarter-size places of the art.
    static int q(float v) { return int(v / 4); }
    // Near a button's right end: the minimap's own window frame covers the size button's left.
    static int button_x(int i) { return q(kMapArtButtonX[i] + kMapArtButtonW - 8); }
    static int button_y() { return q(kMapArtButtonY + kMapArtButtonH / 2); }
};

TEST_F(ConsoleDraw, SmallMapFrameButtonsAndZoomMarkFromTheLayout) {
    REQUIRE_GL_2D();
    HudConsole& c = hud_console();
    EXPECT_EQ(c.slot_missing, 0u) << "the layout holds every composition of the console";
    const char* const names[4] = {"t_btn_b", "t_btn_c", "t_btn_size", "t_map_rank"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(names[i]);
        ASSERT_NE(c.button_regions[i], nullptr);
        ASSERT_FALSE(c.button_regions[i]->shapes.empty()) << "the region comes from the layout";
        const TouchShape& s = c.button_regions[i]->shapes.front();
        const float x = i < 3 ? kMapArtButtonX[i] : kMapArtRankButton[0];
        const float y = i < 3 ? kMapArtButtonY : kMapArtRankButton[1];
        EXPECT_NEAR(s.params[0], x, 0.5f);
        EXPECT_NEAR(s.params[1], y, 0.5f);
        EXPECT_NEAR(s.params[2], kMapArtButtonW, 0.5f);
        EXPECT_NEAR(s.params[3], kMapArtButtonH, 0.5f);
    }
    update(20);
    render("console_small");
    const int top = q(kMapArtConsoleSmall[1] - 89) + 1;
    EXPECT_TRUE(is(q(kMapArtConsoleSmall[0]), top, MAP_ART_FRAME)) << "the small map's frame, top edge";
    EXPECT_TRUE(is(q(kMapArtConsoleSmall[0]), q(kMapArtConsoleSmall[1]), 0xFF000000u)) << "inside the frame";
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(is(button_x(i), button_y(), kBand)) << "button " << i;
    const int mark_x = q(kMapArtZoomMark[0]), mark_y = q(kMapArtZoomMark[1] + 8);
    EXPECT_NEAR(lit_end(mark_x, mark_y), mark_x + 4, 1) << "zoom 0: the first mark";
    EXPECT_FALSE(lit(q(kMapArtRankButton[0] + 28), q(kMapArtRankButton[1] + 16))) << "no ranking button when small";

    // Zoom in: the button shows its pressed look, then its loop; the mark grows.
    tap(1);
    EXPECT_EQ(c.map_zoom, 1);
    render("console_pressed");
    EXPECT_TRUE(is(q(kMapArtButtonX[1] + kMapArtButtonW / 2), button_y(), MAP_ART_POINT_OWN, 40)) << "zoom-in pressed";
    EXPECT_TRUE(is(button_x(0), button_y(), kBand)) << "zoom-out untouched";
    EXPECT_NEAR(lit_end(mark_x, mark_y), mark_x + 8, 1) << "zoom 1: the second mark";
    update(20);
    render("console_zoom2");
    EXPECT_TRUE(is(button_x(1), button_y(), kBand)) << "back in its loop";
    tap(1);
    update(20);
    render("console_zoom3");
    EXPECT_NEAR(lit_end(mark_x, mark_y), mark_x + 12, 1) << "zoom 2: the third mark";
}

TEST_F(ConsoleDraw, LargeMapShowsTheRankingButtonInItsTwoLooks) {
    REQUIRE_GL_2D();
    HudConsole& c = hud_console();
    w.flags |= HUD_SORTIE_SHOWN;  // the sortie wait: the large map
    update(20);
    render("console_large");
    const int rx = q(kMapArtRankButton[0] + 28), ry = q(kMapArtRankButton[1] + 16);
    EXPECT_TRUE(is(rx, ry, MAP_ART_POINT_OWN, 40)) << "ranking shown";
    EXPECT_FALSE(is(q(kMapArtConsoleSmall[0]), q(kMapArtConsoleSmall[1] - 89) + 1, MAP_ART_FRAME))
        << "no small frame on the large map";
    tap(3);
    EXPECT_FALSE(c.console_flags & CON_RANK_SHOWN);
    update(5);
    render("console_large_hidden");
    EXPECT_TRUE(is(rx, ry, MAP_ART_POINT_NEUTRAL, 40)) << "ranking hidden: the other look";
}

}  // namespace
