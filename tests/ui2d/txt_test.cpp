// The text printer: cursor movement by control characters and line breaks, alignment,
// anchored coordinates, escape codes and their lifetimes, dollar codes, edge copies, and
// drawn text read back from a render target.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ui2d/debug_console.h"
#include "support/gl_env_2d.h"
#include "support/legibility.h"
#include "render/gl_api.h"
#include "render/screen.h"
#include "render/target.h"
#include "ui2d/txt.h"
#include "txt_fonts_util.h"
#include "ui2d/aet.h"
#include "ui2d/aet_obj.h"
#include "render/no_display.h"
#include "render/spr.h"
#include "render/spr_bank_parse.h"
#include "render/spr_queue.h"
#include "render/spr_shapes.h"
#include "ui2d/spr_text.h"
#include "render/spr_write.h"

namespace {
struct Pos {
    float x, y;
};
Pos at() {
    Pos p;
    txt_get_position(&p.x, &p.y);
    return p;
}
// Queued draws of the main half, in list order.
std::vector<const SprDraw*> queued() {
    std::vector<const SprDraw*> v;
    for (int list = 0; list < SPR_LISTS; ++list)
        for (int i = 0; const SprDraw* r = spr_queue_node(false, list, i, nullptr); ++i) v.push_back(r);
    return v;
}
}  // namespace

// Font 0 is a 12 x 12 bitmap sheet: its advances need no art.
TEST(Txt, ControlCharactersAndLineBreaks) {
    txt_layers_init();
    txt_reset(0);
    struct Case {
        const char* name;
        const char* text;
        float spacing;
        float x, y;  // cursor after printing from (100, 50)
    } cases[] = {
        {"letters", "abc", 0, 136, 50},
        {"spacing after each", "abc", 2, 142, 50},
        {"tab: four blanks with spacing", "\t", 1, 152, 50},
        {"newline", "ab\ncd", 0, 124, 62},
        {"form feed back to the top", "ab\n\ncd\fe", 0, 112, 50},
        {"character 13 to the tab width", "ab\rc", 0, 100 + 36 + 12, 50},
        {"unreadable byte prints a blank", "a\xff" "b", 0, 136, 50},
        {"two- and three-byte characters", "\xc2\xb1" "a\xe3\x81\x82" "b\xe3\x82\xab", 0, 160, 50},
        {"a character cut by the string's end", "a\xe3\x81", 0, 124, 50},  // a blank
        {"a bad trail byte", "\xe3\x41\x82" "b", 0, 124, 50},  // the three bytes one blank
        {"centred", "\x02" "abcd", 0, 100 + 24, 50},
        {"right-aligned", "\x03" "ab", 0, 100, 50},
        {"centred lines aligned again", "\x02" "ab\nabcd", 0, 124, 62},
        {"half-space and quarter-space", "\x01\x04", 0, 109, 50},
    };
    // Twice over: the second pass reads what the first remembered of each character.
    const int count = int(sizeof cases / sizeof cases[0]);
    for (int k = 0; k < 2 * count; ++k) {
        const Case& c = cases[k % count];
        txt_reset(0);
        txt_set_tab(3);
        txt_set_spacing(c.spacing, 0);
        txt_locate(100, 50);
        txt_advance(c.text);
        const Pos p = at();
        EXPECT_FLOAT_EQ(p.x, c.x) << c.name;
        EXPECT_FLOAT_EQ(p.y, c.y) << c.name;
    }
    txt_reset(0);
    txt_locate(100, 50);
    int32_t rect[4];
    EXPECT_EQ(txt_measure(rect, "abc\n"), 50);  // the newline at the end is dropped
    EXPECT_EQ(rect[0], 100);
    EXPECT_EQ(rect[2], 136);
    EXPECT_EQ(rect[3], 62);
    EXPECT_EQ(txt_measure(rect, "\x02" "ab\nabcd"), 50);
    EXPECT_EQ(rect[2], 124);
    EXPECT_FLOAT_EQ(at().x, 100);  // measuring leaves the layer as it was
}

