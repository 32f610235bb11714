// The small debug test screens' rules: the sound test's lists and wrapping, the font test's
// limits, the colour test giving the background back, and the font test's sample file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "base/file.h"
#include "base/log.h"
#include "core/strtbl.h"
#include "input/pad_state.h"
#include "render/render_core.h"
#include "hud/msg_db.h"
#include "model/emblem.h"
#include "testmenu/dbg_media.h"
#include "testmenu/dbg_menu.h"
#include "testmenu/dbg_screens.h"
#include "testmenu/dbg_text.h"
#include "tm_rig.h"
#include "tmp_root.h"

namespace {

PadState repeat(uint32_t bits, uint32_t held = 0) {
    PadState p{};
    p.repeat = bits;
    p.held = held;
    return p;
}

PadState press(uint32_t bits, uint32_t held = 0) {
    PadState p{};
    p.pressed = p.repeat = bits;
    p.held = held | bits;
    return p;
}

}  // namespace

TEST(SoundTest, CueAndVoiceListsWrapAndStayInGroups) {
    EXPECT_EQ(sound_test_cue_id(0), 0);
    EXPECT_EQ(sound_test_cue_id(SOUND_TEST_CUES - 2), 0x1074F);
    EXPECT_EQ(sound_test_cue_id(SOUND_TEST_CUES - 1), 0x20000);
    EXPECT_EQ(sound_test_cue_id(SOUND_TEST_CUES), -1);

    SoundTestWork w;
    snd_test_step(w, press(0x10), false);  // cursor to SE
    snd_test_step(w, press(0x100), false);
    ASSERT_EQ(w.mode, 2);
    snd_test_step(w, PadState{}, false);
    struct Case {
        int from;
        uint32_t bits, held;
        int want;
    } cases[] = {
        {0, 0x80, 0, 2163},          // 0 minus 1 wraps to the end
        {2163, 0x40, 0, 0},          // and past the end to 0
        {2100, 0x40, 0x2000, 0},     // a step of 100 wraps, not clamps
        {5, 0x40, 0x8000, 15},       // step 10
    };
    for (const Case& c : cases) {
        w.cue_index = c.from;
        snd_test_step(w, repeat(c.bits, c.held), false);
        EXPECT_EQ(w.cue_index, c.want) << c.from;
    }
    snd_test_step(w, PadState{}, true);  // the exit request leaves the mode
    EXPECT_EQ(w.mode, 0);

    // Voices: down from the last group stays in it; up moves to the same place a group back.
    w.cursor = 2;
    snd_test_step(w, press(0x100), false);
    ASSERT_EQ(w.mode, 3);
    snd_test_step(w, PadState{}, false);
    w.voice_index = 17011 + 5;
    snd_test_step(w, repeat(0x10), false);
    EXPECT_EQ(w.voice_index, 17016);
    snd_test_step(w, repeat(0x20), false);
    EXPECT_EQ(w.voice_index, 16974 + 5);
    w.voice_index = 0;
    snd_test_step(w, repeat(0x80), false);
    EXPECT_EQ(w.voice_index, 0);
    // Mode select: the exit request chooses leaving.
    snd_test_step(w, PadState{}, true);
    snd_test_step(w, PadState{}, true);
    EXPECT_EQ(w.mode, 4);
}

TEST(SoundTest, ShuffleNeverPlaysTheLastTrack) {
    SoundTestWork w;
    snd_test_step(w, press(0x100), false);  // music
    ASSERT_EQ(w.mode, 1);
    snd_test_step(w, PadState{}, false);
    w.track = 157;
    snd_test_step(w, press(0x100, 0x08), false);  // shuffle on
    EXPECT_GE(w.shuffle, 0);
    ASSERT_EQ(w.order.size(), 158u);
    EXPECT_EQ(std::count(w.order.begin(), w.order.end(), 158), 0);
    EXPECT_NE(w.track, 158);
}

