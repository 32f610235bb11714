#include "support/legibility.h"
#include "support/test_paths.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>

#include "base/text.h"
#include "ui2d/txt.h"
#include "ui2d/fonts/fit_cache.h"
#include "ui2d/fonts/fit_font.h"
#include "ui2d/text_art.h"

namespace {

std::string g_font_root = test_binary_dir() + "/rom/fit";

// ---- what the line should look like -----------------------------------------------------

// One glyph's expected coverage at its place, relative to the line's pen start.
struct Expected {
    uint32_t code;
    int x, y, w, h;             // box in pixels (scaled size)
    std::vector<float> cover;   // w x h, 0..1, top row first
};

// Returns the cached font for a file, loading it on first use. A failed load is cached as null and
// not tried again for the same folder. The folder is part of the key, so changing the root cannot
// hand back a font from the old one. The cache owns the pointer.
FitFont* font_for_file(int file) {
    static std::map<std::pair<std::string, int>, std::unique_ptr<FitFont, void (*)(FitFont*)>> fonts;
    const auto key = std::make_pair(g_font_root, file);
    auto it = fonts.find(key);
    if (it != fonts.end()) return it->second.get();
    FitFont* f = nullptr;
    const char* name = fit_font_name(file);
    std::ifstream in(g_font_root + "/" + (name ? name : "") + ".fit", std::ios::binary);
    if (name && in) {
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        f = fit_font_create();
        if (f && !fit_font_load_image(f, file, bytes.data(), bytes.size())) {
            fit_font_destroy(f);
            delete f;
            f = nullptr;
        }
    }
    auto del = [](FitFont* p) {
        if (!p) return;
        fit_font_destroy(p);
        delete p;
    };
    fonts.emplace(key, std::unique_ptr<FitFont, void (*)(FitFont*)>(f, del));
    return f;
}

// Turns 0..255 coverage into 0..1 at the new size. An unchanged size is copied exactly, so
// unscaled text is not blurred.
std::vector<float> resample(const std::vector<uint8_t>& a, int w, int h, int nw, int nh) {
    std::vector<float> out(size_t(nw) * size_t(nh), 0.f);
    if (nw == w && nh == h) {
        for (size_t i = 0; i < out.size(); ++i) out[i] = float(a[i]) / 255.f;
        return out;
    }
    // Bilinear, sampling texel centres as the scaled quad does.
    auto tex = [&](int x, int y) {
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
        return float(a[size_t(y) * size_t(w) + size_t(x)]) / 255.f;
    };
    for (int y = 0; y < nh; ++y)
        for (int x = 0; x < nw; ++x) {
            // Maps the centre of a target pixel into source texels. From 8 to 4 pixels, x = 0
            // gives 0.5, halfway between texels 0 and 1. From 8 to 16 it gives -0.25, and the
            // clamp in tex repeats the border texel.
            const float sx = (float(x) + 0.5f) * float(w) / float(nw) - 0.5f;
            const float sy = (float(y) + 0.5f) * float(h) / float(nh) - 0.5f;
            const int x0 = int(std::floor(sx)), y0 = int(std::floor(sy));
            const float fx = sx - float(x0), fy = sy - float(y0);
            out[size_t(y) * size_t(nw) + size_t(x)] =
                (tex(x0, y0) * (1 - fx) + tex(x0 + 1, y0) * fx) * (1 - fy) +
                (tex(x0, y0 + 1) * (1 - fx) + tex(x0 + 1, y0 + 1) * fx) * fy;
        }
    return out;
}

// The ASCII space and the ideographic space. They move the pen but draw nothing, so a font without
// a glyph for them is accepted.
bool is_blank(uint32_t c) { return c == ' ' || c == 0x3000; }

// Lays the line out as the text printer does; false (with the reason) when a character
// has no glyph in the font.
bool lay_out(const char* text, const TextLook& look, std::vector<Expected>* out, std::string* why) {
    // Decodes first, then takes one of three ways by font number: 19 and 20 are bitmap fonts, 0 to
    // 3 are sheet fonts, the rest are outline fonts. In each, cx keeps its fraction and just the
    // drawing position is made whole, so rounding errors do not add up along the line.
    std::vector<uint32_t> codes;
    for (const char* p = text; p && *p;) {
        uint32_t c = 0;
        const int used = enc_decode_char(&c, p, ENC_UCS2, ENC_UTF8);
        // Stopping here also guards the loop, which would not advance on a count of 0.
        if (used <= 0) {
            *why = "the text is not UTF-8";
            return false;
        }
        p += used;
        codes.push_back(c);
    }
    float cx = 0;
    auto no_glyph = [&](uint32_t c) {
        char b[64];
        std::snprintf(b, sizeof b, "no glyph for U+%04X in font %d", unsigned(c), look.font);
        *why = b;
        return false;
    };
    // Bitmap glyphs are placed without size or scale, and coverage is simply on or off. Text made
    // of spaces alone still returns true here; the caller reports it when it finds no ink box.
    if (look.font == 19 || look.font == 20) {
        const TxtBitmapFont* bf = txt_bitmap_font(look.font);
        if (!bf) {
            *why = "no bitmap font " + std::to_string(look.font);
            return false;
        }
        for (uint32_t c : codes) {
            TxtBitmapGlyph g;
            if (!is_blank(c)) {
                if (!txt_bitmap_glyph(bf, c, &g)) return no_glyph(c);
                // The pen is cut, not rounded, in this branch: 10.7 draws at 10, where the other
                // two branches draw at 11.
                Expected e{c, int(std::trunc(cx)) + g.left, g.top, g.w, g.h, {}};
                e.cover.resize(g.bits.size());
                for (size_t i = 0; i < g.bits.size(); ++i) e.cover[i] = g.bits[i] ? 1.f : 0.f;
                out->push_back(std::move(e));
            }
            cx += float(txt_bitmap_cell_width(bf)) + look.spacing;
        }
        return true;
    }
    if (look.font >= 0 && look.font <= 3) {  // sheet fonts: the cell drawn at the pen, scaled
        FitFont* src = font_for_file(txt_cell_font_file(look.font));
        TxtSheetArt sheet;
        if (!src || !txt_sheet_art(look.font, src, &sheet)) {
            *why = "no outline font for sheet font " + std::to_string(look.font);
            return false;
        }
        for (uint32_t c : codes) {
            const float px = std::trunc(cx + 0.5f);
            TxtCellGlyph g;
            if (!is_blank(c)) {
                if (!txt_cut_glyph(src, look.font, c, &g)) return no_glyph(c);
                // Clipped to the cell, as the sheet holds it.
                const int l = std::max(0, g.left), t = std::max(0, g.top);
                // For a glyph with left = -2 and w = 10 in a wide enough cell, l is 0 and r is 8.
                // The copy below then starts at source column 2, dropping the two columns outside
                // the cell.
                const int r = std::min(sheet.cell_w, g.left + g.w), b = std::min(sheet.cell_h, g.top + g.h);
                std::vector<uint8_t> clip(size_t(std::max(0, r - l)) * size_t(std::max(0, b - t)));
                for (int y = t; y < b; ++y)
                    for (int x = l; x < r; ++x)
                        clip[size_t(y - t) * size_t(r - l) + size_t(x - l)] =
                            g.alpha[size_t(y - g.top) * size_t(g.w) + size_t(x - g.left)];
                if (!clip.empty()) {
                    Expected e;
                    e.code = c;
                    // Offsets are truncated and sizes rounded. At scale 1.5 an offset of 3 becomes
                    // 4 and a width of 7 becomes 11. Sizes stay at least 1 so that a thin glyph
                    // does not vanish.
                    e.x = int(px + std::trunc(float(l) * look.scale_x));
                    e.y = int(std::trunc(float(t) * look.scale_y));
                    e.w = std::max(1, int(std::lround(float(r - l) * look.scale_x)));
                    e.h = std::max(1, int(std::lround(float(b - t) * look.scale_y)));
                    e.cover = resample(clip, r - l, b - t, e.w, e.h);
                    out->push_back(std::move(e));
                }
            }
            cx += float(sheet.cell_w) * look.scale_x + look.spacing;
        }
        // The comma expression sets the reason and then yields false.
        return !out->empty() || (*why = "the text has no visible glyph", false);
    }
    const int file = txt_font_file(look.font);
    FitFont* f = file >= 0 ? font_for_file(file) : nullptr;
    if (!f) {
        *why = "font " + std::to_string(look.font) + " has no outline file under " + g_font_root;
        return false;
    }
    // The font object comes from the shared cache, so size, style and smoothing are set again for
    // each line. The size is limited to 1..512 and loses its fraction: 18.9 becomes 18.
    f->cell_w = f->cell_h = int16_t(std::clamp(look.size, 1.f, 512.f));
    f->style = f->weight = 0;
    f->smoothing = 1;
    for (uint32_t c : codes) {
        FitCoverage cov;
        const bool has = fit_glyph_coverage(f, c, &cov);
        if (!has && !is_blank(c)) return no_glyph(c);
        const float px = std::trunc(cx + 0.5f);  // the printer snaps the pen to whole pixels
        if (has && !is_blank(c)) {
            // A glyph whose coverage is zero throughout is left out of the list, but the pen still
            // moves past it.
            bool inked = false;
            for (uint8_t a : cov.alpha) inked = inked || a;
            if (inked) {
                Expected e;
                e.code = c;
                e.x = int(px) + cov.left;
                e.y = cov.top;
                e.w = std::max(1, int(std::lround(float(cov.w) * look.scale_x)));
                e.h = std::max(1, int(std::lround(float(cov.h) * look.scale_y)));
                e.cover = resample(cov.alpha, cov.w, cov.h, e.w, e.h);
                out->push_back(std::move(e));
            }
        }
        // A blank without a glyph advances by the cell width. Spacing is added after scaling and
        // is not scaled itself.
        cx += look.scale_x * float(has ? cov.advance : f->cell_w) + look.spacing;
    }
    if (out->empty()) {
        *why = "the text has no visible glyph";
        return false;
    }
    return true;
}

// ---- the picture's ink -------------------------------------------------------------------

// Distance of each region pixel from the region's background colour (its most frequent
// colour, returned in *bg as 0xRRGGBB), 0..1.
int colour_distance(int r, int g, int b, uint32_t c) {
    // The largest difference in a single channel, 0 to 255. Between (20, 20, 20) and 0x1E1428 the
    // differences are 10, 0 and 20, so the result is 20.
    return std::max({std::abs(r - int(c >> 16 & 0xFF)), std::abs(g - int(c >> 8 & 0xFF)), std::abs(b - int(c & 0xFF))});
}

// Finds the background by counting colours at 5 bits per channel, so that slightly uneven pixels
// fall into the same bin. The commonest bin wins, and on a tie the lowest key. The region
// therefore has to show more background than any other colour.
std::vector<float> ink_of(const Picture& pic, const TextRegion& r, uint32_t* bg_out) {
    std::map<uint32_t, int> counts;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) {
            const uint8_t* p = pic.at(x, y);
            ++counts[uint32_t(p[0] >> 3) << 10 | uint32_t(p[1] >> 3) << 5 | uint32_t(p[2] >> 3)];
        }
    uint32_t bg = 0;
    int best = -1;
    for (const auto& [k, n] : counts)
        if (n > best) best = n, bg = k;
    // The centre of the winning bin stands for the background: 200 >> 3 is 25, which gives 204.
    // Members of that bin are at most 4 away in each channel, so the cutoff of 6 below turns them
    // into zero ink.
    const int br = int(bg >> 10 & 31) * 8 + 4, bgc = int(bg >> 5 & 31) * 8 + 4, bb = int(bg & 31) * 8 + 4;
    *bg_out = uint32_t(br) << 16 | uint32_t(bgc) << 8 | uint32_t(bb);
    std::vector<float> ink(size_t(r.w) * size_t(r.h));
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x) {
            const uint8_t* p = pic.at(r.x + x, r.y + y);
            const int d = std::max({std::abs(p[0] - br), std::abs(p[1] - bgc), std::abs(p[2] - bb)});
            ink[size_t(y) * size_t(r.w) + size_t(x)] = d <= 6 ? 0.f : float(d) / 255.f;
        }
    return ink;
}

