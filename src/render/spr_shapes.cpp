// Numbers, rank plates, counters and simple shapes, built from a template record.
#include "render/spr_shapes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "render/screen.h"
#include "render/spr.h"
#include "render/spr_queue.h"

namespace {
// Turns a caller's template, or a fresh record, into queued sprite draws. Functions that take a
// template work on a copy made by plain_copy, rewrite its sprite id and position for each glyph or
// icon, and pass it to spr_draw; lines and outlines go through spr_draw_kind instead. Spacing
// comes from the sprite sizes looked up at call time, so a pen position carries the layout from
// one piece to the next. The counter functions chain by that pen, and spr_counter_layout walks the
// same icon choices without drawing.
constexpr uint32_t bank2(int index) { return spr_make_id(2, index); }

// Ascending limits; the number of them below value + 1 is the class, which also picks the plate
// sprite by offset.
const int kRankThresholds[7] = {3, 6, 9, 14, 19, 24, 29};
struct RankStyle {
    int digits, plates;
};
const RankStyle kRankA{437, 429}, kRankB{393, 384};
constexpr int kRankFrame = 392;

// Per style: extra unit, unit, five, ten, 20..49, 50..99, 100 and more.
const int kCounterIcons[3][7] = {
    {4324, 4326, 4327, 4325, 4329, 4330, 4328},
    {4346, 4348, 4349, 4347, 4351, 4352, 4350},
    {4331, 4333, 4334, 4332, 4336, 4337, 4335},
};
enum { kExtra = 0, kUnit = 1, kFive = 2, kTen = 3, kBig20 = 4 };
constexpr int kCounterDigit0 = 4314;

// A copy of the template; one carrying a matrix gives it up for the matrix translation,
// and `xscale` receives the length of the matrix's x axis (1 without a matrix).
SprDraw plain_copy(const SprDraw* t, float* xscale) {
    // Only the translation and the x axis length survive from a matrix; its rotation and its other
    // scales are dropped.
    SprDraw r = *t;
    // The copy is queued under other sprite ids, so a texture chained to the template must not
    // follow it.
    r.next = nullptr;
    if (xscale) *xscale = 1.f;
    if (r.flags & SPR_USE_MATRIX) {
        r.flags &= ~SPR_USE_MATRIX;
        r.pos[0] = t->matrix[12];
        r.pos[1] = t->matrix[13];
        r.pos[2] = t->matrix[14];
        // The length, not matrix[0] alone, keeps the scale right under rotation: an x axis of (0,
        // 2, 0) gives 2.
        if (xscale) *xscale = std::sqrt(t->matrix[0] * t->matrix[0] + t->matrix[1] * t->matrix[1] + t->matrix[2] * t->matrix[2]);
    }
    return r;
}

float sprite_w(uint32_t id) { return float(spr_get_width(id)); }
float sprite_h(uint32_t id) { return float(spr_get_height(id)); }

int clamp_priority(float p) {
    // Only NaN differs from itself; it must leave here because converting it to int is undefined.
    // Otherwise 7.9 gives 7, -3 gives 0 and 40 gives 31.
    if (!(p == p)) return 0;
    return int(std::clamp(std::trunc(p), 0.f, 31.f));
}

struct RowSize {
    float w, h;
};
RowSize row_size() { return {screen_width(), screen_height()}; }

// A white-texel quad of w x h pixels at (x, y), pivot at its top left.
SprDraw white_box(float x, float y, float w, float h, uint32_t color, float priority) {
    SprDraw r;
    spr_draw_init(&r);
    r.sprite_id = SPR_WHITE_TEXEL;
    r.flags = SPR_ALIGN_LT | SPR_SCALE_X_PIXELS | SPR_SCALE_Y_PIXELS;
    r.pos[0] = x;
    r.pos[1] = y;
    r.scale[0] = w;
    r.scale[1] = h;
    r.color = color;
    r.priority = priority;
    return r;
}
}  // namespace

