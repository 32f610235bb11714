// The record window's cells: region names and offsets by kind, the plate's texts and figures,
// and the list's text layer with its empty places.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "arms/armsparam.h"
#include "base/task.h"
#include "core/battlesetup.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "score/score_rank.h"
#include "score/score_tables.h"
#include "ui2d/touch.h"
#include "customize/cstm_table.h"
#include "enemy/boss/ene_boss.h"
#include "support/test_players.h"
#include "player/player.h"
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
    TestPlayers players;
    void SetUp() override {
        for (int i = 0; i < 24; ++i) {
            PlayerWork& p = players.records[size_t(i)];
            p.id = i;
            p.team = i < 12 ? 0 : 1;
            p.rank = i;
        }
        set_local_player(0);
    }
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
    // This cabinet's player in the second list: that list is drawn on top, in the own rows.
    w->own_list = 1;
    named = 0;
    const int n1 = gsrw_text_lines(w.get(), lines, 64);
    for (int i = 0; i < n1; ++i)
        if (std::string(lines[i].text) == "【CPU】Bot") {
            ++named;
            EXPECT_FLOAT_EQ(lines[i].y, 93.0f);
        }
    EXPECT_EQ(named, 1);
    w->own_list = 0;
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

// The tag and button regions of a row: named by team and place from place 1; the scramble kinds
// and the co-operative kind's other team have none.
TEST(GsrwCells, TagAndButtonRegionsByKindTeamAndPlace) {
    struct Case {
        int kind, team, place;
        const char* tag;  // "" none
        const char* button;
        const char* button2;
    } cases[] = {
        {0, 0, 0, "t_m_tag_b", "t_m_btn01", "t_m_b01"},
        {0, 1, 10, "t_m_tag_r", "t_m_btn11", "t_m_r11"},
        {1, 1, 3, "", "t_m_btn4", "t_m_r04"},
        {0, 0, 40, "t_m_tag_b", "t_m_btn12", "t_m_b12"},
        {2, 0, 1, "", "", ""},
        {3, 1, 1, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.team) + " " + std::to_string(c.place));
        char a[32] = "", b[32] = "", d[32] = "";
        EXPECT_EQ(gsrw_tag_region(c.kind, c.team, a, sizeof a), *c.tag != 0);
        EXPECT_EQ(gsrw_button_region(c.kind, c.team, c.place, b, sizeof b), *c.button != 0);
        EXPECT_EQ(gsrw_button2_region(c.kind, c.team, c.place, d, sizeof d), *c.button2 != 0);
        if (*c.tag) {
            EXPECT_STREQ(a, c.tag);
        }
        if (*c.button) {
            EXPECT_STREQ(b, c.button);
        }
        if (*c.button2) {
            EXPECT_STREQ(d, c.button2);
        }
    }
    float o[2];
    gsrw_tag_offset(1, 5, o);
    EXPECT_FLOAT_EQ(o[0], -130.0f);
    EXPECT_FLOAT_EQ(o[1], 184.0f);
    EXPECT_EQ(gsrw_list_place_sprite(1, 0) - gsrw_list_place_sprite(0, 0), 12u);
    EXPECT_EQ(gsrw_list_place_sprite(0, 30), gsrw_list_place_sprite(0, 11));
}

// Medals, ace mark and NP of a plate come from the scoring's records and the player record;
// ids outside 0..23 read nothing.
TEST_F(GsrwText, MedalsAceAndNpOfThePlayerRecords) {
    for (int i = 0; i < 24; ++i)
        if (ScoreRecord* r = score_record(i)) r->team_place_bits = 0, r->aether = 0, r->aether_rate = 100;
    ScoreRecord* r = score_record(5);
    ASSERT_NE(r, nullptr);
    r->team_place_bits = 0xC5;  // bits 6 and 7 are no medal kinds
    r->aether = 1500;
    r->aether_rate = 95;
    players.records[5].ace_level = 2;
    players.records[6].ace_level = 0;
    EXPECT_EQ(gsrw_medal_kinds(5), 0x05);
    EXPECT_EQ(gsrw_medal_kinds(30), 0);
    EXPECT_TRUE(gsrw_holds_ace(5));
    EXPECT_FALSE(gsrw_holds_ace(6));
    EXPECT_FALSE(gsrw_holds_ace(-1));
    EXPECT_EQ(gsrw_np(5), 999);
    char t[32];
    gsrw_npocc_text(gsrw_np_rate(5), t, sizeof t);
    EXPECT_STREQ(t, "＋0％");
    r->aether_rate = 250;
    gsrw_npocc_text(gsrw_np_rate(5), t, sizeof t);
    EXPECT_STREQ(t, "＋150％");
    EXPECT_EQ(gsrw_np_rate(40), 100);
    r->team_place_bits = 0;
    r->aether = 0;
    r->aether_rate = 100;
}

