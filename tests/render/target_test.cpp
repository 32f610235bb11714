// Render targets, programs and the full-screen pass on the offscreen driver.
#include <gtest/gtest.h>

#include <vector>

#include "support/gl_env.h"
#include "render/gl_api.h"
#include "render/screen.h"
#include "render/target.h"

TEST(RenderTargetSize, HalvingsFollowTheLogicalScreen) {
    struct Case {
        int id, w, h;
    } cases[] = {{RT_SCREEN, 1024, 600}, {RT_ACCUM_320X240, 512, 300}, {RT_ACCUM_160X120, 256, 150},
                 {RT_ACCUM_40X30, 64, 37}, {RT_BLUR0, 256, 256},        {RT_DOF_TBL_256X1, 256, 1}};
    for (const Case& c : cases) {
        int w = 0, h = 0;
        rt_descriptor_size(c.id, 1024, 600, &w, &h);
        EXPECT_EQ(w, c.w) << rt_name(c.id);
        EXPECT_EQ(h, c.h) << rt_name(c.id);
    }
}

TEST(RenderTargetPass, UnanchoredScaleTwoSamplesTheMiddleHalf) {
    ScreenPass p;
    screen_pass_init(&p);
    ScreenPassInput in = p.inputs[0];
    in.scale_x = in.scale_y = 2.f;
    float st[4];
    screen_pass_coords(in, 100.f, 80.f, false, 320.f, 240.f, st);
    EXPECT_FLOAT_EQ(st[0], 25.f);
    EXPECT_FLOAT_EQ(st[1], 75.f);
    EXPECT_FLOAT_EQ(st[2], 20.f);
    EXPECT_FLOAT_EQ(st[3], 60.f);
    screen_pass_coords(in, 100.f, 80.f, true, 320.f, 240.f, st);  // a 2D texture: normalised
    EXPECT_FLOAT_EQ(st[0], 0.25f);
    EXPECT_FLOAT_EQ(st[3], 0.75f);
}

TEST(RenderTargetGl, EveryTargetUsableAndEveryBuiltInProgramCompiles) {
    REQUIRE_GL();
    for (int i = 0; i < RT_COUNT; ++i) EXPECT_NE(rt_get(i), nullptr) << rt_name(i);
    for (int p = 0; p < RT_PROGRAM_COUNT; ++p) EXPECT_NE(rt_program(p), 0u) << "program " << p;
    EXPECT_EQ(rt_get(RT_SCREEN)->fb.width, 320);
    EXPECT_EQ(rt_get(RT_ACCUM_80X60)->fb.width, 40);
    EXPECT_EQ(rt_get(RT_DEPTHSTENCIL)->tex.gl_name, rt_get(RT_SCREEN)->fb.depth_texture);
    EXPECT_NE(rt_canvas(1), nullptr);
    EXPECT_EQ(rt_canvas(0), nullptr);
    EXPECT_EQ(rt_canvas(34)->width, 64);
}

TEST(RenderTargetGl, PushTwiceRefusedAndPopRestores) {
    REQUIRE_GL();
    RenderTarget* a = rt_get(RT_BLUR0);
    RenderTarget* b = rt_get(RT_BLUR1);
    ASSERT_TRUE(rt_set_current(a));
    EXPECT_TRUE(rt_push(b));
    EXPECT_FALSE(rt_push(a));
    int w, h;
    rt_target_size(&w, &h);
    EXPECT_EQ(w, 256);
    EXPECT_TRUE(rt_pop());
    EXPECT_FALSE(rt_pop());
    EXPECT_EQ(rt_current(), a);
    rt_set_current(nullptr);
}

// A colour written into one target is copied by the full-screen pass into another and
// read back; the masked-copy program keeps only the pixels whose mask is set.
TEST(RenderTargetGl, FullScreenPassCopiesAndMaskedProgramDiscards) {
    REQUIRE_GL();
    RenderTarget* src = rt_get(RT_COMP_SPRITE0);
    RenderTarget* mask = rt_get(RT_COMP_SPRITE1);
    RenderTarget* dst = rt_get(RT_SCREEN_2);
    rt_set_current(src);
    glClearColor(0.2f, 0.6f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    rt_set_current(mask);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 160, 240);  // left half: mask set
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    screen_pass_copy(dst, &src->tex);
    unsigned char px[4];
    gl_test_pixel(100, 100, px);
    EXPECT_NEAR(px[0], 51, 2);
    EXPECT_NEAR(px[1], 153, 2);
    EXPECT_NEAR(px[2], 255, 2);

    rt_set_current(dst);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    ScreenPass p;
    screen_pass_init(&p);
    p.flags = 1u | 2u;  // keep the cleared target, no blending
    p.input_count = 2;
    p.inputs[0].texture = &src->tex;
    p.inputs[1].texture = &mask->tex;
    p.fragment_program = rt_program(10);
    screen_pass(&p);
    gl_test_pixel(40, 120, px);
    EXPECT_NEAR(px[2], 255, 2);
    gl_test_pixel(280, 120, px);
    EXPECT_EQ(px[2], 0);
    rt_set_current(nullptr);
}

