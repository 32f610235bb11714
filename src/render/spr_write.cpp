// Sprite bank writer: header, 40-byte sprite records, name tables and strings in the
// head, then the texture set. Also the demo art, drawn here from simple shapes.
#include "render/spr_write.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/bytes.h"
#include "render/spr.h"
#include "render/spr_shapes.h"

using namespace bytes;

namespace {
// Builds a sprite bank as one byte buffer and draws the pictures that can fill it. The drawing
// functions paint ARGB pixels from the top row down, turn them into a texture level with
// spr_rgba_level, then append the texture, its name and the sprites cut from it. Sprites refer to
// textures by index, so textures may only be appended once sprites use them. spr_write_bank lays
// out the fixed tables first, appends strings while filling in their offsets, and puts the texture
// set last.
void put_u32(std::vector<uint8_t>& b, size_t at, uint32_t v) { put_u32le(b.data() + at, v); }
// Returns the string's offset from the start of the buffer. Appending may move the storage, so no
// pointer into b survives this call.
size_t add_string(std::vector<uint8_t>& b, const std::string& s) {
    const size_t at = b.size();
    b.insert(b.end(), s.begin(), s.end());
    b.push_back(0);
    return at;
}
}  // namespace

std::vector<uint8_t> spr_write_bank(const SprWriteBank& bank) {
    const uint32_t nt = uint32_t(bank.textures.size());
    const uint32_t ns = uint32_t(bank.sprites.size());
    // Sized for every fixed table at once. With 2 textures and 3 sprites the records start at 32,
    // the texture names at 152, the sprite names at 160 and the last table at 172, so strings
    // begin at 176. The zero fill also supplies the record bytes not written below.
    std::vector<uint8_t> b(0x20 + 40 * size_t(ns) + 4 * size_t(nt) + 4 * size_t(ns) + 4, 0);
    const uint32_t rec_at = 0x20;
    const uint32_t tnames = rec_at + 40 * ns;
    const uint32_t snames = tnames + 4 * nt;
    const uint32_t fourth = snames + 4 * ns;  // an empty table: one zero word
    put_u32(b, 0, bank.flags);
    put_u32(b, 8, nt);
    put_u32(b, 12, ns);
    put_u32(b, 0x10, rec_at);
    put_u32(b, 0x14, nt ? tnames : 0);
    put_u32(b, 0x18, ns ? snames : 0);
    put_u32(b, 0x1c, fourth);
    for (uint32_t i = 0; i < ns; ++i) {
        const SprWriteSprite& s = bank.sprites[i];
        // This pointer holds only because nothing is appended inside the loop.
        uint8_t* r = b.data() + rec_at + 40 * i;
        put_u32le(r, uint32_t(s.texture));
        put_f32le(r + 0x18, s.x);
        put_f32le(r + 0x1c, s.y);
        put_f32le(r + 0x20, s.width);
        put_f32le(r + 0x24, s.height);
    }
    for (uint32_t i = 0; i < nt; ++i) {
        // A texture without a supplied name is called by its index, for example "tex0".
        const std::string name = i < bank.texture_names.size() ? bank.texture_names[i] : "tex" + std::to_string(i);
        const size_t at = add_string(b, name);
        put_u32(b, tnames + 4 * i, uint32_t(at));
    }
    // The string is appended before put_u32 runs, and put_u32 asks for the data pointer afresh, so
    // a reallocation does no harm.
    for (uint32_t i = 0; i < ns; ++i) put_u32(b, snames + 4 * i, uint32_t(add_string(b, bank.sprites[i].name)));
    while (b.size() % 16) b.push_back(0);
    // Written after the padding and before the texture set is appended, so it counts the head
    // alone and is also the offset at which the set starts.
    put_u32(b, 4, uint32_t(b.size()));
    const std::vector<uint8_t> set = texset_write(bank.textures, (bank.flags & 1) != 0);
    b.insert(b.end(), set.begin(), set.end());
    return b;
}