// The co-operative kind's status of this cabinet's player: the kill counts held by the window's
// clamp triples, the team NP of the own team only, the texts in their formats.
TEST_F(GsrwText, SelfStatusHeldByTheClampTriples) {
    for (int i = 0; i < 24; ++i)
        if (ScoreRecord* q = score_record(i)) q->aether = 0;
    ScoreRecord* r = score_record(0);
    ASSERT_NE(r, nullptr);
    const ScoreRecord saved = *r;
    r->aether = 40;
    score_record(1)->aether = 25;   // own team
    score_record(13)->aether = 500; // the other team
    r->linked_ready_kills = 1500;
    r->special_unit_kills = 3;
    r->linked_kills = 1500 + 3 + 7;
    r->drone_kills = 12000;
    players.records[0].kill_acquire_rate = 120;
    const int32_t clamps[3][3] = {{1, -9, 99}, {1, -99, 999}, {1, -999, 9999}};
    const GsrwSelfStatus s = gsrw_self_status(clamps);
    EXPECT_EQ(s.np, 40);
    EXPECT_EQ(s.np_team, 65);
    EXPECT_EQ(s.kill_rate, 120);
    EXPECT_EQ(s.kills[0], 999);
    EXPECT_EQ(s.kills[1], 3);
    EXPECT_EQ(s.kills[2], 7);
    EXPECT_EQ(s.kills[3], 9999);
    const int32_t off[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    EXPECT_EQ(gsrw_self_status(off).kills[0], 1500) << "a disabled triple holds nothing";
    char texts[GSRW_SELF_TEXTS][16];
    GsrwSelfStatus shown = s;
    shown.np_max = 300;
    gsrw_self_texts(shown, texts);
    EXPECT_STREQ(texts[GSRW_SELF_NP], " 40");
    EXPECT_STREQ(texts[GSRW_SELF_NPMAX], "300");
    EXPECT_STREQ(texts[GSRW_SELF_NPTEAM], "0065");
    EXPECT_STREQ(texts[GSRW_SELF_RATE], ":120");
    EXPECT_STREQ(texts[GSRW_SELF_KILL1 + 3], "9999");
    shown.np = 1234;
    gsrw_self_texts(shown, texts);
    EXPECT_STREQ(texts[GSRW_SELF_NP], "1234");
    EXPECT_EQ(gsrw_np_rank_sprite(15), gsrw_np_rank_sprite(9));
    *r = saved;
    score_record(1)->aether = score_record(13)->aether = 0;
}

// The weapon scores are bytes 8..12 of the boss module's self record (the core-damage count
// third, the down count fifth), held by the weapon-score triple.
TEST_F(GsrwText, WeaponScoresFromTheSelfRecord) {
    const int32_t clamps[3][3] = {{1, -9, 99}, {1, -99, 999}, {1, -999, 9999}};
    struct Case {
        int downs;
        int32_t want[5];
    };
    const Case cases[] = {{0, {0, 0, 0, 0, 0}}, {3, {0, 0, 0, 0, 3}}, {250, {0, 0, 0, 0, 99}}};
    for (const Case& c : cases) {
        ene_boss_counts_reset(c.downs);
        const GsrwSelfStatus s = gsrw_self_status(clamps);
        for (int k = 0; k < 5; ++k) EXPECT_EQ(s.weapons[k], c.want[k]) << "score " << k + 1 << " downs " << c.downs;
    }
    ene_boss_count_down();
    const int32_t off[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    EXPECT_EQ(gsrw_self_status(off).weapons[4], 251) << "a disabled triple holds nothing";
    char texts[GSRW_SELF_TEXTS][16];
    gsrw_self_texts(gsrw_self_status(clamps), texts);
    EXPECT_STREQ(texts[GSRW_SELF_WEP1 + 2], "0");
    EXPECT_STREQ(texts[GSRW_SELF_WEP1 + 4], "99");
    ene_boss_counts_reset(0);
}

// The medal plates of the results window: per team and medal kind the first listed holder,
// in results mode of a normal battle only.
class GsrwMedals : public GsrwText {
protected:
    static RankTable& rank_table() { return const_cast<RankTable&>(score_rank_table()); }
    void SetUp() override {
        GsrwText::SetUp();
        task_system_init();
        touch_region_task_open();
        game_flow_reset();
        game_flow().play_type = 1;
        battle_setup().rule.battle_kind = 0;
        battle_setup().rule.max_player = 24;
        // The score module's ranking of this frame (no score task runs here): both teams full.
        RankTable& t = rank_table();
        t = RankTable();
        for (int team = 0; team < 2; ++team) {
            t.lists[team].count = 12;
            for (int i = 0; i < 12; ++i) t.lists[team].entries[i].player = int8_t(team * 12 + i);
        }
        for (int i = 0; i < 24; ++i)
            if (ScoreRecord* r = score_record(i)) r->team_place_bits = 0;
        score_record(2)->team_place_bits = 0x01;
        score_record(4)->team_place_bits = 0x03;  // kind 0 already held by player 2
        score_record(15)->team_place_bits = 0x20;
    }
    void TearDown() override {
        close_all_tasks();
        run_tasks();
        for (int i = 0; i < 24; ++i)
            if (ScoreRecord* r = score_record(i)) r->team_place_bits = 0;
        rank_table() = RankTable();
        game_flow_reset();
        GsrwText::TearDown();
    }
};

TEST_F(GsrwMedals, FirstHolderPerTeamAndKindInResultsModeOnly) {
    ASSERT_NE(gsrw_open(0), nullptr);
    GsrwWork* w = gsrw_work();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->medals_placed[0], 2) << "kinds 0 (player 2) and 1 (player 4)";
    EXPECT_EQ(w->medals_placed[1], 1);
    EXPECT_EQ(w->medals[0][0].flags, 3u);
    EXPECT_EQ(w->medals[0][1].flags, 3u);
    EXPECT_EQ(w->medals[0][2].flags, 0u);
    EXPECT_EQ(w->medals[1][5].flags, 3u);
    close_all_tasks();
    run_tasks();
    ASSERT_NE(gsrw_open(1), nullptr);
    EXPECT_EQ(gsrw_work()->medals_placed[0] + gsrw_work()->medals_placed[1], 0) << "no medals in battle";
}

}  // namespace

