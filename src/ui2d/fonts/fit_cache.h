// Font objects and the process-wide glyph cache: glyphs are rasterised once per request
// into byte coverage, cropped to their ink and kept in cells of 512x512 texture pages
// (one page list per cell size); drawing a character fills a sprite record with its cell.
// The cache is shared by the main thread and the render thread and is guarded by a lock.
// A cell the main thread fills while the render thread draws gets its texels at the frame
// swap (fit_glyph_upload_pending); a new page or a cell's free waits for the frame in hand.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

struct FitFontData;
struct SprDraw;
struct Texture;

struct FitFont {
    std::unique_ptr<FitFontData> data;
    // The request: the font's part of the glyph key.
    uint8_t font_index = 255;  // 255: not loaded
    uint8_t style = 0;         // 0 upright, 1..3 slanted
    uint8_t weight = 0;        // 0 or 1 (emboldened by one pixel)
    uint8_t smoothing = 1;
    int16_t cell_w = 20, cell_h = 20;
    uint32_t color = 0xFFFFFFFFu;
    float priority = 7.f;
    float scale_x = 1.f, scale_y = 1.f;
    int32_t target = 0, blend = 0;
    ~FitFont();
};

struct GlyphCell {
    uint16_t code;
    uint16_t width, height;  // bitmap
    int32_t advance;         // pixels
    int32_t col_offset, row_offset;
    const FitFont* owner;
    int32_t x, y;  // where the glyph's texels start in the page
    Texture* page;
    int32_t size;  // the cell class
};

constexpr int FIT_PAGE_SIZE = 512;

FitFont* fit_font_create();
// Reads font file `index` from rom/fit/ by the file layer's ordinary search. A file that
// cannot be read is logged once and not read again; the font then takes the first font
// file that exists instead (false only when none does).
bool fit_font_load(FitFont* font, int index);
void fit_font_reset_failures();  // forgets the failed files (tests)
// Loads from bytes already in memory (tools and tests).
bool fit_font_load_image(FitFont* font, int index, const uint8_t* data, size_t size);
void fit_font_destroy(FitFont* font);

bool fit_glyph_get(FitFont* font, uint32_t code, GlyphCell* out);
// Main thread, the render thread idle (the frame swap): puts up the texels of the cells
// filled since the last swap; returns how many.
int fit_glyph_upload_pending();
// A word that changes whenever advances given before may no longer hold: a font's data
// loaded or closed, or cells forgotten. Whoever keeps results made of advances compares it.
uint32_t fit_advances_generation();
// The coverage the cache keeps for one character at the font's current request, without
// GL: w x h bytes, top row first, whose top-left pixel lies (left, top) pixels from the pen
// (the top-left of the text cell) at scale 1, and the pen's advance. False when the font has
// no glyph for it.
struct FitCoverage {
    std::vector<uint8_t> alpha;
    int w = 0, h = 0;
    int left = 0, top = 0;
    int advance = 0;
};
bool fit_glyph_coverage(FitFont* font, uint32_t code, FitCoverage* out);
bool fit_glyph_to_sprite(SprDraw* r, FitFont* font, uint32_t code, float pen_x, float pen_y);
bool fit_glyph_draw(FitFont* font, uint32_t code, float pen_x, float pen_y);
bool fit_glyph_draw_now(FitFont* font, uint32_t code, float pen_x, float pen_y);
float fit_glyph_advance(FitFont* font, uint32_t code);
bool fit_glyph_drop_font(const FitFont* font);
int32_t fit_font_ascent(const FitFont* font);
int32_t fit_font_units_per_em(const FitFont* font);

// Cell size of a w x h bitmap (0 when it cannot fit a page), and inspection for tests.
int fit_cell_size(int w, int h);
struct FitCacheStats {
    int glyphs, classes, pages, cells_in_use;
};
FitCacheStats fit_cache_stats();
// The pixel sizes a cell size renders at (14 -> 15, 20 -> 20).
int fit_pixel_size(int cell);
