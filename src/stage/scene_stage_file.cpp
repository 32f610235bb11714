// Stage-set files: the table of names and the checked reader.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/bytes.h"
#include "stage/scene_stage.h"

namespace {

// Entry order is the stage index: scnstg_file_name reads entry index - 1, so index 1 gives
// "test02" and 94 gives "toch03". Inserting or reordering a name shifts the file behind each later
// index.
const char* const kFiles[SCNSTG_FILE_COUNT] = {
    "test02", "test03", "test04", "test05", "ilnd01", "ilnd02", "euro01", "euro02", "cany01", "cany02",
    "ctst01", "ruin00", "ruin01", "ruin02", "valy00", "valy01", "valy02", "bild00", "bild01", "bild02",
    "habr00", "habr01", "habr02", "hill00", "hill01", "hill02", "volc00", "volc01", "volc02", "iced00",
    "iced01", "iced02", "arch00", "arch01", "arch02", "lake00", "lake01", "lake02", "flot00", "flot01",
    "flot02", "rock00", "rock01", "rock02", "cave00", "cave01", "cave02", "toch00", "toch01", "toch02",
    "tmpl00", "tmpl01", "tmpl02", "urbn00", "urbn01", "urbn02", "cost00", "cost01", "cost02", "vrtl00",
    "vrtl01", "vrtl02", "frez00", "frez01", "frez02", "alpn00", "alpn01", "alpn02", "lnch00", "lnch01",
    "lnch02", "nild00", "nild01", "nild02", "hngr00", "hngr01", "hngr02", "svtl01", "svtl02", "svtl03",
    "ssnd01", "ssnd02", "ssnd03", "eoss00", "eoss01", "eoss02", "frez03", "lnch03", "ssnd04", "habr03",
    "ruin03", "eoss03", "eoss04", "toch03",
};

// Strides of the on-disk arrays. A volume is a 4-byte mask plus six planes of 16 bytes, 100 in
// all; an occluder is a 12-byte normal plus four 12-byte corners, 60 in all.
constexpr size_t kPlacedSize = 88, kVolumeSize = 100, kRecordSize = 64, kOccluderSize = 60;
// Occluders of one file, all placed objects together: several objects may name one block,
// so the parsed copies are bounded on their own.
constexpr uint64_t kMaxOccluders = 65536;
constexpr size_t kMaxName = 256;

// Tests `at` first so that size - at can't wrap, and never forms at + len. With size 100, at 96
// and len 8, only 4 bytes remain and the test fails; a zero length at the very end passes.
bool fits(size_t size, uint64_t at, uint64_t len) { return at <= size && len <= size - at; }
float f32(const uint8_t* p) { return bytes::get_f32le(p); }
uint32_t u32(const uint8_t* p) { return bytes::get_u32le(p); }
Vec3 vec_at(const uint8_t* p) { return {f32(p), f32(p + 4), f32(p + 8)}; }

}  // namespace

// The returned pointer refers to a static buffer, so it stays valid and the caller must not free
// it. Each name is built on first request; an empty first character marks a slot not yet filled.
const char* scnstg_file_name(int index) {
    static char names[SCNSTG_FILE_COUNT][32];
    if (index < 1 || index > SCNSTG_FILE_COUNT) return nullptr;
    char* n = names[index - 1];
    if (!n[0]) std::snprintf(n, sizeof names[0], "rom/stg/stg_%s.bin", kFiles[index - 1]);
    return n;
}

// Offsets in the file count from its first byte. Each range is checked before it is read, and any
// failure leaves `out` empty with the reason in `err`; success doesn't touch `err`.
bool scnstg_parse(const uint8_t* d, size_t size, ScnsFile& out, std::string& err) {
    out = ScnsFile{};
    auto fail = [&](const char* why) {
        err = why;
        out = ScnsFile{};
        return false;
    };
    if (!d || size < 24) return fail("header past the end");
    const uint32_t count = u32(d), objects = u32(d + 4), vcount = u32(d + 8), volumes = u32(d + 12);
    const uint32_t rcount = u32(d + 16), records = u32(d + 20);
    // The product is widened to 64 bits because a 32-bit one could wrap: 48806447 objects of 88
    // bytes would come out as 40 and pass. A zero count skips the test, so its offset may hold
    // anything.
    if (count && !fits(size, objects, uint64_t(count) * kPlacedSize)) return fail("placed objects past the end");
    if (vcount && !fits(size, volumes, uint64_t(vcount) * kVolumeSize)) return fail("visibility volumes past the end");
    if (rcount && !fits(size, records, uint64_t(rcount) * kRecordSize)) return fail("records past the end");
    out.record_count = rcount;
    out.volumes.resize(vcount);
    for (uint32_t i = 0; i < vcount; ++i) {
        const uint8_t* v = d + volumes + kVolumeSize * i;
        ScnsVolume& vol = out.volumes[i];
        vol.mask = u32(v);
        for (int p = 0; p < 6; ++p)
            for (int k = 0; k < 4; ++k) vol.plane[p][k] = f32(v + 4 + 16 * p + 4 * k);
    }
    uint64_t occluders = 0;
    out.objects.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* r = d + objects + kPlacedSize * i;
        ScnsPlaced& p = out.objects[i];
        for (int k = 0; k < 16; ++k) p.matrix[k] = f32(r + 4 * k);
        p.tile_col = r[64];
        p.tile_row = r[65];
        // Only the low twelve bits survive, the ones the SCNS_ flags cover: 0xf801 becomes 0x0801.
        p.bits = uint16_t(bytes::get_u16le(r + 66) & 0x0fff);
        p.id = -1;
        const uint32_t ob = u32(r + 72), name = u32(r + 76), tile = u32(r + 84);
        // A zero offset means the object has no occluders; the name and tile size below follow the
        // same rule. The block holds a count, then the offset of the quads.
        if (ob) {
            if (!fits(size, ob, 8)) return fail("occluder block past the end");
            const uint32_t n = u32(d + ob), at = u32(d + ob + 4);
            if (n && !fits(size, at, uint64_t(n) * kOccluderSize)) return fail("occluders past the end");
            // Counted per reference and before the resize, so sharing can't multiply memory: two
            // objects naming one block of 40000 make 80000 and the second fails.
            occluders += n;
            if (occluders > kMaxOccluders) return fail("too many occluders");
            p.occluders.resize(n);
            for (uint32_t k = 0; k < n; ++k) {
                const uint8_t* q = d + at + kOccluderSize * k;
                p.occluders[k].normal = vec_at(q);
                for (int c = 0; c < 4; ++c) p.occluders[k].corner[c] = vec_at(q + 12 + 12 * c);
            }
        }
        if (name) {
            if (name >= size) return fail("object name past the end");
            // The terminator must lie within both the file and 256 bytes, so the longest accepted
            // name has 255 characters. The check above guarantees at least one byte to search.
            const size_t room = std::min(size - name, kMaxName);
            const void* end = std::memchr(d + name, 0, room);
            if (!end) return fail("object name not ended");
            p.name.assign(reinterpret_cast<const char*>(d + name), static_cast<const uint8_t*>(end) - (d + name));
        }
        if (tile) {
            if (!fits(size, tile, 8)) return fail("tile size past the end");
            p.has_tile_size = true;
            p.tile_size[0] = f32(d + tile);
            p.tile_size[1] = f32(d + tile + 4);
        }
    }
    return true;
}