TEST(Txt, AnchorsAndEscapeMoves) {
    txt_layers_init();
    txt_reset(0);
    txt_locate(float(0x10000 + 32768 + 10), 50);
    EXPECT_FLOAT_EQ(at().x, screen_width() / 2 + 10);
    EXPECT_FLOAT_EQ(at().y, 50);
    txt_locate(float(0x80000 + 32768 - 20), float(0x40000 + 32768 - 30));
    EXPECT_FLOAT_EQ(at().x, screen_width() - 20);
    EXPECT_FLOAT_EQ(at().y, screen_height() - 30);
    struct Case {
        const char* name;
        const char* text;
        float x, y;
    } cases[] = {
        {"A moves and keeps", "\x1b" "A5\x1d" "ab", 129, 50},
        {"X is taken back", "\x1b" "X5\x1d" "ab", 124, 50},
        {"Y is taken back", "\x1b" "Y7\x1d" "a", 112, 50},
        {"r jumps from the line start", "ab\x1br3\x1d" "c", 115, 50},
        {"unknown code letter prints", "\x1b" "Wa", 124, 50},
        {"right-align within 4 cells", "\x1b-4\x1d" "ab", 124 + 24, 50},
    };
    for (const Case& c : cases) {
        txt_reset(0);
        txt_locate(100, 50);
        txt_advance(c.text);
        EXPECT_FLOAT_EQ(at().x, c.x) << c.name;
        EXPECT_FLOAT_EQ(at().y, c.y) << c.name;
    }
}

// A string printed through "%s" is its bytes cut where the formatter cuts them (1,023 of
// them, a character split there included) and a null one reads "(null)": the cursor ends
// where printing the formatter's own output ends, and so does a measure.
TEST(Txt, PrintfOfAStringIsTheFormattersText) {
    txt_layers_init();
    std::string cut_in_a_character(1022, 'a');
    cut_in_a_character += "\xe3\x81\x82" "b";
    // 1,200 bytes of 400 characters: the cut, not the printer's own 1,023 characters, drops
    // the line break and the line after it.
    std::string wide;
    for (int i = 0; i < 400; ++i) wide += "\xe3\x81\x82";
    wide += "\nz";
    const std::string texts[] = {"", "abc", std::string(1500, 'x'), cut_in_a_character, wide, "ab\ncd\n"};
    for (const std::string& text : texts) {
        char formatted[1024];
        const int full = std::snprintf(formatted, sizeof formatted, "%.*s", int(sizeof formatted), text.c_str());
        ASSERT_GE(full, 0);
        txt_reset(0);
        txt_locate(10, 10);
        txt_print(formatted);
        const Pos want = at();
        txt_reset(0);
        txt_locate(10, 10);
        txt_printf("%s", text.c_str());
        EXPECT_FLOAT_EQ(at().x, want.x) << text.size();
        EXPECT_FLOAT_EQ(at().y, want.y) << text.size();
        int32_t rect[4], want_rect[4];
        txt_locate(10, 10);
        txt_measure(rect, text.c_str());
        txt_measure(want_rect, formatted);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(rect[i], want_rect[i]) << text.size();
    }
    txt_reset(0);
    txt_locate(10, 10);
    txt_print("(null)");
    const Pos want = at();
    txt_reset(0);
    txt_locate(10, 10);
    const char* volatile none = nullptr;  // as a caller's unset text would come
    txt_printf("%s", none);
    EXPECT_FLOAT_EQ(at().x, want.x);
}

TEST(Txt, ExpandCodesNeverOverruns) {
    char out[64];
    ASSERT_EQ(txt_expand_codes("$1word$$ rest", out, sizeof out), 0);
    EXPECT_STREQ(out, "\x1b" "c#0xffff0000\x1b?-1\x1d" "word\x1b?0\x1d rest");
    EXPECT_EQ(txt_expand_codes(nullptr, out, sizeof out), -1);
    EXPECT_EQ(txt_expand_codes("x", nullptr, 8), -1);
    // Small outputs are cut at a character boundary and terminated; the canary stays.
    for (int size : {1, 2, 5, 17, 20, 21}) {
        std::vector<char> buf(size_t(size) + 8, '#');
        EXPECT_EQ(txt_expand_codes("\xe3\x81\x82$2\xe3\x81\x84", buf.data(), size), 0) << size;
        EXPECT_LT(std::strlen(buf.data()), size_t(size)) << size;
        for (int i = size; i < size + 8; ++i) EXPECT_EQ(buf[size_t(i)], '#') << size;
    }
    std::vector<char> buf(3 + 8, '#');
    txt_expand_codes("\xe3\x81\x82z", buf.data(), 3);  // the 3-byte character does not fit with its terminator
    EXPECT_STREQ(buf.data(), "");
}