// Lays the cells side by side in one 32-pixel-high texture, one for each name. The callback gets
// the cell number and x, y within that cell, from its top left, and returns ARGB. The result is
// the new texture's index.
int spr_w_add_cells(SprWriteBank& bank, const char* texture_name, const std::vector<const char*>& names,
                    const std::function<uint32_t(int, uint32_t, uint32_t)>& texel) {
    const uint32_t n = uint32_t(names.size()), w = 32 * n, h = 32;
    std::vector<uint32_t> px(size_t(w) * h, 0);
    for (uint32_t c = 0; c < n; ++c)
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < 32; ++x) px[size_t(y) * w + c * 32 + x] = texel(int(c), x, y);
    TexsetTexture t;
    t.levels.push_back(spr_rgba_level(w, h, px));
    const int tex = int(bank.textures.size());
    bank.textures.push_back(t);
    bank.texture_names.push_back(texture_name);
    // Each sprite is the middle 16x16 of its cell, so cell 2 starts at x = 72. The 8-pixel margin
    // keeps neighbouring cells out of filtered edges.
    for (uint32_t c = 0; c < n; ++c) bank.sprites.push_back({names[c], tex, float(32 * c + 8), 8, 16, 16});
    return tex;
}

// argb must hold at least w * h pixels, top row first; the size isn't checked. Bytes come out as
// red, green, blue, alpha, so 0x80FF0000 is stored as FF 00 00 80.
TexsetLevel spr_rgba_level(uint32_t w, uint32_t h, const std::vector<uint32_t>& argb) {
    TexsetLevel lv{w, h, 2, {}};
    lv.data.resize(size_t(w) * h * 4);
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t c = argb[size_t(h - 1 - y) * w + x];  // stored from the bottom row
            uint8_t* p = lv.data.data() + (size_t(y) * w + x) * 4;
            p[0] = uint8_t(c >> 16);
            p[1] = uint8_t(c >> 8);
            p[2] = uint8_t(c);
            p[3] = uint8_t(c >> 24);
        }
    }
    return lv;
}

namespace {
// Seven-segment digits: segments a..g as bits 0..6.
const uint8_t kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

// x1 and y1 are exclusive, and the rectangle must lie inside the image because nothing is clipped.
// Pixels are replaced, not blended, so a transparent colour cuts a hole.
void fill(std::vector<uint32_t>& px, uint32_t w, int x0, int y0, int x1, int y1, uint32_t c) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) px[size_t(y) * w + size_t(x)] = c;
}

// d must be 0 to 9, as it indexes the table directly. The strokes stay within columns 1 to 14 and
// rows 2 to 29, leaving a blank border in the cell.
void digit(std::vector<uint32_t>& px, uint32_t w, int ox, int oy, int d) {
    const uint8_t s = kSegments[d];
    const uint32_t c = 0xFFFFFFFFu;
    // 16x32 cell with 3-pixel strokes.
    if (s & 0x01) fill(px, w, ox + 3, oy + 2, ox + 13, oy + 5, c);
    if (s & 0x02) fill(px, w, ox + 12, oy + 4, ox + 15, oy + 15, c);
    if (s & 0x04) fill(px, w, ox + 12, oy + 17, ox + 15, oy + 28, c);
    if (s & 0x08) fill(px, w, ox + 3, oy + 27, ox + 13, oy + 30, c);
    if (s & 0x10) fill(px, w, ox + 1, oy + 17, ox + 4, oy + 28, c);
    if (s & 0x20) fill(px, w, ox + 1, oy + 4, ox + 4, oy + 15, c);
    if (s & 0x40) fill(px, w, ox + 3, oy + 14, ox + 13, oy + 17, c);
}
}  // namespace

