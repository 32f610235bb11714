// Sprite drawing on the offscreen driver: known sprites of a demo bank at known places,
// read back from a render target; and every built-in sprite program compiles.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/gl_env_2d.h"
#include "render/gl_api.h"
#include "render/target.h"
#include "render/texture.h"
#include "render/spr.h"
#include "render/spr_bank_parse.h"
#include "render/spr_queue.h"
#include "render/spr_queue_internal.h"
#include "render/spr_write.h"

namespace {
// A pixel in sprite space (y down) of the bound target.
void pixel(int x, int y, unsigned char out[4]) { ui2d_pixel(x, 239 - y, out); }

// A point of the frame and the colour expected there.
struct Probe {
    int x, y;
    unsigned char r, g, b;
};

template <size_t N>
void expect_probes(const Probe (&probes)[N]) {
    for (const Probe& p : probes) {
        unsigned char px[4] = {1, 2, 3, 4};
        pixel(p.x, p.y, px);
        EXPECT_NEAR(px[0], p.r, 8) << p.x << "," << p.y;
        EXPECT_NEAR(px[1], p.g, 8) << p.x << "," << p.y;
        EXPECT_NEAR(px[2], p.b, 8) << p.x << "," << p.y;
    }
}

// A clean queue with the demo's common bank loaded as bank 4, and the screen's target to draw
// into (null when the bank did not load).
RenderTarget* demo_bank_target() {
    ui2d_use_root();
    spr_banks_reset();
    spr_queue_clear();
    ui2d_write_rom("rom/2d/spr_title.bin", spr_write_bank(spr_demo_common()));
    return spr_load_bank(4) ? rt_get(RT_SCREEN_2) : nullptr;
}
}  // namespace

TEST(SprGl, ProgramsCompile) {
    REQUIRE_GL_2D();
    EXPECT_TRUE(spr_programs_create());
    for (int i = 2; i < 12; ++i) EXPECT_NE(spr_program_name(i, false), 0u) << i;
    spr_programs_delete();
}

TEST(SprGl, KnownSpritesAtKnownPlaces) {
    REQUIRE_GL_2D();
    RenderTarget* rt = demo_bank_target();  // full screen size
    ASSERT_NE(rt, nullptr);
    ASSERT_EQ(rt->fb.width, 320);

    SprDraw square;
    spr_draw_init(&square);
    square.sprite_id = spr_make_id(4, 0);
    square.program = 0;
    square.color = 0xFFFF0000;  // white art tinted red
    square.pos[0] = 100;
    square.pos[1] = 60;
    square.flags = SPR_ALIGN_LT;
    spr_draw(&square);
    SprDraw seven = square;
    seven.sprite_id = spr_make_id(4, 4 + 7);
    seven.color = 0xFFFFFFFF;
    seven.pos[0] = 200;
    seven.pos[1] = 100;
    spr_draw(&seven);
    spr_frame_swap();
    spr_queue_reset();
    ui2d_draw_layer0(rt);

    const Probe probes[] = {
        {116, 76, 255, 0, 0},    // inside the square
        {101, 61, 255, 0, 0},    // near its top-left corner
        {98, 76, 0, 0, 0},       // left of it
        {116, 94, 0, 0, 0},      // below it
        {208, 103, 255, 255, 255},  // the seven's top bar
        {213, 108, 255, 255, 255},  // its upper right stroke
        {202, 108, 0, 0, 0},        // no upper left stroke: not mirrored
        {208, 128, 0, 0, 0},        // no bottom bar: not upside down
    };
    if (const char* out = std::getenv("QVD_UI2D_CAPTURE")) {  // a frame to look at by hand
        std::vector<unsigned char> img(320 * 240 * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, 320, 240, GL_RGB, GL_UNSIGNED_BYTE, img.data());
        if (std::FILE* f = std::fopen(out, "wb")) {
            std::fprintf(f, "P6 320 240 255\n");
            for (int y = 239; y >= 0; --y) std::fwrite(img.data() + y * 320 * 3, 1, 320 * 3, f);
            std::fclose(f);
        }
    }
    expect_probes(probes);
    rt_set_current(nullptr);
    spr_queue_clear();
    spr_banks_reset();
}

