// On-screen debug console buffers and the text layer 1 calls around them.
#include "ui2d/debug_console.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/bytes.h"
#include "base/debugflags.h"
#include "ui2d/txt.h"

using namespace bytes;

namespace {

// Record layout in the arena (4-byte aligned; the link is the next record's offset).
enum ConField : uint32_t {
    kNext = 0, kX = 4, kY = 8, kColor = 12, kCharW = 16, kCharH = 20, kScaleX = 24, kScaleY = 28,
    kBackdrop = 32, kLevel = 36, kShadow = 37, kFont = 38, kFlags = 40, kText = 44,
};
// con_puts writes text at kText while con_next_record checks bounds with CON_RECORD_HEADER, so the
// two must agree.
static_assert(kText == CON_RECORD_HEADER);

// One arena and the text state that goes with it. `write` is both the offset of the next record
// and the number of bytes used; `end`, one less than the arena size, is the limit for new records.
struct ConBuffer {
    int32_t size = 0;
    uint8_t* arena = nullptr;
    uint32_t write = 0;
    uint32_t end = 0;
    float char_w = 0, char_h = 0, scale_x = 1, scale_y = 1;
    uint32_t color = 0xFFFFFFFFu;
    uint32_t backdrop = 0;
    uint8_t level = 0, shadow = 0, wide_font = 0;
    uint16_t font = 0;
    int32_t threshold = 0;
};

ConBuffer g_buf[2];
int g_index = 0;
// The heap report's page: a header and eight figures.
float g_line_count = 9.0f;

// The console prints while debug flag bit 1 is set.
bool console_on() { return debug_flag_test(1); }

// The buffer not being drawn: with g_index 0, printing goes to g_buf[1].
ConBuffer& filling() { return g_buf[(g_index + 1) % 2]; }

// Text layer 1 is current only for the call.
struct Layer1 {
    Layer1() { txt_select_layer(1); }
    // Selects layer 0, not the layer that was current before. Scopes must not nest, or the inner
    // one's end would leave the outer on layer 0.
    ~Layer1() { txt_select_layer(0); }
};

}  // namespace

void con_init() {
    Layer1 l1;
    for (ConBuffer& b : g_buf) {
        // Lets con_init run again without leaking; on the first run the pointer is null and free
        // does nothing.
        std::free(b.arena);
        b = ConBuffer{};
        b.size = CON_ARENA_BYTES;
        // A failed allocation leaves a null arena, which con_puts and con_next_record treat as
        // having no room and no records.
        b.arena = static_cast<uint8_t*>(std::malloc(size_t(b.size)));
        b.write = 0;
        b.end = uint32_t(b.size - 1);
        b.font = uint16_t(txt_get_font());
        txt_get_size(&b.char_w, &b.char_h);
    }
}

void con_free() {
    for (ConBuffer& b : g_buf) {
        std::free(b.arena);
        b.arena = nullptr;
        b.write = 0;
    }
}

// Returns 1 when the console is off and 0 otherwise, whether the text was stored or dropped.
int con_puts(const char* text) {
    if (!console_on()) return 1;
    ConBuffer& b = filling();
    if (!b.arena || !text) return 0;
    size_t len = std::strlen(text);
    if (len > size_t(b.size)) return 0;
    // Header, text and terminator, rounded up to 4 bytes. 3 characters need exactly 48; 5 need 50
    // and take 52.
    uint32_t size = uint32_t((len + 48) & ~size_t(3));
    if (b.write + size > b.end) return 0;  // full: dropped for this frame
    uint8_t* r = b.arena + b.write;
    {
        // The block ends this scope before con_set_font is called, which may open its own.
        Layer1 l1;
        float x, y, cw, ch, sx, sy;
        txt_get_position(&x, &y);
        txt_get_size(&cw, &ch);
        txt_get_scale(&sx, &sy);
        // The link is an offset from the arena's start, not from this record.
        put_u32le(r + kNext, b.write + size);
        put_f32le(r + kX, x);
        put_f32le(r + kY, y);
        put_u32le(r + kColor, txt_get_color());
        put_f32le(r + kCharW, cw);
        put_f32le(r + kCharH, ch);
        put_f32le(r + kScaleX, sx);
        put_f32le(r + kScaleY, sy);
        put_u32le(r + kBackdrop, b.backdrop);
        r[kLevel] = b.level;
        r[kShadow] = b.shadow;
        put_u16le(r + kFont, b.font);
        put_u32le(r + kFlags, 0);  // the text printer keeps no flags of its layers
        std::memcpy(r + kText, text, len + 1);
        txt_advance(text);  // moves layer 1's cursor past the text
    }
    b.write += size;
    con_set_font(b.font);
    return 0;
}

