/*
 * Builds a stage-set file in memory, in the layout scnstg_parse reads. The header and the two
 * fixed-size arrays are laid out first, then each object's optional occluders, name and tile size
 * are appended behind them. Positions are kept as offsets, since they go into the file as they are
 * and survive the buffer moving as it grows.
 */
#include "stage/scene_stage_write.h"

#include "base/bytes.h"

namespace {
// Pads the end to a multiple of four, appends n zero bytes and returns where they start: from size
// 29, grow(v, 8) returns 32 and leaves size 40.
size_t grow(std::vector<uint8_t>& v, size_t n) {
    const size_t at = (v.size() + 3) & ~size_t(3);
    v.resize(at + n, 0);
    return at;
}
void put32(std::vector<uint8_t>& v, size_t at, uint32_t x) { bytes::put_u32le(v.data() + at, x); }
void putf(std::vector<uint8_t>& v, size_t at, float x) { bytes::put_f32le(v.data() + at, x); }
void putv(std::vector<uint8_t>& v, size_t at, const Vec3& p) {
    putf(v, at, p.x);
    putf(v, at + 4, p.y);
    putf(v, at + 8, p.z);
}
}  // namespace

std::vector<uint8_t> scnstg_write(const std::vector<ScnsWriteObject>& objects, const std::vector<ScnsVolume>& volumes) {
    std::vector<uint8_t> v(24, 0);
    // Reserved for all objects at once so that the records stay contiguous while later blocks are
    // appended.
    const size_t placed = grow(v, 88 * objects.size());
    put32(v, 0, uint32_t(objects.size()));
    put32(v, 4, objects.empty() ? 0 : uint32_t(placed));
    const size_t vols = grow(v, 100 * volumes.size());
    put32(v, 8, uint32_t(volumes.size()));
    put32(v, 12, volumes.empty() ? 0 : uint32_t(vols));
    for (size_t i = 0; i < volumes.size(); ++i) {
        put32(v, vols + 100 * i, volumes[i].mask);
        for (int p = 0; p < 6; ++p)
            for (int k = 0; k < 4; ++k) putf(v, vols + 100 * i + 4 + 16 * size_t(p) + 4 * size_t(k), volumes[i].plane[p][k]);
    }
    for (size_t i = 0; i < objects.size(); ++i) {
        const ScnsWriteObject& o = objects[i];
        const size_t r = placed + 88 * i;
        for (int k = 0; k < 16; ++k) putf(v, r + 4 * size_t(k), o.matrix[k]);
        v[r + 64] = o.tile_col;
        v[r + 65] = o.tile_row;
        bytes::put_u16le(v.data() + r + 66, o.bits);
        if (!o.occluders.empty()) {
            // The offset at r + 72 is written only here; without occluders it keeps its zero fill,
            // which the parser takes as none.
            const size_t block = grow(v, 8);
            const size_t q = grow(v, 60 * o.occluders.size());
            put32(v, block, uint32_t(o.occluders.size()));
            put32(v, block + 4, uint32_t(q));
            for (size_t k = 0; k < o.occluders.size(); ++k) {
                putv(v, q + 60 * k, o.occluders[k].normal);
                for (int c = 0; c < 4; ++c) putv(v, q + 60 * k + 12 + 12 * size_t(c), o.occluders[k].corner[c]);
            }
            put32(v, r + 72, uint32_t(block));
        }
        if (!o.name.empty()) {
            // The extra byte stays zero from grow and ends the string.
            const size_t n = grow(v, o.name.size() + 1);
            for (size_t c = 0; c < o.name.size(); ++c) v[n + c] = uint8_t(o.name[c]);
            put32(v, r + 76, uint32_t(n));
        }
        if (o.has_tile_size) {
            const size_t t = grow(v, 8);
            putf(v, t, o.tile_size[0]);
            putf(v, t + 4, o.tile_size[1]);
            put32(v, r + 84, uint32_t(t));
        }
    }
    return v;
}
