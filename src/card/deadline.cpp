// Server-driven deadlines of the venue day.
#include "card/deadline.h"

#include "base/localtime.h"
#include "kulib/kulib.h"

namespace {

// Keeps two server-set end times and answers how many seconds remain until each. A deadline is
// stored with the venue day it belongs to, and a query counts only while the present time falls on
// that same day. The plain queries pass the server's time to the _at forms, where -1 for an unset
// clock yields -1 again.
constexpr int kClosingTurn = 7;       // the closing day starts at 07:00
constexpr int kMaintenanceTurn = 9;   // the maintenance day at 09:00

struct Deadline {
    int64_t end = 0;
    int64_t day = 0;
};
Deadline g_dl[2];

int64_t venue_day(int64_t utc, int turn_hour) {
    // Moving the clock back by the turn hour makes the day change at that hour: 06:59 local still
    // counts as the previous day.
    int64_t t = utc + kLocalTimeOffset - int64_t(turn_hour) * 3600;
    return t >= 0 ? t / 86400 : (t - 86399) / 86400;
}

int turn_of(int kind) { return kind == DEADLINE_DATA_END ? kMaintenanceTurn : kClosingTurn; }

int left(int kind, int64_t now) {
    const Deadline& d = g_dl[kind];
    // A cleared or never set entry has end 0 and stops here.
    if (now <= 0 || d.end <= 0) return -1;
    if (venue_day(now, turn_of(kind)) != d.day) return -1;
    int64_t s = d.end - now;
    if (s < 0) s = 0;
    if (s > 86400) s = 86400;
    return int(s);
}

int64_t server_now() {
    KuDate date{};
    bool set = false;
    int64_t t = kuRtcGetServerTime(&date, &set);
    return set && t > 0 ? t : -1;
}

}  // namespace

void closing_set_server_deadline(int kind, int64_t end_utc) {
    if (kind < 0 || kind > 1) return;
    if (end_utc <= 0) {
        g_dl[kind] = Deadline();
        return;
    }
    // A deadline exactly at the turn of the day belongs to the day that ends there.
    g_dl[kind].end = end_utc;
    // Without the - 1, a national end at 07:00 sharp would read -1 throughout the day leading up
    // to it.
    g_dl[kind].day = venue_day(end_utc - 1, turn_of(kind));
}

int closing_seconds_to_national_end_at(int64_t now) { return left(DEADLINE_NATIONAL_END, now); }
int closing_seconds_to_data_end_at(int64_t now) { return left(DEADLINE_DATA_END, now); }

int closing_seconds_to_maintenance_at(int64_t now) {
    if (now <= 0) return -1;
    int64_t next = (venue_day(now, kMaintenanceTurn) + 1) * 86400 + int64_t(kMaintenanceTurn) * 3600 - kLocalTimeOffset;
    return int(next - now);
}

int closing_seconds_to_national_end() { return closing_seconds_to_national_end_at(server_now()); }
int closing_seconds_to_data_end() { return closing_seconds_to_data_end_at(server_now()); }
int closing_seconds_to_maintenance() { return closing_seconds_to_maintenance_at(server_now()); }
