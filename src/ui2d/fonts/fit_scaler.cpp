// Grid fitting of glyph outlines by their stem hints.
#include "ui2d/fonts/fit_scaler.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <new>
#include <vector>

#include "ui2d/fonts/fit_font.h"
#include "ui2d/fonts/fit_outline.h"

// Fits glyph outlines to the pixel grid: init_metrics, set_params and set_size store metrics, grid
// divisors and pixel size, and fit then scales an outline from font units x 64 to 26.6 pixels.
// Each of those setters clears cached_class, so prepare_class rebuilds the per-axis grids and
// standard stem widths when fit next needs them. With hints, fit turns stems into edges, ties
// on-curve points to nearby edges, fits the edges, and carries the rest of the outline along. Axis
// 0 is vertical (y, pixel_h) and axis 1 horizontal (x, pixel_w) in every two-element array indexed
// by axis.
int32_t fit_muldiv(int64_t a, int64_t b, int64_t c) {
    // A zero product is tested before the zero divisor, so 0/0 gives 0 while any other value over
    // 0 saturates to INT32_MAX.
    if (a == 0 || b == 0) return 0;
    if (c == 0) return INT32_MAX;
    // The product itself is not checked, so a * b has to fit in 64 bits; only the quotient is
    // clamped.
    int64_t p = a * b;
    const bool neg = (p < 0) != (c < 0);
    p = std::llabs(p);
    c = std::llabs(c);
    // Working on magnitudes rounds halves away from zero: 3 * 1 / 2 gives (3 + 1) / 2 = 2, and -3
    // * 1 / 2 gives -2.
    int64_t q = (p + c / 2) / c;
    if (neg) q = -q;
    return int32_t(std::clamp<int64_t>(q, INT32_MIN, INT32_MAX));
}

// Picks the largest power of two not above v, capped at one whole pixel (64), as the grid step.
// The power of two is what lets the negated step act as a mask that clears the low bits: v = 40
// gives step 32, half 16, mask -32. A v of zero or less gives step 1, whose mask of -1 changes
// nothing.
FitGrid fit_grid(int32_t v) {
    if (v >= 64) return {64, 32, -64};
    if (v <= 0) return {1, 0, -1};
    int32_t step = 1;
    while (step * 2 <= v) step *= 2;
    return {step, step / 2, -step};
}

int32_t GlyphScaler::init(const FontFace& face) {
    init_metrics(face.units_per_em, face.ascent, face.classes, face.class_count);
    return 0;
}

// cls needs count valid rows; entries from count up to 255 become zero, so every masked class
// index reads a defined value. A units_per_em of zero or less is replaced by 1000, which keeps the
// later divisions by it valid.
void GlyphScaler::init_metrics(int32_t upm, int32_t asc, const int32_t (*cls)[2], int32_t count) {
    units_per_em = upm > 0 ? upm : 1000;
    ascent = asc;
    for (int32_t i = 0; i < 256; ++i) {
        classes[i][0] = i < count ? cls[i][0] : 0;
        classes[i][1] = i < count ? cls[i][1] : 0;
    }
    // Half a percent of the em, rounded up to whole font units.
    link_tolerance = ((units_per_em * 320 / 1000) + 63) & -64;
    // No cached grid or width survives a change of metrics, because class_width_raw depends on
    // units_per_em and the class table.
    cached_class = -1;
}

// Both divisors are raised to at least 1 because prepare_class divides by them. A larger divisor
// gives a finer grid at the same pixel size.
void GlyphScaler::set_params(int32_t wd, int32_t pd, int32_t off) {
    width_div = wd > 0 ? wd : 1;
    pos_div = pd > 0 ? pd : 1;
    out_offset = off;
    cached_class = -1;
}

// The sizes are stored unchecked; fit refuses very large ones on its hinted path.
void GlyphScaler::set_size(int32_t w, int32_t h) {
    pixel_w = w;
    pixel_h = h;
    cached_class = -1;
}