class TxtDrawn : public testing::Test {
protected:
    void SetUp() override {
        if (!ui2d_gl_ready()) GTEST_SKIP() << "no GL context";
        ui2d_use_root();
        if (!ui2d_install_demo_fonts()) GTEST_SKIP() << "no demo fonts";
        spr_queue_clear();
        txt_layers_init();
        ASSERT_EQ(txt_reset(5), 0);  // font 5: the outline font file 0
        txt_locate(20, 20);
    }
    void TearDown() override {
        spr_queue_clear();
        txt_font_release_all();
    }
    std::vector<uint32_t> colours() {
        std::vector<uint32_t> v;
        for (const SprDraw* r : queued()) v.push_back(r->color);
        return v;
    }
};

TEST_F(TxtDrawn, ColourCodesAndLifetimes) {
    const uint32_t W = 0xFFFFFFFFu, R = 0xFFFF0000u;
    struct Case {
        const char* name;
        const char* text;
        std::vector<uint32_t> colours;
    } cases[] = {
        {"one character", "\x1b" "c#FF0000\x1d" "ab", {R, W}},
        {"lifetime 2", "\x1b" "c\x1e" "2#FF0000\x1d" "abc", {R, R, W}},
        {"until reset", "\x1b" "c\x1e^#FF0000\x1d" "ab\x1b?0\x1d" "c", {R, R, W}},
        {"dollar codes", "$1ab$$c", {R, R, W}},
    };
    for (const Case& c : cases) {
        spr_queue_clear();
        char expanded[256];
        ASSERT_EQ(txt_expand_codes(c.text, expanded, sizeof expanded), 0);
        txt_print(expanded);
        EXPECT_EQ(colours(), c.colours) << c.name;
    }
}

TEST_F(TxtDrawn, EdgeCopies) {
    struct Case {
        const char* name;
        const char* text;
        std::vector<std::pair<float, float>> offsets;  // of each draw from the glyph's own
    } cases[] = {
        {"diagonals", "\x1b" "b#FF0000FF\x1b" "B!1\x1d" "a", {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}, {0, 0}}},
        {"axes and a soft disc", "\x1b" "b#FF0000FF\x1b" "x1\x1b" "B!1\x1d" "a",
         {{1, 0}, {0, 1}, {0, -1}, {-1, 0}, {1, 1}, {1, -1}, {-1, -1}, {-1, 1}, {0, 0}}},
        {"drop shadow", "\x1b" "D!2\x1d" "a", {{2, 2}, {0, 0}}},
    };
    for (const Case& c : cases) {
        spr_queue_clear();
        txt_locate(20, 20);
        txt_print(c.text);
        const auto q = queued();
        ASSERT_EQ(q.size(), c.offsets.size()) << c.name;
        const SprDraw* glyph = q.back();
        for (size_t i = 0; i < q.size(); ++i) {
            EXPECT_FLOAT_EQ(q[i]->pos[0] - glyph->pos[0], c.offsets[i].first) << c.name << " #" << i;
            EXPECT_FLOAT_EQ(q[i]->pos[1] - glyph->pos[1], c.offsets[i].second) << c.name << " #" << i;
        }
    }
}

// Without a display the printer queues nothing but moves the cursor exactly as when
// drawing; sprites are dropped too, and the display coming back queues again.
TEST_F(TxtDrawn, NoDisplayLaysOutWithoutQueuing) {
    const char* texts[] = {"plain text", "\x02" "centred\nand a second line", "\x1b" "b#FF0000FF\x1b" "B!1\x1d" "edged"};
    SprDraw sprite;
    spr_draw_init(&sprite);
    for (const char* text : texts) {
        Pos drawn{}, laid{};
        for (bool no_display : {false, true}) {
            spr_queue_clear();
            spr_set_no_display(no_display);
            txt_locate(200, 20);
            txt_print(text);
            spr_draw(&sprite);
            (no_display ? laid : drawn) = at();
            if (no_display) EXPECT_EQ(spr_queue_used(false), 0) << text;
            else EXPECT_GT(spr_queue_used(false), 1) << text;
        }
        spr_set_no_display(false);
        EXPECT_EQ(laid.x, drawn.x) << text;
        EXPECT_EQ(laid.y, drawn.y) << text;
    }
}

