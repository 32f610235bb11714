// The glyph cache: cell classes, shared and dropped glyphs, cells freed and taken again,
// pages that go with their last cell, glyphs that do not exist, and font files that are
// missing (logged once, their text in a font that exists).
#include <gtest/gtest.h>
#include "support/test_paths.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/file.h"
#include "support/gl_env_2d.h"
#include "txt_fonts_util.h"
#include "ui2d/fonts/fit_cache.h"
#include "ui2d/fonts/fit_font.h"
#include "render/spr_queue.h"

namespace {
size_t count_of(const std::string& s, const std::string& what) {
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
}
}  // namespace

TEST(FitCache, CellClassesAndPixelSizes) {
    struct Case {
        int w, h, size;
    } cases[] = {
        {14 + 2, 30 + 2, 32}, {15 + 2, 14 + 2, 24}, {5 + 2, 5 + 2, 16}, {510 + 2, 3, 512}, {511 + 2, 3, 0}, {3, 600, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(fit_cell_size(c.w, c.h), c.size) << c.w << "x" << c.h;
    EXPECT_EQ(fit_pixel_size(14), 15);
    EXPECT_EQ(fit_pixel_size(20), 20);
}

TEST(FitCache, SharesDropsAndReusesCells) {
    REQUIRE_GL_2D();
    ui2d_use_root();
    if (!ui2d_install_demo_fonts()) GTEST_SKIP() << "no demo fonts";
    FitFont* a = fit_font_create();
    FitFont* b = fit_font_create();
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(fit_font_load(a, 0));
    ASSERT_TRUE(fit_font_load(b, 0));
    const FitCacheStats before = fit_cache_stats();

    GlyphCell ga{}, gb{};
    ASSERT_TRUE(fit_glyph_get(a, 'A', &ga));
    ASSERT_TRUE(fit_glyph_get(b, 'A', &gb));  // same request: the same cell
    EXPECT_EQ(ga.page, gb.page);
    EXPECT_EQ(ga.x, gb.x);
    EXPECT_EQ(ga.y, gb.y);
    EXPECT_EQ(gb.owner, a);
    EXPECT_EQ(fit_cache_stats().glyphs, before.glyphs + 1);
    EXPECT_GT(ga.advance, 0);

    // A cell freed by dropping a font is the next one its class hands out, while the page
    // stays for the other font's cell.
    GlyphCell b_only{};
    ASSERT_TRUE(fit_glyph_get(b, 'B', &b_only));
    EXPECT_EQ(b_only.size, ga.size);
    EXPECT_TRUE(fit_glyph_drop_font(a));
    EXPECT_FALSE(fit_glyph_drop_font(a));
    EXPECT_EQ(fit_cache_stats().glyphs, before.glyphs + 1);
    GlyphCell again{};
    ASSERT_TRUE(fit_glyph_get(b, 'A', &again));  // re-rendered for b into the freed cell
    EXPECT_EQ(again.owner, b);
    EXPECT_EQ(again.x, ga.x);
    EXPECT_EQ(again.y, ga.y);
    EXPECT_EQ(again.page, ga.page);

    // A space has a cell and an advance; a code without a glyph is nothing and advances by
    // the cell width times the scale.
    GlyphCell space{};
    ASSERT_TRUE(fit_glyph_get(b, ' ', &space));
    EXPECT_EQ(space.width, 20);
    EXPECT_EQ(space.height, 20);
    EXPECT_GT(space.advance, 0);
    b->scale_x = 2.f;
    EXPECT_FALSE(fit_glyph_get(b, 0xFFFE, nullptr));
    EXPECT_FLOAT_EQ(fit_glyph_advance(b, 0xFFFE), 40.f);
    EXPECT_FLOAT_EQ(fit_glyph_advance(b, 'A'), 2.f * float(again.advance));

    // The last cell of a page takes the page with it.
    EXPECT_TRUE(fit_glyph_drop_font(b));
    EXPECT_EQ(fit_cache_stats().glyphs, before.glyphs);
    EXPECT_EQ(fit_cache_stats().pages, before.pages);
    fit_font_destroy(a);
    fit_font_destroy(b);
    delete a;
    delete b;
}

// Advances are remembered per request; they follow the cache: once a font's glyphs are
// dropped and other data is loaded under its index, the same request advances by the new
// font's glyphs, as the cache's own cells say.
TEST(FitCache, RememberedAdvancesFollowTheFontsData) {
    REQUIRE_GL_2D();
    ui2d_use_root();
    if (!ui2d_install_demo_fonts()) GTEST_SKIP() << "no demo fonts";
    auto image = [](int index) {
        std::ifstream in(test_binary_dir() + "/rom/fit/" + fit_font_name(index) + ".fit", std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::vector<uint8_t> first = image(0), second = image(21);
    ASSERT_FALSE(first.empty() || second.empty());
    FitFont* f = fit_font_create();
    ASSERT_TRUE(fit_font_load_image(f, 0, first.data(), first.size()));
    const std::string text = "AMWfij.0";
    std::vector<float> before;
    for (char c : text) {
        GlyphCell g{};
        ASSERT_TRUE(fit_glyph_get(f, uint8_t(c), &g)) << c;
        before.push_back(fit_glyph_advance(f, uint8_t(c)));
        EXPECT_FLOAT_EQ(before.back(), float(g.advance)) << c;
        EXPECT_FLOAT_EQ(fit_glyph_advance(f, uint8_t(c)), before.back()) << c;   // remembered
    }
    fit_glyph_drop_font(f);
    ASSERT_TRUE(fit_font_load_image(f, 0, second.data(), second.size()));
    bool differs = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const float now = fit_glyph_advance(f, uint8_t(text[i]));
        GlyphCell g{};
        ASSERT_TRUE(fit_glyph_get(f, uint8_t(text[i]), &g));
        EXPECT_FLOAT_EQ(now, float(g.advance)) << text[i];
        differs |= now != before[i];
    }
    EXPECT_TRUE(differs) << "the two fonts advance alike: the case shows nothing";

    // Requests that differ in one part each keep their own advances, asked in turn (twice,
    // so the second round reads what the first remembered).
    struct Request {
        int16_t w, h;
        uint8_t style, weight;
    };
    const Request requests[] = {{20, 20, 0, 0}, {32, 32, 0, 0}, {20, 32, 0, 0}, {20, 20, 1, 0}, {20, 20, 0, 1}};
    float wide[2] = {};
    for (int round = 0; round < 2; ++round)
        for (const Request& r : requests) {
            f->cell_w = r.w, f->cell_h = r.h, f->style = r.style, f->weight = r.weight;
            for (char c : text) {
                const float now = fit_glyph_advance(f, uint8_t(c));
                GlyphCell g{};
                ASSERT_TRUE(fit_glyph_get(f, uint8_t(c), &g));
                EXPECT_FLOAT_EQ(now, float(g.advance)) << c << " at " << r.w << "x" << r.h << " style " << int(r.style);
                if (c == 'M' && r.h == r.w && r.style == 0 && r.weight == 0) wide[r.w == 32] = now;
            }
        }
    EXPECT_NE(wide[0], wide[1]) << "the two sizes advance alike: the case shows nothing";
    fit_glyph_drop_font(f);
    fit_font_destroy(f);
    delete f;
}

TEST(FitCache, SpriteRecordsAndFailedFonts) {
    REQUIRE_GL_2D();
    ui2d_use_root();
    if (!ui2d_install_demo_fonts()) GTEST_SKIP() << "no demo fonts";
    FitFont* f = fit_font_create();
    ASSERT_TRUE(fit_font_load(f, 21));
    SprDraw r;
    ASSERT_TRUE(fit_glyph_to_sprite(&r, f, 'H', 100, 50));
    GlyphCell c{};
    ASSERT_TRUE(fit_glyph_get(f, 'H', &c));
    // The baseline lies at pen y + cell height whatever the glyph.
    EXPECT_FLOAT_EQ(r.pos[1] + float(c.height), 50.f - float(c.row_offset) + 20.f);
    EXPECT_FLOAT_EQ(r.v1 - r.v0, float(c.height));
    EXPECT_TRUE(r.flags & SPR_RECT_BOUND);
    EXPECT_EQ(r.texture, c.page);
    struct Prio {
        float in, out;
    } prios[] = {{40, 31}, {-3, 0}, {7.9f, 7}};
    for (const Prio& p : prios) {
        spr_queue_clear();
        f->priority = p.in;
        ASSERT_TRUE(fit_glyph_draw(f, 'H', 0, 0));
        EXPECT_EQ(spr_queue_count(false, int(p.out)), 1) << p.in;
    }
    spr_queue_clear();
    fit_glyph_drop_font(f);
    fit_font_destroy(f);
    delete f;

    // A font file that is missing: logged once, and its text takes a font that exists.
    fit_font_reset_failures();
    for (int attempt = 0; attempt < 2; ++attempt) {
        testing::internal::CaptureStderr();
        FitFont* missing = fit_font_create();
        EXPECT_TRUE(fit_font_load(missing, 1));  // no demo file under this name
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(missing->font_index, 1);
        EXPECT_TRUE(fit_glyph_get(missing, 'A', nullptr));
        if (attempt == 0) EXPECT_NE(log.find("FiT1KMatisseV-B-U-V is missing; its text uses"), std::string::npos) << log;
        else EXPECT_EQ(log, "") << "logged again";
        fit_glyph_drop_font(missing);
        fit_font_destroy(missing);
        delete missing;
    }
    // With no font file at all: no glyphs, advances by the cell width, logged once.
    char root[] = "/tmp/qvd-nofonts-XXXXXX";
    ASSERT_NE(mkdtemp(root), nullptr);
    fs_init(root, root);
    fit_font_reset_failures();
    testing::internal::CaptureStderr();
    for (int attempt = 0; attempt < 3; ++attempt) {
        FitFont* none = fit_font_create();
        EXPECT_FALSE(fit_font_load(none, 9));
        EXPECT_EQ(none->font_index, 255);
        EXPECT_FALSE(fit_glyph_get(none, 'A', nullptr));
        EXPECT_FLOAT_EQ(fit_glyph_advance(none, 'A'), 20.f);
        fit_font_destroy(none);
        delete none;
    }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count_of(log, "FiT1KNewRodin-B-U is missing and no other font can stand in"), 1u) << log;
    EXPECT_EQ(count_of(log, "cannot open rom/fit/FiT1KNewRodin-B-U.fit"), 1u) << log;
    rmdir(root);
    fit_font_reset_failures();
    ui2d_use_root();
}