// Works out, for each axis, the position grid, the width grid and the standard stem width of the
// selected class. At pixel size 20 with pos_div 40 the position step is fit_grid(20 * 64 / 40) =
// 32, half a pixel. The selector is masked to 8 bits for the table lookup, but the cache compares
// the full value.
void GlyphScaler::prepare_class(int32_t selector) {
    if (selector == cached_class) return;
    const int32_t sizes[2] = {pixel_h, pixel_w};
    for (int a = 0; a < 2; ++a) {
        pos_grid[a] = fit_grid(fit_clamp32(int64_t(sizes[a]) * 64 / pos_div));
        width_grid[a] = fit_grid(fit_clamp32(int64_t(sizes[a]) * 64 / width_div));
        // The unrounded width is kept beside the snapped one, since fit compares a stem with the
        // raw width and then gives it the snapped one.
        class_width_raw[a] = fit_muldiv(sizes[a], classes[selector & 255][a], units_per_em);
        class_width[a] = width_grid[a].snap(class_width_raw[a]);
    }
    cached_class = selector;
}

namespace {

// One stem, or the em box, on one axis. lo and hi stay in font units while flo and fhi receive the
// fitted result, so both arrangements can be compared later. A single edge has lo == hi. linked_lo
// and linked_hi record whether a point of the outline follows that side.
struct Edge {
    int32_t stem;      // index in the hints' list; -1 for the em box
    int32_t lo, hi;    // font units x 64
    bool single;
    int32_t flo, fhi;  // fitted, 26.6 pixels
    bool linked_lo = false, linked_hi = false;
};

// Working state of one element's end point. The arrays hold y first and x second, the reverse of
// GlyphElement::pt, so copies between the two swap the indices. din and dout hold the signs of
// travel into and out of the point, and active has one bit per stem.
struct Point {
    int32_t u[2];       // font units x 64 (y, x)
    int32_t s[2];       // scaled
    int32_t f[2];       // fitted
    int32_t link[2];    // edge index or -1
    uint8_t side[2];    // 0 low edge, 1 high edge
    int32_t din[2], dout[2];
    uint64_t active;
};

// Gives the sign of c, or 0 when c is under 7/80 of the other component, which is a slope of about
// 5 degrees. With other = 100, c = 8 gives 0 (640 < 700) and c = 9 gives 1 (720).
int32_t dir_component(int32_t c, int32_t other) {
    if (int64_t(std::abs(c)) * 80 < int64_t(std::abs(other)) * 7) return 0;
    return c > 0 ? 1 : c < 0 ? -1 : 0;
}

// Classifies interval [c, d] against [b, a]; each must have its low end first. 6 is wholly below,
// 5 touching, 4 partly overlapping from below, 3 containing with a shared high end, 2 strictly
// containing, 1 containing with a shared low end, and 0 equal. Negative codes are the same cases
// with the intervals swapped. [0, 10] against [5, 15] gives 4. The tests run in order, and the
// final return relies on all earlier cases being ruled out.
int relation(int32_t c, int32_t d, int32_t b, int32_t a) {
    if (d < b) return 6;
    if (c < b && d == b) return 5;
    if (c < b && b < d && d < a) return 4;
    if (c < b && d == a) return 3;
    if (c < b && d > a) return 2;
    if (c == b && d > a) return 1;
    if (c == b && d == a) return 0;
    if (c == b && d < a) return -1;
    if (b < c && d < a) return -2;
    if (b < c && d == a) return -3;
    if (b < c && c < a && a < d) return -4;
    if (a == c) return -5;
    return -6;
}

// Length common to two intervals, with 0 for disjoint or merely touching ones.
int32_t overlap(int32_t lo, int32_t hi, int32_t slo, int32_t shi) {
    const int32_t o = std::min(hi, shi) - std::max(lo, slo);
    return o > 0 ? o : 0;
}

}  // namespace

