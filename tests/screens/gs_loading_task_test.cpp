// The loading screen task: greeting, the held battle line, the tutorial's first line, the
// tip redraw and the ranking panels' contents.
#include <cstdlib>
#include <cstring>

#include "card/opsetting.h"
#include "core/genparam.h"
#include "customize/gs_loading.h"
#include "screens/gameseq_fixture.h"
#include "sound/snd_state.h"

namespace {

// Runs the loading screen task on the game-sequence fixture and reads back the spoken voices, the
// chosen tip and the ranking panels. SetUp gives the operator lines a known length, so frame
// counts tell when a line may start, and clears the rankings so that a test fills just the records
// it needs. The play type, mode and card record are set before gsld_open, and gsld_work then shows
// the task's state. A battle line held at opening waits for gsld_allow_battle_voice. The panel and
// workshop tests at the end call the rules directly, without the task.
class LoadingTest : public GameSeqTest {
protected:
    void SetUp() override {
        GameSeqTest::SetUp();
        // Every operator line one second long.
        std::vector<int32_t> lines;
        // Slots holding 0 have no voice and are left out. Operators that share a table add the
        // same ids again.
        for (int op = 0; op < GSLD_OPERATORS; ++op)
            for (int slot = 0; slot < 16; ++slot)
                if (const int32_t v = gsld_operator(op).voices[slot]) lines.push_back(v);
        ASSERT_TRUE(ScreenProbe::voice_lengths(lines, 1.0f));
        card.loaded = true;  // the rankings are the loaded player's
        for (RankingRecord& r : card.pd.rankings) r = RankingRecord{};
    }
    void TearDown() override {
        close_all_tasks();
        GameSeqTest::TearDown();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    static int32_t line(int op, int slot) { return gsld_operator(op).voices[slot]; }
};

TEST_F(LoadingTest, OperatorRowsAndBanks) {
    // 23 and -1 lie outside the operator rows and get row 0's layout, while 22 still has a row of
    // its own.
    EXPECT_EQ(gsld_operator(23).layout, 0x200000u);
    EXPECT_EQ(gsld_operator(-1).layout, 0x200000u);
    EXPECT_EQ(gsld_operator(22).layout, 0x360000u);
    EXPECT_EQ(gsld_operator(11).voices, gsld_operator(0).voices);  // 0..11 share a table
    EXPECT_NE(gsld_operator(12).voices, gsld_operator(13).voices);
    EXPECT_EQ(line(0, GSLD_GREETING_SLOT), GSLD_DEFAULT_GREETING);
    // The banks are not one unbroken run: 32 to 33 jumps from 228 to 231. Steps of one from there
    // give 231 + 21 = 252 for 54, and 55 has no bank.
    EXPECT_EQ(gsld_sprite_bank(32), 228);
    EXPECT_EQ(gsld_sprite_bank(33), 231);
    EXPECT_EQ(gsld_sprite_bank(54), 252);
    EXPECT_EQ(gsld_sprite_bank(55), -1);
}

TEST_F(LoadingTest, GreetingThenTheBattleLineOnceAllowed) {
    // Play type 4 is what makes slot 6 the battle line expected further down.
    game_flow().play_type = 4;
    // The second argument holds the battle line back until gsld_allow_battle_voice is called.
    ASSERT_NE(gsld_open(3, true), nullptr);
    // The greeting must start on frame 30 or 31: 29 frames are still silent, and two more have
    // brought it.
    frames(29);
    EXPECT_TRUE(sound.voices().empty());
    frames(2);
    ASSERT_EQ(sound.voices().size(), 1u);
    EXPECT_EQ(sound.voices()[0], line(3, GSLD_GREETING_SLOT));
    // Five times the greeting's one second, so the silence comes from the hold and not from a
    // greeting still running.
    frames(300);  // held: no battle line
    EXPECT_EQ(sound.voices().size(), 1u);
    EXPECT_EQ(gsld_work()->voice_slot, GSLD_GREETING_SLOT);
    EXPECT_TRUE(gsld_allow_battle_voice());
    frames(70);
    ASSERT_EQ(sound.voices().size(), 2u);
    EXPECT_EQ(sound.voices()[1], line(3, 6));
    frames(300);  // the line is spoken once
    EXPECT_EQ(sound.voices().size(), 2u);
    gsld_close();
    frame();
    EXPECT_EQ(gsld_work(), nullptr);
    // With the task gone there is nothing to release, and the call reports that by returning
    // false.
    EXPECT_FALSE(gsld_allow_battle_voice());
}

TEST_F(LoadingTest, MutedVoicesAreNotSpokenButTheOperatorTalksForTheirLength) {
    game_flow().play_type = 4;
    // The flag sits in the shared sound state, so it is cleared again at the end. It silences the
    // output, while the task still picks its lines and counts down their time.
    snd_state().flags |= SND_ST_BLOCKED;
    ASSERT_NE(gsld_open(3, true), nullptr);
    frames(31);
    EXPECT_TRUE(sound.voices().empty());
    // The greeting's second plus the 30 frames after it, less the frame it started in.
    EXPECT_GT(gsld_work()->voice_left, 60.0f);
    EXPECT_TRUE(gsld_allow_battle_voice());
    // The rest of the greeting's time, under 90 frames, has to run out before slot 6 is chosen,
    // and 200 frames leave room for both.
    frames(200);
    EXPECT_TRUE(sound.voices().empty());
    EXPECT_EQ(gsld_work()->voice_slot, 6);  // the battle line was chosen, silently
    snd_state().flags &= ~SND_ST_BLOCKED;
}

TEST_F(LoadingTest, TutorialSpeaksSlotZeroAndNoBattleLine) {
    game_flow().mode = TUTORIAL;
    // Opened without the hold, so a battle line would be free to follow. That just one voice is
    // heard in 200 frames comes from the tutorial mode.
    gsld_open(14, false);
    frames(200);
    ASSERT_EQ(sound.voices().size(), 1u);
    EXPECT_EQ(sound.voices()[0], line(14, 0));
    EXPECT_EQ(gsld_work()->voice_slot, 0);
}

TEST_F(LoadingTest, NewTipOnlyWhenRequested) {
    // A usable record of class 5: rows 3..22 are eligible.
    card.card_present = true;
    card.pd.stats.b[pdstats::RANK] = 5;
    game_flow().stage_id = 255;  // no stage pending
    // Both bits together would let the purchase tips in. The context below leaves gp_purchase
    // unset, so its masks would then differ from the screen's and the predicted tips would be
    // wrong.
    ASSERT_NE(op_setting_flags() & 0x18, 0x18u) << "no game-point purchase tips";
    GsldTipContext c;
    c.usable_record = true;
    c.class_byte = 5;
    uint32_t inc = 0, exc = 0;
    gsld_tip_masks(c, inc, exc);
    // A seed whose first two draws pick different tips.
    unsigned seed = 1;
    int first = -1, second = -1;
    for (; seed < 100; ++seed) {
        std::srand(seed);
        // Repeats the screen's own draws in the same order: the first rand() for the tip at
        // opening, the second for a redraw. The two must differ, or a redraw could not be told
        // from a tip that stayed.
        first = gsld_pick_tip(std::abs(std::rand()) % GSLD_TIPS, inc, exc);
        second = gsld_pick_tip(std::abs(std::rand()) % GSLD_TIPS, inc, exc);
        if (first != second) break;
    }
    ASSERT_NE(first, second);
    for (const bool request : {false, true}) {
        close_all_tasks();
        // Seeded again right before opening, so that the screen's first rand() is the one that
        // gave `first`.
        std::srand(seed);
        gsld_open(0, true);
        ASSERT_EQ(gsld_work()->tip, first) << request;
        EXPECT_TRUE(gsld_tip_eligible(first, inc, exc));
        if (request) gsld_request_new_tip();
        gsld_allow_battle_voice();
        frames(200);
        // Allowing the battle line must not change the tip by itself. The second draw shows up
        // just in the pass that asked for it.
        EXPECT_EQ(gsld_work()->tip, request ? second : first) << request;
    }
}

TEST_F(LoadingTest, PanelsByRecord) {
    // Record 1 stays as SetUp cleared it, which still gives a store panel but one marked as having
    // no data.
    card.pd.rankings[0] = {1, 0, 0, 51, 60, 1234, -50};
    card.pd.rankings[2] = {1, 0, 0x3001, -3, 0, 10, 5};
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
        // Value-initialised, so fields not set below, the event code among them, are zero.
        GsldWork::Panel p{};
        p.kind = kind;
        p.has_data = data;
        p.rec.rank = rank;
        p.rec.previous = prev;
        p.rec.points = total;
        p.rec.change = change;
        return p;
    };
    // A row asks one node of a panel for its sprite and its number, where 0 and "" mean none. Rank
    // 51 is shown as 50, as stored ranks are one higher. Coming from 60 it is a rise (0x20DE9), 5
    // from 5 is level (0x20DE8) and 5 from 3 is a fall (0x20DE7). A previous rank of 0 also gets
    // the rise arrow.
    struct Case {
        GsldWork::Panel p;
        const char* node;
        uint32_t sprite;
        // Numbers are clamped to the width of their field: a total of 12345678 becomes 9999999,
        // and -2000000 becomes -999999, the minus taking one of the seven places. A change of
        // -123456 becomes ":99999", with ':' in place of the minus.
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
        // The buffer starts uninitialised, so the call has to end the string even for a node that
        // shows no number.
        gsld_panel_number(c.p, c.node, text);
        EXPECT_STREQ(text, c.text);
    }
    RankingRecord e{};
    e.event_code = 0x3001;
    EXPECT_STREQ(gsld_panel_comp(2, &e, true), "ranking_sc");
    e.event_code = 0x4001;
    EXPECT_STREQ(gsld_panel_comp(2, &e, false), "ranking_tsc");
    e.event_code = 0x1001;
    // For code 0x1001 the last argument decides between the two layouts. For 0x3001 it was true as
    // well and changed nothing, so the code is looked at first.
    EXPECT_STREQ(gsld_panel_comp(2, &e, true), "ranking_koubou");
    EXPECT_STREQ(gsld_panel_comp(2, &e, false), "ranking_eve");
    EXPECT_EQ(gsld_panel_comp(2, nullptr, false), nullptr);
    EXPECT_EQ(gsld_panel_comp(3, nullptr, false), nullptr);
    EXPECT_STREQ(gsld_panel_comp(1, nullptr, false), "ranking_tenpo");
}

// A workshop event is one the general parameters know whose rule plays with byte 23 at 2;
// an unknown event, another rule kind or event code 0 is a plain event.
TEST(LoadingPanels, WorkshopEventsByTheirRule) {
    uint8_t* g = gen_param_live();
    // The parameter block is shared by the whole program, so all of it is copied here and put back
    // at the end.
    std::vector<uint8_t> kept(g, g + GEN_PARAM_SIZE);
    auto event = [&](int slot, uint16_t code, int8_t rule) {
        uint8_t* e = g + GP_EVENT_OFS + size_t(slot) * GP_EVENT_SIZE;
        // The code is stored low byte first: 0x1001 becomes 01 10.
        e[0] = uint8_t(code), e[1] = uint8_t(code >> 8);
        e[GP_EVENT_RULE_INDEX_OFS] = uint8_t(rule);
    };
    event(0, 0x1001, 5);
    event(1, 0x1002, 6);
    // Event 0 points at rule 5 and event 1 at rule 6, so byte 23 of those two rows is all that
    // makes the first a workshop and the second a plain event.
    g[GP_RULE_OFS + 5 * GP_RULE_SIZE + 23] = 2;
    g[GP_RULE_OFS + 6 * GP_RULE_SIZE + 23] = 1;
    EXPECT_TRUE(gsld_event_is_workshop(0x1001));
    EXPECT_FALSE(gsld_event_is_workshop(0x1002));
    EXPECT_FALSE(gsld_event_is_workshop(0x1003));
    EXPECT_FALSE(gsld_event_is_workshop(0));
    std::memcpy(g, kept.data(), kept.size());
}

}  // namespace
