// The cell rasteriser. Lines are clipped to the sink's rows first and to its columns
// second (pieces left of the bitmap keep their cover in one column outside it; pieces to
// its right cannot change any pixel and are dropped), so the work is bounded by the
// bitmap, whatever coordinates an outline holds. Cells are a grid over the outline's box
// within the bitmap (its points' box holds every curve and every piece of a clipped line),
// so an edge adds into its pixel's cell directly and the sweep reads the rows in order:
// nothing is sorted.
#include "ui2d/fonts/fit_raster.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "ui2d/fonts/fit_outline.h"

namespace {

constexpr int32_t kClip = 32767 * 64;

int32_t clamp26(int32_t v) { return v > kClip ? kClip : v < -kClip ? -kClip : v; }

class CellBuilder {
public:
    // `grid` holds rows x cols zeroed cells: rows row0.., columns col0.. (col0 may be the
    // column left of the bitmap).
    CellBuilder(RasterCell* grid, const ByteSink& s, int32_t row0, int32_t rows, int32_t col0, int32_t cols)
        : grid_(grid), row0_(row0), rows_(rows), col0_(col0), cols_(cols) {
        min_ex_ = -s.origin_col;
        max_ex_ = s.width - s.origin_col;
        min_ey_ = -s.origin_row;
        max_ey_ = s.height - s.origin_row;
        xlo_ = min_ex_ * 64;
        xhi_ = max_ex_ * 64;
        ylo_ = min_ey_ * 64;
        yhi_ = max_ey_ * 64;
    }

    void line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        if ((y1 <= ylo_ && y2 <= ylo_) || (y1 >= yhi_ && y2 >= yhi_) || y1 == y2) return;
        // Row band.
        if (y1 < ylo_ || y2 < ylo_ || y1 > yhi_ || y2 > yhi_) {
            const int64_t dx = int64_t(x2) - x1, dy = int64_t(y2) - y1;
            auto x_at = [&](int32_t y) { return int32_t(x1 + dx * (int64_t(y) - y1) / dy); };
            const int32_t ya = std::clamp(y1, ylo_, yhi_), yb = std::clamp(y2, ylo_, yhi_);
            const int32_t xa = ya == y1 ? x1 : x_at(ya), xb = yb == y2 ? x2 : x_at(yb);
            x1 = xa, y1 = ya, x2 = xb, y2 = yb;
            if (y1 == y2) return;
        }
        // Columns.
        if (x1 >= xhi_ && x2 >= xhi_) return;
        const int32_t xout = xlo_ - 32;
        if (x1 <= xlo_ && x2 <= xlo_) { walk(xout, y1, xout, y2); return; }
        auto y_at = [&](int32_t x) {
            return int32_t(y1 + (int64_t(y2) - y1) * (int64_t(x) - x1) / (int64_t(x2) - x1));
        };
        if (x1 < xlo_ || x2 < xlo_) {
            const int32_t ym = y_at(xlo_);
            if (x1 < xlo_) { walk(xout, y1, xout, ym); line(xlo_, ym, x2, y2); }
            else { line(x1, y1, xlo_, ym); walk(xout, ym, xout, y2); }
            return;
        }
        if (x1 > xhi_ || x2 > xhi_) {
            const int32_t ym = y_at(xhi_);
            if (x1 > xhi_) walk(xhi_, ym, x2, y2); else walk(x1, y1, xhi_, ym);
            return;
        }
        walk(x1, y1, x2, y2);
    }

    void flush() {
        if (cell_) {
            // Unsigned so that absurd outlines wrap instead of overflowing; the sweep saturates.
            cell_->cover = int32_t(uint32_t(cell_->cover) + cover_);
            cell_->area = int32_t(uint32_t(cell_->area) + area_);
        }
        cover_ = area_ = 0;
        cell_ = nullptr;
    }

private:
    void set_cell(int32_t ex, int32_t ey) {
        if (ex < min_ex_) ex = min_ex_ - 1;
        if (cell_ && ex == ex_ && ey == ey_) return;
        flush();
        ex_ = ex;
        ey_ = ey;
        // Outside the bitmap's rows or right of it: nothing to keep. The grid covers every
        // other cell an outline inside its box reaches; the bound is checked all the same.
        const int32_t r = ey - row0_, c = ex - col0_;
        if (ey >= min_ey_ && ey < max_ey_ && ex < max_ex_ && unsigned(r) < unsigned(rows_) && unsigned(c) < unsigned(cols_))
            cell_ = grid_ + size_t(r) * size_t(cols_) + size_t(c);
        else
            cell_ = &dropped_;
    }