int con_vprintf(const char* fmt, va_list ap) {
    if (!console_on()) return 1;   // the overlay prints its lines every frame: not formatted unseen
    char buf[256];
    // Output longer than 255 characters is truncated.
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    return con_puts(buf);
}

int con_printf(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int r = con_vprintf(fmt, ap);
    va_end(ap);
    return r;
}

void con_printf_at(float column, float row, const char* fmt, ...) {
    // Moves the cursor even when the console is off and nothing is printed.
    con_locate_cell(column, row);
    va_list ap;
    va_start(ap, fmt);
    con_vprintf(fmt, ap);
    va_end(ap);
}

void con_locate_cell(float column, float row) {
    Layer1 l1;
    txt_locate_cell(column, row);
}

void con_locate_line(float line) {
    Layer1 l1;
    float w, h, sx, sy;
    txt_get_size(&w, &h);
    txt_get_scale(&sx, &sy);
    txt_locate(0.0f, line * h * sy);
}

float con_get_x() {
    Layer1 l1;
    float x, y;
    txt_get_position(&x, &y);
    return x;
}

float con_get_y() {
    Layer1 l1;
    float x, y;
    txt_get_position(&x, &y);
    return y;
}

void con_set_color(uint32_t argb) {
    Layer1 l1;
    txt_set_color(argb);
}

void con_get_char_size(float* w, float* h) {
    Layer1 l1;
    txt_get_size(w, h);
}

void con_set_font(int font) {
    ConBuffer& b = filling();
    if (font == b.font) return;
    b.font = uint16_t(font);
    Layer1 l1;
    // Colour, size and scale are read before txt_reset and set again afterwards, so they survive
    // the font change whatever the reset does to them.
    uint32_t color = txt_get_color();
    float w, h, sx, sy;
    txt_get_size(&w, &h);
    txt_get_scale(&sx, &sy);
    txt_reset(font);
    txt_set_color(color);
    txt_set_size(w, h);
    txt_set_scale(sx, sy);
    if (font >= 5 && font <= 18) {
        b.wide_font = 1;
        txt_locate(0.0f, 0.0f);  // the cursor home
    } else {
        b.wide_font = 0;
    }
}

void con_draw_backdrop() {
    if (!console_on()) return;
    Layer1 l1;
    float x, y;
    txt_get_position(&x, &y);
    txt_draw_panel(x, y);
}

float con_line_count() { return g_line_count; }
void con_set_line_count(float lines) { g_line_count = std::isfinite(lines) && lines > 0 ? lines : 0.0f; }

int con_get_index() { return g_index; }
void con_set_index(int index) { g_index = index & 1; }

// Start with *pos at 0 and call until it returns false. out->text points into the arena, so use it
// before the buffer is filled again or freed.
bool con_next_record(int bi, uint32_t* pos, ConRecordView* out) {
    const ConBuffer& b = g_buf[bi & 1];
    if (!b.arena || *pos + CON_RECORD_HEADER >= b.write) return false;
    const uint8_t* r = b.arena + *pos;
    uint32_t next = get_u32le(r + kNext);
    // The link must move forward and stay within the written bytes, so a damaged one ends the walk
    // instead of looping or running past the data.
    if (next <= *pos || next > b.write) return false;
    out->x = get_f32le(r + kX);
    out->y = get_f32le(r + kY);
    out->color = get_u32le(r + kColor);
    out->char_w = get_f32le(r + kCharW);
    out->char_h = get_f32le(r + kCharH);
    out->scale_x = get_f32le(r + kScaleX);
    out->scale_y = get_f32le(r + kScaleY);
    out->backdrop = get_u32le(r + kBackdrop);
    out->level = r[kLevel];
    out->shadow = r[kShadow];
    out->font = get_u16le(r + kFont);
    out->flags = get_u32le(r + kFlags);
    out->text = reinterpret_cast<const char*>(r + kText);
    out->bytes = next - *pos;
    *pos = next;
    return true;
}

// Only the write offset is cleared; the text state and the arena remain for the next fill.
void con_reset_buffer(int b) { g_buf[b & 1].write = 0; }
int con_threshold(int b) { return g_buf[b & 1].threshold; }

// Copies field by field because arena, size, write and end belong to each buffer. Assigning the
// whole struct would make both share one arena, which con_free would then free twice.
void con_carry_state(int from, int to) {
    const ConBuffer& f = g_buf[from & 1];
    ConBuffer& t = g_buf[to & 1];
    if (&f == &t) return;
    t.char_w = f.char_w, t.char_h = f.char_h, t.scale_x = f.scale_x, t.scale_y = f.scale_y;
    t.color = f.color, t.backdrop = f.backdrop;
    t.level = f.level, t.shadow = f.shadow, t.wide_font = f.wide_font;
    t.font = f.font;
    t.threshold = f.threshold;
}
uint32_t con_bytes_used(int b) { return g_buf[b & 1].write; }