TEST(FontTest, LimitsOfSizeBorderAndAlignment) {
    FontTestWork w;
    w.width = w.height = 59;
    for (int i = 0; i < 5; ++i) fnt_test_step(w, repeat((1u << 25) | (1u << 26), 0x1000));
    EXPECT_EQ(w.width, 60);
    EXPECT_EQ(w.height, 60);
    w.width = w.height = 9;
    for (int i = 0; i < 5; ++i) fnt_test_step(w, repeat((1u << 24) | (1u << 27), 0x1000));
    EXPECT_EQ(w.width, 8);
    EXPECT_EQ(w.height, 8);
    for (int i = 0; i < 8; ++i) fnt_test_step(w, repeat(0x20, 0x800));
    EXPECT_EQ(w.border_width, 5);
    for (int i = 0; i < 8; ++i) fnt_test_step(w, repeat(0x10, 0x800));
    EXPECT_EQ(w.border_width, 1);
    for (int i = 0; i < 8; ++i) fnt_test_step(w, repeat(0x20, 0x8000));
    EXPECT_EQ(w.align, 5);
    for (int i = 0; i < 25; ++i) fnt_test_step(w, repeat(0x10));
    EXPECT_EQ(w.row, FONT_TEST_ROWS - 1);
}

TEST(FontTest, SampleTextFromTheDebugFolder) {
    TmpRoot root;
    const std::string saved = dbg_dir;
    dbg_dir = root.path + "/dbg";
    std::string text = "built-in";
    EXPECT_FALSE(fnt_test_load_conf(text));  // no file
    EXPECT_EQ(text, "built-in");
    std::filesystem::create_directories(dbg_dir);
    std::ofstream(dbg_dir + "/fnttest.conf") << "Other = \"x\"\n";
    EXPECT_FALSE(fnt_test_load_conf(text));  // no key
    std::ofstream(dbg_dir + "/fnttest.conf") << "String = \"ABC\"\n";
    EXPECT_TRUE(fnt_test_load_conf(text));
    EXPECT_EQ(text, "ABC");
    dbg_dir = saved;
}

TEST(ColorTest, EditsTheBackgroundAndGivesItBack) {
    MenuRig r(STARTUP_SATELLITE, false);
    debug_menu_open();
    r.frame();  // the menu's grey
    const float start[4] = {0.25f, 0.5f, 0.75f, 1.f};
    std::copy(start, start + 4, game_display.clear_color);
    ASSERT_NE(col_test_open(), nullptr);
    r.frame();
    r.frame();
    r.frame(0x200, 0x20);  // red up while SHOT1 is held
    EXPECT_NEAR(game_display.clear_color[0], 0.25f + 1.f / 255.f, 1e-6f);
    EXPECT_FLOAT_EQ(game_display.clear_color[1], 0.5f);
    PadState& dbg = input_dbg_pad();
    dbg.held = 0x9;
    dbg.pressed = 0x1;
    r.frame();
    dbg = PadState{};
    r.frame();
    EXPECT_FLOAT_EQ(game_display.clear_color[0], 0.25f);
}

TEST(MessageTest, FirstFrameBuildsTheFirstCharactersListAndStepsScale) {
    MessageTestWork w;
    msg_test_step(w, PadState{});  // no button: the list of character 0 all the same
    EXPECT_EQ(w.chara, 0);
    ASSERT_FALSE(w.list.empty());
    EXPECT_EQ(w.code, w.list[0]->id);
    const size_t first = w.list.size();
    msg_test_step(w, repeat(0x40, 0x8000 | 0x2000));  // step 100: clamped to the last character
    EXPECT_EQ(w.chara, MESSAGE_TEST_CHARAS - 1);
    EXPECT_EQ(w.index, 0);
    msg_test_step(w, repeat(0x80, 0x8000));  // step 10 back
    EXPECT_EQ(w.chara, MESSAGE_TEST_CHARAS - 11);
    msg_test_step(w, repeat(0x80, 0x8000 | 0x2000));
    EXPECT_EQ(w.chara, 0);
    EXPECT_EQ(w.list.size(), first);
    for (int i = 0; i < 3; ++i) msg_test_step(w, repeat(1u << 26));
    EXPECT_EQ(w.index, std::min(3, int(first) - 1));
    msg_test_step(w, repeat(1u << 27, 0x8000 | 0x2000));
    EXPECT_EQ(w.index, 0);  // clamped to the list
}

