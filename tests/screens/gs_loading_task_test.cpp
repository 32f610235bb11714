// The loading screen task: greeting, the held battle line, the tutorial's first line, the
// tip redraw and the ranking panels' contents.
#include <cstring>

#include "screens/gameseq/gs_loading.h"
#include "screens/gameseq_fixture.h"

namespace {

class LoadingTest : public GameSeqTest {
protected:
    bool tutorial = false, muted = false, rule_set = true;
    int rnd = 0;
    GsldBattle battle;
    std::vector<RankingRecord> ranks = std::vector<RankingRecord>(4);
    void SetUp() override {
        GameSeqTest::SetUp();
        screens_env().voice_length = [](int32_t) { return 60; };
        GsldLinks& l = gsld_links();
        l.tutorial = [this] { return tutorial; };
        l.battle_rule_set = [this] { return rule_set; };
        l.battle = [this] { return battle; };
        l.tip_context = [] { return GsldTipContext{}; };
        l.random = [this] { return rnd; };
        l.voice_muted = [this] { return muted; };
        l.ranking = [this](int kind, RankingRecord& out) {
            out = ranks[size_t(kind)];
            return out.valid != 0;
        };
    }
    void TearDown() override {
        close_all_tasks();
        gsld_links_reset();
        GameSeqTest::TearDown();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    static int32_t line(int op, int slot) { return gsld_operator(op).voices[slot]; }
};

TEST_F(LoadingTest, OperatorRowsAndBanks) {
    EXPECT_EQ(gsld_operator(23).layout, 0x200000u);
    EXPECT_EQ(gsld_operator(-1).layout, 0x200000u);
    EXPECT_EQ(gsld_operator(22).layout, 0x360000u);
    EXPECT_EQ(gsld_operator(11).voices, gsld_operator(0).voices);  // 0..11 share a table
    EXPECT_NE(gsld_operator(12).voices, gsld_operator(13).voices);
    EXPECT_EQ(line(0, GSLD_GREETING_SLOT), GSLD_DEFAULT_GREETING);
    EXPECT_EQ(gsld_sprite_bank(32), 228);
    EXPECT_EQ(gsld_sprite_bank(33), 231);
    EXPECT_EQ(gsld_sprite_bank(54), 252);
    EXPECT_EQ(gsld_sprite_bank(55), -1);
}

TEST_F(LoadingTest, GreetingThenTheBattleLineOnceAllowed) {
    battle.play_type = 4;
    ASSERT_NE(gsld_open(3, true), nullptr);
    frames(29);
    EXPECT_TRUE(voices.empty());
    frames(2);
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_EQ(voices[0], line(3, GSLD_GREETING_SLOT));
    frames(300);  // held: no battle line
    EXPECT_EQ(voices.size(), 1u);
    EXPECT_EQ(gsld_work()->voice_slot, GSLD_GREETING_SLOT);
    EXPECT_TRUE(gsld_allow_battle_voice());
    frames(70);
    ASSERT_EQ(voices.size(), 2u);
    EXPECT_EQ(voices[1], line(3, 6));
    frames(300);  // the line is spoken once
    EXPECT_EQ(voices.size(), 2u);
    gsld_close();
    frame();
    EXPECT_EQ(gsld_work(), nullptr);
    EXPECT_FALSE(gsld_allow_battle_voice());
}

TEST_F(LoadingTest, TutorialSpeaksSlotZeroAndNoBattleLine) {
    tutorial = true;
    gsld_open(14, false);
    frames(200);
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_EQ(voices[0], line(14, 0));
    EXPECT_EQ(gsld_work()->voice_slot, 0);
}

TEST_F(LoadingTest, MutedStillReachesTheBattleLine) {
    muted = true;
    gsld_open(0, false);
    frames(200);
    EXPECT_TRUE(voices.empty());
    EXPECT_EQ(gsld_work()->voice_slot, 1);
}

TEST_F(LoadingTest, NewTipOnlyWhenRequested) {
    gsld_links().tip_context = [] {
        GsldTipContext c;
        c.usable_record = true;
        c.class_byte = 5;
        return c;
    };
    gsld_open(0, true);
    const int first = gsld_work()->tip;
    rnd = 5;
    gsld_allow_battle_voice();
    frames(200);
    EXPECT_EQ(gsld_work()->tip, first);
    close_all_tasks();
    rnd = 0;
    gsld_open(0, true);
    rnd = 5;
    gsld_request_new_tip();
    gsld_allow_battle_voice();
    frames(200);
    EXPECT_NE(gsld_work()->tip, first);
    EXPECT_EQ(gsld_work()->tip, 8);  // rows 3..22 eligible: the sixth
}

TEST_F(LoadingTest, PanelsByRecord) {
    ranks[0] = {1, 0, 0, 51, 60, 1234, -50};
    ranks[2] = {1, 0, 0x3001, -3, 0, 10, 5};
    gsld_open(0, false);
    const GsldWork* w = gsld_work();
    ASSERT_EQ(w->panel_count, 3);  // national, store (no data) and the event; no unit panel
    EXPECT_EQ(w->panel[0].kind, 0);
    EXPECT_EQ(w->panel[1].kind, 1);
    EXPECT_FALSE(w->panel[1].has_data);
    EXPECT_EQ(w->panel[2].kind, 2);
}

TEST(LoadingPanels, NodesByState) {
    auto panel = [](int kind, bool data, int rank, int prev, int total, int change) {
        GsldWork::Panel p{};
        p.kind = kind;
        p.has_data = data;
        p.rec.rank = rank;
        p.rec.previous = prev;
        p.rec.points = total;
        p.rec.change = change;
        return p;
    };
    struct Case {
        GsldWork::Panel p;
        const char* node;
        uint32_t sprite;
        const char* text;
    } const cases[] = {
        {panel(0, true, 51, 60, 0, 0), "rank_DM", 0, "50"},
        {panel(0, true, 51, 60, 0, 0), "rank_arrow_DM", 0x20DE9, ""},
        {panel(0, true, 5, 5, 0, 0), "rank_arrow_DM", 0x20DE8, ""},
        {panel(0, true, 5, 3, 0, 0), "rank_arrow_DM", 0x20DE7, ""},
        {panel(0, true, 5, 0, 0, 0), "rank_arrow_DM", 0x20DE9, ""},
        {panel(0, true, 5, 0, 0, 0), "outofrank_DM", 0, ""},
        {panel(0, true, 5, 0, 0, 0), "rank_tani_DM", 0x20DE5, ""},
        {panel(0, true, -3, 0, 0, 0), "outofrank_DM", 0x20DE6, ""},
        {panel(0, true, -3, 0, 0, 0), "rank_DM", 0, ""},
        {panel(0, true, -9, 0, 0, 0), "outofrank_DM", 0x20DE4, ""},
        {panel(0, true, -3, 0, 12345678, -123456), "total_DM", 0, "9999999"},
        {panel(0, true, -3, 0, -2000000, -123456), "total_DM", 0, "-999999"},
        {panel(0, true, 1, 0, 0, -123456), "inc_DM", 0, ":99999"},
        {panel(0, false, 0, 0, 0, 0), "outofrank_DM", 0x20DE4, ""},
        {panel(0, false, 0, 0, 0, 0), "total_DM", 0x20E10, ""},
        {panel(0, false, 0, 0, 0, 0), "inc_DM", 0x20DF9, ""},
        // Event panels: reasons 0..3 in the icon with their own unit sprite; 4 and 5 as usual.
        {panel(2, true, -2, 0, 0, 0), "icon_DM", 0x20DEE, ""},
        {panel(2, true, -2, 0, 0, 0), "outofrank_DM", 0, ""},
        {panel(2, true, -2, 0, 0, 0), "rank_tani_DM", 0x20DED, ""},
        {panel(2, true, -1, 0, 0, 0), "outofrank_DM", 0x20DEC, ""},
        {panel(2, true, -1, 0, 0, 0), "icon_DM", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.node << " rank " << c.p.rec.rank);
        EXPECT_EQ(gsld_panel_sprite(c.p, c.node), c.sprite);
        char text[16];
        gsld_panel_number(c.p, c.node, text);
        EXPECT_STREQ(text, c.text);
    }
    RankingRecord e{};
    e.event_code = 0x3001;
    EXPECT_STREQ(gsld_panel_comp(2, &e, true), "ranking_sc");
    e.event_code = 0x4001;
    EXPECT_STREQ(gsld_panel_comp(2, &e, false), "ranking_tsc");
    e.event_code = 0x1001;
    EXPECT_STREQ(gsld_panel_comp(2, &e, true), "ranking_koubou");
    EXPECT_STREQ(gsld_panel_comp(2, &e, false), "ranking_eve");
    EXPECT_EQ(gsld_panel_comp(2, nullptr, false), nullptr);
    EXPECT_EQ(gsld_panel_comp(3, nullptr, false), nullptr);
    EXPECT_STREQ(gsld_panel_comp(1, nullptr, false), "ranking_tenpo");
}

}  // namespace