// Quads sharing a texture are drawn together; what is drawn must still follow the queue's
// order, keep each quad's colour, and a quad with another blend between two of them must
// land between them.
TEST(SprGl, SharedTextureQuadsKeepOrderColourAndBlendBreaks) {
    REQUIRE_GL_2D();
    RenderTarget* rt = demo_bank_target();
    ASSERT_NE(rt, nullptr);

    struct Quad {
        float x, y;
        uint32_t color;
        int blend;
    } quads[] = {
        {100, 60, 0xFFFF0000, 0},  // red, then green over its right part
        {108, 60, 0xFF00FF00, 0},
        {40, 150, 0xFFFF0000, 0},  // red, blue added over it, green over both
        {48, 150, 0xFF0000FF, 4},
        {56, 150, 0xFF00FF00, 0},
    };
    for (const Quad& q : quads) {
        SprDraw r;
        spr_draw_init(&r);
        r.sprite_id = spr_make_id(4, 0);  // the white square
        r.program = 0;
        r.flags = SPR_ALIGN_LT;
        r.pos[0] = q.x;
        r.pos[1] = q.y;
        r.color = q.color;
        r.blend = q.blend;
        spr_draw(&r);
    }
    spr_frame_swap();
    spr_queue_reset();
    ui2d_draw_layer0(rt);

    const Probe probes[] = {
        {103, 76, 255, 0, 0},    // first only
        {120, 76, 0, 255, 0},    // both: the later one on top
        {136, 76, 0, 255, 0},    // second only
        {44, 166, 255, 0, 0},    // red only
        {52, 166, 255, 0, 255},  // blue added to red
        {70, 166, 0, 255, 0},    // green drawn after the added blue
        {84, 166, 0, 255, 0},    // green only
    };
    expect_probes(probes);
    rt_set_current(nullptr);
    spr_queue_clear();
    spr_banks_reset();
}

// A run of quads is one draw from the layer's own buffer: it must not read from a buffer
// object a mesh draw left bound, a run of hundreds of quads keeps every quad's colour, and the
// layer leaves no array switched on, no buffer bound and the last quad's colour current, as
// drawing the quads one by one did.
TEST(SprGl, ALongRunDrawsFromItsOwnBufferAndLeavesNoArrayOn) {
    REQUIRE_GL_2D();
    RenderTarget* rt = demo_bank_target();
    ASSERT_NE(rt, nullptr);
    ASSERT_NE(gle.GenBuffers, nullptr);
    const uint32_t colours[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    constexpr int kQuads = 300;  // 20 x 15 squares of 16 pixels over the whole target
    for (int i = 0; i < kQuads; ++i) {
        SprDraw r;
        spr_draw_init(&r);
        r.sprite_id = spr_make_id(4, 0);  // the white square
        r.program = 0;
        r.flags = SPR_ALIGN_LT;
        r.pos[0] = float(i % 20 * 16);
        r.pos[1] = float(i / 20 * 16);
        r.color = colours[i % 3];
        spr_draw(&r);
    }
    spr_frame_swap();
    spr_queue_reset();
    GLuint buffer = 0;
    gle.GenBuffers(1, &buffer);
    gle.BindBuffer(GL_ARRAY_BUFFER, buffer);
    const float junk[12] = {-5, -5, -5, 9, 9, 9, 1e6f, 1e6f, 1e6f, 0, 0, 0};
    gle.BufferData(GL_ARRAY_BUFFER, sizeof junk, junk, GL_STATIC_DRAW);
    ui2d_draw_layer0(rt);
    for (int i : {0, 1, 2, 137, 255, 256, 257, 299}) {
        SCOPED_TRACE("quad " + std::to_string(i));
        const uint32_t c = colours[i % 3];
        const Probe probe[] = {{i % 20 * 16 + 8, i / 20 * 16 + 8, uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)}};
        expect_probes(probe);
    }
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
    GLint array_buffer = -1;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &array_buffer);
    EXPECT_EQ(array_buffer, 0);
    float current[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, current);
    const float last[4] = {0, 0, 1, 1};  // quad 299's blue
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(current[k], last[k]) << k;
    gle.BindBuffer(GL_ARRAY_BUFFER, 0);
    gle.DeleteBuffers(1, &buffer);
    rt_set_current(nullptr);
    spr_queue_clear();
    spr_banks_reset();
}

