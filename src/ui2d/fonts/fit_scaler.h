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

// A 64-bit value held to the 32-bit range (coordinates far out of any glyph stay defined).
inline int32_t fit_clamp32(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v); }

struct FitGrid {
    int32_t step, half, mask;
    // Rounded to the grid in 64 bits: an outline coordinate near the 32-bit ends does not overflow.
    int32_t snap(int32_t x) const { return fit_clamp32((int64_t(x) + half) & int64_t(mask)); }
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
    // only scaled. 0, -108, or -1 for coordinates or sizes far outside any glyph.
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
