/*
 * Reads event records from the general parameters and works out each event's state at an instant
 * as a bit mask, 0 meaning nothing to show. event_sched_eval_at and event_days_left_at are pure
 * functions of a record and a time; the calls around them fetch the clock or the record and fall
 * back to 0 or -1 when either fails. Times of day follow one rule throughout: a day runs from
 * 07:00 to 07:00, so hours before 07:00 count as late hours of the day before.
 */
#include "score/event_sched.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "base/localtime.h"
#include "base/log.h"
#include "core/gameflow.h"
#include "core/genparam.h"
#include "score/score_env.h"
#include "score/score_imports.h"

namespace {

constexpr int64_t kDay = 86400;

uint16_t u16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
// Built byte by byte, low byte first, so neither alignment nor the host's byte order matters.
int64_t i64(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
    return int64_t(v);
}
void put16(uint8_t* p, uint16_t v) { p[0] = uint8_t(v), p[1] = uint8_t(v >> 8); }
void put64(uint8_t* p, int64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = uint8_t(uint64_t(v) >> (8 * i));
}

// The one clock of the schedule (UTC); false and a log line when it cannot be read.
bool now_utc(int64_t* out) {
    const bool ok = score_imports().now_utc(out);
    if (!ok) log_print(11, "event schedule: the clock cannot be read\n");
    return ok;
}

// Seconds of the local (UTC+9) time of day of an instant, by the 07:00 rule.
int local_tod(int64_t utc) {
    int64_t s = (utc + kLocalTimeOffset) % kDay;
    // The remainder of a negative number is negative in C++, so an instant before the epoch is
    // moved back into 0..86399.
    if (s < 0) s += kDay;
    const int sec = int(s);
    return event_time_of_day(sec / 3600, sec / 60 % 60, sec % 60);
}
// Hour in the high byte, minute in the low: 0x0A1E is 10:30, or 37800 seconds. This is a plain
// offset from midnight; hm_tod applies the 07:00 rule, so 0x0200 gives 7200 here and 93600 there.
int hm_offset(uint16_t hm) { return ((hm >> 8) * 60 + (hm & 0xFF)) * 60; }
int hm_tod(uint16_t hm) { return event_time_of_day(hm >> 8, hm & 0xFF, 0); }

// `slot` is not checked; callers keep it below GP_EVENT_COUNT.
bool read_record(int slot, EventRecord& out) {
    const uint8_t* g = gen_param_get(nullptr);
    if (!g) return false;
    return event_record_parse(g + GP_EVENT_OFS + size_t(slot) * GP_EVENT_SIZE, GP_EVENT_SIZE, out);
}

}  // namespace

// Results run from 25200 (07:00) to 111599 (06:59:59), which lets a closing time of 02:00 (93600)
// compare as later than 23:00 (82800).
int event_time_of_day(int hour, int minute, int second) {
    return (hour * 60 + minute) * 60 + second + (hour < 7 ? int(kDay) : 0);
}

// Leaves `r` untouched when the buffer is null or too short. min_class is read as signed.
bool event_record_parse(const uint8_t* b, size_t size, EventRecord& r) {
    if (!b || size < kEventRecordFields) return false;
    r.id = u16(b);
    r.start = i64(b + GP_EVENT_START_OFS);
    r.end = i64(b + GP_EVENT_END_OFS);
    r.open_time = u16(b + GP_EVENT_OPEN_OFS);
    r.close_time = u16(b + GP_EVENT_CLOSE_OFS);
    for (int w = 0; w < 3; ++w)
        r.windows[w][0] = u16(b + GP_EVENT_WINDOWS_OFS + 4 * w), r.windows[w][1] = u16(b + GP_EVENT_WINDOWS_OFS + 2 + 4 * w);
    r.flags = b[GP_EVENT_FLAGS_OFS];
    r.min_class = int8_t(b[GP_EVENT_CLASS_OFS]);
    r.after_days = b[GP_EVENT_AFTER_DAYS_OFS];
    r.notice_days = b[GP_EVENT_NOTICE_DAYS_OFS];
    r.revision = b[GP_EVENT_REVISION_OFS];
    r.result_mode = b[GP_EVENT_RESULT_MODE_OFS];
    return true;
}