// Normalised cross-correlation of the expected pixels `e` (with their sums) against the ink
// over the window at (ox, oy) of size w x h.
struct Sparse {
    // Lists just the pixels above zero. The zeros still count through w and h in the means, and
    // leaving them out of the product sum changes nothing.
    std::vector<int> x, y;
    std::vector<float> v;
    double sum = 0, sum2 = 0;
    int w = 0, h = 0;
};

// Returns -1 to 1, where 1 is a perfect match. The result does not depend on the ink's overall
// strength, so faint text can match as well as bright text. The window must lie inside the ink;
// the callers check that.
double ncc(const Sparse& e, const std::vector<float>& ink, int iw, int ox, int oy, const std::vector<double>& s1,
           const std::vector<double>& s2) {
    auto box = [&](const std::vector<double>& s) {
        // Sums a rectangle from four table corners, so the cost does not grow with the window. The
        // tables carry an extra zero row and column, which makes a window at x = 0 or y = 0 need
        // no special case.
        const int x0 = ox, y0 = oy, x1 = ox + e.w, y1 = oy + e.h;
        const size_t W = size_t(iw) + 1;
        return s[size_t(y1) * W + size_t(x1)] - s[size_t(y0) * W + size_t(x1)] - s[size_t(y1) * W + size_t(x0)] +
               s[size_t(y0) * W + size_t(x0)];
    };
    const double n = double(e.w) * double(e.h);
    const double si = box(s1), sii = box(s2);
    double sei = 0;
    for (size_t k = 0; k < e.v.size(); ++k) sei += double(e.v[k]) * ink[size_t(oy + e.y[k]) * size_t(iw) + size_t(ox + e.x[k])];
    const double ve = e.sum2 - e.sum * e.sum / n, vi = sii - si * si / n;
    // A window or a glyph picture of one flat value has no variance. It counts as no match, which
    // also avoids dividing by zero.
    if (ve <= 1e-9 || vi <= 1e-9) return 0;
    return (sei - e.sum * si / n) / std::sqrt(ve * vi);
}

