// Grid fitting: stems land on the position grid with the widths the rules give.
#include <gtest/gtest.h>

#include "fit_test_util.h"
#include "ui2d/fonts/fit_scaler.h"

namespace {

const int32_t kWidths[15] = {};

struct Glyph {
    GlyphOutline out;
    StemHints hints;
};

void build(Glyph& g, const FitSourceGlyph& src) {
    const auto prog = fit_encode_fwj1(src, kWidths, nullptr);
    ASSERT_FALSE(prog.empty());
    ASSERT_EQ(fwj1_run_glyph(prog.data() + 1, prog.size() - 1, &g.hints, &g.out, kWidths), 0);
    g.hints.class_selector = src.class_selector;
}

GlyphScaler scaler(int32_t class_h, int32_t class_v) {
    GlyphScaler s;
    const int32_t classes[1][2] = {{class_h * 64, class_v * 64}};
    s.init_metrics(1000, 880, classes, 1);
    return s;
}

// The y of the bar's bottom and top (element 0 and element 2 of the rectangle), less the offset.
std::pair<int32_t, int32_t> bar_y(const GlyphOutline& o, int32_t off) {
    return {o.elements[0].pt[1] - off, o.elements[2].pt[1] - off};
}

TEST(FitScaler, Grids) {
    const struct { int32_t v, step, half, mask; } cases[] = {
        {0, 1, 0, -1}, {1, 1, 0, -1}, {20, 16, 8, -16}, {40, 32, 16, -32}, {63, 32, 16, -32}, {64, 64, 32, -64},
        {640, 64, 32, -64},
    };
    for (const auto& c : cases) {
        const FitGrid g = fit_grid(c.v);
        EXPECT_EQ(g.step, c.step) << c.v;
        EXPECT_EQ(g.half, c.half) << c.v;
        EXPECT_EQ(g.mask, c.mask) << c.v;
    }
    EXPECT_EQ(fit_muldiv(75 * 64, 20, 1000), 96);
    EXPECT_EQ(fit_muldiv(-75 * 64, 20, 1000), -96);
    EXPECT_EQ(fit_muldiv(0, 20, 0), 0);
    EXPECT_EQ(fit_muldiv(5, 20, 0), INT32_MAX);
}

TEST(FitScaler, StemsSnapForEachSize) {
    // A horizontal bar (hstem 300..375) and a vertical bar (vstem 450..530).
    FitSourceGlyph src;
    src.advance = 1000;
    src.hstems = {300, 75};
    src.vstems = {450, 80};
    add_rect(src, 100, 300, 900, 375);
    add_rect(src, 450, 400, 530, 800);
    for (bool smooth : {true, false}) {
        for (int32_t px : {12, 16, 20, 24, 32, 48}) {
            SCOPED_TRACE(testing::Message() << (smooth ? "smooth " : "mono ") << px);
            Glyph g;
            build(g, src);
            GlyphScaler s = scaler(0, 0);
            const int32_t off = smooth ? 16 : 0;
            if (smooth) s.set_params(64, 32, 16); else s.set_params(16, 16, 0);
            s.set_size(px, px);
            ASSERT_EQ(s.fit(&g.out, nullptr, &g.hints), 0);
            const FitGrid pg = s.pos_grid[0], wg = s.width_grid[0];
            const auto [lo, hi] = bar_y(g.out, off);
            const int32_t want_w = std::max(wg.snap(fit_muldiv(75 * 64, px, 1000)), wg.step);
            EXPECT_EQ(hi - lo, want_w);
            EXPECT_EQ(lo % pg.step, 0);
            // The vertical bar: its left edge is element 5 + 0 (move), its right edge element 5 + 1.
            const int32_t xl = g.out.elements[5].pt[0] - off, xr = g.out.elements[6].pt[0] - off;
            EXPECT_EQ(xr - xl, std::max(s.width_grid[1].snap(fit_muldiv(80 * 64, px, 1000)), s.width_grid[1].step));
            EXPECT_EQ(xl % s.pos_grid[1].step, 0);
            // Points off the stems stay in order and near their scaled place.
            const int32_t top = g.out.elements[7].pt[1] - off;
            EXPECT_NEAR(top, fit_muldiv(800 * 64, px, 1000), 64);
        }
    }
    // At 20 pixels with smoothing the 75-unit stem is 1.5 pixels on half-pixel edges.
    Glyph g;
    build(g, src);
    GlyphScaler s = scaler(0, 0);
    s.set_params(64, 32, 16);
    s.set_size(20, 20);
    ASSERT_EQ(s.fit(&g.out, nullptr, &g.hints), 0);
    const auto [lo, hi] = bar_y(g.out, 16);
    EXPECT_EQ(hi - lo, 96);
    EXPECT_EQ(lo % 32, 0);
}

TEST(FitScaler, ClassWidthAndMinimum) {
    // Stems of 70 and 74 units both take the class's 72-unit width; a 5-unit stem keeps one step.
    FitSourceGlyph src;
    src.advance = 1000;
    src.hstems = {100, 70, 400, 74, 700, 5};
    add_rect(src, 100, 100, 900, 170);
    add_rect(src, 100, 400, 900, 474);
    add_rect(src, 100, 700, 900, 705);
    Glyph g;
    build(g, src);
    GlyphScaler s = scaler(72, 72);
    s.set_params(64, 32, 16);
    s.set_size(20, 20);
    ASSERT_EQ(s.fit(&g.out, nullptr, &g.hints), 0);
    EXPECT_EQ(s.class_width[0], 96);
    auto height = [&](int c) { return g.out.elements[c * 5 + 2].pt[1] - g.out.elements[c * 5].pt[1]; };
    EXPECT_EQ(height(0), 96);
    EXPECT_EQ(height(1), 96);
    EXPECT_EQ(height(2), 16);

    // A new size recomputes the class for the same selector.
    s.set_size(40, 40);
    Glyph g2;
    build(g2, src);
    ASSERT_EQ(s.fit(&g2.out, nullptr, &g2.hints), 0);
    EXPECT_EQ(s.class_width[0], 192);
}

TEST(FitScaler, HintMasksChooseTheStems) {
    // Two overlapping stems; the first bar is drawn under a mask of stem 0 only, the second
    // under stem 1 only, so each bar takes the width of its own stem.
    FitSourceGlyph src;
    src.advance = 1000;
    src.hstems = {100, 60, 120, 100};
    src.ops.push_back({'k', {}, {0x80}});
    add_rect(src, 100, 100, 400, 160);
    src.ops.push_back({'k', {}, {0x40}});
    add_rect(src, 500, 120, 900, 220);
    Glyph g;
    build(g, src);
    GlyphScaler s = scaler(0, 0);
    s.set_params(64, 32, 16);
    s.set_size(32, 32);
    ASSERT_EQ(s.fit(&g.out, nullptr, &g.hints), 0);
    auto height = [&](int c) { return g.out.elements[c * 5 + 2].pt[1] - g.out.elements[c * 5].pt[1]; };
    const FitGrid wg = s.width_grid[0];
    EXPECT_EQ(height(0), wg.snap(fit_muldiv(60 * 64, 32, 1000)));
    EXPECT_EQ(height(1), wg.snap(fit_muldiv(100 * 64, 32, 1000)));
    EXPECT_EQ((g.out.elements[0].pt[1] - 16) % s.pos_grid[0].step, 0);
    // The mask change recorded at the end of the first contour leaves it closed.
    EXPECT_EQ(g.out.elements[4].pt[0], g.out.elements[0].pt[0]);
    EXPECT_EQ(g.out.elements[4].pt[1], g.out.elements[0].pt[1]);
}

TEST(FitScaler, WithoutHintsOnlyScales) {
    FitSourceGlyph src;
    src.advance = 1000;
    add_rect(src, 101, 303, 899, 377);
    Glyph g;
    build(g, src);
    GlyphScaler s = scaler(0, 0);
    s.set_params(64, 32, 16);
    s.set_size(20, 30);
    ASSERT_EQ(s.fit(&g.out, nullptr, nullptr), 0);
    EXPECT_EQ(g.out.elements[0].pt[0], 101 * 64 * 20 / 1000);
    EXPECT_EQ(g.out.elements[0].pt[1], 303 * 64 * 30 / 1000);

    // With hints but no stems: scaled and moved by the em box and the offset only.
    Glyph h;
    build(h, src);
    GlyphOutline out;
    ASSERT_EQ(s.fit(&h.out, &out, &h.hints), 0);
    EXPECT_EQ(h.out.elements[0].pt[0], 101 * 64);  // the input is left alone
    EXPECT_NEAR(out.elements[0].pt[0] - 16, fit_muldiv(101 * 64, 20, 1000), 2);
    EXPECT_NEAR(out.elements[0].pt[1] - 16, fit_muldiv(303 * 64, 30, 1000), 48);
}

}  // namespace

