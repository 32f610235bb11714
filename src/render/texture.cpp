/*
 * Keeps a fixed hash table of reference-counted GL textures and fills it from texture blocks,
 * single or in sets, plain or gzip-packed. A set loader checks the header, cuts out a block,
 * unpacks it if needed and passes it to texture_create_from_block, which checks the levels before
 * it takes a slot or calls GL. Byte accounting is a separate step: the loader adds a texture's
 * bytes when its reference count is 1, and the last release takes them off. The public loaders
 * call render_wait_frame first, while texture_create_from_block and texture_create_raw leave that
 * to their callers. The last part decodes single texels from the stored bytes without GL.
 */
#include "render/texture.h"

#include <GL/glu.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/bytes.h"

using bytes::get_u16le;
using bytes::get_u32le;
using bytes::put_u32le;
#include "base/file.h"
#include "base/log.h"
#include "base/heap.h"
#include "render/gl_api.h"
#include "render/render_thread.h"

#ifndef GL_TEXTURE_MAX_ANISOTROPY_EXT
#define GL_TEXTURE_MAX_ANISOTROPY_EXT 0x84FE
#endif

// How many of the largest levels to leave out at upload: the larger entry counts, and negative
// values act as 0. It is read when a texture is created, so a change does not touch textures
// already loaded.
int32_t texture_level_drop[2] = {0, 0};

namespace {
// A slot without references is free. Callers hold plain pointers into this array, so a texture
// stays in its slot as long as it is referenced.
Texture g_slots[TEXTURE_SLOTS];
TextureStats g_stats;

constexpr uint32_t kTag = make_tag('T', 'X', 'H', 'S');
// Largest side read_level accepts; it also fits the int16_t width and height of a Texture.
constexpr int kMaxSide = 16384;
constexpr uint32_t kMaxTextures = 65536;
// The unpacked length is read from the packed data itself, so it is capped here before it becomes
// an allocation size.
constexpr uint32_t kMaxUnpacked = 256u << 20;

struct Format {
    GLenum format, internal, type;
    int block_bytes;  // 0: uncompressed; else bytes per 4x4 block
    int texel_bytes;
};
// Indexed by the format number stored in each level, so the order is part of the file format. The
// switches on fmt below use the same numbers: 6 is DXT1 without alpha, 13 is luminance with alpha.
const Format kFormats[TEXTURE_FORMAT_COUNT] = {
    {GL_ALPHA, GL_ALPHA8, GL_UNSIGNED_BYTE, 0, 1},
    {GL_RGB, GL_RGB8, GL_UNSIGNED_BYTE, 0, 3},
    {GL_RGBA, GL_RGBA8, GL_UNSIGNED_BYTE, 0, 4},
    {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5_REV, 0, 2},
    {GL_RGBA, GL_RGB5_A1, GL_UNSIGNED_SHORT_1_5_5_5_REV, 0, 2},
    {GL_RGBA, GL_RGBA4, GL_UNSIGNED_SHORT_4_4_4_4_REV, 0, 2},
    {GL_RGB, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 0, 8, 0},
    {GL_RGBA, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 8, 0},
    {GL_RGBA, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 16, 0},
    {GL_RGBA, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 16, 0},
    {0x2002, GL_COMPRESSED_RED_RGTC1, 0, 8, 0},
    {GL_RG, GL_COMPRESSED_RG_RGTC2, 0, 16, 0},
    {GL_LUMINANCE, GL_LUMINANCE8, GL_UNSIGNED_BYTE, 0, 1},
    {GL_LUMINANCE_ALPHA, GL_LUMINANCE8_ALPHA8, GL_UNSIGNED_BYTE, 0, 2},
};

// The anisotropy a mapped texture gets: 2, except on a software rasteriser (Mesa's llvmpipe
// and softpipe), whose anisotropic filter runs every fragment through many more texel
// fetches: the demo stage's ground alone took 40 to 75 ms of a 24-robot battle's frame at
// 1024x600 on two cores there, 4 ms with trilinear filtering. Read once a context answers.
float map_anisotropy() {
    static std::atomic<int> known{0};  // 0 not asked yet, 1 software, 2 hardware (both GL threads load)
    if (!known.load(std::memory_order_relaxed)) {
        const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        // A null string leaves known at 0: this call then answers 2 and a later call asks again.
        // Both threads may store here, but they work out the same value.
        if (r) known = (std::strstr(r, "llvmpipe") || std::strstr(r, "softpipe") || std::strstr(r, "Software Rasterizer")) ? 1 : 2;
    }
    return known.load(std::memory_order_relaxed) == 1 ? 1.f : 2.f;
}

// The products wrap at 32 bits, which does no harm in a hash: the same id still starts at the same
// slot. Id 1 gives 1 * 510 * 10111 = 5156610 before the remainder.
uint32_t home_slot(uint32_t id) { return (id * (id + 509u) * 10111u) % uint32_t(TEXTURE_SLOTS); }
// The top four bits of the id choose the statistics bucket, and values from 4 up share bucket 4.
// An id such as 0x30000001 counts in bucket 3.
int bucket_of(uint32_t id) { return std::min<int>(int(id >> 28), 4); }

// Has to name every block-compressed internal format in kFormats, because texture_upload_level
// sends all others to glTexImage2D.
bool is_compressed(GLenum internal) {
    switch (internal) {
    case GL_COMPRESSED_RGB_S3TC_DXT1_EXT:
    case GL_COMPRESSED_RGBA_S3TC_DXT1_EXT:
    case GL_COMPRESSED_RGBA_S3TC_DXT3_EXT:
    case GL_COMPRESSED_RGBA_S3TC_DXT5_EXT:
    case GL_COMPRESSED_RED_RGTC1:
    case GL_COMPRESSED_RG_RGTC2:
        return true;
    default:
        return false;
    }
}

// Bytes a level of the given format and size needs (rows packed, no alignment).
uint64_t level_bytes(int fmt, uint32_t w, uint32_t h) {
    const Format& f = kFormats[fmt];
    // Partial blocks round up: 5x5 texels at 8 bytes a block take 2 * 2 blocks, 32 bytes, and a
    // 1x1 level still takes a whole block.
    if (f.block_bytes) return uint64_t((w + 3) / 4) * ((h + 3) / 4) * uint64_t(f.block_bytes);
    return uint64_t(w) * h * uint64_t(f.texel_bytes);
}

// One level block of a texture block, checked against the block's size.
struct Level {
    // data points into the caller's block and owns nothing, so a Level is valid only while that
    // block is.
    uint32_t w, h, fmt, size;
    const uint8_t* data;
};
// The offset table starts at byte 12 of the block. A level has a 24-byte header, with width at 4,
// height at 8, format at 12 and data size at 20, and its data follows. On failure *why names the
// reason and *out may be partly filled.
bool read_level(const uint8_t* block, size_t size, uint32_t index, Level* out, const char** why) {
    const size_t at = 12 + size_t(index) * 4;
    if (at + 4 > size) return *why = "level table past the end", false;
    const uint32_t off = get_u32le(block + at);
    // The first test guards the second: size - off is unsigned and would wrap to a huge number if
    // off were past the end.
    if (off > size || size - off < 24) return *why = "level offset past the end", false;
    const uint8_t* lv = block + off;
    out->w = get_u32le(lv + 4);
    out->h = get_u32le(lv + 8);
    out->fmt = get_u32le(lv + 12);
    out->size = get_u32le(lv + 20);
    out->data = lv + 24;
    // This check must come before level_bytes, which indexes kFormats with the number.
    if (out->fmt >= uint32_t(TEXTURE_FORMAT_COUNT)) return *why = "bad format", false;
    if (out->w == 0 || out->h == 0 || out->w > uint32_t(kMaxSide) || out->h > uint32_t(kMaxSide))
        return *why = "bad level size", false;
    // size - off is at least 24 by now, so the subtraction cannot wrap, while a 32-bit sum of
    // offset and data size could.
    if (out->size > size - off - 24) return *why = "level data past the end", false;
    // An uncompressed upload gives GL no byte count: it reads what the dimensions call for, so
    // short data has to be refused here. Surplus bytes are accepted.
    if (out->size < level_bytes(int(out->fmt), out->w, out->h)) return *why = "level data too short", false;
    return true;
}
}  // namespace