// The format must consume exactly one int. The result is the signed distance the pen travelled,
// cut to a whole number, so it is negative when the text runs leftwards.
int spr_draw_number(const SprDraw* tmpl, int value, const char* format, float advance, const uint32_t digits[11]) {
    if (!tmpl || !digits) return 0;
    const char* fmt = format ? format : "%d";
    bool centred = false;
    // A leading byte of value 2 asks for centring and is not printed; standing alone it falls back
    // to "%d".
    if (fmt[0] == 2) {
        centred = true;
        fmt = fmt[1] ? fmt + 1 : "%d";
    }
    char text[256];
    // Longer output is cut to 255 characters and still terminated, which keeps the length below in
    // range.
    std::snprintf(text, sizeof text, fmt, value);
    const int len = int(std::strlen(text));
    float xscale = 1.f;
    SprDraw r = plain_copy(tmpl, &xscale);
    advance *= xscale;
    // With an advance of 10, "123" at x = 100 starts at 85.
    if (centred) r.pos[0] -= std::fabs(advance) * float(len) / 2.f;
    const float start = r.pos[0];
    float pen = start;
    // A negative advance walks the text from its last character, so it still reads left to right:
    // "12" at x = 100 with -10 puts the 2 at 100 and the 1 at 90.
    const bool forward = advance > 0;
    for (int k = 0; k < len; ++k) {
        const unsigned char c = static_cast<unsigned char>(text[forward ? k : len - 1 - k]);
        if (c < 0x20 || c > 0x7E) continue;
        int slot = -1;
        // In ASCII ':' directly follows '9', so the subtraction gives slot 10 for it.
        if (c >= '0' && c <= ':') slot = c - '0';
        else if (c == '-') slot = 10;
        if (slot >= 0) {
            r.sprite_id = digits[slot];
            r.pos[0] = pen;
            spr_draw(&r);
        }
        // Printable characters without a digit sprite, such as a space, still take their width;
        // the ones skipped above take none.
        pen += advance;
    }
    return int(pen - start);
}

// For value 2 the comparison uses 3 and no threshold is below it, giving class 0; value 3 compares
// 4 and gives class 1.
int spr_rank_class(int value) {
    const long v = long(value) + 1;
    int cls = 0;
    for (int t : kRankThresholds)
        if (t < v) ++cls;
    return cls;
}

// Queues the plate, then the digits, then for the first style a frame. Without a plate the digits
// start at the template position itself. False means a null template and nothing queued.
bool spr_draw_rank_icon(const SprDraw* tmpl, int value, bool style_b, bool with_plate) {
    if (!tmpl) return false;
    const RankStyle& st = style_b ? kRankB : kRankA;
    const int cls = spr_rank_class(value);
    // The number shown is one above the value, held to two digits: 0 shows 1 and 150 shows 99.
    const int number = int(std::clamp(long(value) + 1, 1L, 99L));
    const int tens = number / 10, units = number % 10;
    SprDraw r = plain_copy(tmpl, nullptr);
    const float sx = r.scale[0], sy = r.scale[1];
    const float x0 = r.pos[0], y0 = r.pos[1];
    const uint32_t unit_id = bank2(st.digits + units);
    float dx = 0, dy = 0;
    if (with_plate) {
        r.sprite_id = bank2(st.plates + cls);
        spr_draw(&r);
        // Centres the digits on the plate in unscaled sprite pixels. In style b, a plate 40 wide
        // and two digits 9 wide give 9 + 9 + 1 = 19, so dx is 10.5 and rounds to 11.
        float digits_w = sprite_w(unit_id);
        if (tens) digits_w += sprite_w(bank2(st.digits + tens)) + (style_b ? 1.f : 0.f);
        dx = (sprite_w(r.sprite_id) - digits_w) / 2.f;
        dy = (sprite_h(r.sprite_id) - sprite_h(unit_id)) / 2.f;
        if (style_b) {
            dx = std::round(dx);
            dy = std::round(dy);
        }
    }
    // The offsets become screen distances only here, after any rounding.
    float pen = x0 + dx * sx;
    r.pos[1] = y0 + dy * sy;
    if (tens) {
        r.sprite_id = bank2(st.digits + tens);
        r.pos[0] = pen;
        spr_draw(&r);
        pen += (sprite_w(r.sprite_id) + (style_b ? 1.f : 0.f)) * sx;
    }
    r.sprite_id = unit_id;
    r.pos[0] = pen;
    spr_draw(&r);
    if (with_plate && !style_b) {
        r.sprite_id = bank2(kRankFrame);
        // The digits moved the record, so the frame needs the plate's position again.
        r.pos[0] = x0;
        r.pos[1] = y0;
        spr_draw(&r);
    }
    return true;
}

