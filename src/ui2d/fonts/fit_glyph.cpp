// The glyph program interpreters. Both kinds share the nibble reader and the outline
// builder; they differ only in how coordinates and stems are coded.
#include <cstring>

#include "ui2d/fonts/fit_outline.h"

// Runs a glyph's program and appends the moves, lines, curves, stems and masks it describes to the
// caller's outline and hints. Both interpreters read codes through Nibbles, take the stem groups
// first, fix the mask length with end_stems(), then draw through Builder until code 2 finishes the
// glyph. Builder holds the pen and the contour and element counts, which advance even when an
// output is null. Results are appended, so both outputs must be cleared before a run; running out
// of data before code 2 fails it.
void GlyphOutline::clear() {
    contours = 0;
    std::memset(contour_elements, 0, sizeof contour_elements);
    elements.reset();
    total = 0;
    advance = 0;
    error = 0;
}

// The stems array keeps its old values; h_count + v_count is what says how many entries are valid.
void StemHints::clear() {
    h_count = v_count = 0;
    events.reset();
    class_selector = 0;
    error = 0;
}

namespace {

// Coordinates are kept within this many font units so that x 64 stays inside 32 bits,
// whatever a (corrupt) program adds up.
constexpr int32_t kCoordLimit = 1 << 24;

// At the limit, 16777216 * 64 is 1073741824, half of what a signed 32-bit value can span on one
// side.
int32_t clamp_coord(int64_t v) {
    return v > kCoordLimit ? kCoordLimit : v < -kCoordLimit ? -kCoordLimit : int32_t(v);
}

// Reads the high half of each byte first, and values may straddle byte boundaries. The error is
// sticky: once set it is never cleared here, so a caller can read several values in a row and test
// once before using them.
struct Nibbles {
    const uint8_t* data;
    size_t pos = 0;  // in nibbles
    size_t end;      // in nibbles
    int32_t error = 0;

    Nibbles(const uint8_t* d, size_t bytes) : data(d), end(bytes * 2) {}
    size_t left() const { return pos < end ? end - pos : 0; }
    int32_t nibble() {
        if (pos >= end) { error = -1; return 0; }
        const uint8_t b = data[pos >> 1];
        const int32_t v = (pos & 1) ? (b & 15) : (b >> 4);
        ++pos;
        return v;
    }
    int32_t byte() {
        const int32_t hi = nibble();
        const int32_t lo = nibble();
        return error ? 0 : (hi << 4) | lo;
    }
    // Low 11 bits of three nibbles as a signed value -1024..1023.
    int32_t s12() {
        const int32_t a = nibble(), b = nibble(), c = nibble();
        if (error) return 0;
        const int32_t v = ((a << 8) | (b << 4) | c) & 0x7FF;
        return v >= 0x400 ? v - 0x800 : v;
    }
    // Short form (top bit clear): 7-bit signed; long form: 11-bit signed.
    int32_t var() {
        const int32_t a = nibble();
        if (error) return 0;
        if (!(a & 8)) {
            const int32_t v = ((a << 4) | nibble()) & 0x7F;
            return error ? 0 : v >= 0x40 ? v - 0x80 : v;
        }
        const int32_t b = nibble(), c = nibble();
        if (error) return 0;
        const int32_t v = ((a << 8) | (b << 4) | c) & 0x7FF;
        return v >= 0x400 ? v - 0x800 : v;
    }
};

struct Builder {
    StemHints* hints;
    GlyphOutline* out;
    int32_t x = 0, y = 0;
    int32_t sx = 0, sy = 0;
    bool open = false;
    bool drawn = false;
    int32_t contour = 0;
    int32_t elems = 0;
    int32_t stems = 0;
    int32_t mask_nibbles = 1;

