// Object drawing on a small offscreen target: a box queued through put_obj_immediate and
// drawn by its kind's pass lands where the mesh is, its lit face brighter than its unlit
// one; the shader-table program gives the same picture; the queue's culling, merging and
// buffer limits.
#include <algorithm>
#include "support/test_paths.h"
#include <array>
#include <cmath>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/gl_env.h"
#include "support/gl_target.h"
#include "base/filearc.h"
#include "render/objdraw.h"
#include "render/objfile.h"
#include "support/objset_fixture.h"
#include "platform/window.h"
#include "render/display.h"
#include "render/gl_api.h"
#include "render/camera/camera.h"
#include "render/lifecycle.h"
#include "render/target.h"
#include "render/screen.h"
#include "render/shader.h"
#include "render/texture.h"
#include "render/scnlight.h"

namespace {

// The shared test window, with the buffer entry points these drawings need.
bool gl3d() { return gl_test_ready() && gle.GenBuffers && gle.GenRenderbuffersEXT; }

constexpr int kSide = 64;

// Row-major model matrix: translate(0, 0, -4) x rotate about y by `deg`.
void box_matrix(float deg, float m[16]) {
    const float a = deg * 3.14159265f / 180.f, c = std::cos(a), s = std::sin(a);
    const float r[16] = {c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, -4, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i) m[i] = r[i];
}

class ObjDrawGl : public ObjSetFixture {
protected:
    GLuint fbo = 0, rb[2] = {0, 0};
    const ObjMaterialCallbacks* material_cb = nullptr;
    std::vector<ObjWriteObject> boxes_objects() override {
        ObjWriteObject a = box("box_a", 1.f), b = box("box_b", 1.f);
        b.program = "BLINN";
        return {a, b};
    }
    DbhdEntries objdb_entries() override { return {{"box_a", 0x0}, {"box_b", 0x1}}; }
    void SetUp() override {
        ObjSetFixture::SetUp();
        if (!gl3d()) return;
        // One white directional light from +x (eye space), no ambient anywhere.
        const float dir[4] = {1, 0, 0, 0};
        ASSERT_TRUE(gl_test_lit_target(kSide, &fbo, rb, 20, dir));
        glFrontFace(GL_CCW);
    }
    void TearDown() override {
        if (fbo) {
            gl_test_lit_target_free(&fbo, rb);
        }
        ObjSetFixture::TearDown();
    }

