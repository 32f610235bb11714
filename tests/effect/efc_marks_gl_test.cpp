// A surface mark drawn the way the game draws it: the marks' draw pass writes its row's
// vertices and queues them through the object drawing; the render side draws the queue
// into a target and the pixels are read back.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "effect/efc_marks.h"
#include "effect/particle_draw.h"
#include "fx_fixture.h"
#include "render/objdraw.h"
#include "render/effect_batch.h"
#include "render/gl_api.h"
#include "render/target.h"
#include "support/gl_env.h"
#include "render/render_imports.h"
#include "support/scoped_imports.h"

namespace {

class MarkGlTest : public FxTest {
protected:
    void SetUp() override {
        gl_test_ready();
        FxTest::SetUp();
    }
};

TEST_F(MarkGlTest, AFlatMarkIsDrawnAtItsPlace) {
    REQUIRE_GL();
    // Row 39 (group 13, layer 0) borrows emitter 977: an opaque, untextured sprite record
    // with texture coordinates (format 3).
    SubEmitterDef r = particle_record_blank();
    r.kind = 1;
    r.format = 3;
    r.blend = 3;
    r.life = 10;
    r.rate = 1;
    r.duration = 1;
    std::vector<ParticleDefData> defs(977, fx_def({particle_record_blank()}));
    defs.push_back(fx_def({r}));
    use(defs);
    EfcMarkRequest q;
    efc_mark_request_init(&q);
    q.group = 13;
    q.position = Vec3{0, 0, -0.12f};
    q.normal = Vec3{0, 0, 1};
    q.size_scale = 0.5f / 0.7f;  // a quad of half a unit
        ASSERT_EQ(efc_mark_place(&q), 1);
    ASSERT_EQ(efc_marks_live(), 1);

    objdraw_init();
    ScopedImports<RenderImports> imports(render_imports());
    imports->effect_draw = particle_effect_draw;
    effect_manager_draw(nullptr);
    effect_batch_flip();
    objdraw_swap();
    effect_renderer_frame();

    rt_set_current(rt_get(RT_SCREEN_2));
    glViewport(0, 0, 320, 240);
    glClearColor(0, 0, 1, 1);  // blue where nothing is drawn
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_FOG);
    objdraw_draw_kind(0, 0, false);
    unsigned char px[4];
    // The renderer has no texture for the row here (no sprite bank): its kind-0 program
    // samples an empty unit, so the mark covers the blue as a dark square of half a clip
    // unit (80 x 60 pixels), turned by its random roll about the normal.
    gl_test_pixel(160, 120, px);
    EXPECT_LT(px[2], 40);
    gl_test_pixel(160 + 15, 120 + 15, px);  // inside whatever the roll
    EXPECT_LT(px[2], 40);
    gl_test_pixel(160 + 60, 120, px);  // beyond the half diagonal (57 pixels)
    EXPECT_GT(px[2], 200);
    gl_test_pixel(10, 10, px);
    EXPECT_GT(px[2], 200);
    if (const char* path = std::getenv("QVD_MARK_DUMP")) {
        std::vector<unsigned char> img(320 * 240 * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, 320, 240, GL_RGBA, GL_UNSIGNED_BYTE, img.data());
        if (FILE* f = std::fopen(path, "wb")) {
            std::fprintf(f, "P6\n320 240\n255\n");
            for (int y = 239; y >= 0; --y)
                for (int x = 0; x < 320; ++x) std::fwrite(&img[size_t(4 * (y * 320 + x))], 1, 3, f);
            std::fclose(f);
        }
    }
    rt_set_current(nullptr);
}

}  // namespace
