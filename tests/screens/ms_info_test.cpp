// The event and co-operative information pages: texts, who may join, the cancel lock, the
// faction side, the in-store notice and a missing event record.
#include "screens/modeselect/ms_indicators.h"
#include "screens/modeselect/ms_info.h"

#include <cstring>

#include "core/core_imports.h"
#include "base/rand.h"
#include "card/pdata.h"
#include "core/genparam.h"
#include "screens/event_clock.h"
#include "screens/gameseq_fixture.h"
#include "screens/entry_fixture.h"
#include "screens/modeselect/ms_coop_art.h"
#include "screens/modeselect/ms_main.h"
#include "ui2d/aet.h"
#include "render/spr_names.h"
#include "screens/screens_imports.h"
#include "support/scoped_imports.h"

namespace {

constexpr uint16_t kEventId = 0x2005, kFactionId = 0x1003, kCoopId = 0x6001, kEndedId = 0x3007;

class InfoPage : public GameSeqTest {
public:
    static inline InfoPage* current = nullptr;
    ScopedImports<ScreensImports> screens_imp{screens_imports()};
    ScopedImports<CoreImports> core_imp{core_imports()};
    ModeSelectWork w{};
    MsInfoRecord rec;
    bool record_present = true, card_play = true, network = true, link_up = true, ended_pending = false;
    int player_class = 10, stored = -1, rnd = 0;
    // The schedule's clock: a day into the events, within their hours (10:00 to 26:30).
    EventClock clock{1798761600 + 86400 + 3 * 3600};
    uint8_t rule[320] = {};
    uint32_t rand_saved = game_rand_state();

