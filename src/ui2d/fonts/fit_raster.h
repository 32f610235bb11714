// Scan conversion of fitted glyph outlines (26.6 pixels) into byte coverage. The cell
// rasteriser accumulates, per pixel of the outline's box, the signed cover and area of the
// edges inside it, then sweeps each row with the nonzero winding rule.
#pragma once
#include <cstddef>
#include <cstdint>

#include "ui2d/fonts/fit_array.h"

struct GlyphOutline;

// Writes coverage into a byte bitmap; rows grow with y. Pixels outside the bitmap are
// never written, whatever the outline holds.
struct ByteSink {
    uint8_t* bitmap = nullptr;
    int32_t stride = 0;
    int32_t width = 0, height = 0;
    int32_t origin_row = 0, origin_col = 0;
    uint8_t full = 255;
    // value 0..4095 -> 0..255
    static uint8_t byte_of(int32_t value) { return uint8_t((value * 255 + 2047) / 4095); }
};

struct FitSlant {
    int32_t k;  // 44, 53 or 67 (tangent x 250)
    int32_t offset(int32_t y) const { return int32_t((int64_t(y) * k + 125) / 250); }
};

struct FitEmbolden {
    int32_t weight = 0;  // x 64
    int32_t left = 0, right = 1, up = 0, down = 0;
};

// The rasteriser's work area: one cell per pixel of the outline's box within the bitmap
// (and one column left of it for the edges there).
struct RasterCell {
    int32_t cover;
    int32_t area;    // twice the area, in 1/64 pixel units squared
};

enum : int32_t { kRenderSmooth = 8 };

// Converts `outline` into `sink`. Bit 3 of `mode` selects anti-aliasing; without it each
// pixel is either full or empty (half coverage or more is full). 0 or an error code.
int32_t glyph_rasterize(FitArray<RasterCell>* cells, const FitEmbolden* bold, const GlyphOutline* outline,
                        ByteSink* sink, int32_t mode, const FitSlant* slant);
