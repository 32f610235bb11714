// The event schedule on the game's local clock (UTC+9, the game day from 07:00).
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "base/localtime.h"
#include "base/log.h"
#include "core/genparam.h"
#include "score/event_sched.h"
#include "score/score_env.h"
#include "base/base_imports.h"
#include "support/scoped_imports.h"

namespace {

// Seconds since 1970 UTC of a local (UTC+9) date and time.
int64_t jst(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    // timegm reads the fields as UTC, so nine hours come off to get the real instant: 07:00 local,
    // where a game day starts, is 22:00 UTC of the day before.
    struct tm t {};
    t.tm_year = y - 1900, t.tm_mon = mo - 1, t.tm_mday = d, t.tm_hour = h, t.tm_min = mi, t.tm_sec = s;
    return int64_t(timegm(&t)) - 9 * 3600;
}
// Hour in the high byte, minute in the low one: hm(9, 0) is 0x0900.
uint16_t hm(int h, int m) { return uint16_t(h << 8 | m); }

int64_t g_now = 0;
bool g_clock_ok = true;
// Writes the time even when it reports failure, so a caller has to go by the return value.
bool fake_now(int64_t* out) {
    *out = g_now;
    return g_clock_ok;
}

std::vector<std::string> g_lines;
bool capture(int, const char* text) {
    g_lines.push_back(text);
    return true;
}

struct EventSchedTest : ::testing::Test {
    // The whole block is kept because put() and clear_all() write straight into the live
    // parameters, which outlast a test.
    uint8_t saved[GEN_PARAM_SIZE];
    void SetUp() override {
        gen_param_get(saved);
        ScoreLinks l;
        l.now_utc = fake_now;
        score_set_links(l);
        // Set again for each test, since the clock case leaves it false.
        g_clock_ok = true;
    }
    void TearDown() override {
        std::memcpy(gen_param_live(), saved, sizeof saved);
        score_set_links(ScoreLinks());
        score_env() = ScoreEnv();
    }
    void put(int slot, const EventRecord& r) {
        uint8_t* p = gen_param_live() + GP_EVENT_OFS + size_t(slot) * GP_EVENT_SIZE;
        std::memset(p, 0, 48);
        event_record_write(r, p, GP_EVENT_SIZE);
    }
    void clear_all() {
        // Events already in the block would otherwise add to the counts and shift the find order.
        for (int s = 0; s < GP_EVENT_COUNT; ++s) std::memset(gen_param_live() + GP_EVENT_OFS + size_t(s) * GP_EVENT_SIZE, 0, 48);
    }
};

EventRecord december() {
    EventRecord e;
    e.id = 0x5001;
    e.start = jst(2026, 12, 1);
    e.end = jst(2026, 12, 31);  // last day: its game day ends 2027-01-01 07:00
    e.open_time = hm(9, 0);
    e.close_time = hm(2, 0);  // 02:00 of the next morning (26:00)
    e.notice_days = 3;        // used as 7
    e.after_days = 2;
    e.result_mode = 1;
    return e;
}

}  // namespace

// In the states, 0x01 is the notice phase, 0x02 the running days and 0x04 the time after the end.
// 0x10 is added before the day's opening and 0x20 after its closing. Before the first opening the
// phase is still 0x01 (0x11); on a later day it is 0x02 (0x12).
TEST_F(EventSchedTest, PhasesByTable) {
    struct Row {
        const char* name;
        int64_t now;
        uint32_t state;
    };
    const EventRecord e = december();
    for (const Row& r : std::vector<Row>{
             {"8 days ahead (notice 3 counts as 7)", jst(2026, 11, 23), 0},
             {"6 days ahead", jst(2026, 11, 25), 0x01},
             {"start day, 06:59:59 counts to the day before", jst(2026, 12, 1, 6, 59, 59), 0x01},
             {"start day 08:00, before opening", jst(2026, 12, 1, 8, 0, 0), 0x11},
             {"opened", jst(2026, 12, 1, 9, 0, 0), 0x02},
             {"01:00 is still before the 02:00 close", jst(2026, 12, 2, 1, 0, 0), 0x02},
             {"after closing", jst(2026, 12, 2, 3, 0, 0), 0x22},
             {"next game day from 07:00, before opening (results bit from start + 31 h)", jst(2026, 12, 2, 7, 0, 0),
              0x12 | 0x40},
             {"month end, 06:59:59", jst(2026, 12, 1, 6, 59, 59) + 86400 * 30, 0x22 | 0x40},
             {"last game day, year end 06:59:59", jst(2027, 1, 1, 6, 59, 59), 0x22 | 0x40},
             {"year end 07:00: ended", jst(2027, 1, 1, 7, 0, 0), 0x04 | 0x40},
             {"results still shown", jst(2027, 1, 3, 13, 59, 59), 0x04 | 0x40},
             {"over after the result days", jst(2027, 1, 3, 14, 0, 0), 0},
         }) {
        EXPECT_EQ(event_sched_eval_at(e, r.now), r.state) << r.name;
    }
    // start + 31 h is 2026-12-02 07:00 local: the results bit starts there.
    EXPECT_EQ(event_sched_eval_at(e, jst(2026, 12, 2, 9, 30)) & 0x40, 0x40u);
    EXPECT_EQ(event_sched_eval_at(e, jst(2026, 12, 2, 6, 59, 59)) & 0x40, 0u);
    EventRecord off = e;
    // This flag gives state 0 even at noon of a running day.
    off.flags |= 0x08;
    EXPECT_EQ(event_sched_eval_at(off, jst(2026, 12, 5, 12)), 0u);
    EventRecord two = e;
    two.result_mode = 2;
    // 0x04 | 0x40 as in mode 1, plus 0x08 for mode 2.
    EXPECT_EQ(event_sched_eval_at(two, jst(2027, 1, 1, 7)), 0x4Cu);
}

