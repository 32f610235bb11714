// Layout banks: a round trip through the writer and the loader, the lookups, parameter
// strings, and files refused for bad offsets, truncations and loops.
#include <gtest/gtest.h>

#include <cstring>

#include "base/bytes.h"
#include "base/dbhd.h"
#include "support/gl_env_2d.h"
#include "ui2d/aet.h"
#include "ui2d/aet_write.h"
#include "render/spr.h"
#include "render/spr_bank_parse.h"

using namespace bytes;

namespace {
// Stands in for the sprite lookup during parsing. It knows a single name and hands back the
// fallback for others, which lets the test tell a resolved id from one kept as the file had it.
int32_t fake_sprites(const char* name, int32_t fallback) {
    if (std::strcmp(name, "disc") == 0) return 0x20001;
    return fallback;
}
}  // namespace

TEST(AetFile, RoundTripAndLookups) {
    const auto bytes = aet_write(aet_demo_scenes());
    const char* why = nullptr;
    // The parser takes the lookup as a callback, so the sprite ids can be checked without a sprite
    // bank. On failure, why holds the reason that the assertion prints.
    AetFile* f = aet_parse(bytes.data(), bytes.size(), fake_sprites, nullptr, &why);
    ASSERT_NE(f, nullptr) << why;
    ASSERT_EQ(aet_file_scene_count(f), 2u);
    const AetScene* s = aet_file_scene(f, 0);
    EXPECT_STREQ(s->name, "demo_title");
    EXPECT_FLOAT_EQ(s->end, 120.f);
    const AetComp* root = aet_root_comp(s);
    ASSERT_EQ(root->layer_count, 3u);
    // Depth first, file order: bars, panel, disc, square, counter, p_touch_start.
    EXPECT_EQ(aet_count_layers(root, 0), 6);
    // Order numbers count from 0 and include nested layers: bars 0, panel 1, disc 2, square 3,
    // counter 4, p_touch_start 5. The number equal to the count, 6, gives null.
    EXPECT_STREQ(aet_layer_by_order(root, 3)->name, "square");
    EXPECT_STREQ(aet_layer_by_order(root, 5)->name, "p_touch_start");
    EXPECT_EQ(aet_layer_by_order(root, 6), nullptr);
    const AetLayer* disc = aet_find_comp(root, "disc");
    ASSERT_NE(disc, nullptr);
    // The disc lies in the nested composition, so its owner is the first record of the scene and
    // not the root.
    EXPECT_EQ(aet_comp_of_layer(s, disc), &s->comps[0]);
    EXPECT_EQ(disc->picture->sources[0].sprite_id, 0x20001u);          // resolved
    EXPECT_EQ(aet_find_comp(root, "bars")->picture->sources[0].sprite_id, 0xFFFFFFFFu);  // not found: kept
    const AetLayer* panel = aet_find_comp(root, "panel");
    EXPECT_EQ(panel->comp, &s->comps[0]);  // the nested composition is the scene's own record
    EXPECT_EQ(aet_layer_find(panel, "counter"), aet_find_comp(root, "counter"));
    EXPECT_FLOAT_EQ(aet_track_eval(panel->keys->opacity, 15), 0.5f);
    EXPECT_EQ(aet_find_marker_in_layers(root, "st_out")->time, 90.f);
    // The search through the root's layers finds its marker, but one that starts at the panel does
    // not reach markers held elsewhere in the scene.
    EXPECT_EQ(aet_comp_find_marker(panel, "st_in"), nullptr);
    AetNodeParams p;
    ASSERT_TRUE(aet_parse_params(aet_find_comp(root, "counter")->params, &p));
    EXPECT_EQ(p.font, 10);
    EXPECT_EQ(p.align, 128u);
    aet_file_free(f);
}

TEST(AetFile, ParameterStrings) {
    AetNodeParams p;
    ASSERT_TRUE(aet_parse_params("T12x12_CFFFF0000_ACC_S1.5", &p));
    EXPECT_EQ(p.font, 0);
    EXPECT_EQ(p.color, 0xFFFF0000u);
    EXPECT_EQ(p.align, 64u);
    EXPECT_FLOAT_EQ(p.size, 1.5f);
    // An unknown font is no error: the call still succeeds and leaves the font at -1.
    ASSERT_TRUE(aet_parse_params("TRodinbu_S8", &p));
    EXPECT_EQ(p.font, -1);  // font names are lower case: a capital finds no font
    // The unknown field Qzz is skipped without stopping the fields after it. Tnone at the end does
    // not undo the font 12 found by the first field.
    ASSERT_TRUE(aet_parse_params("Tgoromdbu_Qzz_X2_Y3_B80000000_I4_Aright_Tnone", &p));
    EXPECT_EQ(p.font, 12);  // listed twice: the first row wins; an unknown name keeps it
    EXPECT_EQ(p.align, 2u);
    EXPECT_FLOAT_EQ(p.spacing_x, 2.f);
    EXPECT_FLOAT_EQ(p.spacing_y, 3.f);
    EXPECT_EQ(p.shadow, 0x80000000u);
    EXPECT_EQ(p.style, 4);
    EXPECT_FALSE(aet_parse_params("", &p));
    EXPECT_FALSE(aet_parse_params(nullptr, &p));
    // A refused call still resets the output: the font was 12 after the last good string and is
    // back at -1.
    EXPECT_EQ(p.font, -1);
}

