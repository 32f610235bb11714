// Daily-window helpers of the title-server session: a compact calendar minute and the
// minutes left in a window given as two times of day (a window may run past midnight).
#pragma once
#include <cstdint>

struct tm;

struct DateMinute {
    uint16_t year;  // full year
    uint8_t month;  // 1..12
    uint8_t day;
    uint8_t hour;
    uint8_t minute;
};

struct TimeOfDay {
    int8_t hour;  // negative: not set; taken modulo 24
    uint8_t minute;
};

void date_minute_from_tm(const struct tm* in, DateMinute* out);
// Minutes from `now` to the window's end: 0 or more exactly while now lies inside the
// window (both ends included). A missing or unset time counts as 07:00.
int32_t minutes_to_window_end(const TimeOfDay* now, const TimeOfDay* start, const TimeOfDay* end);