    // Queues object `id` turned by `deg` and draws kind 0; the frame read back.
    std::vector<uint8_t> draw(int32_t id, float deg, float light_x = 1, const std::string& tag = "",
                              void (*put)(int32_t) = put_obj_immediate) {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        const float dir[4] = {light_x, 0, 0, 0};
        glLightfv(GL_LIGHT0, GL_POSITION, dir);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0, 0, 0.5f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        objdraw_reset();
        objdraw_state.material_cb = material_cb;
        float m[16];
        box_matrix(deg, m);
        objdraw_set_matrix(m);
        // No camera here: the view-space sphere stands in for the camera test.
        objdraw_state.view_sphere[2] = -4;
        objdraw_state.view_sphere[3] = 1.8f;
        put(id);
        objdraw_swap();
        objdraw_draw_kind(0, 0, false);
        objdraw_swap();
        std::vector<uint8_t> px(size_t(kSide) * kSide * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kSide, kSide, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        dump(px, "objdraw_" + tag + std::to_string(id) + "_" + std::to_string(int(deg)) + "_" + std::to_string(int(light_x)));
        return px;
    }
    static bool background(const std::vector<uint8_t>& px, int x, int y) {
        const uint8_t* p = &px[(size_t(y) * kSide + size_t(x)) * 4];
        return p[0] < 8 && p[1] < 8 && p[2] > 120 && p[2] < 136;
    }
    static int grey(const std::vector<uint8_t>& px, int x, int y) {
        const uint8_t* p = &px[(size_t(y) * kSide + size_t(x)) * 4];
        return (p[0] + p[1] + p[2]) / 3;
    }
    // With QVD_DUMP_DIR set, the frame is written there as a PPM for a look.
    static void dump(const std::vector<uint8_t>& px, const std::string& what, int w = kSide, int h = kSide) {
        const char* d = std::getenv("QVD_DUMP_DIR");
        if (!d) return;
        const std::string name = std::string(d) + "/" + what + ".ppm";
        FILE* f = std::fopen(name.c_str(), "wb");
        if (!f) return;
        std::fprintf(f, "P6 %d %d 255\n", w, h);
        for (int y = h - 1; y >= 0; --y)
            for (int x = 0; x < w; ++x) std::fwrite(&px[(size_t(y) * size_t(w) + size_t(x)) * 4], 1, 3, f);
        std::fclose(f);
    }
};


// The scene the drawing tests share: the build's shader table, a white vertex colour (the
// meshes have none), the fog range, the demo object set 0; `reset` first gives the frame's
// start values (lighting on).
::testing::AssertionResult shaded_scene(float fog_start, float fog_end, bool reset) {
    if (!arc_manager_exists()) arc_manager_create();
    shader_set_archive_path((test_binary_dir() + "/rom/shader.pfa").c_str());
    shader_init();
    if (reset) shader_reset_params();
    glColor4f(1, 1, 1, 1);
    glFogf(GL_FOG_START, fog_start);
    glFogf(GL_FOG_END, fog_end);
    if (!objset_load(0)) return ::testing::AssertionFailure() << "the demo object set 0 did not load";
    return ::testing::AssertionSuccess();
}

TEST_F(ObjDrawGl, LitBoxFaceIsBrighterThanTheUnlitFace) {
    if (!gl3d()) GTEST_SKIP() << "no GL context";
    ASSERT_TRUE(objset_load(0));
    const Texture* t = texture_find(0x100);
    ASSERT_NE(t, nullptr);  // the set's textures are in the registry under their ids
    EXPECT_NE(t->gl_name, 0u);
    EXPECT_EQ(t->width, 2);
    // Turned by -45 degrees: the +z face looks left-front, the +x face right-front; the
    // light from +x reaches only the right one.
    const std::vector<uint8_t> px = draw(0x0, -45);
    EXPECT_TRUE(background(px, 2, 32));
    EXPECT_TRUE(background(px, 32, 60));  // above the box
    const int left = grey(px, 22, 32), right = grey(px, 42, 32);
    EXPECT_GT(right, 100);  // lit: 0.8 x cos 45 of white
    EXPECT_LT(right, 170);
    EXPECT_LT(left, 12);  // facing away from the light: black, not background
    EXPECT_FALSE(background(px, 22, 32));
    // The light from -x: the left face is lit, the right one dark.
    const std::vector<uint8_t> px2 = draw(0x0, -45, -1);
    EXPECT_LT(grey(px2, 42, 32), 12);
    EXPECT_GT(grey(px2, 22, 32), 100);
    EXPECT_TRUE(background(px2, 2, 32));
    objset_free(0);
}

// A fixed-function material's white texture multiplies by exactly 1: its unit is left off
// and the bytes are those of the unit on; a unit that does not modulate keeps its texture
// (replace: the face takes the texture's white instead of its lit shade).
TEST_F(ObjDrawGl, AWhiteTextureLeftOffDrawsTheSameBytes) {
    if (!gl3d()) GTEST_SKIP() << "no GL context";
    ASSERT_TRUE(objset_load(0));
    Texture* t = texture_find(0x100);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->white, 1);  // its four texels are 255 in every channel
    for (float light : {1.f, -1.f}) {
        t->white = 1;
        const std::vector<uint8_t> off = draw(0x0, -45, light, "white_off");
        t->white = 0;  // taken as any texture: the unit on, filtering its texels
        const std::vector<uint8_t> on = draw(0x0, -45, light, "white_on");
        EXPECT_EQ(off, on) << light;
        EXPECT_GT(std::max(grey(on, 42, 32), grey(on, 22, 32)), 100) << light;  // a lit face drawn
    }
    t->white = 1;
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    const std::vector<uint8_t> replaced = draw(0x0, -45, 1, "white_replace");
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    EXPECT_GT(grey(replaced, 22, 32), 250);  // the dark face: the texture's white
    EXPECT_GT(grey(replaced, 42, 32), 250);
    objset_free(0);
}

TEST_F(ObjDrawGl, MaterialProgramFromTheShaderTable) {
    if (!gl3d()) GTEST_SKIP() << "no GL context";
    ASSERT_TRUE(shaded_scene(100, 200, true));
    // The same box through the program its material names: the same lit and unlit faces.
    static uint32_t bound = 0;
    static const ObjMaterialCallbacks cb{nullptr, [](void*, uint32_t, uint32_t) { bound = shader_bound_vertex(); }};
    material_cb = &cb;
    const std::vector<uint8_t> px = draw(0x1, -45);
    EXPECT_NE(bound, 0u);  // a vertex program was bound while the submesh was drawn
    EXPECT_GT(grey(px, 42, 32), 100);
    EXPECT_LT(grey(px, 22, 32), 12);
    EXPECT_TRUE(background(px, 2, 32));
    EXPECT_EQ(shader_bound_vertex(), 0u);  // the series ended with the program closed
    objset_free(0);
    shader_term();
}

// Switch 7 of a material (slot 0 textured) samples unit 0 in the table's programs; fog
// follows the environment's fog colour, off while its alpha is 0.
TEST_F(ObjDrawGl, SlotZeroTextureAndFogThroughTheShaderTable) {
    if (!gl3d()) GTEST_SKIP() << "no GL context";
    ASSERT_TRUE(shaded_scene(0.5f, 1, false));
    const Texture* t = texture_find(0x100);
    ASSERT_NE(t, nullptr);
    static const uint8_t kRed[16] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    glBindTexture(GL_TEXTURE_2D, t->gl_name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, kRed);
    glBindTexture(GL_TEXTURE_2D, 0);
    struct Case {
        float fog_alpha;
        int channel;  // the colour the lit face takes
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}}) {
        shader_reset_params();
        program_env_set(true, 11, 0, 1, 0, c.fog_alpha);
        const std::vector<uint8_t> px = draw(0x1, -45, 1, "fog" + std::to_string(c.channel));
        const uint8_t* lit = &px[(size_t(32) * kSide + 42) * 4];
        EXPECT_GT(lit[c.channel], 90) << c.fog_alpha;
        EXPECT_LT(lit[1 - c.channel], 10) << c.fog_alpha;
        EXPECT_LT(lit[2], 10) << c.fog_alpha;
        EXPECT_TRUE(background(px, 2, 32));
    }
    program_env_set(true, 11, 1, 1, 1, 0);
    glFogf(GL_FOG_START, 100);
    glFogf(GL_FOG_END, 200);
    objset_free(0);
    shader_term();
}

// The entry's light word is a light set {main, extra, extra, reserved} (0xFF: none): its
// main light lights the box, as a scene object's set {light, none, none} does.
uint32_t g_light_word = 0;
void put_with_light_word(int32_t id) {
    objdraw_state.light_word = g_light_word;
    put_obj_immediate(id);
}

// The scene lights as a new process has them: light 0 (every draw's main light) no
// directional light, on both sides of the frame swap, so that the tests after these draw
// under their own fixed-function light alone.
void forget_scene_lights() {
    lights_task_init();
    light_get(0)->p = LightParams{};
    light_frame_copy();
    light_forget_applied();
}

