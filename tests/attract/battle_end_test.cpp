// The battle-end part without its layouts: who the win-authority panel shows (the score's
// ranking), which award holders the MVP list takes (the score records' team-best kinds), where the seed boxes sit and how they step, on a scene with a
// result item whose trigger pairs the test fires.
#include "attract/as_result.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "attract/as_file.h"
#include "attract/as_work.h"
#include "base/heap.h"
#include "base/task.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "hud/battle_hud.h"
#include "player/player.h"
#include "score/score.h"
#include "score/score_rank.h"
#include "score/score_seedbox.h"
#include "support/test_players.h"

namespace {

// The score's ranking of this frame (no score task runs here).
RankTable& rank_table() { return const_cast<RankTable&>(score_rank_table()); }
// A player's award bits as the score's battle end marks them.
void set_awards(int player, uint32_t bits) { score_record(player)->team_place_bits = uint8_t(bits); }
void clear_awards() {
    for (int p = 0; p < 24; ++p) set_awards(p, 0);
}
// The side's list of the ranking with `first` on top (-1: an empty list).
void rank_first(int side, int first) {
    RankList& l = rank_table().lists[side];
    l = RankList();
    if (first == -1) return;
    l.count = 2;
    l.entries[0].player = int8_t(first);
    l.entries[1].player = int8_t(first == 0 ? 1 : 0);
    l.entries[1].place = 1;
}

class BattleEnd : public ::testing::Test {
protected:
    TestPlayers players;
    AutoSceneWork w;
    AsResultBlock* b = nullptr;
    GameRuleRecord rule{};
    void SetUp() override {
        task_system_init();
        // Players 0..11 are team 0 (this cabinet's player is 2), 12..23 team 1.
        for (int i = 0; i < kPlayerCount; ++i) player_set_team(i, i / 12);
        set_local_player(2);
        clear_awards();
        rank_table() = RankTable();
        game_flow().play_type = 1;
        rule.flags = 0x4000;  // a rule with seed boxes
        game_flow().rule = &rule;
        score_seedbox_clear();
        battle_hud_work().flags &= ~HUD_BATTLE_OVER;
        w.scene = std::make_unique<AsScene>();
        w.scene->items.resize(3);
        w.scene->items[2].kind = AS_ITEM_TRIGGER;
        w.runs.resize(3);
        w.runs[2].kind = AS_ITEM_TRIGGER;
        w.runs[2].trigger = std::make_unique<AsTriggerRec>();
        w.scene_id = 26;
    }
    void TearDown() override {
        if (w.part_block) {
            as_result_exit(&w);
            mem_free(w.part_block);  // the scene player frees the block
        }
        w.part_block = nullptr;
        clear_awards();
        rank_table() = RankTable();
        score_seedbox_clear();
        battle_hud_work().flags &= ~HUD_BATTLE_OVER;
        game_flow().rule = nullptr;
        game_flow().play_type = 0;
    }
    void start() {
        as_result_init(&w);
        b = static_cast<AsResultBlock*>(w.part_block);
        ASSERT_NE(b, nullptr);
    }
    void frame(float step = 1.0f) {
        w.prev_frame = w.frame;
        w.frame += step;
        w.time = w.frame / 60.0f;
        as_result_exec(&w);
    }
    // The score's list: the boxes given, `count` in all (the score may hold more than the
    // row shows).
    static void boxes(std::initializer_list<ScoreSeedBox> list, int count) {
        std::vector<ScoreSeedBox> v(list);
        v.resize(size_t(std::max<int>(count, int(v.size()))));
        score_seedbox_set(v.data(), count);
    }
    // The battle over, won by `team`.
    static void won_by(int team) {
        battle_hud_work().winner_team = team;
        battle_hud_work().flags |= HUD_BATTLE_OVER;
    }
    void fire(int pair, float value = 0) {
        w.runs[2].trigger->slot_flags[pair] |= 1;
        w.runs[2].trigger->slot_frame[pair] = value;
    }
};

struct AwardCase {
    const char* name;
    int holders[6];  // player per award, -1 none
    int count;
    int expect_award[6], expect_player[6];
};
const AwardCase kAwards[] = {
    {"None", {-1, -1, -1, -1, -1, -1}, 0, {}, {}},
    {"OneTeamOnly", {13, -1, 3, 20, -1, -1}, 1, {2}, {3}},
    {"AllSix", {0, 1, 2, 3, 4, 5}, 6, {0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5}},
    {"OnePlayerSeveralAwards", {7, 7, -1, -1, -1, 7}, 3, {0, 1, 5}, {7, 7, 7}},
};

class BattleEndAwards : public BattleEnd, public ::testing::WithParamInterface<AwardCase> {};

TEST_P(BattleEndAwards, ListTakesTheFirstFriendOfEachAward) {
    const AwardCase& c = GetParam();
    for (int a = 0; a < 6; ++a)
        if (c.holders[a] >= 0) set_awards(c.holders[a], uint32_t(score_get_team_place_bits(c.holders[a])) | 1u << a);
    set_awards(15, 0x3F);  // an enemy holding every award is never listed
    start();
    frame();
    EXPECT_EQ(b->mvp.count, 0);  // nothing before "MVP_R1"
    fire(1, 300);
    frame();
    ASSERT_EQ(b->mvp.count, c.count);
    for (int k = 0; k < c.count; ++k) {
        EXPECT_EQ(b->mvp.entries[k].award, c.expect_award[k]);
        EXPECT_EQ(b->mvp.entries[k].player, c.expect_player[k]);
    }
    for (int k = c.count; k < MVP_ENTRIES; ++k) EXPECT_EQ(b->mvp.entries[k].player, -1);
    frame();
    EXPECT_EQ(b->mvp.step, 2);
}

INSTANTIATE_TEST_SUITE_P(Table, BattleEndAwards, ::testing::ValuesIn(kAwards),
                         [](const auto& info) { return std::string(info.param.name); });

struct WinnerCase {
    const char* name;
    int side;   // the ranking list given a first player (this cabinet's player is on side 0)
    int first;  // its first player, -1 an empty list
    int winner;
};
const WinnerCase kWinners[] = {{"OwnSideFirst", 0, 5, 5},  {"EmptyList", 0, -1, -1}, {"OtherSideOnly", 1, 14, -1},
                               {"OutOfRange", 0, 24, -1}, {"Negative", 0, -9, -1}};
class BattleEndWinner : public BattleEnd, public ::testing::WithParamInterface<WinnerCase> {};

TEST_P(BattleEndWinner, PanelShowsOnlyAPlayerInRange) {
    rank_first(GetParam().side, GetParam().first);
    start();
    EXPECT_EQ(b->winauth.active, 1);
    EXPECT_EQ(b->winauth.winner, GetParam().winner);
    frame();
    EXPECT_EQ(b->winauth.shown, 0);
    fire(0);
    frame();
    EXPECT_EQ(b->winauth.shown, 1);
    // The node callbacks of a winner out of range draw nothing and read no player.
    EXPECT_TRUE(winauth_node_draw(nullptr, uintptr_t(intptr_t(b->winauth.winner)) << 3 | 0));
    if (GetParam().winner < 0) {
        EXPECT_FALSE(winauth_node_draw(nullptr, uintptr_t(intptr_t(-1)) << 3 | 2));
    }
}
INSTANTIATE_TEST_SUITE_P(Table, BattleEndWinner, ::testing::ValuesIn(kWinners),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BattleEnd, WithoutAResultItemNothingStarts) {
    w.scene->items[2].kind = AS_ITEM_MODEL;
    set_awards(0, 1);
    start();
    fire(0);
    fire(1);
    frame();
    EXPECT_EQ(b->winauth.active, 0);
    EXPECT_EQ(b->winauth.shown, 0);
    EXPECT_EQ(b->mvp.count, 0);
}

TEST(SeedBoxRow, BoxesCentreOnTheRegion) {
    // Odd count: the middle box sits on the centre; even: shifted half a pixel before truncation.
    EXPECT_EQ(seedbox_x(1, 3, 40.0f, 100), 100);
    EXPECT_EQ(seedbox_x(0, 3, 40.0f, 100), 60);
    EXPECT_EQ(seedbox_x(0, 2, 41.0f, 100), 80);   // int(-20.5 + 0.5) = -20
    EXPECT_EQ(seedbox_x(1, 2, 41.0f, 100), 121);  // int(20.5 + 0.5) = 21
}

TEST_F(BattleEnd, TwelveSeedBoxesShowTen) {
    std::vector<ScoreSeedBox> list;
    for (int i = 0; i < 12; ++i) list.push_back(ScoreSeedBox{int8_t(i), int8_t(i), 0});
    score_seedbox_set(list.data(), 12);
    start();
    EXPECT_EQ(b->seeds.active, 1);
    EXPECT_EQ(b->seeds.count, SEEDBOX_MAX);
}

TEST_F(BattleEnd, LosingChangesGiveOneCuePerUpdate) {
    boxes({{1, 2, 1}, {1, 3, 1}, {4, 4, 0}}, 3);
    won_by(1);  // the other team won
    start();
    frame();
    EXPECT_EQ(b->seeds.boxes[0].state, 3);
    EXPECT_EQ(b->seeds.boxes[1].state, 3);
    EXPECT_EQ(b->seeds.boxes[2].state, 1);  // a box that does not change still plays on
    EXPECT_EQ(b->seeds.cues, 1);
}

TEST_F(BattleEnd, WinningChangesTakeTheNewKind) {
    boxes({{1, 2, 1}, {3, 3, 1}}, 2);
    won_by(0);
    start();
    frame();
    EXPECT_EQ(b->seeds.boxes[0].state, 1);
    frame();
    EXPECT_EQ(b->seeds.boxes[0].state, 2);
    EXPECT_EQ(b->seeds.boxes[1].state, 2);
    EXPECT_EQ(b->seeds.cues, 1);  // only box 0 changes kind
}

}  // namespace
