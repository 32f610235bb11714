// The co-operative experience page and its counting: count-up lengths, level-ups through the
// gauge, the cap, the skip and the record's times.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "customize/cstm_table.h"
#include "enemy/ene_event.h"
#include "customize/item_work.h"
#include "result/results/rslt_art.h"
#include "result/results/rslt_coop_exp.h"
#include "sound/snd_state.h"
#include "result/results/rslt_frame.h"
#include "rslt_fixture.h"
#include "score/score_env.h"

namespace {

int frames_until(CoopExpRun& r, bool (CoopExpRun::*step)(int)) {
    int f = 0;
    while (!(r.*step)(1) && f < 1000) ++f;
    return f + 1;
}

TEST(CoopExp, CountUpLengthByGain) {
    struct Case {
        int gained, frames;
    } cases[] = {{50, 50}, {5000, 120}, {0, 1}, {-3, 1}, {200000, 120}};
    for (const Case& c : cases) {
        CoopExpInputs in;
        in.gained = c.gained;
        in.cap = 50;
        CoopExpRun r;
        r.begin(in);
        EXPECT_EQ(frames_until(r, &CoopExpRun::count_step), c.frames) << c.gained;
        EXPECT_EQ(r.shown, std::max(std::min(c.gained, 99999), 0)) << c.gained;
    }
}

TEST(CoopExp, ThreeLevelUpsAndTheVoiceAtTheLast) {
    CoopExpInputs in;
    in.level_before = 2, in.into_before = 100;
    in.level_after = 5, in.into_after = 40;
    in.gained = coop_exp_need(2) - 100 + coop_exp_need(3) + coop_exp_need(4) + 40;
    in.cap = 50;
    CoopExpRun r;
    r.begin(in);
    EXPECT_EQ(r.total, in.gained);
    EXPECT_EQ(r.gauge_length, 120);
    std::vector<int> ups;
    for (int f = 0; f < 200 && !r.gauge_step(1); ++f)
        if (ups.empty() || ups.back() != r.level_ups) ups.push_back(r.level_ups);
    EXPECT_EQ(r.level_ups, 3);
    EXPECT_EQ(r.level, 5);
    EXPECT_EQ(r.into, 40);
    EXPECT_EQ(r.voice_at, 3) << "the voice plays after the third level-up only";
    EXPECT_TRUE(r.final_reached);
}

TEST(CoopExp, CapSkipAndNoExperience) {
    CoopExpInputs in;
    in.level_before = 9, in.level_after = 12, in.cap = 9, in.into_before = 10, in.into_after = 500, in.gained = 900;
    CoopExpRun r;
    r.begin(in);
    EXPECT_EQ(r.after, 9) << "held to the cap";
    for (int f = 0; f < 200; ++f) r.gauge_step(1);
    EXPECT_EQ(r.level_ups, 0);
    EXPECT_TRUE(r.at_max);
    // The skip puts every figure at its final value in one go.
    CoopExpInputs two;
    two.level_before = 0, two.level_after = 2, two.cap = 20, two.into_after = 7, two.gained = 600;
    CoopExpRun s;
    s.begin(two);
    s.count_step(3);
    s.complete();
    EXPECT_EQ(s.shown, 600);
    EXPECT_EQ(s.level, 2);
    EXPECT_EQ(s.level_ups, 2);
    EXPECT_EQ(s.into, 7);
    EXPECT_EQ(s.needed, coop_exp_need(2));
    // Practice at half the cap with the level's experience full: no experience, no bonus.
    CoopExpInputs half;
    half.no_gauge = true, half.cap = 20, half.level_before = 10, half.into_before = coop_exp_need(10), half.bonus = 30;
    CoopExpRun h;
    h.begin(half);
    EXPECT_TRUE(h.no_exp);
    EXPECT_EQ(h.bonus, 0);
}

TEST(CoopExp, NeedsAndTimes) {
    EXPECT_EQ(coop_exp_need(0), 210);
    EXPECT_EQ(coop_exp_need(998), 30150);
    EXPECT_EQ(coop_exp_need(999), -1);
    EXPECT_EQ(coop_exp_need(-1), -1);
    int m = 0, s = 0;
    coop_exp_split_time(754, &m, &s);
    EXPECT_EQ(m, 12);
    EXPECT_EQ(s, 34);
    coop_exp_split_time(6000, &m, &s);
    EXPECT_EQ(m, 99);
    EXPECT_EQ(s, 0);
    coop_exp_split_time(-1, &m, &s);
    EXPECT_EQ(m, -1);
    EXPECT_EQ(s, -1);
}

TEST(CoopExp, DigitSpritesByTable) {
    struct Case {
        int table;
        char c;
        uint32_t sprite;
    } cases[] = {
        {COOP_DIGITS_GETEXP, '0', 0x87017F}, {COOP_DIGITS_GETEXP, '1', 0x870182}, {COOP_DIGITS_GETEXP, '9', 0x870192},
        {COOP_DIGITS_GETEXP, ' ', 0x870180}, {COOP_DIGITS_GETEXPL, '0', 0x870181}, {COOP_DIGITS_GETEXPL, '9', 0x870193},
        {COOP_DIGITS_GETEXPL, ' ', 0x870181}, {COOP_DIGITS_BONUS, '0', 0x870173}, {COOP_DIGITS_BONUS, '9', 0x87017D},
        {COOP_DIGITS_BONUS, ' ', 0x870174},   {COOP_DIGITS_BONUSL, '5', 0},         {COOP_DIGITS_MINUTES, '9', 0x870166},
        {COOP_DIGITS_MINUTES, ':', 0x87015D}, {COOP_DIGITS_SECONDS, ':', 0x870173}, {COOP_DIGITS_SCORE, '-', 0x87017E},
        {COOP_DIGITS_COUNTS, '9', 0x870172},  {COOP_DIGITS_LEVEL0, '9', 0x8701A6},  {COOP_DIGITS_LEVEL1, '9', 0x8701A7},
        {COOP_DIGITS_LEVEL1, ':', 0x8701A9},  {COOP_DIGITS_EXP, ':', 0x870169},     {COOP_DIGITS_EXP, 'x', 0},
        {COOP_DIGITS_TABLES, '1', 0},         {-1, '1', 0},
    };
    for (const Case& k : cases)
        EXPECT_EQ(coop_exp_digit_sprite(k.table, k.c), k.sprite) << k.table << " '" << k.c << "'";
}

TEST(CoopExp, PlacesAndRecordSprites) {
    const char* five = "  120";
    for (int p = 0; p < 5; ++p) EXPECT_EQ(coop_exp_place_char(120, 5, p), five[p]) << p;
    EXPECT_EQ(coop_exp_place_char(123456, 5, 0), '9') << "held to five places";
    EXPECT_EQ(coop_exp_place_char(-5, 3, 2), '0') << "a negative figure shows 0";
    EXPECT_EQ(coop_exp_place_char(5, 3, 7), ' ');
    EXPECT_EQ(coop_exp_difficulty_sprite(-3), 0x87014Eu);
    EXPECT_EQ(coop_exp_difficulty_sprite(2), 0x870150u);
    EXPECT_EQ(coop_exp_difficulty_sprite(9), 0x87014Fu);
    EXPECT_EQ(coop_exp_outcome_sprite(true, true, false), 0x870227u);
    EXPECT_EQ(coop_exp_outcome_sprite(true, false, false), 0x87022Fu);
    EXPECT_EQ(coop_exp_outcome_sprite(false, true, false), 0x870230u);
    EXPECT_EQ(coop_exp_outcome_sprite(false, false, false), 0x87022Eu);
    EXPECT_EQ(coop_exp_outcome_sprite(true, true, true), 0x870151u);
}

}  // namespace