// Builds summed-area tables of the ink and of its square. The entry at row y + 1, column x + 1
// holds the sum over rows 0..y and columns 0..x: the running sum of this row plus the entry above.
void integrals(const std::vector<float>& ink, int w, int h, std::vector<double>* s1, std::vector<double>* s2) {
    const size_t W = size_t(w) + 1;
    s1->assign(W * size_t(h + 1), 0);
    s2->assign(W * size_t(h + 1), 0);
    for (int y = 0; y < h; ++y) {
        double r1 = 0, r2 = 0;
        for (int x = 0; x < w; ++x) {
            const double v = ink[size_t(y) * size_t(w) + size_t(x)];
            r1 += v;
            r2 += v * v;
            (*s1)[size_t(y + 1) * W + size_t(x + 1)] = (*s1)[size_t(y) * W + size_t(x + 1)] + r1;
            (*s2)[size_t(y + 1) * W + size_t(x + 1)] = (*s2)[size_t(y) * W + size_t(x + 1)] + r2;
        }
    }
}

std::string hex(uint32_t c) {
    char b[32];
    if (c >= 0x20 && c < 0x7F) std::snprintf(b, sizeof b, "'%c'", char(c));
    else std::snprintf(b, sizeof b, "U+%04X", unsigned(c));
    return b;
}

}  // namespace

