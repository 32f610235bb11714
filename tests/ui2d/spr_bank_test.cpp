// Sprite banks: round trip through the writer and the loader, reference counts, partial
// loads, lookups, and files refused for bad offsets and truncations.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "base/bytes.h"
#include "base/dbhd.h"
#include "support/gl_env_2d.h"
#include "render/render_imports.h"
#include "render/render_thread.h"
#include "render/texture.h"
#include "support/scoped_imports.h"
#include "render/spr.h"
#include "render/spr_bank_parse.h"
#include "render/spr_write.h"

using namespace bytes;

namespace {
class SprBank : public ::testing::Test {
protected:
    void SetUp() override {
        ui2d_use_root();
        spr_banks_reset();
        ui2d_write_rom("rom/2d/spr_title.bin", spr_write_bank(spr_demo_common()));
    }
    void TearDown() override {
        spr_banks_reset();
        // Bank 5's file is written by some cases only; the others expect it missing.
        std::error_code ec;
        std::filesystem::remove(std::filesystem::path(ui2d_root()) / "opt/rom/2d/spr_select.bin", ec);
    }
};
}  // namespace

TEST_F(SprBank, LoadsCountsReferencesAndLooksUp) {
    ASSERT_TRUE(spr_load_bank(4));
    EXPECT_EQ(spr_bank_sprite_count(4), 14);
    const SprRec* bars = spr_get_sprite_rec(spr_make_id(4, 3));
    ASSERT_NE(bars, nullptr);
    EXPECT_EQ(bars->texture, 0);
    EXPECT_FLOAT_EQ(bars->y, 32.f);
    EXPECT_EQ(spr_get_width(spr_make_id(4, 3)), 128);
    EXPECT_EQ(spr_get_height(spr_make_id(4, 13)), 32);
    EXPECT_EQ(spr_get_sprite_rec(spr_make_id(4, 14)), nullptr);  // index past the count
    EXPECT_EQ(spr_get_entry(spr_make_texture_id(4, 2)), nullptr);  // texture past the count
    if (ui2d_gl_ready()) {
        Texture* digits = spr_get_entry(spr_make_texture_id(4, 1));
        ASSERT_NE(digits, nullptr);
        EXPECT_EQ(digits->width, 256);
        EXPECT_EQ(digits->id, spr_make_texture_id(4, 1));
        EXPECT_EQ(spr_get_entry(spr_make_id(4, 5)), digits);  // digit 1 lies in texture 1
    }
    // Two loads need two frees.
    EXPECT_TRUE(spr_load_bank(4));
    EXPECT_EQ(spr_bank_refs(4), 2);
    spr_free_bank(4);
    EXPECT_NE(spr_get_sprite_rec(spr_make_id(4, 0)), nullptr);
    spr_free_bank(4);
    EXPECT_EQ(spr_get_sprite_rec(spr_make_id(4, 0)), nullptr);
    EXPECT_EQ(spr_get_width(spr_make_id(4, 3)), 0);
    // Above 255 and missing files are refused; a failed load leaves no reference.
    EXPECT_FALSE(spr_load_bank(256));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(spr_load_bank(5));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(spr_bank_refs(5), 0);
}

TEST_F(SprBank, PathsPartialLoadsAndConversionToFull) {
    const std::string long_path(128, 'a');
    ASSERT_TRUE(spr_set_bank_path(7, "rom/2d/spr_title.bin"));
    EXPECT_FALSE(spr_set_bank_path(7, long_path.c_str()));
    const uint32_t digit1 = spr_make_id(7, 5);
    ASSERT_TRUE(spr_load_bank_partial(7, &digit1, 1, false));  // the custom path was kept
    const bool gl = ui2d_gl_ready();
    if (gl) {
        EXPECT_TRUE(spr_bank_is_loading(7, &digit1, 1));
        EXPECT_TRUE(spr_bank_is_busy(7));
        spr_bank_step();
        EXPECT_FALSE(spr_bank_is_loading(7, &digit1, 1));
        EXPECT_NE(spr_get_entry(digit1), nullptr);
        EXPECT_EQ(spr_get_entry(spr_make_id(7, 0)), nullptr);  // texture 0 was not asked for
    }
    EXPECT_FALSE(spr_bank_is_loading(7, &digit1, 0));
    // A full load converts the bank and keeps the count plus one.
    ASSERT_TRUE(spr_load_bank(7));
    EXPECT_EQ(spr_bank_refs(7), 2);
    if (gl) {
        EXPECT_NE(spr_get_entry(spr_make_id(7, 0)), nullptr);
    }
    spr_set_bank_path(7, nullptr);
}