// A layer's runs, its quads sent at once and drawn a range each, each run setting only what
// differs from the one before, give the very pixels of each quad drawn in a layer of its own:
// turned, scaled, skewed, flipped, blended and opaque quads, in runs broken by texture, blend,
// program and opacity changes and by untextured bars (drawn fixed function after quads of the
// sprite program too), compared byte for byte over the target.
TEST(SprGl, RunsDrawTheSamePixelsAsQuadsDrawnOneByOne) {
    REQUIRE_GL_2D();
    RenderTarget* rt = demo_bank_target();
    ASSERT_NE(rt, nullptr);
    for (int i = 0; i < 60; ++i) {
        SprDraw r;
        spr_draw_init(&r);
        // Runs of the disc, broken by the opaque white square and the frame.
        r.sprite_id = spr_make_id(4, i % 7 < 4 ? 1 : i % 7 == 4 ? 0 : 2);
        r.program = i / 30;  // fixed function, then the sprite program
        r.flags = (i % 3 ? SPR_ALIGN_CC : SPR_ALIGN_LT) | (i % 5 == 0 ? SPR_FLIP_X : 0u) |
                  (i % 11 == 0 ? SPR_FLIP_Y : 0u);
        // Inside the target: a draw with a quad across its edge takes the driver's clipping
        // path, whose pixels are a step apart from the plain path's.
        r.pos[0] = 45.3f + float(i * 37 % 230);
        r.pos[1] = 45.7f + float(i * 53 % 150);
        r.rot[2] = 0.37f * float(i);
        r.scale[0] = 0.6f + 0.05f * float(i % 13);
        r.scale[1] = 0.5f + 0.04f * float(i % 17);
        r.skew_x = i % 4 == 1 ? 0.3f : 0.f;
        r.color = (0x60u + uint32_t(i * 29 % 160)) << 24 | (uint32_t(i) * 0x3A5F17u & 0xFFFFFFu);
        r.blend = i % 9 == 4 ? 4 : 0;
        if (i % 7 == 4) r.color |= 0xFF000000u;  // drawn with blending off
        if (i % 13 == 10) {  // after fixed-function quads and after the sprite program's
            r.scale[0] = 40.f;  // a bar's width and height
            r.scale[1] = 3.f;
            spr_draw_kind(&r, SPR_KIND_BAR);
        } else {
            spr_draw(&r);
        }
    }
    spr_frame_swap();
    spr_queue_reset();
    // The records as the queue keeps them (their rectangles filled in), in drawing order.
    std::vector<SprNode> drawn;
    const SprHalf& half = spr_half(true);
    for (int list = 5; list <= 15; ++list)
        for (int i = half.head[list]; i >= 0; i = half.nodes[i].next) drawn.push_back(half.nodes[i]);
    ASSERT_EQ(drawn.size(), 60u);
    const int w = ui2d_view_width(), h = ui2d_view_height();
    auto read = [&] {
        std::vector<unsigned char> px(size_t(w) * size_t(h) * 4);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px;
    };
    ui2d_draw_layer0(rt);
    const std::vector<unsigned char> runs = read();
    ui2d_begin_2d(rt);
    for (const SprNode& n : drawn) {
        if (n.kind == SPR_KIND_QUAD) spr_draw(&n.rec);
        else spr_draw_kind(&n.rec, SprNodeKind(n.kind));
        spr_frame_swap();
        spr_queue_reset();
        spr_render_layer(0);
    }
    glFinish();
    const std::vector<unsigned char> alone = read();
    size_t differing = 0, lit = 0;
    for (size_t k = 0; k < runs.size(); ++k) {
        differing += runs[k] != alone[k];
        lit += k % 4 != 3 && runs[k] != 0;
    }
    EXPECT_EQ(differing, 0u);
    EXPECT_GT(lit, runs.size() / 20);  // the quads cover a good part of the target
    rt_set_current(nullptr);
    spr_queue_clear();
    spr_banks_reset();
}

