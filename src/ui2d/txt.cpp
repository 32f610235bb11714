// The text printer: layers, fonts, cursor and effects, escape sequences, line layout and
// the glyph draws of outline, bitmap-sheet and double-byte page fonts.
#include "ui2d/txt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/debugflags.h"
#include "ui2d/debug_console.h"
#include "base/log.h"
#include "base/text.h"
#include "render/gl_api.h"
#include "render/render_thread.h"
#include "render/screen.h"
#include "ui2d/fonts/fit_cache.h"
#include "ui2d/lifecycle.h"
#include "render/no_display.h"
#include "render/spr.h"
#include "render/spr_queue.h"
#include "render/spr_shapes.h"

// Turns strings into glyph draws. print converts UTF-8 to 16-bit codes and hands them to layout,
// which applies escapes, aligns lines, draws characters and moves the cursor; glyphs go to the
// drawing queues or straight to GL. Settings live in the current TextLayer of the slot
// render_layer_slot picks, while outline font objects are shared by both slots, so setters copy
// size, style and scale into them. Callers reset a layer to a font, locate, then set flags and
// print, because a reset clears the settings and a locate clears the flags. Layouts that draw
// nothing may be remembered and replayed.
void txt_bitmap_draw(const TxtBitmapFont* font, uint32_t code);  // txt_bitmap.cpp

