// The texture registry (4000 reference-counted records keyed by texture id, with byte
// statistics per id kind), texture sets (a file format of 2D and cube-map textures with
// their mip levels, optionally one gzip member per texture) and a single-texel reader.
// Creation and release run on the main thread after the render thread's frame.
#pragma once
#include <cstddef>
#include <cstdint>

struct Texture {
    int32_t references;
    uint32_t id;            // 0 = free slot; bits 28..31 the kind
    int16_t width, height;
    uint32_t gl_name;
    uint32_t target;
    int32_t bytes;
    uint8_t max_level;
    uint8_t format;
    uint8_t opaque;  // 1: every texel of every level has alpha 1 (known from a texture block's data)
    uint8_t white;   // 1: every texel of every level is white with alpha 1 (a texture block's RGB8 or RGBA8 data)
    // Where a texture of one level has texels of alpha above 0: the level cut into
    // TEXTURE_COVER_CELLS x TEXTURE_COVER_CELLS cells (columns of ceil(width / cells) texels,
    // rows of ceil(height / cells) from the bottom row), bit x of cover[y] set when a texel
    // within two texels of the cell is not clear. Known for the uncompressed formats with
    // alpha; the 2D layer leaves out the clear parts of a large quad with it.
    uint8_t cover_known;
    uint32_t cover[32];
};
constexpr int TEXTURE_COVER_CELLS = 32;

struct TextureStats {
    uint16_t total_references;
    uint16_t used_slots;
    int32_t bucket_bytes[5];
    int32_t bucket_peak[5];
    int32_t total_bytes;
    int32_t peak_bytes;
    int32_t id_counter;
};

constexpr int TEXTURE_SLOTS = 4000;
constexpr uint32_t TEXTURE_KIND_CUBE = 0x05505854;
constexpr int TEXTURE_FORMAT_COUNT = 14;

void texture_registry_clear();
const TextureStats& texture_stats();
extern int32_t texture_level_drop[2];

Texture* texture_acquire(uint32_t id);
Texture* texture_find(uint32_t id);
void texture_release(Texture* t);
bool texture_release_array(Texture** array, int count);
uint32_t next_texture_id();
void texture_account(const Texture* t);
void texture_unaccount(const Texture* t);
int bytes_per_texel(uint32_t internal_format, uint32_t type);
int32_t texture_create_raw(Texture* out, uint32_t gl_name, uint32_t target, uint32_t internal_format, int width,
                           int height, int layers, uint32_t format, uint32_t type, const void* data);
Texture* texture_create_l8_32(Texture* out, const uint8_t* data);

// Texture blocks and sets are untrusted: every count, offset and size is checked
// against the given byte size; a bad one refuses the texture with a logged message.
Texture* texture_create_from_block(uint32_t id, const uint8_t* block, size_t size);
// Whether every texel of a level of texture-block format `fmt` (0..13) has alpha 1, from its
// data (`size` bytes, at least the level's); false for a format whose alpha is not stored as
// such (the two-channel compressed one reads its alpha from red).
bool texture_level_opaque(int fmt, const uint8_t* data, size_t size, int width, int height);
// Whether every texel of a level of format `fmt` is white with alpha 1 (every byte 255);
// known for the RGB8 and RGBA8 formats (1 and 2) only, false for every other.
bool texture_level_white(int fmt, const uint8_t* data, size_t size, int width, int height);
// Fills `t`'s cover cells from its one level (format `fmt`, `size` bytes of data); false, and
// the cover unknown, for a format whose alpha is not read here or data too short.
bool texture_level_cover(Texture* t, int fmt, const uint8_t* data, size_t size, int width, int height);
void texture_upload_level(const void* data, int level, int32_t size, uint32_t target, uint32_t internal_format,
                          uint32_t format, uint32_t type, int width, int height);
uint8_t* texture_unpack(const uint8_t* member, size_t size, size_t* out_size);
uint32_t texture_set_count(const uint8_t* set, size_t size);  // 0 for a bad header
bool texture_set_create_all(const uint8_t* set, Texture*** out, const int32_t* ids, bool compressed, size_t size);
bool texture_set_create_one(const uint8_t* set, Texture*** inout, int32_t id, int index, bool compressed,
                            size_t size);
bool texture_create_one(const uint8_t* block, size_t block_size, Texture*** inout, int32_t id, int index,
                        bool compressed, int count);
void texture_set_free(Texture** array, int count);

struct TexelView {
    const uint8_t* level;   // the level block
    size_t level_size;      // bytes from level to the end of the set
    int x0, y0, x_max, y_max;
};
bool texture_level_view(int index, TexelView* view, const uint8_t* set, size_t size);
bool texture_get_texel(const TexelView& view, int x, int y, float out[4]);
