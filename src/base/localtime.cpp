// The game's local time (UTC+9 by computation) and the compact date record.
#include "base/localtime.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "base/base_imports.h"
#include "base/bytes.h"
#include "platform/clock.h"

namespace {
// The clock is read several times a frame and its second rarely moves between reads: the
// last conversion each way is kept (per thread), so a repeat costs a compare.
struct KeptTm {
    // Needed because 0 is itself a valid time, so t alone cannot mark an empty record.
    bool known = false;
    int64_t t = 0;
    struct tm tm {};
};
thread_local KeptTm t_kept_tm;

// Breaks t down as UTC through the thread's kept record; out is written only when the conversion
// succeeds.
bool utc_tm(int64_t t, struct tm* out) {
    KeptTm& k = t_kept_tm;
    if (!k.known || k.t != t) {
        time_t tt = time_t(t);
        if (!gmtime_r(&tt, &k.tm)) {
            // gmtime_r writes straight into the kept record, so after a failure its fields can no
            // longer be trusted to match k.t.
            k.known = false;
            return false;
        }
        k.t = t;
        k.known = true;
    }
    *out = k.tm;
    return true;
}

// timegm reads only the calendar fields; their last values and the answer.
struct KeptTime {
    bool known = false;
    int year = 0, mon = 0, mday = 0, hour = 0, min = 0, sec = 0;
    time_t t = 0;
};
thread_local KeptTime t_kept_time;

// The inverse of utc_tm. A hit needs all six calendar fields equal; weekday, day of year and the
// DST flag play no part.
time_t utc_time(const struct tm& tm) {
    KeptTime& k = t_kept_time;
    if (k.known && k.sec == tm.tm_sec && k.min == tm.tm_min && k.hour == tm.tm_hour && k.mday == tm.tm_mday &&
        k.mon == tm.tm_mon && k.year == tm.tm_year)
        return k.t;
    // timegm normalises its argument in place, so it works on a copy. The key below is taken from
    // the caller's fields as given, so a repeat of the same out-of-range date still hits.
    struct tm copy = tm;
    copy.tm_isdst = -1;
    const time_t t = timegm(&copy);
    k = {true, tm.tm_year, tm.tm_mon, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, t};
    return t;
}
}  // namespace

bool time_get_local(struct tm* out) {
    if (!out) return false;
    if (base_imports().network_clock(out) == 0) return true;
    // Clears whatever the network clock may have left in out before it declined.
    std::memset(out, 0, sizeof *out);
    // Shifting the time first and converting as UTC keeps the machine's zone out of it: UTC second
    // 0 reads as 09:00 on 1970-01-01.
    return utc_tm(plat_wall_time() + kLocalTimeOffset, out);
}

// A time that cannot be converted still returns true, with out all zero; false means a null out,
// or a failed clock conversion when t is null.
bool time_to_local_tm(const int64_t* t, struct tm* out) {
    if (!out) return false;
    if (!t) return time_get_local(out);
    if (!utc_tm(*t + kLocalTimeOffset, out)) std::memset(out, 0, sizeof *out);
    return true;
}

int64_t tm_to_time_local(const struct tm& tm) {
    // The original converter fails (-1) before 1970; a negative result stays the error.
    const time_t t = utc_time(tm);
    // Tested before the offset comes off, so the limit is 1970-01-01 00:00 local. 09:00 that day
    // gives 0, and earlier hours give negative values.
    if (t < 0) return -1;
    return int64_t(t) - kLocalTimeOffset;
}

// Goes through the local time so that it follows the network clock whenever that answers.
int64_t time_now_utc() {
    struct tm now;
    time_get_local(&now);
    return tm_to_time_local(now);
}