    // One row: y1, y2 are fractions 0..64 within row ey.
    void scanline(int32_t ey, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        int32_t ex1 = x1 >> 6;
        const int32_t ex2 = x2 >> 6;
        const int32_t fx1 = x1 & 63, fx2 = x2 & 63;
        if (y1 == y2) { set_cell(ex2, ey); return; }
        if (ex1 == ex2) {
            const int32_t d = y2 - y1;
            cover_ += d;
            area_ += (fx1 + fx2) * d;
            return;
        }
        int64_t dx = int64_t(x2) - x1;
        int64_t p = int64_t(64 - fx1) * (y2 - y1);
        int32_t first = 64, incr = 1;
        if (dx < 0) { p = int64_t(fx1) * (y2 - y1); first = 0; incr = -1; dx = -dx; }
        int32_t delta = int32_t(p / dx);
        int64_t mod = p % dx;
        if (mod < 0) { --delta; mod += dx; }
        area_ += (fx1 + first) * delta;
        cover_ += delta;
        ex1 += incr;
        set_cell(ex1, ey);
        y1 += delta;
        if (ex1 != ex2) {
            p = int64_t(64) * (y2 - y1 + delta);
            int32_t lift = int32_t(p / dx);
            int64_t rem = p % dx;
            if (rem < 0) { --lift; rem += dx; }
            mod -= dx;
            while (ex1 != ex2) {
                delta = lift;
                mod += rem;
                if (mod >= 0) { mod -= dx; ++delta; }
                area_ += 64 * delta;
                cover_ += delta;
                y1 += delta;
                ex1 += incr;
                set_cell(ex1, ey);
            }
        }
        delta = y2 - y1;
        area_ += (fx2 + 64 - first) * delta;
        cover_ += delta;
    }

    void walk(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        int32_t ey1 = y1 >> 6;
        const int32_t ey2 = y2 >> 6;
        const int32_t fy1 = y1 & 63, fy2 = y2 & 63;
        set_cell(x1 >> 6, ey1);
        if (ey1 == ey2) { scanline(ey1, x1, fy1, x2, fy2); return; }
        int64_t dx = int64_t(x2) - x1, dy = int64_t(y2) - y1;
        if (dx == 0) {
            // Vertical: the same column all the way.
            const int32_t ex = x1 >> 6, two_fx = (x1 & 63) * 2;
            int32_t first = 64, incr = 1;
            if (dy < 0) first = 0, incr = -1;
            int32_t d = first - fy1;
            cover_ += d;
            area_ += two_fx * d;
            ey1 += incr;
            set_cell(ex, ey1);
            d = first + first - 64;
            while (ey1 != ey2) {
                cover_ += d;
                area_ += two_fx * d;
                ey1 += incr;
                set_cell(ex, ey1);
            }
            d = fy2 - 64 + first;
            cover_ += d;
            area_ += two_fx * d;
            return;
        }
        int64_t p = int64_t(64 - fy1) * dx;
        int32_t first = 64, incr = 1;
        if (dy < 0) { p = int64_t(fy1) * dx; first = 0; incr = -1; dy = -dy; }
        int64_t delta = p / dy, mod = p % dy;
        if (mod < 0) { --delta; mod += dy; }
        int32_t x = x1 + int32_t(delta);
        scanline(ey1, x1, fy1, x, first);
        ey1 += incr;
        set_cell(x >> 6, ey1);
        if (ey1 != ey2) {
            p = 64 * dx;
            int64_t lift = p / dy, rem = p % dy;
            if (rem < 0) { --lift; rem += dy; }
            mod -= dy;
            while (ey1 != ey2) {
                delta = lift;
                mod += rem;
                if (mod >= 0) { mod -= dy; ++delta; }
                const int32_t x_next = x + int32_t(delta);
                scanline(ey1, x, 64 - first, x_next, first);
                x = x_next;
                ey1 += incr;
                set_cell(x >> 6, ey1);
            }
        }
        scanline(ey1, x, 64 - first, x2, fy2);
    }

