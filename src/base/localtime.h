// The game's local time: UTC + 9 hours whatever the machine's zone, the compact
// 8-byte date record and its packed 32-bit form, date differences with a
// day-change hour and the "####-##-##T##:##:##" parser. Time values are 64-bit
// seconds since 1970-01-01 UTC.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct tm;

constexpr int64_t kLocalTimeOffset = 32400;  // UTC+9

struct DateRec {
    int16_t year = 0;   // full year
    int8_t month = 0;   // 0..11
    int8_t day = 0;     // 1..31
    int8_t hour = 0;
    int8_t minute = 0;
    int8_t second = 0;
    int8_t zero = 0;
};

// The current local time comes from the network-service clock while it has one (an
// import of the base services, base_imports.h), else from the machine's clock.

bool time_get_local(struct tm* out);
bool time_to_local_tm(const int64_t* t, struct tm* out);  // null t: now
int64_t tm_to_time_local(const struct tm& tm);             // negative on error
int64_t time_now_utc();
// asctime text of the local time now, without line end; null buf: a shared static buffer.
const char* time_asctime(char* buf);
size_t time_format(const struct tm* tm, char* buf, size_t size, const char* fmt);
size_t time_format_string(const struct tm* tm, std::string* out, const char* fmt);

bool date_from_tm(DateRec* out, const struct tm& tm);
bool date_to_tm(struct tm* out, const DateRec& d);
bool date_pack(const DateRec& d, uint32_t* out);
// The inverse of date_pack (year = top six bits + 2000).
bool date_unpack(DateRec* out, uint32_t packed);
bool date_set_now(DateRec* out);
double date_diff(const DateRec& a, const DateRec& b);
double date_diff_from_day_start(const DateRec& ref, const DateRec& other, int change_hour);
bool date_add_seconds(const DateRec* src, DateRec* dst, float secs);
int seconds_of_day_shifted(int hour, int change_hour, int minute, int second);
// The 8-byte stored image: year (16-bit little-endian), month, day, hour, minute, second, 0.
constexpr size_t kDateRecBytes = 8;
void date_put_bytes(uint8_t* p, const DateRec& d);
DateRec date_get_bytes(const uint8_t* p);

bool parse_iso_datetime(struct tm* out, const char* text);
int atoi_n(const char* text, int count);