const char* time_asctime(char* buf) {
    static char shared[64];
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    struct tm now;
    time_get_local(&now);
    char* out = buf ? buf : shared;
    // A caller's buffer is taken to hold 1024 bytes. The shared one is overwritten by the next
    // call with a null buf, from whichever thread.
    size_t size = buf ? 1024 : sizeof shared;
    // The weekday and month index the name tables, so values out of range fall back to the first
    // name.
    int wd = now.tm_wday >= 0 && now.tm_wday < 7 ? now.tm_wday : 0;
    int mo = now.tm_mon >= 0 && now.tm_mon < 12 ? now.tm_mon : 0;
    // The original platform's form: day of month with two digits, no line end.
    std::snprintf(out, size, "%s %s %02d %02d:%02d:%02d %d", kDays[wd], kMonths[mo], now.tm_mday, now.tm_hour,
                  now.tm_min, now.tm_sec, now.tm_year + 1900);
    return out;
}

size_t time_format(const struct tm* tm, char* buf, size_t size, const char* fmt) {
    if (!buf || size == 0 || !fmt) return 0;
    struct tm now;
    if (!tm) {
        time_get_local(&now);
        tm = &now;
    }
    size_t n = strftime(buf, size, fmt, tm);
    // strftime returns 0 when the text does not fit and leaves the buffer unspecified, so it is
    // ended here.
    if (n == 0) buf[0] = '\0';
    return n;
}

size_t time_format_string(const struct tm* tm, std::string* out, const char* fmt) {
    if (!out) return 0;
    char work[512];
    size_t n = time_format(tm, work, sizeof work, fmt);
    out->assign(work, n);
    return n;
}

bool date_from_tm(DateRec* out, const struct tm& tm) {
    if (!out) return false;
    out->year = int16_t(tm.tm_year + 1900);
    out->month = int8_t(tm.tm_mon);
    out->day = int8_t(tm.tm_mday);
    out->hour = int8_t(tm.tm_hour);
    out->minute = int8_t(tm.tm_min);
    out->second = int8_t(tm.tm_sec);
    out->zero = 0;
    return true;
}

// The weekday and day of year stay 0, so formats that print them need a tm from time_to_local_tm
// instead.
bool date_to_tm(struct tm* out, const DateRec& d) {
    if (!out) return false;
    std::memset(out, 0, sizeof *out);
    out->tm_year = d.year - 1900;
    out->tm_mon = d.month;
    out->tm_mday = d.day;
    out->tm_hour = d.hour;
    out->tm_min = d.minute;
    out->tm_sec = d.second;
    return true;
}

// Fields run from year in the top bits down to second, so packed values of valid dates from 2000
// to 2063 compare in time order. 2024-03-05 12:34:56 (month 2) packs to 0x608AC8B8.
bool date_pack(const DateRec& d, uint32_t* out) {
    if (!out) return false;
    // Six bits hold 64 years: 2064 wraps round to 2000.
    uint32_t v = (uint32_t(d.year - 2000) & 63u) << 26;
    v |= (uint32_t(d.month % 12) & 15u) << 22;
    v |= (uint32_t(d.day) & 31u) << 17;
    v |= (uint32_t(d.hour) & 31u) << 12;
    v |= (uint32_t(d.minute) & 63u) << 6;
    v |= uint32_t(d.second) & 63u;
    *out = v;
    return true;
}

bool date_unpack(DateRec* out, uint32_t p) {
    if (!out) return false;
    out->year = int16_t(2000 + (p >> 26));
    out->month = int8_t((p >> 22) & 15u);
    out->day = int8_t((p >> 17) & 31u);
    out->hour = int8_t((p >> 12) & 31u);
    out->minute = int8_t((p >> 6) & 63u);
    out->second = int8_t(p & 63u);
    out->zero = 0;
    return true;
}

// Writes exactly kDateRecBytes bytes at p, one field at a time, so the image does not depend on
// the host's byte order.
void date_put_bytes(uint8_t* p, const DateRec& d) {
    bytes::put_u16le(p, uint16_t(d.year));
    p[2] = uint8_t(d.month);
    p[3] = uint8_t(d.day);
    p[4] = uint8_t(d.hour);
    p[5] = uint8_t(d.minute);
    p[6] = uint8_t(d.second);
    p[7] = uint8_t(d.zero);
}

DateRec date_get_bytes(const uint8_t* p) {
    DateRec d;
    d.year = int16_t(bytes::get_u16le(p));
    d.month = int8_t(p[2]);
    d.day = int8_t(p[3]);
    d.hour = int8_t(p[4]);
    d.minute = int8_t(p[5]);
    d.second = int8_t(p[6]);
    d.zero = int8_t(p[7]);
    return d;
}

