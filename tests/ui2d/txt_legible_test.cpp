// Text that reads: every path the text printer draws by (queued, at once, at a sprite's
// place, a layout node's text, the second screen, the render thread, the bitmap fonts)
// gives glyphs that match the rasteriser's own outlines, through the same sprite programs
// the program draws with. And the legibility check itself refuses what is not text.
#include <gtest/gtest.h>
#include "support/test_paths.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "modes/sysmode.h"
#include "platform/window.h"
#include "render/gl_api.h"
#include "render/render_imports.h"
#include "render/render_thread.h"
#include "render/screen.h"
#include "render/target.h"
#include "ui2d/txt.h"
#include "support/gl_env_2d.h"
#include "support/legibility.h"
#include "support/scoped_imports.h"
#include "txt_fonts_util.h"
#include "ui2d/aet.h"
#include "render/spr.h"
#include "render/spr_queue.h"
#include "ui2d/fonts/fit_cache.h"
#include "ui2d/fonts/fit_font.h"
#include "ui2d/spr_text.h"
#include "render/spr_write.h"
#include "ui2d/text_art.h"

namespace {

// Latin with the shapes a box cannot fake, digits, kana and kanji.
const char* const kLine = "WIDE IO 0123 アイウ 機体";

class TxtLegible : public testing::Test {
protected:
    void SetUp() override {
        if (!ui2d_gl_ready()) GTEST_SKIP() << "no GL context";
        ui2d_use_root();
        if (!ui2d_install_demo_fonts()) GTEST_SKIP() << "no demo fonts";
        spr_queue_clear();
        txt_layers_init();
        rt_ = rt_get(RT_SCREEN_2);
        ASSERT_NE(rt_, nullptr);
    }
    void TearDown() override {
        spr_queue_clear();
        screen_set_current_row(0);
        txt_font_release_all();
        rt_set_current(nullptr);
    }
    // The queued draws of this frame, drawn as the render side's layer 0.
    Picture draw_queued() {
        spr_frame_swap();
        spr_queue_reset();
        ui2d_draw_layer0(rt_);
        return picture_from_gl(320, 240);
    }
    RenderTarget* rt_ = nullptr;
};

struct Look {
    const char* name;
    int font;
    float size, scale;
    uint32_t colour;
};
const Look kLooks[] = {
    {"start-up check font", 10, 12, 1, 0xFFE0E0E0u},
    {"menu font at 20", 5, 20, 1, 0xFFFFFFFFu},
    {"round gothic at 16 in yellow", 17, 16, 1, 0xFFFFFF00u},
    {"font 14 at 12 doubled", 14, 12, 2, 0xFFFFFFFFu},
};

}  // namespace

TEST_F(TxtLegible, QueuedTextReadsInEveryLook) {
    for (const Look& k : kLooks) {
        spr_queue_clear();
        txt_reset(k.font);
        txt_set_size(k.size, k.size);
        txt_set_scale(k.scale, k.scale);
        txt_set_color(k.colour);
        txt_locate(10, 30);
        txt_print(kLine);
        const Picture pic = draw_queued();
        EXPECT_TRUE(text_legible(pic, {4, 24, 316, int(k.size * k.scale * 2) + 12}, kLine,
                                 {k.font, k.size, k.scale, k.scale}))
            << k.name;
    }
}

