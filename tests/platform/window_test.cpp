/*
 * Exercises the window's two OpenGL contexts and the frame pacer. The main thread makes a texture
 * and a second thread checks it, draws and presents; results come back through atomics that are
 * read after the join.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <atomic>

#include "platform/clock.h"
#include "platform/sync.h"
#include "platform/window.h"

// The window opens headless, the render context draws and presents on its own
// thread, and objects made in one context are visible in the other.
TEST(PlatWindow, TwoSharedContextsOnTwoThreads) {
    PlatWindowDesc d;
    d.width = 320;
    d.height = 240;
    ASSERT_TRUE(plat_window_open(d));
    int w = 0, h = 0;
    plat_window_size(&w, &h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);

    ASSERT_TRUE(plat_gl_make_current_main());
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    const unsigned char px[4] = {10, 20, 30, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    // Waits until the upload is complete, so the other context doesn't look for the texture while
    // its commands are still queued.
    glFinish();

    std::atomic<int> shared{0};
    std::atomic<int> red{-1};
    PlatThread* t = plat_thread_start([&] {
        // Leaving early keeps shared at 0 and red at -1, so both checks after the join fail.
        if (!plat_gl_make_current_render()) return;
        shared = glIsTexture(tex) ? 1 : 0;
        glClearColor(1.f, 0.f, 0.f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT);
        unsigned char out[4] = {};
        // Read before the swap, because the back buffer's contents are undefined afterwards. A red
        // of 1.0 reads back as 255.
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, out);
        red = out[0];
        plat_gl_swap();
        plat_gl_release_current();
    }, 1, "render-test");
    plat_thread_join(t);
    EXPECT_EQ(shared.load(), 1);
    EXPECT_EQ(red.load(), 255);
    glDeleteTextures(1, &tex);
    plat_window_close();
    EXPECT_FALSE(plat_window_is_open());
}

TEST(PlatPacer, PacesToTheSwapInterval) {
    plat_pace_reset();
    // This first frame after the reset is left out of the timing.
    plat_pace_frame(1);
    uint64_t t0 = plat_usec();
    for (int i = 0; i < 6; ++i) plat_pace_frame(1);
    uint64_t one = plat_usec() - t0;
    // Six frames of 16667 us make 100002 us, so at least 98002 us must pass.
    EXPECT_GE(one, 6u * 16667u - 2000u);
    EXPECT_LT(one, 6u * 16667u + 1000000u);  // generous: CI machines may be loaded
    t0 = plat_usec();
    for (int i = 0; i < 3; ++i) plat_pace_frame(2);
    // Interval 2 doubles the frame time: three frames make 100002 us, with 20000 us of slack.
    EXPECT_GE(plat_usec() - t0, 3u * 33334u - 20000u);
}
