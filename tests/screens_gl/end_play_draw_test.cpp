// The end-play overlay's button drawn from its art: red while the end can be chosen, under
// the grey cover on the retry screen and for the one frame gsqt_hide_once covers.
// QVD_SCREENS_CAPTURE=prefix writes each frame as prefix<name>.ppm. Counted with the
// screens tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/mtxstack.h"
#include "base/task.h"
#include "card/card_services.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "modes/gamemode.h"
#include "core/launch.h"
#include "support/test_card.h"
#include "hud/overlay_art.h"
#include "render/gl_api.h"
#include "render/target.h"
#include "screens/gameseq/end_play.h"
#include "screens/gameseq/end_play_art.h"
#include "support/gl_env_2d.h"
#include "ui2d/aet.h"
#include "render/spr.h"
#include "render/spr_bank_parse.h"
#include "render/spr_names.h"
#include "render/spr_queue.h"
#include "render/spr_write.h"
#include "ui2d/touch.h"

namespace {

// Drives the end-play task through its states and checks each one by the colour of a single pixel
// on the screen target. SetUp builds the sprite and layout banks in memory and starts the task
// system. The test then changes the game mode or calls gsqt_hide_once, runs tasks for a frame, and
// render draws the work's current state for button_centre to sample. Game flow, launch settings
// and banks are global, so TearDown puts them back for the next test.
class EndPlayDraw : public ::testing::Test {
protected:
    TestCard card;
    void SetUp() override {
        if (!ui2d_gl_ready()) return;
        ui2d_use_screen(8);  // the whole 1024 x 600 screen
        frame_step_scale = 1;
        ui2d_reset_2d();
        mtx_init();
        SprWriteBank bank;
        overlay_art_add_sprites(bank);
        overlay_art_add_text_cell(bank);
        ASSERT_TRUE(ui2d_install_sprite_bank(2, bank, "endplay"));
        // The sprite bank goes in before this layout bank is loaded, because a layout's pictures
        // resolve against the sprite names at load.
        ui2d_write_rom(std::string("rom/2d/") + kAetBankNames[2], aet_write(end_play_art_layout_bank({})));
        ASSERT_TRUE(aet_load_bank(2));
        task_system_init();
        touch_region_task_open();
        game_flow_reset();
        game_flow().flags = 0;
        card.loaded = true;
        launch_block.quiet_level = 0;
    }
    void TearDown() override {
        if (!ui2d_gl_ready()) return;
        ui2d_use_screen(0);
        close_all_tasks();
        launch_block.quiet_level = 0;
        game_flow_reset();
        aet_banks_reset();
        spr_queue_clear();
        spr_db_unload();
        spr_banks_reset();
    }
    // Calls gsqt_draw itself and runs no tasks, so a change made by the test shows only if a task
    // frame has passed or the draw reads it directly.
    void render(const char* name) {
        spr_queue_reset();
        GsqtWork* w = gsqt_work();
        ASSERT_NE(w, nullptr);
        gsqt_draw(w);
        spr_frame_swap();
        spr_queue_reset();
        RenderTarget* rt = rt_get(RT_SCREEN_2);
        ASSERT_NE(rt, nullptr);
        ui2d_draw_layer0(rt);
        spr_render_layer(2);  // priorities 16 and up
        glFinish();
        ui2d_capture("QVD_SCREENS_CAPTURE", name);
    }
    // GL counts rows from the bottom, so y is flipped: in a 600-line view y = 20 reads row 579.
    // Alpha is forced to FF.
    static uint32_t rgb_at(int x, int y) {
        unsigned char px[4] = {};
        ui2d_pixel(x, ui2d_view_height() - 1 - y, px);
        return 0xFF000000u | uint32_t(px[0]) << 16 | uint32_t(px[1]) << 8 | px[2];
    }
    // Compares blue, green and red separately and ignores alpha; a difference of exactly tol still
    // passes.
    static bool near(uint32_t a, uint32_t b, int tol = 24) {
        for (int s = 0; s < 24; s += 8)
            if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > tol) return false;
        return true;
    }
    static uint32_t button_centre() {
        const EndPlayArtRect& r = END_PLAY_ART_PX;
        return rgb_at(int(r.x + r.w / 2), int(r.y + r.h / 2));
    }
};

TEST_F(EndPlayDraw, ButtonUsableGreyedAndHiddenForOneFrame) {
    REQUIRE_GL_2D();
    game_flow().mode = SELECT;
    ASSERT_NE(gsqt_open(), nullptr);
    for (int i = 0; i < 3; ++i) run_tasks();
    render("endplay_usable");
    EXPECT_TRUE(near(button_centre(), HUD_ART_NO)) << std::hex << button_centre();
    EXPECT_TRUE(near(rgb_at(20, 20), 0xFF000000u));  // nothing else is drawn

    gsqt_hide_once();
    run_tasks();
    render("endplay_hidden");
    // The hide covers one task frame: the next run_tasks, with no further call, brings the red
    // back.
    EXPECT_TRUE(near(button_centre(), HUD_ART_COVER)) << std::hex << button_centre();
    run_tasks();
    render("endplay_back");
    EXPECT_TRUE(near(button_centre(), HUD_ART_NO)) << std::hex << button_centre();

    game_flow().mode = RETRY;
    run_tasks();
    render("endplay_retry");
    EXPECT_TRUE(near(button_centre(), HUD_ART_COVER)) << std::hex << button_centre();

    // "-Q=2" draws nothing.
    launch_block.quiet_level = 2;
    // No run_tasks comes before this render, so the quiet level has to act in the draw itself.
    render("endplay_quiet");
    EXPECT_TRUE(near(button_centre(), 0xFF000000u)) << std::hex << button_centre();
}

}  // namespace