TEST(SprBankFile, RefusesBadOffsetsAndTruncations) {
    const std::vector<uint8_t> good = spr_write_bank(spr_demo_common());
    SprBankHead head;
    ASSERT_EQ(spr_bank_parse(good.data(), good.size(), &head), nullptr);
    const uint32_t head_size = get_u32le(good.data() + 4);
    struct Case {
        const char* what;
        size_t at;       // word to overwrite (or SIZE_MAX: truncate to `value`)
        uint32_t value;
    } cases[] = {
        {"head size past the file", 4, uint32_t(good.size() + 1)},
        {"head size inside the header", 4, 8},
        {"too many textures", 8, 0x7FFFFFFF},
        {"sprite count past the head", 12, 5000},
        {"records outside the head", 0x10, head_size - 8},
        {"texture names outside", 0x14, 0xFFFFFFF0},
        {"sprite names outside", 0x18, head_size},
        {"a name offset past the head", 0x20 + 40 * 14 + 8 * 1, head_size + 4},
        {"fourth table outside", 0x1c, head_size + 100},
        {"truncated inside the header", SIZE_MAX, 20},
        {"truncated inside the head", SIZE_MAX, head_size - 16},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        if (c.at == SIZE_MAX) {
            bad.resize(c.value);
        } else {
            put_u32le(bad.data() + c.at, c.value);
        }
        SprBankHead h;
        EXPECT_NE(spr_bank_parse(bad.data(), bad.size(), &h), nullptr) << c.what;
    }
    // Sprite rectangles from the file stay finite and bounded.
    std::vector<uint8_t> huge = good;
    put_f32le(huge.data() + 0x20 + 0x20, 1e30f);
    put_u32le(huge.data() + 0x20 + 0x18, 0x7FC00000u);  // NaN
    ASSERT_EQ(spr_bank_parse(huge.data(), huge.size(), &head), nullptr);
    EXPECT_LE(head.sprites[0].width, 65536.f);
    EXPECT_EQ(head.sprites[0].x, 0.f);
}

TEST_F(SprBank, RefusedFileLeavesTheBankUnloaded) {
    std::vector<uint8_t> bad = spr_write_bank(spr_demo_common());
    put_u32le(bad.data() + 12, 100000);
    ui2d_write_rom("rom/2d/spr_select.bin", bad);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(spr_load_bank(5));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("too many sprites"), std::string::npos);
    EXPECT_EQ(spr_bank_refs(5), 0);
    EXPECT_EQ(spr_get_sprite_rec(spr_make_id(5, 0)), nullptr);
}

