// The pass runner with a recording fake of the drawing it calls: order, enable bytes,
// the sub-view's second filter run, the shadow pass loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/gl_env.h"
#include "render/gl_api.h"
#include "render/passes.h"
#include "render/render_core.h"
#include "render/target.h"

namespace {
std::vector<std::string> g_log;
bool g_subview_objects = false;
int g_shadow_steps = 0;

void rec(const std::string& s) { g_log.push_back(s); }

RenderPassLinks recording_links() {
    RenderPassLinks l;
    l.draw_bucket = [](int q, int b) { rec("draw " + std::to_string(q) + "." + std::to_string(b)); };
    l.queue_has_objects = [](int q) { return q == 1 ? g_subview_objects : true; };
    l.separate_depth_pending = [](int) { return true; };
    l.light_effect_begin = [] { rec("light+"); };
    l.light_effect_end = [] { rec("light-"); };
    l.sprite_layer = [](int layer) { rec("sprite " + std::to_string(layer)); };
    l.screen_filter = [] { rec("filter"); };
    l.debug_menu = [] { rec("debug"); };
    l.gain_readback = [] { rec("gain"); };
    l.capture_grab = [](int p) { rec("grab " + std::to_string(p)); };
    l.shadow_pass_reset = [] {
        g_shadow_steps = 0;
        rec("shadow reset");
    };
    // Two groups: group 0 one cascade accepted, group 1 refused.
    l.shadow_begin_map = [](int* bucket) {
        if (g_shadow_steps != 0) return false;
        *bucket = 6;
        return true;
    };
    l.shadow_end_map = [] { rec("shadow end"); };
    l.shadow_pass_step = [] { return ++g_shadow_steps < 2; };
    l.shadow_receive_begin = [] { rec("receive+"); };
    l.shadow_receive_end = [] { rec("receive-"); };
    return l;
}

class Passes : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_GL();
        g_log.clear();
        g_subview_objects = false;
        render_pass_set_links(recording_links());
        render_init_passes();
        render_core.render_flags = 0;
    }
    void TearDown() override {
        render_pass_set_links(render_pass_default_links());
        render_init_passes();
        rt_set_current(nullptr);
    }
};
}  // namespace

TEST_F(Passes, DefaultSequenceInOrder) {
    for (int i = 0; i < RENDER_PASS_COUNT; ++i) EXPECT_EQ(i >= 15 && i <= 20 ? 0 : 1, render_core.pass_enabled[i]) << i;
    render_passes_run_all();
    const std::vector<std::string> want = {
        "shadow reset", "draw 0.6", "draw 1.6", "shadow end", "shadow end",           // pass 0
        "sprite 1",                                                                  // 4
        "receive+", "draw 0.1", "light+", "draw 0.0", "light-", "draw 0.5", "draw 0.2", "draw 0.3",
        "receive-",                                                                  // 5
        "gain", "grab 2", "filter", "sprite 0", "grab 3", "sprite 2", "debug",       // 7..13
    };
    EXPECT_EQ(want, g_log);
    // The separate-depth buckets borrowed another depth buffer; the main target has its own back.
    ASSERT_TRUE(rt_set_current(rt_get(RT_SCREEN)));
    EXPECT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE_EXT), gle.CheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT));
}

TEST_F(Passes, EnableBytesSwitchWholePasses) {
    struct Case {
        int pass;
        bool on;
        const char* absent;   // an event the pass would have logged
        const char* present;  // an event it adds (or null)
    };
    const Case cases[] = {
        {7, false, "gain", nullptr},  {7, false, "grab 2", nullptr}, {10, false, "grab 3", nullptr},
        {0, false, "shadow reset", nullptr}, {5, false, "receive+", nullptr}, {13, false, "debug", nullptr},
        {19, true, nullptr, "sprite 0"},
    };
    for (const Case& c : cases) {
        render_init_passes();
        g_log.clear();
        render_core.pass_enabled[c.pass] = c.on ? 1 : 0;
        render_passes_run_all();
        int sprite0 = 0;
        for (const auto& e : g_log) {
            if (c.absent) {
                EXPECT_NE(c.absent, e) << "pass " << c.pass;
            }
            sprite0 += e == "sprite 0";
        }
        if (c.present) {
            EXPECT_EQ(2, sprite0) << "pass " << c.pass;
        }
    }
    render_pass_run(23);  // out of range: nothing
    render_pass_run(-1);
}

TEST_F(Passes, SubviewRunsFiltersTwiceAndClearsItsFlag) {
    g_subview_objects = true;
    render_passes_run_all();
    int filters = 0;
    bool subview_drawn = false;
    for (const auto& e : g_log) {
        filters += e == "filter";
        subview_drawn |= e == "draw 1.1";
    }
    EXPECT_TRUE(subview_drawn);
    EXPECT_EQ(2, filters);
    EXPECT_EQ(0u, render_core.render_flags & (1u << 3));

    g_subview_objects = false;
    g_log.clear();
    render_passes_run_all();
    filters = 0;
    for (const auto& e : g_log) filters += e == "filter";
    EXPECT_EQ(1, filters);
}
