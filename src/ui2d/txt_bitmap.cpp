// The printer's fixed-cell fonts, cut from our outline fonts: the sheet fonts 0..3 (the demo
// art of sprites 0..3 of bank 3, which romtool writes) and fonts 19 and 20, the debug
// screens' one-bit fonts of 9 x 15 and 8 x 13 cells, rasterised once at run time and drawn
// with glBitmap at the raster position as any GL bitmap font draws. Neither needs a window
// system, so both draw headless.
#include <algorithm>
#include <cmath>
#include <mutex>

#include "base/log.h"
#include "render/gl_api.h"
#include "ui2d/txt.h"
#include "ui2d/fonts/fit_cache.h"

namespace {

// Each cut: the cell, the outline request that fits it (caps of about two thirds of the
// cell, a 'W' within its width) and where the baseline sits below the cell's top.
struct Cut {
    int font, file, cell_w, cell_h, em_w, em_h, baseline, first_code;
};
// Files: 21 the light sans face, 9 the bold one. Fonts 19 and 20 keep their baseline at 0.7
// of the cell, where the printer puts the raster position.
constexpr Cut kCuts[] = {
    {0, 21, 12, 12, 11, 11, 10, 32}, {1, 9, 12, 12, 11, 11, 10, 32}, {2, 21, 10, 16, 10, 14, 13, 0},
    {3, 21, 8, 12, 8, 11, 10, 0},    {19, 21, 9, 15, 10, 13, 11, 0}, {20, 21, 8, 13, 9, 11, 9, 0},
};

const Cut* cut_of(int font) {
    for (const Cut& c : kCuts)
        if (c.font == font) return &c;
    return nullptr;
}

}  // namespace

int txt_cell_font_file(int font) {
    const Cut* c = cut_of(font);
    return c ? c->file : -1;
}

bool txt_cut_glyph(FitFont* source, int font, uint32_t code, TxtCellGlyph* out) {
    const Cut* c = cut_of(font);
    if (!c || !source || !out || code < 0x21 || code > 0x7E) return false;
    source->cell_w = int16_t(c->em_w);
    source->cell_h = int16_t(c->em_h);
    source->style = source->weight = 0;
    source->smoothing = 1;
    FitCoverage h, g;
    if (!fit_glyph_coverage(source, 'H', &h) || !fit_glyph_coverage(source, code, &g)) return false;
    const int base = h.top + h.h;  // a capital sits on the baseline
    out->left = (c->cell_w - g.advance) / 2 + g.left;
    out->top = c->baseline - (base - g.top);
    out->w = g.w;
    out->h = g.h;
    out->alpha = std::move(g.alpha);
    return true;
}

bool txt_sheet_art(int font, FitFont* source, TxtSheetArt* out) {
    const Cut* c = cut_of(font);
    if (!c || font > 3 || !source || !out) return false;
    out->cell_w = c->cell_w;
    out->cell_h = c->cell_h;
    out->w = 16 * c->cell_w;
    out->h = 16 * c->cell_h;
    out->alpha.assign(size_t(out->w) * size_t(out->h), 0);
    bool any = false;
    for (int code = 0x21; code <= 0x7E; ++code) {
        TxtCellGlyph g;
        if (!txt_cut_glyph(source, font, uint32_t(code), &g)) continue;
        any = true;
        const int k = code - c->first_code, x0 = (k & 15) * c->cell_w, y0 = ((k >> 4) & 15) * c->cell_h;
        for (int y = 0; y < g.h; ++y)
            for (int x = 0; x < g.w; ++x) {
                const int cx = g.left + x, cy = g.top + y;
                if (cx < 0 || cy < 0 || cx >= c->cell_w || cy >= c->cell_h) continue;  // clipped to its cell
                uint8_t& d = out->alpha[size_t(y0 + cy) * size_t(out->w) + size_t(x0 + cx)];
                d = std::max(d, g.alpha[size_t(y) * size_t(g.w) + size_t(x)]);
            }
    }
    return any;
}

// ---- fonts 19 and 20 ------------------------------------------------------------------

struct TxtBitmapFont {
    int cell_w = 0, cell_h = 0;
    struct Glyph {
        TxtBitmapGlyph g;
        std::vector<uint8_t> packed;  // rows bottom first, 8 bits a byte, most significant first
        float xorig = 0, yorig = 0;
    };
    Glyph glyphs[95];
};

namespace {

TxtBitmapFont g_fonts[2];
bool g_made[2] = {false, false};
std::mutex g_lock;

bool make(const Cut& cut, TxtBitmapFont* out) {
    FitFont* f = fit_font_create();
    if (!f) return false;
    bool ok = fit_font_load(f, cut.file);
    out->cell_w = cut.cell_w;
    out->cell_h = cut.cell_h;
    for (int c = 0x21; ok && c <= 0x7E; ++c) {
        TxtCellGlyph cg;
        if (!txt_cut_glyph(f, cut.font, uint32_t(c), &cg)) continue;
        TxtBitmapFont::Glyph& g = out->glyphs[c - 0x20];
        g.g.w = cg.w;
        g.g.h = cg.h;
        g.g.left = cg.left;
        g.g.top = cg.top;
        g.g.bits.resize(cg.alpha.size());
        for (size_t i = 0; i < cg.alpha.size(); ++i) g.g.bits[i] = cg.alpha[i] >= 112 ? 1 : 0;
        const int stride = (cg.w + 7) / 8;
        g.packed.assign(size_t(stride) * size_t(cg.h), 0);
        for (int y = 0; y < cg.h; ++y)
            for (int x = 0; x < cg.w; ++x)
                if (g.g.bits[size_t(y) * size_t(cg.w) + size_t(x)])
                    g.packed[size_t(cg.h - 1 - y) * size_t(stride) + size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
        g.xorig = float(-cg.left);
        g.yorig = float(cg.top + cg.h - cut.baseline);
    }
    fit_glyph_drop_font(f);
    fit_font_destroy(f);
    delete f;
    return ok;
}

}  // namespace

const TxtBitmapFont* txt_bitmap_font(int font) {
    const int k = font == 19 ? 0 : font == 20 ? 1 : -1;
    if (k < 0) return nullptr;
    std::lock_guard<std::mutex> g(g_lock);
    if (!g_made[k]) {
        g_made[k] = true;  // one try: a missing outline font is logged once by its loader
        if (!make(*cut_of(font), &g_fonts[k])) {
            log_print(11, "txt : font %d cannot be made (no outline font); its text stays blank\n", font);
            g_fonts[k].cell_w = 0;
        }
    }
    return g_fonts[k].cell_w ? &g_fonts[k] : nullptr;
}

bool txt_bitmap_glyph(const TxtBitmapFont* font, uint32_t code, TxtBitmapGlyph* out) {
    if (!font || !out || code < 0x21 || code > 0x7E) return false;
    const TxtBitmapGlyph& g = font->glyphs[code - 0x20].g;
    if (g.bits.empty()) return false;
    *out = g;
    return true;
}

int txt_bitmap_cell_width(const TxtBitmapFont* font) { return font ? font->cell_w : 0; }

// One character at the current raster position, which stays where it is.
void txt_bitmap_draw(const TxtBitmapFont* font, uint32_t code) {
    if (!font || code < 0x21 || code > 0x7E) return;
    const TxtBitmapFont::Glyph& g = font->glyphs[code - 0x20];
    if (g.packed.empty()) return;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBitmap(g.g.w, g.g.h, g.xorig, g.yorig, 0, 0, g.packed.data());
}
