// Daily-window helpers.
#include "netservice/dailywin.h"

#include <ctime>

void date_minute_from_tm(const struct tm* in, DateMinute* out) {
    if (!in || !out) return;
    out->year = uint16_t(in->tm_year + 1900);
    out->month = uint8_t(in->tm_mon + 1);
    out->day = uint8_t(in->tm_mday);
    out->hour = uint8_t(in->tm_hour);
    out->minute = uint8_t(in->tm_min);
}

namespace {

struct Hm {
    int32_t h;
    int32_t m;
};

Hm resolve(const TimeOfDay* t) {
    if (!t || t->hour < 0) return {7, 0};
    return {t->hour % 24, t->minute};
}

}  // namespace

int32_t minutes_to_window_end(const TimeOfDay* now_in, const TimeOfDay* start_in, const TimeOfDay* end_in) {
    const Hm start = resolve(start_in);
    Hm end = resolve(end_in);
    Hm now = resolve(now_in);
    if (end.h < start.h || (end.h == start.h && end.m <= start.m)) end.h += 24;
    if (now.h < start.h || (now.h == start.h && now.m < start.m)) now.h += 24;
    return (end.h - now.h) * 60 + end.m - now.m;
}