// Affects later calls; fonts already loaded from the old folder stay cached under that folder.
void legibility_font_root(const std::string& folder) { g_font_root = folder; }

Legibility legibility_check(const Picture& pic, const TextRegion& region_in, const char* text, const TextLook& look) {
    Legibility res;
    TextRegion r = region_in;
    // The width must be computed before r.x is clamped. With x = -5 and w = 20 the visible part is
    // 15 wide; clamping x to 0 first would give 20.
    r.w = std::min(r.x + r.w, pic.w) - std::max(r.x, 0);
    r.h = std::min(r.y + r.h, pic.h) - std::max(r.y, 0);
    r.x = std::max(r.x, 0);
    r.y = std::max(r.y, 0);
    if (r.w <= 0 || r.h <= 0) {
        res.why = "the region lies outside the picture";
        return res;
    }
    std::vector<Expected> glyphs;
    if (!lay_out(text, look, &glyphs, &res.why)) return res;

    // The whole line as one expected picture, as far as its ink reaches (a glyph's cell is
    // often wider than its ink, and the text that follows a checked line may sit there).
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -(1 << 30), y1 = -(1 << 30);
    // The box is half open: x1 and y1 lie one past the last pixel with ink.
    for (const Expected& e : glyphs)
        for (int y = 0; y < e.h; ++y)
            for (int x = 0; x < e.w; ++x)
                if (e.cover[size_t(y) * size_t(e.w) + size_t(x)] > 0) {
                    x0 = std::min(x0, e.x + x);
                    y0 = std::min(y0, e.y + y);
                    x1 = std::max(x1, e.x + x + 1);
                    y1 = std::max(y1, e.y + y + 1);
                }
    if (x1 <= x0) {
        res.why = "the text has no visible glyph";
        return res;
    }
    int lw = x1 - x0, lh = y1 - y0;
    // Past this check the line fits the region at one position or more, which the search below
    // relies on.
    if (lw > r.w || lh > r.h) {
        res.why = "the region (" + std::to_string(r.w) + " x " + std::to_string(r.h) +
                  ") is smaller than the line (" + std::to_string(lw) + " x " + std::to_string(lh) + ")";
        return res;
    }
    std::vector<float> line(size_t(lw) * size_t(lh), 0.f);
    uint32_t bg = 0;
    for (const Expected& e : glyphs)
        for (int y = 0; y < e.h; ++y)
            for (int x = 0; x < e.w; ++x) {
                const float v = e.cover[size_t(y) * size_t(e.w) + size_t(x)];
                if (v <= 0) continue;  // (blank cell parts may lie outside the ink box)
                float& d = line[size_t(e.y - y0 + y) * size_t(lw) + size_t(e.x - x0 + x)];
                // Where neighbouring glyphs overlap, their coverage adds up to at most 1.
                d = std::min(1.f, d + v);
            }
    const std::vector<float> ink = ink_of(pic, r, &bg);
    if (look.edge > 0) {
        // The edge's copies round the line, then the glyphs over them, each as far from the
        // background as its colour is (relative to the farther of the two).
        const int e = int(std::ceil(look.edge));
        const int ew = lw + 2 * e, eh = lh + 2 * e;
        auto at = [&](int x, int y) {
            return x < 0 || y < 0 || x >= lw || y >= lh ? 0.f : line[size_t(y) * size_t(lw) + size_t(x)];
        };
        // Each copy blends over the last, then the glyph over them; the ink is the blend's
        // distance from the background, relative to the farther of the two colours.
        const float top = float(std::max({colour_distance(int(bg >> 16 & 0xFF), int(bg >> 8 & 0xFF), int(bg & 0xFF), look.colour),
                                          colour_distance(int(bg >> 16 & 0xFF), int(bg >> 8 & 0xFF), int(bg & 0xFF), look.edge_colour), 1}));
        std::vector<float> edged(size_t(ew) * size_t(eh), 0.f);
        for (int y = 0; y < eh; ++y)
            for (int x = 0; x < ew; ++x) {
                const int lx = x - e, ly = y - e;
                // The share of background still showing after the four diagonal copies. Two copies
                // covering half each leave 0.5 * 0.5 = 0.25, so the edge colour makes up 0.75.
                float bare = 1;
                for (const int sx : {-e, e})
                    for (const int sy : {-e, e}) bare *= 1 - at(lx + sx, ly + sy);
                const float g = at(lx, ly);
                float d = 0;
                for (const int shift : {16, 8, 0}) {
                    const float b = float(bg >> shift & 0xFF), ec = float(look.edge_colour >> shift & 0xFF),
                                gc = float(look.colour >> shift & 0xFF);
                    const float under = b + (1 - bare) * (ec - b);
                    // Takes the channel that differs most from the background, to match how ink_of
                    // measures the picture.
                    d = std::max(d, std::abs(under + g * (gc - under) - b));
                }
                // top is at least 1, so two colours equal to the background do not divide by zero.
                edged[size_t(y) * size_t(ew) + size_t(x)] = d / top;
            }
        line = std::move(edged);
        // The origin moves with the border, so that e.x - x0 still finds a glyph inside the
        // widened picture.
        x0 -= e;
        y0 -= e;
        lw = ew;
        lh = eh;
        if (lw > r.w || lh > r.h) {
            res.why = "the region is smaller than the edged line";
            return res;
        }
    }
    auto sparse = [](const std::vector<float>& a, int w, int h) {
        Sparse s;
        s.w = w;
        s.h = h;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (const float v = a[size_t(y) * size_t(w) + size_t(x)]; v > 0) {
                    s.x.push_back(x);
                    s.y.push_back(y);
                    s.v.push_back(v);
                    s.sum += v;
                    s.sum2 += double(v) * v;
                }
        return s;
    };
    const Sparse whole = sparse(line, lw, lh);
    std::vector<double> s1, s2;
    integrals(ink, r.w, r.h, &s1, &s2);
    double best = -2;
    int bx = 0, by = 0;
    // Tries each position where the line fits. The start value of -2 is below any correlation, so
    // the first position is taken, and on a tie the upper, then the left one stays.
    for (int oy = 0; oy + lh <= r.h; ++oy)
        for (int ox = 0; ox + lw <= r.w; ++ox) {
            const double c = ncc(whole, ink, r.w, ox, oy, s1, s2);
            if (c > best) best = c, bx = ox, by = oy;
        }
    res.line_correlation = float(best);
    // Reports where the pen started, not where the ink starts. With the region at 100, the line
    // found at 7 and its ink beginning 2 right of the pen, x is 105.
    res.x = r.x + bx - x0;
    res.y = r.y + by - y0;

    // The ink's contrast: the brightest ink where the line was found.
    float contrast = 0;
    for (int y = 0; y < lh; ++y)
        for (int x = 0; x < lw; ++x) contrast = std::max(contrast, ink[size_t(by + y) * size_t(r.w) + size_t(bx + x)]);
    // 0.05 is just under 13 of 255 levels. Stopping here also keeps inked from dividing by a tiny
    // contrast.
    if (contrast <= 0.05f) {
        res.why = "no ink in the region";
        return res;
    }
    auto inked = [&](int x, int y) {  // region coordinates; 0 outside
        if (x < 0 || y < 0 || x >= r.w || y >= r.h) return 0.f;
        // Measured against the strongest ink in the line, so low-contrast text is held to the same
        // limits as bright text.
        return std::min(1.f, ink[size_t(y) * size_t(r.w) + size_t(x)] / contrast);
    };

    // Each glyph on its own: its ink box (and a pixel round it) against the line's expected
    // picture there (a neighbour's ink that reaches into the box is expected too), allowed a
    // pixel of drift either way.
    for (const Expected& e : glyphs) {
        GlyphMatch m;
        m.code = e.code;
        // Starts as an inverted box. If no pixel passes 0.05, gx1 stays -1 and the glyph is
        // skipped without an entry in the results.
        int gx0 = e.w, gy0 = e.h, gx1 = -1, gy1 = -1;
        for (int y = 0; y < e.h; ++y)
            for (int x = 0; x < e.w; ++x)
                if (e.cover[size_t(y) * size_t(e.w) + size_t(x)] > 0.05f) {
                    gx0 = std::min(gx0, x);
                    gy0 = std::min(gy0, y);
                    gx1 = std::max(gx1, x);
                    gy1 = std::max(gy1, y);
                }
        if (gx1 < 0) continue;  // nothing of it shows
        // 1 without an edge; an edge of 1.5 makes it 3.
        const int kPad = 1 + int(std::ceil(look.edge));  // (and the edge round the glyph)
        // The window in line coordinates, kept inside the line picture.
        const int wx0 = std::max(0, e.x - x0 + gx0 - kPad), wy0 = std::max(0, e.y - y0 + gy0 - kPad);
        const int wx1 = std::min(lw, e.x - x0 + gx1 + 1 + kPad), wy1 = std::min(lh, e.y - y0 + gy1 + 1 + kPad);
        std::vector<float> want_px;
        for (int y = wy0; y < wy1; ++y)
            for (int x = wx0; x < wx1; ++x) want_px.push_back(line[size_t(y) * size_t(lw) + size_t(x)]);
        const Sparse g = sparse(want_px, wx1 - wx0, wy1 - wy0);
        double gbest = -2;
        int gx = bx + wx0, gy = by + wy0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int ox = bx + wx0 + dx, oy = by + wy0 + dy;
                // Zero drift fits by construction, because the window lies inside the line and the
                // line inside the region. Just the shifted windows can be dropped here.
                if (ox < 0 || oy < 0 || ox + g.w > r.w || oy + g.h > r.h) continue;
                const double c = ncc(g, ink, r.w, ox, oy, s1, s2);
                if (c > gbest) gbest = c, gx = ox, gy = oy;
            }
        double drawn = 0;
        for (int y = 0; y < g.h; ++y)
            for (int x = 0; x < g.w; ++x) drawn += inked(gx + x, gy + y);
        // Takes the padding off again, so the reported box is the glyph's own ink box in picture
        // coordinates.
        m.x = r.x + gx + (e.x - x0 + gx0 - wx0);
        m.y = r.y + gy + (e.y - y0 + gy0 - wy0);
        m.w = gx1 - gx0 + 1;
        m.h = gy1 - gy0 + 1;
        m.correlation = float(std::max(gbest, -1.0));
        // Drawn ink over expected ink, about 1 for a good glyph. The correlation ignores strength,
        // so this ratio is what catches a glyph drawn too faint or too heavy: 20 drawn where 40 is
        // expected gives 0.5 and fails.
        m.ink = g.sum > 0 ? float(drawn / g.sum) : 0.f;
        res.glyphs.push_back(m);
        // The glyph's entry is stored before this test, so the results hold the later glyphs even
        // after one has failed.
        if (res.why.empty()) {
            if (m.ink < 0.05f) res.why = "glyph " + hex(e.code) + " is an empty cell";
            else if (m.correlation < look.min_correlation)
                res.why = "glyph " + hex(e.code) + " does not match its outline (correlation " +
                          std::to_string(m.correlation) + ")";
            else if (m.ink < 0.6f || m.ink > 1.6f)
                res.why = "glyph " + hex(e.code) + " has " + std::to_string(m.ink) + " times its ink";
        }
    }

    // No ink between neighbouring glyphs (columns the line leaves blank).
    std::vector<float> column(size_t(lw), 0.f);
    for (int y = 0; y < lh; ++y)
        for (int x = 0; x < lw; ++x) column[size_t(x)] += line[size_t(y) * size_t(lw) + size_t(x)];
    for (int x = 1; x + 1 < lw && res.why.empty(); ++x) {
        // A column is tested when it and both its neighbours are blank in the expected line. A gap
        // thus needs three blank columns, which leaves room for a pixel of drift or soft edges.
        if (column[size_t(x)] > 0 || column[size_t(x - 1)] > 0 || column[size_t(x + 1)] > 0) continue;
        for (int y = 0; y < lh; ++y)
            if (inked(bx + x, by + y) > 0.3f) {
                res.why = "ink between glyphs at x " + std::to_string(r.x + bx + x) + ", y " + std::to_string(r.y + by + y);
                break;
            }
    }

    // Shapes a box cannot have: an O's hole, an I narrower than a W.
    auto drawn_width = [&](const GlyphMatch& m) {
        // Counts the columns that hold strong ink in the picture itself, from one pixel left of
        // the glyph's box to one pixel right of it.
        int n = 0;
        for (int x = -1; x <= m.w; ++x) {
            float top = 0;
            for (int y = 0; y < m.h; ++y) top = std::max(top, inked(m.x - r.x + x, m.y - r.y + y));
            n += top > 0.5f;
        }
        return n;
    };
    int widest_i = -1, narrowest_w = 1 << 30;
    for (const GlyphMatch& m : res.glyphs) {
        if (m.code == 'O' && res.why.empty()) {
            float hole = 0, ring = 0;
            int n = 0;
            // Averages about the middle fifth of the box: for a height of 10, rows 4 and 5. The
            // upper bound rounds up, so even a tiny glyph has a pixel to test. A filled box gives
            // an average near 1 and fails.
            for (int y = m.h * 2 / 5; y < (m.h * 3 + 4) / 5; ++y)
                for (int x = m.w * 2 / 5; x < (m.w * 3 + 4) / 5; ++x, ++n) hole += inked(m.x - r.x + x, m.y - r.y + y);
            // The middle row must also cross the letter's stroke, or an empty cell would pass as a
            // hole.
            for (int x = 0; x < m.w; ++x) ring = std::max(ring, inked(m.x - r.x + x, m.y - r.y + m.h / 2));
            if (n == 0 || hole / float(n) > 0.25f || ring < 0.6f) res.why = "the 'O' has no hole";
        }
        if (m.code == 'I') widest_i = std::max(widest_i, drawn_width(m));
        if (m.code == 'W') narrowest_w = std::min(narrowest_w, drawn_width(m));
    }
    if (res.why.empty() && widest_i >= 0 && narrowest_w < (1 << 30) && widest_i * 2 > narrowest_w)
        res.why = "an 'I' (" + std::to_string(widest_i) + " px) is not narrower than a 'W' (" +
                  std::to_string(narrowest_w) + " px)";
    res.ok = res.why.empty();
    // Writes the clipped region for failures that got this far; the early returns above leave no
    // picture. The counter keeps the names apart within one process.
    if (const char* dump = std::getenv("QVD_LEGIBILITY_DUMP"); dump && !res.ok) {
        Picture crop;
        crop.w = r.w;
        crop.h = r.h;
        crop.rgb.resize(size_t(r.w) * size_t(r.h) * 3);
        for (int y = 0; y < r.h; ++y) std::memcpy(&crop.rgb[size_t(y) * size_t(r.w) * 3], pic.at(r.x, r.y + y), size_t(r.w) * 3);
        static int n = 0;
        picture_write_ppm(std::string(dump) + "/legibility_" + std::to_string(n++) + ".ppm", crop);
    }
    return res;
}

