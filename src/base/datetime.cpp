// Proleptic Gregorian calendar, date-times, durations and periods (all UTC).
#include "base/datetime.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <istream>
#include <ostream>

#include "base/regex.h"

namespace {
// Days of the year before each month, common years first and leap years second.
const int kDaysBefore[2][12] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
};

// Rounds towards minus infinity where C++ division rounds towards zero: -1 / 4 gives 0 with
// remainder -1, so the signs differ and the result becomes -1. Day numbers before year 1 and
// seconds before 1970 depend on this.
int64_t floor_div(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Keeps the low 16 bits, so a value outside 0..65535 wraps: 65536 becomes 0.
int32_t u16(int64_t v) { return int32_t(uint16_t(v)); }

Date make_date(int64_t y, int64_t m, int64_t d) { return Date{u16(y), u16(m), u16(d)}; }

// Nanosecond counts saturate: 64 bits hold about 292 years, and untrusted text
// may name far more.
int64_t sat_add(int64_t a, int64_t b) {
    int64_t r;
    if (!__builtin_add_overflow(a, b, &r)) return r;
    // A sum overflows only when both operands have the same sign, so the sign of b alone tells the
    // direction.
    return b > 0 ? INT64_MAX : INT64_MIN;
}
int64_t sat_mul(int64_t a, int64_t b) {
    int64_t r;
    if (!__builtin_mul_overflow(a, b, &r)) return r;
    // An overflowing product has no zero operand, so differing signs mean it was too low.
    return (a < 0) != (b < 0) ? INT64_MIN : INT64_MAX;
}

int64_t sat_sub(int64_t a, int64_t b) {
    int64_t r;
    if (!__builtin_sub_overflow(a, b, &r)) return r;
    // A difference overflows only with operands of opposite signs; subtracting a negative b runs
    // past the top.
    return b < 0 ? INT64_MAX : INT64_MIN;
}

// Days in the y1 full years before a year, leap days included: 4 years give 1461 and 400 years
// give 146097.
int64_t years_days(int64_t y1) { return 365 * y1 + floor_div(y1, 4) - floor_div(y1, 100) + floor_div(y1, 400); }
}  // namespace

bool is_leap_year(int32_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int64_t day_number(int32_t y, int32_t m, int32_t d) {
    int64_t base = years_days(int64_t(y) - 1);
    // A month outside 1..12 must not index the table; the result is then the day before the last
    // day of the previous year, whatever d is.
    if (m < 1 || m > 12) return base - 1;
    // The day is not range-checked, so it simply counts on from the month's start: day 0 of March
    // is the last day of February.
    return base + kDaysBefore[is_leap_year(y) ? 1 : 0][m - 1] + d;
}

int64_t day_number(const Date& d) { return day_number(d.year, d.month, d.day); }

Date date_from_day_number(int64_t n) {
    // Works from zero-based days, peeling off 400-year, 100-year, 4-year and single years in turn.
    // For n = 730852, n - 1 leaves r = 366 after five 400-year cycles, then q1 = 1 and r = 1,
    // which is 2002-01-02.
    int64_t q400 = floor_div(n - 1, 146097);
    int64_t r = (n - 1) - q400 * 146097;
    // The last day of a 400-year cycle is the extra leap day. Dividing it by 36524 would give a
    // fifth century, so it is answered here.
    if (r == 146096) return make_date(400 * (q400 + 1), 12, 31);
    int64_t q100 = r / 36524;
    r %= 36524;
    int64_t q4 = r / 1461;
    r %= 1461;
    int64_t cycle_years = 4 * (25 * (4 * q400 + q100) + q4);
    // Likewise the 366th day of a leap year closing a 4-year group: 1460 / 365 would give a fifth
    // year.
    if (r == 1460) return make_date(cycle_years + 4, 12, 31);
    int64_t q1 = r / 365;
    r %= 365;
    int64_t year = cycle_years + q1 + 1;
    const int* table = kDaysBefore[is_leap_year(int32_t(year)) ? 1 : 0];
    // table[0] is 0 and r is never negative, so the search ends at January at the latest.
    int month = 11;
    while (month > 0 && table[month] > r) --month;
    return make_date(year, month + 1, r - table[month] + 1);
}

// ---- dates ------------------------------------------------------------------------

std::string date_to_text(const Date& d) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%4.4d-%02d-%02d", int(d.year), int(d.month), int(d.day));
    return buf;
}

