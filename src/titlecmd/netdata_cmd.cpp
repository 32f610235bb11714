// Header blocks, the round-soldier record and the command interface's out-of-line parts.
#include "titlecmd/netdata_cmd.h"

#include <cstdio>

#include "titleproto/field_engine.h"

I_NetDataCmd::~I_NetDataCmd() = default;

QVD_MVR_DEFINE(RequestHeader)
QVD_MVR_DEFINE(ResponseHeader)
QVD_MVR_DEFINE(RoundSoldier)

std::string netdata_time_text(int64_t unix_seconds) {
    // Civil date of the UTC+9 day from the day count (proleptic Gregorian calendar).
    int64_t t = unix_seconds + 9 * 3600;
    int64_t days = t / 86400, sec = t % 86400;
    if (sec < 0) {
        sec += 86400;
        --days;
    }
    int64_t z = days + 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t y = yoe + era * 400;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    int64_t d = doy - (153 * mp + 2) / 5 + 1;
    int64_t m = mp < 10 ? mp + 3 : mp - 9;
    if (m <= 2) ++y;
    char buf[128];
    std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld.0", static_cast<long long>(y),
                  static_cast<long long>(m), static_cast<long long>(d), static_cast<long long>(sec / 3600),
                  static_cast<long long>(sec / 60 % 60), static_cast<long long>(sec % 60));
    return buf;
}