    void add(int32_t kind, int32_t x0, int32_t y0, int32_t x1 = 0, int32_t y1 = 0, int32_t x2 = 0,
             int32_t y2 = 0) {
        // Drops elements drawn before the first move and those of contours past the 72nd. The
        // program still runs on, so its remaining data is checked.
        if (!out || contour >= out->contours) return;
        const GlyphElement e{kind, {x0 * 64, y0 * 64, x1 * 64, y1 * 64, x2 * 64, y2 * 64}};
        if (!out->elements.push(e)) { out->error = kFitNoMemory; return; }
        ++out->contour_elements[contour];
        ++out->total;
    }
    // Adds the closing line if the pen is away from the contour's start, then steps the contour
    // number. That number must advance in step with move(), which opens the next slot in the
    // outline.
    void close() {
        if (open && drawn && (x != sx || y != sy)) {
            add(kElemLine, sx, sy);
            ++elems;
            x = sx;
            y = sy;
        }
        if (open) ++contour;
        open = false;
        sx = sy = 0;
        elems = 0;
    }
    // The target was worked out before close() moves the pen back to the start. If a contour
    // starts at x 100 and ends at x 300, a relative move of 50 goes to 350, not 150.
    void move(int64_t nx, int64_t ny) {
        close();
        x = sx = clamp_coord(nx);
        y = sy = clamp_coord(ny);
        open = true;
        if (out && out->contours < GlyphOutline::kMaxContours) out->contour_elements[out->contours++] = 0;
        add(kElemMove, x, y);
        ++elems;
    }
    void line(int64_t nx, int64_t ny) {
        x = clamp_coord(nx);
        y = clamp_coord(ny);
        drawn = true;
        add(kElemLine, x, y);
        ++elems;
    }
    void curve(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t x3, int64_t y3) {
        x = clamp_coord(x3);
        y = clamp_coord(y3);
        drawn = true;
        add(kElemCubic, x, y, clamp_coord(x1), clamp_coord(y1), clamp_coord(x2), clamp_coord(y2));
        ++elems;
    }
    // The list holds every horizontal stem before every vertical one, each kind in program
    // order, whatever order the program declares them in. Widths come from the font file:
    // held to the coordinate limit like every position, so that x 64 stays inside 32 bits.
    void stem(bool vertical, int32_t pos, int32_t width) {
        // A ghost edge is stored 21 units below its coded position and keeps -21 as its width.
        if (width == -21) pos -= 21;
        // The guard tests this run's own count, so it protects the array only if hints entered
        // with both counts at 0.
        if (hints && stems < StemHints::kMaxStems) {
            const int32_t at = vertical ? hints->h_count + hints->v_count : hints->h_count;
            for (int32_t i = hints->h_count + hints->v_count; i > at; --i) hints->stems[i] = hints->stems[i - 1];
            hints->stems[at] = StemHint{clamp_coord(pos) * 64, clamp_coord(width) * 64};
            ++(vertical ? hints->v_count : hints->h_count);
        }
        // Counted past the 64 that are stored, since the length of a mask in the program depends
        // on the declared number.
        ++stems;
    }
    // One nibble covers four stems: 4 stems need 1, 5 need 2. With none, -1 / 4 truncates to 0 and
    // a mask still takes one nibble.
    void end_stems() { mask_nibbles = (stems - 1) / 4 + 1; }
    // Masks longer than 16 nibbles (more than 64 stems) keep only the first 16.
    void mask(Nibbles& in) {
        HintMaskEvent ev{contour, elems, {}};
        // Surplus nibbles are read and discarded, which keeps the next code in the right place.
        for (int32_t i = 0; i < mask_nibbles; ++i) {
            const int32_t n = in.nibble();
            if (i < 16) ev.mask[i >> 1] |= uint8_t((i & 1) ? n : n << 4);
        }
        if (in.error || !hints) return;
        if (!hints->events.push(ev)) hints->error = kFitNoMemory;
    }
    int32_t finish(int32_t advance) {
        close();
        if (out) out->advance = advance * 64;
        if (out && out->error) return out->error;
        if (hints && hints->error) return hints->error;
        return kFitOk;
    }
};

}  // namespace

// The layout is a 12-bit advance, stem groups, then drawing codes whose values are relative to the
// pen.
int32_t fwj1_run_glyph(const uint8_t* prog, size_t len, StemHints* hints, GlyphOutline* outline,
                       const int32_t stem_widths[15]) {
    Nibbles in(prog, len);
    Builder b{hints, outline};
    const int32_t advance = in.s12();
    int32_t code = in.nibble();
    while (!in.error && (code == 0 || code == 1)) {
        const int32_t n = in.byte();
        for (int32_t i = 0; i < n && !in.error; ++i) {
            const int32_t pos = in.var();
            const int32_t w = in.nibble();
            // Values 0 to 14 index the face's standard widths; 15 says that an explicit width
            // follows.
            const int32_t width = w == 15 ? in.var() : stem_widths[w];
            if (!in.error) b.stem(code == 1, pos, width);
        }
        code = in.nibble();
    }
    b.end_stems();
    while (!in.error) {
        const int64_t x = b.x, y = b.y;
        switch (code) {
        case 2: return b.finish(advance);
        case 3: { const int32_t d = in.var(); if (!in.error) b.move(x + d, y); break; }
        case 4: { const int32_t d = in.var(); if (!in.error) b.move(x, y + d); break; }
        case 5: { const int32_t d = in.var(); if (!in.error) b.line(x + d, y); break; }
        case 6: { const int32_t d = in.var(); if (!in.error) b.line(x, y + d); break; }
        case 7: case 8: {
            const int32_t dx = in.var(), dy = in.var();
            if (in.error) break;
            if (code == 7) b.move(x + dx, y + dy); else b.line(x + dx, y + dy);
            break;
        }
        // Leaves the pen vertically and arrives horizontally, so four values do for six. From (0,
        // 0), the values 10 20 30 40 give controls (0, 10) and (20, 40) and end point (60, 40).
        case 9: {
            const int32_t dy1 = in.var(), dx2 = in.var(), dy2 = in.var(), dx3 = in.var();
            if (in.error) break;
            const int64_t c1x = x, c1y = y + dy1, c2x = c1x + dx2, c2y = c1y + dy2;
            b.curve(c1x, c1y, c2x, c2y, c2x + dx3, c2y);
            break;
        }
        // The mirror case: leaves horizontally and arrives vertically.
        case 10: {
            const int32_t dx1 = in.var(), dx2 = in.var(), dy2 = in.var(), dy3 = in.var();
            if (in.error) break;
            const int64_t c1x = x + dx1, c1y = y, c2x = c1x + dx2, c2y = c1y + dy2;
            b.curve(c1x, c1y, c2x, c2y, c2x, c2y + dy3);
            break;
        }
        case 11: {
            int32_t d[6];
            for (int32_t& v : d) v = in.var();
            if (in.error) break;
            const int64_t c1x = x + d[0], c1y = y + d[1], c2x = c1x + d[2], c2y = c1y + d[3];
            b.curve(c1x, c1y, c2x, c2y, c2x + d[4], c2y + d[5]);
            break;
        }
        case 12: b.mask(in); break;
        default: break;
        }
        if (!in.error) code = in.nibble();
    }
    return kFitBadData;
}

