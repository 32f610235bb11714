// Legibility of drawn text, for the text tests and the end-to-end tests: does this region
// of a picture hold this text, in this printer font at this size? The region's pixels are
// compared glyph by glyph with the rasteriser's own coverage of each glyph, laid out as
// the text printer lays a line out (pen snapped to whole pixels, each glyph's advance, the
// spacing). A filled box, an empty cell, ink between glyphs or a wrong glyph fails.
//
// On a captured frame: read it with picture_read, give the region where the screen's
// layout puts the line (a few pixels of slack around it), the line and its look:
//
//     Picture pic;
//     ASSERT_TRUE(picture_read(capture_path, &pic));
//     EXPECT_TRUE(text_legible(pic, {28, 44, 400, 20}, "SYSTEM STARTUP", {10, 12}));
//
// The fonts are the demo set's (rom/fit of the build tree) unless legibility_font_root
// names another folder.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/picture.h"

struct TextRegion {
    int x = 0, y = 0, w = 0, h = 0;  // pixels, y downward
};

struct TextLook {
    int font = 5;              // printer font: 0..3 sheets, 5..18 outline fonts, 19 and 20 bitmap fonts
    float size = 20;           // character cell (txt_set_size); the bitmap fonts' cells are fixed
    float scale_x = 1, scale_y = 1;
    float spacing = 0;         // extra pixels after each character (txt_set_spacing)
    float min_correlation = 0.9f;
    // An edged line (txt_set_shadow: four diagonal copies `edge` pixels out in edge_colour
    // under the glyph): the glyphs' colour and the edge, 0 for none. On a background
    // between the two colours the edge is ink as much as the glyph is.
    uint32_t colour = 0xFFFFFFFFu;
    float edge = 0;
    uint32_t edge_colour = 0xFF000000u;
};

struct GlyphMatch {
    uint32_t code = 0;
    int x = 0, y = 0, w = 0, h = 0;  // the glyph's ink box in the picture
    float correlation = 0;           // drawn pixels against the rasteriser's coverage
    float ink = 0;                   // drawn ink / expected ink
};

struct Legibility {
    bool ok = false;
    std::string why;       // what failed first, naming the glyph
    int x = 0, y = 0;      // where the line's pen started in the picture
    float line_correlation = 0;
    std::vector<GlyphMatch> glyphs;  // the drawn (non-blank) glyphs in order
};

// Checks that `region` of `pic` holds the UTF-8 line `text` drawn in `look`.
Legibility legibility_check(const Picture& pic, const TextRegion& region, const char* text, const TextLook& look);
// The same as a test assertion, with the reason and the scores in its message.
testing::AssertionResult text_legible(const Picture& pic, const TextRegion& region, const char* text,
                                      const TextLook& look);

// A label of our own art where its screen shows it (ui2d/text_art.h): its line in its box,
// with a few pixels of slack.
struct TextArtPlaced;
testing::AssertionResult label_legible(const Picture& pic, const TextArtPlaced& label);
// The outline font of a font file from the same folder (null when it cannot load): the
// art writers' fonts for a test's own banks.
struct FitFont;
FitFont* legibility_font(int file);

// Where the outline font files are read from (default: the build tree's rom/fit).
void legibility_font_root(const std::string& folder);