// Inverse of event_record_parse. Bytes outside the fields keep their old content, so a caller
// wanting them zero clears the buffer first.
void event_record_write(const EventRecord& r, uint8_t* b, size_t size) {
    if (!b || size < kEventRecordFields) return;
    put16(b, r.id);
    put64(b + GP_EVENT_START_OFS, r.start);
    put64(b + GP_EVENT_END_OFS, r.end);
    put16(b + GP_EVENT_OPEN_OFS, r.open_time);
    put16(b + GP_EVENT_CLOSE_OFS, r.close_time);
    for (int w = 0; w < 3; ++w)
        put16(b + GP_EVENT_WINDOWS_OFS + 4 * w, r.windows[w][0]), put16(b + GP_EVENT_WINDOWS_OFS + 2 + 4 * w, r.windows[w][1]);
    b[GP_EVENT_FLAGS_OFS] = r.flags;
    b[GP_EVENT_CLASS_OFS] = uint8_t(r.min_class);
    b[GP_EVENT_AFTER_DAYS_OFS] = r.after_days;
    b[GP_EVENT_NOTICE_DAYS_OFS] = r.notice_days;
    b[GP_EVENT_REVISION_OFS] = uint8_t(r.revision);
    b[GP_EVENT_RESULT_MODE_OFS] = r.result_mode;
}

// State bits: 0x01 announced, 0x02 running, 0x04 over, 0x08 over with result mode 2, 0x10 before
// the day's opening, 0x20 after its closing, 0x40 result period, 0x80 to 0x200 the three windows.
// Flag 0x08 in the record turns the event off.
uint32_t event_sched_eval_at(const EventRecord& E, int64_t N) {
    if (E.flags & 0x08) return 0;
    const int64_t S = E.start;
    const int64_t d_start = N - S;
    const int64_t opening = S + hm_offset(E.open_time);
    if (N < opening) {
        // The notice is held to 7..28 days: a record saying 3 is announced 7 days ahead.
        const int notice = std::clamp(int(E.notice_days), 7, 28);
        if (d_start < -(int64_t(notice) * kDay)) return 0;
        if (d_start < 0) return 0x01;
        // The start has passed but not the first opening. With a start at local midnight and
        // opening at 10:00, 08:00 gives 0x11, while 03:00 still counts as the night before and
        // gives 0x01.
        return local_tod(N) < hm_tod(E.open_time) ? 0x11 : 0x01;
    }
    uint32_t b40 = 0;
    // From 31 hours after the start to 199 hours (8 days and 7 hours) after the end, so it can
    // overlap both the running and the over state.
    if (E.result_mode != 0 && N >= S + 111600 && N < E.end + 716400) b40 = 0x40;
    const int64_t last = E.end + 111600;
    if (N >= last) {
        // With after_days 3 the over state lasts 79 hours; past that the result is 0, even if the
        // 0x40 period is still on.
        if (N >= last + (int64_t(E.after_days) * 24 + 7) * 3600) return 0;
        return b40 | (E.result_mode == 2 ? 0x0Cu : 0x04u);
    }
    const int t = local_tod(N);
    // With opening at 10:00 and closing at 02:00, 08:00 gives 0x12, 01:00 gives 0x02 and 03:00
    // gives 0x22.
    uint32_t phase = t < hm_tod(E.open_time) ? 0x12 : t >= hm_tod(E.close_time) ? 0x22 : 0x02;
    uint32_t win = 0;
    if (E.flags & 0x80)
        for (int w = 0; w < 3; ++w) {
            // The top bit of a window's start marks it unused. Windows include their start,
            // exclude their end, and may overlap, each setting its own bit.
            if (E.windows[w][0] & 0x8000) continue;
            if (hm_tod(E.windows[w][0]) <= t && t < hm_tod(E.windows[w][1])) win |= 0x80u << w;
        }
    return win | phase | b40;
}

int event_days_left_at(const EventRecord& E, int64_t N) {
    if (E.flags & 0x08) return -1;
    int64_t last = E.end + kDay;
    // A closing hour before 07:00 falls on the next calendar day, so the last instant moves on by
    // that much.
    if ((E.close_time >> 8) < 7) last += hm_offset(E.close_time);
    if (N > last) return -1;
    // Whole days, rounded down: closing at 02:00 gives 1 at E.end and 0 during the final 24 hours.
    return int((last - N) / kDay);
}

uint32_t event_sched_eval(const EventRecord& E) {
    int64_t n = 0;
    // Tested before the clock is read, so an event turned off causes no clock error line.
    if (E.flags & 0x08) return 0;
    return now_utc(&n) ? event_sched_eval_at(E, n) : 0;
}

