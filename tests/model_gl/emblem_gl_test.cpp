// Emblems composed into their canvas: a two-colour base with a mark over it, read back
// from the canvas texture; a mark alone; and the composed emblem drawn as one sprite.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/dbhd.h"
#include "base/file.h"
#include "model/avatar.h"
#include "model/avatar_write.h"
#include "model/emblem.h"
#include "model/lifecycle.h"
#include "render/gl_api.h"
#include "render/render_core.h"
#include "render/render_imports.h"
#include "render/render_thread.h"
#include "render/target.h"
#include "render/texture.h"
#include "support/scoped_imports.h"
#include "input/pad_state.h"
#include "testmenu/avttest.h"
#include "testmenu/dbg_screens.h"
#include "render/spr.h"
#include "render/spr_bank_parse.h"
#include "render/spr_queue.h"
#include "render/spr_write.h"

namespace {

constexpr uint32_t W = 0xFFFFFFFFu, K = 0xFF000000u, T = 0x00000000u;

class EmblemGl : public ::testing::Test {
public:
    void SetUp() override {
        if (!gle.GenFramebuffersEXT || !gle.GenProgramsARB || !rt_get(RT_EMBLEM00) || !rt_canvas(34))
            GTEST_SKIP() << "no GL targets";
        char tmpl[] = "/tmp/qvd-emblem-XXXXXX";
        root = mkdtemp(tmpl);
        fs_init(root.c_str(), root.c_str());
        spr_banks_reset();
        spr_programs_create();
        // One 32 x 16 texture: the base (left half white, right half black) and the mark
        // (a white 8 x 8 square in the middle of a clear 16 x 16 cell).
        std::vector<uint32_t> px(32 * 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 32; ++x) {
                if (x < 16) px[size_t(y * 32 + x)] = x < 8 ? W : K;
                else px[size_t(y * 32 + x)] = (x - 16 >= 4 && x - 16 < 12 && y >= 4 && y < 12) ? W : T;
            }
        SprWriteBank bank;
        bank.texture_names = {"emblem_test"};
        bank.textures = {TexsetTexture{false, {spr_rgba_level(32, 16, px)}}};
        bank.sprites = {{"EMBLEM_EMBLEM_B_N_0001", 0, 0, 0, 16, 16}, {"EMBLEM_EMBLEM_M_N_0001", 0, 16, 0, 16, 16}};
        write("rom/2d/spr_emblem_test.bin", spr_write_bank(bank));
        write("rom/2d/sprdb_emblem.bin",
              dbhd_write_hashed({{"EMBLEM_EMBLEM_B_N_0001", int32_t(spr_make_id(EMBLEM_BANK, 0))},
                                 {"EMBLEM_EMBLEM_M_N_0001", int32_t(spr_make_id(EMBLEM_BANK, 1))}},
                                2));
        ASSERT_TRUE(spr_set_bank_path(EMBLEM_BANK, "rom/2d/spr_emblem_test.bin"));
        ASSERT_TRUE(spr_db_load("rom/2d/sprdb_emblem.bin"));
        emblem_unload_file();
        emblem_pool_init();
    }
    void TearDown() override {
        if (root.empty()) return;
        emblem_pool_construct();
        spr_db_unload();
        spr_programs_delete();
        spr_banks_reset();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    void write(const std::string& rel, const std::vector<uint8_t>& b) {
        const std::filesystem::path p = std::filesystem::path(root) / "opt" / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }
    // The canvas texture of an emblem, 64 x 64 RGBA, bottom row first.
    std::vector<uint8_t> canvas(EmblemInst* e, const char* dump) {
        std::vector<uint8_t> px(64 * 64 * 4, 0);
        const Texture* t = emblem_get_texture(&e);
        if (!t) return px;
        glBindTexture(GL_TEXTURE_2D, t->gl_name);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        if (const char* dir = std::getenv("QVD_FRAME_DUMP")) {
            const std::string path = std::string(dir) + "/" + dump + ".ppm";
            if (FILE* f = std::fopen(path.c_str(), "wb")) {
                std::fprintf(f, "P6 64 64 255\n");
                for (int y = 63; y >= 0; --y)
                    for (int x = 0; x < 64; ++x) std::fwrite(&px[size_t((y * 64 + x) * 4)], 1, 3, f);
                std::fclose(f);
            }
        }
        return px;
    }
    static uint32_t at(const std::vector<uint8_t>& px, int x, int y, int w = 64) {
        const uint8_t* p = &px[size_t((y * w + x) * 4)];
        return uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    std::string root;
};

bool near(uint32_t a, uint32_t b) {
    for (int s = 0; s < 32; s += 8)
        if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > 3) return false;
    return true;
}

TEST_F(EmblemGl, BaseAndMarkComposedIntoTheCanvas) {
    EmblemInst* e = emblem_create(1);
    ASSERT_NE(e, nullptr);
    EmblemCode c;
    c.base = 0;
    c.base_colour = 1;   // 0xFFCD3636 where the base is white
    c.base_colour2 = 3;  // 0xFF397FD3 where it is black
    c.mark = 227;
    c.mark_colour = 4;  // 0xFFEBED3D
    emblem_set_code(e, c);
    EXPECT_TRUE(emblem_update(e, true));
    EXPECT_TRUE(e->flags & EM_COMPOSED);
    EXPECT_EQ(e->target, EMBLEM_CANVAS_FIRST);
    EXPECT_FALSE(e->flags & (EM_LOADED | EM_LOADING));  // the sprites are released
    EXPECT_EQ(spr_bank_refs(EMBLEM_BANK), 0);
    const std::vector<uint8_t> px = canvas(e, "emblem_base_mark");
    EXPECT_PRED2(near, at(px, 8, 8), 0xFFCD3636u) << std::hex << at(px, 8, 8);
    EXPECT_PRED2(near, at(px, 8, 56), 0xFFCD3636u);
    EXPECT_PRED2(near, at(px, 56, 8), 0xFF397FD3u) << std::hex << at(px, 56, 8);
    EXPECT_PRED2(near, at(px, 32, 32), 0xFFEBED3Du) << std::hex << at(px, 32, 32);
    EXPECT_PRED2(near, at(px, 24, 40), 0xFFEBED3Du);
    // Releasing frees the canvas slot for the next emblem.
    EmblemInst* h = e;
    EXPECT_TRUE(emblem_release(&h));
    EmblemInst* next = emblem_create(2);
    EmblemCode only;
    only.mark = 227;
    only.mark_colour = 2;  // 0xFF39C343
    emblem_set_code(next, only);
    EXPECT_TRUE(emblem_update(next, true));
    EXPECT_EQ(next->target, EMBLEM_CANVAS_FIRST);
    const std::vector<uint8_t> mark = canvas(next, "emblem_mark_only");
    EXPECT_PRED2(near, at(mark, 32, 32), 0xFF39C343u) << std::hex << at(mark, 32, 32);
    EXPECT_EQ(at(mark, 4, 4) >> 24, 0u);  // clear outside the mark
    // The composed emblem is drawn as one sprite of its canvas.
    spr_queue_clear();
    SprDraw r;
    spr_draw_init(&r);
    r.color = 0xFFFFFFFFu;
    EXPECT_TRUE(emblem_draw(next, &r, 0));
    spr_frame_swap();
    int list = 0;
    while (list < SPR_LISTS && spr_queue_count(true, list) == 0) ++list;
    ASSERT_LT(list, SPR_LISTS);
    EXPECT_EQ(spr_queue_count(true, list), 1);
    int kind = 0;
    EXPECT_EQ(spr_queue_node(true, list, 0, &kind)->texture, rt_canvas(EMBLEM_CANVAS_FIRST));
    spr_queue_clear();
}

// An emblem drawn before (or without) its composition draws its two layers straight from
// bank 94, each covering the emblem's 64 x 64 as the composed picture does, about the same
// anchor, whether the record places it by position and scale or by a node's matrix; no canvas
// slot is taken, so any number of them show at once.
TEST_F(EmblemGl, LayersDrawnUncomposedCoverTheEmblemsSize) {
    ASSERT_TRUE(spr_load_bank(EMBLEM_BANK));  // whole, as the screens that show emblems hold it
    EmblemInst* e = nullptr;
    EmblemCode c;
    c.base = 0;
    c.base_colour = 1;
    c.mark = 227;
    c.mark_colour = 4;
    emblem_set_code_into(c, &e);
    ASSERT_NE(e, nullptr);
    const int used = emblem_pool_used();
    const struct {
        const char* what;
        bool matrix;
        uint32_t anchor;
        float pivot;  // the anchor's point in the emblem's 64 x 64
    } cases[] = {{"top left", false, 0, 0}, {"centred", false, 1u << 6, 32}, {"by a node's matrix", true, 1u << 6, 32}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        spr_queue_clear();
        SprDraw r;
        spr_draw_init(&r);
        r.color = 0x80FFFFFFu;
        r.pos[0] = 100, r.pos[1] = 50;
        r.scale[0] = r.scale[1] = 0.5f;
        if (k.matrix) {
            for (int i = 0; i < 16; ++i) r.matrix[i] = i % 5 == 0 ? 1.0f : 0.0f;
            r.matrix[0] = r.matrix[5] = 0.5f;
            r.matrix[12] = 100, r.matrix[13] = 50;
            r.flags |= SPR_USE_MATRIX;
        }
        ASSERT_TRUE(emblem_draw(e, &r, k.anchor));
        spr_frame_swap();
        int list = 0;
        while (list < SPR_LISTS && spr_queue_count(true, list) == 0) ++list;
        ASSERT_LT(list, SPR_LISTS);
        ASSERT_EQ(spr_queue_count(true, list), 2);
        for (int layer = 0; layer < 2; ++layer) {
            int kind = 0;
            const SprDraw* n = spr_queue_node(true, list, layer, &kind);
            ASSERT_NE(n, nullptr);
            EXPECT_EQ(n->sprite_id, spr_make_id(EMBLEM_BANK, layer)) << "the base first";
            // 16-pixel layers drawn 4 times over: 64 emblem pixels, halved by the record.
            const float sx = k.matrix ? n->matrix[0] : n->scale[0], sy = k.matrix ? n->matrix[5] : n->scale[1];
            EXPECT_FLOAT_EQ(sx * 16, 32.0f) << "layer " << layer;
            EXPECT_FLOAT_EQ(sy * 16, 32.0f) << "layer " << layer;
            EXPECT_FLOAT_EQ(n->pivot[0] * 4, k.pivot) << "layer " << layer;
            EXPECT_FLOAT_EQ(n->pivot[1] * 4, k.pivot) << "layer " << layer;
            EXPECT_EQ(n->color >> 24, 0x80u) << "the record's alpha";
        }
    }
    EXPECT_EQ(e->target, -1) << "no canvas slot";
    EXPECT_EQ(emblem_pool_used(), used);
    emblem_release(&e);
    spr_queue_clear();
    spr_free_bank(EMBLEM_BANK);
}

// The demo avatar's two sprites in bank 95 (a white base, a blue hair corner); the group
// names bank 95 so the avatar code finds it by name.
constexpr int kAvatarBank = 95;
void demo_avatar_bank(EmblemGl& t) {
    std::vector<uint32_t> px(32 * 16, W);
    for (int y = 0; y < 16; ++y)
        for (int x = 16; x < 32; ++x) px[size_t(y * 32 + x)] = x < 24 && y < 8 ? 0xFF2040C0u : T;
    SprWriteBank bank;
    bank.texture_names = {"avatar_test"};
    bank.textures = {TexsetTexture{false, {spr_rgba_level(32, 16, px)}}};
    bank.sprites = {{"AVT_DEMO_BASE", 0, 0, 0, 16, 16}, {"AVT_DEMO_HAIR", 0, 16, 0, 8, 8}};
    t.write("rom/2d/spr_avatar_test.bin", spr_write_bank(bank));
    ASSERT_TRUE(spr_set_bank_path(kAvatarBank, "rom/2d/spr_avatar_test.bin"));
    AvatarData d = avatar_demo_data();
    if (const char* name = spr_bank_name(kAvatarBank)) d.groups[0].bank = name;
    const std::vector<uint8_t> img = avatar_write(d);
    ASSERT_TRUE(avatar_data_load_from(img.data(), img.size(), [](const char* n) -> int32_t {
        return std::string(n) == "AVT_DEMO_BASE" ? int32_t(spr_make_id(kAvatarBank, 0))
               : std::string(n) == "AVT_DEMO_HAIR" ? int32_t(spr_make_id(kAvatarBank, 1))
                                                   : -1;
    }));
}

// An avatar canvas's texture, rows bottom first; QVD_FRAME_DUMP=<folder> writes it as <name>.ppm.
std::vector<uint8_t> canvas_pixels(const Texture* t, const char* name) {
    std::vector<uint8_t> c(256 * 256 * 4);
    if (!t) return c;
    glBindTexture(GL_TEXTURE_2D, t->gl_name);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, c.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    if (const char* dir = std::getenv("QVD_FRAME_DUMP")) {
        if (FILE* f = std::fopen((std::string(dir) + "/" + name + ".ppm").c_str(), "wb")) {
            std::fprintf(f, "P6 256 256 255\n");
            for (int y = 255; y >= 0; --y)
                for (int x = 0; x < 256; ++x) std::fwrite(&c[size_t((y * 256 + x) * 4)], 1, 3, f);
            std::fclose(f);
        }
    }
    return c;
}
std::vector<uint8_t> avatar_canvas(const AvatarInst* a, const char* name) {
    return canvas_pixels(avatar_get_texture(a), name);
}

// The demo avatar composed into its 256 x 256 canvas: the tinted base (white texels take
// the group's colour) with the hair over it; the canvas is clear elsewhere.
TEST_F(EmblemGl, AvatarLayersComposedIntoTheCanvas) {
    demo_avatar_bank(*this);
    avatar_pool_enable();
    AvatarInst* a = avatar_create(1);
    ASSERT_NE(a, nullptr);
    const int32_t list[1] = {1};
    avatar_fill_part_list(0, a, list, 1);
    a->flags |= AV_OWN_LOADS;
    EXPECT_TRUE(avatar_update(a, true));
    ASSERT_TRUE(a->flags & AV_TARGET);
    EXPECT_EQ(a->target, 1);
    ASSERT_NE(avatar_get_texture(a), nullptr);
    const std::vector<uint8_t> c = avatar_canvas(a, "avatar");
    // Rows are stored bottom first: y down in the portrait is 255 - row.
    EXPECT_PRED2(near, at(c, 70, 255 - 44, 256), 0xFFE0B090u) << std::hex << at(c, 70, 255 - 44, 256);
    EXPECT_PRED2(near, at(c, 67, 255 - 19, 256), 0xFF2040C0u) << std::hex << at(c, 67, 255 - 19, 256);
    EXPECT_EQ(at(c, 10, 10, 256) >> 24, 0u);
    EXPECT_FALSE(a->flags & (AV_LOADED | AV_LOADING));  // the part sprites were released
    AvatarInst* h = a;
    EXPECT_TRUE(avatar_release(&h));
    avatar_pool_construct();
}


// The pool's set-up draws a composition's state into the work target (the driver compiles it
// there, before any battle) and leaves no trace: no canvas changes, no texture stays
// registered, no slot is taken, and a portrait composed after it is the same bytes as before.
TEST_F(EmblemGl, TheSetUpsWarmCompositionLeavesNoTrace) {
    demo_avatar_bank(*this);
    avatar_pool_enable();
    auto compose = [](const char* name) {
        AvatarInst* a = avatar_create(1);
        const int32_t list[1] = {1};
        avatar_fill_part_list(0, a, list, 1);
        a->flags |= AV_OWN_LOADS;
        EXPECT_TRUE(avatar_update(a, true));
        const std::vector<uint8_t> c = avatar_canvas(a, name);
        avatar_release(&a);
        return c;
    };
    const std::vector<uint8_t> before = compose("avatar_before_warm");
    std::vector<std::vector<uint8_t>> canvases;
    for (int slot = 1; slot <= AVATAR_POOL; ++slot) canvases.push_back(canvas_pixels(rt_canvas(slot), "canvas"));
    const uint16_t textures = texture_stats().used_slots;
    avatar_pool_init();  // the data is in already; the pool opens anew and the state is drawn
    EXPECT_EQ(texture_stats().used_slots, textures);
    EXPECT_EQ(avatar_pool_used(), 0);
    for (int slot = 1; slot <= AVATAR_POOL; ++slot)
        EXPECT_EQ(canvas_pixels(rt_canvas(slot), "canvas"), canvases[size_t(slot - 1)]) << "canvas " << slot;
    EXPECT_EQ(compose("avatar_after_warm"), before);
    avatar_pool_construct();
}

// The emblem test screen's picks (first base in colour 1, first mark in colour 4) become the
// emblem it shows.
TEST_F(EmblemGl, TestScreenComposesThePickedLayers) {
    auto pad = [](uint32_t pressed) {
        PadState p{};
        p.pressed = p.repeat = p.held = pressed;
        return p;
    };
    EmblemTestWork* w = new EmblemTestWork;
    emb_test_setup(*w);
    emb_test_step(*w, pad(0x40));  // first base
    emb_test_step(*w, pad(0x200));  // its colour 1
    emb_test_step(*w, pad(0x10));  // the main layer
    emb_test_step(*w, pad(0x40));  // first mark
    for (int i = 0; i < 4; ++i) emb_test_step(*w, pad(0x200));
    emb_test_build(*w);
    ASSERT_NE(w->emblem, nullptr);
    EXPECT_TRUE(emblem_update(w->emblem, true));
    const std::vector<uint8_t> c = canvas(w->emblem, "emblem_test_screen");
    EXPECT_PRED2(near, at(c, 8, 32), 0xFFCD3636u) << std::hex << at(c, 8, 32);   // base, colour 1
    EXPECT_PRED2(near, at(c, 32, 32), 0xFFEBED3Du) << std::hex << at(c, 32, 32);  // mark, colour 4
    emblem_release(&w->emblem);
    delete w;
}

// The avatar test screen: character 0 starts on its base; MARU on HEAD adds the hair, and
// the screen's composite shows both, tinted, in its canvas and in the frame's queue.
TEST_F(EmblemGl, AvatarTestScreenComposesItsPicks) {
    demo_avatar_bank(*this);
    avatar_pool_enable();
    auto w = std::make_unique<AvatarTestWork>();
    avttest_init(w.get());
    EXPECT_EQ(spr_bank_refs(kAvatarBank), 1);  // the entry's bank stays loaded
    auto pad = [](uint32_t pressed) {
        PadState p{};
        p.pressed = p.repeat = p.held = pressed;
        return p;
    };
    avttest_step(w.get(), pad(0x10));   // HEAD
    avttest_step(w.get(), pad(0x200));  // its first item
    AvatarInst* a = w->avatars[AVT_CATEGORIES];
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->flags & AV_TARGET);
    const std::vector<uint8_t> c = avatar_canvas(a, "avatar_test_screen");
    EXPECT_PRED2(near, at(c, 70, 255 - 44, 256), 0xFFE0B090u) << std::hex << at(c, 70, 255 - 44, 256);
    EXPECT_PRED2(near, at(c, 67, 255 - 19, 256), 0xFF2040C0u) << std::hex << at(c, 67, 255 - 19, 256);
    spr_queue_clear();
    avttest_draw(w.get());
    spr_frame_swap();
    bool shown = false;
    for (int list = 0; list < SPR_LISTS; ++list)
        for (int i = 0; i < spr_queue_count(true, list); ++i) {
            int kind = 0;
            const SprDraw* n = spr_queue_node(true, list, i, &kind);
            shown |= n && n->texture == avatar_get_texture(a);
        }
    EXPECT_TRUE(shown) << "the composite is queued as one canvas sprite";
    spr_queue_clear();
    avttest_exit(w.get());
    EXPECT_EQ(spr_bank_refs(kAvatarBank), 0);
    avatar_pool_construct();
}

// A pooled avatar of the demo data (part 1, the hair, over the base when `hair`) made as a
// screen makes it: its sprites asked for, their texture not read yet.
AvatarInst* portrait(int32_t key, bool hair) {
    AvatarInst* a = avatar_create(key);
    if (!a) return nullptr;
    const int32_t list[1] = {1};
    avatar_fill_part_list(0, a, list, hair ? 1 : 0);
    a->flags |= AV_OWN_LOADS;
    avatar_update(a, false);
    return a;
}

// A render thread that draws nothing, its frame held while g_hold is set: a wait for the
// frame in hand shows as the hold let go by the watchdog.
std::atomic<bool> g_hold{false};
bool attach_nothing() { return true; }
void no_step() {}
void held_frame() {
    while (g_hold.load()) std::this_thread::yield();
}
struct NothingDrawn {
    explicit NothingDrawn(RenderImports& t) : imp(t) {
        imp->thread_attach = attach_nothing;
        imp->thread_setup = no_step;
        imp->thread_frame = held_frame;
        imp->thread_present = no_step;
        imp->thread_detach = no_step;
        imp->avatars_compose = avatar_pool_compose_at_swap;  // what start-up puts in
    }
    ScopedImports<RenderImports> imp;
};

// With the render thread running, a portrait whose sprites come in is composed at the frame
// swap, where the render thread is idle, into the same picture the step composes without a
// render thread; the step after the kick has nothing left to compose, so it does not wait
// for the frame in hand (that wait was a drawn battle's longest main-thread frames).
TEST_F(EmblemGl, APortraitIsComposedAtTheFrameSwapNotAfterTheFrameInHand) {
    demo_avatar_bank(*this);
    avatar_pool_enable();
    AvatarInst* ref = portrait(1, true);
    ASSERT_NE(ref, nullptr);
    ASSERT_FALSE(ref->flags & AV_COMPOSED) << "its texture is read in the background";
    spr_bank_step();
    avatar_pool_update();
    ASSERT_TRUE(ref->flags & AV_TARGET);
    const std::vector<uint8_t> want = avatar_canvas(ref, "avatar_at_step");
    EXPECT_PRED2(near, at(want, 67, 255 - 19, 256), 0xFF2040C0u) << "the hair";
    avatar_release(&ref);

    NothingDrawn fake(render_imports());
    ASSERT_TRUE(render_thread_launch());
    AvatarInst* a = portrait(2, true);
    const bool asked = a && (a->flags & AV_LOADING) && !(a->flags & AV_COMPOSED);
    render_frame_swap();  // the bank's read, then the composition
    const bool at_swap = a && (a->flags & AV_TARGET);
    g_hold = true;
    render_thread_kick();
    while (render_thread_kick_state() != 2) std::this_thread::yield();
    std::thread watchdog([] {
        for (int i = 0; i < 300 && g_hold.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        g_hold = false;
    });
    avatar_pool_update();  // the step
    const bool held = g_hold.load();
    g_hold = false;
    watchdog.join();
    render_thread_sync();
    render_thread_stop();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(at_swap) << "composed at the swap";
    EXPECT_TRUE(held) << "the step waited for the frame in hand";
    EXPECT_TRUE(a && avatar_canvas(a, "avatar_at_swap") == want) << "the step's picture";
    EXPECT_EQ(spr_bank_refs(kAvatarBank), 0) << "its sprites go once composed";
    avatar_release(&a);
    avatar_pool_construct();
}

// The frame about to be handed over may still draw a canvas given back since the last kick:
// the swap composes into another one, the given-back canvas keeping its picture, and into it
// once a kick has passed. A portrait composed at the swap is not composed again at the step.
TEST_F(EmblemGl, TheSwapKeepsOffACanvasGivenBackSinceTheLastKick) {
    demo_avatar_bank(*this);
    avatar_pool_enable();
    NothingDrawn fake(render_imports());
    ASSERT_TRUE(render_thread_launch());
    auto frame = [] {
        render_thread_kick();
        render_thread_sync();
    };
    AvatarInst* first = portrait(1, true);
    render_frame_swap();
    const int first_slot = first ? first->target : -1;
    frame();  // the frame that draws it
    avatar_release(&first);  // given back before the next kick
    AvatarInst* second = portrait(2, false);
    render_frame_swap();
    const int second_slot = second ? second->target : -1;
    const std::vector<uint8_t> kept = canvas_pixels(rt_canvas(1), "canvas_given_back");
    frame();
    AvatarInst* third = portrait(3, false);
    render_frame_swap();
    const int third_slot = third ? third->target : -1;
    avatar_pool_update();  // the step
    const int second_after = second ? second->target : -1, third_after = third ? third->target : -1;
    render_thread_stop();
    EXPECT_EQ(first_slot, 1);
    EXPECT_EQ(second_slot, 2) << "not the canvas given back since the last kick";
    EXPECT_PRED2(near, at(kept, 67, 255 - 19, 256), 0xFF2040C0u) << "the first portrait's hair, kept";
    EXPECT_EQ(third_slot, 1) << "a kick later the canvas is free to take";
    EXPECT_EQ(second_after, 2);
    EXPECT_EQ(third_after, 1);
    const std::vector<uint8_t> third_px = canvas_pixels(rt_canvas(1), "canvas_taken_again");
    EXPECT_PRED2(near, at(third_px, 70, 255 - 44, 256), 0xFFE0B090u) << std::hex << at(third_px, 70, 255 - 44, 256);
    EXPECT_EQ(at(third_px, 67, 255 - 19, 256) >> 24, 0u) << "no hair: the third portrait's picture";
    EXPECT_EQ(spr_bank_refs(kAvatarBank), 0);
    avatar_release(&second);
    avatar_release(&third);
    avatar_pool_construct();
}

}  // namespace