// The kept texels read alike whether the bank's textures are stored plain or as gzip members.
TEST_F(SprBank, KeptTexelsReadFromPlainAndCompressedSets) {
    SprWriteBank packed = spr_demo_common();
    packed.flags |= 1;
    ui2d_write_rom("rom/2d/spr_select.bin", spr_write_bank(packed));
    for (int bank : {4, 5}) {
        spr_set_keep_data(bank, true);
        ASSERT_TRUE(spr_load_bank(bank)) << bank;
    }
    float plain[4], gz[4];
    for (int sprite : {0, 3, 5}) {
        TexelView a{}, b{};
        int ba[4], bb[4];
        ASSERT_TRUE(spr_get_info(spr_make_id(4, sprite), &a, ba)) << sprite;
        ASSERT_TRUE(spr_get_info(spr_make_id(5, sprite), &b, bb)) << sprite;
        for (int k = 0; k < 4; ++k) EXPECT_EQ(ba[k], bb[k]) << sprite;
        for (int y = ba[1]; y <= ba[3]; y += 5)
            for (int x = ba[0]; x <= ba[2]; x += 7) {
                ASSERT_TRUE(texture_get_texel(a, x, y, plain));
                ASSERT_TRUE(texture_get_texel(b, x, y, gz));
                for (int k = 0; k < 4; ++k) ASSERT_EQ(plain[k], gz[k]) << sprite << " at " << x << "," << y;
            }
    }
    // The bars' texture holds colour: a kept view is not blank.
    TexelView v{};
    int bounds[4];
    ASSERT_TRUE(spr_get_info(spr_make_id(5, 3), &v, bounds));
    ASSERT_TRUE(texture_get_texel(v, 16 * 5 + 8, 40, gz));
    EXPECT_GT(gz[0] + gz[1] + gz[2], 0.5f);
}

TEST(SprNames, DictionaryAndFade) {
    ui2d_use_root();
    ui2d_write_rom("rom/2d/sprdb_test.bin", dbhd_write_hashed({{"disc", int32_t(spr_make_id(2, 1))}}, 2));
    ASSERT_TRUE(spr_db_load("rom/2d/sprdb_test.bin"));
    EXPECT_EQ(spr_find_id("disc"), int32_t(spr_make_id(2, 1)));
    EXPECT_EQ(spr_find_id("none"), -1);
    spr_db_unload();
    EXPECT_EQ(spr_find_id("disc"), -1);
    EXPECT_EQ(spr_bank_name(20), std::string("spr_fld_test02.bin"));
    EXPECT_EQ(spr_bank_name(102), std::string("spr_rob_u.bin"));
    EXPECT_EQ(spr_bank_name(256), nullptr);
    spr_set_fade(0.5f);
    EXPECT_EQ(color_apply_fade(0xFF123456u), 0x7F123456u);
    spr_set_fade(1.f);
    EXPECT_EQ(color_apply_fade(0x80123456u), 0x80123456u);
    constexpr uint32_t tid = spr_make_texture_id(5, 3);
    static_assert(tid == 0x10050003u && spr_id_bank(tid) == 5 && spr_id_index(tid) == 3 && spr_id_is_texture(tid));
}

namespace {
// The render thread's frame stands in for the sprite layer's lookups by id.
std::atomic<bool> g_bank_frame_hold{false};
std::atomic<int> g_bank_seen{0}, g_bank_missing{0};
void bank_frame_look_up() {
    while (g_bank_frame_hold.load()) std::this_thread::yield();
    (spr_get_sprite_rec(spr_make_id(4, 3)) ? g_bank_seen : g_bank_missing).fetch_add(1);
}
bool bank_attach_nothing() { return true; }
void bank_no_step() {}
}  // namespace

