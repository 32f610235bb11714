// The gauge panel drawn from the demo art into a 320x240 target (the 1280x768 scene at a
// quarter of its size) and read back: the strip under the two full team bars.
// QVD_HUD_CAPTURE=prefix writes every frame as prefix<name>.ppm to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "hud/battle_art.h"
#include "hud/battle_hud.h"
#include "hud/frame_clock.h"
#include "hud/gauge_panel.h"
#include "render/gl_api.h"
#include "render/target.h"
#include "support/gl_env_2d.h"
#include "ui2d/aet.h"
#include "ui2d/aet_obj.h"
#include "ui2d/spr.h"
#include "ui2d/spr_bank_parse.h"
#include "ui2d/spr_names.h"
#include "ui2d/spr_queue.h"

namespace {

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
        gauge_panel_links_reset();
    }
    void TearDown() override {
        if (!ui2d_gl_ready()) return;
        gauge_panel_release(&panel);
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
    static int bar_end(int x0, int y, uint32_t colour) {
        int x = x0;
        while (x < 320 && is(x, y, colour)) ++x;
        return x;
    }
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
    // Quarter size: the bars start at x 16 and 176, 128 px long when full, rows 4..11; the
    // strip lies under them.
    EXPECT_TRUE(is(10, 14, BATTLE_ART_PANEL)) << "the strip under the bars";
    EXPECT_NEAR(bar_end(17, 8, BATTLE_ART_WIPE01), 16 + 128, 2) << "own gauge full";
    EXPECT_NEAR(bar_end(177, 8, BATTLE_ART_KIRIKAE_CUST), 176 + 128, 2) << "enemy gauge full";
    EXPECT_TRUE(is(160, 8, 0xFF000000u)) << "between the bars";
}

}  // namespace