// Without a display a string laid out again from the same state may reuse its last layout:
// it must still end where the drawn print ends after whatever changed in between, here the
// shared font object's scale set through another layer, the layer's size and spacing, and
// a string with escapes.
TEST_F(TxtDrawn, NoDisplayRepeatsEndWhereTheDrawnPrintEnds) {
    struct Step {
        const char* name;
        void (*change)();
        const char* text;
    } steps[] = {
        {"first", [] {}, "abc 123"},
        {"again", [] {}, "abc 123"},
        {"the font object scaled through layer 1",
         [] {
             txt_select_layer(1);
             txt_reset(5);
             txt_set_scale(2, 2);
             txt_select_layer(0);
         },
         "abc 123"},
        {"and again", [] {}, "abc 123"},
        {"the layer's size", [] { txt_set_size(14, 14); }, "abc 123"},
        {"the spacing", [] { txt_set_spacing(3, 0); }, "abc 123"},
        {"a centred second line", [] {}, "ab\n\x02" "abcd"},
        {"escapes", [] {}, "\x1b" "b#FF0000FF" "ab"},
        {"escapes again", [] {}, "\x1b" "b#FF0000FF" "ab"},
    };
    for (const Step& st : steps) {
        // Laid out, drawn, laid out again, each from the state the drawn print leaves (a
        // line's height and the last bounds carry over to the next print); the change comes
        // after that print, so that only it tells the layouts apart.
        spr_set_no_display(false);
        txt_locate(200, 20);
        txt_print(st.text);
        st.change();
        Pos p[3];
        for (int run = 0; run < 3; ++run) {
            spr_queue_clear();
            spr_set_no_display(run != 1);
            txt_locate(200, 20);
            txt_print(st.text);
            p[run] = at();
        }
        spr_set_no_display(false);
        for (int run : {0, 2}) {
            EXPECT_EQ(p[run].x, p[1].x) << st.name << ", run " << run;
            EXPECT_EQ(p[run].y, p[1].y) << st.name << ", run " << run;
        }
    }
}

// An aligned line is measured from the layer with its position cleared, and the measure of
// the same text may be reused wherever it prints: a right-aligned line must still end at the
// point it was placed at, at each of two places, after whatever changed before it (the
// layer's size, spacing and style, the shared font object's scale set through another
// layer, a size escape in the text), drawn and without a display.
TEST_F(TxtDrawn, AlignedTextEndsWhereItIsPlacedAfterEveryChange) {
    struct Step {
        const char* name;
        void (*change)();
        const char* text;
    } steps[] = {
        {"first", [] {}, "\x03" "abc 123"},
        {"again", [] {}, "\x03" "abc 123"},
        {"the layer's size", [] { txt_set_size(14, 14); }, "\x03" "abc 123"},
        {"the spacing", [] { txt_set_spacing(3, 0); }, "\x03" "abc 123"},
        {"the style", [] { txt_set_style(1); }, "\x03" "abc 123"},
        {"the font object scaled through layer 1",
         [] {
             txt_select_layer(1);
             txt_reset(5);
             txt_set_scale(2, 2);
             txt_select_layer(0);
         },
         "\x03" "abc 123"},
        {"a size escape", [] {}, "\x03" "\x1b" "Z20\x1d" "abc 123"},
        {"a size escape again", [] {}, "\x03" "\x1b" "Z20\x1d" "abc 123"},
        {"centred and bottom-aligned by escapes", [] {}, "\x1b" "-0\x1d\x1b" "}0\x1d" "abc 123"},
    };
    const float places[][2] = {{300, 40}, {123.5f, 77.25f}};
    for (bool no_display : {false, true}) {
        spr_set_no_display(no_display);
        txt_reset(5);
        for (const Step& st : steps) {
            st.change();
            for (const auto& at_xy : places) {
                spr_queue_clear();
                txt_locate(at_xy[0], at_xy[1]);
                txt_print(st.text);
                EXPECT_NEAR(at().x, at_xy[0], 1e-3) << st.name << (no_display ? ", no display" : ", drawn");
            }
        }
    }
    spr_set_no_display(false);
}

