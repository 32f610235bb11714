// The .fit reader against images from our writer, whole and damaged.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "base/bytes.h"
#include "fit_test_util.h"
#include "ui2d/fonts/fit_font.h"
#include "ui2d/fonts/fit_stream.h"

namespace {

// Fifteen different values, so a mixed-up entry would show. The same table goes to the encoder and
// into the image, because the programs and the face must agree on it.
const int32_t kWidths[15] = {40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160, 170, 180};

// A glyph whose square's left edge tells which code it was made for.
std::vector<uint8_t> square_program(uint16_t code, uint8_t selector) {
    FitSourceGlyph g;
    g.class_selector = selector;
    g.advance = 500;
    // The wrap at 400 keeps the square near the origin while every code in kCodes still gets its
    // own edge: 0x0100 gives 256, 0x3042 gives 354 and 0xFFFD gives 333.
    add_rect(g, code % 400, 0, code % 400 + 50, 50);
    return fit_encode_fwj1(g, kWidths, nullptr);
}

// Ascending, and a code's place here is the glyph index the tests expect. The codes fall under
// four high bytes (00, 01, 30, FF), with 0x00FF and 0x0100 adjacent across a boundary.
const uint16_t kCodes[] = {0x0041, 0x0042, 0x00FF, 0x0100, 0x3042, 0xFFFD};

FitImageSource test_font() {
    FitImageSource s;
    s.name = "TestFont";
    std::copy(kWidths, kWidths + 15, s.stem_widths);
    s.classes = {{64, 80}, {70, 90}};
    // The selector is the code's low bit, so 0x0041 carries 1 and 0x3042 carries 0, which lets a
    // test see that hints belong to the glyph it loaded.
    for (uint16_t c : kCodes) s.glyphs.push_back({c, 0, square_program(c, uint8_t(c & 1))});
    return s;
}

TEST(FitReader, LookupAcrossBlocks) {
    // Both limits must give identical answers; the cache may change only how often blocks are
    // read.
    for (size_t limit : {SIZE_MAX, size_t(0)}) {  // with the block cache, and one block at a time
        SCOPED_TRACE(limit);
        fit_set_block_cache_limit(limit);
        FitFontData fd;
        const auto img = fit_write_image(test_font());
        ASSERT_TRUE(fit_open_image(&fd, img.data(), img.size()));
        EXPECT_STREQ(fd.name, "TestFont");
        EXPECT_EQ(fd.container, kFitFWJ1);
        EXPECT_EQ(fd.code_kind, 2);
        EXPECT_EQ(fit_data_units_per_em(&fd), 1000);
        FontFile& f = *fd.file;
        // Alternate between blocks so a one-block reader has to re-read each time.
        for (int round = 0; round < 2; ++round)
            for (size_t i = 0; i < std::size(kCodes); ++i) {
                EXPECT_EQ(f.glyph_of_code(kCodes[i], 2), i) << std::hex << kCodes[i];
                EXPECT_EQ(f.code_of_glyph(uint32_t(i)), kCodes[i]);
            }
        // Each absent code shares its high byte with one that is present, so the lookup must
        // reject it inside a populated block and not return a neighbour such as 0x0042 for 0x0043.
        for (uint32_t absent : {0x0000u, 0x0043u, 0x00FEu, 0x0101u, 0x3041u, 0xFFFFu})
            EXPECT_EQ(f.glyph_of_code(absent, 2), kFitNoGlyph) << std::hex << absent;
        EXPECT_EQ(f.glyph_of_code(0x41, 3), kFitNoGlyph);  // kind not supported
        GlyphOutline o;
        StemHints h;
        ASSERT_EQ(f.load_glyph_by_code(0x0100, 2, &h, &o), 0);
        // Points are compared in whole font units here, while the advance below is in 64ths: 500
        // becomes 32000.
        EXPECT_EQ(end_of(o, 0).x, 0x100 % 400);
        EXPECT_EQ(o.advance, 500 * 64);
        ASSERT_EQ(f.load_glyph_by_code(0x3042, 2, &h, &o), 0);
        EXPECT_EQ(end_of(o, 0).x, 0x3042 % 400);
        EXPECT_EQ(h.class_selector, 0);
        ASSERT_EQ(f.load_glyph_by_code(0x0041, 2, &h, &o), 0);
        EXPECT_EQ(h.class_selector, 1);
        EXPECT_EQ(f.stream->open_count, 1);  // readers leave the stream as they found it
        fit_data_close(&fd);
        EXPECT_FALSE(fd.loaded);
    }
    // The limit is not part of fd and outlives it, so it is put back for the tests that follow.
    fit_set_block_cache_limit(SIZE_MAX);
}

TEST(FitReader, HeaderVariants) {
    FitImageSource s = test_font();
    FitFontData fd;
    auto img = fit_write_image(s);
    ASSERT_TRUE(fit_open_image(&fd, img.data(), img.size()));
    // Class widths are held in 64ths of a unit, so 90 reads back as 5760.
    EXPECT_EQ(fd.file->face.classes[1][1], 90 * 64);

    s.units_per_em = 2048;
    img = fit_write_image(s);
    // The same fd is opened again without a close in between; the new font has to replace the old
    // one completely.
    ASSERT_TRUE(fit_open_image(&fd, img.data(), img.size()));
    EXPECT_EQ(fit_data_units_per_em(&fd), 2048);

    s.units_per_em = 1000;
    s.encoding = 1;  // UTF-16BE names: "AB"
    // The explicit length is needed because the name contains zero bytes; without it the string
    // would end at the first one and be empty.
    s.name = std::string("\0A\0B", 4);
    img = fit_write_image(s);
    ASSERT_TRUE(fit_open_image(&fd, img.data(), img.size()));
    // The encoding decides the code kind: fonts that leave it unset report 2, this one reports 3,
    // and lookups have to pass the matching kind.
    EXPECT_EQ(fd.code_kind, 3);
    EXPECT_EQ(fd.file->glyph_of_code(0x41, 3), 0);

    s.encoding = 2;
    img = fit_write_image(s);
    EXPECT_FALSE(fit_open_image(&fd, img.data(), img.size()));

    s.encoding = 0;
    s.name = std::string(70, 'n');  // too long to keep
    img = fit_write_image(s);
    ASSERT_TRUE(fit_open_image(&fd, img.data(), img.size()));
    // An overlong name costs only the name, which becomes empty and is not cut short; the font
    // still opens.
    EXPECT_STREQ(fd.name, "");
}

TEST(FitReader, FwjmContainer) {
    FitImageSource s;
    s.fwjm = true;
    s.units_per_em = 256;
    s.ascent = 224;
    s.glyphs.push_back({0x41, 7, nib("64 7 0A 34 5 28 6 28 2")});
    auto img = fit_write_image(s);
    FitFontData fd;
    ASSERT_TRUE(fit_open_image(&fd, img.data(), img.size()));
    EXPECT_EQ(fd.container, kFitFWJM);
    GlyphOutline o;
    StemHints h;
    ASSERT_EQ(fd.file->load_glyph_by_code(0x41, 2, &h, &o), 0);
    EXPECT_EQ(h.class_selector, 7);
    // Stored y counts from the bottom of the em, so the part below the baseline, 256 - 224 = 32,
    // comes off: 0x34 is 52 and the point lands at 20.
    EXPECT_EQ(end_of(o, 0).y, 0x34 - (256 - 224));
    s.encoding = 1;  // not for this kind
    img = fit_write_image(s);
    EXPECT_FALSE(fit_open_image(&fd, img.data(), img.size()));
}

TEST(FitReader, DamagedImages) {
    const auto good = fit_write_image(test_font());
    FitFontData fd;
    // Cut anywhere before the end of the tables: the open fails.
    const uint32_t f = 1556, blocks_end = f + 84 + 256 * 8 + 2048;
    // With f at 1556, blocks_end is 5736. The cuts run from an empty image through the 84 bytes of
    // the face to just past blocks_end, where the tables still continue.
    for (size_t cut : {size_t(0), size_t(3), size_t(100), size_t(f), size_t(f + 40), size_t(f + 84 + 100),
                       size_t(blocks_end - 1), size_t(blocks_end + 8)}) {
        std::vector<uint8_t> img(good.begin(), good.begin() + long(cut));
        EXPECT_FALSE(fit_open_image(&fd, img.data(), img.size())) << cut;
    }
    // Cut inside the last glyph program: the font opens, that glyph fails, others work.
    {
        std::vector<uint8_t> img(good.begin(), good.end() - 1);
        ASSERT_TRUE(fit_open_image(&fd, img.data(), img.size()));
        GlyphOutline o;
        // The hints pointer may be null when only the outline or the status is wanted.
        EXPECT_EQ(fd.file->load_glyph_by_code(0xFFFD, 2, nullptr, &o), kFitPastEnd);
        EXPECT_EQ(fd.file->load_glyph_by_code(0x41, 2, nullptr, &o), 0);
    }
    // Works on a fresh copy, so each case differs from the good image by one big-endian 32-bit
    // word.
    const auto patched = [&](size_t at, uint32_t v) {
        std::vector<uint8_t> img = good;
        bytes::put_u32be(&img[at], v);
        return img;
    };
    // This comes to 3688. The first entry there starts with the block's position, followed four
    // bytes later by its count, which the cases below damage separately.
    const uint32_t face = f, block_tab = face + 84 + 256 * 8;
    const struct { const char* name; std::vector<uint8_t> img; bool opens; } cases[] = {
        {"bad magic", [&] { auto i = good; i[3] = 'X'; return i; }(), false},
        {"face beyond the end", patched(8, 0x7FFFFFF0), false},
        {"block count above 256", patched(block_tab + 4, 300), false},
        {"block beyond the end", patched(block_tab, 0x00FFFFFF), false},
        {"units per em zero", patched(face + 8, 0), false},
        {"largest program absurd", patched(face + 80, 0x7FFFFFFF), false},
        {"largest program too small", patched(face + 80, 2), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One fd serves all cases, so the last one also shows that a font opens normally after a
        // run of refusals.
        ASSERT_EQ(fit_open_image(&fd, c.img.data(), c.img.size()), c.opens);
        if (c.opens) {  // a program longer than the face says is bad data, not an overrun
            GlyphOutline o;
            EXPECT_EQ(fd.file->load_glyph_by_code(0x41, 2, nullptr, &o), kFitBadData);
        }
    }
}

TEST(FitReader, ReadFile) {
    FitFontData fd;
    EXPECT_FALSE(fit_read_file("/nonexistent/dir/none.fit", &fd));
    // With no image read, opening fails and the ascent query answers -1.
    EXPECT_FALSE(fit_open_font(&fd));
    EXPECT_EQ(fit_data_ascent(&fd), -1);
    const auto img = fit_write_image(test_font());
    // The process id keeps test runs going on at the same time from sharing a file.
    const std::string path = "/tmp/qvd_fit_test_" + std::to_string(getpid()) + ".fit";
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(out);
    std::fwrite(img.data(), 1, img.size(), out);
    std::fclose(out);
    // Reading only fills fd.image; the font is usable after the separate open below.
    ASSERT_TRUE(fit_read_file(path.c_str(), &fd));
    EXPECT_EQ(fd.image.size(), img.size());
    ASSERT_TRUE(fit_open_font(&fd));
    EXPECT_EQ(fit_data_ascent(&fd), 880);
    std::remove(path.c_str());
}

TEST(FitReader, NameTable) {
    EXPECT_STREQ(fit_font_name(0), "FiT1KMatisseV-B-U");
    EXPECT_STREQ(fit_font_name(13), "FiT1KZarn_KakuGoRom-DB-U");
    // Index 22 is the last entry; an index outside the table on either side gives null.
    EXPECT_STREQ(fit_font_name(22), "FiTRodinL");
    EXPECT_EQ(fit_font_name(23), nullptr);
    EXPECT_EQ(fit_font_name(-1), nullptr);
}

}  // namespace