// Coordinates at the ends of 32 bits (a stem's edge at 2147483647, a point far out) are
// refused, not fitted with wrapped arithmetic; an ordinary glyph beside them still fits.
TEST(FitScaler, FarOutCoordinatesAreRefused) {
    FitSourceGlyph src;
    src.advance = 1000;
    src.hstems = {300, 75};
    src.vstems = {450, 80};
    add_rect(src, 100, 300, 900, 375);
    add_rect(src, 450, 400, 530, 800);
    const struct {
        const char* what;
        int32_t stem_pos, stem_width, point;
    } cases[] = {
        {"a stem's edge at the top", INT32_MAX, 16, 0},
        {"a stem's far edge past the top", INT32_MAX - 100, 1000, 0},
        {"a stem at the bottom", INT32_MIN, 64, 0},
        {"a point at the top", 300 * 64, 75 * 64, INT32_MAX},
        {"a point at the bottom", 300 * 64, 75 * 64, INT32_MIN},
    };
    for (const auto& c : cases) {
        Glyph g;
        build(g, src);
        g.hints.stems[0] = {c.stem_pos, c.stem_width};
        if (c.point) g.out.elements[1].pt[0] = c.point;
        GlyphScaler s = scaler(0, 0);
        s.set_params(64, 32, 16);
        s.set_size(260, 260);
        EXPECT_EQ(s.fit(&g.out, nullptr, &g.hints), kFitBadData) << c.what;
    }
    Glyph ok;
    build(ok, src);
    GlyphScaler s = scaler(0, 0);
    s.set_size(20, 20);
    EXPECT_EQ(s.fit(&ok.out, nullptr, &ok.hints), 0);
    // The grid itself rounds in 64 bits.
    const FitGrid g = fit_grid(64);
    EXPECT_EQ(g.snap(INT32_MAX), INT32_MAX);
    EXPECT_EQ(g.snap(INT32_MAX - 16), INT32_MAX);
    EXPECT_EQ(g.snap(INT32_MIN), INT32_MIN);
}
