// Fuzz target: .fit font images. The bytes are opened as a font; a spread of codes is
// looked up, every glyph found is loaded, fitted and rasterised into a small bitmap.
#include <cstdint>
#include <vector>

#include "ui2d/fonts/fit_font.h"
#include "ui2d/fonts/fit_outline.h"
#include "ui2d/fonts/fit_raster.h"
#include "ui2d/fonts/fit_scaler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FitFontData fd;
    if (!fit_open_image(&fd, data, size)) return 0;
    FontFile& f = *fd.file;
    GlyphOutline o;
    StemHints h;
    FitArray<RasterCell> cells(4096, 4096);
    std::vector<uint8_t> bitmap(40 * 40);
    ByteSink sink;
    sink.bitmap = bitmap.data();
    sink.stride = sink.width = sink.height = 40;
    sink.origin_col = sink.origin_row = 10;
    fd.scaler->set_params(64, 32, 16);
    fd.scaler->set_size(20, 20);
    int loaded = 0;
    for (uint32_t code : {0x20u, 0x41u, 0xFFu, 0x100u, 0x3042u, 0x6C38u, 0xFFFDu}) {
        const uint16_t g = f.glyph_of_code(code, fd.code_kind);
        if (g != kFitNoGlyph) f.code_of_glyph(g);
    }
    for (uint32_t g = 0; g < 64 && loaded < 16; ++g) {
        if (f.load_glyph(g, &h, &o) != 0) continue;
        ++loaded;
        fd.scaler->fit(&o, nullptr, &h);
        glyph_rasterize(&cells, nullptr, &o, &sink, 9, nullptr);
    }
    return 0;
}