std::string date_to_text_compact(const Date& d) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%4.4d%02d%02d", int(d.year), int(d.month), int(d.day));
    return buf;
}

namespace {
Date parse_date(const std::string& text, const char* fmt) {
    int y = 0, m = 0, d = 0;
    // Text without three readable numbers gives 1900-01-01. Month and day are not checked against
    // the calendar, and text after the day is ignored.
    if (std::sscanf(text.c_str(), fmt, &y, &m, &d) < 3) return Date{1900, 1, 1};
    return make_date(y, m, d);
}
}  // namespace

Date date_from_text(const std::string& text) { return parse_date(text, "%4d-%2d-%2d"); }
// With no separators the field widths alone split the text: "20020131" reads as 2002, 01 and 31.
Date date_from_text_compact(const std::string& text) { return parse_date(text, "%4d%2d%2d"); }

std::ostream& date_write(std::ostream& os, const Date& d) { return os << date_to_text(d); }

std::istream& date_read(std::istream& is, Date& d) {
    std::string token;
    // If no token can be read, d keeps its value; a token that does not parse sets it to
    // 1900-01-01.
    if (is >> token) d = date_from_text(token);
    return is;
}

// ---- durations -------------------------------------------------------------------

TimeDuration make_duration(int32_t h, int32_t m, int32_t s, int64_t ns) {
    // One negative part makes the whole duration negative, and the magnitudes are added: 0 h, -5
    // min, 30 s is -330 seconds, not -270.
    if (h < 0 || m < 0 || s < 0 || ns < 0) {
        int64_t ah = std::llabs(int64_t(h)), am = std::llabs(int64_t(m)), as = std::llabs(int64_t(s));
        // The magnitude of INT64_MIN does not fit in 64 signed bits, so it is cut to INT64_MAX.
        int64_t ans = ns == INT64_MIN ? INT64_MAX : std::llabs(ns);
        int64_t secs = as + (am + ah * 60) * 60;  // fits: at most about 2^44
        return TimeDuration{-sat_add(sat_mul(secs, kNsPerSecond), ans)};
    }
    int64_t secs = int64_t(s) + int64_t(m) * 60 + int64_t(h) * 3600;
    return TimeDuration{sat_add(sat_mul(secs, kNsPerSecond), ns)};
}

