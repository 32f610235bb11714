// Writes the fuzz seed corpora of the font reader (tests/fuzz/corpus/fitfont) and the glyph
// program interpreter (tests/fuzz/corpus/fitglyph) with our writers when
// QVD_WRITE_FIT_SEEDS names the corpus folder; otherwise does nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fit_test_util.h"

namespace {

// Creates missing parent folders first, so a corpus folder need not exist beforehand. A file that
// can't be opened fails the test, but ASSERT_TRUE returns only from this helper, so the caller
// goes on to the next seed.
void spit(const std::filesystem::path& p, const std::vector<uint8_t>& b) {
    std::filesystem::create_directories(p.parent_path());
    std::FILE* f = std::fopen(p.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
}

// The variant sets the class selector and lifts the bottom of the second rectangle: variant 2
// starts it at y 120 instead of 100. The three programs thus differ in both header and outline
// data.
FitSourceGlyph sample_glyph(int variant) {
    FitSourceGlyph g;
    g.class_selector = variant;
    g.advance = 1000;
    g.hstems = {100, 60, 400, 74, 880, -20};
    g.vstems = {200, 80, 600, 80};
    g.ops.push_back({'k', {}, {0xF0}});
    add_rect(g, 100, 100, 900, 160);
    g.ops.push_back({'k', {}, {0xCC}});
    add_rect(g, 200, 100 + variant * 10, 280, 800);
    g.ops.push_back({'m', {600, 300}, {}});
    g.ops.push_back({'c', {600, 500, 700, 650, 850, 650}, {}});
    g.ops.push_back({'c', {900, 500, 850, 400, 680, 300}, {}});
    return g;
}

TEST(FitSeeds, WriteFuzzCorpus) {
    const char* dir = std::getenv("QVD_WRITE_FIT_SEEDS");
    if (!dir) GTEST_SKIP();
    const std::filesystem::path root(dir);
    // The twelve values not listed are zero. The encoder and the font images below must share this
    // table.
    const int32_t widths[15] = {60, 80, 74};
    std::vector<std::vector<uint8_t>> progs;
    for (int v = 0; v < 3; ++v) progs.push_back(fit_encode_fwj1(sample_glyph(v), widths, nullptr));
    for (size_t i = 0; i < progs.size(); ++i) {
        std::vector<uint8_t> seed{uint8_t(0x26 | (i << 3))};  // FWJ1, smoothing, hints, 20 px
        // The program's own first byte is dropped, as the seed byte above takes its place; for i =
        // 2 that is 0x36.
        seed.insert(seed.end(), progs[i].begin() + 1, progs[i].end());
        spit(root / "fitglyph" / ("fwj1_" + std::to_string(i)), seed);
    }
    const auto m = nib("27 0 01 1E 0 1 01 05 F 19 F C 7 0A 24 B 0A 14 1E 28 0A 14 C 0A 14 8309FBE 5 40 2");
    std::vector<uint8_t> seed{0x2F};
    seed.insert(seed.end(), m.begin(), m.end());
    spit(root / "fitglyph" / "fwjm_0", seed);

    FitImageSource s;
    s.name = "Seed";
    std::copy(widths, widths + 15, s.stem_widths);
    s.classes = {{60, 80}, {64, 80}, {70, 90}};
    const uint16_t codes[] = {0x41, 0xFF, 0x100, 0x3042};
    // Four codes share three programs, so the last glyph reuses program 0.
    for (size_t i = 0; i < 4; ++i) s.glyphs.push_back({codes[i], 0, progs[i % progs.size()]});
    spit(root / "fitfont" / "fwj1.fit", fit_write_image(s));
    s.encoding = 1;
    // The explicit length is needed: the text begins with a zero byte, and a plain literal would
    // give an empty string.
    s.name = std::string("\0S\0e\0e\0d", 8);
    spit(root / "fitfont" / "fwj1_utf16.fit", fit_write_image(s));
    FitImageSource mj;
    mj.fwjm = true;
    mj.units_per_em = 256;
    mj.ascent = 224;
    mj.glyphs.push_back({0x41, 3, std::vector<uint8_t>(m.begin(), m.end())});
    mj.glyphs.push_back({0x3000, 1, nib("40 7 0A 24 5 28 6 28 2")});
    spit(root / "fitfont" / "fwjm.fit", fit_write_image(mj));
}

}  // namespace
