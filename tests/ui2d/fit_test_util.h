// Small builders shared by the font tests: hand-made glyph programs and font images.
#pragma once
#include <cstdint>
#include <vector>

#include "ui2d/fonts/fit_outline.h"
#include "ui2d/fonts/fit_write.h"

// Nibbles given as a hex string ("3F2" -> 3, F, 2), packed two a byte.
inline std::vector<uint8_t> nib(const char* hex) {
    FitNibbleWriter w;
    for (const char* p = hex; *p; ++p) {
        const char c = *p;
        if (c == ' ') continue;
        w.nibble(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    return w.bytes();
}

struct Pt { int32_t x, y; };

// End point of element i in font units (the outline keeps x 64).
inline Pt end_of(const GlyphOutline& o, int32_t i) { return {o.elements[i].pt[0] / 64, o.elements[i].pt[1] / 64}; }

// A rectangle contour, counter-clockwise, as a glyph source.
inline void add_rect(FitSourceGlyph& g, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    g.ops.push_back({'m', {x0, y0}, {}});
    g.ops.push_back({'l', {x1, y0}, {}});
    g.ops.push_back({'l', {x1, y1}, {}});
    g.ops.push_back({'l', {x0, y1}, {}});
}