namespace {
std::string duration_text(const TimeDuration& d, bool compact) {
    // Negating in unsigned arithmetic gives the right magnitude even for INT64_MIN.
    uint64_t mag = d.ns < 0 ? uint64_t(0) - uint64_t(d.ns) : uint64_t(d.ns);
    uint64_t secs = mag / uint64_t(kNsPerSecond), frac = mag % uint64_t(kNsPerSecond);
    char buf[96];
    // Hours are not wrapped at 24, so 90000 seconds print as 25:00:00.
    int n = std::snprintf(buf, sizeof buf, compact ? "%s%02" PRIu64 "%02" PRIu64 "%02" PRIu64
                                                   : "%s%02" PRIu64 ":%02" PRIu64 ":%02" PRIu64,
                          d.ns < 0 ? "-" : "", secs / 3600, secs / 60 % 60, secs % 60);
    // A zero fraction is left out; otherwise all nine digits are written, so half a second ends in
    // .500000000.
    if (frac != 0 && n > 0 && size_t(n) < sizeof buf)
        std::snprintf(buf + n, sizeof buf - size_t(n), ".%09" PRIu64, frac);
    return buf;
}

int32_t group_int(const RegexMatchList& m, size_t i) {
    std::string s;
    match_group(m, s, i);
    // strtoll itself saturates on very long digit runs, and the next line then brings the value
    // down to the 32-bit range.
    long long v = std::strtoll(s.c_str(), nullptr, 10);
    return v > 0x7FFFFFFFLL ? 0x7FFFFFFF : int32_t(v);
}

TimeDuration parse_duration(const std::string& text, const Regex& re) {
    RegexMatchList m;
    // Text that does not match gives a zero duration, not an error: "12:30" has no seconds field
    // and yields 0.
    if (!regex_full_match(m, text, re)) return TimeDuration{};
    std::string frac;
    // Group 1 is the sign, 2 to 4 are hours, minutes and seconds, 5 is the fraction with its dot
    // and 6 its digits alone.
    match_group(m, frac, 6);
    int64_t ns = 0;
    if (!frac.empty() && frac.size() <= 9) {
        ns = std::strtoll(frac.c_str(), nullptr, 10);
        // Scales the digits to nanoseconds by their place: "5" is multiplied by ten eight times
        // and becomes 500000000.
        for (size_t i = frac.size(); i < 9; ++i) ns *= 10;
    }
    TimeDuration d = make_duration(group_int(m, 2), group_int(m, 3), group_int(m, 4), ns);
    std::string sign;
    match_group(m, sign, 1);
    // The sign is applied to the finished sum because the number groups hold digits only. This
    // keeps "-0:05:00" negative, which a sign on the zero hours would lose.
    if (sign == "-") d.ns = -d.ns;
    return d;
}

const Regex& compiled(bool compact_form) {
    // Compiled once on first use and kept until exit; static locals make this thread-safe.
    static Regex extended, compact;
    // The variable exists for its initialiser, which fills both patterns before any caller gets a
    // reference to one.
    static const bool ready = [] {
        regex_compile("^(-)?([0-9]+):([0-9]+):([0-9]+)(\\.([0-9]{1,9}))?", extended);
        // Each field takes exactly two digits here, since no colon marks where one ends: "100001"
        // is 10:00:01.
        regex_compile("^(-)?([0-9]{2})([0-9]{2})([0-9]{2})(\\.([0-9]{1,9}))?", compact);
        return true;
    }();
    (void)ready;
    return compact_form ? compact : extended;
}
}  // namespace

std::string duration_to_text(const TimeDuration& d) { return duration_text(d, false); }
std::string duration_to_text_compact(const TimeDuration& d) { return duration_text(d, true); }
std::ostream& duration_write(std::ostream& os, const TimeDuration& d) { return os << duration_to_text(d); }
TimeDuration duration_from_text(const std::string& text) { return parse_duration(text, compiled(false)); }
TimeDuration duration_from_text_compact(const std::string& text) {
    return parse_duration(text, compiled(true));
}

// ---- date-times -----------------------------------------------------------------

void datetime_normalize(DateTime& dt) {
    if (dt.ns < 0) {
        // Whole days in -ns, counted from -(ns + 1) so that the minimum cannot overflow;
        // the one-day step below takes up what this leaves.
        int64_t c = (-(dt.ns + 1)) / kNsPerDay;
        // For -1.5 days c is 1, leaving -0.5 days; the step below then moves one more day back,
        // ending two dates earlier at +0.5 days.
        if (c > 0) {
            dt.date = date_from_day_number(day_number(dt.date) - c);
            dt.ns += c * kNsPerDay;
        }
        // At exactly minus one day c is 0, and this step alone gives the previous date at
        // midnight.
        if (dt.ns < 0) {
            dt.date = date_from_day_number(day_number(dt.date) - 1);
            dt.ns += kNsPerDay;
        }
    } else {
        int64_t c = dt.ns / kNsPerDay;
        if (c >= 1) {
            dt.date = date_from_day_number(day_number(dt.date) + c);
            dt.ns -= c * kNsPerDay;
        }
    }
}

