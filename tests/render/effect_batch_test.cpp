// Effect batches: descriptor interning and layouts, the streaming allocators and one drawn
// batch read back from a target.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/gl_env.h"
#include "render/effect_batch.h"
#include "render/gl_api.h"
#include "render/camera/camera.h"
#include "render/display.h"
#include "render/target.h"
#include "render/texture.h"
#include "render/scnlight.h"

namespace {
// Creates the renderer for one test and destroys it after, so a test starts with an empty
// descriptor table and unused vertex and index space. TearDown also runs after a skip, so
// effect_renderer_destroy is then called without a create.
class EffectBatches : public ::testing::Test {
protected:
    void SetUp() override {
        if (!gl_test_ready()) GTEST_SKIP() << "no GL context";
        ASSERT_TRUE(effect_renderer_create());
    }
    void TearDown() override { effect_renderer_destroy(); }
};

TEST_F(EffectBatches, LayoutsFollowTheFormat) {
    // An offset of -1 means that the layout has no such field. Position and colour take 28 bytes,
    // which is the whole stride of kind 1; a uv pair at 28 makes it 36, and a normal at 36 makes
    // it 48. Kind 9 is out of the known range and comes back as kind 5.
    struct Case {
        uint8_t kind, format;
        uint8_t want_kind, want_format;
        int32_t stride, uv0, normal;
    } cases[] = {{0, 0, 0, 3, 36, 28, -1}, {1, 0, 1, 1, 28, -1, -1}, {9, 0, 5, 2, 32, -1, -1},
                 {2, 0, 2, 5, 48, 28, 36},  {3, 0, 3, 6, 68, 28, 44},  {4, 0, 4, 4, 44, 28, -1}};
    for (const Case& c : cases) {
        EffectDrawState d{};
        d.kind = c.kind;
        d.format = c.format;
        effect_state_layout(&d);
        EXPECT_EQ(d.kind, c.want_kind);
        EXPECT_EQ(d.format, c.want_format);
        EXPECT_EQ(d.stride, c.stride) << int(c.kind);
        EXPECT_EQ(d.off_uv0, c.uv0) << int(c.kind);
        EXPECT_EQ(d.off_normal, c.normal) << int(c.kind);
    }
}

TEST_F(EffectBatches, InterningSharesEqualDescriptorsUpToTheTableSize) {
    EffectDrawState d{};
    d.kind = 1;
    const EffectDrawState* a = effect_state_intern(d);
    ASSERT_NE(a, nullptr);
    // Equal descriptors share one entry, so callers can compare states by address.
    EXPECT_EQ(effect_state_intern(d), a);
    // The loop starts at 1 because the descriptor with offset 0 already holds an entry;
    // EFFECT_STATES - 1 further ones fill the table exactly.
    for (int i = 1; i < EFFECT_STATES; ++i) {
        d.polygon_offset = float(i);
        ASSERT_NE(effect_state_intern(d), nullptr) << i;
    }
    d.polygon_offset = 999.f;
    // A full table answers null for a new descriptor and its count stays as it was, so callers
    // have to check the result.
    EXPECT_EQ(effect_state_intern(d), nullptr);
    EXPECT_EQ(effect_state_count(), EFFECT_STATES);
}

TEST_F(EffectBatches, AllocatorsAlignToTheStrideAndRefuseOverflow) {
    void* p = nullptr;
    EXPECT_EQ(effect_alloc_vertices(28, &p, 1), 0);
    void* q = nullptr;
    // The result is a vertex index in units of the stride, so the start must be a multiple of it.
    // After 28 used bytes the next multiple of 36 is 36, which is vertex 1.
    EXPECT_EQ(effect_alloc_vertices(36, &q, 10), 1);  // byte 36
    EXPECT_EQ(static_cast<char*>(q) - static_cast<char*>(p), 36);
    EXPECT_EQ(effect_alloc_vertices(36, &q, 0), -1);
    EXPECT_EQ(effect_alloc_vertices(0, &q, 1), -1);
    // The space is used up to byte 36 + 360 = 396, so a run that would fit an empty half no longer
    // fits behind it.
    EXPECT_EQ(effect_alloc_vertices(68, &q, EFFECT_VERTEX_BYTES / 68), -1);  // would reach the end
    // Both requests together take 65000 + 534 = 65534 indices, and the next single one is refused
    // with null.
    ASSERT_NE(effect_alloc_indices(65000), nullptr);
    EXPECT_NE(effect_alloc_indices(534), nullptr);  // 65534 in all
    EXPECT_EQ(effect_alloc_indices(1), nullptr);
    effect_batch_flip();  // a fresh write half
    EXPECT_EQ(effect_alloc_vertices(28, &q, 1), 0);
    EXPECT_NE(effect_alloc_indices(1), nullptr);
}

TEST_F(EffectBatches, AnUntexturedQuadDrawsItsVertexColour) {
    EffectDrawState d{};
    d.kind = 1;
    d.blend = 3;
    const EffectDrawState* s = effect_state_intern(d);
    ASSERT_NE(s, nullptr);
    float* v = nullptr;
    const int32_t first = effect_alloc_vertices(s->stride, reinterpret_cast<void**>(&v), 4);
    ASSERT_EQ(first, 0);
    const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    for (int i = 0; i < 4; ++i) {
        // Kind 1 has a stride of 28 bytes, or 7 floats: three for the position and four for the
        // colour.
        float* x = v + i * 7;
        x[0] = corners[i][0];
        x[1] = corners[i][1];
        x[2] = 0.f;
        x[3] = 1.f;
        x[4] = 0.5f;
        x[5] = 0.f;
        x[6] = 1.f;
    }
    effect_batch_flip();  // the written half goes to the drawing side
    rt_set_current(rt_get(RT_SCREEN_2));
    glViewport(0, 0, 320, 240);
    glClearColor(0, 0, 0, 1);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // With identity matrices the corners are clip coordinates: 0.5 either side of the centre
    // covers x 80 to 240 and y 60 to 180 of the 320 x 240 view. Pixel (160, 120) is inside and
    // (20, 20) outside.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The same batch is drawn with the buffer flag off and on and must look the same.
    // effect_renderer_frame runs before the flagged draw, and the clear removes the first result
    // so that it cannot pass for the second.
    for (bool buffer : {false, true}) {
        if (buffer) effect_renderer_frame();
        glClear(GL_COLOR_BUFFER_BIT);
        effect_draw_batch({s, first, 4, nullptr}, buffer);
        unsigned char px[4];
        gl_test_pixel(160, 120, px);
        EXPECT_NEAR(px[0], 255, 2) << buffer;
        EXPECT_NEAR(px[1], 128, 2) << buffer;
        EXPECT_NEAR(px[2], 0, 2) << buffer;
        gl_test_pixel(20, 20, px);
        EXPECT_EQ(px[0], 0) << buffer;
    }
    rt_set_current(nullptr);
}

// One 2 x 2 texture of a single colour.
struct SolidTexture {
    // Descriptors hold the address of this member, so the object has to outlive the draws that use
    // it.
    Texture t{};
    explicit SolidTexture(const uint8_t rgba[4]) {
        uint8_t px[16];
        for (int i = 0; i < 4; ++i) std::memcpy(px + 4 * i, rgba, 4);
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        // The default minifying filter wants mipmaps. This texture has one level and would be
        // incomplete, so it would not be sampled.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
        glBindTexture(GL_TEXTURE_2D, 0);
        t.gl_name = name;
        t.target = GL_TEXTURE_2D;
        t.width = t.height = 2;
    }
    ~SolidTexture() {
        GLuint name = t.gl_name;
        glDeleteTextures(1, &name);
    }
};

// Writes a centred quad of the descriptor's layout: colour, uv 0..1, the given normal.
int32_t quad(const EffectDrawState* s, const float colour[4], const float normal[3]) {
    float* v = nullptr;
    const int32_t first = effect_alloc_vertices(s->stride, reinterpret_cast<void**>(&v), 4);
    // A refused allocation leaves nothing to write to, so the negative index goes back to the
    // caller.
    if (first < 0) return first;
    const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    // Stride and offsets are in bytes; dividing by 4 turns them into float indices, such as 48 / 4
    // = 12 floats for kind 2.
    const int floats = s->stride / 4;
    for (int i = 0; i < 4; ++i) {
        float* x = v + i * floats;
        // Fields that are not set below, such as z or a normal passed as null, stay zero instead
        // of keeping what the buffer held before.
        std::memset(x, 0, size_t(s->stride));
        x[0] = corners[i][0];
        x[1] = corners[i][1];
        std::memcpy(x + s->off_colour / 4, colour, 16);
        if (s->off_uv0 >= 0) {
            x[s->off_uv0 / 4] = corners[i][0] + 0.5f;
            x[s->off_uv0 / 4 + 1] = corners[i][1] + 0.5f;
        }
        if (s->off_normal >= 0 && normal) std::memcpy(x + s->off_normal / 4, normal, 12);
        if (s->off_uv1 >= 0) {
            x[s->off_uv1 / 4] = corners[i][0] + 0.5f;
            x[s->off_uv1 / 4 + 1] = corners[i][1] + 0.5f;
        }
        if (s->off_tangent >= 0) x[s->off_tangent / 4] = 1.f;  // tangent +x
    }
    return first;
}

// Adds a cleared target, identity matrices, no camera and two known lights to the renderer, so the
// expected pixel values can be worked out by hand. The lights and the camera pointer are shared
// globals and are put back in TearDown.
class EffectKinds : public EffectBatches {
protected:
    void SetUp() override {
        EffectBatches::SetUp();
        // A skip in the base SetUp returns from that function alone, so without this check GL
        // would be called with no context.
        if (IsSkipped()) return;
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
        saved_camera = camera_table.current;
        camera_table.current = nullptr;  // no camera: the view stays the identity
        // Light 2: from above, white; light 4's colour is the ambient.
        LightRecord* sun = light_get(2);
        LightRecord* sky = light_get(4);
        ASSERT_NE(sun, nullptr);
        ASSERT_NE(sky, nullptr);
        saved_sun = *sun;
        saved_sky = *sky;
        sun->p.direction[0] = 0;
        sun->p.direction[1] = -1;
        sun->p.direction[2] = 0;
        // White diffuse light of 1 and an ambient of 0.2 are the numbers behind the factors 0.6
        // and 0.1 in the lit cases.
        for (float& c : sun->p.diffuse) c = 1.f;
        for (float& c : sky->p.diffuse) c = 0.2f;
    }
    void TearDown() override {
        // After a skip nothing was saved, and restoring would write empty records over the lights.
        if (!IsSkipped()) {
            *light_get(2) = saved_sun;
            *light_get(4) = saved_sky;
            glDisable(GL_FOG);
            camera_table.current = saved_camera;
            rt_set_current(nullptr);
        }
        EffectBatches::TearDown();
    }
    // Draws one batch of the written half and reads the centre pixel.
    void draw(const EffectDrawState* s, int32_t first, unsigned char px[4]) {
        // The view is updated here and not in SetUp, because tests change the camera and the
        // lights before they draw.
        effect_renderer_update_view();
        // The quad was written to the half being filled; the flip makes that half the one the draw
        // reads.
        effect_batch_flip();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        effect_draw_batch({s, first, 4, nullptr}, false);
        gl_test_pixel(160, 120, px);
    }
    LightRecord saved_sun{}, saved_sky{};
    Camera* saved_camera = nullptr;
};

TEST_F(EffectKinds, TexturedKindsAreLitByTheSceneLightsWhenAlphaBlended) {
    const uint8_t rgba[4] = {200, 100, 50, 255};
    SolidTexture tex(rgba);
    const float white[4] = {1, 1, 1, 1};
    const float up[3] = {0, 1, 0}, side[3] = {1, 0, 0};
    struct Case {
        const char* name;
        uint8_t kind, blend;
        const float* normal;
        float factor;  // of the texel
    } cases[] = {
        {"opaque: unlit", 0, 3, nullptr, 1.f},
        {"additive: unlit", 0, 1, nullptr, 1.f},
        {"alpha: halved diffuse and ambient", 0, 0, nullptr, 0.6f},
        {"normal facing the light", 2, 0, up, 0.6f},
        {"normal across the light: ambient only", 2, 0, side, 0.1f},
    };
    // Lit kinds take half of diffuse plus ambient: 0.5 * 1 + 0.5 * 0.2 = 0.6, so a red of 200
    // becomes 120. With the normal across the light the diffuse part is 0 and 0.1 remains, which
    // gives 20.
    for (const Case& c : cases) {
        EffectDrawState d{};
        d.kind = c.kind;
        d.blend = c.blend;
        d.texture0 = &tex.t;
        const EffectDrawState* s = effect_state_intern(d);
        ASSERT_NE(s, nullptr);
        unsigned char px[4];
        // The quad is written while the arguments are evaluated, so its vertices are in place
        // before draw flips the halves.
        draw(s, quad(s, white, c.normal), px);
        EXPECT_NEAR(px[0], 200 * c.factor, 3) << c.name;
        EXPECT_NEAR(px[1], 100 * c.factor, 3) << c.name;
        EXPECT_NEAR(px[2], 50 * c.factor, 3) << c.name;
    }
}

TEST_F(EffectKinds, ClearTexelsAreDiscardedAndFogMixesTheFogColour) {
    // White with zero alpha: drawn opaque it would turn the pixel white, so a black pixel shows
    // that the fragment was dropped.
    const uint8_t clear[4] = {255, 255, 255, 0};
    SolidTexture tex(clear);
    EffectDrawState d{};
    d.kind = 0;
    d.blend = 3;  // opaque: a kept fragment would show
    d.texture0 = &tex.t;
    const EffectDrawState* s = effect_state_intern(d);
    const float white[4] = {1, 1, 1, 1};
    unsigned char px[4];
    draw(s, quad(s, white, nullptr), px);
    EXPECT_EQ(px[0], 0);
    // Linear fog from 10 behind to 10 ahead of the eye: the quad at the eye is half fogged.
    program_env_set(true, 11, 0, 0, 1, 0);
    // The fog factor at the eye is (10 - 0) / (10 + 10) = 0.5. Half of the red vertex colour and
    // half of the blue fog colour give about 128 in both channels.
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogf(GL_FOG_START, -10.f);
    glFogf(GL_FOG_END, 10.f);
    glEnable(GL_FOG);
    d = EffectDrawState{};
    d.kind = 1;
    d.blend = 3;
    s = effect_state_intern(d);
    const float red[4] = {1, 0, 0, 1};
    draw(s, quad(s, red, nullptr), px);
    EXPECT_NEAR(px[0], 128, 3);
    EXPECT_NEAR(px[2], 128, 3);
}

// Normal maps: the map's normal in tangent space (tangent +x, normal +z toward the eye) lit by
// a light from +z.
TEST_F(EffectKinds, NormalMapsLightByTheMappedNormal) {
    LightRecord* sun = light_get(2);
    // The direction is the way the light travels, so -z means that it comes from the viewer's
    // side. The fixture saved the record and restores it.
    sun->p.direction[0] = sun->p.direction[1] = 0;
    sun->p.direction[2] = -1;
    const uint8_t rgba[4] = {200, 100, 50, 255};
    SolidTexture tex(rgba);
    const float white[4] = {1, 1, 1, 1}, toward[3] = {0, 0, 1};
    struct Case {
        uint8_t map[4];
        float factor;
    } cases[] = {{{128, 128, 255, 255}, 0.6f}, {{255, 128, 128, 255}, 0.1f}};
    // A texel of (128, 128, 255) stands for a normal close to (0, 0, 1), which faces the light and
    // gives 0.6. (255, 128, 128) leans along the tangent, across the light, and leaves the ambient
    // 0.1.
    for (const Case& c : cases) {
        SolidTexture map(c.map);
        EffectDrawState d{};
        d.kind = 3;
        d.blend = 0;
        d.texture0 = &tex.t;
        d.texture1 = &map.t;
        const EffectDrawState* s = effect_state_intern(d);
        ASSERT_NE(s, nullptr);
        unsigned char px[4];
        draw(s, quad(s, white, toward), px);
        EXPECT_NEAR(px[0], 200 * c.factor, 4) << int(c.map[0]);
        EXPECT_NEAR(px[1], 100 * c.factor, 4) << int(c.map[0]);
    }
}

// The soft pair fades a fragment by its distance in front of the scene depth (and by its own
// distance from the eye): with the scene far behind, alpha is |view z| * 0.33; with the scene
// at the fragment's own depth, nothing shows.
TEST_F(EffectKinds, SoftDepthFadesTowardTheSceneDepth) {
    const RenderTarget* depth = rt_get(RT_DEPTHSTENCIL);
    ASSERT_NE(depth, nullptr);
    const uint8_t rgba[4] = {200, 200, 200, 255};
    SolidTexture tex(rgba);
    const AppliedCamera saved = applied_camera;
    // Eye distance is near * far / (far - depth * (far - near)), here 3 / (3 - 0.5 * 2) = 1.5.
    applied_camera.near_plane = 1.f;  // window depth 0.5 (the quad) is 1.5 from the eye
    applied_camera.far_plane = 3.f;
    EffectDrawState d{};
    d.kind = 0;
    d.blend = 1;  // additive: unlit
    d.soft = 3;   // fade over 1.0
    d.texture0 = &tex.t;
    const EffectDrawState* s = effect_state_intern(d);
    ASSERT_NE(s, nullptr);
    const float white[4] = {1, 1, 1, 1};
    // The effect's view puts the quad 1.5 ahead of the eye (the GL matrices stay identities).
    Camera view{};
    for (int i = 0; i < 4; ++i) view.view[5 * i] = 1.f;
    // The matrix is stored by rows, so element 11 is the z translation.
    view.view[11] = -1.5f;
    // The global now points at a local, so it has to be cleared before the test returns.
    camera_table.current = &view;
    struct Case {
        float scene;  // window depth of the scene
        float alpha;
    } cases[] = {{1.0f, 1.5f * 0.33f}, {0.5f, 0.f}};
    // With the scene at depth 1.0 it lies 3 from the eye, 1.5 behind the quad and beyond the fade
    // length, so alpha is 1.5 * 0.33 = 0.495 and the pixel about 99. At depth 0.5 the distance
    // between them is 0 and so is alpha.
    for (const Case& c : cases) {
        std::vector<float> z(size_t(depth->tex.width) * size_t(depth->tex.height), c.scene);
        glBindTexture(depth->tex.target, depth->tex.gl_name);
        glTexSubImage2D(depth->tex.target, 0, 0, 0, depth->tex.width, depth->tex.height, GL_DEPTH_COMPONENT, GL_FLOAT,
                        z.data());
        glBindTexture(depth->tex.target, 0);
        // The target and viewport are set again after the depth upload, since draw relies on both
        // being current.
        rt_set_current(rt_get(RT_SCREEN_2));
        glViewport(0, 0, 320, 240);
        unsigned char px[4];
        draw(s, quad(s, white, nullptr), px);
        EXPECT_NEAR(px[0], 200 * c.alpha, 4) << c.scene;
    }
    camera_table.current = nullptr;
    applied_camera = saved;
}

TEST_F(EffectKinds, BatchIteratorsTakeOnlyInternedDescriptors) {
    EffectDrawState d{};
    d.kind = 5;
    const EffectDrawState* s = effect_state_intern(d);
    EffectBatchIter it{};
    EXPECT_TRUE(effect_batch_iter_init(&it, s));
    EXPECT_EQ(it.state, s);
    EXPECT_EQ(it.vertex_count, 0);
    // d is the caller's own object, so its address is not one that effect_state_intern handed out.
    EXPECT_FALSE(effect_batch_iter_init(&it, &d));  // not in the table
    EXPECT_FALSE(effect_batch_iter_init(nullptr, s));
}

// The atlas entries as the effect data writes them: little-endian floats.
void put_f32(std::vector<uint8_t>& b, float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    // Shifting the value out from the low byte gives the same order on any host.
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(u >> (8 * i)));
}