testing::AssertionResult text_legible(const Picture& pic, const TextRegion& region, const char* text,
                                      const TextLook& look) {
    // The message is built for passes as well, so a negated expectation can also show what was
    // found.
    const Legibility l = legibility_check(pic, region, text, look);
    std::ostringstream s;
    s << "\"" << text << "\" in font " << look.font << " at " << look.size << " in (" << region.x << ", " << region.y
      << ", " << region.w << " x " << region.h << "): ";
    if (l.ok) s << "legible";
    else s << l.why;
    s << "; found at (" << l.x << ", " << l.y << "), line correlation " << l.line_correlation;
    float worst = 1;
    for (const GlyphMatch& g : l.glyphs) worst = std::min(worst, g.correlation);
    if (!l.glyphs.empty()) s << ", worst glyph " << worst;
    return l.ok ? testing::AssertionSuccess() << s.str() : testing::AssertionFailure() << s.str();
}

testing::AssertionResult label_legible(const Picture& pic, const TextArtPlaced& p) {
    TextLook look;
    look.font = TEXT_ART_LABEL_FONT;
    look.size = float(p.label.size);
    // The box grows by 2 pixels on each side to give the search some room: a label 40 wide is
    // looked for in 44. Parts beyond the picture are clipped by legibility_check.
    return text_legible(pic, {p.x - 2, p.y - 2, p.label.w + 4, p.label.h + 4}, p.label.text.c_str(), look) << " ("
           << p.label.sprite << ")";
}

// Hands out the cached object itself. Callers must not delete it, and a later check with the same
// font changes its size and style.
FitFont* legibility_font(int file) { return font_for_file(file); }