TEST_F(TxtDrawn, TextReadBackFromTarget) {
    RenderTarget* rt = rt_get(RT_SCREEN_2);
    ASSERT_NE(rt, nullptr);
    txt_set_size(24, 24);
    txt_set_color(0xFFFFFF00u);
    txt_locate(20, 20);
    txt_print("Hi\nアイ");
    int32_t rect[4];
    txt_locate(20, 20);
    txt_measure(rect, "Hi\nアイ");
    spr_frame_swap();
    spr_queue_reset();
    ui2d_draw_layer0(rt);
    std::vector<unsigned char> img(320 * 240 * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 320, 240, GL_RGB, GL_UNSIGNED_BYTE, img.data());
    if (const char* out = std::getenv("QVD_TXT_CAPTURE")) {  // a frame to look at by hand
        if (std::FILE* f = std::fopen(out, "wb")) {
            std::fprintf(f, "P6 320 240 255\n");
            for (int y = 239; y >= 0; --y) std::fwrite(img.data() + y * 320 * 3, 1, 320 * 3, f);
            std::fclose(f);
        }
    }
    auto px = [&](int x, int y) { return img.data() + ((239 - y) * 320 + x) * 3; };
    int inked = 0, yellow = 0, outside = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            const unsigned char* p = px(x, y);
            const bool lit = p[0] > 128 || p[1] > 128 || p[2] > 128;
            const bool in_box = x >= 18 && x <= rect[2] + 4 && y >= 18 && y <= 20 + 2 * 24 + 8;
            if (lit && in_box) ++inked;
            if (lit && in_box && p[0] > 128 && p[1] > 128 && p[2] < 60) ++yellow;
            if (lit && !in_box) ++outside;
        }
    EXPECT_GT(inked, 150);
    EXPECT_GT(yellow, inked / 2);  // the text's colour, not white
    EXPECT_EQ(outside, 0);
    // Both lines have ink: the first line's band and the second's.
    auto band = [&](int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 18; x < 120; ++x) n += px(x, y)[0] > 128;
        return n;
    };
    EXPECT_GT(band(20, 44), 40);
    EXPECT_GT(band(44, 70), 40);
    // And they are the glyphs, not boxes of ink: each line against its outlines.
    const Picture pic = picture_from_gl(320, 240);
    EXPECT_TRUE(text_legible(pic, {14, 14, 200, 34}, "Hi", {5, 24}));
    EXPECT_TRUE(text_legible(pic, {14, 40, 200, 34}, "アイ", {5, 24}));
    rt_set_current(nullptr);
}

TEST_F(TxtDrawn, TextAtSpritePlace) {
    SprDraw t;
    spr_draw_init(&t);
    t.pos[0] = 50;
    t.pos[1] = 40;
    t.color = 0x80FFFFFFu;  // half alpha
    t.priority = 12;
    txt_set_color(0xFF00FF00u);
    ASSERT_TRUE(spr_draw_text(-1, "a", &t, 20, 0xFFFF0000u, 0, 0xFF000000u));
    const auto q = queued();
    ASSERT_EQ(q.size(), 5u);  // four shadow-edge copies and the glyph
    EXPECT_EQ(q.back()->color, 0x80FF0000u);
    EXPECT_EQ(q.front()->color, 0x40000000u);  // shadow alpha: 255 x 128 / 510
    for (const SprDraw* r : q) EXPECT_FLOAT_EQ(r->priority, 12.f);
    EXPECT_EQ(txt_get_color(), 0xFF00FF00u);  // the call's colour was for this call only
    EXPECT_FALSE(spr_draw_text(-1, nullptr, &t, 20, 0, 0, 0));
}

TEST_F(TxtDrawn, ImmediateTextDrawsAtOnce) {
    RenderTarget* rt = rt_get(RT_SCREEN_2);
    ASSERT_NE(rt, nullptr);
    ui2d_begin_2d(rt);
    txt_immediate_begin();
    txt_reset(5);
    txt_locate(100, 100);
    txt_print_immediate("\x1b" "c#FF0000\x1d" "Hi");  // no escape codes here: printed as they come
    txt_immediate_end();
    glFinish();
    EXPECT_TRUE(queued().empty());
    int inked = 0;
    for (int y = 95; y < 130; ++y)
        for (int x = 95; x < 200; ++x) {
            unsigned char px[4] = {};
            ui2d_pixel(x, 239 - y, px);
            inked += px[0] > 128 && px[1] > 128;
        }
    EXPECT_GT(inked, 60);
    rt_set_current(nullptr);
}

