// Writers of .fit font images.
#include "ui2d/fonts/fit_write.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/bytes.h"

// Turns absolute outlines into nibble programs and packs finished programs into a font image. The
// encoder first normalises a copy of the glyph, splitting long curves and dropping hints that do
// not fit, then writes stems and drawing steps as differences from the current point. One value
// that does not fit makes the whole result empty. The image writer is a separate step that takes
// programs as plain bytes, sorts them by code and groups them into 256 blocks by the code's high
// byte. Nibbles fill each byte from the high half down.
void FitNibbleWriter::nibble(int32_t v) {
    if (count_ % 2 == 0) data_.push_back(uint8_t((v & 15) << 4));
    else data_.back() = uint8_t(data_.back() | (v & 15));
    ++count_;
}

// The top bit of the first nibble tells the two lengths apart. Values in -64..63 take two nibbles
// with that bit clear, so -1 becomes 7F; the others take three with it set, so 100 becomes 864.
// Nothing is written when the value is refused.
bool FitNibbleWriter::var(int32_t v) {
    if (v >= -64 && v <= 63) {
        byte(v & 0x7F);
        return true;
    }
    if (v < -1024 || v > 1023) return false;
    s12(0x800 | (v & 0x7FF));
    return true;
}

namespace {

bool fits(int32_t v) { return v >= -1024 && v <= 1023; }

// Splits a cubic at t = 1/2 until every step between its points fits a value.
void split_cubic(const double p[8], int depth, std::vector<FitSourceOp>& out) {
    bool ok = true;
    // Checks the x and y steps between neighbouring points, because the program stores each point
    // relative to the one before it.
    for (int i = 2; i < 8; i += 2)
        ok = ok && fits(int32_t(std::lround(p[i] - p[i - 2]))) && fits(int32_t(std::lround(p[i + 1] - p[i - 1])));
    // Depth 4 limits a curve to 16 pieces. A piece still too long at that depth is emitted anyway,
    // and the encoder's var then refuses it.
    if (ok || depth >= 4) {
        FitSourceOp op{'c', {}, {}};
        // The start point is left out, since the previous op already ends there.
        for (int i = 0; i < 6; ++i) op.v[i] = int32_t(std::lround(p[i + 2]));
        out.push_back(op);
        return;
    }
    // De Casteljau halving; both halves share the midpoint m. For one axis with 0, 2000, 2000, 0,
    // m is 1500 and the halves are 0, 1000, 1500, 1500 and 1500, 1500, 1000, 0, whose steps all
    // fit.
    double a[8], b[8];
    for (int k = 0; k < 2; ++k) {
        const double p0 = p[k], p1 = p[2 + k], p2 = p[4 + k], p3 = p[6 + k];
        const double ab = (p0 + p1) / 2, bc = (p1 + p2) / 2, cd = (p2 + p3) / 2;
        const double abc = (ab + bc) / 2, bcd = (bc + cd) / 2, m = (abc + bcd) / 2;
        a[k] = p0, a[2 + k] = ab, a[4 + k] = abc, a[6 + k] = m;
        b[k] = m, b[2 + k] = bcd, b[4 + k] = cd, b[6 + k] = p3;
    }
    split_cubic(a, depth + 1, out);
    split_cubic(b, depth + 1, out);
}

}  // namespace