// Records where a level has any alpha, as a coarse grid: bit cx of cover[cy] is set when a texel
// in or near that cell has alpha above 0. It handles only formats that keep alpha in one byte of
// each texel; for others it returns false.
bool texture_level_cover(Texture* t, int fmt, const uint8_t* data, size_t size, int width, int height) {
    if (!t) return false;
    // Cleared first, so that every early return leaves the grid marked as unknown rather than
    // showing an older level's cells.
    t->cover_known = 0;
    std::memset(t->cover, 0, sizeof t->cover);
    if (fmt < 0 || fmt >= TEXTURE_FORMAT_COUNT || !data || width <= 0 || height <= 0) return false;
    if (size < level_bytes(fmt, uint32_t(width), uint32_t(height))) return false;
    size_t stride = 0, at = 0;
    uint8_t mask = 0;  // the alpha bits of the texel's byte `at`
    switch (fmt) {
    case 0: stride = 1; at = 0; mask = 0xFF; break;
    case 2: stride = 4; at = 3; mask = 0xFF; break;
    case 4: stride = 2; at = 1; mask = 0x80; break;  // 1_5_5_5_REV: A is bit 15
    case 5: stride = 2; at = 1; mask = 0xF0; break;  // 4_4_4_4_REV: A is bits 12..15
    case 13: stride = 2; at = 1; mask = 0xFF; break;
    default: return false;
    }
    constexpr int C = TEXTURE_COVER_CELLS;
    // Cell sizes round up, so the grid never needs more than C cells a side. If C is 32, a width
    // of 100 gives cells of 4 texels and uses 25 of them.
    const int cw = (width + C - 1) / C, ch = (height + C - 1) / C;
    // A filtered fragment reads the texels around its point: the cells within two texels of a
    // texel with alpha are not clear. Column x's cells are found once; a row's cells are the
    // union of its texels' (a row stops once all of its cells are in), then spread to the rows
    // of cells within two texel rows.
    std::vector<uint32_t> column_bits(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x) {
        // With cells 4 texels wide, x = 5 reaches columns 3 to 7, which lie in cells 0 and 1, so
        // its bits are 0b11. The clamps keep the reach inside the image.
        const int cx0 = std::max(0, x - 2) / cw, cx1 = std::min(width - 1, x + 2) / cw;
        column_bits[size_t(x)] = (cx1 - cx0 >= 31 ? ~0u : ((2u << (cx1 - cx0)) - 1u)) << cx0;
    }
    const int cells_across = (width + cw - 1) / cw;
    // The value of a row whose cells are all set, which lets the scan below stop early. 32 cells
    // need their own case because shifting a 32-bit value by 32 is undefined.
    const uint32_t all = cells_across >= 32 ? ~0u : (1u << cells_across) - 1u;
    for (int y = 0; y < height; ++y) {
        const uint8_t* texel = data + size_t(y) * size_t(width) * stride + at;
        uint32_t row = 0;
        for (int x = 0; x < width && row != all; ++x, texel += stride)
            if (*texel & mask) row |= column_bits[size_t(x)];
        if (!row) continue;
        // Rows are taken in stored order, so cover[0] belongs to the bottom of the image.
        const int cy0 = std::max(0, y - 2) / ch, cy1 = std::min(height - 1, y + 2) / ch;
        for (int cy = cy0; cy <= cy1; ++cy) t->cover[cy] |= row;
    }
    t->cover_known = 1;
    return true;
}

