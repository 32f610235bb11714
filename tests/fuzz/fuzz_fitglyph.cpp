// Fuzz target: glyph programs. The first byte picks the kind, the size and the fitting;
// the rest is run as a program, and what it draws is fitted and rasterised.
#include <cstdint>
#include <vector>

#include "ui2d/fonts/fit_outline.h"
#include "ui2d/fonts/fit_raster.h"
#include "ui2d/fonts/fit_scaler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const int32_t widths[15] = {40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160, 170, 180};
    const uint8_t mode = data[0];
    GlyphOutline o;
    StemHints h;
    const int32_t rc = (mode & 1) ? fwjm_run_glyph(data + 1, size - 1, &h, &o, widths, 32)
                                  : fwj1_run_glyph(data + 1, size - 1, &h, &o, widths);
    if (rc != 0) return 0;
    GlyphScaler s;
    const int32_t classes[2][2] = {{72 * 64, 80 * 64}, {60 * 64, 64 * 64}};
    s.init_metrics((mode & 1) ? 256 : 1000, (mode & 1) ? 224 : 880, classes, 2);
    if (mode & 2) s.set_params(64, 32, 16); else s.set_params(16, 16, 0);
    const int32_t px = 8 + (mode >> 2) * 4;  // 8..260 pixels
    s.set_size(px, px);
    if (s.fit(&o, nullptr, (mode & 4) ? &h : nullptr) != 0) return 0;
    std::vector<uint8_t> bitmap(size_t(2 * px) * size_t(2 * px));
    ByteSink sink;
    sink.bitmap = bitmap.data();
    sink.stride = sink.width = sink.height = 2 * px;
    sink.origin_col = sink.origin_row = px / 2;
    FitArray<RasterCell> cells(4096, 4096);
    const FitSlant slant{67};
    glyph_rasterize(&cells, nullptr, &o, &sink, (mode & 8) ? 9 : 1, (mode & 16) ? &slant : nullptr);
    return 0;
}