// The 2D pass's state for text drawn at once: blending on.
static void begin_immediate_2d(RenderTarget* rt) {
    ui2d_begin_2d(rt);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

TEST_F(TxtLegible, ImmediateTextReads) {
    begin_immediate_2d(rt_);
    txt_immediate_begin();
    txt_reset(10);
    txt_set_size(16, 16);
    txt_locate(10, 100);
    txt_print_immediate(kLine);
    txt_immediate_end();
    glFinish();
    EXPECT_TRUE(text_legible(picture_from_gl(320, 240), {4, 92, 316, 40}, kLine, {10, 16}));
}

// Text at a sprite's place (with its shadow edges) and a layout node's text both read.
TEST_F(TxtLegible, SpriteAndLayoutTextRead) {
    SprDraw t;
    spr_draw_init(&t);
    t.pos[0] = 10;
    t.pos[1] = 20;
    ASSERT_TRUE(spr_draw_text(5, kLine, &t, 18, 0xFFFFFFFFu, 0, 0));
    AetNodeParams p;
    p.font = 9;
    p.size = 14;
    p.color = 0xFF80FF80u;
    SprDraw n;
    spr_draw_init(&n);
    n.pos[0] = 12;
    n.pos[1] = 120;
    ASSERT_TRUE(spr_draw_node_text(&p, "CREDIT 03", &n));
    const Picture pic = draw_queued();
    EXPECT_TRUE(text_legible(pic, {4, 12, 316, 50}, kLine, {5, 18}));
    EXPECT_TRUE(text_legible(pic, {4, 112, 200, 36}, "CREDIT 03", {9, 14}));
}

// Text queued for the second screen row draws with that row only.
TEST_F(TxtLegible, SecondScreenRowTextReads) {
    screen_set_current_row(1);
    txt_reset(10);
    txt_set_size(14, 14);
    txt_locate(10, 60);
    txt_print(kLine);
    screen_set_current_row(0);
    spr_frame_swap();
    spr_queue_reset();
    ui2d_draw_layer0(rt_);  // row 0: nothing of row 1
    EXPECT_FALSE(text_legible(picture_from_gl(320, 240), {4, 52, 316, 40}, kLine, {10, 14}));
    screen_set_current_row(1);
    ui2d_draw_layer0(rt_);
    EXPECT_TRUE(text_legible(picture_from_gl(320, 240), {4, 52, 316, 40}, kLine, {10, 14}));
}

// The running program's arrangement: the main thread queues text (its glyph pages made in
// the main context), the render thread draws it in its own context, and prints immediate
// text itself; both read on the render thread's frame.
namespace {
std::atomic<bool> g_drew{false};
Picture g_frame;
// The window's own surface (render targets belong to the main context), cleared, with a
// y-down projection.
void begin_window_2d() {
    glViewport(0, 0, 320, 240);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 320, 240, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void thread_frame() {
    begin_window_2d();
    spr_render_layer(0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    txt_immediate_begin();
    txt_reset(14);
    txt_set_size(16, 16);
    txt_locate(10, 140);
    txt_print_immediate("0123 IOW");
    txt_immediate_end();
    glFinish();
    g_frame = picture_from_gl(320, 240);
    g_drew = true;
}
}  // namespace

TEST_F(TxtLegible, RenderThreadDrawsQueuedAndImmediateText) {
    txt_reset(10);
    txt_set_size(14, 14);
    txt_locate(10, 40);
    txt_print(kLine);
    ScopedImports<RenderImports> imp(render_imports());
    imp->thread_attach = plat_gl_make_current_render;
    imp->thread_setup = [] {};
    imp->thread_frame = thread_frame;
    imp->thread_present = [] {};
    imp->thread_detach = plat_gl_release_current;
    g_drew = false;
    ASSERT_TRUE(render_thread_launch());
    render_frame_swap();  // hands the queued sprites to the drawing side
    spr_queue_reset();
    render_thread_kick();
    render_thread_sync();
    render_thread_stop();
    plat_gl_make_current_main();
    ASSERT_TRUE(g_drew.load());
    EXPECT_TRUE(text_legible(g_frame, {4, 32, 316, 40}, kLine, {10, 14}));
    EXPECT_TRUE(text_legible(g_frame, {4, 132, 316, 40}, "0123 IOW", {14, 16}));
}

// Text the main thread queues while the render thread draws a frame does not wait for
// that frame: its new glyphs' texels go up at the next frame swap, and the render thread,
// printing the same glyphs at once in the frame in hand, puts them up itself. Both read.
namespace {
const char* const kLate = "KMQ 4567 カナ";
std::atomic<bool> g_hold{false};
std::atomic<int> g_drawn{0};
Picture g_pictures[2];
void held_frame() {
    while (g_hold.load()) std::this_thread::yield();
    const int n = g_drawn.load();
    begin_window_2d();
    spr_render_layer(0);
    if (n == 0) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        txt_immediate_begin();
        txt_reset(17);
        txt_set_size(23, 23);
        txt_locate(10, 140);
        txt_print_immediate(kLate);
        txt_immediate_end();
    }
    glFinish();
    if (n < 2) g_pictures[n] = picture_from_gl(320, 240);
    g_drawn = n + 1;
}
}  // namespace

TEST_F(TxtLegible, TextQueuedDuringAFrameDoesNotWaitForIt) {
    ScopedImports<RenderImports> imp(render_imports());
    imp->thread_attach = plat_gl_make_current_render;
    imp->thread_setup = [] {};
    imp->thread_frame = held_frame;
    imp->thread_present = [] {};
    imp->thread_detach = plat_gl_release_current;
    // Glyphs of the same sizes made first, so their pages exist (making a page still waits).
    txt_reset(17);
    txt_set_size(23, 23);
    txt_locate(10, 200);
    txt_print("ABCDEFGH 0189 アイウエ");
    spr_queue_clear();
    const int pages = fit_cache_stats().pages;
    g_drawn = 0;
    g_hold = true;
    ASSERT_TRUE(render_thread_launch());
    render_frame_swap();
    spr_queue_reset();
    render_thread_kick();
    while (render_thread_kick_state() != 2) std::this_thread::yield();
    // Should the print wait for the held frame, the hold goes after a while and the frame's
    // state below shows it.
    std::thread watchdog([] {
        for (int i = 0; i < 300 && g_hold.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        g_hold = false;
    });
    txt_reset(17);
    txt_set_size(23, 23);
    txt_locate(10, 40);
    txt_print(kLate);  // glyphs no text before used
    const bool held = g_hold.load() && render_thread_kick_state() == 2;
    g_hold = false;
    watchdog.join();
    const int pages_after = fit_cache_stats().pages;
    render_thread_sync();
    render_frame_swap();  // the new cells' texels go up here
    spr_queue_reset();
    render_thread_kick();
    render_thread_sync();
    render_thread_stop();
    plat_gl_make_current_main();
    ASSERT_GE(g_drawn.load(), 2);
    ASSERT_EQ(pages_after, pages) << "the print needed a page: its glyphs are of other sizes";
    EXPECT_TRUE(held) << "the print waited for the frame in hand";
    EXPECT_TRUE(text_legible(g_pictures[0], {4, 130, 316, 46}, kLate, {17, 23}));  // at once, in the held frame
    EXPECT_TRUE(text_legible(g_pictures[1], {4, 30, 316, 46}, kLate, {17, 23}));
}

// Fonts 19 and 20 draw at once from their own bitmaps, with a dark copy one pixel down-right,
// headless as well; queued printing draws nothing with them.
TEST_F(TxtLegible, BitmapFontsDrawAtOnce) {
    for (int font : {19, 20}) {
        begin_immediate_2d(rt_);
        spr_queue_clear();
        txt_reset(font);
        txt_set_color(0xFFFFFF00u);
        txt_locate(10, 100);
        txt_print("WIDE IO 0123");
        EXPECT_EQ(spr_queue_node(false, 7, 0, nullptr), nullptr) << font;
        txt_immediate_begin();
        txt_reset(font);
        txt_set_color(0xFFFFFF00u);
        txt_locate(10, 100);
        txt_print_immediate("WIDE IO 0123");
        txt_immediate_end();
        glFinish();
        const Picture pic = picture_from_gl(320, 240);
        EXPECT_TRUE(text_legible(pic, {4, 90, 316, 34}, "WIDE IO 0123", {font})) << font;
        int dark = 0;
        for (int y = 90; y < 124; ++y)
            for (int x = 4; x < 200; ++x) {
                const uint8_t* p = pic.at(x, y);
                dark += p[0] > 40 && p[0] < 90 && p[1] > 40 && p[1] < 90 && p[2] < 30;
            }
        EXPECT_GT(dark, 10) << font;  // the drop copy
    }
}

// What the check refuses: filled boxes where the glyphs are, an empty region, other text.
TEST_F(TxtLegible, CheckRefusesBoxesBlanksAndOtherText) {
    txt_reset(10);
    txt_set_size(16, 16);
    txt_locate(10, 40);
    txt_print(kLine);
    const Picture good = draw_queued();
    const TextLook look{10, 16};
    ASSERT_TRUE(text_legible(good, {4, 32, 316, 40}, kLine, look));
    EXPECT_FALSE(text_legible(good, {4, 32, 316, 40}, "WIDE IO 0124 アイウ 機体", look));
    EXPECT_FALSE(text_legible(good, {4, 120, 316, 40}, kLine, look));  // nothing drawn there

    // Each glyph's cell as a filled box, as the program drew before its sprite programs
    // sampled the glyph pages.
    const Legibility found = legibility_check(good, {4, 32, 316, 40}, kLine, look);
    spr_queue_clear();
    for (const GlyphMatch& g : found.glyphs) {
        const int32_t rect[4] = {g.x, g.y, g.x + g.w, g.y + g.h};
        txt_draw_box(rect, 0, 0xFFE0E0E0u);
    }
    const Picture boxes = draw_queued();
    const Legibility l = legibility_check(boxes, {4, 32, 316, 40}, kLine, look);
    EXPECT_FALSE(l.ok);
    EXPECT_NE(l.why, "") << "boxes passed as text";

    // One box over the whole line.
    spr_queue_clear();
    int32_t bar[4] = {found.glyphs.front().x, 1 << 20, found.glyphs.back().x + found.glyphs.back().w, 0};
    for (const GlyphMatch& g : found.glyphs) {
        bar[1] = std::min(bar[1], int32_t(g.y));
        bar[3] = std::max(bar[3], int32_t(g.y + g.h));
    }
    txt_draw_box(bar, 0, 0xFFFFFFFFu);
    EXPECT_FALSE(text_legible(draw_queued(), {4, 20, 316, 60}, kLine, look));
}

// White text with a one-pixel black edge reads on any ground: on one between the two
// colours (a pale sky) the edge is as much ink as the glyphs, and the check told of the edge
// reads it there; another line in the same place does not.
TEST_F(TxtLegible, EdgedTextReadsOnPaleAndDarkGrounds) {
    TextLook edged{10, 18};
    edged.edge = 1;
    for (const uint32_t ground : {0xFF96AAD2u, 0xFF202020u}) {
        SCOPED_TRACE(ground);
        spr_queue_clear();
        txt_reset(10);
        txt_set_shadow(1, 0xFF000000u);
        txt_set_size(18, 18);
        txt_locate(10, 40);
        txt_print("作戦開始まであと 13");
        spr_frame_swap();
        spr_queue_reset();
        ui2d_begin_2d(rt_);
        const int32_t all[4] = {0, 0, 320, 240};
        txt_draw_box_immediate(all, ground);
        spr_render_layer(0);
        glFinish();
        const Picture pic = picture_from_gl(320, 240);
        if (const char* dir = std::getenv("QVD_TXT_CAPTURE")) picture_write_ppm(std::string(dir) + "/edged_" + std::to_string(ground & 0xFF) + ".ppm", pic);
        EXPECT_TRUE(text_legible(pic, {4, 32, 316, 40}, "作戦開始まであと 13", edged));
        EXPECT_FALSE(text_legible(pic, {4, 32, 316, 40}, "作戦終了まであと 18", edged));
    }
}

// A picture from a sprite bank drawn one to one keeps its texels: the start-up notice's art,
// drawn as the notice screen draws it, reads like printed text (the banks' textures carry an
// anisotropy of 2, which the software rasteriser turned into a blur of every picture).
namespace {
FitFont* demo_font(int file) {
    static std::vector<std::pair<int, FitFont*>> fonts;  // kept for the run
    for (auto& [k, f] : fonts)
        if (k == file) return f;
    std::ifstream in(test_binary_dir() + "/rom/fit/" + fit_font_name(file) + ".fit", std::ios::binary);
    const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    FitFont* f = fit_font_create();
    if (b.empty() || !fit_font_load_image(f, file, b.data(), b.size())) f = nullptr;
    fonts.emplace_back(file, f);
    return f;
}
}  // namespace

TEST_F(TxtLegible, BankPictureDrawnOneToOneReads) {
    ui2d_reset_2d();
    SprWriteBank bank;
    ASSERT_TRUE(notice_art_add(bank, demo_font));
    ASSERT_TRUE(ui2d_install_sprite_bank(4, bank, "title"));
    // The picture's centre placed so that its third line crosses the target.
    const TextArtLine& l = notice_art_line(2);
    SprDraw r;
    spr_draw_init(&r);
    r.sprite_id = spr_make_id(4, 0);
    r.flags |= SPR_ALIGN_CC | SPR_NO_POS_SCALE | SPR_NO_SIZE_SCALE;
    r.pos[0] = 160 + 100;
    r.pos[1] = 120 + NOTICE_ART_H / 2.f - float(l.y);
    spr_draw(&r);
    const Picture pic = draw_queued();
    EXPECT_TRUE(text_legible(pic, {0, 114, 320, 48}, "Take a break", {l.font, float(l.size)}));
    ui2d_reset_2d();
}

// The error screen: its number and title, then the row's text, each line centred on the
// point 48 pixels above the screen's centre, in 16-pixel cells.
TEST_F(TxtLegible, ErrorScreenTextReads) {
    ErrorScreenWork e{};
    ASSERT_TRUE(error_lookup(&e.row, 23, 0));
    std::snprintf(e.text, sizeof e.text, "Error %04d\n\n%s", int(e.row.code), e.row.text);
    error_screen_draw(&e);
    const Picture pic = draw_queued();
    if (const char* dir = std::getenv("QVD_E2E_CAPTURES")) picture_write_ppm(std::string(dir) + "/error_screen.ppm", pic);
    const int cx = int(screen_width() / 2), cy = int(screen_height() / 2) - 48;
    EXPECT_TRUE(text_legible(pic, {cx - 60, cy - 4, 120, 26}, "Error 5101", {10, 16}));
    EXPECT_TRUE(text_legible(pic, {cx - 130, cy + 28, 260, 26}, "IC Card R/W Not Found", {10, 16}));
    // Centred: as much of the second line left of the centre as right of it.
    const Legibility l = legibility_check(pic, {cx - 130, cy + 28, 260, 26}, "IC Card R/W Not Found", {10, 16});
    ASSERT_FALSE(l.glyphs.empty());
    const int left = l.glyphs.front().x, right = l.glyphs.back().x + l.glyphs.back().w;
    EXPECT_NEAR(float(left + right) / 2.f, float(cx), 3.f);
}