    RasterCell* grid_;
    int32_t row0_, rows_, col0_, cols_;
    int32_t min_ex_, max_ex_, min_ey_, max_ey_;
    int32_t xlo_, xhi_, ylo_, yhi_;
    int32_t ex_ = 0, ey_ = 0;
    RasterCell* cell_ = nullptr;  // the current cell (dropped_ for one that is not kept)
    RasterCell dropped_{};
    uint32_t cover_ = 0, area_ = 0;
};

struct P { int32_t x, y; };
P mid(P a, P b) { return {(a.x + b.x) >> 1, (a.y + b.y) >> 1}; }

// Splits at t = 1/2 until a piece's end points are closer than 1.5 pixels in both axes,
// or five levels deep.
void flatten(CellBuilder& cb, P p0, P c1, P c2, P p3, bool cubic, P& cur) {
    struct Seg { P p[4]; int depth; };
    Seg stack[8];
    int top = 0;
    stack[top++] = Seg{{p0, c1, c2, p3}, 0};
    while (top) {
        const Seg s = stack[--top];
        const P a = s.p[0], z = cubic ? s.p[3] : s.p[2];
        if ((std::abs(z.x - a.x) < 96 && std::abs(z.y - a.y) < 96) || s.depth >= 5 || top + 2 > 8) {
            cb.line(cur.x, cur.y, z.x, z.y);
            cur = z;
            continue;
        }
        if (cubic) {
            const P ab = mid(s.p[0], s.p[1]), bc = mid(s.p[1], s.p[2]), cd = mid(s.p[2], s.p[3]);
            const P abc = mid(ab, bc), bcd = mid(bc, cd), m = mid(abc, bcd);
            stack[top++] = Seg{{m, bcd, cd, s.p[3]}, s.depth + 1};
            stack[top++] = Seg{{s.p[0], ab, abc, m}, s.depth + 1};
        } else {
            const P ab = mid(s.p[0], s.p[1]), bc = mid(s.p[1], s.p[2]), m = mid(ab, bc);
            stack[top++] = Seg{{m, bc, s.p[2], {}}, s.depth + 1};
            stack[top++] = Seg{{s.p[0], ab, m, {}}, s.depth + 1};
        }
    }
}

// The byte a coverage value writes, or -1 when it writes nothing.
int32_t byte_for(const ByteSink& s, int32_t value, bool smooth) {
    if (value <= 0) return -1;
    if (value > 4095) value = 4095;
    if (smooth) return ByteSink::byte_of(value);
    return value >= 2048 ? s.full : -1;
}

void put(const ByteSink& s, int32_t row, int32_t col, int32_t value, bool smooth) {
    const int32_t v = byte_for(s, value, smooth);
    if (v >= 0) s.bitmap[size_t(row + s.origin_row) * size_t(s.stride) + size_t(col + s.origin_col)] = uint8_t(v);
}

// Columns [from, to) of a row at one coverage: one byte worked out, then one fill.
void fill(const ByteSink& s, int32_t row, int32_t from, int32_t to, int32_t value, bool smooth) {
    if (from >= to) return;
    const int32_t v = byte_for(s, value, smooth);
    if (v >= 0)
        std::memset(s.bitmap + size_t(row + s.origin_row) * size_t(s.stride) + size_t(from + s.origin_col), v,
                    size_t(to - from));
}

}  // namespace