TEST_F(ObjDrawGl, SceneLightColoursTheLitFace) {
    if (!gl3d()) GTEST_SKIP() << "no GL context";
    lights_task_init();
    ASSERT_TRUE(objset_load(0));
    struct Case {
        uint32_t word;
        uint32_t light;
    };
    const Case cases[] = {{0x0, 0}, {0xFFFF03u, 3}, {0xFFFF00u, 0}};
    for (const Case& c : cases) {
        // The set's main light from +x, first red, then green; every other light blue from
        // +x too, so a wrong light shows.
        for (int colour = 0; colour < 2; ++colour) {
            SCOPED_TRACE(testing::Message() << std::hex << c.word << " colour " << colour);
            std::vector<SceneLightEntry> list;
            for (uint32_t l : {0u, 3u}) {
                SceneLightEntry e{};
                e.index = l;
                e.params = light_default_params();
                e.params.direction[0] = 1;
                e.params.direction[1] = e.params.direction[2] = 0;
                for (int i = 0; i < 3; ++i) e.params.diffuse[i] = l != c.light ? (i == 2 ? 1.f : 0.f) : i == colour ? 1.f : 0.f;
                list.push_back(e);
            }
            lights_task_update(list.data(), int(list.size()));
            light_forget_applied();
            g_light_word = c.word;
            const std::vector<uint8_t> px = draw(0x0, -45, 1, "light" + std::to_string(colour), put_with_light_word);
            const uint8_t* lit = &px[(size_t(32) * kSide + 42) * 4];
            EXPECT_GT(lit[colour], 100);
            EXPECT_LT(lit[1 - colour], 8);
            EXPECT_LT(lit[2], 8);
            EXPECT_LT(grey(px, 22, 32), 12);
        }
    }
    forget_scene_lights();
    objset_free(0);
}

TEST_F(ObjDrawGl, IdsThatDoNotResolveQueueNothing) {
    if (!gl3d()) GTEST_SKIP() << "no GL context";
    ASSERT_TRUE(objset_load(0));
    objdraw_reset();
    for (int32_t id : {-1, 0x2, 0x7, 0x20000, 0x10000}) {
        put_obj_immediate(id);
        put_obj(id);
        put_obj_trnsl(id, 0.5f);
    }
    EXPECT_EQ(objdraw_counters().entries, 0u);
    objset_free(0);
}

TEST_F(ObjDrawGl, DisplayListsDrawLikeMeshes) {
    if (!gl3d()) GTEST_SKIP() << "no GL context";
    // Without a registration the set has no lists: put_obj queues nothing.
    ASSERT_TRUE(objset_load(0));
    const ObjDisplayList* dl = objset_get_display_lists(0, 0x0);
    ASSERT_NE(dl, nullptr);
    EXPECT_EQ(dl->variants, 0u);
    objdraw_reset();
    objdraw_state.view_sphere[2] = -4;
    objdraw_state.view_sphere[3] = 1.8f;
    put_obj(0x0);
    EXPECT_EQ(objdraw_counters().entries, 0u);
    objset_free(0);

    objset_register_set(0);
    objset_register_display_lists(0x1, 2);
    ASSERT_TRUE(objset_load(0));
    dl = objset_get_display_lists(0, 0x0);
    ASSERT_NE(dl, nullptr);
    EXPECT_EQ(dl->variants, 48u);
    EXPECT_EQ(dl->prims[0], 12u);  // the box's opaque triangles
    EXPECT_EQ(dl->prims[1], 0u);
    EXPECT_EQ(objset_get_display_lists(-2, 0x0), dl);  // LOD clamped
    // The same lit and unlit faces as the mesh draw, rebuilt or not.
    for (int round = 0; round < 2; ++round) {
        const std::vector<uint8_t> px = draw(0x0, -45, 1, "list", put_obj);
        EXPECT_GT(grey(px, 42, 32), 100) << round;
        EXPECT_LT(grey(px, 22, 32), 12) << round;
        EXPECT_FALSE(background(px, 22, 32)) << round;
        EXPECT_TRUE(background(px, 2, 32)) << round;
        objset_rebuild_display_lists();
    }
    // Deferred list draws merge up to the object's variant count.
    objdraw_reset();
    objdraw_state.view_sphere[2] = -4;
    objdraw_state.view_sphere[3] = 1.8f;
    objdraw_state.deferred = true;
    for (int i = 0; i < 5; ++i) put_obj(0x1);
    objdraw_flush_deferred();
    EXPECT_EQ(objdraw_list_size(0, 4), 3);  // 2 + 2 + 1
    objset_free(0);
}

