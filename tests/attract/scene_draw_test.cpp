// The demo flight drawn into a small target: letterbox bars and screen fades over a blue
// backdrop at a few frames. QVD_ATTRACT_CAPTURE=prefix writes each frame as
// prefix<frame>.ppm.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "attract/as_demo.h"
#include "base/task.h"
#include "render/gl_api.h"
#include "render/target.h"
#include "scene_fixture.h"
#include "support/gl_env_2d.h"
#include "ui2d/spr.h"
#include "ui2d/spr_bank_parse.h"
#include "ui2d/spr_queue.h"
#include "ui2d/spr_shapes.h"
#include "ui2d/spr_write.h"

namespace {

class SceneDraw : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        if (!ui2d_gl_ready()) return;
        spr_banks_reset();
        spr_queue_clear();
        ui2d_write_rom("rom/2d/spr_attract.bin", spr_write_bank(spr_demo_bank(2)));
        ASSERT_TRUE(spr_set_bank_path(2, "rom/2d/spr_attract.bin"));
        ASSERT_TRUE(spr_load_bank(2));
    }
    void TearDown() override {
        spr_queue_clear();
        spr_banks_reset();
        SceneTest::TearDown();
    }
    // Draws this frame's task draw pass over a blue backdrop and reads it back.
    void render(const std::string& name) {
        spr_queue_reset();
        spr_draw_fullscreen(0xFF0000FFu, 1.0f);
        draw_tasks();
        spr_frame_swap();
        spr_queue_reset();
        RenderTarget* rt = rt_get(RT_SCREEN_2);
        ASSERT_NE(rt, nullptr);
        ui2d_draw_layer0(rt);
        spr_render_layer(1);
        spr_render_layer(2);
        glFinish();
        if (const char* prefix = std::getenv("QVD_ATTRACT_CAPTURE")) {
            std::vector<unsigned char> img(320 * 240 * 3);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, 320, 240, GL_RGB, GL_UNSIGNED_BYTE, img.data());
            if (std::FILE* f = std::fopen((std::string(prefix) + name + ".ppm").c_str(), "wb")) {
                std::fprintf(f, "P6 320 240 255\n");
                for (int y = 239; y >= 0; --y) std::fwrite(img.data() + y * 320 * 3, 1, 320 * 3, f);
                std::fclose(f);
            }
        }
    }
    static uint32_t rgb_at(int x, int y) {  // y from the top
        unsigned char px[4] = {};
        ui2d_pixel(x, 239 - y, px);
        return uint32_t(px[0]) << 16 | uint32_t(px[1]) << 8 | px[2];
    }
    static bool near(uint32_t a, uint32_t b, int tol = 12) {
        for (int s = 0; s < 24; s += 8)
            if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > tol) return false;
        return true;
    }
};

TEST_F(SceneDraw, DemoFlightBarsAndFades) {
    REQUIRE_GL_2D();
    write(1, autoscene_demo_flyover());
    autoscene_start(1);
    struct Shot {
        int updates;      // total updates before the frame
        int bar;          // expected bar height in pixels (top and bottom)
        uint32_t middle;  // expected colour in the middle
    };
    // Full bars: (240 - 320 x 0.41015622) / 2 = 54.4 pixels.
    const Shot shots[] = {
        {1, 3, 0xEFEFFF},    // bars rising; white fade almost opaque (t = 1/30)
        {15, 54, 0x8080FF},  // bars up; white at half
        {120, 54, 0x0000FF}, // the flight with no fade
        {225, 54, 0x000080}, // fading into black, half way
    };
    int done = 0;
    for (const Shot& s : shots) {
        update(s.updates - done);
        done = s.updates;
        render("frame" + std::to_string(s.updates));
        EXPECT_TRUE(near(rgb_at(160, 120), s.middle, 20)) << s.updates << ": " << std::hex << rgb_at(160, 120);
        if (s.bar > 4) {
            EXPECT_EQ(rgb_at(10, 2), 0u) << s.updates;                 // top bar
            EXPECT_EQ(rgb_at(300, 237), 0u) << s.updates;              // bottom bar
            EXPECT_EQ(rgb_at(10, s.bar - 3), 0u) << s.updates;
            EXPECT_NE(rgb_at(10, s.bar + 3), 0u) << s.updates;         // below the bar: the scene
            EXPECT_NE(rgb_at(10, 239 - s.bar - 3), 0u) << s.updates;
        } else {
            EXPECT_EQ(rgb_at(10, 1), 0u) << s.updates;
            EXPECT_NE(rgb_at(10, 8), 0u) << s.updates;
        }
    }
}

}  // namespace
