// The record window's cells: region names and offsets by kind, the plate's texts and figures,
// and the list's text layer with its empty places.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "arms/armsparam.h"
#include "customize/cstm_table.h"
#include "fake_player_services.h"
#include "player/player_services.h"
#include "score/score.h"
#include "score/score_record.h"
#include "screens/gameseq/gsrw.h"
#include "screens/gameseq/gsrw_cells.h"

namespace {

TEST(GsrwCells, RegionNamesByKindAndPlace) {
    struct Case {
        int kind, team, place;
        const char* plate;  // "" no region (offsets)
        const char* list;
        const char* ikioi;
    } cases[] = {
        {0, 0, 3, "", "", ""},
        {2, 1, 0, "t_enemy_r1", "t_list_r1", "t_ikioi_r1"},
        {2, 1, 9, "t_enemy_r9", "t_list_r10", "t_ikioi_r10"},  // the tenth list row
        {2, 1, 15, "t_enemy_r9", "t_list_r10", "t_ikioi_r10"},
        {3, 0, 4, "t_team_b5", "t_list_b5", ""},
        {3, 0, 7, "t_team_b5", "t_list_b5", ""},
        {3, 1, 2, "t_enemy_r3", "t_list_r3", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.team) + " " + std::to_string(c.place));
        char a[32] = "", b[32] = "", k[32] = "";
        EXPECT_EQ(gsrw_place_region(c.kind, c.team, c.place, a, sizeof a), *c.plate != 0);
        EXPECT_EQ(gsrw_list_region(c.kind, c.team, c.place, b, sizeof b), *c.list != 0);
        EXPECT_EQ(gsrw_ikioi_region(c.kind, c.team, c.place, k, sizeof k), *c.ikioi != 0);
        if (*c.plate) {
            EXPECT_STREQ(a, c.plate);
        }
        if (*c.list) {
            EXPECT_STREQ(b, c.list);
        }
        if (*c.ikioi) {
            EXPECT_STREQ(k, c.ikioi);
        }
    }
    float p[2];
    gsrw_list_pos(0, 1, 5, 0, p);
    EXPECT_FLOAT_EQ(p[1], 90.0f);
    gsrw_place_pos_of(1, 0, 3, 0, p);
    EXPECT_FLOAT_EQ(p[0], 130.0f);
    EXPECT_FLOAT_EQ(p[1], 100.0f);
    float r[4];
    gsrw_list_rect(1, 1, 2, r);
    EXPECT_FLOAT_EQ(r[0], 287.0f);
    EXPECT_FLOAT_EQ(r[1], 379.0f);
    EXPECT_FLOAT_EQ(r[2], 461.0f);
}

TEST(GsrwCells, TextsAndMarks) {
    char t[64];
    struct Np {
        int stored;
        const char* text;
    } nps[] = {{95, "＋0％"}, {100, "＋0％"}, {135, "＋35％"}};
    for (const Np& n : nps) {
        gsrw_npocc_text(n.stored, t, sizeof t);
        EXPECT_STREQ(t, n.text) << n.stored;
    }
    EXPECT_FALSE(gsrw_sub_score_marked(49));
    EXPECT_TRUE(gsrw_sub_score_marked(50));
    gsrw_friends_text(3, false, t, sizeof t);
    EXPECT_STREQ(t, "(登録人数：3/4)");
    gsrw_friends_text(12, true, t, sizeof t);
    EXPECT_STREQ(t, "(登録人数：10/10)");
    EXPECT_EQ(gsrw_ribbon_count(1500), 999);
    EXPECT_EQ(gsrw_name_colour(0), 0xff00deffu);
    EXPECT_EQ(gsrw_empty_colour(1), 0xbbbb1616u);
}

class GsrwText : public ::testing::Test {
protected:
    FakePlayerServices players;
    void SetUp() override {
        for (int i = 0; i < 24; ++i) {
            PlayerWork& p = players.records[size_t(i)];
            p.id = i;
            p.team = i < 12 ? 0 : 1;
            p.rank = i;
        }
        players.set_local_player(0);
        install_player_services(&players);
    }
    void TearDown() override { install_player_services(nullptr); }
};

