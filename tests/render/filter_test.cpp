// Screen filters: the request rules, the per-frame merge and the drawn pixels of a few
// kinds over a known two-colour screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "base/task.h"
#include "support/gl_env.h"
#include "render/filter.h"
#include "render/filter_internal.h"
#include "render/gl_api.h"
#include "render/target.h"

namespace {
class ScreenFilter : public ::testing::Test {
protected:
    void SetUp() override {
        task_system_init();
        screen_filter_task_open();
        work = screen_filter_work();
        ASSERT_NE(work, nullptr);
        if (gl_test_ready()) screen_filter_init();
    }
    void TearDown() override {
        if (gl_test_ready()) screen_filter_exit();
        close_all_tasks();
    }
    static int request(int kind, int duration = 1) {
        FilterRequest r{};
        screen_filter_preset(kind, &r);
        r.duration = duration;
        return screen_filter_request(&r);
    }
    int active_kind(int i) const { return work->active[i].kind; }
    FilterWork* work = nullptr;
};

TEST_F(ScreenFilter, RequestRulesOfThePendingList) {
    EXPECT_EQ(request(0), 0);
    EXPECT_EQ(request(40), 0);
    const int kinds[8] = {1, 5, 7, 8, 10, 11, 12, 15};
    for (int k : kinds) EXPECT_EQ(request(k), 1) << k;
    EXPECT_EQ(request(16), -1);    // full, no entry of the kind
    EXPECT_EQ(request(8, 9), 1);   // same kind overwrites in place
    EXPECT_EQ(work->pending_count, 8);
    EXPECT_EQ(work->pending[3].total, 9);
    close_all_tasks();
    EXPECT_EQ(screen_filter_work(), nullptr);
    EXPECT_EQ(request(1), 0);      // no task
}

TEST_F(ScreenFilter, PendingNoiseForcesOneFrameAndIsNotMerged) {
    EXPECT_EQ(request(31, 5), 1);
    EXPECT_EQ(request(31, 5), 1);
    EXPECT_EQ(request(1, 5), 1);
    ASSERT_EQ(work->pending_count, 3);
    EXPECT_EQ(work->pending[0].total, 5);
    EXPECT_EQ(work->pending[1].total, 1);
    EXPECT_EQ(work->pending[2].total, 1);
}

TEST_F(ScreenFilter, LifetimeGroupOrderAndSuppress) {
    // Requested in reverse of their draw order: 1 and 31 (groups 4, 3), 8 (2), 11 (1).
    request(1, 3);
    request(8, 0);  // a duration of 0 lives one frame like 1
    request(11, 2);
    request(31, 1);
    screen_filter_update();
    ASSERT_EQ(work->active_count, 4);
    const int order[4] = {11, 8, 31, 1};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(active_kind(i), order[i]);

    screen_filter_suppress(1);
    screen_filter_update();  // 8 and 31 expired; 1 skipped once
    ASSERT_EQ(work->active_count, 2);
    EXPECT_EQ(active_kind(0), 11);
    EXPECT_EQ(active_kind(1), 1);
    EXPECT_TRUE(work->active[1].skip);

    request(11, 4);  // restarts the live kind
    screen_filter_update();
    ASSERT_EQ(work->active_count, 2);
    EXPECT_FALSE(work->active[1].skip);
    EXPECT_EQ(work->active[0].remaining, 4);

    for (int i = 0; i < 4; ++i) screen_filter_update();
    ASSERT_EQ(work->active_count, 1);  // never empty: a kind-0 entry that draws nothing
    EXPECT_EQ(active_kind(0), 0);
}

TEST_F(ScreenFilter, RestartOfALiveKindIsKeptWhenTheListIsFull) {
    const int kinds[8] = {1, 5, 7, 8, 10, 11, 12, 15};
    for (int k : kinds) request(k, 10);
    screen_filter_update();
    ASSERT_EQ(work->active_count, 8);
    FilterRequest r{};
    screen_filter_preset(8, &r);
    r.duration = 30;
    r.params[0].f = 0.25f;
    ASSERT_EQ(screen_filter_request(&r), 1);
    request(16, 10);  // a new kind does not fit
    screen_filter_update();
    ASSERT_EQ(work->active_count, 8);
    bool found = false;
    for (int i = 0; i < 8; ++i) {
        EXPECT_NE(active_kind(i), 16);
        if (active_kind(i) == 8) {
            found = true;
            EXPECT_EQ(work->active[i].remaining, 30);
            EXPECT_FLOAT_EQ(work->active[i].params[0].f, 0.25f);
        }
    }
    EXPECT_TRUE(found);
}

TEST(ScreenFilterFocus, BandIsSharpAroundTheFocusAndRisesOutside) {
    uint32_t t[256];
    // A target far away on a (1, 10000) camera: the focus is deep in the table.
    screen_filter_focus_table(-400.f, 1.f, 10000.f, 255, 1, t);
    int first_zero = -1, last_zero = -1;
    for (int i = 0; i < 256; ++i)
        if (t[i] == 0) {
            if (first_zero < 0) first_zero = i;
            last_zero = i;
        }
    ASSERT_GT(first_zero, 0);
    EXPECT_EQ(t[first_zero - 1], 0xFFFFFFFFu / 255u);
    EXPECT_GT(t[0], t[first_zero - 1]);
    if (last_zero < 255) {
        EXPECT_EQ(t[last_zero + 1], 0xFFFFFFFFu);  // saturates at once beyond
    }
    // Behind the band's reach (w >= 1): no blur anywhere; a degenerate camera stays finite.
    screen_filter_focus_table(-600.f, 1.f, 100.f, 1, 1, t);
    for (uint32_t v : t) ASSERT_EQ(v, 0u);
    screen_filter_focus_table(0.f, 1.f, 1.f, 0, 0, t);
}

// Left half colour A, right half colour B on the screen target; one frame of filters.
struct Colour {
    int r, g, b;
};
void fill_halves(Colour a, Colour b) {
    rt_set_current(rt_get(RT_SCREEN));
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 160, 240);
    glClearColor(a.r / 255.f, a.g / 255.f, a.b / 255.f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(160, 0, 160, 240);
    glClearColor(b.r / 255.f, b.g / 255.f, b.b / 255.f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

TEST_F(ScreenFilter, KindsDrawTheExpectedPixels) {
    REQUIRE_GL();
    const Colour A{204, 102, 51}, B{20, 200, 100};
    auto mono = [](Colour c) {  // preset contrast 1, centre 0.1, brightness 0.041
        const float l = (0.299f * c.r + 0.587f * c.g + 0.114f * c.b) / 255.f;
        const int v = std::clamp(int(((l - 0.1f) * 2.f + 0.041f) * 255.f + 0.5f), 0, 255);
        return Colour{v, v, v};
    };
    struct Param {
        int index;
        float value;
    };
    struct Case {
        const char* name;
        int kinds[2];
        Param params[3];
        Colour left, right;
    } cases[] = {
        {"monochrome preset", {1, 0}, {}, mono(A), mono(B)},
        {"colour matrix neutral", {30, 0}, {{2, 1.f}}, A, B},
        {"colour matrix gains", {30, 0}, {{2, 1.f}, {3, 0.5f}, {5, 0.f}}, {102, 102, 0}, {10, 200, 0}},
        {"colour matrix no saturation", {30, 0}, {}, {77, 128, 153}, {150, 60, 110}},
        {"gains then monochrome", {30, 1}, {{2, 1.f}, {4, 0.f}, {5, 0.f}}, mono({204, 0, 0}), mono({20, 0, 0})},
        {"ghost radius 0", {15, 0}, {{0, 0.f}}, A, B},
        {"heat without its map", {37, 0}, {}, A, B},
        {"depth of field without a target", {5, 0}, {}, A, B},
        {"soft glow without blur passes", {12, 0}, {{5, 0.f}}, A, B},
        {"blur without strength", {8, 0}, {{0, -1.f}}, A, B},
    };
    for (const Case& c : cases) {
        for (int k : c.kinds) {
            if (!k) continue;
            FilterRequest r{};
            screen_filter_preset(k, &r);
            if (k == c.kinds[0])
                for (const Param& p : c.params)
                    if (p.index || p.value != 0.f) r.params[p.index].f = p.value;
            ASSERT_EQ(screen_filter_request(&r), 1);
        }
        screen_filter_update();
        screen_filter_copy();
        fill_halves(A, B);
        screen_filter_render();
        unsigned char px[4];
        const Colour expect[2] = {c.left, c.right};
        const int xs[2] = {80, 240};
        for (int s = 0; s < 2; ++s) {
            gl_test_pixel(xs[s], 120, px);
            EXPECT_NEAR(px[0], expect[s].r, 3) << c.name << " side " << s;
            EXPECT_NEAR(px[1], expect[s].g, 3) << c.name << " side " << s;
            EXPECT_NEAR(px[2], expect[s].b, 3) << c.name << " side " << s;
        }
        for (int i = 0; i < 2; ++i) screen_filter_update();  // let the entries expire
    }
    rt_set_current(nullptr);
}

// A kind whose settings draw nothing this frame is idle, so the pass takes no screen copy
// for it; with the settings that draw it is not.
TEST_F(ScreenFilter, KindsWithNothingToDrawAreIdle) {
    REQUIRE_GL();
    struct Case {
        const char* name;
        int kind;
        int index;  // the parameter changed from the preset (-1: none)
        int32_t value;
        int strips;
        bool idle;
    } cases[] = {
        {"soft glow preset", 12, -1, 0, 0, false},
        {"soft glow, no passes", 12, 5, 0, 0, true},
        {"bright glow, negative passes", 11, 5, -3, 0, true},
        {"blur preset", 8, -1, 0, 0, false},
        {"blur, no passes", 8, 1, 0, 0, true},
        {"radial strips, none made", 10, -1, 0, 0, true},
        {"shift strips, some made", 16, -1, 0, 4, false},
        {"monochrome (always draws)", 1, -1, 0, 0, false},
    };
    for (const Case& c : cases) {
        FilterRequest r{};
        screen_filter_preset(c.kind, &r);
        if (c.index >= 0) r.params[c.index].i = c.value;
        FilterEntry e{};
        e.kind = c.kind;
        std::copy(std::begin(r.params), std::end(r.params), std::begin(e.params));
        FilterWork w{};
        w.strip_count = c.strips;
        const FilterKind& k = filter_kind(c.kind);
        ASSERT_NE(k.draw, nullptr) << c.name;
        EXPECT_EQ(k.idle && k.idle(w, e), c.idle) << c.name;
    }
}

TEST_F(ScreenFilter, ScanLinesDarkenEveryOtherRow) {
    REQUIRE_GL();
    FilterRequest r{};
    screen_filter_preset(24, &r);
    r.params[0].u = 0xFFFFFFFFu;
    r.params[1].u = 0xFF000000u;
    ASSERT_EQ(screen_filter_request(&r), 1);
    screen_filter_update();
    screen_filter_copy();
    fill_halves({200, 100, 50}, {200, 100, 50});
    screen_filter_render();
    unsigned char row_a[4], row_b[4];
    gl_test_pixel(100, 10, row_a);  // rows of colour A (white: the picture) and B (black)
    gl_test_pixel(100, 11, row_b);
    EXPECT_NEAR(row_a[0], 200, 3);
    EXPECT_NEAR(row_a[1], 100, 3);
    EXPECT_NEAR(row_b[0], 0, 3);
    rt_set_current(nullptr);
}
}  // namespace
