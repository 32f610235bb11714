// Screen effects: the priority rule, the filter requests of the pulse and impact kinds, the
// scene's normal filter scaled by the level, the proximity flash and the fog tint, and the
// cut-scene cut.
#include <gtest/gtest.h>

#include <vector>

#include "base/task.h"
#include "render/filter.h"
#include "stage/scnenv_data.h"
#include "core/core_imports.h"
#include "support/scoped_imports.h"

namespace {

bool g_blocked = false;  // a cut-scene plays
bool g_sortie = false;   // the sortie screen is up

class ScrFx : public ::testing::Test {
protected:
    ScopedImports<CoreImports> imports{core_imports()};
    FilterWork* work = nullptr;
    void SetUp() override {
        task_system_init();
        screen_filter_task_open();
        work = screen_filter_work();
        ASSERT_NE(work, nullptr);
        scrfx_reset();
        g_blocked = g_sortie = false;
        imports->cutscene_playing = [] { return g_blocked; };
        imports->sortie_screen_open = [] { return g_sortie; };
    }
    void TearDown() override {
        scrfx_reset();
        close_all_tasks();
    }
    // One step; answers the filter kinds requested in it.
    std::vector<int> step() {
        work->pending_count = 0;
        scrfx_update();
        std::vector<int> kinds;
        for (int i = 0; i < work->pending_count; ++i) kinds.push_back(work->pending[i].kind);
        return kinds;
    }
    const FilterEntry* pending(int kind) const {
        for (int i = 0; i < work->pending_count; ++i)
            if (work->pending[i].kind == kind) return &work->pending[i];
        return nullptr;
    }
};

TEST_F(ScrFx, PriorityPulseFiltersAndTheirFade) {
    scrfx_request(2);
    EXPECT_EQ(step(), (std::vector<int>{16, 31, 30, 12}));
    EXPECT_EQ(scrfx_current_kind(), 2);
    EXPECT_NEAR(scrfx_level(), 0.01f, 1e-6f);  // full strength at the start
    const float first = pending(31)->params[3].f;
    EXPECT_NEAR(first, 0.12f, 1e-3f);
    scrfx_request(3);  // 6 >= 5: replaces the flash
    step();
    EXPECT_EQ(scrfx_current_kind(), 3);
    scrfx_request(2);  // 5 < 6: dropped
    step();
    EXPECT_EQ(scrfx_current_kind(), 3);
    for (int i = 0; i < 10; ++i) step();
    EXPECT_LT(pending(31)->params[3].f, first);  // fading with the remaining frames
    EXPECT_GT(scrfx_level(), 0.3f);
    for (int i = 0; i < 40; ++i) step();
    EXPECT_EQ(scrfx_current_kind(), 0);
    EXPECT_EQ(step(), (std::vector<int>{12}));  // only the scene's normal filter
    EXPECT_FLOAT_EQ(scrfx_level(), 1.0f);
    // A cut-scene, or the sortie screen, cuts a running effect at once (the core's answers).
    for (bool sortie : {false, true}) {
        SCOPED_TRACE(sortie ? "sortie screen" : "cut-scene");
        g_blocked = g_sortie = false;
        scrfx_request(10);
        scrfx_set_impact({0, 0, -10}, 1.0f, 0.5f);
        EXPECT_EQ(step(), (std::vector<int>{31, 10, 30, 12}));
        EXPECT_NEAR(scrfx_level(), 0.5f, 1e-5f);
        (sortie ? g_sortie : g_blocked) = true;
        scrfx_request(10);
        step();
        EXPECT_EQ(scrfx_current_kind(), 0);
    }
}

TEST_F(ScrFx, ProximityFlashAndFogTint) {
    struct Case {
        float distance, radius;
        bool flash;
        uint32_t alpha;
    } cases[] = {{5, 10, true, uint32_t(int(0.5f * 0.7f * 255.0f))}, {10, 10, false, 0}, {40, 10, false, 0}};
    for (const Case& c : cases) {
        scrfx_report_proximity(c.distance + 3, c.radius);
        scrfx_report_proximity(c.distance, c.radius);  // the nearer report of the frame wins
        step();
        const FilterEntry* f = pending(20);
        ASSERT_EQ(f != nullptr, c.flash) << c.distance;
        if (f) {
            EXPECT_EQ(f->params[0].u, c.alpha << 24 | 0xFFFFFFu);
        }
    }
    const float rgb[3] = {1.0f, 0.5f, 0.0f};
    scrfx_request_fog_tint(rgb, 0.25f);
    step();
    ASSERT_NE(pending(20), nullptr);
    EXPECT_EQ(pending(20)->params[0].u, 0x3FFF7F00u);
    step();
    EXPECT_EQ(pending(20), nullptr);  // one frame per request
}

}  // namespace
