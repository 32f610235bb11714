// Coverage of simple shapes against their exact areas, and the rasteriser's edge rules.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fit_test_util.h"
#include "ui2d/fonts/fit_raster.h"

namespace {

// Outlines straight in 26.6 pixels.
struct Shape {
    GlyphOutline o;
    void move(double x, double y) {
        o.contour_elements[o.contours++] = 0;
        add(kElemMove, x, y);
    }
    void line(double x, double y) { add(kElemLine, x, y); }
    void cubic(double x1, double y1, double x2, double y2, double x, double y) {
        add(kElemCubic, x, y, x1, y1, x2, y2);
    }
    void add(int32_t k, double x, double y, double x1 = 0, double y1 = 0, double x2 = 0, double y2 = 0) {
        auto f = [](double v) { return int32_t(std::lround(v * 64)); };
        o.elements.push(GlyphElement{k, {f(x), f(y), f(x1), f(y1), f(x2), f(y2)}});
        ++o.contour_elements[o.contours - 1];
        ++o.total;
    }
    void rect(double x0, double y0, double x1, double y1) {
        move(x0, y0), line(x1, y0), line(x1, y1), line(x0, y1);
    }
    // A circle of four cubic arcs; counter-clockwise unless `cw`.
    void circle(double cx, double cy, double r, bool cw) {
        const double k = 0.5522847498 * r;
        const double s = cw ? -1 : 1;
        move(cx + r, cy);
        cubic(cx + r, cy + s * k, cx + k, cy + s * r, cx, cy + s * r);
        cubic(cx - k, cy + s * r, cx - r, cy + s * k, cx - r, cy);
        cubic(cx - r, cy - s * k, cx - k, cy - s * r, cx, cy - s * r);
        cubic(cx + k, cy - s * r, cx + r, cy - s * k, cx + r, cy);
    }
};

struct Bitmap {
    int32_t w, h;
    std::vector<uint8_t> px;
    Bitmap(int32_t w_, int32_t h_) : w(w_), h(h_), px(size_t(w_) * size_t(h_) + 16, 0xEE) {
        std::fill(px.begin(), px.begin() + long(w * h), 0);
    }
    uint8_t at(int32_t x, int32_t y) const { return px[size_t(y * w + x)]; }
    double area() const {
        double a = 0;
        for (int32_t i = 0; i < w * h; ++i) a += px[size_t(i)] / 255.0;
        return a;
    }
    bool guard_intact() const {
        for (size_t i = size_t(w * h); i < px.size(); ++i)
            if (px[i] != 0xEE) return false;
        return true;
    }
};

int32_t render(const GlyphOutline& o, Bitmap& b, const FitSlant* slant = nullptr, int32_t origin_col = 0,
               int32_t origin_row = 0, int32_t mode = 9) {
    FitArray<RasterCell> cells(4096, 4096);
    ByteSink sink;
    sink.bitmap = b.px.data();
    sink.stride = b.w;
    sink.width = b.w;
    sink.height = b.h;
    sink.origin_col = origin_col;
    sink.origin_row = origin_row;
    return glyph_rasterize(&cells, nullptr, &o, &sink, mode, slant);
}

TEST(FitRaster, AreasOfSimpleShapes) {
    const double pi = 3.14159265358979;
    struct Case {
        const char* name;
        double area;
        void (*make)(Shape&);
    };
    const Case cases[] = {
        {"square 10.3", 10.3 * 10.3, [](Shape& s) { s.rect(3.2, 4.45, 13.5, 14.75); }},
        {"triangle", 0.5 * 20 * 13.7, [](Shape& s) { s.move(2.1, 3.3), s.line(22.1, 3.3), s.line(9.4, 17.0); }},
        {"ring", pi * (12.0 * 12.0 - 7.5 * 7.5),
         [](Shape& s) { s.circle(16.2, 15.9, 12.0, false), s.circle(16.2, 15.9, 7.5, true); }},
        {"disc clockwise", pi * 9.0 * 9.0, [](Shape& s) { s.circle(12.0, 12.0, 9.0, true); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Shape s;
        c.make(s);
        Bitmap b(34, 34);
        ASSERT_EQ(render(s.o, b), 0);
        // Four-arc circles are within 0.03% of a true circle; the rest is rounding of bytes.
        EXPECT_NEAR(b.area(), c.area, c.area * 0.004 + 0.5);
        EXPECT_TRUE(b.guard_intact());
    }
}

TEST(FitRaster, PixelRules) {
    {  // exactly one pixel: full, neighbours untouched
        Shape s;
        s.rect(2, 2, 3, 3);
        Bitmap b(5, 5);
        render(s.o, b);
        EXPECT_EQ(b.at(2, 2), 255);
        EXPECT_EQ(b.at(1, 2) + b.at(3, 2) + b.at(2, 1) + b.at(2, 3), 0);
    }
    {  // half a pixel wide: 2048 of 4095, stored as 128; a left edge at 48/64: a quarter
        Shape s;
        s.rect(1, 1, 1.5, 2);
        s.rect(2.75, 3, 5, 4);
        Bitmap b(6, 6);
        render(s.o, b);
        EXPECT_EQ(b.at(1, 1), 128);
        EXPECT_EQ(b.at(2, 3), (1024 * 255 + 2047) / 4095);
        EXPECT_EQ(b.at(3, 3), 255);
    }
    {  // same direction saturates; opposite directions cancel
        Shape s;
        s.rect(1, 1, 3, 3);
        s.rect(2, 2, 4, 4);
        s.move(5, 5), s.line(5, 7), s.line(7, 7), s.line(7, 5);  // clockwise
        s.rect(5, 5, 7, 7);
        Bitmap b(8, 8);
        render(s.o, b);
        EXPECT_EQ(b.at(2, 2), 255);
        EXPECT_EQ(b.at(5, 5), 0);
        EXPECT_EQ(b.at(6, 6), 0);
    }
    {  // a curve whose ends are closer than 1.5 pixels is one line, wherever its controls are
        Shape s;
        s.move(2, 2), s.line(3, 2), s.line(3, 3);
        s.cubic(3, 30, 2, 30, 2, 3);
        Bitmap b(6, 8);
        render(s.o, b);
        EXPECT_EQ(b.at(2, 2), 255);
        EXPECT_EQ(b.at(2, 3) + b.at(2, 4), 0);
    }
    {  // without smoothing a pixel is full from half coverage up
        Shape s;
        s.rect(1, 1, 1.5, 2);
        s.rect(3, 1, 3.4, 2);
        Bitmap b(5, 3);
        render(s.o, b, nullptr, 0, 0, 1);
        EXPECT_EQ(b.at(1, 1), 255);
        EXPECT_EQ(b.at(3, 1), 0);
    }
}

TEST(FitRaster, SlantAndOrigin) {
    const FitSlant k67{67};
    EXPECT_EQ(k67.offset(250), 67);
    EXPECT_EQ(k67.offset(-250), -66);
    Shape s;
    s.rect(0, 0, 1, 4);  // a bar 4 pixels tall leans right by about 1 pixel at its top
    Bitmap b(8, 8);
    render(s.o, b, &k67, 2, 1);
    EXPECT_GT(b.at(2, 1), 200);  // origin (2, 1): outline pixel (0, 0)
    EXPECT_GT(b.at(3, 4), 60);
    EXPECT_EQ(b.at(1, 1), 0);
    EXPECT_NEAR(b.area(), 4.0, 0.1);
}

TEST(FitRaster, OutlinesBeyondTheBitmapAreClipped) {
    Shape s;  // a triangle far larger than the bitmap, and pieces entirely outside it
    s.move(-40000, -40000), s.line(40000, -40000), s.line(0, 40000);
    s.rect(-900, 2, -800, 3);
    s.rect(300, 2, 900, 3);
    s.rect(2, -500, 3, -400);
    Bitmap b(10, 10);
    ASSERT_EQ(render(s.o, b), 0);
    EXPECT_EQ(b.at(0, 0), 255);
    EXPECT_EQ(b.at(9, 9), 255);
    EXPECT_TRUE(b.guard_intact());
    Shape cut;  // a square cut by every bitmap edge
    cut.rect(-1.5, -2.25, 12.5, 13.75);
    Bitmap c(10, 10);
    ASSERT_EQ(render(cut.o, c), 0);
    EXPECT_NEAR(c.area(), 100.0, 0.01);
}

// Shapes at and across the bitmap's left edge (and a second one to the right of them): the
// edges on or left of it carry their cover in through the column outside, so each row holds
// exactly the shapes' area within the bitmap and nothing leaks past their right edges.
TEST(FitRaster, ShapesAtTheLeftEdge) {
    struct Case {
        const char* name;
        double x0, x1;  // the first bar, in outline pixels; the bitmap starts at pixel 2
        double area;    // the bars' area inside the bitmap, 4 rows tall
    };
    const Case cases[] = {
        {"on the edge", 2, 4.5, 4 * 2.5 + 4},
        {"across the edge", 0.5, 3.25, 4 * 1.25 + 4},
        {"left of the edge, touching it", -3, 2, 4},
        {"entirely left", -6, -1, 4},
    };
    for (const Case& c : cases) {
        Shape s;
        s.rect(c.x0, 1, c.x1, 5);
        s.rect(6, 1, 7, 5);
        Bitmap b(10, 8);
        ASSERT_EQ(render(s.o, b, nullptr, -2, 0), 0) << c.name;
        EXPECT_NEAR(b.area(), c.area, 0.05) << c.name;
        EXPECT_EQ(b.at(9, 2), 0) << c.name;  // right of the second bar (outline pixel 11)
        EXPECT_EQ(b.at(4, 2), 255) << c.name;  // the second bar (outline pixel 6)
    }
}

}  // namespace