// True means every texel reads with full alpha. False means either that some may not, or that the
// level cannot be judged: bad arguments, short data, or a format without a case, such as 11.
bool texture_level_opaque(int fmt, const uint8_t* data, size_t size, int width, int height) {
    if (fmt < 0 || fmt >= TEXTURE_FORMAT_COUNT || !data || width <= 0 || height <= 0) return false;
    const uint64_t need = level_bytes(fmt, uint32_t(width), uint32_t(height));
    if (size < need) return false;
    const size_t n = size_t(need);
    // Steps through the needed bytes one texel or block at a time and stops at the first that
    // fails; surplus bytes are ignored.
    auto every = [&](size_t stride, auto opaque_at) {
        for (size_t i = 0; i + stride <= n; i += stride)
            if (!opaque_at(data + i)) return false;
        return true;
    };
    switch (fmt) {
    case 1: case 3: case 6: case 10: case 12: return true;  // no alpha: it reads as 1
    case 0: return every(1, [](const uint8_t* p) { return p[0] == 0xFF; });
    case 2: return every(4, [](const uint8_t* p) { return p[3] == 0xFF; });
    case 4: return every(2, [](const uint8_t* p) { return (p[1] & 0x80) != 0; });        // 1_5_5_5_REV: A is bit 15
    case 5: return every(2, [](const uint8_t* p) { return (p[1] & 0xF0) == 0xF0; });     // 4_4_4_4_REV: A is bits 12..15
    case 13: return every(2, [](const uint8_t* p) { return p[1] == 0xFF; });
    case 7:  // DXT1 with alpha: a block with colour 0 <= colour 1 makes index 3 transparent
        return every(8, [](const uint8_t* p) {
            // With colour 0 the greater, all four indices stand for opaque colours, so they need
            // no look. Equal colours do not pass: such a block is opaque only if no texel uses
            // index 3.
            if (get_u16le(p) > get_u16le(p + 2)) return true;
            for (int k = 0; k < 4; ++k)
                for (int s = 0; s < 8; s += 2)
                    if (((p[4 + k] >> s) & 3) == 3) return false;
            return true;
        });
    // Each of the first 8 bytes holds the alpha of two texels, so 0xFF means both are full.
    case 8: return every(16, [](const uint8_t* p) {  // DXT3: explicit 4-bit alpha
            for (int k = 0; k < 8; ++k)
                if (p[k] != 0xFF) return false;
            return true;
        });
    // Equal ends select the mode in which codes 2 to 5 blend 255 with 255 and code 7 is 255,
    // leaving only code 6 to rule out. A block with unequal ends is reported as not opaque even if
    // its codes pick only 255.
    case 9: return every(16, [](const uint8_t* p) {  // DXT5: both ends 255, and no code 6 (0)
            if (p[0] != 0xFF || p[1] != 0xFF) return false;
            uint64_t bits = 0;
            for (int k = 0; k < 6; ++k) bits |= uint64_t(p[2 + k]) << (8 * k);
            for (int k = 0; k < 16; ++k)
                if (((bits >> (3 * k)) & 7) == 6) return false;
            return true;
        });
    default: return false;
    }
}

// Accepts only formats 1 and 2, where white is simply every byte 0xFF; for format 2 that includes
// alpha. Other formats give false even when they look white.
bool texture_level_white(int fmt, const uint8_t* data, size_t size, int width, int height) {
    if ((fmt != 1 && fmt != 2) || !data || width <= 0 || height <= 0) return false;
    const uint64_t need = level_bytes(fmt, uint32_t(width), uint32_t(height));
    if (size < need) return false;
    for (size_t i = 0; i < size_t(need); ++i)
        if (data[i] != 0xFF) return false;
    return true;
}

// Zeroes the table and the statistics, including the id counter, without any GL call. Pointers
// handed out earlier then refer to empty slots.
void texture_registry_clear() {
    std::memset(g_slots, 0, sizeof g_slots);
    g_stats = TextureStats{};
}

const TextureStats& texture_stats() { return g_stats; }

