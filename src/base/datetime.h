// Calendar and date-time values in UTC: a proleptic Gregorian calendar on day
// numbers (0001-01-01 is day 1), dates, date-times with nanoseconds, signed
// durations and half-open periods, with compact (ISO 8601 basic) and extended
// text forms. The game's local-time rule is in localtime.h.
#pragma once
#include <cstdint>
#include <iosfwd>
#include <string>

struct tm;

struct Date {
    int32_t year = 1900;  // each field holds a 16-bit unsigned value
    int32_t month = 1;    // 1..12
    int32_t day = 1;      // 1..31
    bool operator==(const Date&) const = default;
};

struct TimeDuration {
    int64_t ns = 0;
    bool operator==(const TimeDuration&) const = default;
};

struct DateTime {
    Date date;
    int64_t ns = 0;  // since the start of the day; 0 <= ns < 86400e9 once normalised
    bool operator==(const DateTime&) const = default;
};

struct TimePeriod {
    DateTime begin;
    DateTime end;  // excluded
};

constexpr int64_t kNsPerSecond = 1000000000;
constexpr int64_t kNsPerDay = 86400 * kNsPerSecond;

bool is_leap_year(int32_t year);
int64_t day_number(int32_t year, int32_t month, int32_t day);
int64_t day_number(const Date& d);
Date date_from_day_number(int64_t n);

std::string date_to_text(const Date& d);
std::string date_to_text_compact(const Date& d);
Date date_from_text(const std::string& text);
Date date_from_text_compact(const std::string& text);
std::ostream& date_write(std::ostream& os, const Date& d);
std::istream& date_read(std::istream& is, Date& d);

TimeDuration make_duration(int32_t hours, int32_t minutes, int32_t seconds, int64_t ns);
std::string duration_to_text(const TimeDuration& d);
std::string duration_to_text_compact(const TimeDuration& d);
std::ostream& duration_write(std::ostream& os, const TimeDuration& d);
TimeDuration duration_from_text(const std::string& text);
TimeDuration duration_from_text_compact(const std::string& text);

// Seconds since 1970 (64-bit: dates past 2038 stay exact).
DateTime datetime_from_epoch(int64_t seconds);
DateTime datetime_from_tm(const struct tm& tm);
int64_t timegm_utc(const struct tm& tm);
std::string datetime_to_text(const DateTime& dt);
std::string datetime_to_text_compact(const DateTime& dt);
std::ostream& datetime_write(std::ostream& os, const DateTime& dt);
DateTime datetime_from_text(const std::string& text);
DateTime datetime_from_text_compact(const std::string& text);
std::istream& datetime_read(std::istream& is, DateTime& dt);
void datetime_normalize(DateTime& dt);
DateTime datetime_plus(const DateTime& dt, const TimeDuration& d);
DateTime datetime_minus(const DateTime& dt, const TimeDuration& d);
DateTime date_plus_days(const DateTime& dt, int64_t days);
DateTime date_minus_days(const DateTime& dt, int64_t days);
TimeDuration datetime_diff(const DateTime& a, const DateTime& b);  // b - a

TimePeriod make_period(const DateTime& begin, const DateTime& end);
DateTime period_begin(const TimePeriod& p);
DateTime period_end(const TimePeriod& p);
DateTime period_last(const TimePeriod& p);  // end - 1 ns
std::string period_to_text(const TimePeriod& p);

// The calendar's start-up self-test; true when every check holds.
bool datetime_self_test();