TEST_F(GsrwText, FiguresAndTheListWithEmptyPlaces) {
    players.records[3].entry.ribbon[0] = 600;
    players.records[3].entry.ribbon[1] = 600;
    GsrwFigures f;
    ASSERT_TRUE(gsrw_figures(3, &f));
    EXPECT_EQ(f.cls, 3);
    EXPECT_EQ(f.ribbons, 999);
    EXPECT_FALSE(gsrw_figures(24, &f));

    auto w = std::make_unique<GsrwWork>();
    w->kind = 0;
    w->places = 8;  // four per team
    w->teams[0].count = 3;
    w->teams[1].count = 1;
    for (int i = 0; i < 3; ++i) w->teams[0].ids[i] = int8_t(i);
    w->teams[1].ids[0] = 12;
    std::snprintf(w->rows[12].name, sizeof w->rows[12].name, "%s", "【CPU】Bot");
    GsrwTextLine lines[64];
    const int n = gsrw_text_lines(w.get(), lines, 64);
    int empty = 0, named = 0;
    for (int i = 0; i < n; ++i) {
        if (std::string(lines[i].text) == "NO-ENTRY") {
            ++empty;
            EXPECT_FLOAT_EQ(lines[i].x, 291.0f + 40.0f);
        }
        if (std::string(lines[i].text) == "【CPU】Bot") {
            ++named;
            EXPECT_FLOAT_EQ(lines[i].y, 343.0f);
        }
    }
    EXPECT_EQ(empty, 1 + 3) << "one empty place of the own team, three of the other";
    EXPECT_EQ(named, 1);
    w->kind = 2;
    EXPECT_EQ(gsrw_text_lines(w.get(), lines, 64), 0) << "scramble kinds have no text layer";
    // A bad count or id from the battle result never reads past the lists.
    w->kind = 1;
    w->teams[0].count = 99;
    w->teams[0].ids[1] = 77;
    const int m = gsrw_text_lines(w.get(), lines, 64);
    EXPECT_GT(m, 0);
}

// The weapon names of a plate: the assembly's arms items of the robot type, "-" for anything
// that is not an arms item, the empty arms, an unknown item or a slot past our four.
TEST_F(GsrwText, WeaponNamesOfTheAssembly) {
    ASSERT_TRUE(cstm_table_install(cstm_table_demo()));
    uint16_t arms_item = 0, other_item = 0;
    for (uint32_t id = 1; id <= CSTM_ID_MAX && (!arms_item || !other_item); ++id) {
        const CustomItem* it = cstm_get_item(id);
        if (!it) continue;
        if ((it->kind_word & CSTM_KIND_ARMS) && it->kind_value != 1011 && it->kind_value != 0 && !arms_item) arms_item = uint16_t(id);
        if (!(it->kind_word & CSTM_KIND_ARMS) && !other_item) other_item = uint16_t(id);
    }
    ASSERT_NE(arms_item, 0);
    PlayerWork& p = players.records[4];
    p.entry.arms[0][0] = arms_item;
    p.entry.arms[0][1] = other_item;
    p.entry.arms[0][2] = 0;
    const std::string armed = get_arms_name(int(cstm_get_item(arms_item)->kind_value));
    struct Case {
        int player, slot;
        std::string want;
    } cases[] = {
        {4, 0, armed.empty() ? "-" : armed}, {4, 1, "-"}, {4, 2, "-"}, {4, 4, "-"}, {30, 0, "-"},
    };
    for (const Case& c : cases) {
        char name[128];
        gsrw_weapon_name(c.player, c.slot, name, sizeof name);
        EXPECT_EQ(std::string(name), c.want) << c.player << " " << c.slot;
    }
    cstm_table_release();
}

}  // namespace
