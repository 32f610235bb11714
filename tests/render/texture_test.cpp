// Texture sets: reading, bounds checks on untrusted offsets, the registry and texel reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>
#include <string>

#include "base/bytes.h"
#include "support/gl_env.h"
#include "render/gl_api.h"
#include "render/texset_write.h"
#include "render/texture.h"

namespace {
std::vector<uint8_t> one_texture(TexsetLevel lv) {
    TexsetTexture t;
    t.levels.push_back(std::move(lv));
    return texset_write({t}, false);
}

TexsetLevel block_level(uint32_t format, std::vector<uint8_t> block) {
    return TexsetLevel{4, 4, format, std::move(block)};
}
}  // namespace

TEST(TextureTexel, DecodesTheFormatsAndRefusesOutside) {
    // DXT1 with c0 <= c1 (three-colour mode): code 3 is transparent black.
    const auto dxt1 = one_texture(block_level(6, {0x1F, 0x00, 0x00, 0xF8, 0xFF, 0xFF, 0xFF, 0xFF}));
    // DXT5 with the same colours: four-colour mode, code 2 = (2 c0 + c1) / 3; alpha a0.
    const auto dxt5 = one_texture(block_level(9, {200, 100, 0, 0, 0, 0, 0, 0, 0x1F, 0x00, 0x00, 0xF8, 0xAA, 0xAA, 0xAA, 0xAA}));
    const uint8_t rgba[4] = {10, 20, 30, 40};
    const auto plain = one_texture(texset_solid(3, 2, 2, rgba));
    struct Case {
        const std::vector<uint8_t>* set;
        int x, y;
        bool ok;
        float r, g, b, a;
    } cases[] = {
        {&dxt1, 1, 1, true, 0, 0, 0, 0},
        {&dxt5, 2, 3, true, 1.f / 3.f, 0, 2.f / 3.f, 200.f / 255.f},
        {&plain, 2, 1, true, 10 / 255.f, 20 / 255.f, 30 / 255.f, 40 / 255.f},
        {&plain, 3, 0, false, 0, 0, 0, 0},
        {&plain, 0, 2, false, 0, 0, 0, 0},
        {&plain, -1, 0, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        TexelView v{};
        ASSERT_TRUE(texture_level_view(0, &v, c.set->data(), c.set->size()));
        float px[4] = {};
        EXPECT_EQ(texture_get_texel(v, c.x, c.y, px), c.ok) << c.x << "," << c.y;
        if (!c.ok) continue;
        EXPECT_NEAR(px[0], c.r, 1e-5);
        EXPECT_NEAR(px[1], c.g, 1e-5);
        EXPECT_NEAR(px[2], c.b, 1e-5);
        EXPECT_NEAR(px[3], c.a, 1e-5);
    }
}

// Opacity from a level's data: one texel (or block) short of full alpha makes the level
// translucent; formats without alpha are opaque; the one whose alpha is read from red is not.
TEST(TextureOpacity, EveryFormatFromItsData) {
    struct Case {
        const char* what;
        int fmt;
        std::vector<uint8_t> data;  // a 2x1 level, or one 4x4 block
        bool opaque;
    } cases[] = {
        {"alpha8 full", 0, {255, 255}, true},
        {"alpha8 one short", 0, {255, 254}, false},
        {"rgb8", 1, {0, 0, 0, 9, 9, 9}, true},
        {"rgba8 full", 2, {1, 2, 3, 255, 4, 5, 6, 255}, true},
        {"rgba8 second texel", 2, {1, 2, 3, 255, 4, 5, 6, 254}, false},
        {"565", 3, {0, 0, 0, 0}, true},
        {"5551 bit set", 4, {0, 0x80, 0xFF, 0xFF}, true},
        {"5551 bit clear", 4, {0, 0x80, 0xFF, 0x7F}, false},
        {"4444 full", 5, {0, 0xF0, 0, 0xF3}, true},
        {"4444 short", 5, {0, 0xF0, 0, 0xE0}, false},
        {"dxt1 rgb, code 3 used", 6, {0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, true},
        {"dxt1 four colours", 7, {0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, true},
        {"dxt1 three colours, no code 3", 7, {0, 0, 0xFF, 0xFF, 0x55, 0xAA, 0x00, 0x66}, true},
        {"dxt1 three colours, code 3", 7, {0, 0, 0xFF, 0xFF, 0x55, 0xAA, 0x00, 0x67}, false},
        {"dxt3 full", 8, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}, true},
        {"dxt3 one nibble", 8, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xEF, 0, 0, 0, 0, 0, 0, 0, 0}, false},
        {"dxt5 ends 255, codes 7", 9, {255, 255, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}, true},
        {"dxt5 code 6 (zero)", 9, {255, 255, 0x06, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
        {"dxt5 an end below 255", 9, {255, 254, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
        {"rgtc1", 10, {0, 0, 0, 0, 0, 0, 0, 0}, true},
        {"rgtc2 alpha from red", 11, std::vector<uint8_t>(16, 0xFF), false},
        {"luminance", 12, {0, 7}, true},
        {"luminance alpha short", 13, {0, 255, 0, 128}, false},
    };
    for (const Case& c : cases) {
        const bool block = c.fmt >= 6 && c.fmt <= 11;
        const int w = block ? 4 : 2, h = block ? 4 : 1;
        EXPECT_EQ(texture_level_opaque(c.fmt, c.data.data(), c.data.size(), w, h), c.opaque) << c.what;
    }
    const uint8_t full[8] = {1, 2, 3, 255, 4, 5, 6, 255};
    EXPECT_FALSE(texture_level_opaque(2, full, 7, 2, 1)) << "data shorter than the level";
    EXPECT_FALSE(texture_level_opaque(14, full, 8, 2, 1)) << "no such format";
}

// The cover cells against their definition: a cell is kept when a texel with alpha lies
// within two texels of it. Sizes that do and do not divide into the 32 cells, a single
// texel, and sparse, dense and empty alpha in the formats that carry alpha.
TEST(TextureCover, CellsKeptAreThoseNearATexelWithAlpha) {
    struct Case {
        int fmt, stride, at;
        uint8_t alpha_bit;
        int w, h;
        int every;  // one texel in `every` has alpha (0: none)
    } cases[] = {
        {2, 4, 3, 0xFF, 64, 64, 97}, {2, 4, 3, 0xFF, 100, 37, 5},  {0, 1, 0, 0xFF, 1, 1, 1},
        {4, 2, 1, 0x80, 33, 70, 211}, {5, 2, 1, 0xF0, 256, 8, 1}, {13, 2, 1, 0xFF, 40, 40, 0},
        {2, 4, 3, 0xFF, 512, 3, 1500},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> data(size_t(c.w) * size_t(c.h) * size_t(c.stride), 0);
        uint32_t seed = 12345;
        for (size_t i = 0; i < size_t(c.w) * size_t(c.h); ++i) {
            seed = seed * 1103515245u + 12345u;
            if (c.every && (seed >> 8) % uint32_t(c.every) == 0) data[i * size_t(c.stride) + size_t(c.at)] = c.alpha_bit;
            else data[i * size_t(c.stride) + size_t(c.at)] = uint8_t(~c.alpha_bit);  // other bits only
        }
        uint32_t want[32] = {};
        const int cw = (c.w + 31) / 32, ch = (c.h + 31) / 32;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                if (!(data[(size_t(y) * size_t(c.w) + size_t(x)) * size_t(c.stride) + size_t(c.at)] & c.alpha_bit)) continue;
                for (int yy = std::max(0, y - 2); yy <= std::min(c.h - 1, y + 2); ++yy)
                    for (int xx = std::max(0, x - 2); xx <= std::min(c.w - 1, x + 2); ++xx) want[yy / ch] |= 1u << (xx / cw);
            }
        Texture t{};
        ASSERT_TRUE(texture_level_cover(&t, c.fmt, data.data(), data.size(), c.w, c.h)) << c.w << "x" << c.h;
        EXPECT_TRUE(t.cover_known);
        for (int cy = 0; cy < 32; ++cy) EXPECT_EQ(t.cover[cy], want[cy]) << "format " << c.fmt << " " << c.w << "x" << c.h << " row " << cy;
    }
}

// White from a level's data: every byte 255 in the RGB8 and RGBA8 formats; one byte short,
// another format or data shorter than the level is not.
TEST(TextureWhite, OnlyEveryByteFullInTheByteFormats) {
    struct Case {
        const char* what;
        int fmt;
        std::vector<uint8_t> data;  // a 2x1 level
        bool white;
    } cases[] = {
        {"rgba8 white", 2, std::vector<uint8_t>(8, 255), true},
        {"rgba8 alpha short", 2, {255, 255, 255, 255, 255, 255, 255, 254}, false},
        {"rgba8 blue short", 2, {255, 255, 254, 255, 255, 255, 255, 255}, false},
        {"rgb8 white", 1, std::vector<uint8_t>(6, 255), true},
        {"rgb8 red short", 1, {255, 255, 255, 0, 255, 255}, false},
        {"alpha8 full", 0, {255, 255}, false},
        {"luminance full", 12, {255, 255}, false},
        {"565 full", 3, {255, 255, 255, 255}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(texture_level_white(c.fmt, c.data.data(), c.data.size(), 2, 1), c.white) << c.what;
    const std::vector<uint8_t> full(8, 255);
    EXPECT_FALSE(texture_level_white(2, full.data(), 7, 2, 1)) << "data shorter than the level";
    EXPECT_FALSE(texture_level_white(2, nullptr, 8, 2, 1)) << "no data";
}

TEST(TextureRegistry, AcquireFindReleaseAndIds) {
    texture_registry_clear();
    Texture* a = texture_acquire(0x10020003u);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(texture_acquire(0x10020003u), a);
    EXPECT_EQ(a->references, 2);
    EXPECT_EQ(texture_find(0x10020003u), a);
    EXPECT_EQ(texture_find(0x10020004u), nullptr);
    EXPECT_EQ(texture_stats().used_slots, 1);
    const uint32_t id = next_texture_id();
    EXPECT_EQ(id >> 28, 3u);
    EXPECT_EQ(next_texture_id(), id + 1);
}

// Offsets and sizes come from the file: each corruption refuses the texture (or the set)
// without reading outside it.
TEST(TextureSet, BadOffsetsAndSizesAreRefused) {
    const uint8_t red[4] = {255, 0, 0, 255};
    const auto good = one_texture(texset_solid(4, 4, 2, red));
    const uint32_t tex = bytes::get_u32le(good.data() + 12);
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
    } cases[] = {
        {"texture count past the table", 4, 1000},
        {"texture offset past the end", 12, 0x7FFFFFF0},
        {"level count past the block", tex + 4, 50000},
        {"level offset past the end", tex + 12, 0x10000},
        {"data size past the end", tex + 16 + 20, 0x100000},
        {"data shorter than the level", tex + 16 + 20, 15},
        {"format out of range", tex + 16 + 12, 14},
        {"width zero", tex + 16 + 4, 0},
        {"huge width", tex + 16 + 4, 0x40000000},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        bytes::put_u32le(bad.data() + c.at, c.value);
        TexelView v{};
        EXPECT_FALSE(texture_level_view(0, &v, bad.data(), bad.size())) << c.what;
        if (!gl_test_ready()) continue;
        Texture** array = nullptr;
        const bool ok = texture_set_create_all(bad.data(), &array, nullptr, false, bad.size());
        if (ok) {
            ASSERT_NE(array, nullptr);
            EXPECT_EQ(array[0], nullptr) << c.what;
            texture_release_array(array, 1);
        }
    }
    // A truncated set and a gzip member with a bad size trailer.
    Texture** array = nullptr;
    EXPECT_FALSE(texture_set_create_all(good.data(), &array, nullptr, false, 8));
    auto gz = texset_write({TexsetTexture{false, {texset_solid(4, 4, 2, red)}}}, true);
    bytes::put_u32le(gz.data() + gz.size() - 4, 0x7FFFFFFF);
    size_t n = 0;
    EXPECT_EQ(texture_unpack(gz.data() + 16, gz.size() - 16, &n), nullptr);
}

TEST(TextureSetGl, LoadsPlainAndGzipSetsWithLevelDrop) {
    REQUIRE_GL();
    texture_registry_clear();
    for (bool gz : {false, true}) {
        const auto set = texset_write(texset_demo(), gz);
        Texture** array = nullptr;
        texture_level_drop[0] = 1;
        ASSERT_TRUE(texture_set_create_all(set.data(), &array, nullptr, gz, set.size())) << gz;
        texture_level_drop[0] = 0;
        ASSERT_NE(array[0], nullptr);
        ASSERT_NE(array[1], nullptr);
        ASSERT_NE(array[2], nullptr);
        EXPECT_EQ(array[3], nullptr);
        EXPECT_EQ(array[0]->width, 64);  // the record keeps the file's first level
        EXPECT_EQ(array[0]->max_level, 1);
        EXPECT_EQ(array[2]->target, uint32_t(GL_TEXTURE_CUBE_MAP));
        EXPECT_EQ(array[2]->max_level, 0);  // two levels per face, one dropped
        // The checker's GL level 0 is the file's second level: 32x32.
        glBindTexture(GL_TEXTURE_2D, array[0]->gl_name);
        GLint w = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        EXPECT_EQ(w, 32);
        // Anisotropy 2, but 1 on a software rasteriser, where it multiplies the fill cost.
        const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        const bool software = renderer.find("llvmpipe") != std::string::npos || renderer.find("softpipe") != std::string::npos;
        GLfloat aniso = 0;
        glGetTexParameterfv(GL_TEXTURE_2D, 0x84FE /* GL_TEXTURE_MAX_ANISOTROPY_EXT */, &aniso);
        EXPECT_EQ(aniso, software ? 1.f : 2.f) << renderer;
        std::vector<uint8_t> px(32 * 32 * 4);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        EXPECT_EQ(px[0], 30);
        EXPECT_EQ(px[4 * 4], 240);  // the next checker square starts 4 texels on
        glBindTexture(GL_TEXTURE_2D, 0);
        EXPECT_GT(texture_stats().total_bytes, 0);
        texture_release_array(array, 3);
        EXPECT_EQ(texture_stats().total_bytes, 0);
        EXPECT_EQ(texture_stats().used_slots, 0);
    }
}

// The record says whether every level is opaque; a level under the first one counts too.
TEST(TextureSetGl, OpacityOfEveryLevelIsRecorded) {
    REQUIRE_GL();
    texture_registry_clear();
    const uint8_t solid[4] = {9, 9, 9, 255}, clear[4] = {9, 9, 9, 0};
    TexsetLevel mixed = texset_solid(2, 2, 2, solid);
    std::vector<TexsetTexture> textures(3);
    textures[0].levels = {texset_solid(2, 2, 2, solid), texset_solid(1, 1, 2, solid)};
    textures[1].levels = {texset_solid(2, 2, 2, solid), texset_solid(1, 1, 2, clear)};
    mixed.data[3] = 0;  // one texel of the first level
    textures[2].levels = {mixed};
    const auto set = texset_write(textures, false);
    Texture** array = nullptr;
    ASSERT_TRUE(texture_set_create_all(set.data(), &array, nullptr, false, set.size()));
    EXPECT_EQ(array[0]->opaque, 1);
    EXPECT_EQ(array[1]->opaque, 0);
    EXPECT_EQ(array[2]->opaque, 0);
    texture_release_array(array, 3);
}

TEST(TextureSetGl, ExistingTextureIsNotUploadedAgain) {
    REQUIRE_GL();
    texture_registry_clear();
    const uint8_t red[4] = {255, 0, 0, 255};
    const auto set = one_texture(texset_solid(4, 4, 2, red));
    const uint8_t* block = set.data() + bytes::get_u32le(set.data() + 12);
    const size_t size = set.size() - bytes::get_u32le(set.data() + 12);
    Texture* a = texture_create_from_block(0x10000001u, block, size);
    ASSERT_NE(a, nullptr);
    const uint32_t name = a->gl_name;
    Texture* b = texture_create_from_block(0x10000001u, block, size);
    EXPECT_EQ(b, a);
    EXPECT_EQ(a->references, 2);
    Texture* c = texture_create_from_block(0x10000001u, block, size);  // 2 or more: returned as is
    EXPECT_EQ(c->gl_name, name);
    texture_release(a);
    texture_release(a);
    texture_release(a);
    EXPECT_EQ(texture_find(0x10000001u), nullptr);
}
