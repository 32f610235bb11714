// Local time (UTC+9 whatever the machine's zone), compact dates, and the calendar.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sstream>
#include <tuple>

#include "base/datetime.h"
#include "base/localtime.h"
#include "base/base_imports.h"
#include "support/scoped_imports.h"

namespace {

// Months are zero-based here, so rec(2017, 10, 6) is 6 November 2017. The fields are narrowed
// without a range check, which lets the tests build odd dates such as month 12 on purpose.
DateRec rec(int y, int mon0, int d, int h = 0, int mi = 0, int s = 0) {
    DateRec r;
    r.year = int16_t(y);
    r.month = int8_t(mon0);
    r.day = int8_t(d);
    r.hour = int8_t(h);
    r.minute = int8_t(mi);
    r.second = int8_t(s);
    return r;
}

// Runs the body under another machine zone, restoring the old one afterwards.
class TimeZoneGuard {
public:
    // The old value is copied into a string before setenv runs, because the pointer from getenv
    // may no longer be good once the environment changes. tzset then makes the C library read the
    // new TZ.
    explicit TimeZoneGuard(const char* tz) {
        const char* old = std::getenv("TZ");
        had_ = old != nullptr;
        if (had_) old_ = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    // A TZ that was not set at all is removed again, not left as an empty string, since the C
    // library treats those two states differently. tzset has to follow either branch.
    ~TimeZoneGuard() {
        if (had_)
            setenv("TZ", old_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool had_ = false;
    std::string old_;
};

// Set by the test before fixed_clock is installed; the callback hands out a copy of it.
struct tm g_fixed_now;
// Stands in for the network clock: 0 means the record was filled in.
int fixed_clock(struct tm* out) {
    *out = g_fixed_now;
    return 0;
}
// Reports failure after filling the record with 0xAB bytes, so a fallback that kept any of them
// would show up in the fields.
int failing_clock(struct tm* out) {
    std::memset(out, 0xAB, sizeof *out);
    return -1;
}

TEST(TimeLocal, Utc9WhateverTheMachineZone) {
    // In a POSIX zone string the sign counts westwards, so XYZ+13:30 lies 13.5 hours behind UTC.
    // Together the zones cover both sides of UTC, daylight saving rules and offsets that are not
    // whole hours.
    for (const char* tz : {"UTC", "America/Los_Angeles", "Europe/Berlin", "Asia/Kolkata", "XYZ+13:30"}) {
        TimeZoneGuard guard(tz);
        struct tm tm;
        int64_t zero = 0;
        ASSERT_TRUE(time_to_local_tm(&zero, &tm)) << tz;
        EXPECT_EQ(tm.tm_year, 70);
        EXPECT_EQ(tm.tm_mday, 1);
        // Time 0 is midnight UTC, which is 09:00 on the same day in UTC+9.
        EXPECT_EQ(tm.tm_hour, 9) << tz;
        struct tm local = {};
        local.tm_year = 117;
        local.tm_mon = 10;
        local.tm_mday = 6;
        // Midnight on 6 November 2017 in UTC+9 is 15:00 UTC the day before. 1509926400 is midnight
        // UTC of the 6th, and taking off 9 * 3600 = 32400 gives 1509894000.
        EXPECT_EQ(tm_to_time_local(local), 1509894000) << tz;
        local.tm_year = 69;  // before 1970 the converter reports its error
        EXPECT_EQ(tm_to_time_local(local), -1) << tz;
        // The machine clock path: now in UTC+9 is the wall clock plus nine hours.
        ASSERT_TRUE(time_get_local(&tm));
        // Converting the local fields back must give the current UTC time. Two seconds of slack
        // cover the time that passes between the separate clock readings.
        int64_t back = tm_to_time_local(tm);
        EXPECT_LE(std::llabs(back - int64_t(std::time(nullptr))), 2) << tz;
        EXPECT_LE(std::llabs(time_now_utc() - int64_t(std::time(nullptr))), 2) << tz;
    }
}

TEST(TimeLocal, NetworkClockFirstThenMachine) {
    // The weekday is filled in by hand because fixed_clock returns the record as it is, and the
    // text form starts with the day's name. 6 November 2017 was a Monday, hence tm_wday 1.
    g_fixed_now = {};
    g_fixed_now.tm_year = 117;
    g_fixed_now.tm_mon = 10;
    g_fixed_now.tm_mday = 6;
    g_fixed_now.tm_hour = 11;
    g_fixed_now.tm_min = 43;
    g_fixed_now.tm_sec = 49;
    g_fixed_now.tm_wday = 1;
    ScopedImports<BaseImports> imp(base_imports());
    imp->network_clock = fixed_clock;
    char buf[1024];
    EXPECT_STREQ(time_asctime(buf), "Mon Nov 06 11:43:49 2017");
    EXPECT_STREQ(time_asctime(nullptr), "Mon Nov 06 11:43:49 2017");
    std::string s;
    // The return value is the length of the text: 8 digits, a dash and 4 digits make 13. A null
    // time means now, which here comes from fixed_clock.
    EXPECT_EQ(time_format_string(nullptr, &s, "%Y%m%d-%H%M"), 13u);
    EXPECT_EQ(s, "20171106-1143");
    EXPECT_EQ(time_format_string(nullptr, nullptr, "%Y"), 0u);
    DateRec now;
    ASSERT_TRUE(date_set_now(&now));
    uint32_t packed = 0;
    ASSERT_TRUE(date_pack(now, &packed));
    // The fields are 17 << 26 (years since 2000), 10 << 22 (month), 6 << 17 (day), 11 << 12
    // (hour), 43 << 6 (minute) and 49 (second), which add up to 0x468CBAF1.
    EXPECT_EQ(packed, 0x468CBAF1u);

    imp->network_clock = failing_clock;  // falls back silently, record cleared first
    struct tm tm;
    ASSERT_TRUE(time_get_local(&tm));
    // 120 stands for the year 2020. The fixed clock would give 117 and the 0xAB filling a negative
    // number, so passing this check means the machine clock answered.
    EXPECT_GE(tm.tm_year, 120);
    EXPECT_EQ(tm.tm_isdst, 0);
    EXPECT_FALSE(time_get_local(nullptr));
    EXPECT_FALSE(time_to_local_tm(nullptr, nullptr));
}

// The conversions kept between reads: each answer matches the C library's for its own
// value, whether it repeats the last one or not, fields out of range included.
TEST(TimeLocal, KeptConversionsAnswerEachValue) {
    // The order matters: a value is repeated, then followed by its neighbour one second later,
    // then by a jump to 0 and back, so a kept result that is reused for the wrong value is caught.
    // 4102444799 is the last second of 2099 in UTC, which already falls in 2100 in UTC+9.
    const int64_t times[] = {1509894000, 1509894000, 1509894001, 0, 1509894001, 4102444799, 4102444799};
    for (int64_t t : times) {
        struct tm got, want;
        ASSERT_TRUE(time_to_local_tm(&t, &got));
        // The reference answer adds the nine hours first and then uses gmtime_r, which does not
        // depend on the machine's zone.
        const time_t local = time_t(t + 9 * 3600);
        ASSERT_TRUE(gmtime_r(&local, &want));
        // The fields are compared one by one because struct tm can hold further members and
        // padding that need not match.
        EXPECT_EQ(std::make_tuple(got.tm_year, got.tm_mon, got.tm_mday, got.tm_hour, got.tm_min, got.tm_sec, got.tm_wday),
                  std::make_tuple(want.tm_year, want.tm_mon, want.tm_mday, want.tm_hour, want.tm_min, want.tm_sec,
                                  want.tm_wday))
            << t;
        EXPECT_EQ(tm_to_time_local(got), t);
    }
    struct Fields {
        int year, mon, mday, hour, min, sec;
        int64_t utc;
    };
    // The first entry is 09:00 local, which is midnight UTC. Day 0 of November is 31 October, six
    // days or 518400 seconds earlier. Hour 33 is 09:00 on the next day, 86400 seconds later. The
    // 1969 entry sits between good ones, so a kept error would spoil the entry after it.
    const Fields cases[] = {
        {117, 10, 6, 9, 0, 0, 1509926400},  {117, 10, 6, 9, 0, 0, 1509926400},  {117, 10, 6, 9, 0, 1, 1509926401},
        {117, 10, 0, 9, 0, 0, 1509408000},  // day 0: the month's day before its first
        {117, 10, 6, 9, 0, 1, 1509926401},  {69, 0, 1, 0, 0, 0, -1},                {117, 10, 6, 33, 0, 0, 1510012800},
    };
    for (const Fields& c : cases) {
        struct tm tm = {};
        tm.tm_year = c.year, tm.tm_mon = c.mon, tm.tm_mday = c.mday;
        tm.tm_hour = c.hour, tm.tm_min = c.min, tm.tm_sec = c.sec;
        EXPECT_EQ(tm_to_time_local(tm), c.utc) << c.mday << " " << c.hour << ":" << c.sec;
    }
}

TEST(TimeDates, PackUnpackAndStoredImage) {
    // From the top bit down, a packed date holds 6 bits of year since 2000, 4 of month, 5 of day,
    // 5 of hour, 6 of minute and 6 of second. 1 January 2000 therefore has just the day set: 1 <<
    // 17 = 0x00020000. An oversized month must not spill into the year bits.
    struct Case {
        DateRec d;
        uint32_t want;
    } cases[] = {
        {rec(2017, 10, 6, 11, 43, 49), 0x468CBAF1u},
        {rec(2000, 0, 1), 0x00020000u},
        {rec(2063, 11, 31, 23, 59, 59), (63u << 26) | (11u << 22) | (31u << 17) | (23u << 12) | (59u << 6) | 59u},
        {rec(2064, 0, 1), 0x00020000u},  // the year wraps modulo 64
        {rec(2017, 12, 1), (17u << 26) | (1u << 17)},  // month 12 packs as 0
    };
    for (const auto& c : cases) {
        uint32_t p = 0;
        ASSERT_TRUE(date_pack(c.d, &p));
        EXPECT_EQ(p, c.want) << c.d.year;
    }
    EXPECT_FALSE(date_pack(rec(2017, 0, 1), nullptr));
    DateRec u;
    ASSERT_TRUE(date_unpack(&u, 0x468CBAF1u));
    EXPECT_EQ(u.year, 2017);
    EXPECT_EQ(u.month, 10);
    EXPECT_EQ(u.second, 49);
    // Packed dates compare in time order.
    uint32_t a, b;
    // The year takes the highest bits, so 17 against 18 decides the comparison although every
    // lower field of the first date is at its maximum. The order holds within one span of 64
    // years, 2000 to 2063, because the year wraps after that.
    date_pack(rec(2017, 11, 31, 23, 59, 59), &a);
    date_pack(rec(2018, 0, 1), &b);
    EXPECT_LT(a, b);

    uint8_t img[kDateRecBytes];
    date_put_bytes(img, rec(2017, 10, 6, 11, 43, 49));
    // The year is stored low byte first: 0x07E1 is 2017. The month stays zero-based, so 10 is
    // November, and the image ends with a zero byte.
    const uint8_t want[] = {0xE1, 0x07, 10, 6, 11, 43, 49, 0};
    EXPECT_EQ(std::memcmp(img, want, sizeof want), 0);
    DateRec back = date_get_bytes(img);
    EXPECT_EQ(back.year, 2017);
    EXPECT_EQ(back.minute, 43);
}

TEST(TimeDates, DifferencesAndDayStart) {
    // The result is the second date minus the first, in seconds: 23:00 to 01:00 on the next day is
    // two hours.
    EXPECT_EQ(date_diff(rec(2017, 0, 1, 23), rec(2017, 0, 2, 1)), 7200.0);
    // The last argument is the hour at which a day begins. 03:00 on the 2nd comes before 5, so its
    // day began at 05:00 on the 1st, and from there to 06:00 on the 2nd is 25 hours or 90000
    // seconds. With a start hour of 0 the count runs from midnight, giving 6 hours.
    EXPECT_EQ(date_diff_from_day_start(rec(2017, 0, 2, 3), rec(2017, 0, 2, 6), 5), 90000.0);
    EXPECT_EQ(date_diff_from_day_start(rec(2017, 0, 2, 3), rec(2017, 0, 2, 6), 0), 6.0 * 3600);
    // Hours before the start hour count as part of the previous day: 3 with a start of 5 becomes
    // 27, and 27 * 3600 = 97200. Hour 6 is past the start and stays 6 * 3600 = 21600. The last two
    // arguments are minutes and seconds.
    EXPECT_EQ(seconds_of_day_shifted(3, 5, 0, 0), 97200);
    EXPECT_EQ(seconds_of_day_shifted(6, 5, 0, 0), 21600);
    EXPECT_EQ(seconds_of_day_shifted(3, 0, 1, 2), 3 * 3600 + 62);
    // Dates past 2038 keep their differences.
    EXPECT_EQ(date_diff(rec(2038, 0, 19, 3, 14, 7), rec(2038, 0, 19, 3, 14, 8)), 1.0);
    // One day is left of 2037, then come 365 days each for 2038 and 2039, so the span is 731 days.
    EXPECT_EQ(date_diff(rec(2037, 11, 31), rec(2040, 0, 1)), double((365 + 365 + 1) * 86400));
}

TEST(TimeDates, AddSeconds) {
    DateRec d = rec(2017, 11, 31, 23, 59, 59);
    DateRec out;
    // The fraction is dropped: 1.9 adds one second and lands on midnight of 1 January. Rounding up
    // to 2 would give second 1.
    ASSERT_TRUE(date_add_seconds(&d, &out, 1.9f));
    EXPECT_EQ(out.year, 2018);
    EXPECT_EQ(out.month, 0);
    EXPECT_EQ(out.day, 1);
    EXPECT_EQ(out.second, 0);
    ASSERT_TRUE(date_add_seconds(nullptr, &out, -2.0f));  // in place, back across the year
    EXPECT_EQ(out.year, 2017);
    EXPECT_EQ(out.second, 58);
    // 2017 has 365 days, so going back 366 days from 31 December passes the last day of 2016 and
    // ends on the 30th. The product is a whole number that a float holds exactly.
    ASSERT_TRUE(date_add_seconds(&d, &out, -86400.0f * 366));
    EXPECT_EQ(out.year, 2016);
    EXPECT_EQ(out.month, 11);
    EXPECT_EQ(out.day, 30);
    EXPECT_FALSE(date_add_seconds(&d, nullptr, 1.0f));
    struct tm tm;
    ASSERT_TRUE(date_to_tm(&tm, d));
    EXPECT_EQ(tm.tm_year, 117);
    // 31 December 2017 was a Sunday, which struct tm counts as day 0.
    EXPECT_EQ(tm.tm_wday, 0);
    DateRec r;
    ASSERT_TRUE(date_from_tm(&r, tm));
    EXPECT_EQ(r.day, 31);
}

TEST(TimeDates, ParseIsoAndAtoiN) {
    struct tm tm;
    EXPECT_TRUE(parse_iso_datetime(&tm, "2002-01-31T10:00:01"));
    EXPECT_EQ(tm.tm_year, 102);
    EXPECT_EQ(tm.tm_mon, 0);
    EXPECT_EQ(tm.tm_mday, 31);
    EXPECT_EQ(tm.tm_sec, 1);
    EXPECT_TRUE(parse_iso_datetime(&tm, "2002-01-31T10:00:01.250"));
    // Each text breaks one rule: a space in place of T, no seconds, nothing at all, slashes as
    // separators, and a letter among the year's digits.
    for (const char* bad : {"2002-01-31 10:00:01", "2002-01-31T10:00", "", "2002/01/31T10:00:01", "20x2-01-31T10:00:01"})
        EXPECT_FALSE(parse_iso_datetime(&tm, bad)) << bad;
    EXPECT_FALSE(parse_iso_datetime(&tm, nullptr));
    // The count is an upper limit, so 3 reads just "123", while a text that ends sooner stops the
    // reading at its terminator.
    EXPECT_EQ(atoi_n("12345", 3), 123);
    EXPECT_EQ(atoi_n("12", 5), 12);
    EXPECT_EQ(atoi_n(nullptr, 3), 0);
    // A number too large for int is held at the largest int instead of wrapping.
    EXPECT_EQ(atoi_n("99999999999999", 14), 2147483647);
}

TEST(TimeCalendar, DayNumbersRoundTrip) {
    // Day 1 is 1 January of year 1. Months in this calendar run from 1 to 12, unlike the
    // zero-based month of DateRec.
    EXPECT_EQ(day_number(1, 1, 1), 1);
    EXPECT_EQ(date_from_day_number(day_number(2009, 1, 1) - 1), (Date{2008, 12, 31}));
    EXPECT_EQ(date_from_day_number(day_number(2002, 1, 1) + 1), (Date{2002, 1, 2}));
    // With P days in the years before 2002, 1 January is P + 1 and a bad month gives P - 1, hence
    // the difference of 2. The day argument has no effect on the result.
    EXPECT_EQ(day_number(2002, 13, 5), day_number(2002, 1, 1) - 2);  // bad month: preceding years minus 1
    // Every day of a 400-year cycle and then some converts back to itself.
    int64_t start = day_number(1999, 1, 1);
    // The day before the range, 31 December 1998, gives the first pass of the loop something to
    // follow.
    Date prev = date_from_day_number(start - 1);
    // 400 Gregorian years have 400 * 365 + 97 = 146097 days, after which the leap year pattern
    // repeats. The extra 400 days carry the loop into early 2400.
    for (int64_t n = start; n < start + 146097 + 400; ++n) {
        Date d = date_from_day_number(n);
        ASSERT_EQ(day_number(d), n);
        // Converting back is not enough by itself, so each date must also follow the one before
        // it: the next day of the same month, or the first of the next month, with December
        // leading to January of the next year.
        bool next_day = d.day == prev.day + 1 && d.month == prev.month && d.year == prev.year;
        bool next_month = d.day == 1 && ((d.month == prev.month + 1 && d.year == prev.year) ||
                                         (d.month == 1 && prev.month == 12 && d.year == prev.year + 1));
        ASSERT_TRUE(next_day || next_month) << date_to_text(d);
        prev = d;
    }
    EXPECT_EQ(date_from_day_number(day_number(2000, 2, 29)), (Date{2000, 2, 29}));
    EXPECT_EQ(date_from_day_number(day_number(2400, 12, 31)), (Date{2400, 12, 31}));
    EXPECT_TRUE(is_leap_year(2000) && !is_leap_year(1900) && is_leap_year(2024) && !is_leap_year(2023));
}

TEST(TimeCalendar, TextFormsAndStreams) {
    EXPECT_EQ(date_to_text(Date{2002, 1, 31}), "2002-01-31");
    EXPECT_EQ(date_to_text_compact(Date{2002, 1, 31}), "20020131");
    EXPECT_EQ(date_from_text("2002-01-31"), (Date{2002, 1, 31}));
    EXPECT_EQ(date_from_text_compact("20020131"), (Date{2002, 1, 31}));
    // Text that does not parse gives 1 January 1900, so a caller cannot tell this from a real
    // 1900-01-01.
    EXPECT_EQ(date_from_text("garbage"), (Date{1900, 1, 1}));
    std::stringstream ss;
    date_write(ss, Date{2002, 1, 31});
    EXPECT_EQ(ss.str(), "2002-01-31");
    Date d;
    date_read(ss, d);
    EXPECT_EQ(d, (Date{2002, 1, 31}));

    // The compact flag picks hhmmss instead of hh:mm:ss, and back is the text expected after the
    // round trip. Text that does not match gives a zero duration. Fractions print with nine digits
    // or not at all, the minus sign covers the fraction as well, and hours do not wrap at 24.
    struct DurCase {
        const char* text;
        bool compact;
        int64_t ns;
        const char* back;
    } durs[] = {
        {"10:00:01.123456789", false, (36001LL) * kNsPerSecond + 123456789, "10:00:01.123456789"},
        {"100001.123456789", true, (36001LL) * kNsPerSecond + 123456789, "100001.123456789"},
        {"1:2:3", false, 3723LL * kNsPerSecond, "01:02:03"},
        {"12:30", false, 0, "00:00:00"},
        {"-01:00:00.5", false, -(3600LL * kNsPerSecond + 500000000), "-01:00:00.500000000"},
        {"100:00:00", false, 360000LL * kNsPerSecond, "100:00:00"},
        {"10:00:01.1234567890", false, 0, "00:00:00"},  // ten fraction digits: no match
        {"1000", true, 0, "000000"},
    };
    for (const auto& c : durs) {
        TimeDuration t = c.compact ? duration_from_text_compact(c.text) : duration_from_text(c.text);
        EXPECT_EQ(t.ns, c.ns) << c.text;
        EXPECT_EQ(c.compact ? duration_to_text_compact(t) : duration_to_text(t), c.back) << c.text;
    }
    EXPECT_EQ(duration_to_text(make_duration(1, 0, 0, 0)), "01:00:00");
    // One negative part makes the whole duration negative: -(5 * 60 + 30) = -330 seconds, where a
    // plain sum would give -270.
    EXPECT_EQ(make_duration(0, -5, 30, 0).ns, -330 * kNsPerSecond);

    DateTime a = datetime_from_text("2002-01-31T10:00:01.123456789");
    EXPECT_EQ(a, datetime_from_text_compact("20020131T100001.123456789"));
    EXPECT_EQ(datetime_to_text(a), "2002-01-31T10:00:01.123456789");
    EXPECT_EQ(datetime_to_text_compact(a), "20020131T100001.123456789");
    EXPECT_EQ(datetime_from_text("2002-01-31 10:00:01"), datetime_from_text("2002-01-31T10:00:01"));
    // A date without a time is not accepted and gives the fallback value, midnight on 1 January
    // 1900.
    EXPECT_EQ(datetime_from_text("20020131"), (DateTime{Date{1900, 1, 1}, 0}));

    // The first value is a single word joined by T and the second is split by a space, so the
    // reader has to take one word or two and leave the stream ready for the next value.
    std::stringstream in("2002-01-31T10:00:01 2002-02-01 12:00:00");
    DateTime r1, r2;
    datetime_read(in, r1);
    datetime_read(in, r2);
    EXPECT_EQ(datetime_to_text(r1), "2002-01-31T10:00:01");
    EXPECT_EQ(datetime_to_text(r2), "2002-02-01T12:00:00");
}

TEST(TimeCalendar, ArithmeticEpochAndPeriods) {
    DateTime b = datetime_from_text("2002-01-01T00:05:00");
    EXPECT_EQ(datetime_to_text(date_plus_days(b, 1)), "2002-01-02T00:05:00");
    EXPECT_EQ(datetime_to_text(date_minus_days(b, 1)), "2001-12-31T00:05:00");
    EXPECT_EQ(datetime_to_text(datetime_plus(b, make_duration(1, 2, 0, 0))), "2002-01-01T01:07:00");
    EXPECT_EQ(datetime_to_text(datetime_minus(b, make_duration(1, 2, 0, 0))), "2001-12-31T23:03:00");
    // 72 hours and 5 minutes back from 00:05 lands exactly on midnight, which must read 00:00:00
    // of the 29th and not 24:00:00 of the 28th.
    EXPECT_EQ(datetime_to_text(datetime_minus(b, make_duration(24 * 3, 5, 0, 0))), "2001-12-29T00:00:00");
    EXPECT_EQ(datetime_to_text(datetime_minus(b, make_duration(24, 5, 0, 0))), "2001-12-31T00:00:00");

    EXPECT_EQ(datetime_to_text(datetime_from_epoch(1153207693)), "2006-07-18T07:28:13");
    // A second before the epoch must borrow a whole day, giving the last second of 1969. Division
    // that rounds towards zero would pick the wrong day.
    EXPECT_EQ(datetime_to_text(datetime_from_epoch(-1)), "1969-12-31T23:59:59");
    EXPECT_EQ(datetime_to_text(datetime_from_epoch(4102444800LL)), "2100-01-01T00:00:00");
    struct tm tm = {};
    tm.tm_year = 106;
    tm.tm_mon = 6;
    tm.tm_mday = 18;
    tm.tm_hour = 7;
    tm.tm_min = 28;
    tm.tm_sec = 13;
    EXPECT_EQ(timegm_utc(tm), 1153207693);
    tm.tm_year = 200;  // 2100: no 2038 wrap
    EXPECT_EQ(timegm_utc(tm), int64_t(timegm(&tm)));
    // Spans far past 68 years stay exact.
    EXPECT_EQ(datetime_diff(datetime_from_text("1900-01-01T00:00:00"), datetime_from_text("2100-01-01T00:00:00")).ns,
              (day_number(2100, 1, 1) - day_number(1900, 1, 1)) * kNsPerDay);

    // Beyond the 292 years that 64-bit nanoseconds hold, differences and sums saturate.
    EXPECT_EQ(datetime_diff(datetime_from_text("1900-01-01T00:00:00"), datetime_from_text("9999-01-01T00:00:00")).ns,
              INT64_MAX);
    // This many hours is about 7.7e21 nanoseconds, far above the limit near 9.2e18, so the value
    // stops at the maximum.
    EXPECT_EQ(duration_from_text("2147483647:00:00").ns, INT64_MAX);
    // The lower limit is -INT64_MAX and not INT64_MIN, so a saturated duration can still be
    // negated without overflow. The hour count here does not fit in 32 bits either.
    EXPECT_EQ(duration_from_text("-99999999999:00:00").ns, -INT64_MAX);
    EXPECT_EQ(datetime_to_text(datetime_plus(b, TimeDuration{INT64_MAX})).substr(0, 5), "2294-");

    TimePeriod p = make_period(datetime_from_text("2002-01-01T00:00:10"), datetime_from_text("2002-01-01T10:00:00"));
    // The end is not part of the period, so its last instant is one nanosecond earlier. The text
    // form shows the same rule with a square bracket at the start and a round one at the end.
    EXPECT_EQ(datetime_to_text(period_last(p)), "2002-01-01T09:59:59.999999999");
    EXPECT_EQ(period_begin(p), p.begin);
    EXPECT_EQ(period_end(p), p.end);
    DateTime d0{Date{2002, 1, 1}, 0};
    TimePeriod q = make_period(datetime_plus(d0, make_duration(1, 25, 10, 1)),
                               datetime_plus(date_plus_days(d0, 30), make_duration(1, 25, 10, 123456789)));
    EXPECT_EQ(period_to_text(q), "[2002-01-01T01:25:10.000000001/2002-01-31T01:25:10.123456789)");
    EXPECT_TRUE(datetime_self_test());
}

}  // namespace