bool date_set_now(DateRec* out) {
    if (!out) return false;
    struct tm now;
    time_get_local(&now);
    return date_from_tm(out, now);
}

namespace {
int64_t date_time_value(const DateRec& d) {
    struct tm tm;
    date_to_tm(&tm, d);
    return tm_to_time_local(tm);
}
}  // namespace

// Seconds from a to b, positive when b is the later.
double date_diff(const DateRec& a, const DateRec& b) { return double(date_time_value(b) - date_time_value(a)); }

// Seconds from the start of ref's game day to other. With change_hour 5, ref at 03:00 on the 10th
// shifts to 22:00 on the 9th, so the day starts at the 9th; other at 06:00 on the 10th shifts to
// 01:00, giving 25 hours, or 90000.
double date_diff_from_day_start(const DateRec& ref, const DateRec& other, int change_hour) {
    int64_t r = date_time_value(ref);
    int64_t o = date_time_value(other);
    if (change_hour > 0) {
        r -= int64_t(change_hour) * 3600;
        o -= int64_t(change_hour) * 3600;
    }
    struct tm day;
    time_to_local_tm(&r, &day);
    day.tm_hour = 0;
    day.tm_min = 0;
    day.tm_sec = 0;
    int64_t s = tm_to_time_local(day);
    return double(o - s);
}

// A null src advances dst in place. The fraction of secs is dropped towards zero, and above
// 16777216 a float no longer holds every whole second.
bool date_add_seconds(const DateRec* src, DateRec* dst, float secs) {
    if (!dst) return false;
    const DateRec& base = src ? *src : *dst;
    int64_t t = date_time_value(base) + int64_t(secs);
    struct tm tm;
    time_to_local_tm(&t, &tm);
    return date_from_tm(dst, tm);
}

int seconds_of_day_shifted(int hour, int change_hour, int minute, int second) {
    int s = hour * 3600 + minute * 60 + second;
    // Hours before the change belong to the previous day's end: with change_hour 5, 02:00 gives
    // 93600 and so sorts after 23:00 at 82800.
    if (change_hour > 0 && hour < change_hour) s += 86400;
    return s;
}

bool parse_iso_datetime(struct tm* out, const char* text) {
    if (!out) return false;
    std::memset(out, 0, sizeof *out);
    if (!text) return false;
    static const char kPattern[] = "####-##-##T##:##:##";
    // The bound leaves out the pattern's terminator, so text after the 19 characters is ignored. A
    // shorter text fails at its own terminator, before anything past it is read.
    for (size_t i = 0; i + 1 < sizeof kPattern; ++i) {
        char c = text[i];
        if (kPattern[i] == '#') {
            if (c < '0' || c > '9') return false;
        } else if (c != kPattern[i]) {
            return false;
        }
    }
    // Only the shape has been checked, not the ranges. "2024-03-05" gives tm_year 124 and tm_mon
    // 2.
    out->tm_year = atoi_n(text, 4) - 1900;
    out->tm_mon = atoi_n(text + 5, 2) - 1;
    out->tm_mday = atoi_n(text + 8, 2);
    out->tm_hour = atoi_n(text + 11, 2);
    out->tm_min = atoi_n(text + 14, 2);
    out->tm_sec = atoi_n(text + 17, 2);
    return true;
}

// Reads a number from a field with no terminator of its own: "20240305" with count 4 gives 2024.
// At most 31 characters are used.
int atoi_n(const char* text, int count) {
    if (!text || count <= 0) return 0;
    char work[32];
    int n = 0;
    while (n < count && n < int(sizeof work) - 1 && text[n]) {
        work[n] = text[n];
        ++n;
    }
    work[n] = '\0';
    // atoi semantics without its undefined overflow: saturate at the int range.
    long long v = std::strtoll(work, nullptr, 10);
    if (v > 2147483647LL) v = 2147483647LL;
    if (v < -2147483647LL - 1) v = -2147483647LL - 1;
    return int(v);
}
