// FreeType as the reference rasteriser: the same 26.6 outline, rendered by FreeType's
// anti-aliasing rasteriser into a byte bitmap whose row 0 is the lowest row (as ours).
// Only tests and benchmarks use it; the program never links FreeType.
#pragma once
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <vector>

#include "ui2d/fonts/fit_outline.h"

struct FtRef {
    FT_Library lib = nullptr;
    std::vector<FT_Vector> pts;
    std::vector<char> tags;
    std::vector<short> ends;
    std::vector<uint8_t> top_down;
    FT_Outline outline{};

    FtRef() { FT_Init_FreeType(&lib); }
    ~FtRef() { FT_Done_FreeType(lib); }

    // Loads `g`, shifted by (dx, dy) in 26.6.
    void load(const GlyphOutline& g, int32_t dx = 0, int32_t dy = 0) {
        pts.clear(), tags.clear(), ends.clear();
        int32_t e = 0;
        for (int32_t c = 0; c < g.contours; ++c) {
            for (int32_t k = 0; k < g.contour_elements[c]; ++k, ++e) {
                const GlyphElement& el = g.elements[e];
                auto add = [&](int i, char tag) {
                    pts.push_back(FT_Vector{el.pt[2 * i] + dx, el.pt[2 * i + 1] + dy});
                    tags.push_back(tag);
                };
                if (el.kind == kElemCubic) add(1, FT_CURVE_TAG_CUBIC), add(2, FT_CURVE_TAG_CUBIC);
                if (el.kind == kElemQuad) add(1, FT_CURVE_TAG_CONIC);
                add(0, FT_CURVE_TAG_ON);
            }
            if (ends.empty() || short(pts.size() - 1) != ends.back()) ends.push_back(short(pts.size() - 1));
        }
        outline.n_points = short(pts.size());
        outline.points = pts.data();
        outline.tags = tags.data();
        outline.n_contours = short(ends.size());
        outline.contours = ends.data();
        outline.flags = FT_OUTLINE_NONE;
    }

    // Renders the loaded outline into `out` (w x h, row 0 lowest).
    void render(uint8_t* out, int32_t w, int32_t h) {
        top_down.assign(size_t(w) * size_t(h), 0);
        FT_Bitmap bm{};
        bm.rows = unsigned(h);
        bm.width = unsigned(w);
        bm.pitch = w;
        bm.buffer = top_down.data();
        bm.num_grays = 256;
        bm.pixel_mode = FT_PIXEL_MODE_GRAY;
        FT_Outline_Get_Bitmap(lib, &outline, &bm);
        for (int32_t r = 0; r < h; ++r)
            std::copy_n(top_down.data() + size_t(h - 1 - r) * size_t(w), w, out + size_t(r) * size_t(w));
    }
};
