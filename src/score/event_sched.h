// The event schedule: in which phase each event of the general parameters is, from the
// game's local time (UTC + 9 hours; the game day starts at 07:00).
#pragma once
#include <cstddef>
#include <cstdint>

struct DateRec;

// The fields of a general-parameter event record that the schedule reads, at the places
// the title server's attend answer writes them (core/genparam.h: GP_EVENT_*_OFS): id 0,
// start 0x2E4 (i64), end 0x2EC (i64), open 0x2F4, close 0x2F6, windows 0x2F8 (3 x from,
// to), flags 0x304, min class 0x306, after days 0x307, notice days 0x309, revision 0x313
// (one byte), result mode 0x30C (ours).
struct EventRecord {
    uint16_t id = 0;
    int64_t start = 0;  // first day (seconds since 1970 UTC)
    int64_t end = 0;    // last day
    uint16_t open_time = 0, close_time = 0;  // hour << 8 | minute
    uint16_t windows[3][2] = {};
    uint8_t flags = 0;  // bit 3 off, bit 7 windows in use
    int8_t min_class = 0;
    uint8_t after_days = 0, notice_days = 0;
    uint16_t revision = 0;  // stored as one byte
    uint8_t result_mode = 0;
};
constexpr size_t kEventRecordFields = 0x314;  // the bytes the fields span
bool event_record_parse(const uint8_t* bytes, size_t size, EventRecord& out);
void event_record_write(const EventRecord& rec, uint8_t* bytes, size_t size);

// State bits of one record at a given time (seconds since 1970 UTC).
uint32_t event_sched_eval_at(const EventRecord& rec, int64_t now_utc);
int event_days_left_at(const EventRecord& rec, int64_t now_utc);

// The same at the current time; an unreadable clock gives 0 / -1 (and is logged).
uint32_t event_sched_eval(const EventRecord& rec);
uint32_t event_sched_eval_id(uint16_t id);
int event_sched_count(uint32_t mask);
uint16_t event_sched_find_active(uint32_t mask, int n, uint32_t category_mask);
int event_days_left(const EventRecord& rec);
int event_days_left_id(uint16_t id);
bool event_can_enter(const uint8_t* stats, uint16_t id);
bool find_pair_by_key(uint8_t out[16], const uint8_t* slots, uint16_t id);
bool date_from_day_number(uint32_t days, DateRec* out);
// Seconds of a time of day by the 07:00 rule (hours before 7 count as the previous day's).
int event_time_of_day(int hour, int minute, int second);