// Probes slot by slot from the home slot, wrapping at the end. It adds a reference if it meets the
// id in use, or claims the first free slot with a count of 1. Callers use that count to tell a new
// slot, which they must fill, from a loaded texture. Null means no slot was left.
Texture* texture_acquire(uint32_t id) {
    uint32_t s = home_slot(id);
    for (int probe = 0; probe < TEXTURE_SLOTS; ++probe, s = (s + 1) % TEXTURE_SLOTS) {
        Texture& t = g_slots[s];
        if (t.id == id && t.references > 0) {
            ++t.references;
            ++g_stats.total_references;
            return &t;
        }
        if (t.id == 0 || t.references == 0) {
            // texture_release clears only the GL name, id and count, so the old size, flags and
            // byte count are wiped here.
            std::memset(&t, 0, sizeof t);
            t.id = id;
            t.references = 1;
            ++g_stats.used_slots;
            ++g_stats.total_references;
            return &t;
        }
    }
    return nullptr;
}

// Adds no reference, so the pointer is good only while another holder keeps the texture alive.
// Free slots do not end the search, because a release can leave a gap between the home slot and
// the id.
Texture* texture_find(uint32_t id) {
    uint32_t s = home_slot(id);
    for (int probe = 0; probe < TEXTURE_SLOTS; ++probe, s = (s + 1) % TEXTURE_SLOTS)
        if (g_slots[s].id == id && g_slots[s].references > 0) return &g_slots[s];
    return nullptr;
}

void texture_release(Texture* t) {
    if (!t || t->references <= 0) return;
    render_wait_frame();
    if (t->references == 1) {
        if (t->gl_name) {
            GLuint n = t->gl_name;
            glDeleteTextures(1, &n);
        }
        // Must run before the id is cleared: the bucket comes from t->id, and with id 0 the bytes
        // would come off bucket 0.
        texture_unaccount(t);
        t->gl_name = 0;
        t->id = 0;
        --g_stats.used_slots;
    }
    // For the last holder this brings the count to 0, which marks the slot as free.
    --t->references;
    --g_stats.total_references;
}

// Null entries are passed over by texture_release, so a partly filled array can be given here. The
// array itself is freed too and must not be used afterwards.
bool texture_release_array(Texture** array, int count) {
    if (!array) return true;
    for (int i = 0; i < count; ++i) texture_release(array[i]);
    mem_free(array);
    return true;
}

void texture_set_free(Texture** array, int count) { texture_release_array(array, count); }

// Ids run from 0x30000001 to 0x3FFFFFFF, then go on from 0x30000000. They stay positive as
// int32_t, so -1 is free to mean failure or "no id given".
uint32_t next_texture_id() {
    g_stats.id_counter += 1;
    if (uint32_t(g_stats.id_counter) > 0x0FFFFFFFu) g_stats.id_counter = 0;
    return (uint32_t(g_stats.id_counter) & 0x0FFFFFFFu) | 0x30000000u;
}

// Call once per new texture, after its bytes are set. Peaks are updated only here, since only
// adding can raise them.
void texture_account(const Texture* t) {
    if (!t) return;
    const int b = bucket_of(t->id);
    g_stats.bucket_bytes[b] += t->bytes;
    g_stats.bucket_peak[b] = std::max(g_stats.bucket_peak[b], g_stats.bucket_bytes[b]);
    g_stats.total_bytes += t->bytes;
    g_stats.peak_bytes = std::max(g_stats.peak_bytes, g_stats.total_bytes);
}

// Subtracts the current t->bytes, so that field must not change between accounting and release.
void texture_unaccount(const Texture* t) {
    if (!t) return;
    g_stats.bucket_bytes[bucket_of(t->id)] -= t->bytes;
    g_stats.total_bytes -= t->bytes;
}

// Used for the statistics only. A pair that is not listed, such as GL_RGBA8 with GL_FLOAT, gives
// 0, and the texture then counts as no bytes.
int bytes_per_texel(uint32_t internal, uint32_t type) {
    switch (internal) {
    case GL_RG16F:
    case GL_DEPTH24_STENCIL8:
    case GL_R11F_G11F_B10F:
        return 4;
    case GL_DEPTH_COMPONENT:
    case GL_ALPHA:
    case GL_DEPTH_COMPONENT24:
        return (type == GL_FLOAT || type == GL_UNSIGNED_INT_24_8) ? 4 : 0;
    case GL_ALPHA8:
    case GL_LUMINANCE8:
    case GL_R8:
        return type == GL_UNSIGNED_BYTE ? 1 : 0;
    case GL_LUMINANCE8_ALPHA8:
    case GL_RGBA4:
        return type == GL_UNSIGNED_BYTE ? 2 : 0;
    case GL_RGB8:
        return type == GL_UNSIGNED_BYTE ? 3 : 0;
    case GL_RGBA8:
        return type == GL_UNSIGNED_BYTE ? 4 : 0;
    case GL_R16F:
        return 2;
    case GL_RGBA32F:
        return 16;
    case GL_RGBA16F:
        return 8;
    default:
        return 0;
    }
}