// A bank's empty record (the gap before art placed at a fixed id) draws nothing: an empty
// rectangle stands for the whole texture, which would put the bank's sprite sheet on the
// screen. A real record beside it still draws.
TEST(SprGl, AnEmptyRecordDrawsNothing) {
    REQUIRE_GL_2D();
    ui2d_use_root();
    spr_banks_reset();
    spr_queue_clear();
    SprWriteBank bank = spr_demo_common();
    const int empty = int(bank.sprites.size());
    bank.sprites.push_back({"", 0, 0, 0, 0, 0});
    bank.sprites.push_back(bank.sprites[0]);  // the square again, past the gap
    ui2d_write_rom("rom/2d/spr_title.bin", spr_write_bank(bank));
    ASSERT_TRUE(spr_load_bank(4));
    RenderTarget* rt = rt_get(RT_SCREEN_2);
    ASSERT_NE(rt, nullptr);
    SprDraw d;
    spr_draw_init(&d);
    d.program = 0;
    d.flags = SPR_ALIGN_LT;
    d.sprite_id = spr_make_id(4, empty);
    d.pos[0] = 10;
    d.pos[1] = 10;
    spr_draw(&d);
    EXPECT_EQ(spr_queue_count(false, 7), 0) << "the empty record was queued";
    d.sprite_id = spr_make_id(4, empty + 1);
    d.pos[0] = 200;
    spr_draw(&d);
    EXPECT_EQ(spr_queue_count(false, 7), 1);
    spr_frame_swap();
    spr_queue_reset();
    ui2d_draw_layer0(rt);
    // Nothing at the empty record's place (the sheet's white square would be there), the
    // square at the real one's.
    const Probe probes[] = {{20, 20, 0, 0, 0}, {60, 20, 0, 0, 0}, {216, 26, 255, 255, 255}};
    expect_probes(probes);
    rt_set_current(nullptr);
    spr_queue_clear();
    spr_banks_reset();
}

