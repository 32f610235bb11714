// Event settlement: the standing of an ended event, its rewards and lifetime counters, the
// 448-byte report and the pending report that closes the event.
#include <cstring>

#include "card/card_services.h"
#include "card/pdata.h"
#include "core/genparam.h"
#include "support/test_card.h"
#include "score/event_sched.h"
#include "score/score_bytes.h"
#include "score/score_event_report.h"
#include "score/score_tables.h"
#include "score_fixture.h"
#include "score/score_imports.h"
#include "support/scoped_imports.h"

using namespace scorebytes;

namespace {

constexpr int64_t kEnd = 1760000000;
int64_t g_now = kEnd + 111600 + 60;  // the results phase after the last day
bool fake_now(int64_t* out) {
    *out = g_now;
    return true;
}

class EventReportTest : public ScoreTest {
protected:
    TestCard card;  // its player data holds the event results
    uint8_t saved[GEN_PARAM_SIZE];
    ScopedImports<ScoreImports> imports{score_imports()};
    void SetUp() override {
        gen_param_get(saved);
        for (int s = 0; s < GP_EVENT_COUNT; ++s) std::memset(gen_param_live() + GP_EVENT_OFS + size_t(s) * GP_EVENT_SIZE, 0, GP_EVENT_SIZE);
        card.loaded = true;
        ScoreTest::SetUp();
        imports->now_utc = fake_now;
        g_now = kEnd + 111600 + 60;
    }
    void TearDown() override {
        ScoreTest::TearDown();
        std::memcpy(gen_param_live(), saved, sizeof saved);
    }
    uint8_t* stats() { return card.pd.stats.b; }
    // An ended event with published results in event slot `gp`, and the player's slot `ps`.
    uint8_t* put_event(int gp, uint16_t code, int ps) {
        uint8_t* p = gen_param_live() + GP_EVENT_OFS + size_t(gp) * GP_EVENT_SIZE;
        EventRecord ev;
        ev.id = code;
        ev.start = kEnd - 7 * 86400, ev.end = kEnd, ev.after_days = 5;
        event_record_write(ev, p, GP_EVENT_SIZE);
        p[856] = 2;
        put_u16(stats(), 756 + 16 * ps, code);
        card.pd.event_results[ps].event_id = code;
        return p;
    }
};

}  // namespace

TEST_F(EventReportTest, PlaceAndScoreTiersByTable) {
    uint8_t* ev = put_event(0, 0x0021, 1);
    const int16_t place_pts[3] = {500, 300, 100}, tier_pts[4] = {10, 20, 30, 40};
    for (int i = 0; i < 3; ++i) put_u16(ev, 804 + 2 * i, uint16_t(place_pts[i])), ev[834 + i] = uint8_t(29 + i), ev[842 + i] = uint8_t(5 + i);
    for (int i = 0; i < 4; ++i) put_u16(ev, 810 + 2 * i, uint16_t(tier_pts[i])), ev[837 + i] = 0, ev[845 + i] = 1;
    for (int k = 0; k < 5; ++k) put_u32(ev, 864 + 4 * k, uint32_t(1000 * (k + 1)));  // 1000..5000
    ev[838] = 33;  // tier 1 rewards seed 33, past the highest kind on offer (31)
    struct Case {
        uint32_t place, score;
        int bracket, place_pts, kind_a, tier, tier_pts, kind_b;
    } cases[] = {
        {0, 0, 1, 500, 29, 0, 10, 0},         // place 0 counts as first; below every threshold
        {1, 1999, 1, 500, 29, 0, 10, 0},      // below the second threshold: still tier 0
        {10, 2000, 10, 300, 30, 1, 20, 31},   // place 10 is in bracket 10; seed 33 offered as 31
        {11, 3500, 50, 100, 31, 2, 30, 0},
        {51, 9000, 0, 0, -1, 3, 40, 0},       // past 50: no place reward
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        card.pd.stats = PlayerStats();
        put_u16(stats(), 756 + 16, 0x0021);
        card.pd.event_results[1].place = c.place, card.pd.event_results[1].score = c.score;
        std::memset(card.pd.material_totals, 0, sizeof card.pd.material_totals);
        EventReport r;
        ASSERT_TRUE(score_event_record_check(0x0021, &r));
        EXPECT_EQ(r.place_bracket, c.bracket);
        EXPECT_EQ(r.place_pts, c.place_pts);
        EXPECT_EQ(r.reward_a[0], c.kind_a);
        EXPECT_EQ(r.score_tier, c.tier);
        EXPECT_EQ(r.tier_pts, c.tier_pts);
        EXPECT_EQ(r.reward_b[0], c.kind_b);
        EXPECT_EQ(r.total, c.place_pts + c.tier_pts);
        EXPECT_EQ(r.place_less_one, int(c.place) - 1);
        // Lifetime counters: 696 always, 697..699 for the better tiers.
        EXPECT_EQ(stats()[696], 1);
        EXPECT_EQ(stats()[697], c.tier <= 2 ? 1 : 0);
        EXPECT_EQ(stats()[699], c.tier == 0 ? 1 : 0);
        // Seed rewards land in the material counters and the lifetime totals; the report
        // keeps the counters from before.
        for (int k = 29; k <= 34; ++k) {
            const int want = (c.kind_a == k ? 5 + (k - 29) : 0) + (c.kind_b == k ? 1 : 0);
            EXPECT_EQ(get_u16(stats(), 12 + 2 * k), want) << k;
            EXPECT_EQ(card.pd.material_totals[k], want) << k;
            EXPECT_EQ(r.materials[k], 0);
        }
    }
}