// Fits `in` in place, or into `out` when one is given, which leaves `in` unchanged. Returns 0 or
// an error code. init or init_metrics must have run first, because units_per_em is used as a
// divisor.
int32_t GlyphScaler::fit(GlyphOutline* in, GlyphOutline* out, const StemHints* hints) {
    GlyphOutline* dst = out ? out : in;
    if (dst != in) {
        dst->clear();
        dst->contours = in->contours;
        std::copy(in->contour_elements, in->contour_elements + GlyphOutline::kMaxContours, dst->contour_elements);
        dst->advance = in->advance;
        dst->units_per_em = in->units_per_em;
        // Room is reserved up front, so running out of memory is reported here before any element
        // is copied.
        if (!dst->elements.reserve(in->elements.count())) return kFitNoMemory;
        for (int32_t i = 0; i < in->elements.count(); ++i) dst->elements.push(in->elements[i]);
        dst->total = in->total;
    }
    const int32_t n_elem = dst->elements.count();
    GlyphElement* el = dst->elements.data();
    const int32_t size[2] = {pixel_h, pixel_w};
    // Without hints all three point pairs of each element are scaled, whether or not its kind uses
    // them, and the division truncates toward zero instead of rounding as fit_muldiv does.
    if (!hints) {
        for (int32_t i = 0; i < n_elem; ++i)
            for (int k = 0; k < 6; k += 2) {
                el[i].pt[k] = int32_t(int64_t(el[i].pt[k]) * pixel_w / units_per_em);
                el[i].pt[k + 1] = int32_t(int64_t(el[i].pt[k + 1]) * pixel_h / units_per_em);
            }
        return 0;
    }
    // Coordinates this far out belong to no glyph: the fitting's sums of a few scaled
    // values then always stay inside 32 bits. Such an outline is refused (the caller
    // draws nothing) rather than fitted with wrapped arithmetic.
    {
        // The em box counts towards the extent because its edges are scaled like stems. The limit
        // also covers ascent * 64 and the stem end positions, which are computed in 32 bits
        // further down.
        int64_t extent = int64_t(std::abs(int64_t(ascent)) + units_per_em) * 64;
        for (int32_t i = 0; i < n_elem; ++i)
            for (int k = 0; k < 6; ++k) extent = std::max<int64_t>(extent, std::abs(int64_t(el[i].pt[k])));
        const int32_t nst = std::min(hints->h_count + hints->v_count, int32_t(StemHints::kMaxStems));
        for (int32_t i = 0; i < nst; ++i)
            extent = std::max({extent, std::abs(int64_t(hints->stems[i].pos)),
                               std::abs(int64_t(hints->stems[i].pos) + hints->stems[i].width)});
        const int64_t pixels = std::max<int64_t>({std::abs(int64_t(pixel_w)), std::abs(int64_t(pixel_h)), 1});
        constexpr int64_t kMaxFitted = int64_t(1) << 27;   // 26.6 pixels: two million pixels
        // Three separate bounds: the font-unit extent, the pixel size, and the product of the two
        // after scaling. An extent of 64000 with 1000 units per em at 100 pixels gives 64 * 100 =
        // 6400, far below 1 << 27.
        if (extent > kMaxFitted || pixels * 64 > kMaxFitted || extent / units_per_em * pixels > kMaxFitted)
            return kFitBadData;
    }
    // Has to come before the edges are fitted, since pos_grid, width_grid and class_width may be
    // stale after a change of size or parameters.
    prepare_class(hints->class_selector);
    try {
        // Edges per axis, sorted by low edge (then high edge).
        std::vector<Edge> edges[2];
        const int32_t nstems = std::min(hints->h_count + hints->v_count, int32_t(StemHints::kMaxStems));
        for (int32_t i = 0; i < nstems; ++i) {
            // The hint list holds the horizontal stems first, then the vertical ones. The index i
            // is kept as the stem number because it is also the stem's bit in the active mask.
            const int a = i < hints->h_count ? 0 : 1;
            const StemHint& st = hints->stems[i];
            // A negative width marks a hint with one edge, at pos; a width of zero still makes a
            // stem with two edges.
            Edge e{i, st.pos, st.pos, true, 0, 0};
            if (st.width >= 0) e = Edge{i, st.pos, st.pos + st.width, false, 0, 0};
            edges[a].push_back(e);
        }
        // The ascent is rounded to a whole pixel and the bottom placed exactly pixel_h pixels
        // below it, so the fitted em box keeps its full height. With ascent 880, 1000 units per em
        // and pixel_h 20, the scaled ascent 1126 becomes top 1152 (18 pixels) and the bottom -128
        // (-2 pixels).
        const int32_t top = (fit_muldiv(ascent * 64, pixel_h, units_per_em) + 32) & -64;
        edges[0].push_back(Edge{-1, (ascent - units_per_em) * 64, ascent * 64, false, top - pixel_h * 64, top});
        edges[1].push_back(Edge{-1, 0, units_per_em * 64, false, 0, pixel_w * 64});
        for (auto& list : edges)
            std::stable_sort(list.begin(), list.end(),
                             [](const Edge& p, const Edge& q) { return p.lo != q.lo ? p.lo < q.lo : p.hi < q.hi; });

        // On-curve points, contour by contour, with the hint mask in force at each.
        std::vector<Point> pts(size_t(std::max(n_elem, 0)));
        // first[c] is the index of contour c's first element, with one extra entry marking the
        // end. Counts may add up to more than n_elem, so each later use also cuts the end to
        // n_elem.
        std::vector<int32_t> first(size_t(dst->contours) + 1, 0);
        {
            int32_t e = 0;
            for (int32_t c = 0; c < dst->contours; ++c) {
                first[size_t(c)] = e;
                e += dst->contour_elements[c];
            }
            first[size_t(dst->contours)] = std::min(e, n_elem);
        }
        const int32_t nev = hints->events.count();
        // With no mask events every stem is active throughout; otherwise none is until the first
        // event is reached.
        uint64_t active = nev ? 0 : ~uint64_t(0);
        int32_t next_ev = 0;
        for (int32_t c = 0; c < dst->contours; ++c) {
            const int32_t b = first[size_t(c)], end = std::min(first[size_t(c) + 1], n_elem);
            for (int32_t k = b; k < end; ++k) {
                // Applies every event at or before this element, so the last one reached wins. The
                // cursor never moves back, which requires events in contour and element order.
                while (next_ev < nev) {
                    const HintMaskEvent& ev = hints->events[next_ev];
                    if (ev.contour > c || (ev.contour == c && ev.element > k - b)) break;
                    active = 0;
                    // Each event replaces the whole mask. Bits run from the high end of each byte:
                    // stem 10 is bit 0x20 of mask[1].
                    for (int i = 0; i < 64; ++i)
                        if (ev.mask[i >> 3] & (0x80 >> (i & 7))) active |= uint64_t(1) << i;
                    ++next_ev;
                }
                Point& p = pts[size_t(k)];
                p.u[0] = el[k].pt[1];
                p.u[1] = el[k].pt[0];
                p.s[0] = fit_muldiv(p.u[0], size[0], units_per_em);
                p.s[1] = fit_muldiv(p.u[1], size[1], units_per_em);
                // The fitted position starts as the scaled one, which stands if the point finds
                // neither an edge nor a bracket.
                p.f[0] = p.s[0];
                p.f[1] = p.s[1];
                p.link[0] = p.link[1] = -1;
                p.side[0] = p.side[1] = 0;
                p.active = active;
            }
            // Directions in and out, skipping coincident neighbours.
            const int32_t n = end - b;
            // A second pass, because the outgoing direction needs the coordinates of points
            // further on. Directions run between end points, so a curve counts as its chord.
            // Adding n before the modulo keeps the wrapped index from going negative, and a
            // contour whose points all coincide gets direction 0.
            for (int32_t k = 0; k < n; ++k) {
                Point& p = pts[size_t(b + k)];
                int32_t dx = 0, dy = 0;
                for (int32_t j = 1; j < n && dx == 0 && dy == 0; ++j) {
                    const Point& q = pts[size_t(b + (k - j + n) % n)];
                    dx = p.u[1] - q.u[1];
                    dy = p.u[0] - q.u[0];
                }
                p.din[0] = dir_component(dy, dx);
                p.din[1] = dir_component(dx, dy);
                dx = dy = 0;
                for (int32_t j = 1; j < n && dx == 0 && dy == 0; ++j) {
                    const Point& q = pts[size_t(b + (k + j) % n)];
                    dx = q.u[1] - p.u[1];
                    dy = q.u[0] - p.u[0];
                }
                p.dout[0] = dir_component(dy, dx);
                p.dout[1] = dir_component(dx, dy);
            }
        }

        // Linking: a point on (or within the tolerance of) an active edge follows it.
        // Where a low and a high edge meet, travel along the other axis decides: forward
        // travel sits on a low edge, backward travel on a high edge.
        for (int a = 0; a < 2; ++a) {
            const int o = 1 - a;
            for (int32_t k = 0; k < n_elem; ++k) {
                Point& p = pts[size_t(k)];
                const int32_t v = p.u[a];
                // Ranges from -2 to 2; opposite directions in and out cancel to 0, and neither
                // side is then preferred.
                const int dir = p.din[o] + p.dout[o];
                int32_t best = -1, best_side = 0, best_dist = INT32_MAX, best_score = -1;
                for (size_t i = 0; i < edges[a].size(); ++i) {
                    const Edge& e = edges[a][i];
                    // The em box has stem -1 and is never masked out; the test also keeps -1 from
                    // being used as a shift count.
                    if (e.stem >= 0 && !(p.active >> e.stem & 1)) continue;
                    for (int side = 0; side < 2; ++side) {
                        if (side == 1 && e.single) continue;
                        const int32_t ev = side ? e.hi : e.lo;
                        const int32_t dist = std::abs(ev - v);
                        if (dist > link_tolerance) continue;
                        const int score = (dir > 0 && side == 0) || (dir < 0 && side == 1) ? 1 : 0;
                        // The nearest edge wins, and direction only breaks exact ties. For stems
                        // 0..50 and 50..100, a point at 50 travelling forward takes the low edge
                        // of the second, and one travelling backward the high edge of the first. A
                        // remaining tie stays with the edge found first in sorted order.
                        if (dist < best_dist || (dist == best_dist && score > best_score)) {
                            best = int32_t(i), best_side = side, best_dist = dist, best_score = score;
                        }
                    }
                }
                if (best < 0) continue;
                // The edge is stored by its position in the sorted list, so the list must not be
                // reordered from here on.
                p.link[a] = best;
                p.side[a] = uint8_t(best_side);
                (best_side ? edges[a][size_t(best)].linked_hi : edges[a][size_t(best)].linked_lo) = true;
            }
        }

        // Set for an axis when its stems touch, overlap or share an edge, before or, in some
        // cases, after fitting. Position alone then no longer tells which edges enclose a point,
        // and the point pass below searches along the contour instead.
        bool complex[2] = {false, false};
        for (int a = 0; a < 2; ++a) {
            const FitGrid& pg = pos_grid[a];
            const FitGrid& wg = width_grid[a];
            auto sc = [&](int32_t v) { return fit_muldiv(v, size[a], units_per_em); };
            std::vector<Edge>& list = edges[a];
            for (Edge& e : list) {
                // The em box already has its fitted edges.
                if (e.stem < 0) continue;
                if (e.single) {
                    e.flo = e.fhi = pg.snap(sc(e.lo));
                } else if (e.linked_lo && e.linked_hi) {
                    // Both sides carry points, so the width is fitted first and the stem then
                    // placed as a unit.
                    const int32_t sw = sc(fit_clamp32(int64_t(e.hi) - e.lo));
                    // A stem within half a width step of its class's raw width takes the shared
                    // class width, so that near-equal stems come out equal. With raw width 70,
                    // class width 64 and half 32, a stem of 75 becomes 64.
                    int32_t w = std::abs(int64_t(sw) - class_width_raw[a]) <= wg.half ? class_width[a] : wg.snap(sw);
                    // At least one step wide, so a thin stem cannot collapse to nothing.
                    if (w < wg.step) w = wg.step;
                    const int64_t centre = (int64_t(sc(e.lo)) + sc(e.hi)) / 2;
                    // Rounds the low edge of a stem centred on the scaled centre to the position
                    // grid. For scaled edges 100 and 170, w 64 and step 64: (135 + 32 - 32) & -64
                    // = 128, and the high edge is 192.
                    e.flo = fit_clamp32((centre + pg.half - w / 2) & int64_t(pg.mask));
                    e.fhi = fit_clamp32(int64_t(e.flo) + w);
                } else {
                    // With at most one side in use the width does not matter, so each edge snaps
                    // by itself.
                    e.flo = pg.snap(sc(e.lo));
                    e.fhi = pg.snap(sc(e.hi));
                }
            }
            // Relations between the stems of this axis (the em box takes no part).
            std::vector<size_t> idx;
            for (size_t i = 0; i < list.size(); ++i)
                if (list[i].stem >= 0) idx.push_back(i);
            // Both are indexed by position in the sorted list: partner holds the last stem found
            // to overlap this one, partners how many did.
            std::vector<int32_t> partner(list.size(), -1), partners(list.size(), 0);
            for (size_t x = 0; x < idx.size(); ++x) {
                const Edge& I = list[idx[x]];
                for (size_t y = x + 1; y < idx.size(); ++y) {
                    const Edge& J = list[idx[y]];
                    if (!I.single && !J.single) {
                        // Sorting guarantees I.lo <= J.lo here. Touching stems (5) make the axis
                        // complex, but only those sharing some length (below 5) count as partners.
                        const int rel = relation(I.lo, I.hi, J.lo, J.hi);
                        if (rel < 6) complex[a] = true;
                        if (rel < 5) {
                            ++partners[idx[x]], ++partners[idx[y]];
                            partner[idx[x]] = int32_t(idx[y]);
                            partner[idx[y]] = int32_t(idx[x]);
                        }
                    } else if (J.single && J.lo <= I.hi) {
                        complex[a] = true;
                    }
                }
                // Checking the next stem is enough, since equal low edges are neighbours after
                // sorting.
                if (I.single && x + 1 < idx.size() && I.lo == list[idx[x + 1]].lo) complex[a] = true;
            }
            bool any_partner = false;
            for (size_t i = 0; i < list.size(); ++i) {
                // Keeps only pairs that overlap each other and nothing else. If A overlaps both B
                // and C, A has two partners and all three lose their pairing. The counts are left
                // unchanged, so the order of this loop does not matter.
                if (partners[i] > 1) partner[i] = -1;
                if (partner[i] >= 0 && partners[size_t(partner[i])] > 1) partner[i] = -1;
                if (partner[i] >= 0) any_partner = true;
            }
            // A surviving pair has already made the axis complex, so this check is needed only
            // without one: it catches stems that were apart in the font but meet once fitted.
            if (!any_partner) {
                for (size_t x = 0; x < idx.size(); ++x)
                    for (size_t y = x + 1; y < idx.size(); ++y)
                        if (list[idx[x]].fhi >= list[idx[y]].flo) complex[a] = true;
            }
            for (size_t x = 0; x < idx.size(); ++x) {
                const size_t i = idx[x];
                // Handles each pair once, from its lower list position.
                if (partner[i] < 0 || size_t(partner[i]) < i) continue;
                Edge& I = list[i];
                Edge& J = list[size_t(partner[i])];
                // Compares how the two stems lie in font units with how they lie after fitting. If
                // rounding changed the arrangement, one stem is moved whole, keeping its fitted
                // width.
                const int before = relation(I.lo, I.hi, J.lo, J.hi);
                const int after = relation(I.flo, I.fhi, J.flo, J.fhi);
                if (before == after) continue;
                const int32_t iw = I.fhi - I.flo, jw = J.fhi - J.flo;
                auto j_start_at = [&](int32_t v) { J.flo = v; J.fhi = v + jw; };
                auto j_end_at = [&](int32_t v) { J.fhi = v; J.flo = v - jw; };
                auto i_start_at = [&](int32_t v) { I.flo = v; I.fhi = v + iw; };
                auto i_end_at = [&](int32_t v) { I.fhi = v; I.flo = v - iw; };
                if ((before == 1 && (after == 2 || after == 3 || after == -4 || after == -5)) ||
                    (before == 2 && (after == -4 || after == -5))) {
                    j_start_at(I.flo);
                } else if ((before == 2 && (after == 4 || after == 5)) ||
                           (before == 3 && (after == 1 || after == 2 || after == 4 || after == 5))) {
                    j_end_at(I.fhi);
                } else if (before == -1 && (after == 4 || after == 5 || after == -2 || after == -3)) {
                    i_start_at(J.flo);
                } else if (before == 4 && (after == 5 || after == 6)) {
                    const int32_t o2 = 2 * (I.hi - J.lo);
                    const int target = (o2 < I.hi - I.lo && o2 < J.hi - J.lo) ? 5 : o2 < I.hi - I.lo ? 3 : 1;
                    if (after != target) {
                        // The stem that covers less of its own scaled position has already strayed
                        // more, so that one moves; on a tie J moves.
                        const bool move_i = overlap(I.flo, I.fhi, sc(I.lo), sc(I.hi)) <
                                            overlap(J.flo, J.fhi, sc(J.lo), sc(J.hi));
                        if (target == 5) move_i ? i_end_at(J.flo) : j_start_at(I.fhi);
                        else if (target == 3) move_i ? i_end_at(J.fhi) : j_end_at(I.fhi);
                        else move_i ? i_start_at(J.flo) : j_start_at(I.flo);
                    }
                }
            }
        }

        // Every point: on an edge it takes the edge; otherwise it follows its brackets.
        for (int a = 0; a < 2; ++a) {
            const std::vector<Edge>& list = edges[a];
            for (int32_t c = 0; c < dst->contours; ++c) {
                const int32_t b = first[size_t(c)], end = std::min(first[size_t(c) + 1], n_elem), n = end - b;
                // All linked points of the contour are settled first, because the next loop reads
                // their fitted values as brackets for the others.
                for (int32_t k = b; k < end; ++k) {
                    Point& p = pts[size_t(k)];
                    if (p.link[a] >= 0) {
                        const Edge& e = list[size_t(p.link[a])];
                        p.f[a] = p.side[a] ? e.fhi : e.flo;
                    }
                }
                for (int32_t k = b; k < end; ++k) {
                    Point& p = pts[size_t(k)];
                    if (p.link[a] >= 0) continue;
                    const int32_t v = p.u[a];
                    bool hb = false, ha = false;
                    int32_t ub = 0, fb = 0, ua = 0, fa = 0;
                    if (!complex[a]) {
                        // Finds the closest active edges at or below and at or above the point in
                        // font units. The em box takes part, so points beyond the stems still have
                        // something to follow.
                        for (const Edge& e : list) {
                            if (e.stem >= 0 && !(p.active >> e.stem & 1)) continue;
                            const int32_t us[2] = {e.lo, e.hi}, fs[2] = {e.flo, e.fhi};
                            for (int s = 0; s < 2; ++s) {
                                if (us[s] <= v && (!hb || us[s] > ub)) hb = true, ub = us[s], fb = fs[s];
                                if (us[s] >= v && (!ha || us[s] < ua)) ha = true, ua = us[s], fa = fs[s];
                            }
                        }
                    } else {
                        // Searches backward, then forward, around the contour for the nearest
                        // linked points, wrapping at its ends. If a single point is linked, both
                        // searches find it and the equal brackets lead to a plain shift below.
                        for (int32_t j = 1; j < n && !hb; ++j) {
                            const Point& q = pts[size_t(b + (k - b - j + n) % n)];
                            if (q.link[a] >= 0) hb = true, ub = q.u[a], fb = q.f[a];
                        }
                        for (int32_t j = 1; j < n && !ha; ++j) {
                            const Point& q = pts[size_t(b + (k - b + j) % n)];
                            if (q.link[a] >= 0) ha = true, ua = q.u[a], fa = q.f[a];
                        }
                        // Contour order says nothing about position, so the brackets are put in
                        // ascending order before the range test.
                        if (hb && ha && ub > ua) std::swap(ub, ua), std::swap(fb, fa);
                        if (hb && ha && (v < ub || v > ua)) {
                            // Outside both: keep the distance from the nearer one.
                            if (v < ub) { ha = false; } else { ub = ua; fb = fa; ha = false; }
                        }
                    }
                    auto sc = [&](int32_t x) { return fit_muldiv(x, size[a], units_per_em); };
                    // Interpolates between the brackets: with 6400 fitted to 128 and 12800 to 256,
                    // a point at 9600 lands on 128 + 64 = 192. Equal brackets would divide by
                    // zero, so they take the next branch, which keeps the scaled distance from one
                    // bracket.
                    if (hb && ha && ua != ub) p.f[a] = fb + fit_muldiv(v - ub, fa - fb, ua - ub);
                    else if (hb) p.f[a] = fb + sc(v) - sc(ub);
                    else if (ha) p.f[a] = fa + sc(v) - sc(ua);
                }
            }
        }

        // Write back: end points fitted; control points keep their scaled offsets from the
        // fitted end point they belong to, collapsing when shorter than a quarter pixel.
        const bool keep_short = pixel_w > 128 || pixel_h > 128;
        for (int32_t c = 0; c < dst->contours; ++c) {
            const int32_t b = first[size_t(c)], end = std::min(first[size_t(c) + 1], n_elem);
            // The line closing a contour ends on its start point, whatever mask was in force.
            if (end - 1 > b && pts[size_t(end - 1)].u[0] == pts[size_t(b)].u[0] &&
                pts[size_t(end - 1)].u[1] == pts[size_t(b)].u[1]) {
                // Start and end may have been linked to different edges under different masks;
                // copying the start's position keeps the contour closed.
                pts[size_t(end - 1)].f[0] = pts[size_t(b)].f[0];
                pts[size_t(end - 1)].f[1] = pts[size_t(b)].f[1];
            }
            for (int32_t k = end - 1; k >= b; --k) {
                GlyphElement& e = el[k];
                const Point& p = pts[size_t(k)];
                if (e.kind == kElemCubic || e.kind == kElemQuad) {
                    // The first element of a contour has no predecessor and uses itself.
                    const Point& prev = pts[size_t(k > b ? k - 1 : k)];
                    const int ncontrol = e.kind == kElemCubic ? 2 : 1;
                    for (int j = 0; j < ncontrol; ++j) {
                        // The first control hangs on the start point, the last on the end point.
                        const Point& anchor = (j == 0 && ncontrol == 2) ? prev : p;
                        // off is x first, while s and f are y first, hence the crossed indices.
                        // The offset is measured from the scaled anchor and then added to the
                        // fitted one, so a control moves by the same amount as its end point.
                        int32_t off[2] = {fit_muldiv(e.pt[2 + 2 * j], size[1], units_per_em) - anchor.s[1],
                                          fit_muldiv(e.pt[3 + 2 * j], size[0], units_per_em) - anchor.s[0]};
                        // 256 is 16 squared, a quarter of a pixel in 26.6 units. An offset of (10,
                        // 12) gives 244 and collapses onto the anchor; (12, 12) gives 288 and
                        // stays.
                        if (!keep_short && int64_t(off[0]) * off[0] + int64_t(off[1]) * off[1] <= 256)
                            off[0] = off[1] = 0;
                        e.pt[2 + 2 * j] = anchor.f[1] + off[0] + out_offset;
                        e.pt[3 + 2 * j] = anchor.f[0] + off[1] + out_offset;
                    }
                }
                e.pt[0] = p.f[1] + out_offset;
                e.pt[1] = p.f[0] + out_offset;
            }
        }
    } catch (const std::bad_alloc&) {
        // The vectors are all built before write-back starts, so on this path the destination
        // still holds unscaled font units.
        return kFitNoMemory;
    }
    return 0;
}
