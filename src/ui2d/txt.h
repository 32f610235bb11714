// The text printer: three text layers per render slot, each with a cursor, a font and
// effects; strings (UTF-8, with inline escape sequences) are laid out and queued as
// sprite or glyph draws for the render thread, or drawn at once on the render thread.
// Every call works on the calling thread's slot (layer index) and its current layer.
#pragma once
#include <cstdarg>
#include <cstdint>
#include <vector>

constexpr int TXT_FONTS = 21;
constexpr int TXT_LAYERS = 3;
enum : uint32_t { TXT_CENTRE = 0x1, TXT_RIGHT = 0x2, TXT_MIDDLE = 0x8, TXT_BOTTOM = 0x10 };

void txt_layers_init();  // clears both slots and resets every layer to font 0
void txt_font_release_all();
void txt_fonts_free();   // the teardown's name for txt_font_release_all
int txt_select_layer(int layer);
int txt_reset(int font);
int txt_get_font();
void txt_locate(float x, float y);
void txt_locate_cell(float column, float row);
void txt_move(float dx, float dy);
void txt_clear_offset();
void txt_get_position(float* x, float* y);
float txt_get_x();
void txt_no_snap();
void txt_set_tab(float cells);
void txt_set_fixed_pitch();
void txt_set_flags(uint32_t flags);
uint32_t txt_get_user_word();
uint32_t txt_set_color(uint32_t color);
uint32_t txt_get_color();
void txt_push_color(uint32_t color);
void txt_pop_color();
void txt_set_alpha(float alpha);
bool txt_set_size(float width, float height);
void txt_get_size(float* width, float* height);
float txt_get_char_width();
float txt_get_char_height();
void txt_set_scale(float sx, float sy);
void txt_get_scale(float* sx, float* sy);
void txt_set_spacing(float character, float line);
void txt_set_priority(float p);
void txt_push_priority(float p);
void txt_pop_priority();
void txt_set_current_priority(float p);
void txt_set_shadow(float width, uint32_t color);
void txt_set_edge_style(bool extra);  // the border drawn along the axes as well
void txt_font_release(int font);      // one font's outline file and glyphs
void txt_set_style(int style);

void txt_print(const char* text);
void txt_vprintf(const char* format, va_list ap);
void txt_printf(const char* format, ...);
void txt_print_immediate(const char* text);
void txt_printf_immediate(const char* format, ...);
void txt_immediate_begin();
void txt_immediate_end();
void txt_advance(const char* text);
int txt_measure(int32_t rect[4], const char* text);
void txt_draw_box(const int32_t rect[4], float margin, uint32_t color);
// A filled box drawn at once (render thread, inside a 2D pass).
void txt_draw_box_immediate(const int32_t rect[4], uint32_t color);
void txt_box_string(const char* text, float margin);
// The console's dark panel with its top-left text cell at (x, y): 20 cells wide and
// con_line_count() rows high in the current layer's cell size and scale, 4 pixels of
// margin all round.
void txt_draw_panel(float x, float y);
// Rewrites "$0".."$7" and "$$" into escape sequences; never writes more than out_size
// bytes (the result is cut at a character boundary and always terminated). 0, or -1 for
// null pointers or no room.
int txt_expand_codes(const char* text, char* out, int out_size);

// The outline font file (rom/fit) printer font `font` draws with; -1 for the bitmap fonts.
int txt_font_file(int font);

// The fixed-cell fonts, cut from our outline fonts: the sheet fonts 0..3 (16 x 16 cells,
// whose art romtool writes into sprites 0..3 of bank 3) and fonts 19 (9 x 15 cells) and
// 20 (8 x 13), one-bit glyphs drawn with glBitmap at the raster position.
struct FitFont;
int txt_cell_font_file(int font);  // the outline font file a cell font is cut from; -1 for others
struct TxtCellGlyph {
    int w = 0, h = 0;
    int left = 0, top = 0;      // of the top-left pixel in the cell
    std::vector<uint8_t> alpha;  // w x h, top row first
};
// One printable ASCII character of cell font `font` from `source` (which it re-sizes).
bool txt_cut_glyph(FitFont* source, int font, uint32_t code, TxtCellGlyph* out);
struct TxtSheetArt {
    int cell_w = 0, cell_h = 0, w = 0, h = 0;
    std::vector<uint8_t> alpha;  // w x h coverage, top row first
};
bool txt_sheet_art(int font, FitFont* source, TxtSheetArt* out);
// Fonts 19 and 20, made on first use; null when no outline font can be read (logged once).
struct TxtBitmapFont;
const TxtBitmapFont* txt_bitmap_font(int font);
struct TxtBitmapGlyph {
    int w = 0, h = 0;
    int left = 0, top = 0;      // of the top-left bit from the cursor (the cell's top-left)
    std::vector<uint8_t> bits;  // w x h, 0 or 1, top row first
};
bool txt_bitmap_glyph(const TxtBitmapFont* font, uint32_t code, TxtBitmapGlyph* out);
int txt_bitmap_cell_width(const TxtBitmapFont* font);

// A system screen's text: the printer's font 10 in 12-pixel cells from (x, y); x -1 centres
// each line on the screen.
void screen_draw_text(int x, int y, const char* text);

// Read-only views for tests and tools.
struct TxtBounds {
    float left, top, right, bottom;
};
TxtBounds txt_last_bounds();
