// The demo particle file's looks drawn: the indices the game spawns for a booster, a hit's
// sparks, a footstep's dust, a damage state's smoke and an explosion, each spawned from the
// file romtool writes, drawn the way the game draws particles, and read back by colour.
#include <cmath>
#include "support/test_paths.h"
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "effect/particle_draw.h"
#include "fx_fixture.h"
#include "render/render_imports.h"
#include "render/objdraw.h"
#include "render/effect_batch.h"
#include "render/gl_api.h"
#include "render/target.h"
#include "support/gl_env.h"
#include "support/scoped_imports.h"

namespace {

constexpr int W = 320, H = 240;

struct Frame {
    std::vector<unsigned char> px;  // RGBA, bottom row first
};

void write_ppm(const std::string& path, const Frame& f) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return;
    std::fprintf(out, "P6\n%d %d\n255\n", W, H);
    for (int y = H - 1; y >= 0; --y)
        for (int x = 0; x < W; ++x) std::fwrite(&f.px[size_t(4 * (y * W + x))], 1, 3, out);
    std::fclose(out);
}

// What the lit pixels of a frame add up to.
struct Lit {
    int count = 0;
    double r = 0, g = 0, b = 0;  // mean colour of the lit pixels
};

Lit lit_pixels(const Frame& f) {
    Lit l;
    for (size_t i = 0; i + 3 < f.px.size(); i += 4) {
        if (f.px[i] + f.px[i + 1] + f.px[i + 2] < 48) continue;
        ++l.count;
        l.r += f.px[i];
        l.g += f.px[i + 1];
        l.b += f.px[i + 2];
    }
    if (l.count) l.r /= l.count, l.g /= l.count, l.b /= l.count;
    return l;
}

class DemoLooksGlTest : public FxTest {
protected:
    std::vector<uint8_t> image;
    void SetUp() override {
        gl_test_ready();
        FxTest::SetUp();
        char tmpl[] = "/tmp/qvd_looks_XXXXXX";
        const std::string dir = mkdtemp(tmpl);
        const std::string cmd = test_romtool() + " particle " + dir;
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        std::ifstream in(dir + "/efc_particle.bin", std::ios::binary);
        image.assign(std::istreambuf_iterator<char>(in), {});
        std::filesystem::remove_all(dir);
        ASSERT_FALSE(image.empty());
        std::string err;
        ASSERT_TRUE(particle_file_parse(image.data(), image.size(), ParticleNameLookup{}, file, err)) << err;
        emitter_groups_exit();
        ASSERT_TRUE(particle_system_init_with(&file));
        ASSERT_TRUE(emitter_groups_init());
    }

    // Spawns `index` at the centre, sending it along +x, runs `n` frames and draws them.
    Frame draw(int index, int n) {
        const float centre[3] = {0, 0, -0.5f}, dir[3] = {1, 0, 0};
        EmitterParams p;
        emitter_params_init(&p, 0);
        p.spawn_cull = 0;
        p.position = centre;
        p.direction = dir;
        uint32_t handle = 0;
        EXPECT_GE(emitter_spawn(&handle, index, 0, p), 0) << index;
        frames(n);
        EXPECT_GT(live(), 0) << index;

        objdraw_init();
        ScopedImports<RenderImports> imports(render_imports());
        imports->effect_draw = particle_effect_draw;
        effect_manager_draw(nullptr);
        effect_batch_flip();
        objdraw_swap();
        effect_renderer_frame();

        rt_set_current(rt_get(RT_SCREEN_2));
        glViewport(0, 0, W, H);
        glClearColor(0, 0, 0, 1);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glScalef(0.25f, 0.25f, 0.25f);  // four world units across the half screen
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_FOG);
        objdraw_draw_kind(0, 0, false);
        Frame f;
        f.px.resize(size_t(W) * H * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, f.px.data());
        rt_set_current(nullptr);
        emitter_kill(&handle);
        return f;
    }
};

TEST_F(DemoLooksGlTest, EachSpawnedRoleDrawsInItsColour) {
    REQUIRE_GL();
    struct Case {
        const char* name;
        int index, frames;
        bool (*reads)(const Lit&);
    };
    const Case cases[] = {
        // The walking booster: hot yellow to orange, red above blue.
        {"booster", 56, 8, [](const Lit& l) { return l.r > 180 && l.g > 60 && l.r > l.b + 60; }},
        // The turned booster, same flame.
        {"turn booster", 79, 8, [](const Lit& l) { return l.r > 180 && l.r > l.b + 60; }},
        // A hit's sparks: bright, yellow-white.
        {"hit sparks", 21, 3, [](const Lit& l) { return l.r > 180 && l.g > 120; }},
        // A footstep's dust: a dull brown, never bright.
        {"step dust", 111, 6, [](const Lit& l) { return l.r < 200 && l.r >= l.g && l.g >= l.b && l.r > l.b + 10; }},
        // A damage state's smoke: grey.
        {"damage smoke", 85, 30, [](const Lit& l) { return l.r < 160 && std::abs(l.r - l.b) < 20; }},
        // A cannon's burst: a fireball, orange and wide.
        {"explosion", 22, 4, [](const Lit& l) { return l.r > 180 && l.r > l.b + 60; }},
    };
    const char* dump_dir = std::getenv("QVD_EFFECT_DUMP_DIR");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Frame f = draw(c.index, c.frames);
        const Lit l = lit_pixels(f);
        EXPECT_GT(l.count, 40) << "drawn pixels";
        EXPECT_TRUE(c.reads(l)) << "mean colour " << l.r << " " << l.g << " " << l.b << " over " << l.count;
        if (dump_dir) write_ppm(std::string(dump_dir) + "/" + std::to_string(c.index) + ".ppm", f);
        frames(200);  // the previous look runs out before the next
    }
}

// An index nothing spawns is a blank definition: spawning it draws nothing.
TEST_F(DemoLooksGlTest, AnUnusedIndexIsBlank) {
    REQUIRE_GL();
    const EmitterDef* e = particle_def(file, 500);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->count, 0u);
    ASSERT_NE(particle_def(file, 56), nullptr);
    EXPECT_GT(particle_def(file, 56)->count, 0u);
}

}  // namespace