// Registers a GL texture that the caller has already generated and bound, since the image calls
// act on the bound one. Returns its new id, or -1 if the table is full, in which case gl_name
// still belongs to the caller. out receives a copy, not the slot.
int32_t texture_create_raw(Texture* out, uint32_t gl_name, uint32_t target, uint32_t internal, int width, int height,
                           int layers, uint32_t format, uint32_t type, const void* data) {
    const uint32_t id = next_texture_id();
    Texture* t = texture_acquire(id);
    if (!t) return -1;
    t->gl_name = gl_name;
    t->width = int16_t(width);
    t->height = int16_t(height);
    t->target = target;
    t->opaque = 0;  // its texels are not looked at
    // Zero layers count as one. A 32x32 GL_LUMINANCE8 texture of bytes comes to 32 * 1 * 32 * 1 =
    // 1024.
    t->bytes = int32_t(int64_t(width) * bytes_per_texel(internal, type) * height * std::max(layers, 1));
    if (layers > 1) {
        if (gle.TexImage3D) gle.TexImage3D(target, 0, GLint(internal), width, height, layers, 0, format, type, data);
    } else {
        glTexImage2D(target, 0, GLint(internal), width, height, 0, format, type, data);
    }
    if (data) gl_empty_batch();
    texture_account(t);
    if (out) *out = *t;
    return int32_t(id);
}

// data holds 1024 bytes, one per texel without row padding; null reserves the storage without
// filling it. The result is the slot itself, with one reference for the caller to release.
Texture* texture_create_l8_32(Texture* out, const uint8_t* data) {
    render_wait_frame();
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 2.f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    gl_drain_errors();  // a driver without anisotropy reports it here, harmlessly
    const int32_t id = texture_create_raw(out, name, GL_TEXTURE_2D, GL_LUMINANCE8, 32, 32, 1, GL_LUMINANCE,
                                          GL_UNSIGNED_BYTE, data);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (id < 0) {
        // texture_create_raw did not take the name over, so it has to be deleted here.
        glDeleteTextures(1, &name);
        return nullptr;
    }
    return texture_find(uint32_t(id));
}

void texture_upload_level(const void* data, int level, int32_t size, uint32_t target, uint32_t internal,
                          uint32_t format, uint32_t type, int width, int height) {
    // Older errors are cleared first, so that the glGetError below reports only on this upload.
    gl_drain_errors();
    if (is_compressed(internal)) {
        if (gle.CompressedTexImage2D) gle.CompressedTexImage2D(target, level, internal, width, height, 0, size, data);
    } else {
        glTexImage2D(target, level, GLint(internal), width, height, 0, format, type, data);
    }
    const GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        std::fprintf(stderr, "GL ERROR:%s\n", reinterpret_cast<const char*>(gluErrorString(err)));
        // The hint says that the faces of a cube map may not share one format. A failed upload is
        // only printed; the caller is not told.
        std::fprintf(stderr, "  :キューブマップの各面のフォーマットが一致していない可能性があります\n");
    }
    if (internal == GL_COMPRESSED_RG_RGTC2) {
        // Makes a two-channel 2D texture sample as (r, g, 0, r): red is repeated in alpha.
        const GLint swz[4] = {GL_RED, GL_GREEN, GL_ZERO, GL_RED};
        glTexParameteriv(target, GL_TEXTURE_SWIZZLE_RGBA, swz);
    }
    gl_empty_batch();
}

// Returns a texture with one reference added for the caller, or null. If the id is already loaded,
// the block is checked but not uploaded. Bytes are not accounted here: callers do that when the
// count is 1.
Texture* texture_create_from_block(uint32_t id, const uint8_t* block, size_t size) {
    if (!block || size < 12) return nullptr;
    const uint32_t kind = get_u32le(block);
    const bool cube = kind == TEXTURE_KIND_CUBE;
    const uint32_t count = get_u32le(block + 4);
    if (count == 0) return nullptr;
    // Dividing the space avoids an overflow that count * 4 could have in 32 bits, and size is at
    // least 12 here.
    if (count > (size - 12) / 4) {
        log_print(3, "texture.cpp : level table of texture %08x runs past its block\n", id);
        return nullptr;
    }
    // A cube stores six runs of L levels, one per face: 12 entries give L = 2. Fewer than 6 give 0
    // and are refused; entries beyond 6 * L are ignored.
    const int L = int(cube ? count / 6 : count);
    if (L == 0) return nullptr;
    // Every level is checked before anything is created.
    Level first{};
    const char* why = nullptr;
    for (uint32_t i = 0; i < uint32_t(cube ? 6 * L : L); ++i) {
        Level lv;
        if (!read_level(block, size, i, &lv, &why)) {
            // Compared with the text read_level sets, so the two strings must stay the same.
            if (why && std::strcmp(why, "bad format") == 0) {
                log_print(5, "texture.cpp : bad texture format\n");
            } else {
                log_print(3, "texture.cpp : texture %08x refused: %s\n", id, why);
            }
            return nullptr;
        }
        if (i == 0) first = lv;
    }
    Texture* t = texture_acquire(id);
    // Two or more references mean the id was loaded before, so its contents stay. Only a newly
    // claimed slot goes on to be filled.
    if (!t || t->references >= 2) return t;

    const GLenum target = cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(target, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(target, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
    // With 5 levels and a drop of 2, levels 2, 3 and 4 go up as GL levels 0, 1 and 2, and
    // max_level is 2. A drop of 9 still keeps the last level: k is 4 and max_level 0.
    const int d = std::max(0, std::max(texture_level_drop[0], texture_level_drop[1]));
    const int max_level = std::max(0, L - d - 1);
    glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, max_level);
    if (!cube) glTexParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, map_anisotropy());
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, max_level > 0 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    gl_drain_errors();
    // The size is that of the block's first level, even when the drop leaves that level out.
    t->width = int16_t(first.w);
    t->height = int16_t(first.h);
    t->gl_name = name;
    t->target = target;
    t->max_level = uint8_t(max_level);
    t->format = uint8_t(first.fmt);
    const int k = std::min(L - 1, d);
    int64_t bytes = 0;
    // A cube map starts as false here and so is never marked opaque or white.
    bool opaque = !cube, white = !cube;
    // The file's face order: its fifth face is negative Z and its sixth positive Z, the reverse of
    // GL's own numbering.
    static const GLenum kFaces[6] = {GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_CUBE_MAP_NEGATIVE_X,
                                     GL_TEXTURE_CUBE_MAP_POSITIVE_Y, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y,
                                     GL_TEXTURE_CUBE_MAP_NEGATIVE_Z, GL_TEXTURE_CUBE_MAP_POSITIVE_Z};
    for (int face = 0; face < (cube ? 6 : 1); ++face) {
        for (int j = k; j < L; ++j) {
            Level lv;
            // The result needs no test, as the loop above has already checked these same indices.
            read_level(block, size, uint32_t(face * L + j), &lv, &why);
            const Format& f = kFormats[lv.fmt];
            texture_upload_level(lv.data, j - k, int32_t(lv.size), cube ? kFaces[face] : target, f.internal, f.format,
                                 f.type, int(lv.w), int(lv.h));
            // Once one level fails, the && skips the scan for all later ones.
            opaque = opaque && texture_level_opaque(int(lv.fmt), lv.data, lv.size, int(lv.w), int(lv.h));
            white = white && texture_level_white(int(lv.fmt), lv.data, lv.size, int(lv.w), int(lv.h));
            bytes += lv.size;
        }
    }
    t->bytes = int32_t(std::min<int64_t>(bytes, INT32_MAX));
    t->opaque = opaque ? 1 : 0;
    t->white = white && opaque ? 1 : 0;
    t->cover_known = 0;
    // The grid describes one level, so it is made only when a single level went up, and only when
    // there is transparency to record. Index k is that uploaded level.
    if (!cube && !opaque && max_level == 0) {
        Level lv;
        if (read_level(block, size, uint32_t(k), &lv, &why))
            texture_level_cover(t, int(lv.fmt), lv.data, lv.size, int(lv.w), int(lv.h));
    }
    glBindTexture(target, 0);
    return t;
}