std::vector<uint8_t> fit_encode_fwj1(const FitSourceGlyph& src, const int32_t stem_widths[15], std::string* error) {
    // Long curves are split; a stem beyond the value range drops the glyph's hints (its
    // outline stays); an advance beyond it is clamped.
    FitSourceGlyph g = src;
    g.advance = std::clamp(g.advance, -1024, 1023);
    bool stems_fit = true;
    for (const auto* l : {&g.hstems, &g.vstems})
        for (int32_t v : *l) stems_fit = stems_fit && fits(v);
    if (!stems_fit) g.hstems.clear(), g.vstems.clear();
    g.ops.clear();
    int32_t cx = 0, cy = 0;
    for (const FitSourceOp& op : src.ops) {
        // Masks refer to stems by index, so they go when the stems go.
        if (op.op == 'k' && !stems_fit) continue;
        if (op.op == 'c') {
            const double p[8] = {double(cx), double(cy), double(op.v[0]), double(op.v[1]),
                                 double(op.v[2]), double(op.v[3]), double(op.v[4]), double(op.v[5])};
            split_cubic(p, 0, g.ops);
            // Tracks the absolute end point, because split_cubic needs the start of the next curve
            // and ops do not store it.
            cx = op.v[4], cy = op.v[5];
            continue;
        }
        g.ops.push_back(op);
        if (op.op == 'm' || op.op == 'l') cx = op.v[0], cy = op.v[1];
    }
    FitNibbleWriter w;
    bool ok = true;
    // A failure sticks: later values that fit cannot set ok back to true.
    auto var = [&](int32_t v) { ok = w.var(v) && ok; };
    w.byte(g.class_selector & 255);
    // The clamped advance takes 11 bits in three nibbles, without the 0x800 flag that var sets; -5
    // is stored as 7FB.
    w.s12(g.advance & 0x7FF);
    size_t stems = 0;
    for (int kind = 0; kind < 2; ++kind) {
        const std::vector<int32_t>& list = kind ? g.vstems : g.hstems;
        // The count is one byte, so a long list is written in groups, each with its own kind
        // nibble: 300 stems go as 255 and 45.
        for (size_t i = 0; i < list.size() / 2;) {
            const size_t n = std::min<size_t>(255, list.size() / 2 - i);
            w.nibble(kind);
            w.byte(int32_t(n));
            for (size_t k = 0; k < n; ++k, ++i) {
                const int32_t pos = list[2 * i], width = list[2 * i + 1];
                var(pos);
                // Indices 0..14 name a shared width, and 15 announces an explicit width after it.
                int32_t idx = 15;
                for (int32_t s = 0; s < 15 && idx == 15; ++s)
                    if (stem_widths[s] == width) idx = s;
                w.nibble(idx);
                if (idx == 15) var(width);
            }
            stems += n;
        }
    }
    // One nibble per four stems, rounded up: 5 stems give 2. The signed cast matters for 0 stems,
    // where -1 / 4 truncates to 0 and the result is 1.
    const int32_t mask_nibbles = int32_t((int64_t(stems) - 1) / 4 + 1);
    int32_t x = 0, y = 0, sx = 0, sy = 0;
    for (size_t i = 0; i < g.ops.size() && ok; ++i) {
        const FitSourceOp& op = g.ops[i];
        switch (op.op) {
        case 'm': {
            // Unlike a line, a move is not cut into pieces, so a step out of range fails the
            // glyph.
            const int32_t dx = op.v[0] - x, dy = op.v[1] - y;
            if (dy == 0) w.nibble(3), var(dx);
            else if (dx == 0) w.nibble(4), var(dy);
            else w.nibble(7), var(dx), var(dy);
            x = sx = op.v[0];
            y = sy = op.v[1];
            break;
        }
        case 'l': {
            const int32_t dx = op.v[0] - x, dy = op.v[1] - y;
            // A line back to the start before the next contour is added by the reader.
            const bool closing = op.v[0] == sx && op.v[1] == sy &&
                                 (i + 1 == g.ops.size() || g.ops[i + 1].op == 'm');
            // A skipped closing line leaves x and y at the last written point, and the next move
            // is measured from there.
            if (closing || (dx == 0 && dy == 0)) break;
            // A step longer than a value holds goes as several collinear lines.
            const int32_t pieces = (std::max(std::abs(dx), std::abs(dy)) + 1022) / 1023;
            for (int32_t k = 1; k <= pieces; ++k) {
                // Each piece is computed from the line's fixed start, so rounding does not build
                // up and the last one lands exactly on the end. For dx 2500 there are 3 pieces,
                // with steps 833, 833 and 834.
                const int32_t nx = op.v[0] - dx + int32_t(int64_t(dx) * k / pieces);
                const int32_t ny = op.v[1] - dy + int32_t(int64_t(dy) * k / pieces);
                if (ny == y) w.nibble(5), var(nx - x);
                else if (nx == x) w.nibble(6), var(ny - y);
                else w.nibble(8), var(nx - x), var(ny - y);
                x = nx;
                y = ny;
            }
            break;
        }
        case 'c': {
            const int32_t c1x = op.v[0], c1y = op.v[1], c2x = op.v[2], c2y = op.v[3], ex = op.v[4], ey = op.v[5];
            // A curve that leaves vertically and arrives horizontally has two zero steps, so four
            // values are enough; the next case is its mirror.
            if (c1x == x && ey == c2y) {
                w.nibble(9), var(c1y - y), var(c2x - c1x), var(c2y - c1y), var(ex - c2x);
            } else if (c1y == y && ex == c2x) {
                w.nibble(10), var(c1x - x), var(c2x - c1x), var(c2y - c1y), var(ey - c2y);
            } else {
                w.nibble(11), var(c1x - x), var(c1y - y), var(c2x - c1x), var(c2y - c1y), var(ex - c2x),
                    var(ey - c2y);
            }
            x = ex;
            y = ey;
            break;
        }
        case 'k':
            w.nibble(12);
            // The program stores no mask length, so the nibble count must match the stems written
            // above. The source mask covers 64 stems, and nibbles past the 16th are zero.
            for (int32_t k = 0; k < mask_nibbles; ++k) w.nibble(k < 16 ? op.mask[k >> 1] >> ((k & 1) ? 0 : 4) : 0);
            break;
        default: ok = false; break;
        }
    }
    w.nibble(2);
    if (!ok) {
        if (error) *error = "a coordinate step, stem or advance is outside -1024..1023";
        return {};
    }
    return w.bytes();
}

