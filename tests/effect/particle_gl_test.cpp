// A particle drawn the way the game draws it: the effect manager's draw queues its batch
// through the object drawing, the render side draws the queue into a target, and the
// pixels are read back.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "effect/particle_draw.h"
#include "fx_fixture.h"
#include "support/gl_env.h"
#include "render/objdraw.h"
#include "render/effect_batch.h"
#include "render/gl_api.h"
#include "render/target.h"
#include "render/render_imports.h"
#include "support/scoped_imports.h"

namespace {

// Writes the bound target as a binary PPM (for looking at the frame by hand).
void dump(const char* path) {
    std::vector<unsigned char> px(320 * 240 * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 320, 240, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    FILE* f = std::fopen(path, "wb");
    if (!f) return;
    std::fprintf(f, "P6\n320 240\n255\n");
    for (int y = 239; y >= 0; --y)
        for (int x = 0; x < 320; ++x) std::fwrite(&px[size_t(4 * (y * 320 + x))], 1, 3, f);
    std::fclose(f);
}

// The window and context come first: the effect renderer compiles its programs at start.
class FxGlTest : public FxTest {
protected:
    void SetUp() override {
        gl_test_ready();
        FxTest::SetUp();
    }
};

TEST_F(FxGlTest, AParticleDrawnThroughTheObjectQueueReadsBack) {
    REQUIRE_GL();
    // Two screen sprites, colour only, opaque: a red one at the centre, a green one to the
    // right of it.
    SubEmitterDef r = particle_record_blank();
    r.kind = 1;
    r.material = 1;
    r.format = 1;
    r.blend = 3;
    r.life = 600;
    r.rate = 1;
    r.duration = 1;
    r.colour_start = r.colour_end = 0xFFFF0000u;
    for (int k = 0; k < 3; ++k) r.size_start[k] = r.size_end[k] = 0.5f;
    SubEmitterDef g = r;
    g.colour_start = g.colour_end = 0xFF00FF00u;
    use({fx_def({r}), fx_def({g})});
    const float centre[3] = {0, 0, -0.5f}, right[3] = {0.6f, 0, -0.5f};
    EmitterParams p;
    emitter_params_init(&p, 0);
    p.spawn_cull = 0;
    p.position = centre;
    ASSERT_EQ(emitter_fire(0, 0, p), 1);
    p.position = right;
    ASSERT_EQ(emitter_fire(0, 1, p), 1);
    frames(2);
    ASSERT_EQ(live(), 2);

    objdraw_init();
    ScopedImports<RenderImports> imports(render_imports());
    imports->effect_draw = particle_effect_draw;
    effect_manager_draw(nullptr);  // queues the batch in the object drawing's game slot
    effect_batch_flip();           // the frame swap: written vertices and the queue go across
    objdraw_swap();
    effect_renderer_frame();

    rt_set_current(rt_get(RT_SCREEN_2));
    glViewport(0, 0, 320, 240);
    glClearColor(0, 0, 0, 1);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_FOG);
    objdraw_draw_kind(0, 0, false);
    unsigned char px[4];
    gl_test_pixel(160, 120, px);
    EXPECT_GT(px[0], 200);
    EXPECT_LT(px[1], 40);
    gl_test_pixel(160 + 96, 120, px);  // x = 0.6 in clip space
    EXPECT_LT(px[0], 40);
    EXPECT_GT(px[1], 200);
    gl_test_pixel(10, 10, px);
    EXPECT_EQ(px[0], 0);
    EXPECT_EQ(px[1], 0);
    // The red quad spans half a unit: 80 of 320 pixels across.
    gl_test_pixel(160 + 38, 120, px);
    EXPECT_GT(px[0], 200);
    gl_test_pixel(160 + 42, 120, px);
    EXPECT_LT(px[0], 40);
    if (const char* path = std::getenv("QVD_EFFECT_DUMP")) dump(path);
    rt_set_current(nullptr);
}

}  // namespace