// x_offset is relative to the template, but the returned pen is an absolute x just past the last
// icon. A caller chaining counters has to subtract the template's x first.
float spr_draw_counter(int style, const SprDraw* tmpl, int count, float x_offset) {
    if (!tmpl) return x_offset;
    style = std::clamp(style, 0, 2);
    count = std::clamp(count, 0, 999);
    const int* icons = kCounterIcons[style];
    float xscale = 1.f;
    SprDraw r = plain_copy(tmpl, &xscale);
    const float sx = r.scale[0] * xscale, sy = r.scale[1];
    const float y0 = r.pos[1];
    float pen = r.pos[0] + x_offset;
    auto icon = [&](int column, float x, float y) {
        r.sprite_id = bank2(icons[column]);
        r.pos[0] = x;
        r.pos[1] = y;
        spr_draw(&r);
        return sprite_w(r.sprite_id) * sx;
    };
    if (count < 5) {
        for (int i = 0; i < count; ++i) pen += icon(kUnit, pen, y0);
    } else if (count < 20) {
        // 17 draws a ten, leaving 7, then a five, leaving 2 extra units; at most four units can
        // remain.
        if (count > 9) {
            pen += icon(kTen, pen, y0);
            count -= 10;
        }
        if (count > 4) {
            pen += icon(kFive, pen, y0);
            count -= 5;
        }
        const uint32_t extra = bank2(icons[kExtra]);
        const float w = sprite_w(extra) * sx, h = sprite_h(extra) * sy;
        // Two units to a row: 0 and 1 on top, 2 and 3 beneath them.
        for (int i = 0; i < count; ++i) icon(kExtra, pen + float(i % 2) * w, y0 + float(i / 2) * h);
        // A third or fourth unit sits in a second row and adds no width.
        pen += float(std::min(count, 2)) * w;
    } else {
        const int column = count < 50 ? kBig20 : count < 100 ? kBig20 + 1 : kBig20 + 2;
        const uint32_t big = bank2(icons[column]);
        const float big_w = sprite_w(big), big_h = sprite_h(big);
        // The digits are laid over the big icon, so its left edge is kept before the pen moves
        // past it.
        const float left = pen;
        pen += icon(column, pen, y0);
        char text[8];
        const int n = std::snprintf(text, sizeof text, "%d", count);
        const float gap = count < 100 ? 2.f : 1.f;
        float digits_w = gap * float(n - 1);
        for (int i = 0; i < n; ++i) digits_w += sprite_w(bank2(kCounterDigit0 + text[i] - '0'));
        const float digit_h = sprite_h(bank2(kCounterDigit0 + text[0] - '0'));
        // For an icon 40 wide and two digits 10 wide with a gap of 2, digits_w is 22 and dx is 9.
        // At scale 1 the loop then starts at left + 31 and draws at left + 21 and left + 9.
        const float dx = std::trunc((big_w - digits_w) / 2.f), dy = std::trunc((big_h - digit_h) / 2.f);
        // From the last digit to the first, right to left.
        float x = left + (dx + digits_w) * sx;
        r.pos[1] = y0 + dy * sy;
        for (int i = n - 1; i >= 0; --i) {
            r.sprite_id = bank2(kCounterDigit0 + text[i] - '0');
            x -= sprite_w(r.sprite_id) * sx;
            r.pos[0] = x;
            spr_draw(&r);
            x -= gap * sx;
        }
    }
    return pen;
}

void spr_draw_counter_default(const SprDraw* tmpl, int count0, int count1, int count2) {
    if (!tmpl) return;
    float x = spr_draw_counter(2, tmpl, count2, 0.f);
    // Needed for its position only: with a matrix the counters start from the matrix translation,
    // and the same base must be subtracted here.
    SprDraw r = plain_copy(tmpl, nullptr);
    x = spr_draw_counter(1, tmpl, count1, x - r.pos[0]);
    spr_draw_counter(0, tmpl, count0, x - r.pos[0]);
}

// Uses unscaled sprite pixels from x = 0 and stores icon centres. A counter yields at most four
// entries (four units, or ten, five and two extras), so three fit in SPR_COUNTER_ENTRIES, the room
// the caller must provide.
int spr_counter_layout(SprCounterEntry* entries, int count0, int count1, int count2) {
    if (!entries) return 0;
    int n = 0;
    float pen = 0.f;
    const int counts[3] = {count2, count1, count0};
    const int styles[3] = {2, 1, 0};
    auto add = [&](int style, int column, float x, float y) {
        if (n < SPR_COUNTER_ENTRIES) entries[n++] = {style, column, x, y};
    };
    for (int k = 0; k < 3; ++k) {
        const int style = styles[k];
        const int* icons = kCounterIcons[style];
        int count = std::clamp(counts[k], 0, 999);
        auto put = [&](int column) {
            const uint32_t id = bank2(icons[column]);
            const float w = sprite_w(id);
            add(style, column, pen + w / 2.f, sprite_h(id) / 2.f);
            pen += w;
        };
        if (count >= 20) {
            put(count < 50 ? kBig20 : count < 100 ? kBig20 + 1 : kBig20 + 2);
        } else if (count >= 5) {
            if (count > 9) {
                put(kTen);
                count -= 10;
            }
            if (count > 4) {
                put(kFive);
                count -= 5;
            }
            const uint32_t extra = bank2(icons[kExtra]);
            const float w = sprite_w(extra), h = sprite_h(extra);
            const float y = count > 2 ? h : h / 2.f;  // a third unit would need a second row
            // Column 8 marks the second grid column and lies outside the kCounterIcons rows, so it
            // can't be used to index them.
            for (int i = 0; i < std::min(count, 2); ++i) add(style, i == 0 ? 0 : 8, pen + w * float(i) + w / 2.f, y);
            pen += w * float(std::min(count, 2));
        } else {
            for (int i = 0; i < count; ++i) put(kUnit);
        }
    }
    return n;
}