// Returns a new buffer that the caller frees with mem_free, or null with *out_size at 0.
uint8_t* texture_unpack(const uint8_t* member, size_t size, size_t* out_size) {
    if (out_size) *out_size = 0;
    const int32_t h = gz_header_size(member, size);
    uint32_t usize = 0;
    // A gzip member ends with a 4-byte checksum and the 4-byte unpacked length. size must
    // therefore stop exactly at the member's end: padding after it would be read as the length.
    if (h >= 0 && size >= size_t(h) + 8) usize = get_u32le(member + size - 4);
    if (usize == 0 || usize > kMaxUnpacked || size > UINT32_MAX) return nullptr;
    auto* out = static_cast<uint8_t*>(mem_alloc_tagged(usize, kTag));
    if (!out) return nullptr;
    uint32_t cap = usize;
    // The inflated length must match the promised one exactly; a shorter result would leave part
    // of the buffer unset.
    if (gz_inflate_memory(uint32_t(size), member, out, &cap) != 0 || cap != usize) {
        mem_free(out);
        return nullptr;
    }
    if (out_size) *out_size = usize;
    return out;
}

// Returns 0 for an empty set and for a bad header alike, so a caller that must tell them apart
// reads the stored count itself. The table has to fit: a 20-byte set can hold at most two
// textures.
uint32_t texture_set_count(const uint8_t* set, size_t size) {
    if (!set || size < 12) return 0;
    const uint32_t n = get_u32le(set + 4);
    if (n > kMaxTextures || n > (size - 12) / 4) return 0;
    return n;
}

namespace {
// Creates texture i of the set into array[i]; false on an unpack failure.
bool create_from_set(const uint8_t* set, size_t size, uint32_t n, uint32_t i, int32_t id, bool compressed,
                     Texture** array) {
    const uint32_t off = get_u32le(set + 12 + 4 * i);
    // A bad offset skips just this texture: its array entry stays as it was and the load goes on.
    if (off >= size) {
        log_print(3, "texture.cpp : texture %u of a set starts past its end\n", i);
        return true;
    }
    size_t block_size = size - off;
    // A packed block needs its exact end, which is the next offset or, for the last one, the end
    // of the set. Offsets 20 and 120 give 100 bytes. A plain block may run on to the set's end,
    // since its levels carry their own offsets and sizes.
    if (compressed && i + 1 < n) {
        const uint32_t next = get_u32le(set + 12 + 4 * (i + 1));
        if (next <= off || next > size) {
            log_print(3, "texture.cpp : texture %u of a set has a bad stored size\n", i);
            return false;
        }
        block_size = next - off;
    }
    const uint8_t* block = set + off;
    uint8_t* unpacked = nullptr;
    if (compressed) {
        // block_size goes in as the packed length and comes back as the unpacked one.
        unpacked = texture_unpack(block, block_size, &block_size);
        if (!unpacked) return false;
        block = unpacked;
    }
    const uint32_t tid = id != -1 ? uint32_t(id) : next_texture_id();
    Texture* t = texture_create_from_block(tid, block, block_size);
    // A texture that was already loaded had its bytes counted the first time.
    if (t && t->references == 1) texture_account(t);
    array[i] = t;
    // GL copied the texels during the upload and the Texture keeps no pointer into the buffer, so
    // it can go.
    if (unpacked) mem_free(unpacked);
    return true;
}
}  // namespace