// The sprites name their textures as 0 and 1 outright, so the two blocks must stay in this order
// and start from an empty bank.
SprWriteBank spr_demo_common() {
    SprWriteBank bank;
    // Texture 0 (128x64): a white square, a disc, a frame and eight colour bars.
    {
        const uint32_t w = 128, h = 64;
        std::vector<uint32_t> px(size_t(w) * h, 0);
        fill(px, w, 0, 0, 32, 32, 0xFFFFFFFFu);
        // 15.5 is the midpoint of pixels 0 to 31, which makes the disc symmetric and lets it touch
        // all four sides.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                if ((x - 15.5f) * (x - 15.5f) + (y - 15.5f) * (y - 15.5f) <= 15.5f * 15.5f)
                    px[size_t(y) * w + 32 + size_t(x)] = 0xFFFFFFFFu;
        fill(px, w, 64, 0, 96, 32, 0xFFFFFFFFu);
        // Clears the inside to transparent, leaving a border 4 pixels wide.
        fill(px, w, 68, 4, 92, 28, 0x00000000u);
        const uint32_t bars[8] = {0xFFFFFFFF, 0xFFFFFF00, 0xFF00FFFF, 0xFF00FF00,
                                  0xFFFF00FF, 0xFFFF0000, 0xFF0000FF, 0xFF000000};
        for (int i = 0; i < 8; ++i) fill(px, w, 16 * i, 32, 16 * i + 16, 64, bars[i]);
        TexsetTexture t;
        t.levels.push_back(spr_rgba_level(w, h, px));
        bank.textures.push_back(t);
        bank.texture_names.push_back("shapes");
        bank.sprites.push_back({"square", 0, 0, 0, 32, 32});
        bank.sprites.push_back({"disc", 0, 32, 0, 32, 32});
        bank.sprites.push_back({"frame", 0, 64, 0, 32, 32});
        bank.sprites.push_back({"bars", 0, 0, 32, 128, 32});
    }
    // Texture 1 (256x32): the digits 0..9 in 16x32 cells, then a blank.
    {
        const uint32_t w = 256, h = 32;
        std::vector<uint32_t> px(size_t(w) * h, 0);
        for (int d = 0; d < 10; ++d) digit(px, w, 16 * d, 0, d);
        TexsetTexture t;
        t.levels.push_back(spr_rgba_level(w, h, px));
        bank.textures.push_back(t);
        bank.texture_names.push_back("digits");
        for (int d = 0; d < 10; ++d)
            bank.sprites.push_back({"digit_" + std::to_string(d), 1, float(16 * d), 0, 16, 32});
    }
    return bank;
}

SprWriteBank spr_demo_bank(int bank) {
    SprWriteBank b = spr_demo_common();
    if (bank != spr_id_bank(SPR_WHITE_TEXEL)) return b;
    const size_t at = size_t(spr_id_index(SPR_WHITE_TEXEL));
    // Pads with empty sprites so that the next one lands exactly at the index held in
    // SPR_WHITE_TEXEL. That index must stay above the 14 common sprites, or the resize would cut
    // some of them off.
    b.sprites.resize(at, SprWriteSprite{"", 0, 0, 0, 0, 0});
    // The middle of the white square, clear of its edges so filtering stays white.
    b.sprites.push_back({"white", 0, 12, 12, 8, 8});
    return b;
}

// A backdrop of our own: a deep blue falling to near black, a fine diagonal lattice, a
// glow on the right and a lighter band along the top, dark enough for words over it.
void spr_w_add_backdrop(SprWriteBank& bank, const char* name, int w, int h) {
    // The lower limit of 2 keeps h - 1 from being zero in the division below.
    w = std::clamp(w, 2, 1024), h = std::clamp(h, 2, 1024);
    std::vector<uint32_t> px(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float t = float(y) / float(h - 1);
            // Falls from (26, 42, 74) in the top row to (10, 16, 30) in the bottom row.
            float r = 26 - 16 * t, g = 42 - 26 * t, b = 74 - 44 * t;
            // x - y can go down to -(h - 1); adding 4 * h keeps it positive, since a negative
            // remainder would break the test's pattern.
            const int d1 = (x + y) % 16, d2 = (x - y + 4 * h) % 16;
            if (d1 == 0 || d2 == 0) r += 6, g += 10, b += 16;  // the lattice
            // Fades out downwards: row 0 adds (18, 24, 36), row 5 only (3, 4, 6).
            if (y < 6) r += 18 - 3 * y, g += 24 - 4 * y, b += 36 - 6 * y;  // the band
            // Strongest at 70% of the width, gone a third of the width to its left, and fading to
            // nothing at the bottom row.
            const float glow = std::max(0.0f, 1.0f - std::fabs(float(x) / float(w) - 0.7f) * 3.0f) * (1.0f - t);
            r += 8 * glow, g += 12 * glow, b += 18 * glow;
            // Clamped before the cast, because converting a negative float to unsigned is
            // undefined.
            auto c = [](float v) { return uint32_t(std::clamp(v, 0.0f, 255.0f)); };
            px[size_t(y) * w + size_t(x)] = 0xFF000000u | c(r) << 16 | c(g) << 8 | c(b);
        }
    TexsetTexture t;
    t.levels.push_back(spr_rgba_level(uint32_t(w), uint32_t(h), px));
    // Taken before the append, while the size still equals the new texture's index.
    const int tex = int(bank.textures.size());
    bank.textures.push_back(t);
    bank.texture_names.push_back(std::string(name) + "_tex");
    bank.sprites.push_back({name, tex, 0, 0, float(w), float(h)});
}