DateTime datetime_from_epoch(int64_t seconds) {
    DateTime dt{Date{1970, 1, 1}, 0};
    // Flooring keeps the time of day non-negative: second -1 is day -1 plus 86399 seconds, or
    // 1969-12-31T23:59:59. The result is already normalised.
    int64_t days = floor_div(seconds, 86400);
    dt.date = date_from_day_number(day_number(dt.date) + days);
    dt.ns = (seconds - days * 86400) * kNsPerSecond;
    return dt;
}

DateTime datetime_from_tm(const struct tm& tm) {
    // struct tm counts years from 1900 and months from 0. Its weekday, day of year and
    // daylight-saving fields are not read.
    DateTime dt{make_date(int64_t(tm.tm_year) + 1900, int64_t(tm.tm_mon) + 1, tm.tm_mday),
                make_duration(tm.tm_hour, tm.tm_min, tm.tm_sec, 0).ns};
    // Carries a time past the day's end into the date, so 23:59:60 becomes midnight of the next
    // day.
    datetime_normalize(dt);
    return dt;
}

int64_t timegm_utc(const struct tm& tm) {
    // The difference passes through nanoseconds, so times more than about 292 years from 1970
    // saturate.
    return datetime_diff(DateTime{Date{1970, 1, 1}, 0}, datetime_from_tm(tm)).ns / kNsPerSecond;
}

std::string datetime_to_text(const DateTime& dt) {
    // The time of day is printed as a duration, so dt should be normalised; otherwise hours past
    // 23 or a minus sign would appear.
    return date_to_text(dt.date) + "T" + duration_to_text(TimeDuration{dt.ns});
}

std::string datetime_to_text_compact(const DateTime& dt) {
    return date_to_text_compact(dt.date) + "T" + duration_to_text_compact(TimeDuration{dt.ns});
}

std::ostream& datetime_write(std::ostream& os, const DateTime& dt) { return os << datetime_to_text(dt); }

namespace {
DateTime parse_datetime(const std::string& text, bool compact) {
    // The first T or space separates date and time. With neither, the result is 1900-01-01 at
    // midnight, even if the text is a valid date.
    size_t at = text.find_first_of("T ");
    if (at == std::string::npos) return DateTime{Date{1900, 1, 1}, 0};
    std::string d = text.substr(0, at), t = text.substr(at + 1);
    DateTime dt{compact ? date_from_text_compact(d) : date_from_text(d),
                (compact ? duration_from_text_compact(t) : duration_from_text(t)).ns};
    // The time part is parsed as a duration and may be negative or exceed a day; "25:00:00" moves
    // to 01:00 on the next date.
    datetime_normalize(dt);
    return dt;
}
}  // namespace

DateTime datetime_from_text(const std::string& text) { return parse_datetime(text, false); }
DateTime datetime_from_text_compact(const std::string& text) { return parse_datetime(text, true); }

std::istream& datetime_read(std::istream& is, DateTime& dt) {
    std::string token;
    if (!(is >> token)) return is;
    // A T means the token holds both parts. Otherwise the time is taken from the next token, and
    // if there is none, dt becomes the date at midnight while the stream is left failed.
    if (token.find('T') != std::string::npos) {
        dt = datetime_from_text(token);
        return is;
    }
    std::string time_token;
    is >> time_token;
    dt = datetime_from_text(token + " " + time_token);
    return is;
}

DateTime datetime_plus(const DateTime& dt, const TimeDuration& d) {
    // The sum may leave the day or saturate; normalising then moves whole days into the date.
    DateTime r{dt.date, sat_add(dt.ns, d.ns)};
    datetime_normalize(r);
    return r;
}

DateTime datetime_minus(const DateTime& dt, const TimeDuration& d) {
    DateTime r{dt.date, sat_sub(dt.ns, d.ns)};
    datetime_normalize(r);
    return r;
}

DateTime date_plus_days(const DateTime& dt, int64_t days) {
    // Only the date moves and the time of day is kept as it is. Going through day numbers handles
    // month and year ends.
    return DateTime{date_from_day_number(day_number(dt.date) + days), dt.ns};
}