TEST(EmblemTest, CandidatesWrapColoursStayInTheTableAndTheEmblemIsKept) {
    EmblemTestWork* w = new EmblemTestWork;
    emb_test_setup(*w);
    const int bases = w->layers[0].count, mains = w->layers[1].count;
    ASSERT_GT(bases, 10);
    ASSERT_GT(mains, 10);
    EXPECT_EQ(w->layers[0].index, -1);
    EXPECT_EQ(w->layers[0].part, 0xFFFF);
    // Candidate index by table: -1 wraps to the end and back, R2 steps by ten.
    struct Case {
        int from;
        uint32_t bits, held;
        int want;
    } cases[] = {
        {-1, 0x80, 0, bases - 1},        // left from "no part" to the last candidate
        {bases - 1, 0x40, 0, -1},        // right from the last to "no part"
        {5, 0x40, 0x2000, 15},           // R2: ten at a time
        {bases - 3, 0x40, 0x2000, 6},    // past the end wraps over "no part"
    };
    for (const Case& c : cases) {
        w->layers[0].index = c.from;
        EXPECT_TRUE(emb_test_step(*w, repeat(c.bits, c.held)));
        EXPECT_EQ(w->layers[0].index, c.want) << c.from;
    }
    // A part with a table: the colour index wraps inside it, and a new part resets it.
    w->layers[0].index = 0;
    emb_test_step(*w, repeat(0x40));
    ASSERT_GT(w->layers[0].table_size, 2);
    EXPECT_TRUE(emb_test_step(*w, press(0x400)));  // BATSU lowers: wraps to the last colour
    EXPECT_EQ(w->layers[0].colour, w->layers[0].table_size - 1);
    EXPECT_TRUE(emb_test_step(*w, press(0x200)));  // MARU raises: back to 0
    EXPECT_EQ(w->layers[0].colour, 0);
    emb_test_step(*w, press(0x200));
    emb_test_step(*w, repeat(0x40));
    EXPECT_EQ(w->layers[0].colour, 0);
    // Down selects the main layer; its first part and colour 3 go into the kept words.
    emb_test_step(*w, press(0x10));
    EXPECT_EQ(w->layer, 1);
    emb_test_step(*w, repeat(0x40));
    for (int i = 0; i < 3; ++i) emb_test_step(*w, press(0x200));
    emb_test_build(*w);
    ASSERT_NE(w->emblem, nullptr);
    const uint32_t base_word = emb_test_memory(0), main_word = emb_test_memory(1);
    EXPECT_EQ(main_word & 0xFFFF, uint32_t(w->layers[1].part));
    EXPECT_EQ((main_word >> 16) & 0xFF, 3u);
    // With the debug display on, a new screen starts from the kept emblem.
    emb_test_step(*w, press(0x800));
    ASSERT_TRUE(emb_test_debug_display());
    emb_test_build(*w);
    EmblemInst* old = w->emblem;
    emblem_release(&old);
    EmblemTestWork* again = new EmblemTestWork;
    emb_test_setup(*again);
    EXPECT_EQ(again->layers[0].part, uint16_t(base_word & 0xFFFF));
    EXPECT_EQ(again->layers[1].part, uint16_t(main_word & 0xFFFF));
    EXPECT_EQ(again->layers[1].colour, 3);
    emb_test_step(*again, press(0x800));  // debug display off again for other tests
    delete again;
    delete w;
}