TEST(EffectAtlas, UvRectFlipsVAndRefusesEntriesOutsideItsBank) {
    std::vector<uint8_t> bank(16, 0);  // entry 0 unused
    for (float f : {0.25f, 0.125f, 0.75f, 0.5f}) put_f32(bank, f);
    ASSERT_TRUE(effect_atlas_set_bank(3, bank.data(), bank.size()));
    float uv[8];
    // The high half of the id is the bank and the low half a byte offset into it. The corners run
    // around the rectangle, and v is turned over: 1 - 0.125 = 0.875 and 1 - 0.5 = 0.5.
    ASSERT_TRUE(effect_uv_rect(uv, 3u << 16 | 16u, false, false));
    const float want[8] = {0.25f, 0.875f, 0.75f, 0.875f, 0.75f, 0.5f, 0.25f, 0.5f};
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(uv[i], want[i]) << i;
    // Both flips swap the ends of u and v, so the first corner takes 0.75 and 0.5.
    ASSERT_TRUE(effect_uv_rect(uv, 3u << 16 | 16u, true, true));
    EXPECT_FLOAT_EQ(uv[0], 0.75f);
    EXPECT_FLOAT_EQ(uv[1], 0.5f);
    // An entry is 16 bytes, so one at offset 20 would end at 36 in a bank of 32.
    EXPECT_FALSE(effect_uv_rect(uv, 3u << 16 | 20u, false, false));  // runs past the bank
    EXPECT_FALSE(effect_uv_rect(uv, 300u << 16, false, false));      // no such bank
    EXPECT_FALSE(effect_uv_rect(uv, 4u << 16, false, false));        // empty bank
    EXPECT_FALSE(effect_atlas_set_bank(256, bank.data(), bank.size()));
    // Bank 3 is emptied again so that no later test finds this entry.
    effect_atlas_set_bank(3, nullptr, 0);
}
}  // namespace