namespace {

class CoopExpPage : public ResultsFixture {
protected:
    std::unique_ptr<RsltWork> work = std::make_unique<RsltWork>();
    void SetUp() override {
        ResultsFixture::SetUp();
        set_rule_coop_max_level(score_env().rule_byte60, 999);  // the end of the experience table
        *work = RsltWork{};
        work->mode = 8;
        // Level index 2 with 100 into it, to index 5 with 40 into it.
        ScoreRecord* r = score_record(-2);
        ASSERT_NE(r, nullptr);
        // The record holds the gain and the experience into each level, as the scoring
        // leaves them.
        put32(r->result, 140, coop_exp_need(2) - 100 + coop_exp_need(3) + coop_exp_need(4) + 40);
        put32(r->result, 144, 40);
        put32(r->result, 148, 100);
        put32(r->result, 152, 5);
        put32(r->result, 156, 2);
        put32(r->result, 168, 30);  // difficulty gauge values after and before
        put32(r->result, 172, 10);
    }
    int run(RsltModeCoopExp& page, int skip_at = -1, int max_frames = 3000) {
        int f = 0;
        for (; f < max_frames; ++f) {
            if (f == skip_at) work->frame.next.state = 3;
            if (work->limit_frames > 0) --work->limit_frames;
            if (work->lock_frames > 0) --work->lock_frames;
            const bool done = page.update(work.get());
            snd_delayed_step(1.0f);  // the sound layer's step of the frame
            sound.take();
            if (done) break;
        }
        return f;
    }
};

// The record's count-up sound: ten of them once the page opens and four more at the record's
// frame 100, every one played through the sound layer's ten delayed slots (the second batch
// waits for the record's frame 100 also when the record animation is missing or shorter).
TEST_F(CoopExpPage, EveryRecordCueIsPlayed) {
    card.mark();  // what the page stores from here
    RsltModeCoopExp page;
    page.begin(work.get());
    int f = 0;
    for (; f < 200 && page.phase < 2; ++f) run(page, -1, 1);
    ASSERT_GE(page.phase, 2);
    EXPECT_GE(f, 100) << "the second batch at the record's frame 100";
    for (int i = 0; i < 20; ++i) {
        snd_delayed_step(1.0f);
        sound.take();
    }
    EXPECT_EQ(sound.count(0x10445), 14);
    page.end(work.get());
}

TEST_F(CoopExpPage, ThreeLevelUpsThenTheWipeAndNothingWritten) {
    card.mark();
    card.mark();  // what the page stores from here
    RsltModeCoopExp page;
    page.begin(work.get());
    EXPECT_EQ(page.run.gained, page.run.total);
    EXPECT_LT(run(page), 3000);
    EXPECT_EQ(page.run.level, 5);
    EXPECT_EQ(page.banners, 3);
    EXPECT_EQ(page.voices, 1) << "the level-up voice only after the last level-up";
    EXPECT_FLOAT_EQ(page.ratio_shown, page.ratio_after);
    page.end(work.get());
    EXPECT_FALSE(card.stats_changed());
}

TEST_F(CoopExpPage, SkipDuringTheCountUpPutsEveryFigureAtItsEnd) {
    card.mark();  // what the page stores from here
    RsltModeCoopExp page;
    page.begin(work.get());
    const int f = run(page, 5);
    EXPECT_LE(f, 6) << "done on the frame of the skip (the wipe covers at once here)";
    EXPECT_EQ(page.run.shown, page.run.gained);
    EXPECT_EQ(page.run.level, 5);
    EXPECT_EQ(page.run.into, 40);
    EXPECT_FLOAT_EQ(page.ratio_shown, page.ratio_after);
    page.end(work.get());
    for (int32_t h : page.held) EXPECT_EQ(h, 0) << "held cues are released";
}

// The new-items banner: raised once when a level the gauge passes is the union-level condition
// of an item the player may buy now (available, not owned), also when the page is skipped.
TEST_F(CoopExpPage, NewItemsBannerForALevelThatMakesAnItemBuyable) {
    ASSERT_TRUE(cstm_table_install(cstm_table_demo()));
    CustomCondition& c = const_cast<CustomItem*>(cstm_get_item(3024))->cond;
    const CustomCondition saved = c;
    c.unlock = 0x1;  // always met: the item is available
    c.acquire = 0x800000;
    struct Case {
        const char* name;
        uint32_t level;
        bool owned;
        int skip_at;
        int banners;
    } cases[] = {
        {"level 4 passed", 4, false, -1, 1},
        {"level 7 not reached", 7, false, -1, 0},
        {"already owned", 4, true, -1, 0},
        {"skipped past level 4", 4, false, 3, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        c.key_value = k.level;
        card.items = CustomItemWork{};
        cstm_item_work_set_owned(&card.items, 3024, k.owned);
        const CustomItemWork held = card.items;
        *work = RsltWork{};
        work->mode = 8;
        card.mark();  // what the page stores from here
        RsltModeCoopExp page;
        page.begin(work.get());
        EXPECT_EQ(std::count(page.unlockables.begin(), page.unlockables.end(), 3024), k.owned ? 0 : 1);
        run(page, k.skip_at);
        EXPECT_EQ(page.run.level, 5);
        EXPECT_EQ(page.new_item_banners, k.banners);
        page.end(work.get());
        EXPECT_EQ(std::memcmp(card.items.b, held.b, sizeof held.b), 0) << "the player's item block is only read";
    }
    c = saved;
    cstm_table_release();
}

TEST_F(CoopExpPage, KillCountsAreHeldToTheirPlaces) {
    ScoreRecord* r = score_record(-2);
    r->linked_ready_kills = 3, r->special_unit_kills = 1200, r->linked_kills = 10, r->drone_kills = 12345;
    int k[4];
    coop_exp_kill_counts(k);
    EXPECT_EQ(k[0], 3);
    EXPECT_EQ(k[1], 999);
    EXPECT_EQ(k[2], 0) << "other units: linked kills less aces and specials, not below 0";
    EXPECT_EQ(k[3], 9999);
    r->special_unit_kills = 2;
    coop_exp_kill_counts(k);
    EXPECT_EQ(k[2], 5);
    r->linked_ready_kills = r->special_unit_kills = r->linked_kills = r->drone_kills = 0;
}

// The order phases of the record come from the enemies' boss gauges: a phase that did not
// happen reads -1 (dash, no count, no total, no core grade), a count is held to 99.
struct PhaseEvent {
    int key = -1;  // -1: the phase did not happen
    int duration = 0, conquered = 0;
    uint32_t elapsed_ms = 0;
    bool finished = false;
};
void run_phases(const PhaseEvent& opening, const PhaseEvent& main) {
    ene_situation_free();
    ene_situation_reset(nullptr);
    uint32_t now = 1000;
    for (const PhaseEvent* p : {&opening, &main}) {
        if (p->key < 0) continue;
        EneEvent e;
        e.key = p->key, e.type = p == &opening ? ENE_EV_OPENING : ENE_EV_MAIN;
        e.state = e.request_state = p->finished ? 3 : 2;
        e.start = now, e.duration = p->duration, e.conquered = p->conquered;
        e.finish = now + p->elapsed_ms;
        ene_event_apply(e);
        now += p->elapsed_ms;
    }
    ene_situation_set_now(now);
}

TEST_F(CoopExpPage, OrderPhasesFromTheBossGaugesAndTheOrderBonusFromTheRecord) {
    struct Case {
        const char* name;
        PhaseEvent a, b;
        int time0, count0, time1, count1, total;
    } cases[] = {
        {"none happened", {}, {}, -1, -1, -1, -1, -1},
        {"first only, to its limit", {3, 300, 4, 300000, true}, {}, 300, 4, -1, -1, -1},
        {"both; the second running", {3, 300, 150, 120900, true}, {4, 900, 2, 634200, false}, 120, 99, 634, 2, 754},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run_phases(c.a, c.b);
        CoopOrderPhase phases[2];
        EXPECT_EQ(coop_order_phase(phases), c.a.key >= 0 || c.b.key >= 0);
        const CoopExpPhaseFigures f = coop_exp_phase_figures(phases);
        EXPECT_EQ(f.time[0], c.time0);
        EXPECT_EQ(f.count[0], c.count0);
        EXPECT_EQ(f.time[1], c.time1);
        EXPECT_EQ(f.count[1], c.count1);
        EXPECT_EQ(f.total, c.total);
        EXPECT_EQ(f.second_happened, c.b.key >= 0);
    }
    ScoreRecord* r = score_record(-2);
    put32(r->result, 176, 45);
    card.mark();  // what the page stores from here
    RsltModeCoopExp page;
    page.begin(work.get());
    EXPECT_EQ(page.run.bonus, 45);
    EXPECT_TRUE(page.phase_figures.second_happened);
    page.end(work.get());
    put32(r->result, 176, 0);
    ene_situation_free();
    ene_situation_reset(nullptr);
}

TEST(CoopExpRecord, CoreBreakGradeByTheEnemySidesGauge) {
    constexpr uint32_t kNone = 0x870151;
    struct Case {
        bool none, second;
        float gauge;
        uint32_t want;
    } cases[] = {
        {true, true, 0.9f, kNone},     {false, false, 0.9f, kNone}, {false, true, -1.0f, kNone},
        {false, true, 0.8f, 0x87022D}, {false, true, 0.79f, 0x87022C}, {false, true, 0.4f, 0x87022B},
        {false, true, 0.2f, 0x87022A}, {false, true, 0.01f, 0x870229}, {false, true, 0.0f, 0x870228},
    };
    for (const Case& c : cases)
        EXPECT_EQ(coop_exp_core_break_sprite(c.none, c.second, c.gauge), c.want) << c.none << c.second << c.gauge;
}

// The grade a player reads is how much of the enemies' core was broken: the gauge is the
// core's remaining life, so a raid that emptied it (the boss's fall) reads S and one that left
// it whole (a loss, or a win on the clock without touching it) reads E.
TEST(CoopExpRecord, CoreBreakGradeReadsHowMuchOfTheEnemiesCoreWasBroken) {
    struct Case {
        float gauge;  // the enemies' core life share left at the end
        const char* grade;
    } cases[] = {
        {0.0f, "S"},  {0.01f, "A"}, {0.19f, "A"}, {0.2f, "B"},  {0.39f, "B"}, {0.4f, "C"},
        {0.59f, "C"}, {0.6f, "D"},  {0.79f, "D"}, {0.8f, "E"},  {1.0f, "E"},  {-1.0f, "-"},
    };
    for (const Case& c : cases) {
        const uint32_t id = coop_exp_core_break_sprite(false, true, c.gauge);
        ASSERT_EQ(id >> 16, 0x87u) << c.gauge;
        const char* g = rslt_art_coop_glyph(int(id & 0xFFFF));
        ASSERT_NE(g, nullptr) << c.gauge;
        EXPECT_STREQ(g, c.grade) << "gauge " << c.gauge;
    }
}

}  // namespace

namespace {

// The boss gauges from the enemies' event schedule: the finished opening phase's record, the
// running main phase, nothing before a phase has started.
TEST(CoopBossGauges, OpeningAndMainPhasesOfTheEventSchedule) {
    ene_situation_reset(nullptr);
    ene_situation_set_now(50000);
    EneBossGauge g;
    EXPECT_FALSE(ene_boss_gauge(0, &g));
    EXPECT_EQ(g.id, -1);
    EneEvent opening;
    opening.key = 1, opening.type = ENE_EV_OPENING, opening.state = 3, opening.request_state = 3;
    opening.start = 1000, opening.finish = 91500, opening.duration = 120, opening.conquered = 3;
    ene_event_apply(opening);
    EneEvent main;
    main.key = 2, main.type = ENE_EV_MAIN, main.state = 2, main.request_state = 2;
    main.start = 91500, main.finish = 91500, main.duration = 480;
    ene_event_apply(main);
    ene_situation_set_now(191500);
    ASSERT_TRUE(ene_boss_gauge(0, &g));
    EXPECT_EQ(g.id, 1);
    EXPECT_EQ(g.limit, 120);
    EXPECT_NEAR(g.running, 90.5f, 0.01f);
    EXPECT_EQ(g.count, 3);
    ASSERT_TRUE(ene_boss_gauge(1, &g));
    EXPECT_EQ(g.id, 2);
    EXPECT_NEAR(g.running, 100.0f, 0.01f);
    EXPECT_FALSE(ene_boss_gauge(2, &g));
    ene_situation_free();
    ene_situation_reset(nullptr);
}

}  // namespace