int32_t glyph_rasterize(FitArray<RasterCell>* cells, const FitEmbolden*, const GlyphOutline* outline, ByteSink* sink,
                        int32_t mode, const FitSlant* slant) {
    if (!outline || !sink || !cells) return kFitBadData;
    if (outline->error) return outline->error;
    if (!sink->bitmap || sink->width <= 0 || sink->height <= 0 || sink->stride < sink->width) return 0;
    cells->reset();
    const GlyphElement* el = outline->elements.data();
    const int32_t n_elem = outline->elements.count();
    auto pt = [&](const GlyphElement& e, int i) {
        P p{clamp26(e.pt[2 * i]), clamp26(e.pt[2 * i + 1])};
        if (slant) p.x = clamp26(p.x + slant->offset(p.y));
        return p;
    };
    auto points_of = [](const GlyphElement& g) { return g.kind == kElemCubic ? 3 : g.kind == kElemQuad ? 2 : 1; };
    // The box of every point the contours use, in pixels, cut to the bitmap's rows and to its
    // columns (with the one left of them).
    const int32_t min_col = -sink->origin_col, max_col = sink->width - sink->origin_col;
    const int32_t min_row = -sink->origin_row, max_row = sink->height - sink->origin_row;
    int32_t x0 = INT32_MAX, x1 = INT32_MIN, y0 = INT32_MAX, y1 = INT32_MIN;
    for (int32_t c = 0, e = 0; c < outline->contours && e < n_elem; ++c) {
        const int32_t end = std::min(n_elem, e + outline->contour_elements[c]);
        for (; e < end; ++e)
            for (int i = 0, k = points_of(el[e]); i < k; ++i) {
                const P p = pt(el[e], i);
                x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
            }
    }
    if (x0 > x1) return 0;
    const int32_t row0 = std::max(min_row, y0 >> 6), row1 = std::min(max_row - 1, y1 >> 6);
    // A piece on the bitmap's left edge or left of it keeps its cover in the column outside.
    const int32_t col0 = int64_t(x0) <= int64_t(min_col) * 64 ? min_col - 1 : std::min(x0 >> 6, max_col);
    const int32_t col1 = std::min(max_col - 1, x1 >> 6);
    if (row0 > row1 || col0 > col1) return 0;
    const int32_t rows = row1 - row0 + 1, cols = col1 - col0 + 1;
    if (!cells->reserve(int64_t(rows) * cols)) return cells->error();
    RasterCell* grid = cells->data();
    std::memset(grid, 0, sizeof(RasterCell) * size_t(rows) * size_t(cols));

    CellBuilder cb(grid, *sink, row0, rows, col0, cols);
    int32_t e = 0;
    for (int32_t c = 0; c < outline->contours && e < n_elem; ++c) {
        const int32_t end = std::min(n_elem, e + outline->contour_elements[c]);
        if (e >= end) continue;
        const P start = pt(el[e], 0);
        P cur = start;
        for (++e; e < end; ++e) {
            const GlyphElement& g = el[e];
            const P z = pt(g, 0);
            if (g.kind == kElemCubic) flatten(cb, cur, pt(g, 1), pt(g, 2), z, true, cur);
            else if (g.kind == kElemQuad) flatten(cb, cur, pt(g, 1), z, z, false, cur);
            else { cb.line(cur.x, cur.y, z.x, z.y); cur = z; }
        }
        cb.line(cur.x, cur.y, start.x, start.y);
        cb.flush();
    }

    const bool smooth = (mode & kRenderSmooth) != 0;
    const int32_t first_col = std::max(col0, min_col);
    for (int32_t r = 0; r < rows; ++r) {
        const RasterCell* cell = grid + size_t(r) * size_t(cols);
        const int32_t row = row0 + r;
        int64_t cover = 0;
        // The column left of the bitmap only carries cover in.
        int32_t col = col0;
        if (col < first_col) cover += (cell++)->cover, ++col;
        for (; col <= col1; ++col, ++cell) {
            cover += cell->cover;
            if (cover != 0 || cell->area != 0)
                put(*sink, row, col, int32_t(std::min<int64_t>(std::llabs(cover * 128 - cell->area) >> 1, 4096)), smooth);
        }
        // Edges right of the box (or of the bitmap) were dropped: a row still inside the
        // outline fills on.
        if (cover != 0) {
            const int32_t value = int32_t(std::min<int64_t>(std::llabs(cover), 64) * 64);
            fill(*sink, row, col1 + 1, max_col, value, smooth);
        }
    }
    return 0;
}
