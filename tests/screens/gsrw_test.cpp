// The player record window: the checked battle result, the rows it lists, the per-row
// buttons for human players only, and received names shown literally and bounded.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/task.h"
#include "card/card_services.h"
#include "card/pdata.h"
#include "core/battlesetup.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "support/test_pilot.h"
#include "support/test_players.h"
#include "player/player.h"
#include "score/score_rank.h"
#include "screens/gameseq/gsrw.h"
#include "support/screen_probe.h"
#include "ui2d/touch.h"

namespace {

// The score module's ranking of this frame (no score task runs here).
RankTable& g_table = const_cast<RankTable&>(score_rank_table());

class RecordWindow : public ::testing::Test {
protected:
    TestPlayers players;
    void SetUp() override {
        task_system_init();
        touch_region_task_open();
        game_flow_reset();
        game_flow().play_type = 1;
        battle_setup().rule.battle_kind = 0;
        battle_setup().rule.max_player = 24;
        for (int i = 0; i < 24; ++i) {
            PlayerWork& p = players.records[size_t(i)];
            p.id = i;
            p.team = i < 12 ? 0 : 1;
            p.entry.card_id = 1000u + uint32_t(i);
            std::snprintf(p.name, sizeof p.name, "pilot%02d", i);
        }
        set_local_player(3);
        g_table = RankTable();
        fill(0, 0, 12);
        fill(1, 12, 12);
    }
    void TearDown() override {
        close_all_tasks();
        run_tasks();
        g_table = RankTable();
        game_flow_reset();
    }
    static void fill(int team, int first, int n) {
        RankList& l = g_table.lists[team];
        l.count = int16_t(n);
        for (int i = 0; i < n; ++i) l.entries[i].player = int8_t(first + i);
    }
    GsrwWork* open(uint8_t in_battle) {
        EXPECT_NE(gsrw_open(in_battle), nullptr);
        return gsrw_work();
    }
};

TEST_F(RecordWindow, PlacesByRuleAndKind) {
    EXPECT_EQ(gsrw_places(7, 0), 8);
    EXPECT_EQ(gsrw_places(7, 2), 7);
    EXPECT_EQ(gsrw_places(0, 0), 2);
    EXPECT_EQ(gsrw_places(99, 1), 24);
    battle_setup().rule.battle_kind = 5;
    EXPECT_EQ(gsrw_kind(), 2);
    battle_setup().rule.battle_kind = 6;
    EXPECT_EQ(gsrw_kind(), 3);
    game_flow().play_type = 7;
    EXPECT_EQ(gsrw_kind(), 1);
}

TEST_F(RecordWindow, TwentyFourPlayersListedByTeamWithThisCabinetsPlayerApart) {
    GsrwWork* w = open(0);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->teams[0].count, 12);
    EXPECT_EQ(w->teams[1].count, 12);
    for (int id = 0; id < 24; ++id) {
        SCOPED_TRACE(id);
        const GsrwRow& r = w->rows[id];
        EXPECT_EQ(r.state, 2);
        EXPECT_EQ(r.team, id == 3 ? 2 : id < 12 ? 0 : 1);
        EXPECT_EQ(r.place, id < 12 ? id : id - 12);
        // Results mode: a friend button for every human but this cabinet's own.
        EXPECT_EQ(r.has_friend_button, id != 3);
        EXPECT_EQ(r.has_chat_switch, 0);
    }
}

