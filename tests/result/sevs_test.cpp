// The event reports: which events EVENT shows and how often, the task's wipe and countdown
// rules and music, the frame's button protocol, the gauges' arithmetic and the running
// report's timing. No art: every layout object fails quietly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <vector>

#include "base/bytes.h"
#include "base/datetime.h"
#include "base/task.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "modes/gamemode.h"
#include "core/genparam.h"
#include "support/test_card.h"
#include "hud/popup.h"
#include "fakes/default_gen_param.h"
#include "result/result_imports.h"
#include "result/event/sevs.h"
#include "result/event/sevs_frame.h"
#include "result/event/sevs_gauge.h"
#include "result/event/sevs_screens.h"
#include "core/gamerule.h"
#include "player/player.h"
#include "score/event_sched.h"
#include "score/score.h"
#include "score/score_env.h"
#include "score/score_record.h"
#include "score/score_reward.h"
#include "support/screen_probe.h"
#include "sound/snd_state.h"
#include "sound/sound.h"
#include "sound/stream.h"
#include "hud/battle_art.h"
#include "hud/wipe.h"
#include "support/gl_env_2d.h"
#include "ui2d/aet.h"
#include "render/spr_names.h"
#include "ui2d/touch.h"

namespace {

struct Fakes {
    std::map<uint16_t, uint32_t> sched;  // schedule state bits by event id
    int days = 5;
};

// The track the music stream was last asked to play (-1 none); the stream stays on its
// track even when the file is missing.
int music_track() {
    const StreamPlayer* p = adx_slot(snd_state().music_slot);
    return p && (p->flags & ADX_F_ACTIVE) ? p->track : -1;
}
Fakes* g = nullptr;

class SevsTest : public ::testing::Test {
protected:
    TestCard card;
    Fakes fakes;
    std::unique_ptr<SevsWork> w = std::make_unique<SevsWork>();

