// The movie's picture on a GL target: planes uploaded into the movie textures come out
// as colour the right way up, and a movie played by the movie task shows its pattern.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "base/task.h"
#include "support/scoped_imports.h"
#include "support/gl_env_2d.h"
#include "platform/media.h"
#include "render/gl_api.h"
#include "render/render_imports.h"
#include "render/render_thread.h"
#include "render/target.h"
#include "render/texture.h"
#include "sound/movie_task.h"
#include "sound/sound_imports.h"
#include "sound/snd_state.h"
#include "render/movie_sprite.h"
#include "render/spr_queue.h"

namespace {
struct Rgb {
    int r, g, b;
};

// Draws what the queue holds with the movie's 1024x600 picture filling the 320x240 target.
void draw_queued(RenderTarget* rt) {
    spr_frame_swap();
    spr_queue_reset();
    ui2d_begin_2d(rt);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, MOVIE_TEX_W, MOVIE_TEX_H, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    spr_render_layer(0);
    glFinish();
}

// A render thread that draws no GL: its frame lasts while `g_hold` is set.
std::atomic<bool> g_hold{false}, g_in_frame{false};
bool attach_nothing() { return true; }
void nothing() {}
void held_frame() {
    g_in_frame = true;
    while (g_hold.load()) std::this_thread::yield();
    g_in_frame = false;
}

// The first luma texel of a set, read back on this thread's context.
int luma_texel(int set) {
    std::vector<uint8_t> px(size_t(MOVIE_TEX_W) * MOVIE_TEX_H);
    glBindTexture(GL_TEXTURE_2D, movie_sprite_texture(set, false)->gl_name);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, px.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return px[0];
}

// The colour at a place of the 1024x600 picture (y down).
Rgb at(int x, int y) {
    unsigned char px[4];
    ui2d_pixel(x * 320 / MOVIE_TEX_W, 239 - y * 240 / MOVIE_TEX_H, px);
    return {px[0], px[1], px[2]};
}

void expect_near(const Rgb& got, const Rgb& want, int tolerance, const char* what) {
    EXPECT_NEAR(got.r, want.r, tolerance) << what;
    EXPECT_NEAR(got.g, want.g, tolerance) << what;
    EXPECT_NEAR(got.b, want.b, tolerance) << what;
}

class MovieSprite : public ::testing::Test {
protected:
    ScopedImports<SoundImports> movie_out_{sound_imports()};
    RenderTarget* rt = nullptr;
    void SetUp() override {
        if (!ui2d_gl_ready()) GTEST_SKIP() << "no GL context";
        ui2d_use_root();
        spr_queue_clear();
        ASSERT_TRUE(spr_programs_create());
        rt = rt_get(RT_SCREEN_2);
        ASSERT_NE(rt, nullptr);
        // The movie task's frames go to the real sprite layer.
        movie_out_->movie_create_textures = movie_sprite_create_textures;
        movie_out_->movie_upload = movie_sprite_upload;
        movie_out_->movie_draw = movie_sprite_draw;
        movie_out_->movie_release_textures = movie_sprite_release_textures;
    }
    void TearDown() override {
        if (ui2d_gl_ready()) {
            spr_programs_delete();
            rt_set_current(nullptr);
        }
    }
};
}  // namespace

TEST_F(MovieSprite, PlanesBecomeColourTheRightWayUp) {
    movie_sprite_create_textures();
    for (int set = 0; set < 2; ++set) {
        ASSERT_NE(movie_sprite_texture(set, false), nullptr);
        ASSERT_NE(movie_sprite_texture(set, true), nullptr);
        EXPECT_EQ(movie_sprite_texture(set, true)->width, MOVIE_TEX_W / 2);
    }
    // Full-range Y, Cb, Cr of four rows of bands, top to bottom.
    struct Band {
        uint8_t y, u, v;
        Rgb want;
    };
    const Band bands[4] = {
        {255, 128, 128, {255, 255, 255}},  // white
        {128, 128, 255, {255, 38, 128}},    // Cr lifts red and lowers green
        {128, 255, 128, {128, 84, 255}},    // Cb lifts blue
        {16, 128, 128, {16, 16, 16}},       // dark grey
    };
    std::vector<uint8_t> luma(size_t(MOVIE_TEX_W) * MOVIE_TEX_H);
    std::vector<uint8_t> chroma(size_t(MOVIE_TEX_W / 2) * (MOVIE_TEX_H / 2) * 2);
    for (int y = 0; y < MOVIE_TEX_H; ++y)
        std::fill_n(&luma[size_t(y) * MOVIE_TEX_W], MOVIE_TEX_W, bands[y * 4 / MOVIE_TEX_H].y);
    for (int y = 0; y < MOVIE_TEX_H / 2; ++y)
        for (int x = 0; x < MOVIE_TEX_W / 2; ++x) {
            const Band& b = bands[y * 8 / MOVIE_TEX_H];
            chroma[(size_t(y) * (MOVIE_TEX_W / 2) + x) * 2] = b.u;
            chroma[(size_t(y) * (MOVIE_TEX_W / 2) + x) * 2 + 1] = b.v;
        }
    movie_sprite_upload(1, luma.data(), chroma.data());
    movie_sprite_draw(1, 7);
    draw_queued(rt);
    for (int i = 0; i < 4; ++i) expect_near(at(512, i * 150 + 75), bands[i].want, 4, "band");

    movie_sprite_release_textures();
    EXPECT_EQ(movie_sprite_texture(1, false), nullptr);
    movie_sprite_draw(1, 7);  // nothing to draw with: nothing queued
    EXPECT_EQ(spr_queue_count(false, 7), 0);
}

