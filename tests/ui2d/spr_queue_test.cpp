// The sprite queue: what is queued where, the hand-over at the frame swap, and quads.
#include <gtest/gtest.h>

#include "render/texture.h"
#include "render/spr_queue.h"

namespace {
class SprQueue : public ::testing::Test {
protected:
    void SetUp() override { spr_queue_clear(); }
    void TearDown() override { spr_queue_clear(); }
};
SprDraw record(float priority, uint32_t color = 0xFFFFFFFF, int target = 0) {
    SprDraw r;
    spr_draw_init(&r);
    r.priority = priority;
    r.color = color;
    r.target = target;
    r.flags |= SPR_RECT_BOUND;
    return r;
}
}  // namespace

TEST_F(SprQueue, DropsInvisibleRecordsAndKeepsOrderPerPriority) {
    SprDraw hidden = record(7, 0x00FFFFFF);
    spr_draw(&hidden);
    EXPECT_EQ(spr_queue_count(false, 7), 0);
    SprDraw masked = record(7, 0x00FFFFFF, 1);  // a mask target draws even with alpha 0
    spr_draw(&masked);
    SprDraw a = record(7), b = record(3), c = record(7.9f);
    a.pos[0] = 1;
    c.pos[0] = 2;
    spr_draw(&a);
    spr_draw(&b);
    spr_draw(&c);
    ASSERT_EQ(spr_queue_count(false, 7), 3);
    EXPECT_EQ(spr_queue_node(false, 7, 0, nullptr)->target, 1);
    EXPECT_EQ(spr_queue_node(false, 7, 1, nullptr)->pos[0], 1.f);
    EXPECT_EQ(spr_queue_node(false, 7, 2, nullptr)->pos[0], 2.f);
    EXPECT_EQ(spr_queue_count(false, 3), 1);
    // Out-of-range priorities are clamped, never written outside the lists.
    SprDraw far = record(0);
    spr_draw_at_priority(&far, 99);
    spr_draw_at_priority(&far, -4);
    far.priority = 1e30f;
    spr_draw(&far);
    EXPECT_EQ(spr_queue_count(false, 31), 2);
    EXPECT_EQ(spr_queue_count(false, 0), 1);
}

TEST_F(SprQueue, ChainedTexturesFollowTheirQuad) {
    SprDraw second = record(0), third = record(0), base = record(5);
    second.blend = 3;
    ASSERT_TRUE(spr_draw_add_texture(&base, &second));
    ASSERT_TRUE(spr_draw_add_texture(&base, &third));
    spr_draw(&base);
    ASSERT_EQ(spr_queue_count(false, 5), 3);
    int kind = -1;
    const SprDraw* q = spr_queue_node(false, 5, 0, &kind);
    EXPECT_EQ(kind, SPR_KIND_QUAD);
    const SprDraw* q2 = spr_queue_node(false, 5, 1, &kind);
    EXPECT_EQ(kind, SPR_KIND_CHAIN);
    EXPECT_EQ(q->next, q2);  // points at the queued copy, not the caller's record
    EXPECT_EQ(q2->next, spr_queue_node(false, 5, 2, nullptr));
    SprDraw d = record(0), e = record(0), f = record(0), g = record(0);
    ASSERT_TRUE(spr_draw_add_texture(&d, &e));
    ASSERT_TRUE(spr_draw_add_texture(&d, &f));
    ASSERT_TRUE(spr_draw_add_texture(&d, &g));
    SprDraw h = record(0);
    EXPECT_FALSE(spr_draw_add_texture(&d, &h));  // at most three links
}

TEST_F(SprQueue, SwapHandsOverAndResetClearsOnlyTheMainSide) {
    SprDraw a = record(7);
    spr_draw(&a);
    spr_frame_swap();
    spr_queue_reset();  // the next frame starts after the swap
    EXPECT_EQ(spr_queue_count(true, 7), 1);  // the render side still holds the frame
    EXPECT_EQ(spr_queue_count(false, 7), 0);
    spr_draw(&a);
    spr_draw(&a);
    EXPECT_EQ(spr_queue_count(true, 7), 1);
    EXPECT_EQ(spr_queue_used(false), 2);
    // A full pool drops further records instead of writing past it.
    testing::internal::CaptureStderr();
    for (int i = 0; i < SPR_NODES + 10; ++i) spr_draw(&a);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(spr_queue_used(false), SPR_NODES);
}

TEST(SprQuad, PivotsFlipsAndWholeTextures) {
    Texture t{};
    t.width = 64;
    t.height = 32;
    t.target = 0x0DE1;
    SprDraw r;
    spr_draw_init(&r);
    r.texture = &t;  // no rectangle: the whole texture
    r.pos[0] = 100;
    r.pos[1] = 50;
    r.flags = SPR_ALIGN_CC | SPR_ALIGN_LT;  // the first flag in the test order wins: (0, 0)
    float c[4][3], st[4][2];
    ASSERT_TRUE(spr_quad_build(&r, c, st));
    EXPECT_FLOAT_EQ(c[0][0], 100);
    EXPECT_FLOAT_EQ(c[0][1], 50);
    EXPECT_FLOAT_EQ(c[2][0], 164);
    EXPECT_FLOAT_EQ(c[2][1], 82);
    EXPECT_FLOAT_EQ(st[0][0], 0);
    EXPECT_FLOAT_EQ(st[0][1], 1);  // top of the texture: its origin is at the bottom
    EXPECT_FLOAT_EQ(st[2][0], 1);
    EXPECT_FLOAT_EQ(st[2][1], 0);
    // Centre pivot, a sub-rectangle, a mirror and a pixel-sized scale.
    r.flags = SPR_ALIGN_CC | SPR_FLIP_X | SPR_SCALE_X_PIXELS;
    r.u0 = 16;
    r.v0 = 0;
    r.u1 = 32;
    r.v1 = 16;
    r.scale[0] = 32;  // 32 pixels wide from a 16-pixel rectangle
    ASSERT_TRUE(spr_quad_build(&r, c, st));
    EXPECT_FLOAT_EQ(c[0][0], 100 - 16);
    EXPECT_FLOAT_EQ(c[1][0], 100 + 16);
    EXPECT_FLOAT_EQ(c[0][1], 50 - 8);
    EXPECT_FLOAT_EQ(st[0][0], 0.5f);   // s0 and s1 swapped
    EXPECT_FLOAT_EQ(st[1][0], 0.25f);
    EXPECT_FLOAT_EQ(st[0][1], 1.f);
    EXPECT_FLOAT_EQ(st[2][1], 0.5f);
    SprDraw none;
    spr_draw_init(&none);
    none.sprite_id = 0x00FF0000;  // a bank that is not loaded
    EXPECT_FALSE(spr_quad_build(&none, c, st));
}
