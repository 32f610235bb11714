// Glyph rasterisation against FreeType, measured in the same run on the same outlines:
// the demo font's glyphs loaded and fitted at 20 pixels (as the game renders them), then
//  - per glyph: one outline into a cleared 40 x 40 coverage bitmap;
//  - a page: 2,000 glyphs (the font's set, cycled) at 20 pixels, each into its bitmap.
// Prints the ratio ours / FreeType per pair at the end (medians when repeated).
#include <benchmark/benchmark.h>

#include "ratio_reporter.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fit_ft_ref.h"
#include "ui2d/fonts/fit_font.h"
#include "ui2d/fonts/fit_raster.h"
#include "ui2d/fonts/fit_scaler.h"

namespace {

// Loads and fits a font's glyphs once, keeps each outline beside a FreeType copy, and times both
// rasterisers over them. The glyph set is a function-local static shared by the four benchmark
// functions, so reading and fitting stay out of the timed loops. Each draw clears the bitmap and
// renders one outline, so both sides pay for the clear. If the font cannot be opened the set stays
// empty and each benchmark reports an error instead of running.
constexpr int32_t kPx = 20, kW = 2 * kPx, kH = 2 * kPx;
constexpr int kPage = 2000;

struct Glyphs {
    // Both vectors grow together, so one index names the same glyph on either side.
    std::vector<std::unique_ptr<GlyphOutline>> outlines;
    std::vector<std::unique_ptr<FtRef>> ft;  // each holds its outline converted once
    Glyphs() {
        FitFontData fd;
        const std::string path = std::string(QVD_BINARY_DIR) + "/rom/fit/FiTRodinL-U.fit";
        if (!fit_read_file(path.c_str(), &fd) || !fit_open_font(&fd)) {
            std::fprintf(stderr, "fit_bench: no demo font at %s\n", path.c_str());
            return;
        }
        fd.scaler->set_params(64, 32, 16);
        fd.scaler->set_size(kPx, kPx);
        uint32_t n = 0;
        // The glyph count is the sum of the face's per-block counts.
        for (uint32_t c : fd.file->face.block_count) n += c;
        for (uint32_t g = 0; g < n; ++g) {
            auto o = std::make_unique<GlyphOutline>();
            StemHints h;
            // A nonzero result from load_glyph or fit, or an outline with a zero total, drops the
            // glyph; a position in the vectors is therefore not a glyph number.
            if (fd.file->load_glyph(g, &h, o.get()) || fd.scaler->fit(o.get(), nullptr, &h) || !o->total) continue;
            auto f = std::make_unique<FtRef>();
            // FreeType works in 1/64 pixel, so the offset is 10 * 64 = 640 on each axis, the same
            // 10 pixel origin that Ours::draw gives its sink.
            f->load(*o, (kPx / 2) * 64, (kPx / 2) * 64);
            outlines.push_back(std::move(o));
            ft.push_back(std::move(f));
        }
    }
};

const Glyphs& glyphs() {
    static Glyphs g;
    return g;
}

struct Ours {
    // The cell storage and the bitmap live as long as the object, so a benchmark creates them once
    // and not per draw.
    FitArray<RasterCell> cells{4096, 4096};
    std::vector<uint8_t> bitmap = std::vector<uint8_t>(kW * kH);
    void draw(const GlyphOutline& o) {
        std::memset(bitmap.data(), 0, bitmap.size());
        ByteSink sink;
        sink.bitmap = bitmap.data();
        sink.stride = sink.width = kW;
        sink.height = kH;
        sink.origin_col = sink.origin_row = kPx / 2;
        glyph_rasterize(&cells, nullptr, &o, &sink, 9, nullptr);
        benchmark::DoNotOptimize(bitmap.data());
    }
};

void ref_draw(FtRef& f, std::vector<uint8_t>& bitmap) {
    std::memset(bitmap.data(), 0, bitmap.size());
    FT_Bitmap bm{};
    bm.rows = kH;
    bm.width = kW;
    // A positive pitch stores rows top down, and 40 bytes a row leaves no padding, matching the
    // sink's stride.
    bm.pitch = kW;
    bm.buffer = bitmap.data();
    bm.num_grays = 256;
    bm.pixel_mode = FT_PIXEL_MODE_GRAY;
    // FreeType renders into the caller's bitmap without clearing it, so the memset above is what
    // removes the previous glyph.
    FT_Outline_Get_Bitmap(f.lib, &f.outline, &bm);
    benchmark::DoNotOptimize(bitmap.data());
}

void glyph_ours(benchmark::State& st) {
    const Glyphs& g = glyphs();
    // Must come before the loop, which indexes the vector at once; in the page versions an empty
    // set would also mean a modulo by zero.
    if (g.outlines.empty()) { st.SkipWithError("no demo font"); return; }
    Ours r;
    size_t i = 0;
    for (auto _ : st) {
        r.draw(*g.outlines[i]);
        // The position carries on between iterations, so the time is an average over the glyphs
        // cycled through.
        if (++i == g.outlines.size()) i = 0;
    }
}

void glyph_ref(benchmark::State& st) {
    const Glyphs& g = glyphs();
    if (g.outlines.empty()) { st.SkipWithError("no demo font"); return; }
    std::vector<uint8_t> bitmap(kW * kH);
    size_t i = 0;
    for (auto _ : st) {
        ref_draw(*g.ft[i], bitmap);
        if (++i == g.ft.size()) i = 0;
    }
}

void page_ours(benchmark::State& st) {
    const Glyphs& g = glyphs();
    if (g.outlines.empty()) { st.SkipWithError("no demo font"); return; }
    // Each page starts again at glyph 0, so all iterations draw the same sequence.
    Ours r;
    for (auto _ : st)
        for (int k = 0; k < kPage; ++k) r.draw(*g.outlines[size_t(k) % g.outlines.size()]);
    // Items are glyphs, 2000 an iteration, so the reported rate is glyphs per second.
    st.SetItemsProcessed(st.iterations() * kPage);
}

void page_ref(benchmark::State& st) {
    const Glyphs& g = glyphs();
    if (g.outlines.empty()) { st.SkipWithError("no demo font"); return; }
    std::vector<uint8_t> bitmap(kW * kH);
    for (auto _ : st)
        for (int k = 0; k < kPage; ++k) ref_draw(*g.ft[size_t(k) % g.ft.size()], bitmap);
    st.SetItemsProcessed(st.iterations() * kPage);
}

}  // namespace

int main(int argc, char** argv) {
    // The part before the slash is the pair name from which main rebuilds both full names for the
    // ratio.
    benchmark::RegisterBenchmark("glyph_20px/ours", glyph_ours);
    benchmark::RegisterBenchmark("glyph_20px/ref", glyph_ref);
    benchmark::RegisterBenchmark("page_2000/ours", page_ours);
    benchmark::RegisterBenchmark("page_2000/ref", page_ref);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* pair : {"glyph_20px", "page_2000"})
        reporter.ratio(std::string(pair) + "/ours", std::string(pair) + "/ref");
    benchmark::Shutdown();
    return 0;
}