int32_t fwjm_run_glyph(const uint8_t* prog, size_t len, StemHints* hints, GlyphOutline* outline,
                       const int32_t stem_widths[15], int32_t a) {
    // One byte of advance and at least one byte of codes.
    if (len < 2) return kFitBadData;
    const int32_t advance = prog[0];
    Nibbles in(prog + 1, len - 1);
    Builder b{hints, outline};
    int32_t code = in.nibble();
    while (!in.error && (code == 0 || code == 1)) {
        const int32_t n = in.byte();
        for (int32_t i = 0; i < n && !in.error; ++i) {
            if (in.left() < 3) { in.error = -1; break; }
            int32_t pos = in.byte();
            const int32_t w = in.nibble();
            if (w == 15 && in.left() < 2) { in.error = -1; break; }
            const int32_t width = w == 15 ? in.byte() : stem_widths[w];
            // Horizontal stems sit on the y axis, so they shift like y coordinates; vertical ones
            // are x positions and stay. With an offset of 40, byte 100 becomes 60.
            if (code == 0) pos -= a;
            b.stem(code == 1, pos, width);
        }
        if (!in.error) code = in.nibble();
    }
    b.end_stems();
    // Nibbles each code needs after its own nibble.
    static constexpr int32_t kNeed[16] = {0, 0, 0, 2, 2, 2, 2, 4, 4, 8, 8, 12, 4 + 7, 4 + 6, 4 + 5, 0};
    while (!in.error) {
        if (code == 2) return b.finish(advance);
        // Checked before the element is read, so a truncated one is never passed to the builder. A
        // mask's length comes from the stem count instead of the table.
        const size_t need = code == 15 ? size_t(b.mask_nibbles) : size_t(kNeed[code]);
        if (in.left() < need) return kFitBadData;
        const int64_t x = b.x, y = b.y;
        switch (code) {
        case 3: b.move(in.byte(), y); break;
        case 4: b.move(x, in.byte() - a); break;
        case 5: b.line(in.byte(), y); break;
        case 6: b.line(x, in.byte() - a); break;
        case 7: case 8: {
            // Read into named values first, because C++ does not fix the order in which function
            // arguments are evaluated.
            const int32_t b1 = in.byte(), b2 = in.byte();
            if (code == 7) b.move(b1, b2 - a); else b.line(b1, b2 - a);
            break;
        }
        case 9: {
            const int32_t b1 = in.byte(), b2 = in.byte(), b3 = in.byte(), b4 = in.byte();
            b.curve(x, b1 - a, b2, b3 - a, b4, b3 - a);
            break;
        }
        case 10: {
            const int32_t b1 = in.byte(), b2 = in.byte(), b3 = in.byte(), b4 = in.byte();
            b.curve(b1, y, b2, b3 - a, b2, b4 - a);
            break;
        }
        case 11: {
            int32_t v[6];
            for (int32_t& e : v) e = in.byte();
            b.curve(v[0], v[1] - a, v[2], v[3] - a, v[4], v[5] - a);
            break;
        }
        case 12: case 13: case 14: {
            // Code 12 gives 7-bit deltas, 13 gives 6 and 14 gives 5. Four fields of n bits fill
            // exactly n nibbles, at most 28 bits, so they fit one 32-bit word.
            const int32_t n = 19 - code;
            const int32_t c1x = in.byte(), c1y = in.byte() - a;
            uint32_t bits = 0;
            for (int32_t i = 0; i < n; ++i) bits = (bits << 4) | uint32_t(in.nibble());
            int32_t d[4];
            // The first field is the topmost, and each is stored with a bias of half its range: 7
            // bits cover -64 to 63, 5 bits -16 to 15.
            for (int32_t i = 0; i < 4; ++i)
                d[i] = int32_t((bits >> (n * (3 - i))) & ((1u << n) - 1)) - (1 << (n - 1));
            // Just the first control is absolute; the second counts from it and the end point from
            // the second.
            const int32_t c2x = c1x + d[0], c2y = c1y + d[1];
            b.curve(c1x, c1y, c2x, c2y, c2x + d[2], c2y + d[3]);
            break;
        }
        case 15: b.mask(in); break;
        default: break;
        }
        if (!in.error) code = in.nibble();
    }
    return kFitBadData;
}