TEST_F(EventSchedTest, WindowsAndDaysLeft) {
    EventRecord e = december();
    // A flag of the record, not the state's 0x80: at 13:00 it is still set here, yet the state
    // lacks that bit. In the state, window 0 shows as 0x80 and window 2 as 0x200.
    e.flags = 0x80;
    e.windows[0][0] = hm(12, 0), e.windows[0][1] = hm(13, 0);
    e.windows[1][0] = uint16_t(0x8000 | hm(12, 0)), e.windows[1][1] = hm(13, 0);  // ignored
    e.windows[2][0] = hm(1, 0), e.windows[2][1] = hm(3, 0);                       // 25:00..27:00
    EXPECT_EQ(event_sched_eval_at(e, jst(2026, 12, 5, 12, 30)), 0x82u | 0x40u);
    // A window's end is exclusive: 13:00 sharp is already outside.
    EXPECT_EQ(event_sched_eval_at(e, jst(2026, 12, 5, 13, 0)), 0x02u | 0x40u);
    // 01:30 on the 6th is 25:30 of game day 5, inside window 2.
    EXPECT_EQ(event_sched_eval_at(e, jst(2026, 12, 6, 1, 30)), 0x202u | 0x40u);
    // Days left: end of the last day plus the 02:00 close.
    EXPECT_EQ(event_days_left_at(e, jst(2026, 12, 31, 12)), 0);
    // The end is 2027-01-01 02:00, two days and one hour away; only whole days count. One second
    // past it gives -1.
    EXPECT_EQ(event_days_left_at(e, jst(2026, 12, 30, 1)), 2);
    EXPECT_EQ(event_days_left_at(e, jst(2027, 1, 1, 2, 0, 1)), -1);
}

TEST_F(EventSchedTest, RecordsOfTheGeneralParametersAndTheClock) {
    clear_all();
    EventRecord a = december(), b = december(), c = december();
    a.id = 0x1002;
    b.id = 0x5003;
    // The earliest start, so b is found first although it sits in slot 1; a and c tie and keep
    // their table order.
    b.start = jst(2026, 11, 28);
    c.id = 0x5004;  // same start as a, later in the table
    put(0, a);
    put(1, b);
    put(2, c);
    g_now = jst(2026, 12, 10, 12);
    EXPECT_EQ(event_sched_count(0x02), 3);
    EXPECT_EQ(event_sched_find_active(0x02, 0, 0), 0x5003);
    EXPECT_EQ(event_sched_find_active(0x02, 1, 0), 0x1002);
    EXPECT_EQ(event_sched_find_active(0x02, 2, 0), 0x5004);
    EXPECT_EQ(event_sched_find_active(0x02, 3, 0), 0);
    EXPECT_EQ(event_sched_find_active(0x02, 6, 0), 0);
    // Bit 1 of the last argument keeps ids whose top hex digit is 1; 0 filters nothing.
    EXPECT_EQ(event_sched_find_active(0x02, 0, 1u << 1), 0x1002);
    EXPECT_EQ(event_sched_eval_id(0x5003), 0x42u);
    EXPECT_EQ(event_sched_eval_id(0x7777), 0u);
    EXPECT_EQ(event_days_left_id(0x7777), -1);
    // Entry check of category 5.
    uint8_t stats[1772] = {};
    score_env().flow_flags = 1u << 24;
    EXPECT_TRUE(event_can_enter(stats, 0x5003));
    // 0x1002 is running too, so its schedule is not what refuses it.
    EXPECT_FALSE(event_can_enter(stats, 0x1002));
    // Little-endian 0x5004 at offset 756.
    stats[756] = 0x04, stats[757] = 0x50;  // another category-5 event in a slot
    EXPECT_FALSE(event_can_enter(stats, 0x5003));
    uint8_t pair[16];
    EXPECT_TRUE(find_pair_by_key(pair, stats + 756, 0x5004));
    // Key 0 finds nothing, though the unused bytes after the first id are all zero.
    EXPECT_FALSE(find_pair_by_key(pair, stats + 756, 0));
    // An unreadable clock: nothing is running, and it is logged.
    {
        ScopedImports<BaseImports> imp(base_imports());
        imp->event_log_write = capture;
        g_lines.clear();
        // g_now still holds a running day, so the results below depend on the failed return alone.
        g_clock_ok = false;
        EXPECT_EQ(event_sched_eval(a), 0u);
        EXPECT_EQ(event_days_left(a), -1);
    }
    // Stops the test here, as g_lines[0] must not be read from an empty list.
    ASSERT_FALSE(g_lines.empty());
    EXPECT_NE(g_lines[0].find("clock"), std::string::npos);
}

TEST_F(EventSchedTest, DayNumbers) {
    DateRec d;
    // Day 0 is 2016-01-01, with months counted from 0.
    ASSERT_TRUE(date_from_day_number(0, &d));
    EXPECT_EQ(d.year, 2016);
    EXPECT_EQ(d.month, 0);
    EXPECT_EQ(d.day, 1);
    ASSERT_TRUE(date_from_day_number(366, &d));  // 2016 is a leap year
    EXPECT_EQ(d.year, 2017);
    EXPECT_EQ(d.day, 1);
    // The output may be null; the call still reports success.
    EXPECT_TRUE(date_from_day_number(10, nullptr));
}
