// The object shading routines on a small offscreen target: the draw tint darkens a lit
// box, the effect material sets and puts back its colour scale, offset and material
// scale, and a refraction particle object shows the screen behind it through its shape.
#include <algorithm>
#include "support/test_paths.h"
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <stdlib.h>

#include "base/dbhd.h"
#include "base/file.h"
#include "base/filearc.h"
#include "effect/fade.h"
#include "effect/particle_draw.h"
#include "fx_fixture.h"
#include "render/objdraw.h"
#include "model/objfile_write.h"
#include "render/objset.h"
#include "render/camera/camera.h"
#include "render/display.h"
#include "render/gl_api.h"
#include "render/shader.h"
#include "render/target.h"
#include "support/gl_env.h"
#include "support/gl_target.h"

namespace {

constexpr int kSide = 64;
constexpr int32_t kRefracBox = 0x140000, kPlainBox = 0x140001;  // object set 20, the particles' set

bool gl3d() { return gl_test_ready() && gle.GenBuffers && gle.GenRenderbuffersEXT && gle.GetProgramEnvParameterfvARB; }

class ShadingGl : public FxTest {
protected:
    std::string dir;
    GLuint fbo = 0, rb[2] = {0, 0};

    void write_bytes(const std::string& rel, const std::vector<uint8_t>& b) {
        const std::filesystem::path p = dir + "/opt/" + rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream out(p, std::ios::binary);
        out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }
    static ObjWriteObject box(const std::string& name) {
        ObjWriteObject o;
        o.name = name;
        o.sphere[3] = 1.7320508f;
        o.box[0] = o.box[1] = o.box[2] = 1;
        o.meshes.push_back(obj_box_mesh({0, 0, 0}, 1, 1, 1));
        o.material_textures = {0};
        return o;
    }
    void SetUp() override {
        gl_test_ready();
        FxTest::SetUp();
        char tmpl[] = "/tmp/qvd_efcshade_XXXXXX";
        dir = mkdtemp(tmpl);
        fs_init(dir.c_str(), (dir + "/extend").c_str());
        std::vector<std::string> sets(21);
        sets[20] = "efobj";
        write_bytes("rom/objset/objset.bin", objset_table_write(sets));
        write_bytes("rom/objset/efobj_obj.bin", objfile_write({box("ef_refrac_box"), box("plain_box")}));
        write_bytes("rom/objset/efobj_tex.bin", objtex_write(1, {0x100}));
        write_bytes("rom/objset/objdb.bin", dbhd_write_hashed({{"ef_refrac_box", uint32_t(kRefracBox)},
                                                               {"plain_box", uint32_t(kPlainBox)}}, 2));
        write_bytes("rom/objset/texdb.bin", dbhd_write_hashed({{"white", 0x100}}, 2));
        objset_init();
        objdraw_init();
        if (!gl3d()) return;
        // One white light from the eye's side, no ambient: the front face at the material's 0.8.
        const float dir4[4] = {0, 0, 1, 0};
        ASSERT_TRUE(gl_test_lit_target(kSide, &fbo, rb, 20, dir4));
        glColor4f(1, 1, 1, 1);
    }
    void TearDown() override {
        if (fbo) {
            gl_test_lit_target_free(&fbo, rb);
        }
        objset_term();
        camera_table = CameraTable{};  // a camera left current culls later suites' particles
        FxTest::TearDown();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // Left half red, right half green: what a refraction object lets through.
    static void clear_halves() {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearDepth(1.0);
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        glScissor(kSide / 2, 0, kSide / 2, kSide);
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }
    // Draws the render slot's kind 0 and reads the frame back (QVD_DUMP_DIR: a PPM of it).
    static std::vector<uint8_t> render(const std::string& tag) {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        objdraw_draw_kind(0, 0, false);
        std::vector<uint8_t> px(size_t(kSide) * kSide * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kSide, kSide, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        if (const char* d = std::getenv("QVD_DUMP_DIR")) {
            if (FILE* f = std::fopen((std::string(d) + "/efc_" + tag + ".ppm").c_str(), "wb")) {
                std::fprintf(f, "P6 %d %d 255\n", kSide, kSide);
                for (int y = kSide - 1; y >= 0; --y)
                    for (int x = 0; x < kSide; ++x) std::fwrite(&px[(size_t(y) * kSide + size_t(x)) * 4], 1, 3, f);
                std::fclose(f);
            }
        }
        return px;
    }
    static const uint8_t* at(const std::vector<uint8_t>& px, int x, int y) { return &px[(size_t(y) * kSide + size_t(x)) * 4]; }
    static void queue_box(int32_t id) {
        const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -4, 0, 0, 0, 1};
        objdraw_set_matrix(m);
        objdraw_state.view_sphere[2] = -4;  // no camera: the view sphere stands in for its test
        objdraw_state.view_sphere[3] = 1.8f;
        put_obj_immediate(id);
    }
    // The particle file with object names resolved through the object database.
    void use_objects(const std::vector<ParticleDefData>& defs) {
        const std::vector<uint8_t> img = particle_file_write(defs);
        std::string err;
        ParticleNameLookup names;
        names.object = objset_find_object_id;
        ASSERT_TRUE(particle_file_parse(img.data(), img.size(), names, file, err)) << err;
        emitter_groups_exit();
        ASSERT_TRUE(particle_system_init_with(&file));
        ASSERT_TRUE(emitter_groups_init());
    }
    static void shaders_on() {
        if (!arc_manager_exists()) arc_manager_create();
        shader_set_archive_path((test_binary_dir() + "/rom/shader.pfa").c_str());
        shader_init();
        shader_reset_params();
    }
};

float g_hook_tint = 1;
void tint_before(uint32_t, int node) {
    if (node < 0) efc_tint_apply(g_hook_tint);
}
void tint_after(uint32_t, int node) {
    if (node < 0) objdraw_set_tint(false, nullptr);
}

TEST_F(ShadingGl, TheDrawTintScalesTheLitColourOfOneDraw) {
    if (!gl3d()) GTEST_SKIP() << "no GL context";
    ASSERT_TRUE(objset_load(20));
    static const ObjEntryCallbacks hooks{tint_before, tint_after};
    struct Case {
        float t;
        int lo, hi;  // the lit face's grey (0.8 of white untinted)
    };
    for (const Case c : {Case{1.0f, 195, 215}, Case{1.000001f, 195, 215}, Case{0.5f, 95, 110}, Case{0.0f, 0, 3}}) {
        g_hook_tint = c.t;
        clear_halves();
        objdraw_reset();
        objdraw_state.entry_cb = &hooks;
        queue_box(kPlainBox);
        objdraw_state.entry_cb = nullptr;
        objdraw_swap();
        const std::vector<uint8_t> px = render("tint" + std::to_string(int(c.t * 100)));
        objdraw_swap();
        for (int k = 0; k < 3; ++k) {
            EXPECT_GE(at(px, 32, 32)[k], c.lo) << c.t << " channel " << k;
            EXPECT_LE(at(px, 32, 32)[k], c.hi) << c.t << " channel " << k;
        }
        EXPECT_EQ(at(px, 2, 32)[0], 255);  // the background is not tinted
        EXPECT_FALSE(objdraw_tint(nullptr)) << c.t;  // off after the draw: the next one is plain
    }
    objset_free(20);
}

TEST_F(ShadingGl, TheEffectMaterialSetsAndPutsBackItsState) {
    if (!gl3d()) GTEST_SKIP() << "no GL context";
    auto env = [](bool fragment, int index) {
        std::vector<float> v(4);
        gle.GetProgramEnvParameterfvARB(fragment ? GL_FRAGMENT_PROGRAM_ARB : GL_VERTEX_PROGRAM_ARB, GLuint(index), v.data());
        return v;
    };
    const float half_red[4] = {1, 0.5f, 0.25f, 1};
    set_program_colour_scale(half_red);  // a scale already in place (the product of earlier multiplies)
    objdraw_set_material_scale(3.0f);
    const float tint[4] = {0.5f, 1, 1, 0.5f};
    efc_material_begin(tint, true);
    EXPECT_EQ(env(false, 59), (std::vector<float>{0.5f, 0.5f, 0.25f, 0.5f}));
    EXPECT_EQ(env(true, 21), (std::vector<float>{8, 0, 0, 0}));
    EXPECT_EQ(objdraw_material_scale(), 8.0f);
    // The polygon offset reaches the next material drawn.
    ASSERT_TRUE(objset_load(20));
    static float factor = 0;  // the polygon offset factor while the submesh was drawn, 0 when off
    static const ObjMaterialCallbacks cb{nullptr, [](void*, uint32_t, uint32_t) {
                                             factor = 0;
                                             if (glIsEnabled(GL_POLYGON_OFFSET_FILL))
                                                 glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &factor);
                                         }};
    clear_halves();
    objdraw_reset();
    objdraw_state.material_cb = &cb;
    queue_box(kPlainBox);
    objdraw_state.material_cb = nullptr;
    objdraw_swap();
    render("material");
    objdraw_swap();
    EXPECT_FLOAT_EQ(factor, -0.25f);
    efc_material_end(true);
    EXPECT_EQ(env(false, 59), (std::vector<float>{1, 0.5f, 0.25f, 1}));
    EXPECT_EQ(env(true, 21), (std::vector<float>{3, 0, 0, 0}));
    // Without keep and restore the colour scale is left alone.
    efc_material_begin(tint, false);
    EXPECT_EQ(env(false, 59), (std::vector<float>{1, 0.5f, 0.25f, 1}));
    efc_material_end(false);
    EXPECT_EQ(env(true, 21), (std::vector<float>{3, 0, 0, 0}));
    const float back[4] = {1, 1, 1, 1};
    restore_program_colour_scale(back);
    objdraw_set_material_scale(0);
    factor = 0;
    clear_halves();
    objdraw_reset();
    objdraw_state.material_cb = &cb;
    queue_box(kPlainBox);
    objdraw_state.material_cb = nullptr;
    objdraw_swap();
    render("material_after");
    objdraw_swap();
    EXPECT_FLOAT_EQ(factor, 0.0f);  // the offset went with the end
    objset_free(20);
}

// A particle record showing layer 0's object: one white particle at (0, 0, -4), unit size.
SubEmitterDef object_record(const char* object) {
    SubEmitterDef r = particle_record_blank();
    r.tex_source = 1;
    r.kind = 2;
    r.material = 5;
    r.format = 0;
    r.life = 600;
    r.rate = 1;
    r.duration = 1;
    r.flags = 1u << 9;  // no frustum test
    std::snprintf(r.tex_name[0], sizeof r.tex_name[0], "%s", object);
    std::snprintf(r.tex_name[1], sizeof r.tex_name[1], "%s", object);
    r.colour_start = r.colour_end = 0xFFFFFFFFu;
    for (int k = 0; k < 3; ++k) r.size_start[k] = r.size_end[k] = 1.0f;
    return r;
}

TEST_F(ShadingGl, ARefractionObjectShowsTheScreenBehindIt) {
    if (!gl3d()) GTEST_SKIP() << "no GL context";
    if (!rt_get(RT_ACCUM_640X480)) GTEST_SKIP() << "no screen-copy target";
    shaders_on();
    ASSERT_TRUE(objset_load(20));
    // The camera at the origin looking down -z: the view the target's projection assumes.
    camera_task_init(nullptr);
    camera_select(0);
    const float eye[3] = {0, 0, 0}, target[3] = {0, 0, -1};
    camera_set_eye_target(eye, target, 0);
    camera_update(camera_table.current);
    GLboolean plain_mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    struct Case {
        int emitter;
        int layer;       // where the object is queued
        bool see_through;  // the halves show through the box, else its lit grey
    };
    for (const Case c : {Case{1, 4, false}, Case{0, 9, true}}) {
        use_objects({fx_def({object_record("ef_refrac_box")}), fx_def({object_record("plain_box")})});
        EmitterParams p;
        emitter_params_init(&p, 0);
        p.spawn_cull = 0;
        const float at_pos[3] = {0, 0, -4};
        p.position = at_pos;
        ASSERT_EQ(emitter_fire(0, c.emitter, p), 1);
        frames(2);
        ASSERT_EQ(live(), 1);
        objdraw_reset();
        effect_manager_draw(nullptr);
        EXPECT_EQ(objdraw_list_size(0, c.layer), 1) << c.emitter;
        EXPECT_EQ(objdraw_list_size(0, c.layer == 9 ? 4 : 9), 0) << c.emitter;
        objdraw_swap();
        screen_copy_reset();
        clear_halves();
        // (A mesh without vertex colours draws white: the screen copy shows the halves whole.)
        const std::vector<uint8_t> px = render("refraction" + std::to_string(c.emitter));
        objdraw_swap();
        const uint8_t *left = at(px, 20, 32), *right = at(px, 44, 32);
        if (c.see_through) {
            EXPECT_GT(left[0], 240);
            EXPECT_LT(left[1], 30);
            EXPECT_LT(right[0], 30);
            EXPECT_GT(right[1], 240);
            EXPECT_LT(left[2], 30);  // not the plain box's grey
        } else {
            EXPECT_NEAR(left[0], left[1], 8);
            EXPECT_NEAR(right[0], right[1], 8);
            EXPECT_GT(left[2], 150);  // the box's own grey
        }
        EXPECT_EQ(at(px, 2, 32)[0], 255);  // outside the box: the halves as cleared
        EXPECT_EQ(at(px, 62, 32)[1], 255);
        GLboolean mask[4];
        glGetBooleanv(GL_COLOR_WRITEMASK, mask);
        if (!c.see_through) std::copy(mask, mask + 4, plain_mask);
        EXPECT_EQ(mask[3], plain_mask[3]);  // the overlay's alpha mask was put back
    }
    glColor4f(1, 1, 1, 1);
    objset_free(20);
    shader_term();
}

}  // namespace