uint32_t event_sched_eval_id(uint16_t id) {
    uint8_t buf[GP_EVENT_SIZE];
    EventRecord r;
    if (id == 0 || gen_param_find_event(buf, id) < 0 || !event_record_parse(buf, sizeof buf, r)) return 0;
    return event_sched_eval(r);
}

int event_sched_count(uint32_t mask) {
    int64_t n = 0;
    // One reading serves all records, so they are judged at the same instant.
    if (!now_utc(&n)) return 0;
    int c = 0;
    for (int s = 0; s < GP_EVENT_COUNT; ++s) {
        EventRecord r;
        if (read_record(s, r) && (event_sched_eval_at(r, n) & mask)) ++c;
    }
    return c;
}

// Returns the id of the n-th matching event by start time, n from 0 to 5, or 0 when there are
// fewer.
uint16_t event_sched_find_active(uint32_t mask, int n, uint32_t category_mask) {
    int64_t now = 0;
    if (n < 0 || n > 5 || !now_utc(&now)) return 0;
    EventRecord list[GP_EVENT_COUNT];
    int count = 0;
    for (int s = 0; s < GP_EVENT_COUNT; ++s) {
        EventRecord r;
        if (!read_record(s, r)) continue;
        // The id's top four bits are its category: 0x5003 needs bit 5 (0x20) in the mask. A zero
        // mask accepts all categories.
        if (category_mask != 0 && !(category_mask & (1u << (r.id >> 12)))) continue;
        if (!(event_sched_eval_at(r, now) & mask)) continue;
        int pos = count;
        while (pos > 0 && list[pos - 1].start > r.start) --pos;  // equal starts keep table order
        for (int k = count; k > pos; --k) list[k] = list[k - 1];
        list[pos] = r;
        ++count;
    }
    return n < count ? list[n].id : 0;
}

int event_days_left(const EventRecord& E) {
    int64_t n = 0;
    if (E.flags & 0x08) return -1;
    return now_utc(&n) ? event_days_left_at(E, n) : -1;
}

int event_days_left_id(uint16_t id) {
    uint8_t buf[GP_EVENT_SIZE];
    EventRecord r;
    if (id == 0 || gen_param_find_event(buf, id) < 0 || !event_record_parse(buf, sizeof buf, r)) return -1;
    return event_days_left(r);
}

// Checks the player's side alone, not whether the event is running now.
bool event_can_enter(const uint8_t* stats, uint16_t id) {
    if (!stats || (id & 0xF000) != 0x5000) return false;
    uint8_t buf[GP_EVENT_SIZE];
    EventRecord r;
    if (gen_param_find_event(buf, id) < 0 || !event_record_parse(buf, sizeof buf, r)) return false;
    if (!(score_env().flow_flags & cflag::HAS_CARD)) return false;
    if (int8_t(stats[609]) < r.min_class) return false;
    for (int s = 0; s < 6; ++s) {
        const uint8_t* slot = stats + 756 + 16 * s;
        const uint16_t sid = u16(slot);
        // Each slot holding a category 5 event must name this event at its current revision; one
        // entry for another blocks it. Other slots are ignored, so a player without such entries
        // passes.
        if ((sid & 0xF000) != 0x5000) continue;
        if (sid != id || u16(slot + 4) != r.revision) return false;
    }
    return true;
}

// Copies the first of six 16-byte slots whose leading id matches; `out` is left alone on a miss.
// Refusing id 0 keeps slots with a zero id from matching.
bool find_pair_by_key(uint8_t out[16], const uint8_t* slots, uint16_t id) {
    if (id == 0 || !out || !slots) return false;
    for (int s = 0; s < 6; ++s)
        if (u16(slots + 16 * s) == id) {
            std::memcpy(out, slots + 16 * s, 16);
            return true;
        }
    return false;
}

// Day 0 is 2016-01-01 and day 31 is 2016-02-01. The last day before the product wraps is 49710. A
// null `out` just tests whether the number converts.
bool date_from_day_number(uint32_t days, DateRec* out) {
    const uint32_t secs = days * 86400u;  // the product is taken as unsigned 32-bit
    const time_t t = time_t(1451606400) + time_t(secs);  // 2016-01-01 00:00:00 as a plain calendar
    struct tm tmv {};
    if (!gmtime_r(&t, &tmv)) return false;
    DateRec d;
    if (!date_from_tm(&d, tmv)) return false;
    if (out) *out = d;
    return true;
}
