// Effect batches: descriptor interning and layouts, the streaming allocators and one drawn
// batch read back from a target.
#include <gtest/gtest.h>

#include "gl_env.h"
#include "render/effect_batch.h"
#include "render/gl_api.h"
#include "render/target.h"

namespace {
class EffectBatches : public ::testing::Test {
protected:
    void SetUp() override {
        if (!gl_test_ready()) GTEST_SKIP() << "no GL context";
        ASSERT_TRUE(effect_renderer_create());
    }
    void TearDown() override { effect_renderer_destroy(); }
};

TEST_F(EffectBatches, LayoutsFollowTheFormat) {
    struct Case {
        uint8_t kind, format;
        uint8_t want_kind, want_format;
        int32_t stride, uv0, normal;
    } cases[] = {{0, 0, 0, 3, 36, 28, -1}, {1, 0, 1, 1, 28, -1, -1}, {9, 0, 5, 2, 32, -1, -1},
                 {2, 0, 2, 5, 48, 28, 36},  {3, 0, 3, 6, 68, 28, 44},  {4, 0, 4, 4, 44, 28, -1}};
    for (const Case& c : cases) {
        EffectDrawState d{};
        d.kind = c.kind;
        d.format = c.format;
        effect_state_layout(&d);
        EXPECT_EQ(d.kind, c.want_kind);
        EXPECT_EQ(d.format, c.want_format);
        EXPECT_EQ(d.stride, c.stride) << int(c.kind);
        EXPECT_EQ(d.off_uv0, c.uv0) << int(c.kind);
        EXPECT_EQ(d.off_normal, c.normal) << int(c.kind);
    }
}

TEST_F(EffectBatches, InterningSharesEqualDescriptorsUpToTheTableSize) {
    EffectDrawState d{};
    d.kind = 1;
    const EffectDrawState* a = effect_state_intern(d);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(effect_state_intern(d), a);
    for (int i = 1; i < EFFECT_STATES; ++i) {
        d.polygon_offset = float(i);
        ASSERT_NE(effect_state_intern(d), nullptr) << i;
    }
    d.polygon_offset = 999.f;
    EXPECT_EQ(effect_state_intern(d), nullptr);
    EXPECT_EQ(effect_state_count(), EFFECT_STATES);
}

TEST_F(EffectBatches, AllocatorsAlignToTheStrideAndRefuseOverflow) {
    void* p = nullptr;
    EXPECT_EQ(effect_alloc_vertices(28, &p, 1), 0);
    void* q = nullptr;
    EXPECT_EQ(effect_alloc_vertices(36, &q, 10), 1);  // byte 36
    EXPECT_EQ(static_cast<char*>(q) - static_cast<char*>(p), 36);
    EXPECT_EQ(effect_alloc_vertices(36, &q, 0), -1);
    EXPECT_EQ(effect_alloc_vertices(0, &q, 1), -1);
    EXPECT_EQ(effect_alloc_vertices(68, &q, EFFECT_VERTEX_BYTES / 68), -1);  // would reach the end
    ASSERT_NE(effect_alloc_indices(65000), nullptr);
    EXPECT_NE(effect_alloc_indices(534), nullptr);  // 65534 in all
    EXPECT_EQ(effect_alloc_indices(1), nullptr);
    effect_batch_flip();  // a fresh write half
    EXPECT_EQ(effect_alloc_vertices(28, &q, 1), 0);
    EXPECT_NE(effect_alloc_indices(1), nullptr);
}

TEST_F(EffectBatches, AnUntexturedQuadDrawsItsVertexColour) {
    EffectDrawState d{};
    d.kind = 1;
    d.blend = 3;
    const EffectDrawState* s = effect_state_intern(d);
    ASSERT_NE(s, nullptr);
    float* v = nullptr;
    const int32_t first = effect_alloc_vertices(s->stride, reinterpret_cast<void**>(&v), 4);
    ASSERT_EQ(first, 0);
    const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    for (int i = 0; i < 4; ++i) {
        float* x = v + i * 7;
        x[0] = corners[i][0];
        x[1] = corners[i][1];
        x[2] = 0.f;
        x[3] = 1.f;
        x[4] = 0.5f;
        x[5] = 0.f;
        x[6] = 1.f;
    }
    effect_batch_flip();  // the written half goes to the drawing side
    rt_set_current(rt_get(RT_SCREEN_2));
    glViewport(0, 0, 320, 240);
    glClearColor(0, 0, 0, 1);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    for (bool buffer : {false, true}) {
        if (buffer) effect_renderer_frame();
        glClear(GL_COLOR_BUFFER_BIT);
        effect_draw_batch({s, first, 4, nullptr}, buffer);
        unsigned char px[4];
        gl_test_pixel(160, 120, px);
        EXPECT_NEAR(px[0], 255, 2) << buffer;
        EXPECT_NEAR(px[1], 128, 2) << buffer;
        EXPECT_NEAR(px[2], 0, 2) << buffer;
        gl_test_pixel(20, 20, px);
        EXPECT_EQ(px[0], 0) << buffer;
    }
    rt_set_current(nullptr);
}
}  // namespace