// Quads that come out opaque are drawn with blending off, which must change no pixel: over a
// red ground, an opaque texture at full colour covers it; the same texture at half alpha (in
// the same run of quads otherwise), a texture with clear texels and an added blend still show
// the ground; and a blended quad drawn after an opaque one still blends.
TEST(SprGl, OpaqueQuadsCoverAndEveryOtherQuadStillBlends) {
    REQUIRE_GL_2D();
    ui2d_use_root();
    spr_banks_reset();
    spr_queue_clear();
    SprWriteBank bank;
    spr_w_add_cells(bank, "solid", {"solid"}, [](int, uint32_t, uint32_t) { return 0xFFFFFFFFu; });
    spr_w_add_cells(bank, "half", {"half"}, [](int, uint32_t x, uint32_t) { return x < 16 ? 0xFFFFFFFFu : 0x00FFFFFFu; });
    ui2d_write_rom("rom/2d/spr_title.bin", spr_write_bank(bank));
    ASSERT_TRUE(spr_load_bank(4));
    RenderTarget* rt = rt_get(RT_SCREEN_2);
    ASSERT_NE(rt, nullptr);

    struct Quad {
        int sprite;
        float x, y, scale;
        uint32_t color;
        int blend;
    } quads[] = {
        {0, 0, 0, 12, 0xFFFF0000, 0},    // the red ground, 192 x 192
        {0, 16, 16, 2, 0xFF00FF00, 0},   // opaque green
        {0, 64, 16, 2, 0x800000FF, 0},   // the same texture at half alpha: blue over red
        {0, 112, 16, 2, 0xFF00FF00, 0},  // opaque again after it
        {1, 16, 80, 2, 0xFF0000FF, 0},   // clear right half: red shows there
        {0, 64, 80, 2, 0xFF0000FF, 4},   // added: red + blue
        {0, 112, 80, 2, 0x80FFFFFF, 5},  // written as it is, alpha and all: white
        {0, 16, 140, 2, 0x8000FF00, 0},  // half green after the opaque ones
    };
    for (const Quad& q : quads) {
        SprDraw r;
        spr_draw_init(&r);
        r.sprite_id = spr_make_id(4, q.sprite);
        r.program = 0;
        r.flags = SPR_ALIGN_LT;
        r.pos[0] = q.x;
        r.pos[1] = q.y;
        r.scale[0] = r.scale[1] = q.scale;
        r.color = q.color;
        r.blend = q.blend;
        spr_draw(&r);
    }
    spr_frame_swap();
    spr_queue_reset();
    ui2d_draw_layer0(rt);

    struct Exact {
        int x, y;
        unsigned char r, g, b;
        int tolerance;
    } probes[] = {
        {32, 32, 0, 255, 0, 0},      // opaque green, exactly
        {80, 32, 127, 0, 128, 2},    // half blue over red
        {128, 32, 0, 255, 0, 0},
        {22, 96, 0, 0, 255, 0},      // the half texture's opaque left
        {42, 96, 255, 0, 0, 0},      // its clear right: the ground
        {80, 96, 255, 0, 255, 0},    // added
        {128, 96, 255, 255, 255, 0},
        {32, 156, 127, 128, 0, 2},   // half green over red
        {180, 180, 255, 0, 0, 0},    // the ground alone
        {230, 100, 0, 0, 0, 0},      // outside it
    };
    for (const Exact& p : probes) {
        unsigned char px[4] = {1, 2, 3, 4};
        pixel(p.x, p.y, px);
        EXPECT_NEAR(px[0], p.r, p.tolerance) << p.x << "," << p.y;
        EXPECT_NEAR(px[1], p.g, p.tolerance) << p.x << "," << p.y;
        EXPECT_NEAR(px[2], p.b, p.tolerance) << p.x << "," << p.y;
    }
    rt_set_current(nullptr);
    spr_queue_clear();
    spr_banks_reset();
}

// A layer draws its quads with anisotropy 1 (the software rasteriser's filter blurs a
// one-to-one quad) and gives each texture its own value back when the layer ends, also a
// texture drawn in several runs, with another texture's run between them.
TEST(SprGl, TexturesGetTheirAnisotropyBackAfterTheLayer) {
    REQUIRE_GL_2D();
    RenderTarget* rt = demo_bank_target();
    ASSERT_NE(rt, nullptr);
    const int ids[2] = {spr_make_id(4, 0), spr_make_id(4, 4 + 7)};
    const float own[2] = {2.f, 4.f};
    for (int k = 0; k < 2; ++k) {
        Texture* t = spr_get_entry(ids[k]);
        ASSERT_NE(t, nullptr);
        glBindTexture(GL_TEXTURE_2D, t->gl_name);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, own[k]);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    // The square, the seven, the square again: three runs.
    const struct {
        int id;
        float x;
    } quads[] = {{ids[0], 20}, {ids[1], 100}, {ids[0], 180}};
    for (const auto& q : quads) {
        SprDraw r;
        spr_draw_init(&r);
        r.sprite_id = q.id;
        r.program = 0;
        r.flags = SPR_ALIGN_LT;
        r.pos[0] = q.x;
        r.pos[1] = 60;
        spr_draw(&r);
    }
    spr_frame_swap();
    spr_queue_reset();
    ui2d_draw_layer0(rt);

    const Probe probes[] = {{36, 76, 255, 255, 255}, {196, 76, 255, 255, 255}, {10, 76, 0, 0, 0}};
    expect_probes(probes);
    for (int k = 0; k < 2; ++k) {
        glBindTexture(GL_TEXTURE_2D, spr_get_entry(ids[k])->gl_name);
        float a = 0.f;
        glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &a);
        EXPECT_EQ(a, own[k]) << k;
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    rt_set_current(nullptr);
    spr_queue_clear();
    spr_banks_reset();
}