namespace {

// Copies at most room - 1 bytes, so the zero-filled image supplies the terminator.
void put_name(uint8_t* dst, size_t room, const std::string& s) {
    std::memcpy(dst, s.data(), std::min(s.size(), room - 1));
}

}  // namespace

std::vector<uint8_t> fit_write_image(const FitImageSource& src) {
    constexpr uint32_t kF = 1556;
    const uint32_t class_count = src.fwjm ? 16 : 256;
    // These offsets count from the face block at kF, not from the start of the file.
    const uint32_t class_off = 84, block_off = class_off + class_count * 8, data_off = block_off + 2048;
    std::vector<FitImageGlyph> glyphs = src.glyphs;
    std::stable_sort(glyphs.begin(), glyphs.end(),
                     [](const FitImageGlyph& a, const FitImageGlyph& b) { return a.code < b.code; });
    uint32_t largest = 0;
    for (const auto& g : glyphs) largest = std::max(largest, uint32_t(g.program.size()));

    std::vector<uint8_t> img(kF + data_off, 0);
    std::memcpy(img.data(), src.fwjm ? "FWJM" : "FWJ1", 4);
    bytes::put_u32be(&img[8], kF);
    bytes::put_u32be(&img[12], src.encoding);
    put_name(&img[20], 512, src.name);
    put_name(&img[532], 1024, src.text);
    // Points into img, so all writes through it must come before the first resize below.
    uint8_t* face = &img[kF];
    bytes::put_u32be(face + 0, class_off);
    bytes::put_u32be(face + 4, block_off);
    bytes::put_u32be(face + 8, uint32_t(src.units_per_em));
    bytes::put_u32be(face + 12, uint32_t(src.ascent));
    for (int i = 0; i < 15; ++i) bytes::put_u32be(face + 16 + 4 * i, uint32_t(src.stem_widths[i]));
    bytes::put_u32be(face + 80, largest);
    for (size_t i = 0; i < src.classes.size() && i < class_count; ++i) {
        bytes::put_u32be(face + class_off + i * 8, uint32_t(src.classes[i].first));
        bytes::put_u32be(face + class_off + i * 8 + 4, uint32_t(src.classes[i].second));
    }
    // One shared closing entry for the empty blocks; then each block's entries and programs.
    const uint32_t empty_block = uint32_t(img.size()) - kF;
    img.resize(img.size() + 4, 0);
    size_t g = 0;
    for (uint32_t b = 0; b < 256; ++b) {
        size_t e = g;
        while (e < glyphs.size() && (glyphs[e].code >> 8) == b) ++e;
        const uint32_t n = uint32_t(e - g);
        uint8_t* bt = &img[kF + block_off + b * 8];
        if (n == 0) {
            bytes::put_u32be(bt, empty_block);
            continue;
        }
        const uint32_t off = uint32_t(img.size()) - kF;
        bytes::put_u32be(bt, off);
        bytes::put_u32be(bt + 4, n);
        const size_t entries = img.size();
        // The extra entry closes the block: its offset marks the end of the last program.
        img.resize(img.size() + (n + 1) * 4, 0);
        // Offsets count from the block's own entry table. Two programs of 10 and 7 bytes get 12
        // and 22, and the closing entry gets 29.
        uint32_t at = (n + 1) * 4;
        for (uint32_t i = 0; i <= n; ++i) {
            const uint32_t code = i < n ? glyphs[g + i].code & 255 : 0;
            const uint32_t sel = i < n && src.fwjm ? glyphs[g + i].selector & 15 : 0;
            // Addressed by index because the insert below can move the buffer.
            bytes::put_u32be(&img[entries + i * 4], code << 24 | sel << 20 | (at & 0xFFFFF));
            if (i < n) {
                const auto& p = glyphs[g + i].program;
                img.insert(img.end(), p.begin(), p.end());
                at += uint32_t(p.size());
            }
        }
        g = e;
    }
    return img;
}