// The bar runs along its own x axis and is turned about the start point: (0, 0) to (3, 4) gives
// length 5 and an angle of about 0.927. Half the thickness as pivot keeps it centred on the line.
void spr_draw_line(float thickness, uint32_t color, const float from[2], const float to[2], float priority) {
    if (!from || !to || std::fabs(thickness) < 1e-5f) return;
    SprDraw r;
    spr_draw_init(&r);
    const float dx = to[0] - from[0], dy = to[1] - from[1];
    r.pos[0] = from[0];
    r.pos[1] = from[1];
    r.scale[0] = std::sqrt(dx * dx + dy * dy);
    r.scale[1] = thickness;
    r.rot[2] = std::atan2(dy, dx);
    r.pivot[1] = thickness / 2.f;
    r.color = color;
    r.priority = float(clamp_priority(priority));
    spr_draw_kind(&r, SPR_KIND_BAR);
}

void spr_draw_rect(const float corner[2], const float size[2], uint32_t color, float priority) {
    if (!corner || !size || std::fabs(size[0]) < 1e-5f || std::fabs(size[1]) < 1e-5f) return;
    SprDraw r;
    spr_draw_init(&r);
    // An outline is stored as a centre with its corner offsets in the texture coordinate fields:
    // corner (10, 20) and size (100, 40) give centre (60, 40) and offsets of ±50 and ±20.
    r.pos[0] = corner[0] + size[0] / 2.f;
    r.pos[1] = corner[1] + size[1] / 2.f;
    r.u0 = -size[0] / 2.f;
    r.v0 = -size[1] / 2.f;
    r.u1 = size[0] / 2.f;
    r.v1 = size[1] / 2.f;
    r.scale[0] = 1.f;  // line width
    r.color = color;
    r.priority = float(clamp_priority(priority));
    spr_draw_kind(&r, SPR_KIND_RECT);
}

void spr_draw_fullscreen(uint32_t color, float priority) {
    const RowSize s = row_size();
    const SprDraw r = white_box(0, 0, s.w, s.h, color, priority);
    spr_draw(&r);
}

void spr_draw_letterbox(float amount) {
    const RowSize s = row_size();
    // At 1280x720 the picture between the bars is about 525 high, so an amount of 1 gives bars of
    // about 97.5 pixels and 0.5 gives half that.
    const float bar = (s.h - s.w * 0.41015622f) * amount / 2.f;
    // Written as a negation so that NaN returns too, along with screens too flat to need bars.
    if (!(bar > 0.f)) return;
    const SprDraw top = white_box(0, 0, s.w, bar, 0xFF000000u, 23.f);
    const SprDraw bottom = white_box(0, s.h - bar, s.w, bar, 0xFF000000u, 23.f);
    spr_draw(&top);
    spr_draw(&bottom);
}

void spr_draw_spinner(int frame_count, float priority, float x, float y) {
    SprDraw r = white_box(x, y, 8.f, 2.f, 0x80FFFFFFu, float(clamp_priority(priority)));
    r.flags &= ~SPR_ALIGN_LT;
    // The pivot is in source texels: a bar 6 pixels out from the centre and centred on its
    // spoke, whatever the size of the white texel sprite.
    float sw = sprite_w(SPR_WHITE_TEXEL), sh = sprite_h(SPR_WHITE_TEXEL);
    if (sw <= 0) sw = 8.f;
    if (sh <= 0) sh = 8.f;
    r.pivot[0] = -6.f * sw / 8.f;
    r.pivot[1] = 4.f * sh / 8.f;
    // One step every five frames, a full turn in 60. The second modulo keeps negative counts in
    // range: -7 gives -1, then 11.
    const int first = ((frame_count / 5) % 12 + 12) % 12;
    int grey = 0xFF;
    for (int i = 0; i < 12; ++i) {
        const float deg = float(first * 30 - i * 30);
        r.rot[2] = deg * 3.14159265f / 180.f;
        // Grey falls by 40 per spoke, from 255 to 15 at the seventh; it then goes below zero, and
        // the last five are held at black.
        const uint32_t g = uint32_t(std::max(grey, 0));
        r.color = 0x80000000u | g << 16 | g << 8 | g;
        spr_draw(&r);
        grey -= 0x28;
    }
}