// A large quad whose texture is clear in its middle leaves the clear parts out (scissored
// draws of the same quad) and must give the very bytes of drawing it whole: over a ground of
// colours that differ pixel to pixel, a one-texel frame scaled 12 times, with each blend that
// keeps a clear fragment's target, flipped and at part alpha, against the same quad with the
// texture's cover forgotten (drawn whole). The trimmed layer passes fewer samples.
TEST(SprGl, ClearPartsOfALargeQuadAreLeftOutWithTheSamePixels) {
    REQUIRE_GL_2D();
    ui2d_use_root();
    spr_banks_reset();
    spr_queue_clear();
    SprWriteBank bank;
    spr_w_add_cells(bank, "art", {"ground", "frame"}, [](int c, uint32_t x, uint32_t y) {
        if (c == 0) return 0xFF000000u | (x * 8u) << 16 | (y * 8u) << 8 | ((x ^ y) * 8u);
        const bool edge = x == 8 || x == 23 || y == 8 || y == 23;
        return edge ? (0x40u + x * 6u) << 24 | 0xFF00u | (y * 10u) : 0x00FFFFFFu;
    });
    ui2d_write_rom("rom/2d/spr_title.bin", spr_write_bank(bank));
    ASSERT_TRUE(spr_load_bank(4));
    Texture* art = spr_get_entry(spr_make_id(4, 1));
    ASSERT_NE(art, nullptr);
    ASSERT_TRUE(art->cover_known);
    RenderTarget* rt = rt_get(RT_SCREEN_2);
    ASSERT_NE(rt, nullptr);
    GLuint query = 0;
    gle.GenQueries(1, &query);

    struct Case {
        const char* name;
        int blend;
        uint32_t color, flags;
    } cases[] = {
        {"blended", 0, 0xFFFFFFFF, 0},
        {"added, flipped", 4, 0xFFFFFFFF, SPR_FLIP_X | SPR_FLIP_Y},
        {"alpha added, part alpha", 10, 0xA0FFC080, 0},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> img[2];
        GLuint samples[2] = {};
        for (int whole = 0; whole < 2; ++whole) {
            art->cover_known = whole ? 0 : 1;
            for (int q = 0; q < 2; ++q) {
                SprDraw r;
                spr_draw_init(&r);
                r.sprite_id = spr_make_id(4, q);
                r.program = 0;
                r.flags = SPR_ALIGN_LT | (q ? c.flags : 0);
                r.pos[0] = 7.f + float(q) * 3.f;
                r.pos[1] = 5.f;
                r.scale[0] = r.scale[1] = 12.f;
                r.color = q ? c.color : 0xFFFFFFFFu;
                r.blend = q ? c.blend : 0;
                spr_draw(&r);
            }
            spr_frame_swap();
            spr_queue_reset();
            gle.BeginQuery(GL_SAMPLES_PASSED, query);
            ui2d_draw_layer0(rt);
            gle.EndQuery(GL_SAMPLES_PASSED);
            gle.GetQueryObjectuiv(query, GL_QUERY_RESULT, &samples[whole]);
            img[whole].resize(size_t(ui2d_view_width()) * size_t(ui2d_view_height()) * 4);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, ui2d_view_width(), ui2d_view_height(), GL_RGBA, GL_UNSIGNED_BYTE, img[whole].data());
            spr_queue_clear();
        }
        EXPECT_TRUE(img[0] == img[1]) << c.name;
        EXPECT_LT(samples[0], samples[1] - 192u * 192u / 4u) << c.name;
    }
    art->cover_known = 1;
    gle.DeleteQueries(1, &query);
    rt_set_current(nullptr);
    spr_queue_clear();
    spr_banks_reset();
}
