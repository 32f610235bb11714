// The demo art of the lobby and the game setting as the screens look it up: every
// composition they set up is there, and the touch regions lie where the scripts touch.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <utility>

#include "battle/gs_setting_art.h"
#include "support/gl_env_2d.h"
#include "ui2d/aet.h"
#include "ui2d/aet_obj.h"
#include "ui2d/aet_write.h"
#include "render/spr_names.h"

namespace {

// Each test starts with the layout bank built in memory, written out under the bank's own file
// name and loaded back as bank 21. The lookups therefore go through the written form of the
// layout, not the structure it was built from.
class GsSettingArt : public testing::Test {
protected:
    void SetUp() override {
        ui2d_use_root();
        aet_banks_reset();
        // The write has to come before aet_load_bank(21), which needs the file in place.
        ui2d_write_rom(std::string("rom/2d/") + kAetBankNames[21], aet_write(gset_art_layout_bank()));
        ASSERT_TRUE(aet_load_bank(21));
    }
    void TearDown() override { aet_banks_reset(); }
};

TEST_F(GsSettingArt, HoldsWhatTheScreensSetUp) {
    const std::pair<int, const char*> comps[] = {
        {1, "waku"},        {1, "hedda_base"},     {1, "title_base"},     {1, "title_text"},      {1, "ope01_loop"},
        {1, "ope01_touch"}, {1, "ope01_talk"},     {1, "hukidasi"},       {1, "hukidasi_g"},      {1, "time_base"},
        {1, "btn_start"},   {1, "btn_black_start"}, {1, "trial_end"},     {3, "base"},            {3, "base10"},
        {3, "green"},       {3, "orange"},         {3, "orange_noentry"}, {3, "team_friend"},     {4, "info_base"},
        {4, "btn_vova"},    {4, "btn_ziv"},        {4, "btn_vova_black"}, {4, "btn_ziv_black"},   {4, "btn_reset"},
        {4, "btn_reset_black"}, {4, "btn_kakutei"}, {4, "btn_kakutei_black"}, {4, "trial_vova"}, {4, "trial_ziv"},
        {4, "green_l"},     {4, "green_r"},        {4, "yellow"},         {4, "purple"},          {4, "no_entry_chara"},
        {4, "yellow_noentry"}, {4, "purple_noentry"}, {6, "base"},        {6, "base10"},          {6, "info_time"},
        {6, "info_entrynum"}, {6, "info_l_member_non"}, {6, "info_l_member_confi"}, {6, "green"}, {6, "e_color"},
        {6, "e_color_noentry"}};
    // EXPECT rather than ASSERT lets one run list every missing composition, each printed as bank,
    // scene and name, such as "21:4 btn_ziv".
    for (const auto& [scene, name] : comps)
        EXPECT_NE(aet_find_comp_layer(aet_make_id(21, scene), name), nullptr) << "21:" << scene << " " << name;
}

TEST_F(GsSettingArt, TouchRegionsLieWhereTheScriptsTouch) {
    const struct {
        int scene;
        const char* region;
        GsetArtRect rect;
    } cases[] = {{1, "t_02", GSET_ART_START},      {1, "t_op", GSET_ART_OPERATOR},       {4, "t_op", GSET_ART_OPERATOR},
                 {4, "t_btn_vova", GSET_ART_TEAM[0]}, {4, "t_btn_ziv", GSET_ART_TEAM[1]}, {4, "t_btn_reset", GSET_ART_RESET},
                 {4, "t_btn_kakutei", GSET_ART_DECIDE}};
    for (const auto& c : cases) {
        int32_t p[2] = {-1, -1};
        // A region that is not found ends the test here, so the starting -1 values are never
        // compared as a position.
        ASSERT_TRUE(aet_get_region(p, aet_make_id(21, c.scene), c.region, AET_OBJ_ANCHOR_CENTRE)) << c.region;
        // One pixel of slack allows for rounding between the region's centre and the rectangle's
        // touch point.
        EXPECT_NEAR(p[0], gset_art_touch_x(c.rect), 1) << c.region;
        EXPECT_NEAR(p[1], gset_art_touch_y(c.rect), 1) << c.region;
    }
    // Every member place its own spot on the sub-monitor; a team's places on its side.
    std::set<std::pair<int, int>> lobby, lobby10, teams;
    // One pass covers three layouts: twenty lobby places, the ten-place lobby for i up to 10, and
    // both teams' places in scene 4.
    for (int i = 1; i <= 20; ++i) {
        char name[32];
        int32_t p[2];
        std::snprintf(name, sizeof name, "t_position%02d", i);
        ASSERT_TRUE(aet_get_region(p, aet_make_id(21, 3), name, AET_OBJ_ANCHOR_CENTRE)) << name;
        lobby.insert({p[0], p[1]});
        if (i <= 10) {
            // The ten-place names differ from the others only in their digits: i = 7 gives
            // t_position007 here and t_position07 above.
            std::snprintf(name, sizeof name, "t_position%03d", i);
            ASSERT_TRUE(aet_get_region(p, aet_make_id(21, 3), name, AET_OBJ_ANCHOR_CENTRE)) << name;
            lobby10.insert({p[0], p[1]});
        }
        // The first ten go to one side and the rest to the other, each numbered from 1: i = 10
        // gives t_position_vova10, i = 11 gives t_position_ziv01.
        std::snprintf(name, sizeof name, i <= 10 ? "t_position_vova%02d" : "t_position_ziv%02d", (i - 1) % 10 + 1);
        ASSERT_TRUE(aet_get_region(p, aet_make_id(21, 4), name, AET_OBJ_ANCHOR_CENTRE)) << name;
        // 512 is half the 1024 width. Comparing the two conditions checks both directions: vova
        // places must lie left of it, ziv places at or beyond it.
        EXPECT_EQ(p[0] < 512, i <= 10) << name;
        EXPECT_TRUE(p[0] >= 0 && p[0] < 1024 && p[1] >= 0 && p[1] < 600) << name;
        teams.insert({p[0], p[1]});
    }
    // A set drops duplicates, so two places sharing a centre would leave fewer entries than
    // places.
    EXPECT_EQ(lobby.size(), 20u);
    EXPECT_EQ(lobby10.size(), 10u);
    EXPECT_EQ(teams.size(), 20u);
}

}  // namespace