// Loads every texture of a set. ids may be null, and an entry of -1 asks for a fresh id. If a
// texture fails to unpack, the result is false but *out keeps the array with those made so far,
// for the caller to release.
bool texture_set_create_all(const uint8_t* set, Texture*** out, const int32_t* ids, bool compressed, size_t size) {
    if (!out) return false;
    *out = nullptr;
    const uint32_t n = texture_set_count(set, size);
    // A count of 0 is valid only if the header really stores 0; otherwise texture_set_count has
    // refused the set.
    if (n == 0 && (!set || size < 12 || get_u32le(set + 4) != 0)) {
        log_print(3, "texture.cpp : bad texture set header\n");
        return false;
    }
    // The extra zeroed entry ends the array with a null and gives an empty set an array as well.
    auto** array = static_cast<Texture**>(mem_calloc_tagged(n + 1, sizeof(Texture*), kTag));
    if (!array) return false;
    *out = array;
    render_wait_frame();
    for (uint32_t i = 0; i < n; ++i) {
        const int32_t id = (ids && ids[i] != -1) ? ids[i] : -1;
        if (!create_from_set(set, size, n, i, id, compressed, array)) return false;
    }
    return true;
}

// Loads a set one texture at a time. Index 0 allocates the array and loads the first texture, a
// negative index only allocates, and later indices fill the array that *inout already holds. An
// index past the end does nothing and returns true.
bool texture_set_create_one(const uint8_t* set, Texture*** inout, int32_t id, int index, bool compressed,
                            size_t size) {
    if (!inout) return false;
    const uint32_t n = texture_set_count(set, size);
    if (index <= 0) {
        *inout = static_cast<Texture**>(mem_calloc_tagged(n + 1, sizeof(Texture*), kTag));
        if (!*inout) return false;
        if (index < 0) return true;
    }
    if (!*inout || uint32_t(index) >= n) return true;
    render_wait_frame();
    create_from_set(set, size, n, uint32_t(index), id, compressed, *inout);
    return true;
}

// Follows the same index rules as texture_set_create_one, but takes a lone block, so the caller
// gives the array's length in count. For a packed block, block_size must end exactly at the gzip
// member's end.
bool texture_create_one(const uint8_t* block, size_t block_size, Texture*** inout, int32_t id, int index,
                        bool compressed, int count) {
    if (!inout || count < 0) return false;
    if (index <= 0) {
        *inout = static_cast<Texture**>(mem_calloc_tagged(size_t(count) + 1, sizeof(Texture*), kTag));
        if (!*inout) return false;
        if (index < 0) return true;
    }
    if (!*inout || index >= count) return true;
    render_wait_frame();
    uint8_t* unpacked = nullptr;
    if (compressed) {
        unpacked = texture_unpack(block, block_size, &block_size);
        if (!unpacked) return false;
        block = unpacked;
    }
    const uint32_t tid = id != -1 ? uint32_t(id) : next_texture_id();
    Texture* t = texture_create_from_block(tid, block, block_size);
    if (t && t->references == 1) texture_account(t);
    (*inout)[index] = t;
    if (unpacked) mem_free(unpacked);
    return true;
}

// Points the view at the first level of a 2D texture in an unpacked set. Nothing is copied, so the
// set must outlive the view. Cube maps are refused.
bool texture_level_view(int index, TexelView* view, const uint8_t* set, size_t size) {
    const uint32_t n = texture_set_count(set, size);
    if (!view || index < 0 || uint32_t(index) >= n) return false;
    const uint32_t off = get_u32le(set + 12 + 4 * uint32_t(index));
    if (off >= size || size - off < 12) return false;
    const uint8_t* block = set + off;
    const uint32_t levels = get_u32le(block + 4);
    if (get_u32le(block) == TEXTURE_KIND_CUBE || levels == 0 || levels > (size - off - 12) / 4) return false;
    Level lv;
    const char* why = nullptr;
    if (!read_level(block, size - off, 0, &lv, &why)) return false;
    // The view starts at the level's 24-byte header, because texture_get_texel reads the size and
    // format from it.
    view->level = lv.data - 24;
    // This reaches to the end of the set, not of the level; texture_get_texel uses the data size
    // in the header as the tighter limit.
    view->level_size = size - size_t(view->level - set);
    view->x0 = view->y0 = 0;
    // The limits are inclusive: a width of 64 gives 63. They apply after x0 and y0 are added to
    // the requested position.
    view->x_max = int(lv.w) - 1;
    view->y_max = int(lv.h) - 1;
    return true;
}