namespace {

struct FontDesc {
    int32_t sprite;  // bank << 16 | index; -1 none
    int16_t cell_w, cell_h;
    int32_t first_code;
    bool pages;      // double-byte page table (font 4)
    int32_t file_id;  // -1: not a font file
};
// The index is the font number. Fonts 5 to 18 are outline files whose ids skip numbers (font 7
// uses file 4), so the two must not be mixed up; 19 and 20 have neither sprite nor file and take
// the GL bitmap path.
const FontDesc kFonts[TXT_FONTS] = {
    {int32_t(3 << 16 | 0), 12, 12, 32, false, -1}, {int32_t(3 << 16 | 1), 12, 12, 32, false, -1},
    {int32_t(3 << 16 | 2), 10, 16, 0, false, -1},  {int32_t(3 << 16 | 3), 8, 12, 0, false, -1},
    {-1, 16, 16, 0, true, -1},
    {-1, 20, 20, 0, false, 0},  {-1, 20, 20, 0, false, 2},  {-1, 20, 20, 0, false, 4},  {-1, 20, 20, 0, false, 6},
    {-1, 20, 20, 0, false, 8},  {-1, 20, 20, 0, false, 9},  {-1, 20, 20, 0, false, 11}, {-1, 20, 20, 0, false, 13},
    {-1, 20, 20, 0, false, 14}, {-1, 20, 20, 0, false, 16}, {-1, 20, 20, 0, false, 18}, {-1, 20, 20, 0, false, 19},
    {-1, 20, 20, 0, false, 21}, {-1, 20, 20, 0, false, 22},
    {-1, 9, 15, 0, false, -1},  {-1, 8, 13, 0, false, -1},
};
// Font 4's pages in bank 63: page 0 = sprite 8, page 1 = sprite 9, pages 2..9 = sprites 0..7.
int32_t font4_page_sprite(int page) { return int32_t(63 << 16 | (page == 0 ? 8 : page == 1 ? 9 : page - 2)); }

// One per letter of code_index's table. A code number is also a bit number in the 32-bit masks, so
// it has to stay below 32.
constexpr int kCodes = 28;
// The parser fills both forms of the value; the code that applies it picks the integer or the
// fraction.
struct Override {
    int32_t i;
    float f;
};

// One layer's whole state. The memos below compare and copy it byte for byte, so it must stay
// plain data without owning members.
struct TextLayer {
    int32_t number;
    // cx and cy are the cursor; line_x and top_y are where a line feed and a form feed return to.
    // The offsets are added when drawing and do not move the cursor.
    float cx, cy, line_x, top_y, off_x, off_y, char_sp, line_sp, sx, sy, ch, cw;
    uint32_t color, user_word, flags, line_align, saved_color;
    float edge_w;
    uint32_t edge_color;
    uint8_t edge_style;
    float shadow_off;
    uint32_t shadow_color;
    int32_t style;
    // tab is in pixels from line_x. A nonzero pitch makes blanks and tabs advance by that multiple
    // of the cell width instead of the font's own advance.
    float tab, pitch;
    // Glyphs are drawn with cur_prio, which goes back to prio when a print ends.
    float prio, cur_prio, saved_prio;
    int32_t font;
    // Two signed bytes per code below 256; the first, times sx, shifts the glyph left. Null means
    // no shift.
    const int8_t* bearing;
    const FontDesc* desc;
    int32_t file_id;
    // Points at the shared table entry and not at the object, so a released font reads as null
    // from every layer that uses it.
    FitFont** font_slot;
    bool snap;
    // Tallest character of the current line so far, in scaled pixels; a line feed uses it and sets
    // it to 0.
    float line_h;
    float bounds[4];
    // Bit n of mask means values[n] applies to the next character; saved_mask is what mask is
    // refilled from while lifetime lasts.
    uint32_t mask, saved_mask;
    Override values[kCodes];
    // Characters the overrides still cover: 0 is the next one alone, a negative number has no end
    // within the print.
    int32_t lifetime;
};

struct Slot {
    TextLayer layers[TXT_LAYERS];
    // Points into this slot's own array, so a copied Slot would still refer to the original's
    // layers.
    TextLayer* current;
};
Slot g_slots[2];
// Font objects of the 14 outline fonts, shared by both slots (indexed by font number).
FitFont* g_font_objects[TXT_FONTS] = {};

Slot& slot() { return g_slots[render_layer_slot() & 1]; }
TextLayer& L() { return *slot().current; }

// Null for fonts without a file, and for outline fonts before txt_reset creates the object or
// after a release.
FitFont* font_object(const TextLayer& l) { return l.font_slot ? *l.font_slot : nullptr; }

// Puts everything but the layer's number back to defaults, position and flags included; an unknown
// font number becomes font 0.
void reset_layer(TextLayer& l, int font) {
    const int32_t number = l.number;
    l = TextLayer{};
    l.number = number;
    if (font < 0 || font >= TXT_FONTS) font = 0;
    const FontDesc& d = kFonts[font];
    l.sx = l.sy = 1.f;
    l.color = 0xFFFFFFFFu;
    l.shadow_color = 0xFFFFFFFFu;
    l.prio = l.cur_prio = l.saved_prio = 7.f;
    l.snap = true;
    l.font = font;
    l.desc = &d;
    l.cw = d.cell_w;
    l.ch = d.cell_h;
    l.file_id = d.file_id;
    l.font_slot = d.file_id >= 0 ? &g_font_objects[font] : nullptr;
}

// Runs during static initialisation, since L() would dereference a null current pointer before
// txt_layers_init has run.
struct LayersInit {
    LayersInit() { txt_layers_init(); }
} g_layers_init;

// ---- escape sequences --------------------------------------------------------------

int code_index(uint16_t c) {
    // The position of a letter is its code number, used as mask bit and as index into values;
    // reordering the string would change what the escapes do.
    static const char kLetters[] = "?FCcILBbxDdSsZzAXY?=-+|{}r_;";
    // The question mark stands at positions 0 and 18, and 18 is the one the parser handles.
    if (c == '?') return 18;
    // The test against 128 matters because the cast cuts a wide code to its low byte: 0x0143 would
    // otherwise pass for the letter C.
    for (int n = 1; n < kCodes; ++n)
        if (n != 18 && kLetters[n] == char(c) && c < 128) return n;
    return -1;
}
// Edge width and shadow distance are read as fractions, and come out as 0 when their value lacks
// the exclamation mark.
bool is_fraction_code(int n) { return n == 6 || n == 9; }

// Parses the run of escape sequences at s[i] (s[i] is ESC); returns the index after it.
int parse_escapes(TextLayer& l, const uint16_t* s, int n, int i) {
    // A sequence is ESC, a letter, optionally 30 with a lifetime character, then a value ended by
    // 29 or by the next ESC. A whole run is taken at once, so several overrides can gather for the
    // same character.
    while (i < n && s[i] == 27) {
        const int code = i + 1 < n ? code_index(s[i + 1]) : -1;
        if (code < 0) return i + 1;  // the ESC alone is dropped; the next character prints
        i += 2;
        // The character after 30 sets the lifetime: 3 covers three characters, ^ has no end, $
        // covers just the next one. Others are skipped and leave it as it was.
        if (i < n && s[i] == 30) {
            if (i + 1 < n) {
                const uint16_t t = s[i + 1];
                if (t >= '1' && t <= '9') l.lifetime = t - '0';
                else if (t == '^') l.lifetime = -1;
                else if (t == '$') l.lifetime = 0;
            }
            // The string may end right after the 30, so the index is held at n.
            i = std::min(n, i + 2);
        }
        bool neg = false, hex = false, frac = false, seen_point = false;
        int64_t iv = 0;
        double fv = 0, scale = 0.1;
        // Without a 29 or another ESC the value runs to the end of the string and swallows the
        // text that follows.
        for (; i < n && s[i] != 29 && s[i] != 27; ++i) {
            const uint16_t c = s[i];
            // A hash switches to hexadecimal and an exclamation mark to a fraction, whichever
            // comes first. Characters that fit nowhere are passed over, which is how the x in
            // #0x00ff0000 drops out.
            if (c == '#' && !frac) hex = true;
            else if (c == '!' && !hex) frac = true;
            else if (c == '-' && iv == 0 && fv == 0) neg = true;
            else if (hex && ((c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'))) {
                const int d = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
                // Keeps the last eight digits, so a longer number cannot overflow.
                iv = ((iv << 4) | d) & 0xFFFFFFFF;
            } else if (frac && c == '.') {
                seen_point = true;
            } else if (c >= '0' && c <= '9') {
                if (frac && seen_point) {
                    fv += (c - '0') * scale;
                    scale /= 10;
                } else if (frac) {
                    fv = fv * 10 + (c - '0');
                } else if (iv < 100000000000LL) {
                    // Once the number has reached the limit above, further digits are ignored,
                    // which keeps the 64-bit value from overflowing.
                    iv = iv * 10 + (c - '0');
                }
            }
        }
        // Steps over a closing 29 but leaves an ESC in place for the outer loop.
        if (i < n && s[i] == 29) ++i;
        Override v{};
        // Hexadecimal values keep their bit pattern and ignore a minus, so the colour 0xFFFF0000
        // survives as a negative integer.
        v.i = hex ? int32_t(uint32_t(iv)) : int32_t(neg ? -iv : iv);
        v.f = frac ? float(neg ? -fv : fv) : (is_fraction_code(code) ? 0.f : float(v.i));
        // The question mark carries no override of its own: -1 keeps the pending ones until the
        // print ends, 0 drops them at once.
        if (code == 18) {
            l.lifetime = v.i;
            if (v.i == 0) l.mask = l.saved_mask = 0;
            continue;
        }
        // These two take up their value like the others, but nothing is stored.
        if (code == 21 || code == 27) continue;
        l.values[code] = v;
        l.mask |= 1u << code;
        // Set in both masks, so that restore_overrides can bring the value back for the next
        // character.
        l.saved_mask |= 1u << code;
    }
    return i;
}

// The state the per-character overrides change, saved around one character.
struct Saved {
    uint32_t color;
    int32_t style;
    float edge_w;
    uint32_t edge_color;
    uint8_t edge_style;
    float shadow_off;
    uint32_t shadow_color;
    float cw, ch;
};

// The layer keeps the style as given, while the font object gets it limited to 0..3.
void push_font_style(TextLayer& l) {
    if (FitFont* f = font_object(l)) f->style = uint8_t(std::clamp(l.style, 0, 3));
}
// The limits keep the size within int16_t; fractions of a pixel are cut off.
void push_font_size(TextLayer& l) {
    if (FitFont* f = font_object(l)) {
        f->cell_w = int16_t(std::clamp(l.cw, 0.f, 4096.f));
        f->cell_h = int16_t(std::clamp(l.ch, 0.f, 4096.f));
    }
}

Saved apply_overrides(TextLayer& l) {
    const Saved s{l.color, l.style, l.edge_w, l.edge_color, l.edge_style, l.shadow_off, l.shadow_color, l.cw, l.ch};
    // Bits are tested in rising order, which matters where two codes touch the same field.
    const uint32_t m = l.mask;
    auto on = [m](int n) { return (m >> n) & 1u; };
    if (on(2)) l.color = uint32_t(l.values[2].i);
    // Replaces red, green and blue but keeps the alpha, including one that code 2 has just set.
    if (on(3)) l.color = (l.color & 0xFF000000u) | (uint32_t(l.values[3].i) & 0xFFFFFFu);
    if (on(4)) {
        l.style = l.values[4].i;
        push_font_style(l);
    }
    if (on(6)) l.edge_w = l.values[6].f;
    if (on(7)) l.edge_color = uint32_t(l.values[7].i);
    if (on(8)) l.edge_style = l.values[8].i != 0;
    if (on(9)) l.shadow_off = l.values[9].f;
    if (on(10)) l.shadow_color = uint32_t(l.values[10].i);
    if (on(13)) {
        l.cw = float(l.values[13].i);
        push_font_size(l);
    }
    if (on(14)) {
        // A taller character must rise to stay on its line. Going from 16 to 24 at scale 1 moves
        // the cursor up 4 pixels in middle-aligned text and 8 in bottom-aligned text.
        const float grow = (float(l.values[14].i) - l.ch) * l.sy;
        l.ch = float(l.values[14].i);
        push_font_size(l);
        if (l.line_align & TXT_MIDDLE) l.cy -= grow / 2;
        else if (l.line_align & TXT_BOTTOM) l.cy -= grow;
    }
    // This shift stays after the character, unlike those of codes 16 and 17, which
    // restore_overrides takes back.
    if (on(15)) l.cx += float(l.values[15].i);
    if (on(16)) l.cx += float(l.values[16].i);
    if (on(17)) l.cy += float(l.values[17].i);
    // Sets the column measured from the start of the line, wherever the cursor was; this too stays
    // in effect.
    if (on(25)) l.cx = l.line_x + float(l.values[25].i);
    return s;
}

void restore_overrides(TextLayer& l, const Saved& s) {
    // Must still be the mask apply_overrides saw, so it is read before being cleared below.
    const uint32_t m = l.mask;
    auto on = [m](int n) { return (m >> n) & 1u; };
    if (on(2) || on(3)) l.color = s.color;
    if (on(4)) {
        l.style = s.style;
        push_font_style(l);
    }
    if (on(6)) l.edge_w = s.edge_w;
    if (on(7)) l.edge_color = s.edge_color;
    if (on(8)) l.edge_style = s.edge_style;
    if (on(9)) l.shadow_off = s.shadow_off;
    if (on(10)) l.shadow_color = s.shadow_color;
    if (on(13) || on(14)) {
        l.cw = s.cw;
        l.ch = s.ch;
        push_font_size(l);
    }
    // Subtracted instead of restored from a saved position, because advance has moved the cursor
    // in between.
    if (on(16)) l.cx -= float(l.values[16].i);
    if (on(17)) l.cy -= float(l.values[17].i);
    l.mask = 0;
    if (l.lifetime != 0) {
        l.mask = l.saved_mask;
        // With lifetime 3 the first two characters refill the mask and the third clears both
        // masks, so exactly three are covered.
        if (l.lifetime > 0 && --l.lifetime == 0) l.mask = l.saved_mask = 0;
    } else {
        // Lifetime 0 means the overrides served this one character.
        l.saved_mask = 0;
    }
}

// ---- glyphs -------------------------------------------------------------------------

bool printable_ascii(uint32_t c) { return c >= 0x21 && c <= 0x7E; }

struct Source {
    int32_t sprite;
    float u0, v0, u1, v1;
    float bearing;
};

// The source rectangle of a bitmap-font character; false when it draws nothing.
bool bitmap_source(const TextLayer& l, uint32_t c, Source& out) {
    const FontDesc& d = *l.desc;
    out.bearing = 0;
    if (!d.pages) {
        if (d.sprite < 0) return false;
        const SprRec* s = spr_get_sprite_rec(uint32_t(d.sprite));
        if (!s) return false;
        // The sheet is 16 cells wide, and the masks below keep any code inside its 256 cells. In
        // font 0 the letter A (65) gives k 33, column 1 and row 2, which is 12 pixels right and 24
        // down.
        const int k = int(c) - d.first_code;
        const int col = k & 15, row = (k >> 4) & 15;
        out.sprite = d.sprite;
        out.u0 = std::trunc(s->x) + float(col * d.cell_w);
        out.v0 = std::trunc(s->y) + float(row * d.cell_h);
        out.u1 = out.u0 + float(d.cell_w);
        out.v1 = out.v0 + float(d.cell_h);
        if (l.bearing && c < 256) out.bearing = float(l.bearing[c * 2]) * l.sx;
        return true;
    }
    // Double-byte pages: 32 x 32 glyphs of 16 x 16 per page.
    const uint32_t sj = c < 256 ? c : jis_to_sjis(utf16_to_jis(c));
    int page = 0, col = 0, row = 0;
    float width = float(d.cell_w);
    if (sj < 256) {
        // Single-byte characters fill half a cell, 8 of 16 pixels.
        width /= 2;
        col = int(sj & 15);
        if (sj >= 32 && sj <= 126) row = int(((sj >> 4) - 2) & 15);
        else if (sj >= 160 && sj <= 223) {
            page = 1;
            row = int(((sj >> 4) + 6) & 15);
        } else {
            // Codes outside both single-byte ranges share one cell of page 0.
            row = 14;
            col = 0;
        }
    } else {
        const int h = int(sj >> 8), t = int(sj & 0xFF);
        // Four code blocks, each starting at index 0 on its own first page, with 189 places per
        // lead byte. 0x82A0 gives (130 - 129) * 189 + 160 - 64 = 285, which is page 2, row 8,
        // column 29.
        int index = 0, first_page = 2;
        if (sj >= 0x8140 && sj <= 0x84BE) index = (h - 129) * 189 + t - 64, first_page = 2;
        else if (sj >= 0x889F && sj <= 0x9872) index = (h - 136) * 189 + t - 64 - 95, first_page = 3;
        else if (sj >= 0x989F && sj <= 0x9FFC) index = h * 189 + t - 28887, first_page = 6;
        else if (sj >= 0xE040 && sj <= 0xEAA4) index = h * 189 + t - 42400, first_page = 8;
        // A code in none of the blocks keeps index 0 and shows the first cell of page 2.
        index = std::max(index, 0);
        page = std::min(first_page + index / 1024, 9);
        col = index % 1024 % 32;
        row = index % 1024 / 32;
    }
    const int32_t sprite = font4_page_sprite(page);
    const SprRec* s = spr_get_sprite_rec(uint32_t(sprite));
    if (!s) return false;
    out.sprite = sprite;
    out.u0 = std::trunc(s->x) + float(col * d.cell_w);
    out.v0 = std::trunc(s->y) + float(row * d.cell_h);
    out.u1 = out.u0 + width;
    out.v1 = out.v0 + float(d.cell_h);
    return true;
}

struct DrawCtx {
    bool now;  // immediate: render thread, GL at once
};

void draw_one(const TextLayer& l, uint32_t c, float x, float y, uint32_t color, const DrawCtx& ctx) {
    if (l.file_id >= 0) {
        FitFont* f = font_object(l);
        // An outline font without its object draws nothing, though advance still moves the cursor
        // by the cell width.
        if (!f) return;
        // The object is shared and a glyph may be drawn in several colours, so colour and priority
        // are written just before each draw.
        f->color = color;
        f->priority = std::trunc(l.cur_prio);
        if (ctx.now) fit_glyph_draw_now(f, c, x, y);
        else fit_glyph_draw(f, c, x, y);
        return;
    }
    Source src;
    if (!bitmap_source(l, c, src)) return;
    SprDraw r;
    spr_draw_init(&r);
    r.sprite_id = uint32_t(src.sprite);
    r.u0 = src.u0;
    r.v0 = src.v0;
    r.u1 = src.u1;
    r.v1 = src.v1;
    r.flags = SPR_RECT_BOUND;
    // A positive bearing moves the glyph left.
    r.pos[0] = x - src.bearing;
    r.pos[1] = y;
    r.scale[0] = l.sx;
    r.scale[1] = l.sy;
    r.color = color;
    // Cut to a whole number and limited to 0..31.
    r.priority = std::clamp(std::trunc(l.cur_prio), 0.f, 31.f);
    if (ctx.now) spr_render_gl(&r);
    else spr_draw(&r);
}

// One softening copy for wide edges: an offset in pixels for one quadrant, mirrored into the other
// three by draw_glyph, and its opacity.
struct Disc {
    int8_t dx, dy;
    float a;
};
const Disc kDisc0[] = {{1, 1, .5f}};
const Disc kDisc1[] = {{2, 1, .9f}, {2, 2, .4f}, {1, 2, .9f}};
const Disc kDisc2[] = {{3, 1, .9f}, {3, 2, .6f}, {3, 3, .1f}, {2, 3, .6f}, {1, 3, .9f}};
const Disc kDisc3[] = {{4, 1, .9f}, {4, 2, .6f}, {4, 3, .1f}, {3, 3, .8f}, {3, 4, .1f}, {2, 4, .6f}, {1, 4, .9f}};
const Disc kDisc4[] = {{5, 1, .9f}, {5, 2, .7f}, {5, 3, .4f}, {4, 4, .5f}, {3, 5, .4f}, {2, 5, .7f}, {1, 5, .9f}};
struct DiscClass {
    const Disc* e;
    int n;
};
// Indexed by edge width minus one. Width 3 picks five entries, which make 20 copies once mirrored.
const DiscClass kDiscs[5] = {{kDisc0, 1}, {kDisc1, 3}, {kDisc2, 5}, {kDisc3, 7}, {kDisc4, 7}};

// Fonts 19 and 20 at once with GL: a dark drop copy one pixel down-right, then the glyph,
// from the cursor itself (no offset, no snapping).
void draw_bitmap_glyph(const TextLayer& l, uint32_t c) {
    if (c > 127 || !printable_ascii(c)) return;
    const TxtBitmapFont* font = txt_bitmap_font(l.font);
    if (!font) return;
    // Puts the raster position seven tenths of the way down the cell: with a height of 15, y lies
    // about 10.5 pixels below the cursor.
    const float x = l.cx + 0.01f, y = l.cy + l.ch + 0.01f - 0.3f * l.ch;
    auto put = [&](float px, float py, uint32_t argb) {
        glColor4ub(GLubyte(argb >> 16), GLubyte(argb >> 8), GLubyte(argb), GLubyte(argb >> 24));
        glRasterPos2f(px, py);  // takes the colour set before it
        txt_bitmap_draw(font, c);
    };
    // The mask darkens the copy and caps its alpha at 0xC0; white becomes 0xC03F3F3F.
    put(x + 1, y + 1, l.color & 0xC03F3F3Fu);
    put(x, y, l.color);
}

void draw_glyph(const TextLayer& l, uint32_t c, const DrawCtx& ctx) {
    if (l.font >= 19) {
        if (ctx.now) draw_bitmap_glyph(l, c);  // the GL bitmap fonts draw only on the immediate path
        return;
    }
    // Space and control codes have nothing to draw; advance gives them their effect.
    if (c < 128 && !printable_ascii(c)) return;
    float px = l.cx + l.off_x, py = l.cy + l.off_y;
    if (l.snap) {
        // Rounds to whole pixels, 10.4 to 10 and 10.5 to 11, and this position serves the shadow
        // and edge copies as well.
        px = std::trunc(px + 0.5f);
        py = std::trunc(py + 0.5f);
    }
    if (l.shadow_off > 0) {
        // Measured from the outer side of the edge: an edge of 2 with a shadow distance of 3 puts
        // the copy 5 pixels down and right.
        const float s = l.edge_w + l.shadow_off;
        draw_one(l, c, px + s, py + s, l.shadow_color, ctx);
    }
    if (l.edge_w > 0) {
        static const float kDiag[4][2] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
        static const float kAxes[4][2] = {{1, 0}, {0, 1}, {0, -1}, {-1, 0}};
        // The plain style makes four diagonal copies; the other makes four along the axes and
        // fills the corners from the disc table.
        const auto& o = l.edge_style ? kAxes : kDiag;
        for (const auto& d : o) draw_one(l, c, px + l.edge_w * d[0], py + l.edge_w * d[1], l.edge_color, ctx);
        if (l.edge_style) {
            // Widths under 2 take the first table and widths of 5 or more the last.
            const int k = std::clamp(int(l.edge_w - 1), 0, 4);
            for (int i = 0; i < kDiscs[k].n; ++i) {
                const Disc& e = kDiscs[k].e[i];
                if (e.a <= 0) continue;
                // The table's opacity replaces the alpha of the edge colour: .9 becomes 229.
                const uint32_t col = (l.edge_color & 0xFFFFFFu) | uint32_t(e.a * 255.f) << 24;
                for (const auto& d : kDiag) draw_one(l, c, px + e.dx * d[0], py + e.dy * d[1], col, ctx);
            }
        }
    }
    // Comes last, so that on the immediate path the glyph covers its shadow and edge.
    draw_one(l, c, px, py, l.color, ctx);
}

// ---- layout -------------------------------------------------------------------------

void advance(TextLayer& l, uint32_t c) {
    // Counted before the switch, so blanks and the line feed itself give the line its height too.
    l.line_h = std::max(l.line_h, l.ch * l.sy);
    const float w = l.cw * l.sx;
    float b, g;
    FitFont* f = font_object(l);
    // Outline fonts have an advance per glyph, while the other fonts and all control codes use the
    // scaled cell width.
    if (l.file_id >= 0 && f && c > 31) {
        g = fit_glyph_advance(f, c);
        b = l.pitch != 0 ? l.pitch * w : g;
    } else {
        g = w;
        b = l.pitch != 0 ? w * l.pitch : w;
    }
    const float sp = l.char_sp;
    switch (c) {
    // Codes 1 and 4 are narrow blanks, a half and a quarter of a normal one.
    case 1: l.cx += b / 2 + sp; return;
    case 4: l.cx += b / 4 + sp; return;
    case 9: l.cx += (sp + b) * 4; return;
    case 10: {
        const float h = l.ch * l.sy;
        // In middle-aligned text the step is the mean of the tallest character and the current
        // one: heights 24 and 16 give 20, other text steps the full 24.
        const float lh = (l.line_align & TXT_MIDDLE) ? (l.line_h - h) / 2 + h : l.line_h;
        l.cx = l.line_x;
        l.cy += l.line_sp + lh;
        l.line_h = 0;
        return;
    }
    case 12: l.cx = l.line_x; l.cy = l.top_y; return;
    // Goes to the tab position on the same line, which is the line start while tab is 0.
    case 13: l.cx = l.line_x + l.tab; return;
    case 32:
    case 0x3000: l.cx += sp + b; return;
    default: break;
    }
    if (c > 127 || printable_ascii(c)) {
        // The page font draws single-width characters in half a cell, so they advance by half as
        // well.
        const bool half = l.desc->pages && char_is_single_width(c);
        l.cx += (half ? 0.5f : 1.f) * g + sp;
    }
}

// Converts UTF-8 into 16-bit codes (at most cap - 1); a byte that cannot be read becomes
// a space, the replacement the string layer uses for characters it cannot map.
int to_wide(const char* text, uint16_t* out, int cap) {
    int n = 0;
    const char* p = text;
    while (n < cap - 1 && p && *p) {
        if (uint8_t(*p) < 0x80) {   // ASCII is itself (most of what prints)
            out[n++] = uint16_t(uint8_t(*p++));
            continue;
        }
        // A two- or three-byte character: its code is remembered by its bytes (the HUD's
        // strings repeat theirs every frame), kept only where the bytes decoded as a whole.
        const uint8_t b0 = uint8_t(p[0]), b1 = uint8_t(p[1]);
        const int whole = b0 >= 0xC0 && b0 <= 0xDF ? 2 : b0 >= 0xE0 && b0 <= 0xEF ? 3 : 0;
        struct Known {
            uint32_t bytes;
            uint16_t code;
        };
        thread_local Known known[256] = {};
        Known* k = nullptr;
        uint32_t bytes = 0;
        if (whole != 0 && b1 != 0 && (whole == 2 || p[2] != 0)) {
            bytes = b0 | uint32_t(b1) << 8 | (whole == 3 ? uint32_t(uint8_t(p[2])) << 16 : 0u);
            // A slot holds one character and a clash simply overwrites it. An unused slot has
            // bytes 0, which no real key equals because the lead byte is nonzero.
            k = &known[(bytes * 2654435761u) >> 24];
            if (k->bytes == bytes) {
                out[n++] = k->code;
                p += whole;
                continue;
            }
        }
        uint32_t code = 0;
        const int used = enc_decode_char(&code, p, ENC_UCS2, ENC_UTF8);
        if (k && used == whole) *k = {bytes, uint16_t(code > 0xFFFF ? ' ' : code)};
        // Moves on by one byte even when nothing decodes, so the loop comes to an end.
        if (used <= 0) {
            code = ' ';
            p += 1;
        } else {
            p += used;
        }
        // Codes above 0xFFFF do not fit 16 bits and print as a space.
        out[n++] = uint16_t(code > 0xFFFF ? ' ' : code);
    }
    out[n] = 0;
    return n;
}

struct Run {
    // align must be off when measuring, because align_line itself calls measure_from and the two
    // would recurse.
    bool draw, immediate, escapes, align;
};
void layout(TextLayer& l, const uint16_t* s, int n, const Run& run);

// What the glyph advances of a layout read from its outline font object besides the layer.
struct FontRequest {
    bool any;
    uint8_t index, style, weight, smoothing;
    int16_t cell_w, cell_h;
    float scale_x, scale_y;
    uint32_t generation;  // the glyph cache's: font data loaded or closed since, cells forgotten
    // Remembered results stand only while all of this matches. The scales are compared by their
    // bytes, as the layer is.
    bool operator==(const FontRequest& o) const {
        return any == o.any && generation == o.generation && index == o.index && style == o.style && weight == o.weight && smoothing == o.smoothing &&
               cell_w == o.cell_w && cell_h == o.cell_h && std::memcmp(&scale_x, &o.scale_x, sizeof scale_x) == 0 &&
               std::memcmp(&scale_y, &o.scale_y, sizeof scale_y) == 0;
    }
};

FontRequest font_request(const TextLayer& l) {
    // A layer without a font object gives the zeroed request, so bitmap fonts compare equal here
    // and are told apart by the layer bytes.
    FontRequest r{};
    if (const FitFont* f = font_object(l)) {
        r.any = true;
        r.generation = fit_advances_generation();
        r.index = f->font_index;
        r.style = f->style;
        r.weight = f->weight;
        r.smoothing = f->smoothing;
        r.cell_w = f->cell_w;
        r.cell_h = f->cell_h;
        r.scale_x = f->scale_x;
        r.scale_y = f->scale_y;
    }
    return r;
}

// Measures of aligned text, remembered: a measure starts from the layer with its position
// cleared, so the same text from the same layer state and font request measures the same
// wherever it prints (the HUD's markers move every frame, their centred texts mostly stay).
// Kept only from a measure that left the font object as it found it.
struct MeasureMemo {
    static constexpr int kEntries = 32, kText = 48;
    struct Entry {
        bool used = false;
        int n = 0;
        uint16_t text[kText];
        FontRequest font;
        TextLayer layer;
        float width = 0, height = 0;
    };
    Entry entries[kEntries];
};

// A text memo's slot for the text, two of the layer's values and its font (a thread's own
// memo, made on first use), and whether it holds that text and font request.
template <class Memo>
typename Memo::Entry& memo_slot(const uint16_t* s, int n, float a, float b, int font_index, const FontRequest& font,
                                bool* same) {
    // The hash merely picks the slot. A hit needs the same text, length and font request, and the
    // callers also compare the layer.
    uint32_t h = 2166136261u;
    for (int i = 0; i < n; ++i) h = (h ^ s[i]) * 16777619u;
    uint32_t bits[3];
    std::memcpy(&bits[0], &a, 4);
    std::memcpy(&bits[1], &b, 4);
    bits[2] = uint32_t(font_index);
    for (uint32_t v : bits) h = (h ^ v) * 16777619u;
    // One memo per thread, so no lock is needed.
    static thread_local std::unique_ptr<Memo> memo;
    if (!memo) memo = std::make_unique<Memo>();
    typename Memo::Entry& e = memo->entries[(h ^ h >> 16) % Memo::kEntries];
    *same = e.used && e.n == n && std::memcmp(e.text, s, size_t(n) * sizeof s[0]) == 0 && e.font == font;
    return e;
}

MeasureMemo::Entry* measure_entry(const TextLayer& m, const uint16_t* s, int n, const FontRequest& font, bool* hit) {
    *hit = false;
    // Longer texts do not fit the entry and are measured anew each time.
    if (n > MeasureMemo::kText) return nullptr;
    MeasureMemo::Entry& e = memo_slot<MeasureMemo>(s, n, m.cw, m.sx, m.font, font, hit);
    *hit = *hit && std::memcmp(&e.layer, &m, sizeof m) == 0;
    return &e;
}

// Width of the line starting at s[i] and the height of the whole text from s[i], measured
// on a copy of the layer.
void measure_from(const TextLayer& l, const uint16_t* s, int n, int i, bool whole, float* width, float* height) {
    // Working on a copy keeps the caller's cursor, masks and line height untouched.
    TextLayer m = l;
    m.line_x = m.cx = 0;
    m.top_y = m.cy = 0;
    m.line_align = 0;
    m.line_h = 0;
    // The last print's bounds: the layout sets them before it reads them, so they only keep
    // the memo below from matching.
    for (float& b : m.bounds) b = 0;
    int end = i;
    if (!whole)
        while (end < n && s[end] != 10) ++end;
    else
        end = n;
    const FontRequest font = font_request(m);
    bool hit = false;
    MeasureMemo::Entry* e = measure_entry(m, s + i, end - i, font, &hit);
    if (hit) {
        *width = e->width;
        *height = e->height;
        return;
    }
    if (e) {
        // Marked unused until the result is stored. The layer is saved here because layout is
        // about to change it.
        e->used = false;
        std::memcpy(&e->layer, &m, sizeof m);
    }
    layout(m, s + i, end - i, Run{false, false, true, false});
    *width = m.bounds[2] - m.bounds[0];
    *height = m.bounds[3] - m.bounds[1];
    // Escapes in the text can write to the shared font object; a result is kept only if the
    // request is the same afterwards.
    if (e && font_request(m) == font) {
        e->used = true;
        e->n = end - i;
        std::memcpy(e->text, s + i, size_t(end - i) * sizeof s[0]);
        e->font = font;
        e->width = *width;
        e->height = *height;
    }
}

// Alignment of the line that starts at s[i]; returns the index after a leading 2 or 3.
// `base` carries the string's own alignment (layer flags, or a leading 2 or 3) from the
// first line to the following ones.
int align_line(TextLayer& l, const uint16_t* s, int n, int i, bool first, bool escapes, uint32_t* base) {
    if (first) *base = l.flags;
    int j = i;
    // A leading 2 centres and a leading 3 aligns right, for this line and those after it, until
    // another line starts with one.
    if (j < n && (s[j] == 2 || s[j] == 3)) {
        *base = (*base & ~uint32_t(TXT_CENTRE | TXT_RIGHT)) | (s[j] == 2 ? TXT_CENTRE : TXT_RIGHT);
        ++j;
    }
    uint32_t align = *base;
    // Alignment codes ahead of the line's text.
    int k = j;
    // Escapes are read early to find alignment codes. The other overrides stay pending and act on
    // the line's first character.
    if (escapes)
        while (k < n && s[k] == 27) k = parse_escapes(l, s, n, k);
    // -1 means the code was not given; a given value of 0 aligns on the cursor itself.
    int centre_cells = -1, right_cells = -1, middle_lines = -1, bottom_lines = -1;
    // Takes the code out of both masks, so it acts on this line and is not repeated for later
    // characters.
    auto take = [&](int code, int& cells) {
        if (l.mask & (1u << code)) {
            cells = l.values[code].i;
            l.mask &= ~(1u << code);
            l.saved_mask &= ~(1u << code);
        }
    };
    take(19, centre_cells);
    take(20, right_cells);
    take(22, middle_lines);
    take(24, bottom_lines);
    if (centre_cells >= 0) align = (align & ~uint32_t(TXT_RIGHT)) | TXT_CENTRE;
    if (right_cells >= 0) align = (align & ~uint32_t(TXT_CENTRE)) | TXT_RIGHT;
    if (middle_lines >= 0) align = (align & ~uint32_t(TXT_BOTTOM)) | TXT_MIDDLE;
    if (bottom_lines >= 0) align = (align & ~uint32_t(TXT_MIDDLE)) | TXT_BOTTOM;
    l.line_align = align;
    if (align & (TXT_CENTRE | TXT_RIGHT)) {
        float w, h;
        measure_from(l, s, n, k, false, &w, &h);
        const float cell = l.cw * l.sx;
        // With a cell count the text is centred in a field starting at the cursor: width 60 in 10
        // cells of 12 moves right by 30. Without one it is centred on the cursor and moves left by
        // 30.
        if (align & TXT_CENTRE) l.cx -= w / 2 - (centre_cells > 0 ? float(centre_cells) * cell / 2 : 0);
        else l.cx -= w - (right_cells > 0 ? float(right_cells) * cell : 0);
    }
    // Done for the first line only, as it uses the height of the whole text; later lines follow
    // from the line feeds.
    if (first && (align & (TXT_MIDDLE | TXT_BOTTOM))) {
        float w, h;
        measure_from(l, s, n, k, true, &w, &h);
        const float line = l.ch * l.sy;
        if (align & TXT_MIDDLE) l.cy -= h / 2 - (middle_lines > 0 ? float(middle_lines) * line / 2 : 0);
        else l.cy -= h - (bottom_lines > 0 ? float(bottom_lines) * line : 0);
    }
    return k;
}

void layout(TextLayer& l, const uint16_t* s, int n, const Run& run) {
    const DrawCtx ctx{run.immediate};
    int i = 0;
    uint32_t base = 0;
    if (run.align) i = align_line(l, s, n, 0, true, run.escapes, &base);
    else if (run.escapes)
        while (i < n && s[i] == 27) i = parse_escapes(l, s, n, i);
    // Bounds start at the aligned position, so they describe where the text really lies.
    l.bounds[0] = l.bounds[2] = l.cx;
    l.bounds[1] = l.bounds[3] = l.cy;
    bool new_line = false;
    while (i < n) {
        // Alignment waits until something follows the line feed, so a trailing one moves the
        // cursor down without aligning an empty line.
        if (new_line && run.align) {
            i = align_line(l, s, n, i, false, run.escapes, &base);
            new_line = false;
            if (i >= n) break;
        }
        if (run.escapes && s[i] == 27) {
            i = parse_escapes(l, s, n, i);
            continue;
        }
        const uint32_t c = s[i++];
        // With no override pending (most characters), applying and restoring them would
        // change nothing but clear the saved mask.
        const bool plain = l.mask == 0 && l.lifetime == 0;
        Saved saved{};
        // Overrides surround both the draw and the advance, so a changed cell size also changes
        // how far the cursor moves.
        if (!plain) saved = apply_overrides(l);
        if (run.draw) draw_glyph(l, c, ctx);
        advance(l, c);
        // A line feed is left out, as the cursor's return to the line start says nothing about the
        // text's extent.
        if (c != 10) {
            l.bounds[0] = std::min(l.bounds[0], l.cx);
            l.bounds[2] = std::max(l.bounds[2], l.cx);
            l.bounds[1] = std::min(l.bounds[1], l.cy + l.ch);
            l.bounds[3] = std::max(l.bounds[3], l.cy + l.ch);
        } else {
            new_line = true;
        }
        if (plain) l.saved_mask = 0;
        else restore_overrides(l, saved);
    }
}

// Keeps escapes and a one-print priority from reaching the next print. The cursor stays, so the
// next print carries on from there.
void finish_print(TextLayer& l) {
    l.cur_prio = l.prio;
    l.line_align = 0;
    l.mask = l.saved_mask = 0;
    l.lifetime = 0;
}

// Layouts that queue nothing (no display, or an advance only), remembered: a string without
// escapes laid out from the same layer state and font request ends in the same layer state,
// and the HUD prints most of its strings again frame after frame at the same place. A layer
// compared byte for byte: a difference in padding only misses.
struct LayoutMemo {
    static constexpr int kEntries = 64, kText = 64;
    struct Entry {
        bool used = false;
        int n = 0;
        uint16_t text[kText];
        FontRequest font;
        TextLayer before, after;
    };
    Entry entries[kEntries];
};

LayoutMemo::Entry* memo_entry(const TextLayer& l, const uint16_t* s, int n, const FontRequest& font, bool* hit) {
    *hit = false;
    // Pending overrides would make the result depend on more than the text, so such layers are
    // laid out normally.
    if (n > LayoutMemo::kText || l.mask != 0 || l.lifetime != 0) return nullptr;
    if (std::find(s, s + n, uint16_t(27)) != s + n) return nullptr;  // escapes may change the font object as well
    // The cursor is part of the hash, so the same string printed at two places usually gets two
    // slots.
    LayoutMemo::Entry& e = memo_slot<LayoutMemo>(s, n, l.cx, l.cy, l.font, font, hit);
    *hit = *hit && std::memcmp(&e.before, &l, sizeof l) == 0;
    return &e;
}

void print(const char* text, bool draw, bool immediate) {
    if (!text) return;
    // Holds 1023 codes and the terminator; longer text is cut.
    static thread_local uint16_t buf[1024];
    const int n = to_wide(text, buf, 1024);
    TextLayer& l = L();
    // Without a display the queued glyphs would be dropped: only the layout is kept.
    const Run run{draw && (immediate || !spr_no_display()), immediate, !immediate, true};
    // Glyphs have to be issued anew on each print, so the memo serves only layouts without draws.
    if (run.draw || immediate) {
        layout(l, buf, n, run);
        finish_print(l);
        return;
    }
    const FontRequest font = font_request(l);
    bool hit = false;
    LayoutMemo::Entry* e = memo_entry(l, buf, n, font, &hit);
    if (hit) {
        // The stored state is from after finish_print, so a hit leaves the layer just as a full
        // layout would.
        std::memcpy(&l, &e->after, sizeof l);
        return;
    }
    // Taken before layout moves the cursor; this is the state a later print has to match.
    if (e) std::memcpy(&e->before, &l, sizeof l);
    layout(l, buf, n, run);
    finish_print(l);
    if (e) {
        e->used = true;
        e->n = n;
        std::memcpy(e->text, buf, size_t(n) * sizeof buf[0]);
        e->font = font;
        std::memcpy(&e->after, &l, sizeof l);
    }
}

float anchored(float v, bool is_x, bool* was) {
    *was = false;
    // Values up to 65536 are plain pixels. Above that the number packs an anchor bit, a bias of
    // 32768 and a signed offset.
    if (v <= 65536.f) return v;
    const int32_t iv = int32_t(v);
    const int32_t anchor = iv & 0xF0000;
    // The bias keeps negative offsets out of the anchor bits: 0x80000 + 32768 - 10 gives -10, ten
    // pixels left of the right edge.
    const float off = v - float(anchor) - 32768.f;
    *was = true;
    if (is_x) {
        if (anchor & 0x80000) return screen_width() + off;
        if (anchor & 0x10000) return screen_width() / 2 + off;
    } else {
        if (anchor & 0x40000) return screen_height() + off;
        if (anchor & 0x20000) return screen_height() / 2 + off;
    }
    // An anchor without a bit for this axis counts from 0.
    return off;
}

}  // namespace

void txt_layers_init() {
    for (Slot& s : g_slots) {
        for (int i = 0; i < TXT_LAYERS; ++i) {
            s.layers[i].number = i;
            reset_layer(s.layers[i], 0);
        }
        s.current = &s.layers[0];
    }
}

void txt_font_release_all() {
    for (FitFont*& f : g_font_objects) {
        if (!f) continue;
        // The cache call takes the object, so it comes before the object is destroyed and deleted.
        // Clearing the entry afterwards keeps the layers from reaching freed memory.
        fit_glyph_drop_font(f);
        fit_font_destroy(f);
        delete f;
        f = nullptr;
    }
}
void txt_fonts_free() { txt_font_release_all(); }

void txt_font_release(int font) {
    if (font < 0 || font >= TXT_FONTS) return;
    // A reference to the table entry, so the null written below is what the layers see. Layers on
    // this font draw nothing until txt_reset makes the object again.
    FitFont*& f = g_font_objects[font];
    if (!f) return;
    fit_glyph_drop_font(f);
    fit_font_destroy(f);
    delete f;
    f = nullptr;
}

int txt_select_layer(int layer) {
    Slot& s = slot();
    // The former number is returned so that callers can switch back; an out-of-range argument
    // changes nothing and just asks.
    const int prev = s.current ? s.current->number : 0;
    if (layer >= 0 && layer < TXT_LAYERS) s.current = &s.layers[layer];
    return prev;
}

int txt_reset(int font) {
    TextLayer& l = L();
    reset_layer(l, font);
    if (l.file_id < 0) return -1;
    FitFont*& f = *l.font_slot;
    if (!f) f = fit_font_create();
    // An object with font_index 255 still needs its file; a loaded one is used again.
    if (f && f->font_index == 255) fit_font_load(f, l.file_id);  // logs a missing file once
    if (f) {
        // Another layer or slot may have left its own size, scale and style in the shared object,
        // so they are written on each reset.
        f->cell_w = int16_t(l.cw);
        f->cell_h = int16_t(l.ch);
        f->scale_x = l.sx;
        f->scale_y = l.sy;
        f->style = uint8_t(std::clamp(l.style, 0, 3));
        f->weight = 0;
    }
    return l.file_id;
}

int txt_get_font() { return L().font; }

void txt_locate(float x, float y) {
    bool ax = false, ay = false;
    float fx = anchored(x, true, &ax), fy = anchored(y, false, &ay);
    // When exactly one axis is anchored and the debug flag is on, that axis is divided by its
    // screen scale.
    if (ax != ay && debug_flag_test(10)) {
        float s[2] = {1, 1};
        screen_get_scale(s);
        if (ax && s[0] != 0) fx /= s[0];
        if (ay && s[1] != 0) fy /= s[1];
    }
    TextLayer& l = L();
    l.cx = l.line_x = fx;
    l.cy = l.top_y = fy;
    l.off_x = l.off_y = 0;
    // Flags have to be set after locating, as screen_draw_text does.
    l.flags = 0;
}

void txt_locate_cell(float column, float row) {
    const TextLayer& l = L();
    auto one = [](float v, float cell) {
        if (v <= 65536.f) return v * cell;
        // Only the signed offset is in cells, so it alone is scaled before the anchor and bias go
        // back on. An offset of -2 with a 12 pixel cell becomes -24.
        const int32_t anchor = int32_t(v) & 0xF0000;
        return (v - float(anchor) - 32768.f) * cell + 32768.f + float(anchor);
    };
    txt_locate(one(column, l.cw * l.sx), one(row, l.ch * l.sy));
}

void txt_move(float dx, float dy) {
    TextLayer& l = L();
    // line_x and top_y stay, so a later line feed still returns to the located column.
    l.cx += dx * l.cw * l.sx;
    l.cy += dy * l.ch * l.sy;
}
void txt_clear_offset() {
    L().off_x = 0;
    // Draws one pixel above the cursor until the next locate sets the offset back to 0.
    L().off_y = -1;
}
void txt_get_position(float* x, float* y) {
    const TextLayer& l = L();
    if (x) *x = l.cx + l.off_x;
    if (y) *y = l.cy + l.off_y;
}
float txt_get_x() { return L().cx + L().off_x; }
void txt_no_snap() { L().snap = false; }
// Worked out with the size and scale of this moment; changing them later does not move the tab.
void txt_set_tab(float cells) { L().tab = L().cw * L().sx * cells; }
void txt_set_fixed_pitch() { L().pitch = 1.f; }
void txt_set_flags(uint32_t flags) { L().flags = flags; }
uint32_t txt_get_user_word() { return L().user_word; }
uint32_t txt_set_color(uint32_t c) {
    const uint32_t old = L().color;
    L().color = c;
    return old;
}
uint32_t txt_get_color() { return L().color; }
void txt_push_color(uint32_t c) {
    // There is room for one saved colour, so a second push overwrites the first.
    L().saved_color = L().color;
    L().color = c;
}
void txt_pop_color() { L().color = L().saved_color; }
void txt_set_alpha(float a) {
    // Cut, not rounded: 0.5 gives 127.
    const float v = std::clamp(a, 0.f, 1.f) * 255.f;
    L().color = (L().color & 0xFFFFFFu) | uint32_t(v) << 24;
}
bool txt_set_size(float w, float h) {
    TextLayer& l = L();
    l.cw = w;
    l.ch = h;
    // The size applies in either case; the result tells whether the layer has an outline font.
    if (!l.font_slot) return false;
    push_font_size(l);
    return true;
}
void txt_get_size(float* w, float* h) {
    if (w) *w = L().cw;
    if (h) *h = L().ch;
}
float txt_get_char_width() { return L().cw; }
float txt_get_char_height() { return L().ch; }
void txt_set_scale(float sx, float sy) {
    TextLayer& l = L();
    l.sx = sx;
    l.sy = sy;
    if (FitFont* f = font_object(l)) {
        f->scale_x = sx;
        f->scale_y = sy;
    }
}
void txt_get_scale(float* sx, float* sy) {
    if (sx) *sx = L().sx;
    if (sy) *sy = L().sy;
}
void txt_set_spacing(float c, float line) {
    L().char_sp = c;
    L().line_sp = line;
}
void txt_set_priority(float p) { L().prio = L().cur_prio = p; }
void txt_push_priority(float p) {
    L().saved_prio = L().prio;
    L().prio = L().cur_prio = p;
}
void txt_pop_priority() { L().prio = L().saved_prio; }
// Lasts until the end of the next print, which puts the layer's own priority back.
void txt_set_current_priority(float p) { L().cur_prio = p; }
void txt_set_shadow(float w, uint32_t c) {
    L().edge_w = w;
    L().edge_color = c;
    // This sets the edge fields, not the drop shadow, and goes back to the plain style, so
    // txt_set_edge_style has to come after it.
    L().edge_style = 0;
}
void txt_set_edge_style(bool extra) { L().edge_style = extra ? 1 : 0; }
void txt_set_style(int style) {
    TextLayer& l = L();
    l.style = style;
    if (FitFont* f = font_object(l)) {
        f->style = uint8_t(std::clamp(style, 0, 3));
        // Choosing a style also sets the object's weight to 0 and its smoothing to 1.
        f->weight = 0;
        f->smoothing = 1;
    }
}

void txt_print(const char* text) { print(text, true, false); }

namespace {
// The bytes and the cut that formatting "%s" into `cap` gives; returns the length.
size_t copy_cut(char* out, size_t cap, const char* text) {
    // cap must be at least 1, or the subtraction wraps to a huge limit.
    const size_t n = strnlen(text, cap - 1);
    std::memcpy(out, text, n);
    out[n] = 0;
    return n;
}
}  // namespace

void txt_vprintf(const char* format, va_list ap) {
    if (!format) return;
    char buf[1024];
    if (format[0] == '%' && format[1] == 's' && format[2] == 0) {
        // A string as is (the layouts' text nodes, every frame), without the formatter.
        const char* text = va_arg(ap, const char*);
        copy_cut(buf, sizeof buf, text ? text : "(null)");
    } else {
        std::vsnprintf(buf, sizeof buf, format, ap);
    }
    txt_print(buf);
}

void txt_printf(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    txt_vprintf(format, ap);
    va_end(ap);
}

// Escapes are not interpreted on this path: the ESC draws nothing and the characters after it
// print as text.
void txt_print_immediate(const char* text) { print(text, true, true); }

void txt_printf_immediate(const char* format, ...) {
    if (!format) return;
    char buf[1024];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    txt_print_immediate(buf);
}

void txt_immediate_begin() {
    txt_select_layer(1);
    // Fonts 19 and 20 are drawn as GL bitmaps and need no texture.
    if (L().font < 19) glEnable(GL_TEXTURE_2D);
}
void txt_immediate_end() {
    glDisable(GL_TEXTURE_2D);
    // Returns to layer 0, whichever layer was current before the begin.
    txt_select_layer(0);
}

void txt_advance(const char* text) { print(text, false, false); }

int txt_measure(int32_t rect[4], const char* text) {
    if (!rect || !text) return 0;
    char buf[1024];
    const size_t len = copy_cut(buf, sizeof buf, text);
    // A single trailing line feed is dropped from the copy before measuring.
    if (len && buf[len - 1] == '\n') buf[len - 1] = 0;
    TextLayer& l = L();
    // print moves the real layer, so it is saved here and put back below, together with the bounds
    // of the previous print.
    const TextLayer keep = l;
    print(buf, false, false);
    for (int i = 0; i < 4; ++i) rect[i] = int32_t(l.bounds[i]);
    l = keep;
    return rect[1];
}

namespace {
void queue_box(float left, float top, float width, float height, uint32_t color) {
    SprDraw r;
    spr_draw_init(&r);
    // One white texel stretched to the box size and coloured.
    r.sprite_id = SPR_WHITE_TEXEL;
    r.flags = SPR_ALIGN_LT | SPR_SCALE_X_PIXELS | SPR_SCALE_Y_PIXELS;
    r.pos[0] = left;
    r.pos[1] = top;
    r.scale[0] = width;
    r.scale[1] = height;
    r.color = color;
    r.priority = L().cur_prio;
    spr_draw(&r);
}
}  // namespace

void txt_draw_box(const int32_t rect[4], float margin, uint32_t color) {
    if (!rect) return;
    queue_box(float(rect[0]) - margin, float(rect[1]) - margin, float(rect[2] - rect[0]) + 2 * margin,
              float(rect[3] - rect[1]) + 2 * margin, color);
}

void txt_draw_box_immediate(const int32_t rect[4], uint32_t color) {
    if (!rect) return;
    // The box needs texturing off; the former state is put back so that following glyph draws
    // still work.
    const GLboolean tex = glIsEnabled(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_2D);
    glColor4ub(GLubyte(color >> 16), GLubyte(color >> 8), GLubyte(color), GLubyte(color >> 24));
    glBegin(GL_QUADS);
    glVertex2f(float(rect[0]), float(rect[1]));
    glVertex2f(float(rect[2]), float(rect[1]));
    glVertex2f(float(rect[2]), float(rect[3]));
    glVertex2f(float(rect[0]), float(rect[3]));
    glEnd();
    if (tex) glEnable(GL_TEXTURE_2D);
}

void txt_box_string(const char* text, float margin) {
    int32_t rect[4];
    if (!text) return;
    // Measures from the current cursor, so the box is made before the text is printed.
    txt_measure(rect, text);
    txt_draw_box(rect, margin, 0xC0000000u);
}

void txt_draw_panel(float x, float y) {
    const TextLayer& l = L();
    constexpr float kMargin = 4.0f;
    // Room for 20 cells across and the console's line count down, with the margin on both sides.
    queue_box(x - kMargin, y - kMargin, 20.0f * l.cw * l.sx + 2 * kMargin,
              con_line_count() * l.ch * l.sy + 2 * kMargin, 0xC0404040u);
}

int txt_expand_codes(const char* text, char* out, int out_size) {
    if (!text || !out || out_size <= 0) return -1;
    static const uint32_t kPalette[8] = {0xFFFFFFFF, 0xFFFF0000, 0xFFFF00FF, 0xFF0000FF,
                                         0xFF00FFFF, 0xFF00FF00, 0xFFADFF2F, 0xFFFFFF00};
    uint16_t in[1024];
    const int n = to_wide(text, in, 1024);
    uint16_t res[2048];
    int m = 0;
    auto put = [&](const char* ascii) {
        // Stops at 2047 to leave room for the terminator.
        for (const char* p = ascii; *p && m < 2047; ++p) res[m++] = uint16_t(uint8_t(*p));
    };
    for (int i = 0; i < n && m < 2047; ++i) {
        if (in[i] == '$' && i + 1 < n && in[i + 1] >= '0' && in[i + 1] <= '7') {
            char seq[40];
            // The literal is split after \x1b because the c would otherwise be read as another
            // hexadecimal digit. The ?-1 makes the colour last until it is changed or ended.
            std::snprintf(seq, sizeof seq, "\x1b" "c#0x%08x\x1b?-1\x1d", kPalette[in[i + 1] - '0']);
            put(seq);
            ++i;
        } else if (in[i] == '$' && i + 1 < n && in[i + 1] == '$') {
            // Two dollar signs end the colour by dropping the pending overrides.
            put("\x1b?0\x1d");
            ++i;
        } else {
            res[m++] = in[i];
        }
    }
    res[m] = 0;
    // Whole characters only: the writer stops before one that does not fit.
    const int used = wide_to_mb(out_size - 1, out, res, ENC_UCS2, ENC_UTF8);
    if (used < 0) {
        // A failed conversion leaves an empty string, so the caller can still read the buffer.
        out[0] = 0;
        return -1;
    }
    out[std::min(used, out_size - 1)] = 0;
    return 0;
}

int txt_font_file(int font) { return font >= 0 && font < TXT_FONTS ? kFonts[font].file_id : -1; }

TxtBounds txt_last_bounds() {
    const TextLayer& l = L();
    return TxtBounds{l.bounds[0], l.bounds[1], l.bounds[2], l.bounds[3]};
}

void screen_draw_text(int x, int y, const char* text) {
    if (!text) return;
    // Resets the current layer, so settings the caller had made on it are lost.
    txt_reset(10);
    txt_set_size(12, 12);
    // A negative x asks for text centred on the screen.
    txt_locate(x < 0 ? screen_width() / 2 : float(x), float(y));
    if (x < 0) txt_set_flags(TXT_CENTRE);
    txt_print(text);
    txt_set_flags(0);
}