namespace {

// The frame slots by kind and mode: the banners only after the battle with a known result and
// the play going on, the other team's banner not in co-operative battles, the MVP plate in
// normal battles when a listed player holds a mark, the friends guide with a card.
TEST(GsrwFrame, SlotsByKindAndMode) {
    struct Case {
        const char* name;
        int kind;
        bool in_battle, normal;
        int own, winner;
        bool crushing, ending, mvp, card;
        const char* want[11];
    } cases[] = {
        {"in battle", 0, true, true, 0, 255, false, false, true, true,
         {"clan_ef_blue", "base", "table", "index_friend", "player_cnsl_rank", "player_cnsl_rank_avator", "", "",
          "y_team_vova", "", ""}},
        {"results, won decisively", 0, false, true, 1, 1, true, false, true, true,
         {"clan_ef_blue", "", "table", "index_regist", "player_cnsl_rank", "player_cnsl_rank_avator", "mvp",
          "info_guide", "y_team_ziv", "b_rslt_win_s", "r_rslt_lose_s"}},
        {"results, lost, no card, no marks", 0, false, true, 0, 1, false, false, false, false,
         {"clan_ef_blue", "", "table", "index_regist", "player_cnsl_rank", "player_cnsl_rank_avator", "", "",
          "y_team_vova", "b_rslt_lose", "r_rslt_win"}},
        {"results, the play ends", 0, false, true, 0, 0, false, true, false, true,
         {"clan_ef_blue", "", "table", "index_regist", "player_cnsl_rank", "player_cnsl_rank_avator", "",
          "info_guide", "y_team_vova", "", ""}},
        {"co-operative", 1, false, false, 0, 0, false, false, true, true,
         {"clan_ef_blue", "", "table", "index_regist", "player_cnsl_rank_union", "player_cnsl_rank_union_avator", "",
          "info_guide", "", "b_rslt_win", ""}},
        {"scramble", 2, false, false, 0, 0, false, false, true, false,
         {"clan_ef_red", "", "table", "index_regist", "player_cnsl_rank_scramble", "player_cnsl_rank_scramble_avator",
          "", "", "", "", ""}},
        {"team scramble, no own team", 3, false, false, -1, 0, false, false, false, false,
         {"clan_ef_blue", "", "table", "index_regist", "player_cnsl_rank_tsc", "avator_tsc", "", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GsrwFrameChoice f =
            gsrw_frame_choice(c.kind, c.in_battle, c.normal, c.own, c.winner, c.crushing, c.ending, c.mvp, c.card);
        for (int i = 0; i < 11; ++i) EXPECT_STREQ(f.comps[i], c.want[i]) << i;
        EXPECT_STREQ(f.comps[11], "");
    }
    EXPECT_STREQ(gsrw_table_button(2, false), "btn_snipe");
    EXPECT_STREQ(gsrw_table_button(3, true), "btn_sup_on");
    EXPECT_EQ(gsrw_table_button(4, false), nullptr);
}

}  // namespace