TEST_F(RecordWindow, BadIdsDuplicatesAndOverlongListsAreDropped) {
    RankList& a = g_table.lists[0];
    a.count = 20;  // more than a team holds
    const int8_t ids[20] = {0, -1, 24, 99, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    for (int i = 0; i < 20; ++i) a.entries[i].player = ids[i];
    g_table.lists[1].count = -5;  // a broken count lists nobody
    GsrwWork* w = open(0);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->teams[0].count, 12);
    EXPECT_EQ(w->teams[1].count, 0);
    for (int i = 0; i < w->teams[0].count; ++i) EXPECT_EQ(w->teams[0].ids[i], i) << i;
    EXPECT_EQ(w->rows[12].state, 1);

    // Scramble: every pilot fights for himself, so its list is the overall ranking's first ten
    // places (bad and repeated ids dropped there too) and its cards the first nine rivals.
    // This cabinet's player (3) keeps its own card and its row.
    close_all_tasks();
    run_tasks();
    fill(0, 0, 12);
    fill(1, 12, 12);
    RankList& all = g_table.lists[2];
    all.count = 24;
    const int8_t overall[24] = {0, 25, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};
    for (int i = 0; i < 24; ++i) all.entries[i].player = overall[i];
    battle_setup().rule.battle_kind = 5;
    w = open(0);
    EXPECT_EQ(w->teams[0].count, 10);
    EXPECT_EQ(w->teams[1].count, 0);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(w->teams[0].ids[i], i) << i;
    EXPECT_EQ(w->own_overall, 3);
    EXPECT_EQ(w->rows[3].team, 2);
    EXPECT_EQ(w->rows[3].place, 3);
    EXPECT_EQ(w->rows[3].card, -1);  // its own card
    EXPECT_EQ(w->rows[4].team, 1);  // in scramble every other player is a rival
    for (int id : {0, 1, 2, 4, 9}) EXPECT_EQ(w->rows[id].card, id < 3 ? id : id - 1) << id;
    EXPECT_EQ(w->rows[10].state, 1);  // past the list
    // Placed past the list's rows, this cabinet's player still shows on its card, with its
    // place; the list's ten places are all rivals, the tenth without a card.
    close_all_tasks();
    run_tasks();
    set_local_player(20);
    w = open(0);
    EXPECT_EQ(w->own_overall, 20);
    EXPECT_EQ(w->rows[20].state, 2);
    EXPECT_EQ(w->rows[20].place, -1);
    EXPECT_EQ(w->rows[8].card, 8);
    EXPECT_EQ(w->rows[9].card, -1);
    EXPECT_EQ(w->rows[9].state, 2);
    EXPECT_EQ(w->rows[9].place, 9);
    close_all_tasks();
    run_tasks();
    set_local_player(3);
    battle_setup().rule.battle_kind = 6;
    w = open(0);
    EXPECT_EQ(w->teams[1].count, 5);
}

TEST_F(RecordWindow, ComputerPlayersGetNoChatSwitchOrFriendButton) {
    for (int id : {1, 2, 14}) players.records[size_t(id)].flags |= pflag::BOT;
    players.records[15].flags |= pflag::CPU;
    // Bots another cabinet runs: remote records whose entry says bot; a remote pilot stays human.
    for (int id : {4, 16, 17}) players.records[size_t(id)].flags |= pflag::REMOTE;
    for (int id : {4, 17}) players.records[size_t(id)].entry.valid = 1;
    players.records[4].entry.is_bot = 1;
    GsrwWork* w = open(1);  // in battle: chat switches for the own team's humans
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(std::string(w->rows[4].name), "【CPU】pilot04");
    EXPECT_EQ(w->rows[4].has_chat_switch, 0);
    EXPECT_EQ(std::string(w->rows[17].name), "pilot17");
    EXPECT_EQ(w->rows[0].has_chat_switch, 1);
    EXPECT_EQ(w->rows[1].has_chat_switch, 0);
    EXPECT_EQ(w->rows[3].has_chat_switch, 0);   // this cabinet's own player
    EXPECT_EQ(w->rows[13].has_chat_switch, 0);  // the other team
    EXPECT_EQ(std::string(w->rows[1].name), "【CPU】pilot01");
    EXPECT_EQ(std::string(w->rows[0].name), "pilot00");
    close_all_tasks();
    run_tasks();
    w = open(0);
    EXPECT_EQ(w->rows[14].has_friend_button, 0);
    EXPECT_EQ(w->rows[15].has_friend_button, 0);
    EXPECT_EQ(w->rows[16].has_friend_button, 1);
}