// A layout node's text: the node's font, spacing and colour reach the printer, and the
// spacing is not lost to a second font reset inside the sprite-place call.
TEST_F(TxtDrawn, LayoutNodeTextTakesTheNodesSettings) {
    AetNodeParams p;
    p.font = 5;
    p.size = 20;
    p.color = 0xFF0000FFu;
    SprDraw t;
    spr_draw_init(&t);
    t.pos[0] = 50;
    t.pos[1] = 40;
    t.color = 0xFFFFFFFFu;
    auto gap = [&](float spacing) {
        spr_queue_clear();
        txt_reset(0);  // another font on the layer beforehand
        p.spacing_x = spacing;
        EXPECT_TRUE(spr_draw_node_text(&p, "aa", &t));
        EXPECT_EQ(txt_get_font(), 5);
        const auto q = queued();
        EXPECT_EQ(q.size(), 2u);
        for (const SprDraw* r : q) EXPECT_EQ(r->color, 0xFF0000FFu);
        return q.size() == 2 ? q[1]->pos[0] - q[0]->pos[0] : 0.f;
    };
    const float plain = gap(0);
    EXPECT_FLOAT_EQ(gap(7) - plain, 7.f);

    // Through the layout drawing's link, as start-up installs it.
    aet_set_text_draw(spr_draw_node_text);
    spr_queue_clear();
    EXPECT_TRUE(aet_node_draw_text(&p, "aa", &t));
    EXPECT_EQ(queued().size(), 2u);
    aet_set_text_draw(nullptr);
    EXPECT_FALSE(spr_draw_node_text(nullptr, "aa", &t));
}

// The console's panel: 20 cells wide and as many rows high as the console's line count asks
// (in the layer's cell size and scale), with a 4-pixel margin; nothing outside it.
TEST(TxtPanel, CoversTheConsoleRows) {
    REQUIRE_GL_2D();
    RenderTarget* rt = rt_get(RT_SCREEN_2);
    ASSERT_NE(rt, nullptr);
    struct Case {
        float lines, scale_y;
        int bottom;  // first row below the panel
    } cases[] = {
        {3, 1, 20 + 3 * 12 + 4},
        {5, 2, 20 + 5 * 24 + 4},
        {-2, 1, 20 + 4},  // no rows: only the margins
    };
    // The box sprite: a white sprite at its place in bank 2.
    ui2d_use_root();
    spr_banks_reset();
    SprWriteBank bank = spr_demo_common();
    bank.sprites.resize(SPR_WHITE_TEXEL & 0xFFFF, {"pad", 0, 0, 0, 1, 1});
    bank.sprites.push_back({"white", 0, 8, 8, 16, 16});  // inside the demo's white square
    ui2d_write_rom("rom/2d/spr_common.bin", spr_write_bank(bank));
    ASSERT_TRUE(spr_load_bank(2));
    const float saved = con_line_count();
    for (const Case& c : cases) {
        spr_queue_clear();
        txt_layers_init();  // font 0: 12 x 12 cells
        txt_set_scale(1, c.scale_y);
        con_set_line_count(c.lines);
        txt_draw_panel(30, 20);
        spr_frame_swap();
        spr_queue_reset();
        ui2d_draw_layer0(rt);
        int top = -1, bottom = -1, left = -1, right = -1, wrong = 0;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x) {
                unsigned char px[4] = {};
                ui2d_pixel(x, 239 - y, px);
                if (px[0] < 20) continue;
                if (top < 0) top = y;
                bottom = y + 1;
                left = left < 0 ? x : std::min(left, x);
                right = std::max(right, x + 1);
                // Translucent dark grey over black, not white.
                wrong += px[0] > 80 || px[0] != px[1] || px[1] != px[2];
            }
        EXPECT_EQ(top, 16) << c.lines;
        EXPECT_EQ(bottom, c.bottom) << c.lines;
        EXPECT_EQ(left, 26) << c.lines;
        EXPECT_EQ(right, 30 + 20 * 12 + 4) << c.lines;
        EXPECT_EQ(wrong, 0) << c.lines;
    }
    con_set_line_count(saved);
    spr_queue_clear();
    spr_banks_reset();
    rt_set_current(nullptr);
}