// Each layer's part reads by its definition's display name, the emblem file's text for it (as
// the player's screens name emblems), never by the sprite name its layer is drawn from; with
// no names loaded it reads nothing.
TEST(EmblemTest, LayersNameTheirPartsByTheDefinitionsNames) {
    struct Case {
        bool names;
        int layer;
        const char* want;
    } cases[] = {{true, 0, "ベース001"}, {true, 1, "エンブレム001"}, {false, 0, ""}, {false, 1, ""}};
    char tmpl[] = "/tmp/qvd-embnames-XXXXXX";
    const std::string root = mkdtemp(tmpl);
    fs_init(root.c_str(), root.c_str());
    std::filesystem::create_directories(root + "/opt/rom");
    const std::vector<uint8_t> image = strtbl_write({{"title"}});  // the game's tables, under the emblems'
    std::ofstream(root + "/opt/rom/string.bin", std::ios::binary).write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.layer) + (c.names ? " named" : " unnamed"));
        ASSERT_TRUE(strtbl_load_at_startup());
        const std::vector<uint8_t> file = emblem_write({}, {}, strtbl_write_block(emblem_demo_names()));
        if (c.names) {
            ASSERT_TRUE(emblem_load_from(file.data(), file.size()));
        }
        EmblemTestWork* w = new EmblemTestWork;
        emb_test_setup(*w);
        w->layer = c.layer;
        w->layers[c.layer].index = -1;
        emb_test_step(*w, repeat(0x40));  // right: the layer's first part
        EXPECT_EQ(w->layers[c.layer].index, 0);
        EXPECT_STREQ(w->layers[c.layer].name, c.want);
        EXPECT_EQ(std::string(w->layers[c.layer].name).find("EMBLEM_"), std::string::npos);
        delete w;
        emblem_unload_file();
        strtbl_free();
    }
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

TEST(EmblemTest, TransformRotationWrapsAndBackgroundCycles) {
    EmblemTestWork* w = new EmblemTestWork;
    emb_test_setup(*w);
    const float saved[4] = {game_display.clear_color[0], game_display.clear_color[1], game_display.clear_color[2],
                            game_display.clear_color[3]};
    emb_test_step(*w, repeat(1u << 24, 0x8000));  // R1 + right stick down: one degree back from 0
    EXPECT_NEAR(w->rot, 6.2831853f - 0.017453292f, 1e-5f);
    emb_test_step(*w, press(0x20000, 0x8000));  // R1 + THUMB_R: rotation 0
    EXPECT_EQ(w->rot, 0.f);
    emb_test_step(*w, repeat(1u << 25));  // right stick up alone: both scales
    EXPECT_FLOAT_EQ(w->scale[0], 1.01f);
    EXPECT_FLOAT_EQ(w->scale[1], 1.01f);
    emb_test_step(*w, repeat(1u << 26, 0x4000));  // L1: translation
    EXPECT_FLOAT_EQ(w->centre[0], 110.f);
    emb_test_step(*w, press(0x10000));  // THUMB_L alone: everything back
    EXPECT_FLOAT_EQ(w->scale[0], 1.f);
    for (int i = 0; i < 3; ++i) emb_test_step(*w, press(0x8));  // SELECT: grey, white, black, red
    EXPECT_FLOAT_EQ(game_display.clear_color[0], 1.f);
    EXPECT_FLOAT_EQ(game_display.clear_color[1], 0.f);
    for (int i = 0; i < 4; ++i) emb_test_step(*w, press(0x8));
    EXPECT_EQ(w->bg, 0);  // wrapped after the seventh
    for (int i = 0; i < 3; ++i) emb_test_step(*w, press(0x1));
    EXPECT_EQ(w->page, 0);
    std::copy(saved, saved + 4, game_display.clear_color);
    delete w;
}
