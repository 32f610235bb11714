// The stage layout file: a written demo read back, refused files, stage lookups and the
// per-mode index helpers.
#include <gtest/gtest.h>

#include "base/bytes.h"
#include "ui2d/layout_file.h"

using namespace bytes;

// Follows one file through its life: written, set, queried and freed. The stages asked for cover a
// filled list, an empty one, a stage number out of range and an offset that names no list.
TEST(LayoutFile, ReadsListsAndPointsOfTheWrittenStages) {
    const auto file = layout_write(layout_demo_stages());
    ASSERT_TRUE(layout_file_set(file.data(), file.size()));
    EXPECT_EQ(layout_stage_count(), LAYOUT_STAGES);
    const LayoutPoints p = layout_control_points(0);
    ASSERT_EQ(p.count, 2u);
    EXPECT_EQ(get_f32le(p.records + LAYOUT_POINT_SIZE), 200.f);
    const LayoutList objects = layout_stage_list(0, 0x08);
    ASSERT_EQ(objects.count, 3u);  // the zero-x end entry is not counted
    EXPECT_EQ(objects.entry_size, 44u);
    // The third entry starts 88 bytes in, so this also proves the entry size used as the stride.
    EXPECT_EQ(get_f32le(objects.entries + 44 * 2), 150.f);
    EXPECT_EQ(layout_stage_list(0, 0x0c).count, 3u);
    EXPECT_EQ(layout_stage_list(5, 0x0c).count, 0u);
    EXPECT_TRUE(layout_stage_has_list(5, 0x14));
    EXPECT_EQ(layout_stage_list(300, 0x08).count, 3u);  // outside 0..236: stage 0
    EXPECT_EQ(layout_stage_list(0, 0x10).count, 0u);     // not a list offset
    layout_file_free();
    // After the free, lookups give empty results, so callers need no check of their own.
    EXPECT_EQ(layout_control_points(0).count, 0u);
}

TEST(LayoutFile, ShortFilesAreUsedAndBadOnesRefused) {
    auto stages = layout_demo_stages();
    // One stage fewer than the full 237: the file is accepted, but the mismatch is reported on
    // stderr.
    stages.resize(236);
    testing::internal::CaptureStderr();
    const auto short_file = layout_write(stages);
    EXPECT_TRUE(layout_file_set(short_file.data(), short_file.size()));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("layout stage count error! (236,237)"), std::string::npos);
    // Stage 236 is within the valid range, so it doesn't fall back to stage 0 as 300 does above.
    EXPECT_EQ(layout_stage_list(236, 0x08).count, 0u);  // a stage the file does not hold is empty
    EXPECT_EQ(layout_stage_list(0, 0x08).count, 3u);

    const auto good = layout_write(layout_demo_stages());
    // The offsets are read from the good file's header, so the cases hit the right words even if
    // the writer's layout moves. The word at 8 leads to table B, whose word at 0x08 gives the
    // start of stage 0's first list.
    const uint32_t b = get_u32le(good.data() + 8);
    const uint32_t a = get_u32le(good.data() + 4);
    const uint32_t list = get_u32le(good.data() + b + 0x08);
    // Each case overwrites one word or cuts the file. The cut case keeps three whole 44-byte
    // entries and 10 bytes of the fourth, 142 bytes from the list's start, so the end entry is
    // incomplete.
    struct Case {
        const char* what;
        size_t at;  // SIZE_MAX: truncate to value
        uint32_t value;
    } cases[] = {
        {"negative stage count", 0, 0xFFFFFFFF},
        {"table A outside", 4, uint32_t(good.size() - 4)},
        {"table B outside", 8, uint32_t(good.size())},
        {"control points past the end", a + 4, uint32_t(good.size() - 50)},
        {"control point count too large", a, 0x10000000},
        {"a list without its end entry", SIZE_MAX, list + 44 * 3 + 10},
        {"a list starting past the end", b + 0x24, uint32_t(good.size() + 4)},
        {"sub-positions outside", get_u32le(good.data() + a + 4) + 0x20, uint32_t(good.size())},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that a refusal has just one cause.
        std::vector<uint8_t> bad = good;
        if (c.at == SIZE_MAX) {
            bad.resize(c.value);
        } else {
            put_u32le(bad.data() + c.at, c.value);
        }
        // The one case that changes two words: besides the offset at 0x20 of the first control
        // point record, the word before it becomes 1.
        if (std::string(c.what) == "sub-positions outside") put_u32le(bad.data() + get_u32le(good.data() + a + 4) + 0x1c, 1);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(layout_file_set(bad.data(), bad.size())) << c.what;
        testing::internal::GetCapturedStderr();
        // The 236-stage file is still set when the first case runs, so a count of zero shows that
        // a refusal also drops the file held before.
        EXPECT_EQ(layout_stage_count(), 0) << c.what;
    }
}

TEST(LayoutFile, ModeIndexHelpers) {
    LayoutMode normal, special, mode2, mode5;
    special.play_type = 7;
    special.enemy_mode = 3;
    special.enemy_variant = 1;
    mode2.player_mode = 2;
    mode2.all_points_owner = 1;
    mode5.player_mode = 5;
    // The calls run while the array is built; the loop only compares. A failure prints the index,
    // counted along the rows: 2 is the normal mode with stage 75.
    struct Case {
        int got, want;
    } cases[] = {
        {mode_kind_index(normal, 0, 2), 17},  {mode_kind_index(normal, 1, 5), 29},
        {mode_kind_index(normal, 0, 75), 0},  {mode_kind_index(special, 1, 75), 63},
        {mode_kind_index(special, 0, 7), 1},  {mode_kind_index(mode5, 0, 234), 190},
        {mode_team_index(normal, 1), 25},     {mode_team_index(special, 0), 56},
        {mode_team_index(mode5, 1), 118},     {mode_marker_index(normal, 4, 0), 14},
        {mode_marker_index(mode2, 1, 1), 46}, {mode_marker_index(mode2, 4, 0), 13},
        {mode_marker_index(special, 1, 0), 117}, {mode_marker_index(special, 3, 0), 81},
        {mode_marker_index(mode5, 1, 0), 120},   {mode_marker_index(mode5, 3, 0), 119},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) EXPECT_EQ(cases[i].got, cases[i].want) << i;
    EXPECT_FALSE(stage_in_special_set(204));
    EXPECT_FALSE(stage_in_special_set(209));
    EXPECT_TRUE(stage_in_special_set(226));
    EXPECT_TRUE(stage_in_special_set(205));
}
