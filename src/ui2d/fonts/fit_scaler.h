// The glyph scaler: maps an outline in font units x 64 to the pixel size of a request and
// fits it to a grid, so that stem edges fall on a position grid, stem widths on a width
// grid (or the class's standard stroke width), and every other point follows the stems
// around it. Output is 26.6 pixels for the scan converter.
#pragma once
#include <cstdint>

struct FontFace;
struct GlyphOutline;
struct StemHints;

// a x b / c rounded to nearest in 64 bits; 0 when a or b is 0; INT32_MAX when c is 0.
int32_t fit_muldiv(int64_t a, int64_t b, int64_t c);

struct FitGrid {
    int32_t step, half, mask;
    int32_t snap(int32_t x) const { return (x + half) & mask; }
};
// The grid of a value v = pixel size x 64 / divisor.
FitGrid fit_grid(int32_t v);

class GlyphScaler {
public:
    // Takes the face's metrics and class table; 0 or -108.
    int32_t init(const FontFace& face);
    void init_metrics(int32_t units_per_em, int32_t ascent, const int32_t (*classes)[2], int32_t class_count);
    void set_params(int32_t width_div, int32_t pos_div, int32_t offset);
    void set_size(int32_t pixel_w, int32_t pixel_h);
    // Fits `in` into `out` (or in place when out is null). Without hints the points are
    // only scaled. 0 or -108.
    int32_t fit(GlyphOutline* in, GlyphOutline* out, const StemHints* hints);

    int32_t units_per_em = 1000;
    int32_t pixel_h = 0, pixel_w = 0;
    int32_t ascent = 0;
    int32_t classes[256][2] = {};
    int32_t width_div = 1, pos_div = 1, out_offset = 0;
    int32_t link_tolerance = 320;
    int32_t cached_class = -1;
    // Per axis: 0 vertical (y, pixel height), 1 horizontal (x, pixel width).
    FitGrid pos_grid[2] = {}, width_grid[2] = {};
    int32_t class_width[2] = {};      // scaled and snapped
    int32_t class_width_raw[2] = {};  // scaled only

private:
    void prepare_class(int32_t selector);
};
