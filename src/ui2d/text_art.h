// Demo art with text in it, made by our tools: a line of text cut from our outline fonts
// and laid out as the text printer lays a line out (the pen snapped to whole pixels, each
// glyph's advance), so what the art shows reads like printed text. The start-up notice's
// picture and the demo movies' captions are made with it; the end-to-end tests take the
// lines' places from the same tables.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct FitFont;

// The pen's advance over the line in printer font `font` at cell `size` (from `source`,
// that font's outline file).
int text_art_width(FitFont* source, const char* utf8, int size);
// Adds the line's coverage into `alpha` (w x h, top row first; the larger value wins),
// with its cell's top-left at (x, y). False when a character has no glyph.
bool text_art_draw(FitFont* source, const char* utf8, int size, int x, int y, std::vector<uint8_t>& alpha, int w,
                   int h);
// An opaque ARGB pixel with black ink of `coverage` (0..255) over it.
uint32_t text_art_ink_black(uint32_t pixel, uint32_t coverage);

// The start-up notice: sprite 0 of bank 4, which the notice screen draws centred on the
// screen: a dark panel with these lines, each centred across the picture.
constexpr int NOTICE_ART_W = 800, NOTICE_ART_H = 400;
constexpr uint32_t NOTICE_ART_PANEL = 0xFF101830u, NOTICE_ART_INK = 0xFFF0F0F0u;
struct TextArtLine {
    const char* text;  // UTF-8
    int font;          // text printer font (an outline one)
    int size;          // character cell, pixels
    int y;             // top of the line's cell in the picture
};
int notice_art_line_count();
const TextArtLine& notice_art_line(int i);
struct SprWriteBank;
// Puts the notice picture in front of the bank's sprites (as sprite 0). `font_of` gives the
// outline font of a font file (null when it cannot); false when a line could not be drawn.
bool notice_art_add(SprWriteBank& bank, FitFont* (*font_of)(int file));

// The logo screen's three pictures, appended to the bank as the sprites logo_art_sprite(0..2)
// (LOGO_ART_W x LOGO_ART_H each, a dark plate with centred lines): the game's title over an
// accent bar, the demo set's maker, the fonts' notice. False when a line could not be drawn.
// The plate reaches below the lines to carry the board's MAIN ID, which the logo screen
// prints in white 108 pixels below the screen's centre.
constexpr int LOGO_ART_W = 640, LOGO_ART_H = 300;
constexpr int LOGO_ART_X = 512, LOGO_ART_Y = 300;  // the pictures' centre on the cabinet's screen
const char* logo_art_sprite(int i);
const TextArtLine& logo_art_title();  // the title's line in the first picture
bool logo_art_add(SprWriteBank& bank, FitFont* (*font_of)(int file));

// The demo movies' captions: white lines on a black band across each frame (frames of
// MOVIE_ART_W x MOVIE_ART_H), centred, the band from MOVIE_ART_BAND_Y for
// MOVIE_ART_BAND_H rows. Null for a movie without a caption.
constexpr int MOVIE_ART_W = 1024, MOVIE_ART_H = 600, MOVIE_ART_BAND_Y = 260, MOVIE_ART_BAND_H = 80;
constexpr int MOVIE_ART_FONT = 10, MOVIE_ART_SIZE = 48;
const char* movie_art_caption(const char* movie_name);
// The caption's coverage over a whole frame; false when it cannot be drawn.
bool movie_art_caption_mask(const char* movie_name, FitFont* (*font_of)(int file), std::vector<uint8_t>* mask);

// A button's word: the line in printer font TEXT_ART_LABEL_FONT at cell `size`, centred in
// a w x h box of clear ground (screen pixels, drawn unscaled over the plate), in `ink`.
// The screens' art lists its labels; the layouts place the boxes by the same list.
constexpr int TEXT_ART_LABEL_FONT = 10;
struct TextArtLabel {
    std::string sprite;  // the sprite's name, and the layouts' picture source
    std::string text;    // UTF-8
    int size = 24;
    int w = 0, h = 0;
    uint32_t ink = 0xFFFFFFFFu;
};
// A label where a screen shows it: its box's top-left in screen pixels.
struct TextArtPlaced {
    TextArtLabel label;
    int x = 0, y = 0;
};
// The layout's picture of a label (its box, the sprite by name) and an unscaled layer of
// picture `picture` showing it at its place.
struct AetWPicture;
struct AetWLayer;
AetWPicture text_art_label_picture(const TextArtLabel& label);
AetWLayer text_art_label_layer(const TextArtPlaced& placed, int picture);
// Puts the label on top of the named composition of a finished scene (after any stretch, so
// it keeps its size): false when the scene's root has no composition of that name.
struct AetWScene;
bool text_art_label_comp(AetWScene& scene, const std::string& comp, const TextArtPlaced& placed);
// Puts a label centred on the plate of a finished scene's composition: its last picture
// layer as the layout draws it (constant place and scale, no anchor); the box takes the
// plate's width and the line's cell plus 8 rows (at most the plate's height). Fills the
// label's box and place; false (nothing put) when the composition or its plate is not there.
bool text_art_label_plate(AetWScene& scene, const std::string& comp, TextArtPlaced* placed);
// The top of the line's cell in its box.
int text_art_label_top(const TextArtLabel& label);
// Appends one texture holding the labels and a named sprite for each. Without a font
// (`font_of` null or failing) the boxes stay clear and the answer is false.
bool text_art_add_labels(SprWriteBank& bank, const char* texture, const std::vector<TextArtLabel>& labels,
                         FitFont* (*font_of)(int file));
// The same for placed labels (their places play no part in the texture).
bool text_art_add_placed(SprWriteBank& bank, const char* texture, const std::vector<TextArtPlaced>& placed,
                         FitFont* (*font_of)(int file));
// The placed label of sprite `sprite`; the first when none is (`placed` is never empty).
const TextArtPlaced& text_art_find_placed(const std::vector<TextArtPlaced>& placed, const char* sprite);