    void SetUp() override {
        GameSeqTest::SetUp();
        rec.id = kEventId;
        rec.start = 1798761600;  // 2027-01-01 00:00 UTC: 09:00 game time
        rec.end = rec.start + 6 * 86400;
        rec.open = 0x0A00;
        rec.close = 0x021E;
        rec.min_class = 5;
        std::strcpy(rec.title, "EVENT");
        std::strcpy(rec.catch_text, "CATCH");
        rule[10] = 20;
        rule[23] = 0;
        card.loaded = true;
        current = this;
        screens_imp->net_battle_possible = [] { return current->network; };
        screens_imp->title_link_level = [] { return current->link_up ? 1 : 0; };
        core_imp->grade_sum = [] { return 22; };   // grade band 2
        w.regular_event = kEventId;
        w.coop_event = kCoopId;
    }
    void TearDown() override {
        gen_param_build_defaults(gen_param_live());
        game_rand_set_state(rand_saved);
        GameSeqTest::TearDown();
    }
    // The fixture's answers put where the page reads them: the event (and the ended one) in
    // the general parameters, the rule as template 0, the pilot's class and event slots in
    // the stats block, the card play in the game flow and the random draw's parity in the
    // game's generator.
    void put_state() {
        uint8_t* gp = gen_param_live();
        gen_param_build_defaults(gp);
        uint8_t* ev = gp + GP_EVENT_OFS;
        std::memset(ev, 0, 3 * GP_EVENT_SIZE);
        if (record_present) {
            // The page's event and the co-operative event, of the same record.
            MsInfoRecord r = rec;
            r.rule = 0;
            ms_info_write(r, ev, GP_EVENT_SIZE);
            r.id = kCoopId;
            if (rec.id != kCoopId) ms_info_write(r, ev + 2 * GP_EVENT_SIZE, GP_EVENT_SIZE);
        }
        // The ended event: over for two days, its results shown for ten.
        MsInfoRecord ended;
        ended.id = kEndedId;
        ended.start = rec.start - 10 * 86400;
        ended.end = rec.start - 3 * 86400;
        ms_info_write(ended, ev + GP_EVENT_SIZE, GP_EVENT_SIZE);
        ev[GP_EVENT_SIZE + GP_EVENT_AFTER_DAYS_OFS] = 10;
        std::memcpy(gp + GP_RULE_OFS, rule, sizeof rule);
        PlayerData& pd = card.pd;
        pd.stats.b[pdstats::RANK] = uint8_t(player_class);
        uint8_t* slots = pd.stats.b + PDATA_STATS_EVENTS;
        std::memset(slots, 0, 16 * PDATA_STATS_EVENT_SLOTS);
        if (ended_pending) slots[0] = uint8_t(kEndedId), slots[1] = uint8_t(kEndedId >> 8);
        if (stored >= 0) {
            slots[16] = uint8_t(rec.id), slots[17] = uint8_t(rec.id >> 8);
            slots[16 + 4] = uint8_t(stored);
        }
        if (card_play) game_flow().flags |= cflag::HAS_CARD;
        else game_flow().flags &= ~cflag::HAS_CARD;
        for (uint32_t seed = 1; seed < 1000; ++seed) {
            game_rand_set_state(seed);
            if ((game_rand() & 1) == (rnd & 1)) {
                game_rand_set_state(seed);
                break;
            }
        }
    }
    void begin(ModeSelectInfo& p) {
        put_state();
        p.begin(&w);
    }
    void step(ModeSelectInfo& p, int n = 1) {
        for (int i = 0; i < n; ++i) {
            p.update(&w);
            sound.take();
            run_tasks();
            sound.take();
        }
    }
    // A touch on button b's region (a circle of its own where the test root has no layout).
    void press(ModeSelectInfo& p, int b) {
        if (!p.regions[b]) touch_region_create_circle(&p.regions[b], 100.0f * float(b + 1), 500.0f, 20.0f);
        GameSeqTest::press = p.regions[b];
        step(p);
        GameSeqTest::press = nullptr;
    }
};

TEST(InfoTexts, PeriodHoursClassAndTeam) {
    char t[128];
    ms_info_period_text(1798761600, 1798761600 + 6 * 86400, t, sizeof t);
    EXPECT_STREQ(t, "2027年01月01日(金曜日)\n〜2027年01月07日(木曜日)");
    ms_info_hours_text(0x0A00, 0x021E, t, sizeof t);
    EXPECT_STREQ(t, "10:00〜26:30");
    ms_info_hours_text(0x0915, 0x1700, t, sizeof t);
    EXPECT_STREQ(t, "09:21〜23:00");
    ms_info_class_text(50, nullptr, t, sizeof t);
    EXPECT_STREQ(t, "クラス-以上");
    ms_info_class_text(3, [](int) { return "C3"; }, t, sizeof t);
    EXPECT_STREQ(t, "クラスC3以上");
    struct Team {
        bool event;
        int kind, players;
        const char* text;
    } const teams[] = {{true, 1, 10, "5人vsCPU"}, {true, 5, 10, "10人"}, {true, 0, 20, "10人vs10人"}, {false, 1, 8, "4人"},
                       {true, 0, -4, "0人vs0人"}};
    for (const Team& c : teams) {
        ms_info_team_text(c.event, c.kind, c.players, t, sizeof t);
        EXPECT_STREQ(t, c.text);
    }
}

TEST(InfoTexts, RecordFieldsAndBounds) {
    MsInfoRecord in;
    in.id = 0x1234;
    in.start = -5;
    in.min_class = 7;
    in.rule = 9;
    std::memset(in.title, 'A', 64);  // no room for the end: written 63 long
    in.title[64] = 0;
    uint8_t raw[888] = {};
    ms_info_write(in, raw, sizeof raw);
    MsInfoRecord out;
    ASSERT_TRUE(ms_info_parse(raw, sizeof raw, out));
    EXPECT_EQ(out.id, 0x1234);
    EXPECT_EQ(out.start, -5);
    EXPECT_EQ(out.min_class, 7);
    EXPECT_EQ(out.rule, 9);
    EXPECT_EQ(std::strlen(out.title), 63u);
    raw[785] = 40;  // a rule index out of 0..15 reads 0
    std::memset(raw + GP_EVENT_CATCH_OFS, 'B', 128);  // unterminated text stays inside its field
    ASSERT_TRUE(ms_info_parse(raw, sizeof raw, out));
    EXPECT_EQ(out.rule, 0);
    EXPECT_EQ(std::strlen(out.catch_text), 128u);
    EXPECT_FALSE(ms_info_parse(raw, 100, out));
}

TEST_F(InfoPage, WhoMayJoin) {
    struct Case {
        const char* name;
        bool InfoPage::*flag;
        bool value;
        bool coop;
    } const cases[] = {
        {"missing record", &InfoPage::record_present, false, false},
        {"no card play", &InfoPage::card_play, false, false},
        {"network off", &InfoPage::network, false, true},
        {"title link down", &InfoPage::link_up, false, false},
        {"ended event pending", &InfoPage::ended_pending, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        this->*(c.flag) = c.value;
        ModeSelectInfo p(c.coop);
        begin(p);
        EXPECT_FALSE(p.join);
        p.end(&w);
        this->*(c.flag) = !c.value;
    }
    {
        ModeSelectInfo p(true);  // the co-operative page ignores pending results
        ended_pending = true;
        begin(p);
        EXPECT_TRUE(p.join);
        p.end(&w);
        ended_pending = false;
    }
    player_class = 4;
    ModeSelectInfo low(false);
    begin(low);
    EXPECT_FALSE(low.join);
    low.end(&w);
    player_class = 5;
    EventClock::now -= 4 * 3600;  // 08:00: not open yet today
    ModeSelectInfo shut(false);
    begin(shut);
    EXPECT_FALSE(shut.join);
    shut.end(&w);
    EventClock::now += 4 * 3600;
    ModeSelectInfo ok(false);
    begin(ok);
    EXPECT_TRUE(ok.join);
    EXPECT_STREQ(ok.hours, "10:00〜26:30");
    EXPECT_STREQ(ok.team, "10人vs10人");
    ok.end(&w);
}

// The network battle becoming possible after the page opened lights the join (and its loss
// darkens it) while no button is chosen.
TEST_F(InfoPage, TheJoinFollowsTheNetworkWhileThePageShows) {
    network = false;
    ModeSelectInfo p(true);
    begin(p);
    EXPECT_FALSE(p.join);
    step(p, 2);
    EXPECT_FALSE(p.join);
    network = true;
    step(p);
    EXPECT_TRUE(p.join);
    network = false;
    step(p);
    EXPECT_FALSE(p.join);
    network = true;
    p.end(&w);
}

TEST_F(InfoPage, BackWaitsForTheCancelLock) {
    ModeSelectInfo p(false);
    begin(p);
    step(p, 2);
    press(p, 2);
    EXPECT_EQ(count_cue(0x100BF), 1);
    EXPECT_EQ(p.chosen, -1);
    step(p, 30);
    press(p, 2);
    EXPECT_EQ(count_cue(0x100DA), 1);
    step(p, 2);
    EXPECT_EQ(w.pending_screen, 0);
    EXPECT_EQ(w.wipe_request, 1);
    EXPECT_EQ(w.decided, 0);
    p.end(&w);
}

TEST_F(InfoPage, JoinAPlainEvent) {
    ModeSelectInfo p(false);
    begin(p);
    step(p, 2);
    press(p, 0);
    EXPECT_EQ(count_cue(0x100CE), 1);
    step(p, 5);
    EXPECT_EQ(w.decided, 1);
    EXPECT_EQ(w.choice, 4);
    EXPECT_EQ(game_flow().event_code, kEventId);
    p.end(&w);
}

TEST_F(InfoPage, FactionSideStoredOrDrawn) {
    rec.id = kFactionId;
    w.regular_event = kFactionId;
    stored = 1;
    {
        ModeSelectInfo p(false);
        begin(p);
        step(p, 2);
        press(p, 0);
        step(p, 5);
        EXPECT_EQ(p.side, 1);
        EXPECT_EQ(p.side_flags, 0u);  // no side animation
        EXPECT_EQ(game_flow().event_team, 1);
        EXPECT_EQ(count_voice(0x41024F02), 0);
        p.end(&w);
    }
    stored = -1;
    rnd = 7;  // odd: side 0
    w = ModeSelectWork{};
    w.regular_event = kFactionId;
    sound.clear();
    ModeSelectInfo p(false);
    begin(p);
    step(p, 2);
    press(p, 0);
    step(p, 60);
    EXPECT_EQ(p.side, 0);
    EXPECT_EQ(p.side_flags & 0xFu, 0xFu);
    EXPECT_EQ(count_cue(0x102B1), 1);
    ASSERT_GE(sound.voices().size(), 3u);
    EXPECT_EQ(sound.voices()[sound.voices().size() - 2], 0x41014F02);
    EXPECT_EQ(sound.voices().back(), 0x4101581F);
    EXPECT_EQ(w.decided, 1);
    EXPECT_EQ(game_flow().event_team, 0);
    p.end(&w);
}

TEST_F(InfoPage, InStoreNoticeNoThenYes) {
    rec.id = kCoopId;
    ModeSelectInfo p(true);
    begin(p);
    step(p, 2);
    press(p, 1);
    step(p, 2);
    ASSERT_NE(p.notice, nullptr);
    EXPECT_NE(std::strstr(p.notice->text, "VERY HARD"), nullptr);
    p.notice->result = POPUP_ANSWER_NO;
    p.notice->state = 4;
    step(p, 3);
    EXPECT_EQ(p.state, 1);
    EXPECT_EQ(p.chosen, -1);
    EXPECT_EQ(w.confirmed, 0);
    press(p, 1);
    step(p, 2);
    ASSERT_NE(p.notice, nullptr);
    p.notice->result = POPUP_ANSWER_YES;
    p.notice->state = 4;
    step(p, 5);
    EXPECT_EQ(w.store_coop, 1);
    EXPECT_EQ(w.decided, 1);
    EXPECT_EQ(w.choice, 6);
    p.end(&w);
}

// On its demo layout the co-operative page holds the time at the join, plays the frame's and
// the operator's closing parts, and stores the event only once the operator has closed.
TEST_F(InfoPage, TheCoopJoinWaitsForTheOperatorsClosingPart) {
    const std::string bank = std::string("rom/2d/") + kAetBankNames[23];
    aet_banks_reset();
    entry_write_rom(bank, aet_write(ms_coop_art_layout_bank({})));
    entry_use_root();  // the file layer sees the new file
    rec.id = kCoopId;
    ModeSelectInfo p(true);
    begin(p);
    AetObj* const* op = &p.objects[7 + 4].obj;  // the operator's idle loop
    ASSERT_NE(*op, nullptr);
    step(p, 2);
    press(p, 0);  // join
    EXPECT_EQ(w.timer_hold, 1);
    int waited = 0;
    for (; waited < 120 && game_flow().event_code != kCoopId; ++waited) step(p);
    EXPECT_EQ(game_flow().event_code, kCoopId);
    EXPECT_TRUE(p.closing);
    EXPECT_TRUE(aet_obj_is_finished(op) || !aet_obj_is_active(op));
    EXPECT_GT(waited, 3);  // her closing part takes its frames
    step(p, 5);
    EXPECT_EQ(w.decided, 1);
    EXPECT_EQ(w.choice, 6);
    p.end(&w);
    entry_write_rom(bank, {});  // the other cases run without the art
    entry_use_root();
    aet_banks_reset();
}

TEST_F(InfoPage, MissingRecordShowsNothingButBackWorks) {
    record_present = false;
    ModeSelectInfo p(false);
    begin(p);
    EXPECT_FALSE(p.have_record);
    EXPECT_STREQ(p.period, "");
    step(p, 40);
    press(p, 0);
    EXPECT_EQ(count_cue(0x100BF), 1);
    press(p, 2);
    EXPECT_EQ(count_cue(0x100DA), 1);
    p.end(&w);
}

}  // namespace

namespace {

TEST_F(InfoPage, RulePlatesByKindAndTheTimeWarnings) {
    // An attack-and-defence event shows its three rule texts instead of the item plate; the
    // co-operative page always shows its four.
    struct Case {
        bool coop;
        uint8_t kind;
        int shown, hidden;
    } const cases[] = {{false, 2, 4, 3}, {false, 0, 3, 4}, {true, 2, 6, -1}};
    for (const Case& c : cases) {
        rule[23] = c.kind;
        ModeSelectInfo p(c.coop);
        begin(p);
        EXPECT_NE(p.objects[c.shown].obj, nullptr) << c.coop << " kind " << int(c.kind);
        if (c.hidden >= 0) {
            EXPECT_EQ(p.objects[c.hidden].obj, nullptr) << c.coop << " kind " << int(c.kind);
        }
        EXPECT_NE(p.objects[c.coop ? 17 : 20].obj, nullptr);  // the title text
        // Under ten seconds left: the countdown warning starts; the time out brings the notice.
        w.select_time = 590;
        step(p);
        EXPECT_EQ(p.countdown.state, 1);
        w.select_time = 0;
        step(p);
        EXPECT_EQ(p.consumption.state, 3);  // no card play: the game-point notice
        w.timer_hold = 1;
        step(p);
        EXPECT_GE(p.consumption.state, 4);
        w.timer_hold = 0;
        w.select_time = 900;
        p.end(&w);
    }
    rule[23] = 0;
    EXPECT_STREQ(ms_attack_rule_text(9), ms_attack_rule_text(2));
    EXPECT_STREQ(ms_coop_rule_text(-1), ms_coop_rule_text(0));
}

TEST_F(InfoPage, StageRotationSkipsMissingStages) {
    const uint8_t stages[4] = {3, 250, 7, 255};  // 237 and above: no stage
    std::memcpy(rule + 4, stages, 4);
    rule[30] = 1;  // the rule rotates its stages
    ModeSelectInfo p(false);
    begin(p);
    EXPECT_TRUE(p.rotates);
    EXPECT_EQ(p.rotation_entry, 0);
    step(p, 179);
    EXPECT_EQ(p.rotation_entry, 0);
    step(p, 1);
    EXPECT_EQ(p.rotation_entry, 2);
    step(p, 180);
    EXPECT_EQ(p.rotation_entry, 0);
    p.end(&w);
    // A rule that does not rotate keeps its first stage.
    rule[30] = 0;
    ModeSelectInfo q(true);
    begin(q);
    step(q, 400);
    EXPECT_EQ(q.rotation_entry, 0);
    q.end(&w);
    std::memset(rule + 4, 0, 4);
}

}  // namespace