namespace {
// Every byte of a target's colour texture, RGBA.
std::vector<unsigned char> texture_bytes(const RenderTarget* t) {
    std::vector<unsigned char> out(size_t(t->fb.width) * size_t(t->fb.height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glBindTexture(t->tex.target, t->tex.gl_name);
    glGetTexImage(t->tex.target, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    glBindTexture(t->tex.target, 0);
    return out;
}

// Fills a target's colour texture with bytes that differ from pixel to pixel and channel
// to channel (alpha included), from `seed`.
std::vector<unsigned char> fill_pattern(const RenderTarget* t, unsigned seed) {
    std::vector<unsigned char> px(size_t(t->fb.width) * size_t(t->fb.height) * 4);
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<unsigned char>((i * 2654435761u + seed) >> 11);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBindTexture(t->tex.target, t->tex.gl_name);
    glTexSubImage2D(t->tex.target, 0, 0, 0, t->fb.width, t->fb.height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glBindTexture(t->tex.target, 0);
    return px;
}
}  // namespace

// The filter pass's screen copy is drawn rather than read back: it must still be the
// screen's bytes exactly, alpha included, under the passes' own state (alpha writes off,
// blending on), and leave the screen bound with its sampling as it was.
TEST(RenderTargetGl, KeptScreenCopyIsTheScreenByteForByte) {
    REQUIRE_GL();
    RenderTarget* screen = rt_get(RT_SCREEN);
    RenderTarget* acc = rt_get(RT_ACCUM_640X480);
    ASSERT_EQ(acc->fb.width, screen->fb.width);
    const std::vector<unsigned char> want = fill_pattern(screen, 7);
    fill_pattern(acc, 99);
    glBindTexture(screen->tex.target, screen->tex.gl_name);
    glTexParameteri(screen->tex.target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glBindTexture(screen->tex.target, 0);
    rt_set_current(screen);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    screen_copy_keep();

    EXPECT_TRUE(texture_bytes(acc) == want);
    GLint bound = 0, filter = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
    EXPECT_EQ(GLuint(bound), screen->fb.framebuffer);
    glBindTexture(screen->tex.target, screen->tex.gl_name);
    glGetTexParameteriv(screen->tex.target, GL_TEXTURE_MIN_FILTER, &filter);
    glBindTexture(screen->tex.target, 0);
    EXPECT_EQ(filter, GL_LINEAR);
    GLboolean mask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_FALSE(mask[3]);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    glDisable(GL_BLEND);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    rt_set_current(nullptr);
}

// The texel-for-pixel present copies the screen target's bytes exactly (a blit where the
// driver has one) into the bound frame buffer and leaves the read binding as it found it.
TEST(RenderTargetGl, PresentIsTheScreenByteForByte) {
    REQUIRE_GL();
    RenderTarget* screen = rt_get(RT_SCREEN);
    RenderTarget* out = rt_get(RT_ACCUM_640X480);  // stands in for the window, of the same size
    ASSERT_EQ(out->fb.width, screen->fb.width);
    ASSERT_EQ(out->fb.height, screen->fb.height);
    ASSERT_EQ(screen->fb.width, int(screen_output_width()));
    const std::vector<unsigned char> want = fill_pattern(screen, 5);
    fill_pattern(out, 77);
    rt_set_current(out);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    screen_present();

    EXPECT_TRUE(texture_bytes(out) == want);
    GLint read = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING_EXT, &read);
    EXPECT_EQ(GLuint(read), out->fb.framebuffer);
    rt_set_current(nullptr);
}

// A filter pass in which no filter draws keeps the copy for a program that bound it in
// this frame; that program's next binding reads the kept copy, not a new one.
TEST(RenderTargetGl, ScreenCopyKeptForItsReaders) {
    REQUIRE_GL();
    RenderTarget* screen = rt_get(RT_SCREEN);
    RenderTarget* acc = rt_get(RT_ACCUM_640X480);
    rt_set_current(screen);
    const std::vector<unsigned char> first = fill_pattern(screen, 1);
    screen_copy_note_read();
    screen_copy_keep_if_read();
    EXPECT_TRUE(texture_bytes(acc) == first);
    fill_pattern(screen, 2);
    screen_copy_note_read();
    EXPECT_TRUE(texture_bytes(acc) == first);
    rt_set_current(nullptr);
}