TEST_F(RecordWindow, ReceivedNamesAreDrawnLiterallyAndBounded) {
    char out[160];
    struct Case {
        const char* name;
        std::string in;
        bool cpu;
        std::string want;
    } cases[] = {
        {"colour markup", "\x1b" "c#0xffff0000\x1b?-1\x1d" "Evil\x1b?0\x1d", false, "c#0xffff0000?-1Evil?0"},
        {"layout codes", "A\x1bZ99\x1bY3\x1d\nB\tC", false, "AZ99Y3BC"},
        {"broken UTF-8", "x\xE3\x81y\xFFz", false, "xyz"},
        {"CPU prefix", "bot", true, "【CPU】bot"},
        {"44 characters", std::string(60, 'N'), false, std::string(44, 'N')},
        {"44 wide characters", [] { std::string s; for (int i = 0; i < 50; ++i) s += "あ"; return s; }(), false,
         [] { std::string s; for (int i = 0; i < 44; ++i) s += "あ"; return s; }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gsrw_plain_name(c.in.c_str(), c.in.size() + 1, c.cpu, out, sizeof out);
        EXPECT_EQ(std::string(out), c.want);
    }
    // A record without a terminator stops at its end; a small buffer is never overrun.
    char unterminated[8];
    std::memset(unterminated, 'Q', sizeof unterminated);
    gsrw_plain_name(unterminated, sizeof unterminated, false, out, sizeof out);
    EXPECT_EQ(std::string(out), "QQQQQQQQ");
    char small[5];
    gsrw_plain_name("abcdefgh", 9, true, small, sizeof small);  // the prefix does not fit
    EXPECT_EQ(std::string(small), "abcd");

    // A player record's name full of markup, through the window.
    std::strcpy(players.records[5].name, "\x1b" "c#0xff00ff00\x1b?-1\x1dGreen");
    GsrwWork* w = open(0);
    EXPECT_EQ(std::string(w->rows[5].name), "c#0xff00ff00?-1Green");
}

TEST_F(RecordWindow, FriendButtonRegistersTheTouchedPlayer) {
    TestPilot pilot;  // a card's player with room for friends
    pilot.pd.friend_capacity = 10;
    GsrwWork* w = open(0);
    ASSERT_NE(w, nullptr);
    TouchRegion* target = w->rows[7].button2_region;
    ASSERT_NE(target, nullptr);
    ScreenTouch pressed;
    pressed = target;
    run_tasks();
    EXPECT_EQ(pdata_friend_count(), 1);
    EXPECT_EQ(pilot.pd.friends[0].id, 1007u);
}

}  // namespace

namespace {

TEST_F(RecordWindow, SelectingThePlayerTwiceClosesTheDetails) {
    ScreenProbe sound;
    ScreenTouch g_pressed;
    GsrwWork* w = open(1);  // in battle: players may be inspected
    ASSERT_NE(w, nullptr);
    TouchRegion* table = w->rows[1].table_region;
    ASSERT_NE(table, nullptr);
    g_pressed = table;
    run_tasks();
    EXPECT_EQ(w->selected, 1);
    EXPECT_EQ(std::string(w->selected_name), "pilot01");
    EXPECT_FALSE(w->close_region && (w->close_region->attr & TOUCH_ATTR_NO_HITS));
    run_tasks();
    EXPECT_EQ(w->selected, -1);
    EXPECT_EQ(sound.cues(), (std::vector<int32_t>{0x100BE, 0x100DB}));
    // Results mode has no table buttons.
    close_all_tasks();
    run_tasks();
    w = open(0);
    EXPECT_EQ(w->rows[1].table_region, nullptr);
}

}  // namespace
