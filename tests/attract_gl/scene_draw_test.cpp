// The demo flight drawn into a small target: the demo prop seen through the scene camera,
// letterbox bars and screen fades over a blue backdrop at a few frames.
// QVD_ATTRACT_CAPTURE=prefix writes each frame as prefix<frame>.ppm.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "attract/as_demo.h"
#include "base/dbhd.h"
#include "base/task.h"
#include "render/objdraw.h"
#include "model/objfile_write.h"
#include "render/objset.h"
#include "render/camera/camera.h"
#include "render/gl_api.h"
#include "render/target.h"
#include "attract/scene_fixture.h"
#include "support/gl_env_2d.h"
#include "render/spr.h"
#include "render/spr_bank_parse.h"
#include "render/spr_queue.h"
#include "render/spr_shapes.h"
#include "render/spr_write.h"

namespace {

class SceneDraw : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        if (!ui2d_gl_ready()) return;
        spr_banks_reset();
        spr_queue_clear();
        write_rom("rom/2d/spr_attract.bin", spr_write_bank(spr_demo_bank(2)));
        ASSERT_TRUE(spr_set_bank_path(2, "rom/2d/spr_attract.bin"));
        ASSERT_TRUE(spr_load_bank(2));
        // The demo prop: set 0 holds one box of half size 0.5 named as the scene's node.
        ObjWriteObject box;
        box.name = "props_demo_box";
        box.sphere[3] = 0.87f;
        box.box[0] = box.box[1] = box.box[2] = 0.5f;
        box.meshes.push_back(obj_box_mesh({0, 0, 0}, 0.5f, 0.5f, 0.5f));
        box.material_textures = {0};
        write_rom("rom/objset/objset.bin", objset_table_write({"props"}));
        write_rom("rom/objset/props_obj.bin", objfile_write({box}));
        write_rom("rom/objset/props_tex.bin", objtex_write(1, {0x100}));
        write_rom("rom/objset/objdb.bin", dbhd_write_hashed({{"props_demo_box", 0x0}}, 2));
        write_rom("rom/objset/texdb.bin", dbhd_write_hashed({{"white", 0x100}}, 2));
        objset_init();
        ASSERT_TRUE(objset_load(0));
        objsets = true;
    }
    void TearDown() override {
        if (objsets) objset_term();
        spr_queue_clear();
        spr_banks_reset();
        SceneTest::TearDown();
    }
    // Draws this frame's task draw pass: the blue backdrop, the scene's objects through the
    // scene camera, then the bars and fades; reads it back.
    void render(const std::string& name) {
        spr_queue_reset();
        objdraw_reset();
        draw_tasks();
        spr_frame_swap();
        spr_queue_reset();
        objdraw_swap();
        RenderTarget* rt = rt_get(RT_SCREEN_2);
        ASSERT_NE(rt, nullptr);
        ui2d_begin_2d(rt);
        glClearColor(0, 0, 1, 1);  // the blue backdrop
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        spr_render_layer(0);
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glColor4f(1, 1, 1, 1);
        camera_apply_gl(w()->camera_slot);
        objdraw_draw_kind(0, 0, false);
        objdraw_swap();
        // Back to the state the sprite passes start from.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_VERTEX_PROGRAM_ARB);
        glDisable(GL_FRAGMENT_PROGRAM_ARB);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 320, 240, 0, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        spr_render_layer(1);
        spr_render_layer(2);
        glFinish();
        ui2d_capture("QVD_ATTRACT_CAPTURE", name);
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
    bool objsets = false;
};

TEST_F(SceneDraw, DemoFlightPropBarsAndFades) {
    REQUIRE_GL_2D();
    write(1, autoscene_demo_flyover());
    autoscene_start(1);
    struct Shot {
        int updates;        // total updates before the frame
        int bar;            // expected bar height in pixels (top and bottom)
        uint32_t backdrop;  // expected colour beside the prop
        uint32_t prop;      // expected colour of the prop at the centre
    };
    // Full bars: (240 - 320 x 0.41015622) / 2 = 54.4 pixels. The camera looks at the prop,
    // so it sits in the middle, growing as the camera comes closer.
    const Shot shots[] = {
        {1, 3, 0xF6F6FF, 0xFFFFFF},     // bars rising; the white fade almost opaque (t = 1/30)
        {15, 54, 0x8080FF, 0xFFFFFF},   // bars up; white at half
        {120, 54, 0x0000FF, 0xFFFFFF},  // the flight with no fade
        {225, 54, 0x000080, 0x808080},  // fading into black, half way
    };
    int done = 0, last_width = 0;
    for (const Shot& s : shots) {
        update(s.updates - done);
        done = s.updates;
        render("frame" + std::to_string(s.updates));
        EXPECT_TRUE(near(rgb_at(160, 122), s.prop, 20)) << s.updates << ": " << std::hex << rgb_at(160, 122);
        EXPECT_TRUE(near(rgb_at(40, 120), s.backdrop, 20)) << s.updates << ": " << std::hex << rgb_at(40, 120);
        int width = 0;  // the prop's width on the middle row
        for (int x = 0; x < 320; ++x) width += near(rgb_at(x, 122), s.prop, 20) && !near(rgb_at(x, 122), s.backdrop, 20);
        if (s.updates >= 15 && s.updates <= 120) {  // (under the first fade both are near white)
            EXPECT_GT(width, last_width) << s.updates;  // the camera comes closer
            last_width = width;
        }
        if (s.bar > 4) {
            EXPECT_EQ(rgb_at(10, 2), 0u) << s.updates;  // top bar
            EXPECT_EQ(rgb_at(300, 237), 0u) << s.updates;  // bottom bar
            EXPECT_EQ(rgb_at(10, s.bar - 3), 0u) << s.updates;
            EXPECT_NE(rgb_at(10, s.bar + 3), 0u) << s.updates;  // below the bar: the scene
            EXPECT_NE(rgb_at(10, 239 - s.bar - 3), 0u) << s.updates;
        } else {
            EXPECT_EQ(rgb_at(10, 1), 0u) << s.updates;
            EXPECT_NE(rgb_at(10, 8), 0u) << s.updates;
        }
    }
}

}  // namespace