// No texel upload reaches GL while the render thread draws (the software driver's upload
// reads the other context's scenes unlocked): it waits for the frame hand-off, and one
// kept past the textures' release is dropped with its planes.
TEST_F(MovieSprite, UploadWhileTheRenderThreadDrawsWaitsForTheHandOff) {
    movie_sprite_create_textures();
    std::vector<uint8_t> chroma(size_t(MOVIE_TEX_W / 2) * (MOVIE_TEX_H / 2) * 2, 128);
    std::vector<uint8_t> dark(size_t(MOVIE_TEX_W) * MOVIE_TEX_H, 10), light(dark.size(), 200);
    movie_sprite_upload(1, dark.data(), chroma.data());  // no render thread: at once
    EXPECT_EQ(luma_texel(1), 10);

    ScopedImports<RenderImports> imp(render_imports());
    imp->thread_attach = attach_nothing;
    imp->thread_setup = imp->thread_present = imp->thread_detach = nothing;
    imp->thread_frame = held_frame;
    ASSERT_TRUE(render_thread_launch());
    const auto draw_held = [] {
        g_hold = true;
        render_thread_kick();
        while (!g_in_frame.load()) std::this_thread::yield();
    };
    draw_held();
    movie_sprite_upload(1, light.data(), chroma.data());
    EXPECT_EQ(luma_texel(1), 10) << "uploaded while the render thread draws";
    g_hold = false;
    render_wait_frame();
    movie_sprite_frame_swap();
    EXPECT_EQ(luma_texel(1), 200);
    movie_sprite_frame_swap();  // nothing kept any more

    // Kept, then the owner releases the textures and frees its planes before the hand-off.
    draw_held();
    auto gone = std::make_unique<std::vector<uint8_t>>(dark);
    movie_sprite_upload(1, gone->data(), chroma.data());
    g_hold = false;
    render_wait_frame();
    movie_sprite_release_textures();
    gone.reset();
    movie_sprite_create_textures();
    movie_sprite_frame_swap();  // must not read the freed planes
    render_thread_stop();
    movie_sprite_release_textures();
}

TEST_F(MovieSprite, MovieTaskShowsTheDemoPattern) {
    const std::string dir = ui2d_root() + "/opt/rom/movie";
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(media_write_demo_movie((dir + "/test.wmv").c_str(), MOVIE_TEX_W, MOVIE_TEX_H, 10, 30, false));
    snd_setup_core(true);
    task_system_init();
    movie_task_create();
    ASSERT_TRUE(movie_play(0, false, true));
    TaskInfo* t = find_task(29);
    ASSERT_NE(t, nullptr);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!movie_work()->frame_ready && std::chrono::steady_clock::now() < until) {
        t->update(t->work);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(movie_work()->frame_ready);
    spr_queue_clear();
    t->draw(t->work);
    draw_queued(rt);
    // The bars, left to right: white, black, red, blue (limited-range video levels).
    const Rgb bars[4] = {{235, 235, 235}, {16, 16, 16}, {238, 14, 14}, {16, 15, 239}};
    for (int i = 0; i < 4; ++i)
        for (int y : {100, 500}) expect_near(at(i * 256 + 128, y), bars[i], 24, "bar");
    close_all_tasks();
    snd_teardown_core();
}