// A bank freed while a frame is drawn is empty for the game at once; the render thread still
// finds its sprites in that frame only, and the bank is cleared two kicks on. A load before
// then starts from an empty bank.
TEST_F(SprBank, AFreedBankStaysForTheFrameInHandOnly) {
    ScopedImports<RenderImports> imp(render_imports());
    imp->thread_attach = bank_attach_nothing;
    imp->thread_setup = bank_no_step;
    imp->thread_frame = bank_frame_look_up;
    imp->thread_present = bank_no_step;
    imp->thread_detach = bank_no_step;
    g_bank_seen = g_bank_missing = 0;
    ASSERT_TRUE(spr_load_bank(4));
    ASSERT_TRUE(render_thread_launch());
    for (int again = 0; again < 2; ++again) {
        g_bank_frame_hold = true;
        render_thread_kick();
        while (render_thread_kick_state() != 2) std::this_thread::yield();
        spr_free_bank(4);
        EXPECT_EQ(spr_get_sprite_rec(spr_make_id(4, 3)), nullptr);
        EXPECT_EQ(spr_bank_sprite_count(4), 0);
        EXPECT_EQ(spr_bank_refs(4), 0);
        g_bank_frame_hold = false;
        render_thread_sync();
        if (again) {
            ASSERT_TRUE(spr_load_bank(4));  // loaded again before the release ran
            EXPECT_EQ(spr_bank_sprite_count(4), 14);
            for (int k = 0; k < 2; ++k) {
                render_thread_kick();
                render_thread_sync();
            }
            EXPECT_EQ(render_releases_held(), 0);
            EXPECT_EQ(spr_bank_sprite_count(4), 14);  // the stale release left the new load
            EXPECT_EQ(spr_bank_refs(4), 1);
            break;
        }
        render_thread_kick();  // handed over after the free: draws no sprite of the bank
        render_thread_sync();
        EXPECT_EQ(render_releases_held(), 1);
        render_thread_kick();
        render_thread_sync();
        EXPECT_EQ(render_releases_held(), 0);
        ASSERT_TRUE(spr_load_bank(4));
        EXPECT_EQ(spr_bank_sprite_count(4), 14);
    }
    render_thread_stop();
    // Seen: the two frames in hand at the frees, the two after the second load and the
    // stop's; missing: the two frames handed over after the first free, before its load.
    EXPECT_EQ(g_bank_seen.load(), 5);
    EXPECT_EQ(g_bank_missing.load(), 2);
}

namespace {
// The render thread's frame: whether it finds the streamed texture by id.
std::atomic<int> g_stream_seen{0}, g_stream_missing{0};
void stream_frame_look_up() {
    (spr_get_entry(spr_make_id(7, 5)) ? g_stream_seen : g_stream_missing).fetch_add(1);
}
}  // namespace

// A partial bank's texture read at the frame swap (the render thread idle) is the game's at
// once, but the frame handed over next, built before it was there, does not draw it; the
// frame after does. Read by spr_bank_step (after the frame in hand), the next frame has it.
TEST_F(SprBank, TextureStreamedAtTheSwapSkipsTheFrameHandedOverNext) {
    if (!ui2d_gl_ready()) GTEST_SKIP() << "no GL context";
    ScopedImports<RenderImports> imp(render_imports());
    imp->thread_attach = bank_attach_nothing;
    imp->thread_setup = bank_no_step;
    imp->thread_frame = stream_frame_look_up;
    imp->thread_present = bank_no_step;
    imp->thread_detach = bank_no_step;
    ASSERT_TRUE(spr_set_bank_path(7, "rom/2d/spr_title.bin"));
    const uint32_t digit1 = spr_make_id(7, 5);
    for (const bool at_swap : {true, false}) {
        SCOPED_TRACE(at_swap ? "at the swap" : "after the frame in hand");
        g_stream_seen = g_stream_missing = 0;
        ASSERT_TRUE(render_thread_launch());
        ASSERT_TRUE(spr_load_bank_partial(7, &digit1, 1, false));
        ASSERT_TRUE(spr_bank_is_loading(7, &digit1, 1));
        if (at_swap) spr_bank_step_at_swap();
        else spr_bank_step();
        EXPECT_FALSE(spr_bank_is_loading(7, &digit1, 1));
        EXPECT_NE(spr_get_entry(digit1), nullptr);  // the game's at once
        for (int k = 0; k < 2; ++k) {
            render_thread_kick();
            render_thread_sync();
        }
        render_thread_stop();
        EXPECT_EQ(g_stream_missing.load(), at_swap ? 1 : 0);
        EXPECT_EQ(g_stream_seen.load(), at_swap ? 2 : 3);  // the stop draws a last frame
        spr_free_bank(7);
        render_release_held();
    }
    spr_set_bank_path(7, nullptr);
}