TEST(AetFile, RefusesBadOffsetsTruncationsAndLoops) {
    const auto good = aet_write(aet_demo_scenes());
    // The offsets are read out of a good file, so the cases follow the data when the demo scenes
    // change. Only the record layout is fixed here: a composition takes 8 bytes, its layer count
    // and then its layer offset, and a layer takes 52.
    const uint32_t scene = get_u32le(good.data());
    const uint32_t comps = get_u32le(good.data() + scene + 0x24);
    const uint32_t panel_layers = get_u32le(good.data() + comps + 4);
    const uint32_t root_layers = get_u32le(good.data() + comps + 8 + 4);
    const uint32_t keys = get_u32le(good.data() + panel_layers + 0x28);
    struct Case {
        const char* what;
        // Byte position of the 32-bit word to overwrite. The composition that contains itself uses
        // root_layers + 52 + 0x18, the item of the root's second layer, the panel, and points it
        // back at the root record at comps + 8.
        size_t at;  // SIZE_MAX: truncate to value
        uint32_t value;
    } cases[] = {
        {"scene past the end", 0, uint32_t(good.size())},
        {"scene list without its end", SIZE_MAX, 4},
        {"name past the end", scene, 0xFFFFFF00},
        {"composition count past the end", scene + 0x20, 0x10000000},
        {"layer array past the end", comps + 4, uint32_t(good.size() - 10)},
        {"layer count too large", comps, 0x01000000},
        {"picture item outside", panel_layers + 0x18, uint32_t(good.size() + 8)},
        {"parent not a layer", panel_layers + 0x1c, keys},
        {"parent loops on itself", panel_layers + 0x1c, panel_layers},
        {"key track count too large", keys + 4, 0x40000000},
        {"key data outside", keys + 8, uint32_t(good.size() - 2)},
        {"marker array outside", root_layers + 0x24, uint32_t(good.size())},
        {"composition contains itself", root_layers + 52 + 0x18, comps + 8},
        {"truncated in the last string", SIZE_MAX, uint32_t(good.size() - 4)},
    };
    for (const Case& c : cases) {
        // Each case starts from a new copy, so exactly one thing is wrong and a refusal can only
        // come from that.
        std::vector<uint8_t> bad = good;
        if (c.at == SIZE_MAX) {
            bad.resize(c.value);
        } else {
            put_u32le(bad.data() + c.at, c.value);
        }
        const char* why = nullptr;
        AetFile* f = aet_parse(bad.data(), bad.size(), nullptr, nullptr, &why);
        EXPECT_EQ(f, nullptr) << c.what;
        EXPECT_NE(why, nullptr) << c.what;
        // Since the parse is expected to fail, this passes null, which the free call has to
        // accept.
        aet_file_free(f);
    }
    // An empty scene list loads with no scenes.
    const std::vector<uint8_t> empty(4, 0);
    // The first word is the zero that ends the scene list, so four bytes make a complete file. The
    // reason pointer may be null as well.
    AetFile* f = aet_parse(empty.data(), empty.size(), nullptr, nullptr, nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(aet_file_scene_count(f), 0u);
    aet_file_free(f);
}

TEST(AetBank, LoadFreeAndReferences) {
    ui2d_use_root();
    aet_banks_reset();
    ui2d_write_rom("rom/2d/aet_title.bin", aet_write(aet_demo_scenes()));
    // Bank 4 gets a file with an empty scene list, for the check further down that a bank can be
    // loaded and still have nothing to find.
    ui2d_write_rom("rom/2d/aet_select.bin", std::vector<uint8_t>(4, 0));
    EXPECT_TRUE(aet_load_bank(3));
    EXPECT_FALSE(aet_load_bank(3));  // already loaded: one more reference
    EXPECT_EQ(aet_bank_refs(3), 2);
    EXPECT_NE(aet_find_comp_layer(aet_make_id(3, 0), "square"), nullptr);
    EXPECT_EQ(aet_find_scene(aet_make_id(3, 2)), nullptr);  // past the demo scenes
    EXPECT_EQ(aet_find_scene(aet_make_id(60, 0)), nullptr);
    EXPECT_NE(aet_find_marker(nullptr, aet_make_id(3, 0), "st_in"), nullptr);
    // Two loads need two frees. The first returns false because a reference remains; the second
    // drops the last one, and scene lookups then return null.
    EXPECT_FALSE(aet_free_bank(3));
    EXPECT_TRUE(aet_free_bank(3));
    EXPECT_EQ(aet_find_scene(aet_make_id(3, 0)), nullptr);
    EXPECT_TRUE(aet_free_bank(3));  // extra frees are harmless
    EXPECT_TRUE(aet_load_bank(3));
    EXPECT_EQ(aet_bank_refs(3), 1);  // a load after extra frees starts at 1
    // Unloading reports a result code instead of true or false: 4 for this loaded bank, -1 for
    // number 55.
    EXPECT_EQ(aet_unload_bank(3), 4);
    EXPECT_EQ(aet_unload_bank(55), -1);
    EXPECT_TRUE(aet_load_bank(4));
    EXPECT_EQ(aet_bank_scene_count(4), 0u);
    EXPECT_EQ(aet_find_scene(aet_make_id(4, 0)), nullptr);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(aet_load_bank(5));  // no file
    testing::internal::GetCapturedStderr();
    // Bank 4 is still loaded here, and the banks outlive the test, so they are cleared for
    // whichever test runs next.
    aet_banks_reset();
}
