// The pass sequence over the real drawing modules: each sprite layer in its own pass, the
// enable bytes switching whole passes, the test menu's debug text (an import) in pass 13,
// and the frame's order around the screen filter and the sub-view.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "base/task.h"
#include "render/objdraw.h"
#include "render/camera/camera.h"
#include "render/filter.h"
#include "render/gl_api.h"
#include "render/passes.h"
#include "render/render_core.h"
#include "render/render_imports.h"
#include "render/target.h"
#include "support/gl_env.h"
#include "support/scoped_imports.h"
#include "render/spr_queue.h"
#include "render/spr_shapes.h"

namespace {
int g_debug_draws = 0;
std::vector<int> g_drawn;  // the passes that drew the queued objects and the debug text

class Passes : public ::testing::Test {
protected:
    ScopedImports<RenderImports> imports_{render_imports()};
    void SetUp() override {
        REQUIRE_GL();
        g_debug_draws = 0;
        imports_->debug_text_draw = [] { ++g_debug_draws; };
        camera_task_init(nullptr);
        spr_queue_clear();
        render_init_passes();
        render_core.render_flags = 0;
    }
    void TearDown() override {
        spr_queue_clear();
        render_init_passes();
        camera_task_init(nullptr);
        rt_set_current(nullptr);
    }
    // A red square on each sprite layer, 40 pixels high about y 120 of the 320 x 240
    // screen: layer 1 (pass 4) at x 20..60, layer 0 (pass 9) at x 120..160, layer 2
    // (pass 12) at x 220..260.
    static void queue_squares() {
        const float priority[3] = {2, 10, 20};
        for (int i = 0; i < 3; ++i) {
            const float from[2] = {20.f + 100.f * float(i), 120}, to[2] = {60.f + 100.f * float(i), 120};
            spr_draw_line(40, 0xFFFF0000u, from, to, priority[i]);
        }
        spr_frame_swap();
    }
    // Which of the three squares the screen target shows.
    static std::array<bool, 3> squares_shown() {
        EXPECT_TRUE(rt_set_current(rt_get(RT_SCREEN)));
        std::array<bool, 3> shown{};
        for (int i = 0; i < 3; ++i) {
            unsigned char px[4];
            gl_test_pixel(40 + 100 * i, 120, px);
            shown[size_t(i)] = px[0] > 200 && px[1] < 60 && px[2] < 60;
        }
        rt_set_current(nullptr);
        return shown;
    }
};
}  // namespace

TEST_F(Passes, SpriteLayersAndDebugTextInTheirPassesSwitchedByTheEnableBytes) {
    for (int i = 0; i < RENDER_PASS_COUNT; ++i) EXPECT_EQ(i >= 15 && i <= 20 ? 0 : 1, render_core.pass_enabled[i]) << i;
    struct Case {
        int pass;  // switched off (-1: none)
        std::array<bool, 3> squares;  // layer 1, layer 0, layer 2
        int debug_draws;
    };
    const Case cases[] = {
        {-1, {true, true, true}, 1}, {4, {false, true, true}, 1}, {9, {true, false, true}, 1},
        {12, {true, true, false}, 1}, {13, {true, true, true}, 0},
    };
    for (const Case& c : cases) {
        render_init_passes();
        if (c.pass >= 0) render_core.pass_enabled[c.pass] = 0;
        g_debug_draws = 0;
        queue_squares();
        render_passes_run_all();
        EXPECT_EQ(squares_shown(), c.squares) << "pass " << c.pass << " off";
        EXPECT_EQ(g_debug_draws, c.debug_draws) << "pass " << c.pass << " off";
    }
    render_pass_run(23);  // out of range: nothing
    render_pass_run(-1);
    EXPECT_EQ(0u, render_core.render_flags & (1u << 3));  // no sub-view objects: no sub-view drawn
}

// The screen filter (pass 8, a monochrome one here) goes over what the frame drew before it,
// sprite layer 1 of pass 4 among it, and not over layer 0 (pass 9) or layer 2 (pass 12).
// With objects queued for the sub-view, pass 10 draws them after the main scene and the
// filter runs a second time (pass 11), over layer 0 too; a frame without them again has
// no second run.
TEST_F(Passes, FilterCoversWhatCameBeforeItAndRunsAgainAfterTheSubView) {
    task_system_init();
    screen_filter_task_open();
    screen_filter_init();
    imports_->debug_text_draw = [] { g_drawn.push_back(13); };
    struct Case {
        bool subview;
        std::array<bool, 3> red;  // layer 1, layer 0, layer 2 left unfiltered
        std::vector<int> drawn;
    };
    const Case cases[] = {
        {false, {false, true, true}, {5, 13}},
        {true, {false, false, true}, {5, 10, 13}},
        {false, {false, true, true}, {5, 13}},
    };
    for (const Case& c : cases) {
        render_init_passes();
        g_drawn.clear();
        objdraw_init();
        objdraw_set_pass_mask(1);
        put_obj_callback([](void*) { g_drawn.push_back(5); }, nullptr);
        if (c.subview) {
            objdraw_state.layer_group = 1;
            objdraw_set_layer(0);
            put_obj_callback([](void*) { g_drawn.push_back(10); }, nullptr);
            objdraw_state.layer_group = 0;
            objdraw_set_layer(0);
        }
        objdraw_swap();
        FilterRequest r{};
        screen_filter_preset(1, &r);
        ASSERT_EQ(screen_filter_request(&r), 1);
        screen_filter_update();
        screen_filter_copy();
        queue_squares();
        render_passes_run_all();
        EXPECT_EQ(squares_shown(), c.red) << "sub-view " << c.subview;
        EXPECT_EQ(g_drawn, c.drawn) << "sub-view " << c.subview;
        EXPECT_EQ(0u, render_core.render_flags & (1u << 3)) << "the sub-view mark is spent by its filter run";
        for (int i = 0; i < 2; ++i) screen_filter_update();  // the filter expires
    }
    objdraw_reset();
    objdraw_swap();
    objdraw_reset();
    screen_filter_exit();
    close_all_tasks();
}