TEST_F(ObjDrawGl, OpaqueDebugShapeIsDrawnInItsColour) {
    if (!gl3d()) GTEST_SKIP() << "no GL context";
    glClearColor(0, 0, 0.5f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    objdraw_reset();
    float m[16];
    box_matrix(0, m);
    objdraw_set_matrix(m);
    ObjDebugShape cube;
    cube.kind = 7;
    cube.colour = 0xffff0000u;
    cube.param[0] = 1;
    put_debug_shape(cube);
    objdraw_swap();
    objdraw_draw_kind(0, 0, false);
    objdraw_swap();
    std::vector<uint8_t> px(size_t(kSide) * kSide * 4);
    glReadPixels(0, 0, kSide, kSide, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    const uint8_t* c = &px[(size_t(32) * kSide + 32) * 4];
    EXPECT_GT(c[0], 240);
    EXPECT_LT(c[1], 8);
    EXPECT_LT(c[2], 8);
    EXPECT_TRUE(background(px, 2, 32));
}

// The deformation switch: 1 blends bones by the mesh's weights, 2 morphs toward a target,
// both through the shader table's programs (a box's place on the target tells which).
class ObjDeformGl : public ObjDrawGl {
protected:
    static ObjWriteObject blended(const std::string& name, std::array<float, 4> w) {
        ObjWriteObject o = box(name, 0.5f);
        o.program = "BLINN";
        ObjWriteMesh& m = o.meshes[0];
        m.weights.assign(m.positions.size(), w);
        m.bones.assign(m.positions.size(), std::array<uint8_t, 4>{0, 1, 0, 0});
        return o;
    }
    std::vector<ObjWriteObject> boxes_objects() override {
        ObjWriteObject base = box("mbase", 0.5f), target = box("mtarget", 0.5f);
        base.program = target.program = "BLINN";
        target.meshes[0] = obj_box_mesh({1, 0, 0}, 0.5f, 0.5f, 0.5f);
        return {blended("bone1", {0, 1, 0, 0}), blended("halves", {0.5f, 0.5f, 0, 0}), base, target};
    }
    DbhdEntries objdb_entries() override {
        return {{"bone1", 0x0}, {"halves", 0x1}, {"mbase", 0x2}, {"mtarget", 0x3}};
    }
    std::vector<uint8_t> frame(const std::string& tag, const std::function<void()>& put) {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0, 0, 0.5f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        objdraw_reset();
        float m[16];
        box_matrix(0, m);
        objdraw_set_matrix(m);
        objdraw_state.view_sphere[2] = -4;
        objdraw_state.view_sphere[3] = 3.f;
        put();
        objdraw_swap();
        objdraw_draw_kind(0, 0, false);
        objdraw_swap();
        std::vector<uint8_t> px(size_t(kSide) * kSide * 4);
        glReadPixels(0, 0, kSide, kSide, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        dump(px, "deform_" + tag);
        return px;
    }
};

TEST_F(ObjDeformGl, BoneBlendingAndMorphFollowTheDeformationSwitch) {
    if (!gl3d()) GTEST_SKIP() << "no GL context";
    ASSERT_TRUE(shaded_scene(100, 200, true));
    // Columns of the picture: the box at x = -1 covers column 14, at 0 column 32, at +1
    // column 50 (and at +0.5 column 41).
    const float left[16] = {1, 0, 0, -1, 0, 1, 0, 0, 0, 0, 1, -4, 0, 0, 0, 1};
    const float right[16] = {1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, -4, 0, 0, 0, 1};
    struct Case {
        const char* tag;
        std::function<void()> put;
        int box_column, empty_column;
    };
    static const float* lr[2] = {left, right};
    static const float* rl[2] = {right, left};
    const Case cases[] = {
        {"bone1_lr", [] { put_obj_blend_immediate(0x0, lr, 2); }, 50, 14},
        {"bone1_rl", [] { put_obj_blend_immediate(0x0, rl, 2); }, 14, 50},
        {"halves", [] { put_obj_blend_immediate(0x1, lr, 2); }, 32, 50},
        {"morph0", [] { put_obj_morph(0x2, 0x3, 0.f); }, 32, 50},
        {"morph1", [] { put_obj_morph(0x2, 0x3, 1.f); }, 50, 32},
        {"morph_half", [] { put_obj_morph(0x2, 0x3, 0.5f); }, 41, 14},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> px = frame(c.tag, c.put);
        EXPECT_FALSE(background(px, c.box_column, 32)) << c.tag;
        EXPECT_TRUE(background(px, c.empty_column, 32)) << c.tag;
        EXPECT_TRUE(background(px, 32, 60)) << c.tag;  // above every box
    }
    objset_free(0);
    shader_term();
}

// A skinned part is lit like a rigid one: the same box, its vertices on bone 0 of a palette
// that places it where the rigid box's matrix does, turned so one face meets the light;
// with no program (the fixed-function path) and with the shader table's BLINN, each face
// of the skinned box has the rigid box's colour at the same pixels.
class ObjSkinGl : public ObjDeformGl {
protected:
    static ObjWriteObject skinned(const std::string& name, const std::string& program) {
        ObjWriteObject o = box(name, 0.5f);
        o.program = program;
        ObjWriteMesh& m = o.meshes[0];
        m.weights.assign(m.positions.size(), std::array<float, 4>{1, 0, 0, 0});
        m.bones.assign(m.positions.size(), std::array<uint8_t, 4>{1, 0, 0, 0});
        m.submeshes[0].bones = {1};
        return o;
    }
    static ObjWriteObject rigid(const std::string& name, const std::string& program) {
        ObjWriteObject o = box(name, 0.5f);
        o.program = program;
        return o;
    }
    std::vector<ObjWriteObject> boxes_objects() override {
        return {rigid("rigid", ""), skinned("skinned", ""), rigid("rigid_blinn", "BLINN"), skinned("skinned_blinn", "BLINN")};
    }
    DbhdEntries objdb_entries() override {
        return {{"rigid", 0x0}, {"skinned", 0x1}, {"rigid_blinn", 0x2}, {"skinned_blinn", 0x3}};
    }
};

TEST_F(ObjSkinGl, ASkinnedPartIsLitLikeARigidOne) {
    if (!gl3d()) GTEST_SKIP() << "no GL context";
    ASSERT_TRUE(shaded_scene(100, 200, true));
    static float turned[16];
    box_matrix(-45, turned);
    // Bone 0 lies elsewhere: only bone 1 may carry the box.
    static const float away[16] = {1, 0, 0, 30, 0, 1, 0, 0, 0, 0, 1, -4, 0, 0, 0, 1};
    static const float* palette[2] = {away, turned};
    // The colour left current by what was drawn before (the 2D layers end a frame on dark
    // ones): the meshes carry no colours of their own, so it must not tint them.
    struct Case {
        const char* tag;
        int32_t rigid, skinned;
        float left_current;
    };
    const Case cases[] = {{"fixed", 0x0, 0x1, 1.f}, {"blinn", 0x2, 0x3, 1.f}, {"fixed_dark", 0x0, 0x1, 0.f},
                          {"blinn_dark", 0x2, 0x3, 0.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        const int32_t r = c.rigid, k = c.skinned;
        const float left = c.left_current;
        const std::vector<uint8_t> a = frame(std::string("rigid_") + c.tag, [&] {
            glColor4f(left, left, left, 1);
            objdraw_set_matrix(turned);
            put_obj_immediate(r);
        });
        const std::vector<uint8_t> b = frame(std::string("skinned_") + c.tag, [&] {
            glColor4f(left, left, left, 1);
            put_obj_blend_immediate(k, palette, 2);
        });
        // The lit right face, the unlit left face, and the background beside the box.
        const int lit_a = grey(a, 40, 32), lit_b = grey(b, 40, 32);
        EXPECT_GT(lit_a, 90);
        EXPECT_NEAR(lit_b, lit_a, 6);
        EXPECT_NEAR(grey(b, 24, 32), grey(a, 24, 32), 6);
        EXPECT_FALSE(background(b, 24, 32));
        EXPECT_TRUE(background(b, 4, 32));
        EXPECT_TRUE(background(b, 32, 58));
    }
    objset_free(0);
    shader_term();
}

// A part scaled by its node's matrix is lit like one built at that size: the stand-in
// models are one small box stretched to each part, and a stretched box must not turn dark
// (nor a shrunk one glare). Boxes of half size 0.05 under a scale of 10 and of half size 2
// under a scale of 1/4 match the unscaled half-size-0.5 box, with no program and with BLINN.
class ObjScaleGl : public ObjDeformGl {
protected:
    static ObjWriteObject sized(const std::string& name, float half, const std::string& program) {
        ObjWriteObject o = box(name, half);
        o.program = program;
        return o;
    }
    std::vector<ObjWriteObject> boxes_objects() override {
        return {sized("unit", 0.5f, ""),        sized("small", 0.05f, ""),       sized("large", 2.f, ""),
                sized("unit_blinn", 0.5f, "BLINN"), sized("small_blinn", 0.05f, "BLINN"),
                sized("large_blinn", 2.f, "BLINN")};
    }
    DbhdEntries objdb_entries() override {
        return {{"unit", 0x0},       {"small", 0x1},       {"large", 0x2},
                {"unit_blinn", 0x3}, {"small_blinn", 0x4}, {"large_blinn", 0x5}};
    }
};

TEST_F(ObjScaleGl, AScaledPartIsLitLikeOneBuiltAtItsSize) {
    if (!gl3d()) GTEST_SKIP() << "no GL context";
    ASSERT_TRUE(shaded_scene(100, 200, true));
    struct Case {
        const char* tag;
        int32_t unit, scaled;
        float scale;
    };
    const Case cases[] = {{"fixed_up", 0x0, 0x1, 10.f},  {"fixed_down", 0x0, 0x2, 0.25f},
                          {"blinn_up", 0x3, 0x4, 10.f}, {"blinn_down", 0x3, 0x5, 0.25f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        static float turned[16], stretched[16];
        box_matrix(-45, turned);
        for (int i = 0; i < 16; ++i) stretched[i] = turned[i] * ((i % 4) < 3 && i < 12 ? c.scale : 1.f);
        const int32_t u = c.unit, k = c.scaled;
        const std::vector<uint8_t> a = frame(std::string("unit_") + c.tag, [&] {
            objdraw_set_matrix(turned);
            put_obj_immediate(u);
        });
        const std::vector<uint8_t> b = frame(std::string("scaled_") + c.tag, [&] {
            objdraw_set_matrix(stretched);
            put_obj_immediate(k);
        });
        // The lit right face, the unlit left face, and the background beside the box.
        const int lit_a = grey(a, 40, 32);
        EXPECT_GT(lit_a, 90);
        EXPECT_NEAR(grey(b, 40, 32), lit_a, 6);
        EXPECT_NEAR(grey(b, 24, 32), grey(a, 24, 32), 6);
        EXPECT_TRUE(background(b, 4, 32));
    }
    objset_free(0);
    shader_term();
}

// The deferred pass: a box drawn through the G-buffer into the scene target, dark under
// the main light, lit red by a point light in front of it; the debug view shows the
// targets at the right edge.
TEST_F(ObjDrawGl, PointLightAddsThroughTheGBuffer) {
    if (!gl3d()) GTEST_SKIP() << "no GL context";
    RenderTarget* screen = rt_get(RT_SCREEN);
    RenderTarget* mrt = rt_get(RT_MRT);
    if (!screen || !mrt || !screen->fb.complete || !mrt->fb.complete) GTEST_SKIP() << "no scene targets";
    ASSERT_TRUE(shaded_scene(1000, 2000, false));
    camera_task_init(nullptr);
    camera_select(0);
    const float eye[3] = {0, 0, 0}, target[3] = {0, 0, -1};
    camera_set_eye_target(eye, target, 0);
    camera_update(camera_table.current);
    lights_task_init();
    SceneLightEntry main{};
    main.index = 0;
    main.params = light_default_params();
    for (int i = 0; i < 4; ++i) main.params.diffuse[i] = main.params.specular[i] = 0;
    lights_task_update(&main, 1);
    const uint8_t point = get_free_light();
    ASSERT_NE(point, SCNLIGHT_NONE);
    const float block[8] = {1, 0, 0, 0, 0, 0, 0, 10};  // red, radius 10
    const float at[3] = {0, 0, -1};
    light_set_params(block, point, 0, at, nullptr);
    light_set_active(point, true);
    const int w = screen->fb.width, h = screen->fb.height;
    auto frame = [&](bool with_light) {
        shader_reset_params();  // the frame's start values (lighting on)
        lights_task_draw();
        if (with_light) light_frame_push(point);
        light_frame_copy();
        rt_set_current(screen);
        glViewport(0, 0, w, h);
        camera_apply_gl(0);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0, 0, 0.5f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        objdraw_reset();
        const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -4, 0, 0, 0, 1};
        objdraw_set_matrix(m);
        objdraw_state.view_sphere[2] = -4;
        objdraw_state.view_sphere[3] = 1;
        put_obj_immediate(0x1);  // the BLINN box, half size 1
        objdraw_swap();
        objdraw_draw_kind(0, 0, true);
        objdraw_swap();
        std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px;
    };
    auto at_px = [&](const std::vector<uint8_t>& px, int x, int y) { return &px[(size_t(y) * size_t(w) + size_t(x)) * 4]; };
    const std::vector<uint8_t> dark = frame(false);
    dump(dark, "deferred_dark", w, h);
    EXPECT_FALSE(light_gbuffer_active());
    const uint8_t* c0 = at_px(dark, w / 2, h / 2);
    EXPECT_LT(c0[0], 16);  // no main light, no point light: the face stays black
    const std::vector<uint8_t> lit = frame(true);
    dump(lit, "deferred_lit", w, h);
    const uint8_t* c1 = at_px(lit, w / 2, h / 2);
    EXPECT_GT(c1[0], 100);  // 0.8 x 0.75 of red at the face's centre
    EXPECT_LT(c1[1], 16);
    EXPECT_LT(c1[2], 16);
    const uint8_t* far = at_px(lit, 4, h / 2);  // no surface there: the target's own colour
    EXPECT_LT(far[0], 16);
    EXPECT_GT(far[2], 120);
    EXPECT_LT(far[2], 136);
    // The debug view: the four targets as sprites down the right edge.
    light_debug_view_enable(true);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    light_debug_view();
    light_debug_view_enable(false);
    std::vector<uint8_t> dbg(size_t(w) * size_t(h) * 4);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, dbg.data());
    dump(dbg, "deferred_debug_view", w, h);
    const int sw = w / 6, sh = h / 6;
    // Sprite 1 (from the top), its left edge: the background's normal as cleared, (1, 1).
    const uint8_t* t1 = at_px(dbg, w - sw + 2, h - sh - sh / 2);
    EXPECT_GT(t1[0], 240);
    EXPECT_GT(t1[1], 240);
    EXPECT_LT(t1[2], 16);
    // Sprite 2, its centre: the box's surface colour (0.8).
    const uint8_t* t2 = at_px(dbg, w - sw / 2, h - 2 * sh - sh / 2);
    EXPECT_NEAR(t2[0], 204, 8);
    EXPECT_NEAR(t2[2], 204, 8);
    const uint8_t* left = at_px(dbg, w / 2, h / 2);
    EXPECT_LT(left[0], 8);
    rt_set_current(nullptr);
    forget_scene_lights();
    objset_free(0);
    shader_term();
}

// The deferred pass's other kinds: one light at a time over the box's front face (z = -3,
// x and y -1..1, surface colour 0.8), the camera at the origin looking down -z. Each case
// names the face points (in face units) that light up and those that stay dark.
TEST_F(ObjDrawGl, DirectionalBoxAndSpotLightsAddThroughTheGBuffer) {
    if (!gl3d()) GTEST_SKIP() << "no GL context";
    RenderTarget* screen = rt_get(RT_SCREEN);
    RenderTarget* mrt = rt_get(RT_MRT);
    if (!screen || !mrt || !screen->fb.complete || !mrt->fb.complete) GTEST_SKIP() << "no scene targets";
    ASSERT_TRUE(shaded_scene(1000, 2000, false));
    camera_task_init(nullptr);
    camera_select(0);
    const float eye[3] = {0, 0, 0}, target[3] = {0, 0, -1};
    camera_set_eye_target(eye, target, 0);
    camera_update(camera_table.current);
    lights_task_init();
    light_projection_reset();
    SceneLightEntry main{};
    main.index = 0;
    main.params = light_default_params();
    for (int i = 0; i < 4; ++i) main.params.diffuse[i] = main.params.specular[i] = 0;
    lights_task_update(&main, 1);
    const uint8_t light = get_free_light();
    ASSERT_NE(light, SCNLIGHT_NONE);
    // A projection texture of two texels, black then white, for the directional light's
    // mode 1: tiled once over the screen, it leaves the left half dark.
    GLuint stripes = 0;
    glGenTextures(1, &stripes);
    glBindTexture(GL_TEXTURE_2D, stripes);
    const uint8_t texels[8] = {0, 0, 0, 255, 255, 255, 255, 255};
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    glBindTexture(GL_TEXTURE_2D, 0);
    LightProjection* proj = light_projection(LIGHT_DIRECTIONAL, 0);
    proj->gl_name[0] = stripes;  // the second texture is absent: white
    proj->scale[0] = 1;
    const int w = screen->fb.width, h = screen->fb.height;
    auto frame = [&]() {
        shader_reset_params();
        lights_task_draw();
        light_frame_push(light);
        light_frame_copy();
        rt_set_current(screen);
        glViewport(0, 0, w, h);
        camera_apply_gl(0);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0, 0, 0.5f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        objdraw_reset();
        const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -4, 0, 0, 0, 1};
        objdraw_set_matrix(m);
        objdraw_state.view_sphere[2] = -4;
        objdraw_state.view_sphere[3] = 1;
        put_obj_immediate(0x1);
        objdraw_swap();
        objdraw_draw_kind(0, 0, true);
        objdraw_swap();
        std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px;
    };
    struct Pt {
        float x, y;
        int red_min, red_max;
    };
    struct Case {
        const char* name;
        int type, mode;
        float position[3], direction[3], inner, radius;
        std::vector<Pt> points;
    };
    const std::vector<Case> cases = {
        // Toward the eye: the whole face at 0.8.
        {"directional_front", LIGHT_DIRECTIONAL, 0, {0, 0, 0}, {0, 0, 1}, 0, 0,
         {{0, 0, 195, 215}, {-0.8f, 0.8f, 195, 215}}},
        // From behind the box: nothing.
        {"directional_behind", LIGHT_DIRECTIONAL, 0, {0, 0, 0}, {0, 0, -1}, 0, 0, {{0, 0, 0, 12}}},
        // Mode 1: the black texel over the left half of the screen.
        {"directional_projected", LIGHT_DIRECTIONAL, 1, {0, 0, 0}, {0, 0, 1}, 0, 0,
         {{-0.5f, 0, 0, 12}, {0.5f, 0, 195, 215}}},
        // Mode 3 has no program: skipped.
        {"directional_mode3", LIGHT_DIRECTIONAL, 3, {0, 0, 0}, {0, 0, 1}, 0, 0, {{0, 0, 0, 12}}},
        // A box 0.5 in front of the face, reaching 1.2 across from x = 1.5: lit from x = 0.3
        // at 0.8 x (1 - 0.5 / 1.2).
        {"box", LIGHT_BOX, 0, {1.5f, 0, -2.5f}, {0, 0, -1}, 0, 1.2f,
         {{0, 0, 0, 12}, {-0.8f, 0, 0, 12}, {0.7f, 0, 105, 135}, {0.7f, 0.8f, 105, 135}}},
        // Too short to reach the face.
        {"box_short", LIGHT_BOX, 0, {0, 0, -1}, {0, 0, -1}, 0, 1.5f, {{0, 0, 0, 12}}},
        // Pointing away from the face.
        {"box_away", LIGHT_BOX, 0, {0, 0, -2.5f}, {0, 0, 1}, 0, 4, {{0, 0, 0, 12}}},
        // A spot 1 in front: full strength at the centre, the cone's circle of radius 1 on
        // the face, dark in its corners.
        {"spot", LIGHT_SPOT, 0, {0, 0, -2}, {0, 0, -1}, 0.5f, 4,
         {{0, 0, 195, 215}, {0.4f, 0.3f, 195, 215}, {0.9f, 0.9f, 0, 12}, {-0.9f, -0.9f, 0, 12}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LightRecord* r = light_get(light);
        r->p = light_default_params();
        r->p.type = c.type;
        for (int i = 0; i < 3; ++i) {
            r->p.position[i] = c.position[i];
            r->p.direction[i] = c.direction[i];
        }
        const float red[4] = {1, 0, 0, 1};
        for (int i = 0; i < 4; ++i) r->p.diffuse[i] = red[i], r->p.specular[i] = 0;
        r->p.inner = c.inner;
        r->p.radius = c.radius;
        r->flags = (r->flags & ~(3u << 20)) | (uint32_t(c.mode) << 20);
        light_set_active(light, true);
        const std::vector<uint8_t> px = frame();
        dump(px, std::string("deferred_") + c.name, w, h);
        const float f = light_camera().focal;
        ASSERT_GT(f, 0);
        for (const Pt& p : c.points) {
            const int x = int(std::lround(w / 2.0 + p.x * f / 3)), y = int(std::lround(h / 2.0 + p.y * f / 3));
            ASSERT_TRUE(x >= 0 && x < w && y >= 0 && y < h);
            const uint8_t* q = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
            EXPECT_GE(q[0], p.red_min) << "at " << p.x << ", " << p.y;
            EXPECT_LE(q[0], p.red_max) << "at " << p.x << ", " << p.y;
            EXPECT_LT(q[1], 12);
        }
        // Beside the box nothing is added: the target's own colour.
        const uint8_t* far = &px[(size_t(h / 2) * size_t(w) + 2) * 4];
        EXPECT_LT(far[0], 12);
        EXPECT_NEAR(far[2], 128, 8);
    }
    glDeleteTextures(1, &stripes);
    rt_set_current(nullptr);
    light_projection_reset();
    forget_scene_lights();
    objset_free(0);
    shader_term();
}

}  // namespace

// Submeshes of one mesh under two materials, the first textured (red) and the second not,
// drawn at the two nodes of one entry: each box looks as it does drawn alone, the textured
// faces red (shaded by their coordinates) after the untextured ones of the node before,
// with no program and with BLINN.
class ObjSeriesGl : public ObjDeformGl {
protected:
    static ObjWriteObject two_materials(const std::string& name, const std::string& program) {
        ObjWriteObject o = box(name, 0.3f);
        o.program = program;
        ObjWriteMesh& m = o.meshes[0];
        static const float kCorner[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (size_t i = 0; i < m.positions.size(); ++i) m.uvs.push_back({kCorner[i % 4][0], kCorner[i % 4][1]});
        // The x faces (the first 12 indices) textured, the others plain.
        const std::vector<uint16_t> all = m.submeshes[0].indices;
        m.submeshes[0].indices.assign(all.begin(), all.begin() + 12);
        ObjWriteSubmesh plain;
        plain.material = 1;
        plain.indices.assign(all.begin() + 12, all.end());
        m.submeshes.push_back(plain);
        o.material_textures = {0, -1};
        return o;
    }
    std::vector<ObjWriteObject> boxes_objects() override {
        return {two_materials("two", ""), two_materials("two_blinn", "BLINN")};
    }
    DbhdEntries objdb_entries() override { return {{"two", 0x0}, {"two_blinn", 0x1}}; }
    static bool red(const std::vector<uint8_t>& px, int x, int y) {
        const uint8_t* p = &px[(size_t(y) * kSide + size_t(x)) * 4];
        return p[0] > 40 && p[0] > 3 * p[1] && p[0] > 3 * p[2];
    }
};

TEST_F(ObjSeriesGl, TheNodesOfOneEntryDrawLikeTheirObjectsAlone) {
    if (!gl3d()) GTEST_SKIP() << "no GL context";
    ASSERT_TRUE(shaded_scene(100, 200, true));
    Texture* t = texture_find(0x100);
    ASSERT_NE(t, nullptr);
    // Four reds: a face that lost its coordinates would show one texel all over.
    static const uint8_t kReds[16] = {255, 0, 0, 255, 160, 0, 0, 255, 220, 0, 0, 255, 120, 0, 0, 255};
    glBindTexture(GL_TEXTURE_2D, t->gl_name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, kReds);
    glBindTexture(GL_TEXTURE_2D, 0);
    t->white = 0;  // its texels replaced behind the registry, which knew them white
    static float left[16], right[16];
    box_matrix(-45, left);
    box_matrix(-45, right);
    left[3] = -0.7f;
    right[3] = 0.7f;
    static const float* both[2] = {left, right};
    for (const int32_t id : {0x0, 0x1}) {
        SCOPED_TRACE(id);
        const ObjObject* o = objset_get_object(id);
        ASSERT_NE(o, nullptr);
        const std::vector<uint8_t> a = frame("series_left", [&] {
            objdraw_set_matrix(left);
            put_obj_immediate(id);
        });
        const std::vector<uint8_t> b = frame("series_right", [&] {
            objdraw_set_matrix(right);
            put_obj_immediate(id);
        });
        const std::vector<uint8_t> ab = frame("series_both", [&] { put_obj_instance_immediate_raw(id, o, both, 2); });
        int differ = 0, reds[2] = {0, 0}, plain[2] = {0, 0};
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const std::vector<uint8_t>& alone = x < kSide / 2 ? a : b;
                const size_t at = (size_t(y) * kSide + size_t(x)) * 4;
                for (int c = 0; c < 3; ++c) differ += std::abs(int(ab[at + size_t(c)]) - int(alone[at + size_t(c)])) > 1;
                if (red(ab, x, y)) ++reds[x >= kSide / 2];
                else if (!background(ab, x, y)) ++plain[x >= kSide / 2];
            }
        EXPECT_EQ(differ, 0);
        for (int side = 0; side < 2; ++side) {
            EXPECT_GT(reds[side], 10) << side;
            EXPECT_GT(plain[side], 10) << side;
        }
    }
    objset_free(0);
    shader_term();
}

// Entries of one single-submesh object in a row keep its material applied from one to the
// next; each box still looks as it does drawn alone, and an entry whose textures are
// replaced (a grey texture for the white one) draws its own, with no program and with BLINN.
class ObjRowGl : public ObjDeformGl {
protected:
    std::vector<ObjWriteObject> boxes_objects() override {
        ObjWriteObject a = box("row", 0.3f), b = box("row_blinn", 0.3f);
        b.program = "BLINN";
        return {a, b};
    }
    DbhdEntries objdb_entries() override { return {{"row", 0x0}, {"row_blinn", 0x1}}; }
};

TEST_F(ObjRowGl, EntriesOfOneObjectInARowDrawLikeEachAlone) {
    if (!gl3d()) GTEST_SKIP() << "no GL context";
    ASSERT_TRUE(shaded_scene(100, 200, true));
    std::vector<uint8_t> texels(32 * 32, 0x60);
    Texture grey_out{};
    const Texture* grey = texture_create_l8_32(&grey_out, texels.data());
    ASSERT_NE(grey, nullptr);
    float left[16], right[16];
    box_matrix(-45, left);
    box_matrix(-45, right);
    left[3] = -0.7f;
    right[3] = 0.7f;
    // Each box at its matrix, the right one's white texture replaced when asked.
    auto put = [&](int32_t id, const float* m, bool replaced) {
        objdraw_set_matrix(m);
        objdraw_state.overrides = ObjTexOverride{};
        if (replaced) tex_override_add(&objdraw_state.overrides, 0x100, grey->id);
        put_obj_immediate(id);
        objdraw_state.overrides = ObjTexOverride{};
    };
    for (const int32_t id : {0x0, 0x1})
        for (const bool replaced : {false, true}) {
            SCOPED_TRACE(testing::Message() << id << (replaced ? " replaced" : ""));
            const std::vector<uint8_t> a = frame("row_left", [&] { put(id, left, false); });
            const std::vector<uint8_t> b = frame("row_right", [&] { put(id, right, replaced); });
            const std::vector<uint8_t> ab = frame("row_both", [&] {
                put(id, left, false);
                put(id, right, replaced);
            });
            EXPECT_FALSE(background(a, 20, 32));
            EXPECT_FALSE(background(b, 44, 32));
            int differ = 0;
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x) {
                    const std::vector<uint8_t>& alone = x < kSide / 2 ? a : b;
                    const size_t at = (size_t(y) * kSide + size_t(x)) * 4;
                    for (int c = 0; c < 3; ++c) differ += ab[at + size_t(c)] != alone[at + size_t(c)];
                }
            EXPECT_EQ(differ, 0);
        }
    texture_release(const_cast<Texture*>(grey));
    objset_free(0);
    shader_term();
}
