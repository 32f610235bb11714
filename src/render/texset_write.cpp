/*
 * Builds a texture set in memory: a 12-byte header, a table of 32-bit offsets from the start of
 * the set, then one block per texture, itself laid out the same way for its levels. texset_write
 * joins the blocks made by block_of and, if asked, packs each one separately through gzip, so a
 * reader can unpack one texture without the others. texset_demo supplies hand-made sample textures
 * to pass in.
 */
#include "render/texset_write.h"

#include <zlib.h>

#include "base/bytes.h"

using bytes::get_u16le;
using bytes::get_u32le;
using bytes::put_u32le;
#include "render/texture.h"

namespace {
void put(std::vector<uint8_t>& out, uint32_t v) {
    uint8_t b[4];
    put_u32le(b, v);
    out.insert(out.end(), b, b + 4);
}

std::vector<uint8_t> block_of(const TexsetTexture& t) {
    std::vector<uint8_t> b;
    put(b, t.cube ? TEXTURE_KIND_CUBE : 0x00505854u);
    put(b, uint32_t(t.levels.size()));
    put(b, 0);
    const size_t table = b.size();
    b.resize(b.size() + 4 * t.levels.size());
    for (size_t i = 0; i < t.levels.size(); ++i) {
        const TexsetLevel& lv = t.levels[i];
        // Level offsets count from the start of this block, not of the set. With one level the
        // table ends at 16, so its offset is 16 and its texels start at 40. b.data() is fetched
        // again for each level because put may move the buffer.
        put_u32le(b.data() + table + 4 * i, uint32_t(b.size()));
        put(b, 0);
        put(b, lv.width);
        put(b, lv.height);
        put(b, lv.format);
        put(b, 0);
        put(b, uint32_t(lv.data.size()));
        b.insert(b.end(), lv.data.begin(), lv.data.end());
    }
    return b;
}

std::vector<uint8_t> gzip(const std::vector<uint8_t>& in) {
    z_stream zs{};
    // Window bits of 31 ask zlib for a gzip wrapper, whose closing length field texture_unpack
    // reads to size its buffer.
    deflateInit2(&zs, 6, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    std::vector<uint8_t> out(deflateBound(&zs, uLong(in.size())) + 32);
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = uInt(in.size());
    zs.next_out = out.data();
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}
}  // namespace

std::vector<uint8_t> texset_write(const std::vector<TexsetTexture>& textures, bool compressed) {
    std::vector<uint8_t> out;
    put(out, 0x03505854u);
    put(out, uint32_t(textures.size()));
    put(out, 0);
    const size_t table = out.size();
    out.resize(out.size() + 4 * textures.size());
    for (size_t i = 0; i < textures.size(); ++i) {
        put_u32le(out.data() + table + 4 * i, uint32_t(out.size()));
        std::vector<uint8_t> b = block_of(textures[i]);
        if (compressed) b = gzip(b);
        out.insert(out.end(), b.begin(), b.end());
        while (!compressed && out.size() % 4) out.push_back(0);  // a member runs to the next offset
    }
    return out;
}

TexsetLevel texset_solid(uint32_t w, uint32_t h, uint32_t format, const uint8_t* texel) {
    // Three bytes per texel for format 1, four for format 2, else one, which fits formats 0 and
    // 12.
    const int n = format == 1 ? 3 : format == 2 ? 4 : 1;
    TexsetLevel lv{w, h, format, {}};
    for (uint32_t i = 0; i < w * h; ++i) lv.data.insert(lv.data.end(), texel, texel + n);
    return lv;
}

std::vector<TexsetTexture> texset_demo() {
    std::vector<TexsetTexture> set;
    TexsetTexture checker;
    for (uint32_t side = 64; side >= 16; side /= 2) {
        TexsetLevel lv{side, side, 2, {}};
        for (uint32_t y = 0; y < side; ++y)
            for (uint32_t x = 0; x < side; ++x) {
                // A square is an eighth of the side, so the 64, 32 and 16 levels all show the same
                // 8 by 8 pattern.
                const bool on = ((x / (side / 8)) + (y / (side / 8))) & 1;
                const uint8_t px[4] = {uint8_t(on ? 240 : 30), uint8_t(on ? 160 : 60), uint8_t(on ? 40 : 120), 255};
                lv.data.insert(lv.data.end(), px, px + 4);
            }
        checker.levels.push_back(std::move(lv));
    }
    set.push_back(std::move(checker));
    // An 8x8 DXT1 tile: four blocks, red to blue.
    TexsetTexture dxt;
    TexsetLevel lv{8, 8, 6, {}};
    for (int b = 0; b < 4; ++b) {
        // Colour 0 is 0xF800 and colour 1 is 0x001F. The first row takes colour 0 in even blocks
        // and colour 1 in odd ones.
        const uint8_t block[8] = {0x00, 0xF8, 0x1F, 0x00, uint8_t(0x55 * (b & 1)), 0x00, 0xAA, 0xFF};
        lv.data.insert(lv.data.end(), block, block + 8);
    }
    dxt.levels.push_back(std::move(lv));
    set.push_back(std::move(dxt));
    TexsetTexture cube;
    cube.cube = true;
    static const uint8_t kFace[6][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};
    for (const auto& c : kFace) {
        cube.levels.push_back(texset_solid(4, 4, 1, c));
        cube.levels.push_back(texset_solid(2, 2, 1, c));
    }
    set.push_back(std::move(cube));
    return set;
}
