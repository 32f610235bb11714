// The venue's closing schedule (bytes 108..127 of the operator settings): whether a
// closing time applies today and the seconds left until it. Times are the game's
// local time (UTC+9); the venue's day runs from 07:00 to 07:00.
#pragma once
#include <cstdint>

// True when the schedule names a closing time for the venue day that holds `now`
// (seconds since 1970, UTC).
bool closing_schedule_active_at(int64_t now);
bool closing_schedule_active();
// Seconds from now until the closing time of the current venue day; 0 once it has
// passed; -1 when no closing time applies.
int32_t closing_seconds_to_close_at(int64_t now);
int32_t closing_seconds_to_close();
// Remaining-time query of the closing-time display: the override's (card imports) while
// one is set, else the schedule's.
int closing_time_display();
