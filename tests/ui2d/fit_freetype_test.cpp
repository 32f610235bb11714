// Our glyph rendering against FreeType's rendering of the same outlines: the demo fonts'
// glyphs at a few sizes, unfitted and fitted, must differ from FreeType by only a little.
#include <gtest/gtest.h>
#include "support/test_paths.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "fit_ft_ref.h"
#include "ui2d/fonts/fit_font.h"
#include "ui2d/fonts/fit_raster.h"
#include "ui2d/fonts/fit_scaler.h"

namespace {

struct Diff {
    double sum = 0;
    long inked = 0;
    long far = 0;  // pixels more than a quarter apart
};

void compare(const GlyphOutline& o, int32_t px, Diff& d, FtRef& ft) {
    const int32_t w = 2 * px, h = 2 * px, oc = px / 2, orow = px / 2;
    std::vector<uint8_t> ours(size_t(w * h), 0), ref(size_t(w * h), 0);
    FitArray<RasterCell> cells(4096, 4096);
    ByteSink sink;
    sink.bitmap = ours.data();
    sink.stride = sink.width = w;
    sink.height = h;
    sink.origin_col = oc;
    sink.origin_row = orow;
    ASSERT_EQ(glyph_rasterize(&cells, nullptr, &o, &sink, 9, nullptr), 0);
    ft.load(o, oc * 64, orow * 64);
    ft.render(ref.data(), w, h);
    for (size_t i = 0; i < ours.size(); ++i) {
        const int e = std::abs(int(ours[i]) - int(ref[i]));
        if (ours[i] || ref[i]) ++d.inked, d.sum += e;
        if (e > 64) ++d.far;
    }
}

TEST(FitFreeType, DemoFontGlyphsMatch) {
    const std::string dir = test_binary_dir() + "/rom/fit/";
    FtRef ft;
    int fonts = 0;
    for (const char* name : {"FiTRodinL-U", "FiT1KMatisseV-B-U"}) {
        FitFontData fd;
        if (!fit_read_file((dir + name + ".fit").c_str(), &fd) || !fit_open_font(&fd)) continue;
        ++fonts;
        FontFile& f = *fd.file;
        int32_t n = 0;
        for (uint32_t c : f.face.block_count) n += int32_t(c);
        for (int32_t px : {12, 20, 32}) {
            for (bool fitted : {false, true}) {
                SCOPED_TRACE(testing::Message() << name << " " << px << (fitted ? " fitted" : " scaled"));
                Diff d;
                fd.scaler->set_params(64, 32, 16);
                fd.scaler->set_size(px, px);
                for (int32_t g = 0; g < n; ++g) {
                    GlyphOutline o;
                    StemHints hints;
                    if (f.load_glyph(uint32_t(g), &hints, &o) != 0) continue;
                    ASSERT_EQ(fd.scaler->fit(&o, nullptr, fitted ? &hints : nullptr), 0);
                    compare(o, px, d, ft);
                }
                ASSERT_GT(d.inked, 1000);
                // Both accumulate exact cell areas; they differ where curves are flattened
                // differently: ours draws a curve whose ends are closer than 1.5 pixels as
                // one line, which flattens the smallest loops and dots of serif glyphs.
                EXPECT_LT(d.sum / double(d.inked), 5.0);
                EXPECT_LT(double(d.far) / double(d.inked), 0.005);
                std::printf("%s %dpx %s: mean %.3f, %ld of %ld pixels apart by more than 64\n", name, px,
                            fitted ? "fitted" : "scaled", d.sum / double(d.inked), d.far, d.inked);
            }
        }
    }
    if (!fonts) GTEST_SKIP() << "no demo fonts under " << dir;
}

}  // namespace
