// The basic tutorial drawn from our art (layout bank 5, sprite bank 6) on a small target: the
// help panel with the mode tag while a chapter's pages show, the goal display once the goal
// runs, and the time-over stamp when it runs out. QVD_ATTRACT_CAPTURE=prefix writes each
// frame as prefix<name>.ppm.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "attract/tutorial.h"
#include "attract/tutorial_art.h"
#include "attract/tutorial_script.h"
#include "base/mtxstack.h"
#include "base/task.h"
#include "core/frametiming.h"
#include "render/gl_api.h"
#include "render/target.h"
#include "support/gl_env_2d.h"
#include "ui2d/aet.h"
#include "ui2d/aet_obj.h"
#include "render/spr.h"
#include "render/spr_bank_parse.h"
#include "render/spr_names.h"
#include "render/spr_queue.h"
#include "render/spr_write.h"

namespace {

class TutorialDraw : public ::testing::Test {
protected:
    TutorialWork w;
    void SetUp() override {
        if (!ui2d_gl_ready()) return;
        ui2d_reset_2d();
        mtx_init();
        task_system_init();
        frame_step_scale = 1;
        nominal_fps = 60;
        ASSERT_TRUE(ui2d_install_sprite_bank(6, tutorial_art_sprite_bank(), "tut"));
        ui2d_write_rom(std::string("rom/2d/") + kAetBankNames[5], aet_write(tutorial_art_layout_bank()));
        ASSERT_TRUE(aet_load_bank(5));
        goal_display_init(&w.goal);
        help_panel_init(&w.help);
        tutorial_basic_setup(&w);
    }
    void TearDown() override {
        if (!ui2d_gl_ready()) return;
        tutorial_basic_cleanup(&w);
        goal_display_free(&w.goal);
        help_panel_free(&w.help);
        tutorial_help_set_pages(nullptr, 0);
        close_all_tasks();
        aet_free_bank(5);
        spr_queue_clear();
        spr_db_unload();
        spr_banks_reset();
    }
    void frame() {
        tutorial_basic_step(&w);
        goal_display_update(&w.goal);
        help_panel_update(&w.help);
    }
    bool run_until(int step, int cap = 20000) {
        for (int n = 0; n < cap && w.step != step; ++n) frame();
        return w.step == step;
    }
    void render(const char* name) {
        spr_queue_reset();
        for (AetObj* o : w.play_objects)
            if (o && !o->failed) aet_obj_draw(o);
        help_panel_draw(&w.help);
        goal_display_draw(&w.goal);
        spr_frame_swap();
        spr_queue_reset();
        RenderTarget* rt = rt_get(RT_SCREEN_2);
        ASSERT_NE(rt, nullptr);
        ui2d_draw_layer0(rt);
        spr_render_layer(1);
        spr_render_layer(2);
        glFinish();
        ui2d_capture("QVD_ATTRACT_CAPTURE", name);
    }
    static uint32_t rgb_at(int x, int y) {
        unsigned char px[4] = {};
        ui2d_pixel(x, 239 - y, px);
        return 0xFF000000u | uint32_t(px[0]) << 16 | uint32_t(px[1]) << 8 | px[2];
    }
    static bool near(uint32_t a, uint32_t b, int tol = 24) {
        for (int s = 0; s < 24; s += 8)
            if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > tol) return false;
        return true;
    }
};

TEST_F(TutorialDraw, PagesGoalAndTimeOverKeyFrames) {
    REQUIRE_GL_2D();
    // Chapter 2 (the view turn): its first pages with the panel and the mode tag.
    w.step = 70;
    ASSERT_TRUE(run_until(72));
    render("tutorial_pages");
    const int px = int(TUT_ART_PANEL_X) + 200, py = int(TUT_ART_PANEL_Y) + 50;
    EXPECT_TRUE(near(rgb_at(px, py), TUT_ART_PANEL)) << std::hex << rgb_at(px, py);
    EXPECT_FALSE(near(rgb_at(160, 20), TUT_ART_GOAL));  // no goal yet
    // The goal runs: its display at the top.
    ASSERT_TRUE(run_until(79));
    for (int i = 0; i < 30; ++i) frame();
    render("tutorial_goal");
    EXPECT_TRUE(near(rgb_at(int(TUT_ART_GOAL_X) + 120, int(TUT_ART_GOAL_Y) + 20), TUT_ART_GOAL))
        << std::hex << rgb_at(int(TUT_ART_GOAL_X) + 120, int(TUT_ART_GOAL_Y) + 20);
    // Untouched, the time runs out: the time-over stamp in the middle.
    w.timer = 0;
    frame();
    ASSERT_EQ(w.result, 1);
    frame();
    render("tutorial_timeover");
    EXPECT_TRUE(near(rgb_at(160, 110), TUT_ART_TIMEOVER)) << std::hex << rgb_at(160, 110);
    EXPECT_FALSE(near(rgb_at(160, 110), TUT_ART_SUCCESS));
}

}  // namespace