TEST_F(EventReportTest, TeamResultCounterAndPersonalTiers) {
    uint8_t* ev = put_event(0, 0x1003, 0);
    put_u16(ev, 818, 200), put_u16(ev, 820, 50), put_u16(ev, 822, 100);  // win, loss, draw
    ev[848] = 30, ev[849] = 20, ev[850] = 10;                          // thousands
    ev[852] = 90, ev[853] = 60, ev[854] = 30;
    struct Case {
        int team;
        uint32_t c0, c1;
        uint16_t personal;
        int result, counter_tier, personal_tier, total;
    } cases[] = {
        {0, 30000, 100, 90, 0, 0, 0, 1200},              // (1000 + 200) x 1.0
        {1, 30000, 9999, 60, 2, 3, 1, int((300 + 50) * 0.8f)},
        {0, 15000, 15000, 29, 1, 2, 3, int((500 + 100) * 0.4f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        put_u32(ev, 864, c.c0), put_u32(ev, 868, c.c1);
        uint8_t* slot = stats() + 756;
        slot[4] = uint8_t(c.team);
        put_u16(slot, 6, c.personal);
        EventReport r;
        ASSERT_TRUE(score_event_record_check(0x1003, &r));
        EXPECT_EQ(r.team_result, c.result);
        EXPECT_EQ(r.counter_tier, c.counter_tier);
        EXPECT_EQ(r.personal_tier, c.personal_tier);
        EXPECT_EQ(r.total, c.total);
    }
    // A slot naming a team past 1 is refused and changes nothing.
    stats()[756 + 4] = 7;
    const PlayerStats before = card.pd.stats;
    EXPECT_FALSE(score_event_record_check(0x1003, nullptr));
    EXPECT_EQ(std::memcmp(before.b, stats(), sizeof before.b), 0);
}

TEST_F(EventReportTest, Category5RowsNeedTheClosedEntryOfTheSlotsDay) {
    uint8_t* ev = put_event(0, 0x5002, 2);
    for (int t = 0; t < 4; ++t) ev[791 + t] = uint8_t(29 + t), ev[799 + t] = uint8_t(t + 1);
    uint8_t* slot = stats() + 756 + 32;
    put_u16(slot, 4, 3000);  // the day of the slot
    EventResult& e = card.pd.event_results[2];
    e.state = 3, e.day = 3000;
    e.rows[0] = {2, 777, 1, 0xFF};  // no sub-tier
    e.rows[2] = {1, 5, 3, 1};       // sub-tier 1
    put_u16(stats(), 716 + 2, 65535);  // saturates
    // The entry of another day is not this slot's: nothing settles.
    e.day = 2999;
    EXPECT_FALSE(score_event_record_check(0x5002, nullptr));
    e.day = 3000;
    EventReport r;
    ASSERT_TRUE(score_event_record_check(0x5002, &r));
    EXPECT_EQ(r.rows[0].valid, 1);
    EXPECT_EQ(r.rows[0].count_less_one, 1);
    EXPECT_EQ(r.rows[0].sub_tier, -1);
    EXPECT_EQ(r.rows[0].seed_kind, 30);
    EXPECT_EQ(r.rows[1].valid, 0);
    EXPECT_EQ(r.rows[2].seed_kind, 31);  // 32 is past the highest kind on offer
    EXPECT_EQ(r.rows[2].seed_count, 4);
    EXPECT_EQ(stats()[712], 2);
    EXPECT_EQ(stats()[713], 1);
    EXPECT_EQ(stats()[714], 1);
    EXPECT_EQ(stats()[715], 0);
    EXPECT_EQ(get_u16(stats(), 718), 65535);
    EXPECT_EQ(r.sub_tiers[1], 65535);
    EXPECT_EQ(card.pd.material_totals[30], 2);
    EXPECT_EQ(card.pd.material_totals[31], 4);
    EXPECT_EQ(get_u16(stats(), 12 + 2 * 31), 4);
    DateRec d;
    ASSERT_TRUE(date_from_day_number(3000, &d));
    EXPECT_EQ(get_u16(r.date, 0), uint16_t(d.year));
    EXPECT_EQ(r.date[3], uint8_t(d.day));
}

TEST_F(EventReportTest, PendingReportSettlesOnceAndWritesTheRecord) {
    uint8_t* ev = put_event(3, 0x0044, 4);
    put_u16(ev, 804, 500);
    ev[834] = 30, ev[842] = 9;
    put_i32(stats(), 856, -77);
    for (int i = 0; i < 32; ++i) ev[856 + i] = uint8_t(i == 0 ? 2 : i);
    put_u16(stats(), 12 + 60, 4);  // seed 30 before
    card.pd.event_results[4].place = 1;
    // Not ended yet: nothing.
    g_now = kEnd;
    uint8_t out[kEventReportBytes];
    EXPECT_FALSE(score_event_pending_report(out));
    EXPECT_EQ(get_u16(stats(), 756 + 16 * 4), 0x0044) << "the event stays open";
    // Results not published yet: nothing.
    g_now = kEnd + 111600 + 60;
    ev[856] = 1;
    EXPECT_FALSE(score_event_pending_report(out));
    ev[856] = 2;
    // A store the player data refuses settles nothing and leaves the event open.
    card.loaded = false;
    EXPECT_FALSE(score_event_pending_report(out));
    EXPECT_EQ(card.pd.material_totals[30], 0);
    EXPECT_EQ(get_u16(stats(), 756 + 16 * 4), 0x0044);
    card.loaded = true;
    std::memset(out, 0xEE, sizeof out);
    ASSERT_TRUE(score_event_pending_report(out));
    EXPECT_EQ(get_u16(stats(), 756 + 16 * 4), 0) << "the event's slot is closed";
    EXPECT_EQ(get_u16(stats(), 12 + 60), 13);
    EXPECT_EQ(card.pd.material_totals[30], 9);
    // The record, field by field.
    EXPECT_EQ(get_u16(out, 0), 0x0044);
    EXPECT_EQ(get_u16(out, 2), 0);
    EXPECT_EQ(get_i32(out, 4), 500);
    EXPECT_EQ(get_i32(out, 8), 1);
    EXPECT_EQ(get_i16(out, 48), 30);
    EXPECT_EQ(get_i16(out, 50), 9);
    EXPECT_EQ(get_i16(out, 52), 0);  // tier reward: kind byte 0
    EXPECT_EQ(get_i32(out, 56), 0);
    // No achievement table exists: every award is refused.
    EXPECT_EQ(out[60 + 150], 0);
    EXPECT_EQ(out[60 + 151], 0);
    EXPECT_EQ(get_i32(out, 240), -77);
    EXPECT_EQ(get_u16(out, 244), 0x0044);
    EXPECT_EQ(out[260], 2);
    EXPECT_EQ(out[291], 31);
    EXPECT_EQ(get_u16(out, 292 + 60), 4);  // before the reward
    for (int i = 376; i < kEventReportBytes; ++i) ASSERT_EQ(out[i], 0) << i;
    EventReport back;
    event_report_read(out, back);
    uint8_t again[kEventReportBytes];
    event_report_write(back, again);
    EXPECT_EQ(std::memcmp(out, again, sizeof out), 0);
}

TEST_F(EventReportTest, RefusalsChangeNothing) {
    put_event(0, 0x0031, 0);
    const PlayerStats before = card.pd.stats;
    EXPECT_FALSE(score_event_record_check(0, nullptr));
    EXPECT_FALSE(score_event_record_check(0x0032, nullptr));  // no record
    card.pd.event_results[0].event_id = 0;                              // no player-data entry
    EXPECT_FALSE(score_event_record_check(0x0031, nullptr));
    card.pd.event_results[0].event_id = 0x0031;
    put_u16(stats(), 756, 0);  // no event slot
    EXPECT_FALSE(score_event_record_check(0x0031, nullptr));
    put_u16(stats(), 756, 0x0031);
    EXPECT_EQ(std::memcmp(before.b, stats(), sizeof before.b), 0);
    // While recording is off the rewards are given but the lifetime counters stay.
    score_env().flow_flags = 1u << 31;
    ASSERT_TRUE(score_event_record_check(0x0031, nullptr));
    EXPECT_EQ(stats()[696], 0);
}