    void SetUp() override {
        g = &fakes;
        load_default_gen_param();
        for (int s = 0; s < GP_EVENT_COUNT; ++s)
            std::memset(gen_param_live() + GP_EVENT_OFS + size_t(s) * GP_EVENT_SIZE, 0, GP_EVENT_SIZE);
        frame_step_scale = 1;
        task_system_init();
        touch_region_task_open();
        game_flow_reset();
        game_flow().mode = game_flow().next_mode = EVENT;
        card.loaded = true;
        snd_bgm_stop(0);
        // The wipe's own layouts, so that it covers and uncovers as in the game.
        ui2d_use_root();
        aet_banks_reset();
        ui2d_write_rom(std::string("rom/2d/") + kAetBankNames[2], aet_write(battle_art_common_bank({})));
        ASSERT_TRUE(aet_load_bank(2));
        wipe_task_open();
        popup_task_open();
        ResultImports& imp = result_imports();
        imp.sched_eval = [](uint16_t id) { return g->sched.count(id) ? g->sched[id] : 0u; };
        imp.days_left = [](uint16_t) { return g->days; };
        imp.voice_play = [](int32_t) { return false; };
        imp.voice_length = [](int32_t) { return 90; };
        sevs_credit_reset();
    }
    void TearDown() override {
        snd_bgm_stop(0);
        result_imports() = result_imports_defaults();
        game_flow_reset();
        close_all_tasks();
        task_system_init();
        aet_banks_reset();
        g = nullptr;
    }
    // Event `id` in general-parameter slot `gp` and the player's event slot `ps`.
    void event(int gp, uint16_t id, int ps, uint32_t state, uint16_t battles = 0) {
        uint8_t* e = gen_param_live() + GP_EVENT_OFS + size_t(gp) * GP_EVENT_SIZE;
        bytes::put_u16le(e, id);
        std::memcpy(e + 48, "EVENT", 6);
        uint8_t* slot = card.pd.stats.b + PDATA_STATS_EVENTS + 16 * size_t(ps);
        bytes::put_u16le(slot, id);
        bytes::put_u16le(slot + 2, battles);
        fakes.sched[id] = state;
    }
    // One EVENT pass: the task's init, updates until it raises the done counter (at most
    // `frames`), its exit. The screen number shown, or -1.
    int pass(int frames = 2000) {
        *w = SevsWork{};
        sevs_task_init(w.get());
        int shown = -1;
        game_flow().result = 0;
        for (int f = 0; f < frames && game_flow().result == 0; ++f) {
            sevs_task_update(w.get());
            if (w->current_screen != -1) shown = w->current_screen;
            w->next_requested = f > 70;
            run_tasks();
        }
        sevs_task_exit(w.get());
        for (int f = 0; f < 600 && wipe_is_active(); ++f) run_tasks();
        return shown;
    }
};

TEST_F(SevsTest, EventPassesByTheEntriesAndTheirSchedule) {
    constexpr uint32_t kRunning = 0x2, kEnded = 0x4;
    struct Case {
        const char* name;
        std::vector<uint32_t> states;  // one solo event each, ids 0x0011, 0x0012, ..
        bool words_full;
        std::vector<int> screens;      // the screen each pass shows (-1 none), until no event is open
    };
    const Case cases[] = {
        {"no event", {}, false, {}},
        {"two running", {kRunning, kRunning}, false, {SEVS_REPORT, SEVS_REPORT}},
        {"ended without results", {kEnded}, false, {SEVS_END_RESULT}},
        {"not started: marked, no screen", {0}, false, {-1}},
        {"reported words full of stale events", {kRunning, kRunning, kRunning}, true, {SEVS_REPORT, SEVS_REPORT, SEVS_REPORT}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(card.pd.reported_events, 0, sizeof card.pd.reported_events);
        // Words full of events no longer held: each is given to a new report.
        if (c.words_full)
            for (int i = 0; i < PDATA_EVENTS; ++i) card.pd.reported_events[i] = uint16_t(0x700 + i);
        std::memset(card.pd.stats.b + PDATA_STATS_EVENTS, 0, 16 * 6);
        for (int s = 0; s < GP_EVENT_COUNT; ++s)
            std::memset(gen_param_live() + GP_EVENT_OFS + size_t(s) * GP_EVENT_SIZE, 0, GP_EVENT_SIZE);
        sevs_credit_reset();
        for (size_t i = 0; i < c.states.size(); ++i) {
            const uint16_t id = uint16_t(0x11 + i);
            event(int(i), id, int(i), c.states[i]);  // no results on the card: an ended one shows the notice
        }
        std::vector<int> shown;
        for (int guard = 0; guard < 8 && sevs_open_event_count() > 0; ++guard) shown.push_back(pass());
        EXPECT_EQ(shown, c.screens);
        EXPECT_EQ(sevs_open_event_count(), 0);
        if (c.states.empty()) {
            EXPECT_EQ(pass(3), -1) << "nothing to show still ends the mode";
        }
    }
}

// The demo data set's events, judged by the real schedule on a fixed day (2026-12-20,
// 15:00 game time): three running events report, the two ended ones show their results.
TEST_F(SevsTest, TheDemoEventsShowOneScreenOfEachKind) {
    std::vector<uint8_t> block(GEN_PARAM_SIZE);
    gen_param_build_defaults(block.data());
    sevs_demo_gen_param(block.data());
    ASSERT_TRUE(gen_param_load(block.data()));
    struct tm day{};
    day.tm_year = 2026 - 1900, day.tm_mon = 11, day.tm_mday = 20, day.tm_hour = 6;
    const int64_t at = timegm_utc(day);
    const struct {
        uint16_t id;
        uint32_t state_bit;
        int screen;
    } want[] = {{0x0011, 0x2, SEVS_REPORT}, {0x1012, 0x2, SEVS_TEAM_REPORT}, {0x3013, 0x2, SEVS_REPORT},
                {0x0014, 0x4, SEVS_END_RESULT}, {0x5015, 0x4, SEVS_RANKING_END_RESULT}};
    int slot = 0;
    for (const auto& e : want) {
        uint8_t rec[GP_EVENT_SIZE];
        EventRecord r;
        ASSERT_GE(gen_param_find_event(rec, e.id), 0) << e.id;
        ASSERT_TRUE(event_record_parse(rec, sizeof rec, r));
        const uint32_t state = event_sched_eval_at(r, at);
        EXPECT_TRUE(state & e.state_bit) << std::hex << e.id << " " << state;
        EXPECT_STRNE(sevs_event_name(rec), "");
        uint32_t t[5];
        sevs_event_thresholds(rec, t);
        EXPECT_GT(t[0], t[4]);
        fakes.sched[e.id] = state;  // the ended ones: no results on the card, the notice
        bytes::put_u16le(card.pd.stats.b + PDATA_STATS_EVENTS + 16 * size_t(slot++), e.id);
    }
    for (const auto& e : want) {
        SCOPED_TRACE(e.id);
        EXPECT_EQ(pass(), e.screen);
        EXPECT_EQ(w->event_id, e.id);
    }
    EXPECT_EQ(sevs_open_event_count(), 0);
}

// The demo data set's co-operative event: open all day on the fixed day, no report screen of
// its own, and a co-operative play of it takes its raid rule (the demo stage, five minutes).
TEST_F(SevsTest, TheDemoCoopEventIsOpenAndItsPlayTakesTheRaidRule) {
    std::vector<uint8_t> block(GEN_PARAM_SIZE);
    gen_param_build_defaults(block.data());
    sevs_demo_gen_param(block.data());
    ASSERT_TRUE(gen_param_load(block.data()));
    uint8_t rec[GP_EVENT_SIZE];
    EventRecord r;
    ASSERT_GE(gen_param_find_event(rec, 0x2016), 0);
    ASSERT_TRUE(event_record_parse(rec, sizeof rec, r));
    struct tm day{};
    day.tm_year = 2026 - 1900, day.tm_mon = 11, day.tm_mday = 20, day.tm_hour = 6;
    EXPECT_TRUE(event_sched_eval_at(r, timegm_utc(day)) & 0x2);
    EXPECT_EQ(sevs_screen_for(sevs_event_category(r.id), false), -1);
    GameFlowState& g = game_flow();
    g.play_type = 7;
    g.event_code = 0x2016;
    const int rule = current_rule_index();
    g.play_type = 0;
    g.event_code = 0;
    ASSERT_EQ(rule, 1);
    const uint8_t* t = gen_param_rule(rule);
    EXPECT_EQ(t[23], 3) << "a co-operative battle";
    EXPECT_EQ(t[4], 0) << "the demo stage";
    EXPECT_EQ(bytes::get_u16le(t + 8), 300);
}

// The demo data set's other events play their own short battle (a demo credit plays one
// through): the demo stage, two minutes, eight places; the scramble's pilots fight alone.
TEST_F(SevsTest, TheDemoEventBattlesTakeTheShortEventRule) {
    std::vector<uint8_t> block(GEN_PARAM_SIZE);
    gen_param_build_defaults(block.data());
    sevs_demo_gen_param(block.data());
    ASSERT_TRUE(gen_param_load(block.data()));
    GameFlowState& g = game_flow();
    const struct {
        uint16_t id;
        int kind;  // 0: two sides; 5: every pilot alone
    } events[] = {{0x0011, 0}, {0x1012, 0}, {0x3013, 5}};
    for (const auto& e : events) {
        SCOPED_TRACE(e.id);
        g.play_type = 6;
        g.event_code = e.id;
        const uint8_t* t = gen_param_rule(current_rule_index());
        g.play_type = 0;
        g.event_code = 0;
        EXPECT_EQ(t[4], 0) << "the demo stage";
        EXPECT_EQ(bytes::get_u16le(t + 8), 120);
        EXPECT_EQ(t[10], 8);
        EXPECT_EQ(t[23], e.kind) << "the battle kind";
    }
}

// The final results of an ended event lead on to its prize exchange when the player's EP
// pays for one of its prizes; a running event's report, a balance below every price and
// prices of 0 or below (disabled kinds) end the pass after the one screen. Left alone, the
// exchange's pick time runs out and nothing is paid.
TEST_F(SevsTest, TheFinalResultsLeadOnToThePrizeExchangeWhenItsPricesCanBePaid) {
    constexpr uint32_t kRunning = 0x2, kEnded = 0x4;
    const struct {
        const char* name;
        uint32_t state;
        uint32_t balance;
        int16_t prices[3];  // materials, avatar part, paint
        std::vector<int> screens;
    } cases[] = {
        {"ended, materials affordable", kEnded, 150, {120, 300, 200}, {SEVS_END_RESULT, SEVS_PRIZE}},
        {"ended, only the paint", kEnded, 200, {0, -5, 200}, {SEVS_END_RESULT, SEVS_PRIZE}},
        {"ended, below every price", kEnded, 100, {120, 300, 200}, {SEVS_END_RESULT}},
        {"ended, every kind disabled", kEnded, 500, {0, -1, 0}, {SEVS_END_RESULT}},
        {"running", kRunning, 500, {120, 300, 200}, {SEVS_REPORT}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(card.pd.reported_events, 0, sizeof card.pd.reported_events);
        sevs_credit_reset();
        event(0, 0x0014, 0, c.state);
        uint8_t* rec = gen_param_live() + GP_EVENT_OFS;
        for (int k = 0; k < 3; ++k) bytes::put_u16le(rec + sevsrec::PRICES + 2 * size_t(k), uint16_t(c.prices[k]));
        bytes::put_u32le(card.pd.stats.b + pdstats::EVENT_POINT, c.balance);
        *w = SevsWork{};
        sevs_task_init(w.get());
        std::vector<int> shown;
        game_flow().result = 0;
        for (int f = 0; f < 8000 && game_flow().result == 0; ++f) {
            sevs_task_update(w.get());
            if (w->current_screen != -1 && (shown.empty() || shown.back() != w->current_screen))
                shown.push_back(w->current_screen);
            w->next_requested = f > 70;
            run_tasks();
        }
        sevs_task_exit(w.get());
        for (int f = 0; f < 600 && wipe_is_active(); ++f) run_tasks();
        EXPECT_EQ(game_flow().result, 1) << "the pass ends";
        EXPECT_EQ(shown, c.screens);
        EXPECT_EQ(bytes::get_u32le(card.pd.stats.b + pdstats::EVENT_POINT), c.balance) << "nothing picked, nothing paid";
    }
}

TEST_F(SevsTest, TheDoneCounterWaitsForTheWipeAndTheCountdownForTheNotice) {
    event(0, 0x0011, 0, 0x2);
    sevs_task_init(w.get());
    sevs_task_update(w.get());
    ASSERT_EQ(w->current_screen, SEVS_REPORT);
    EXPECT_EQ(music_track(), 114);
    const int start = w->countdown;
    PopupWindow* notice = nullptr;
    ASSERT_TRUE(popup_open(&notice, 0, 0, 10.0f));
    run_tasks();
    ASSERT_TRUE(popup_is_busy());
    sevs_task_update(w.get());
    EXPECT_EQ(w->countdown, start) << "held while a notice is open";
    popup_close(&notice);
    for (int f = 0; f < 120 && popup_is_busy(); ++f) run_tasks();
    ASSERT_FALSE(popup_is_busy());
    sevs_task_update(w.get());
    EXPECT_EQ(w->countdown, start - 1);

    game_flow().result = 0;
    for (int f = 0; f < 100 && (w->frame->flags & SEVS_F_INACTIVE); ++f) sevs_task_update(w.get());
    w->next_requested = 1;  // the results modes' time-up, taken as a press
    for (int f = 0; f < 5 && !w->wipe_wait; ++f) sevs_task_update(w.get());
    ASSERT_TRUE(w->wipe_wait);
    sevs_task_update(w.get());
    ASSERT_TRUE(wipe_is_active()) << "the wipe is started";
    EXPECT_FALSE(wipe_is_covered());
    EXPECT_EQ(game_flow().result, 0) << "not before the wipe covers";
    for (int f = 0; f < 120 && !wipe_is_covered(); ++f) {
        sevs_task_update(w.get());
        EXPECT_EQ(game_flow().result, 0) << "not before the wipe covers";
        run_tasks();
    }
    ASSERT_TRUE(wipe_is_covered());
    sevs_task_update(w.get());
    EXPECT_GT(game_flow().result, 0);
    sevs_task_exit(w.get());
}

TEST_F(SevsTest, ResultScreensPlayTheResultTrack) {
    event(0, 0x0011, 0, 0x4);  // no results on the card
    sevs_task_init(w.get());
    EXPECT_EQ(w->pending_screen, SEVS_END_RESULT);
    EXPECT_EQ(w->results_missing, 1);
    EXPECT_EQ(music_track(), 131);
    sevs_task_exit(w.get());
    // A running ranking event has no report screen.
    std::memset(card.pd.stats.b + PDATA_STATS_EVENTS, 0, 16 * 6);
    event(1, 0x5001, 1, 0x2);
    *w = SevsWork{};
    sevs_task_init(w.get());
    EXPECT_EQ(w->nothing_to_show, 1);
    sevs_task_exit(w.get());
}

TEST_F(SevsTest, TheNextButtonReportsOnePressAndIgnoresItWhileInactive) {
    SevsFrame f;
    sevs_frame_construct(&f);
    sevs_frame_setup(&f, w.get());
    f.flags = SEVS_F_START | SEVS_F_INACTIVE | SEVS_F_DIM;
    w->next_requested = 1;
    sevs_frame_update(&f, w.get());
    EXPECT_FALSE(f.flags & SEVS_F_PRESSED) << "inactive";
    f.flags &= ~(SEVS_F_INACTIVE | SEVS_F_DIM);
    sevs_frame_update(&f, w.get());
    EXPECT_TRUE(f.flags & SEVS_F_PRESSED);
    EXPECT_TRUE(f.flags & SEVS_F_INACTIVE) << "a press makes the button inactive";
    sevs_frame_update(&f, w.get());
    EXPECT_FALSE(f.flags & SEVS_F_PRESSED) << "reported for one frame";
    EXPECT_TRUE(f.flags & SEVS_F_DONE) << "no button art: its animation counts as finished";
    EXPECT_EQ(w->frame_active, 1);
    f.flags |= SEVS_F_ACCEPTED;
    sevs_frame_update(&f, w.get());
    EXPECT_EQ(w->frame_active, 0);
    sevs_frame_release(&f);
    sevs_frame_destruct(&f);
}

TEST(SevsGauge, ArrowHeightByThresholds) {
    const uint32_t t[5] = {1000, 800, 600, 400, 200};
    const struct {
        uint32_t ep;
        float h;
    } cases[] = {{2000, 1.0f}, {1000, 1.0f}, {800, 0.9f}, {900, 0.95f}, {600, 0.7f},
                 {400, 0.4f},  {200, 0.0f}, {100, 0.0f}, {300, 0.2f}};
    for (const auto& c : cases) EXPECT_NEAR(sevs_ep_gauge_height(c.ep, t), c.h, 1e-5f) << c.ep;
}

TEST(SevsGauge, TeamSplitsAndCountUps) {
    SevsTeamSplit s;
    EXPECT_TRUE(sevs_team_split_by_time(&s));
    EXPECT_FLOAT_EQ(s.share_vova, 0.5f) << "both totals 0";
    s.total_vova = 300;
    s.total_ziv = 100;
    s.duration = 10;
    s.frames_left = 5;
    EXPECT_FALSE(sevs_team_split_by_time(&s));
    EXPECT_EQ(s.shown_vova, 150);
    EXPECT_FLOAT_EQ(s.share_vova, 0.375f);
    SevsTeamSplit t;
    t.total_vova = 10;
    t.total_ziv = 0;
    EXPECT_FALSE(sevs_team_split_step(&t, 0.0f));
    EXPECT_FLOAT_EQ(t.share_vova, 0.5f);
    EXPECT_TRUE(sevs_team_split_step(&t, 20.0f)) << "held at the totals";
    EXPECT_EQ(t.shown_vova, 10);

    SevsCounter ep, score;
    SevsEpGauge gauge;
    sevs_ep_gauge_build(&ep, &score, &gauge, nullptr);
    ep.target = 10;
    ep.step = 4;
    gauge.play |= 0x2;
    for (int f = 0; f < 3; ++f) sevs_ep_gauge_update(&gauge);
    EXPECT_EQ(ep.value, 10) << "an overshooting step stops on the target";
    EXPECT_FALSE(gauge.play & 0x2);
    sevs_ep_gauge_release(&gauge);
}

TEST_F(SevsTest, TheRunningReportWaitsASecondThenFifteenAndLeaves) {
    event(0, 0x0011, 0, 0x2, 3);
    uint8_t* slot = card.pd.stats.b + PDATA_STATS_EVENTS;
    for (int i = 0; i < 5; ++i) bytes::put_u16le(slot + 4 + 2 * size_t(i), uint16_t(10 * (i + 1)));
    sevs_task_init(w.get());
    sevs_task_update(w.get());
    ASSERT_NE(w->frame, nullptr);
    EXPECT_TRUE(w->frame->flags & SEVS_F_INACTIVE);
    EXPECT_EQ(w->talk_time, 90.0f - 1.0f) << "a muted voice still moves the mouth for its length";
    int f = 1;
    for (; f < 200 && (w->frame->flags & SEVS_F_INACTIVE); ++f) sevs_task_update(w.get());
    EXPECT_NEAR(f, 61, 2) << "the button becomes active after one second";
    for (; f < 2000 && !w->wipe_wait; ++f) sevs_task_update(w.get());
    EXPECT_NEAR(f, 61 + 900, 4) << "and leaves by itself fifteen seconds later";
    sevs_task_exit(w.get());
}

}  // namespace

namespace {

class SevsEndTest : public SevsTest {
protected:
    ScreenProbe sound;
    EventReport report;
    void SetUp() override {
        SevsTest::SetUp();
        popup_task_open();
    }
    uint16_t settled_id = 0;
    // An ended event whose report the score settled as `report`: the card holds no results,
    // so the init takes the event as one without them; start() then puts the settled report
    // where the score's take leaves it.
    void settled(uint16_t id) {
        event(0, id, 0, 0x4);
        report.event_code = id;
        settled_id = id;
    }
    void start() {
        sevs_task_init(w.get());
        if (settled_id == 0) return;
        ASSERT_EQ(w->event_id, settled_id);
        event_report_write(report, w->final_result);
        w->results_missing = 0;
    }
    int run_until_done(int frames) {
        game_flow().result = 0;
        for (int f = 1; f <= frames; ++f) {
            run_tasks();
            sevs_task_update(w.get());
            if (w->wipe_wait) return f;
        }
        return -1;
    }
};

TEST_F(SevsEndTest, MissingResultsShowTheNoticeAndLeaveWhenItCloses) {
    event(0, 0x0011, 0, 0x4);  // no results on the card
    sevs_task_init(w.get());
    sevs_task_update(w.get());
    ASSERT_EQ(w->current_screen, SEVS_END_RESULT);
    const int f = run_until_done(60 * 20);
    EXPECT_GT(f, 60) << "the notice waits for its answer or its 10 s";
    EXPECT_LT(f, 60 * 15);
    sevs_task_exit(w.get());
}

TEST_F(SevsEndTest, APlaceBeyondFiftyPlaysItsTierAndAPressWithoutRewardLeavesAtOnce) {
    const struct {
        int32_t place_less_one, tier;
        int32_t cue;
    } cases[] = {{0, 0, 0x1019B}, {49, 3, 0x1019B}, {50, 2, 0x1019D}, {120, 7, 0x1019E}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.place_less_one);
        std::memset(card.pd.reported_events, 0, sizeof card.pd.reported_events);
        report = EventReport{};
        report.place_less_one = c.place_less_one;
        report.score_tier = c.tier;
        settled(0x0011);
        *w = SevsWork{};
        sound.clear();
        start();
        EXPECT_GT(run_until_done(3000), 0) << "runs to its end";
        EXPECT_NE(std::find(sound.cues().begin(), sound.cues().end(), c.cue), sound.cues().end()) << std::hex << c.cue;
        sevs_task_exit(w.get());
    }
    // A press during the count-up, no counter reward: straight to the button leaving.
    std::memset(card.pd.reported_events, 0, sizeof card.pd.reported_events);
    report = EventReport{};
    bytes::put_u16le(report.slot, 0x0011);
    bytes::put_u16le(report.slot + 4, 900);
    settled(0x0011);
    *w = SevsWork{};
    start();
    for (int f = 0; f < 62; ++f) sevs_task_update(w.get());
    w->next_requested = 1;
    const int f = run_until_done(60);
    EXPECT_GT(f, 0) << "no reward to show: the screen leaves with the button";
    sevs_task_exit(w.get());
}

}  // namespace

namespace {

class SevsBattleTest : public ::testing::Test {
protected:
    TestCard card;
    std::unique_ptr<SevsWork> w = std::make_unique<SevsWork>();
    // The battle's result area of this cabinet's player's score record, as the end tally
    // leaves it: the seconds and the won draws of the reward set.
    static void put_battle(float seconds, std::initializer_list<EventBattleAward> awards) {
        ScoreRecord* r = score_record(-2);
        ASSERT_NE(r, nullptr);
        std::memset(r->result, 0, sizeof r->result);
        uint32_t u;
        std::memcpy(&u, &seconds, sizeof u);
        bytes::put_u32le(r->result + 60, u);
        RewardSet set;
        for (const EventBattleAward& a : awards) {
            RewardEntry& e = set.entries[set.count++];
            e.chance = 100;
            e.seed_kind = int16_t(a.counter);
            e.seed_count = int16_t(a.amount);
        }
        reward_set_write(set, r->result + 156);
    }
    void SetUp() override {
        load_default_gen_param();
        frame_step_scale = 1;
        task_system_init();
        touch_region_task_open();
        game_flow_reset();
        card.loaded = true;
        set_local_player(0);
        put_battle(0.0f, {});
        ResultImports& imp = result_imports();
        imp.voice_play = [](int32_t) { return false; };
        imp.voice_length = [](int32_t) { return 0; };
        imp.days_left = [](uint16_t) { return 2; };
    }
    void TearDown() override {
        if (ScoreRecord* r = score_record(-2)) std::memset(r->result, 0, sizeof r->result);
        score_env().battle_kind = 0;
        result_imports() = result_imports_defaults();
        game_flow_reset();
        task_system_init();
    }
    // Runs screen `number` in a frame until it reports done; the frames taken, or -1.
    int run(int number, int press_at, int limit) {
        SevsEmbed h;
        w->current_screen = number;
        sevs_embed_open(&h, w.get());
        EXPECT_NE(h.screen, nullptr);
        int done = -1;
        for (int f = 0; f < limit && h.screen; ++f) {
            if (w->countdown > 0) --w->countdown;
            w->next_requested = f >= press_at;
            sevs_frame_update(h.frame, w.get());
            if (h.screen->update(w.get())) {
                done = f;
                break;
            }
        }
        sevs_embed_close(&h, w.get());
        return done;
    }
};

TEST_F(SevsBattleTest, AwardsReachTheCountersOnceWhenTheButtonHasLeft) {
    for (int number : {SEVS_RESULT, SEVS_TEAM_RESULT}) {
        SCOPED_TRACE(number);
        auto counter = [this](int m) { return bytes::get_u16le(card.pd.stats.b + pdstats::MATERIALS + 2 * size_t(m)); };
        const int before[3] = {counter(29), counter(12), counter(34)};
        // Counter 12 is not a counter of the award list: not added.
        put_battle(95.0f, {{29, 2}, {12, 5}, {34, 1}});
        *w = SevsWork{};
        EXPECT_GT(run(number, 1 << 30, 60 * 60), 0) << "ends by itself";
        EXPECT_EQ(counter(29), before[0] + 2);
        EXPECT_EQ(counter(12), before[1]);
        EXPECT_EQ(counter(34), before[2] + 1);
    }
}

TEST_F(SevsBattleTest, APressWithoutAwardsGoesStraightToTheEnd) {
    // Ten awards, the most the block holds, and no press: the award window and its wait.
    put_battle(0.0f, {{29, 1}, {29, 1}, {29, 1}, {29, 1}, {29, 1}, {29, 1}, {29, 1}, {29, 1}, {29, 1}, {29, 1}});
    *w = SevsWork{};
    const int slow = run(SEVS_RESULT, 1 << 30, 60 * 60);
    put_battle(0.0f, {});
    *w = SevsWork{};
    const int pressed = run(SEVS_RESULT, 61, 60 * 60);
    EXPECT_GT(slow, 0);
    EXPECT_GT(pressed, 0);
    EXPECT_LT(pressed, slow - 200) << "no award window, no five-second wait";
}

}  // namespace

namespace {

TEST(SevsRanking, PeriodWindowsCountTheNightOn) {
    const struct {
        uint16_t start, end;
        const char* text;
    } cases[] = {{0x1700, 0x011E, "23:00〜25:30"}, {0x063B, 0x0800, "30:59〜08:00"}, {0x0C00, 0x0D1E, "12:00〜13:30"},
                 {0x0700, 0x0000, "07:00〜24:00"}};
    for (const auto& c : cases) {
        char text[64];
        sevs_period_text(c.start, c.end, text, sizeof text);
        EXPECT_STREQ(text, c.text);
    }
}

TEST_F(SevsEndTest, ARankingResultRunsToItsEndWithAndWithoutItsRecords) {
    for (bool missing : {false, true}) {
        SCOPED_TRACE(missing);
        std::memset(card.pd.reported_events, 0, sizeof card.pd.reported_events);
        std::memset(card.pd.stats.b + PDATA_STATS_EVENTS, 0, 16 * 6);
        report = EventReport{};
        report.event_code = 0x5001;
        report.rows[0].valid = 1;
        report.rows[0].value = 12345;
        report.rows[0].count_less_one = 9;
        report.rows[0].sub_tier = 2;
        if (missing) {
            event(0, 0x5001, 0, 0x4);  // no results on the card
            settled_id = 0;
        } else {
            settled(0x5001);
        }
        *w = SevsWork{};
        start();
        sevs_task_update(w.get());
        ASSERT_EQ(w->current_screen, SEVS_RANKING_END_RESULT);
        EXPECT_GT(run_until_done(60 * 30), 0);
        sevs_task_exit(w.get());
    }
}

}  // namespace

namespace {

TEST(SevsScramble, ARankUpFromTheMiddleClimbsThenStartsTheNextRankHalfway) {
    SevsScrmGauge g;
    sevs_scrm_gauge_begin(&g, 1, 3, 0, 120, 0.0f);
    EXPECT_FLOAT_EQ(g.ratio, 0.5f);
    EXPECT_FLOAT_EQ(g.target_ratio, 1.0f);
    g.animating = 1;
    int frames = 0;
    while (g.animating && frames < 500) {
        sevs_scrm_gauge_step(&g, true, false, 1.0f, false);
        ++frames;
    }
    EXPECT_NEAR(frames, 60, 1);
    EXPECT_EQ(g.live, 2);
    EXPECT_FLOAT_EQ(g.ratio, 0.5f);
    EXPECT_FLOAT_EQ(g.shown, 0.0f);
    // At the top rank a rank-up stays there; a skip finishes at once.
    sevs_scrm_gauge_begin(&g, 3, 3, 0, 150, 20.0f);
    sevs_scrm_gauge_step(&g, true, false, 1.0f, true);
    EXPECT_EQ(g.live, 3);
    EXPECT_FALSE(g.animating);
    // A loss without a rank change stops on its points.
    sevs_scrm_gauge_begin(&g, 2, 3, 0, -30, 10.0f);
    g.animating = 1;
    for (int f = 0; f < 500 && g.animating; ++f) sevs_scrm_gauge_step(&g, false, false, 1.0f, false);
    EXPECT_EQ(g.live, 2);
    EXPECT_FLOAT_EQ(g.shown, -20.0f);
    EXPECT_TRUE(sevs_scrm_rank_is_edge(0));
    EXPECT_TRUE(sevs_scrm_rank_is_edge(3));
    EXPECT_FALSE(sevs_tscrm_rank_is_edge(1));
}

TEST_F(SevsBattleTest, AScrambleRankChangeIsStoredWhenTheButtonHasLeft) {
    // The scramble block: a gauge change of 150 that ranks up.
    ScoreRecord* r = score_record(-2);
    ASSERT_NE(r, nullptr);
    bytes::put_u32le(r->result + 40, 150);
    r->result[44] = 1;
    // The title server's highest ranks, solo and team: 3 (none given, a rank never moves).
    uint8_t* gp = gen_param_live();
    const uint8_t kept[2] = {gp[0x5C], gp[0x5D]};
    gp[0x5C] = gp[0x5D] = 3;
    for (int number : {SEVS_SCRM_RESULT, SEVS_TEAM_SCRM_RESULT}) {
        SCOPED_TRACE(number);
        score_env().battle_kind = number == SEVS_TEAM_SCRM_RESULT ? kBattleKindTeamAether : kBattleKindSolo;
        const size_t at = number == SEVS_SCRM_RESULT ? pdstats::SCRM_RANK : pdstats::TEAM_SCRM_RANK;
        card.pd.stats.b[at] = 1;
        card.pd.stats.b[at + 1] = 7;
        *w = SevsWork{};
        w->stats = card.pd.stats;
        EXPECT_GT(run(number, number == SEVS_TEAM_SCRM_RESULT ? 500 : 1 << 30, 60 * 60), 0);
        EXPECT_EQ(card.pd.stats.b[at], 2);
        EXPECT_EQ(card.pd.stats.b[at + 1], 0);
    }
    // At the server's highest rank the same change holds the rank.
    gp[0x5C] = gp[0x5D] = 1;
    for (int number : {SEVS_SCRM_RESULT, SEVS_TEAM_SCRM_RESULT}) {
        SCOPED_TRACE(number);
        score_env().battle_kind = number == SEVS_TEAM_SCRM_RESULT ? kBattleKindTeamAether : kBattleKindSolo;
        const size_t at = number == SEVS_SCRM_RESULT ? pdstats::SCRM_RANK : pdstats::TEAM_SCRM_RANK;
        card.pd.stats.b[at] = 1;
        card.pd.stats.b[at + 1] = 7;
        *w = SevsWork{};
        w->stats = card.pd.stats;
        EXPECT_GT(run(number, number == SEVS_TEAM_SCRM_RESULT ? 500 : 1 << 30, 60 * 60), 0);
        EXPECT_EQ(card.pd.stats.b[at], 1) << "the highest rank";
    }
    gp[0x5C] = kept[0], gp[0x5D] = kept[1];
}

}  // namespace
