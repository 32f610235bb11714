// The information board's pieces: stage rotation by phase, class lines, ranked windows,
// advertising pictures and the fade on the B button.
#include "hud/overlay_board.h"

#include <gtest/gtest.h>

#include <vector>

#include "widget_art.h"

namespace {

BoardRow row(bool alt, bool alternate) {
    BoardRow r{};
    r.slot[0] = {{10, 11, 255, 255}, 1, 0, 0};
    r.slot[1] = {{20, 255, 255, 255}, 0, 0, 0};
    r.has_alt = alt;
    r.alternate = alternate;
    r.position = -1;
    return r;
}
std::vector<int> picks(BoardRow r, int n) {
    std::vector<int> v;
    for (int i = 0; i < n; ++i) v.push_back(info_board_next_stage(r));
    return v;
}

TEST(Board, StageRotationByPhase) {
    EXPECT_EQ(picks(row(true, false), 5), (std::vector<int>{10, 11, 10, 11, 10}));  // phase 1: never B
    EXPECT_EQ(picks(row(true, true), 5), (std::vector<int>{10, 11, 20, 10, 11}));   // phase 2: A's stages, then B
    BoardRow one = row(false, false);
    one.slot[0].several = 0;
    EXPECT_EQ(picks(one, 2), (std::vector<int>{10, 255}));  // one stage: the text stays
}

TEST(Board, RankWindowsRunFromSevenToThirtyOne) {
    const int16_t w[3][2] = {{0x0A00, 0x0C00}, {0x0100, 0x021E}, {-1, -1}};
    EXPECT_EQ(info_board_rank_windows(w), "10:00〜12:00\n25:00〜26:30\n");
    EXPECT_EQ(info_board_rank_names(w), "1st\n2nd\n");
}

TEST(Board, ClassLines) {
    const std::string open = info_board_class_text({"A1", 2}, nullptr);
    EXPECT_EQ(open.rfind("クラス", 0), 0u);
    EXPECT_NE(open.find("0xffff7e00"), std::string::npos);
    EXPECT_NE(open.find("以上"), std::string::npos);
    const BoardClass b{"B5", 9};  // colour out of range counts as 0
    const std::string range = info_board_class_text({nullptr, 0}, &b);
    EXPECT_NE(range.find("-"), std::string::npos);
    EXPECT_NE(range.find("〜"), std::string::npos);
    EXPECT_NE(range.find("0xff00ca00"), std::string::npos);
    EXPECT_EQ(info_board_class_colour(46, 3), 0xFFFFFFFFu);
}

TEST(Board, AdvertisingPictures) {
    const int two[2] = {100, 50};
    EXPECT_EQ(info_board_ad_class(two, 2), 2);
    EXPECT_STREQ(info_board_ad_comp(2), "free_info_M");
    int nodes[3];
    info_board_ad_nodes(2, nodes);
    EXPECT_EQ(nodes[0], 0);
    EXPECT_EQ(nodes[1], 2);  // the second of two pictures: the top node, the centre stays empty
    const int small[1] = {138};
    EXPECT_EQ(info_board_ad_class(small, 1), 1);
    EXPECT_EQ(info_board_ad_class(nullptr, 0), 0);
    EXPECT_EQ(info_board_ad_comp(0), nullptr);
}

TEST(Board, FadeOnTheBButton) {
    BoardFade f;
    const float dt = 1.0f / 60;
    for (int i = 0; i < 50; ++i) info_board_fade_step(f, true, dt);
    info_board_fade_step(f, false, dt);
    EXPECT_EQ(f.opacity, 1.0f);  // under a second: nothing
    int frames = 0;
    for (; f.opacity > 0 && frames < 200; ++frames) info_board_fade_step(f, true, dt);
    EXPECT_LE(frames, 60 + 62);  // one second of holding, then gone within one second (frame rounding)
    EXPECT_EQ(f.state, 2);
    int back = 0;
    for (; f.opacity < 1 && back < 1000; ++back) info_board_fade_step(f, false, dt);
    EXPECT_NEAR(back / 60.0f, 3.0f + 1 / 0.3f, 0.1f);  // 3 s hidden, then about 3.3 s fading in
    EXPECT_EQ(f.state, 0);
}

TEST(Board, DemoAdvertiseBankHoldsTheBoardCompositions) {
    ui2d_use_root();
    aet_banks_reset();
    ui2d_write_rom("rom/2d/aet_advertise.bin", aet_write(overlay_art_advertise_bank()));
    ASSERT_TRUE(aet_load_bank(8));
    for (const char* name : {"map_info_now", "map_info_now2", "map_info_next", "map_info_next2", "eve_info",
                             "eve_info_rank", "eve_title", "eve_title_change", "union_title", "union_title_default",
                             "eve_plan", "eve_today_end_rank", "free_info_S", "free_info_M", "free_info_L",
                             "map_now_DM", "free_top_DM", "change_DM"})
        EXPECT_NE(aet_find_comp_layer(INFO_BOARD_LAYOUT, name), nullptr) << name;
    aet_banks_reset();
}

}  // namespace