namespace {
void rgb565(uint16_t c, float out[3]) {
    out[0] = float((c >> 11) & 31) / 31.f;
    out[1] = float((c >> 5) & 63) / 63.f;
    out[2] = float(c & 31) / 31.f;
}

// p numbers the block's texels from 0 to 15, row by row, two bits each from the lowest up. With
// three_colour false the order of the two end colours has no effect, as DXT5 needs.
void colour_block(const uint8_t* b, int p, bool three_colour, float out[4]) {
    const uint16_t c0 = get_u16le(b), c1 = get_u16le(b + 2);
    const uint32_t codes = get_u32le(b + 4);
    const int code = int((codes >> (2 * p)) & 3);
    float a[3], c[3];
    rgb565(c0, a);
    rgb565(c1, c);
    out[3] = 1.f;
    for (int i = 0; i < 3; ++i) {
        switch (code) {
        case 0: out[i] = a[i]; break;
        case 1: out[i] = c[i]; break;
        // Ends of 0xF800 and 0x001F give (2/3, 0, 1/3) for code 2 and (1/3, 0, 2/3) for code 3. If
        // three_colour is set and the ends are swapped, code 2 is their average and code 3 is
        // transparent black.
        case 2: out[i] = (three_colour && c0 <= c1) ? (a[i] + c[i]) / 2.f : (2.f * a[i] + c[i]) / 3.f; break;
        default:
            if (three_colour && c0 <= c1) {
                out[i] = 0.f;
                out[3] = 0.f;
            } else {
                out[i] = (a[i] + 2.f * c[i]) / 3.f;
            }
        }
    }
}

// Two end values are followed by sixteen 3-bit codes in 6 bytes, lowest bits first. The same
// layout serves DXT5 alpha and the one- and two-channel formats.
float alpha_block(const uint8_t* b, int p) {
    const int a0 = b[0], a1 = b[1];
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i) bits |= uint64_t(b[2 + i]) << (8 * i);
    const int code = int((bits >> (3 * p)) & 7);
    // The order of the ends picks the scale. Ends 255 and 0 put code 2 at 6 * 255 / 7, about
    // 218.6. Ends 0 and 255 put it at 255 / 5 = 51, with codes 6 and 7 fixed at 0 and 255.
    float v;
    if (code == 0) v = float(a0);
    else if (code == 1) v = float(a1);
    else if (a1 < a0) v = float((8 - code) * a0 + (code - 1) * a1) / 7.f;
    else if (code <= 5) v = float((6 - code) * a0 + (code - 1) * a1) / 5.f;
    else v = code == 6 ? 0.f : 255.f;
    return v / 255.f;
}
}  // namespace

// Reads one texel as floats from 0 to 1. Returns false outside the view, when the data is too
// short, and for formats without a case here: 0, 3, 4, 5, 8, 12 and 13.
bool texture_get_texel(const TexelView& view, int x, int y, float out[4]) {
    if (!view.level || view.level_size < 24) return false;
    const int64_t xs = int64_t(x) + view.x0, ys = int64_t(y) + view.y0;
    if (xs < 0 || ys < 0 || xs > view.x_max || ys > view.y_max) return false;
    const uint32_t width = get_u32le(view.level + 4), height = get_u32le(view.level + 8);
    const uint32_t fmt = get_u32le(view.level + 12), dsize = get_u32le(view.level + 20);
    if (dsize > view.level_size - 24) return false;
    const uint8_t* d = view.level + 24;
    // y counts from the top, so y = 0 in a level 8 high reads stored row 7.
    const uint64_t r = uint64_t(height) - uint64_t(ys) - 1;  // rows are stored from the bottom
    const uint64_t xx = uint64_t(xs);
    const uint64_t blocks_x = (uint64_t(width) + 3) / 4;
    // For x = 5, y = 0 in an 8x8 level, r is 7: block 1 * 2 + 1 = 3, and p is 3 * 4 + 1 = 13
    // within it.
    const uint64_t block = (r / 4) * blocks_x + xx / 4;
    const int p = int((r % 4) * 4 + xx % 4);
    auto has = [&](uint64_t at, uint64_t n) { return at + n <= dsize; };
    switch (fmt) {
    case 1: {
        const uint64_t at = (r * width + xx) * 3;
        if (!has(at, 3)) return false;
        for (int i = 0; i < 3; ++i) out[i] = float(d[at + uint64_t(i)]) / 255.f;
        out[3] = 1.f;
        return true;
    }
    case 2: {
        const uint64_t at = (r * width + xx) * 4;
        if (!has(at, 4)) return false;
        for (int i = 0; i < 4; ++i) out[i] = float(d[at + uint64_t(i)]) / 255.f;
        return true;
    }
    case 6:
    case 7:
        if (!has(block * 8, 8)) return false;
        colour_block(d + block * 8, p, true, out);
        out[3] = out[3] == 0.f ? 0.f : 1.f;
        return true;
    case 9:
        if (!has(block * 16, 16)) return false;
        // The first 8 bytes of the block hold the alpha and the last 8 the colours. Alpha is
        // written second because colour_block sets out[3] too.
        colour_block(d + block * 16 + 8, p, false, out);
        out[3] = alpha_block(d + block * 16, p);
        return true;
    case 10:
        if (!has(block * 8, 8)) return false;
        out[0] = alpha_block(d + block * 8, p);
        out[1] = out[2] = 0.f;
        out[3] = 1.f;
        return true;
    case 11:
        if (!has(block * 16, 16)) return false;
        // Red comes from the first half of the block and green from the second.
        out[0] = alpha_block(d + block * 16, p);
        out[1] = alpha_block(d + block * 16 + 8, p);
        out[2] = 0.f;
        out[3] = 1.f;
        return true;
    default:
        return false;
    }
}