DateTime date_minus_days(const DateTime& dt, int64_t days) {
    return DateTime{date_from_day_number(day_number(dt.date) - days), dt.ns};
}

TimeDuration datetime_diff(const DateTime& a, const DateTime& b) {
    // From 23:00 to 01:00 on the next date this adds one day and -22 hours, giving 2 hours.
    // Results beyond the 64-bit range saturate.
    return TimeDuration{sat_add(sat_mul(day_number(b.date) - day_number(a.date), kNsPerDay), sat_sub(b.ns, a.ns))};
}

// ---- periods -----------------------------------------------------------------------

TimePeriod make_period(const DateTime& begin, const DateTime& end) { return TimePeriod{begin, end}; }
DateTime period_begin(const TimePeriod& p) { return p.begin; }
DateTime period_end(const TimePeriod& p) { return p.end; }
// The end is excluded, so the last instant is one nanosecond earlier; for an empty period that
// lies before its begin.
DateTime period_last(const TimePeriod& p) { return datetime_minus(p.end, TimeDuration{1}); }

std::string period_to_text(const TimePeriod& p) {
    // Appended piece by piece: g++ 12 warns falsely (-Wrestrict) on "[" + string at -O2.
    std::string out = "[";
    // The brackets show the half-open range: the begin is included and the end is not.
    out += datetime_to_text(p.begin);
    out += '/';
    out += datetime_to_text(p.end);
    out += ')';
    return out;
}

// ---- self-test -----------------------------------------------------------------------

bool datetime_self_test() {
    bool ok = true;
    // Uses &= so that each check runs even after one has failed. This one lands on the last day of
    // a 4-year group, the special case in date_from_day_number.
    ok &= date_from_day_number(day_number(2009, 1, 1) - 1) == Date{2008, 12, 31};
    ok &= date_from_day_number(day_number(2002, 1, 1) + 1) == Date{2002, 1, 2};
    ok &= date_to_text(Date{2002, 1, 31}) == "2002-01-31" && date_from_text("2002-01-31") == Date{2002, 1, 31};
    ok &= duration_to_text(make_duration(1, 0, 0, 0)) == "01:00:00";
    ok &= duration_to_text(duration_from_text("10:00:01.123456789")) == "10:00:01.123456789";
    ok &= duration_to_text_compact(duration_from_text_compact("100001.123456789")) == "100001.123456789";
    DateTime a = datetime_from_text("2002-01-31T10:00:01.123456789");
    ok &= a == datetime_from_text_compact("20020131T100001.123456789");
    ok &= datetime_to_text(a) == "2002-01-31T10:00:01.123456789";
    DateTime b = datetime_from_text("2002-01-01T00:05:00");
    ok &= datetime_to_text(date_plus_days(b, 1)) == "2002-01-02T00:05:00";
    ok &= datetime_to_text(date_minus_days(b, 1)) == "2001-12-31T00:05:00";
    ok &= datetime_to_text(datetime_plus(b, make_duration(1, 2, 0, 0))) == "2002-01-01T01:07:00";
    // 00:05 less 1:02 is -57 minutes, which tests the step back over a year's end.
    ok &= datetime_to_text(datetime_minus(b, make_duration(1, 2, 0, 0))) == "2001-12-31T23:03:00";
    ok &= datetime_to_text(datetime_from_epoch(1153207693)) == "2006-07-18T07:28:13";
    TimePeriod p = make_period(datetime_from_text("2002-01-01T00:00:10"), datetime_from_text("2002-01-01T10:00:00"));
    ok &= datetime_to_text(period_last(p)) == "2002-01-01T09:59:59.999999999";
    // Checks the rule for mixed signs in make_duration.
    ok &= make_duration(0, -5, 30, 0).ns == -330 * kNsPerSecond;
    // Single-digit fields are accepted in the extended form, while a missing field gives zero.
    ok &= duration_from_text("1:2:3") == make_duration(1, 2, 3, 0) && duration_from_text("12:30").ns == 0;
    return ok;
}
