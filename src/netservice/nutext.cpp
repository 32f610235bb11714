// Title-server text helpers: decimal, Base64 with a cap, fixed point, CSV fields, times.
#include "netservice/nutext.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>

#include "base/base64.h"

namespace {

constexpr int64_t kServerOffset = 32400;  // the title server's clock is UTC+9

int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days since 1970-01-01 of a proleptic Gregorian date (month 1..12).
int64_t days_from_civil(int64_t y, int64_t m, int64_t d) {
    y -= m <= 2;
    const int64_t era = floor_div(y, 400);
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civil_from_days(int64_t z, int64_t* y, int* m, int* d) {
    z += 719468;
    const int64_t era = floor_div(z, 146097);
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    *d = int(doy - (153 * mp + 2) / 5 + 1);
    *m = int(mp < 10 ? mp + 3 : mp - 9);
    *y = yoe + era * 400 + (*m <= 2);
}

// Reads a field of at most n characters at text+pos (the text is at least pos+n long).
bool field(const char* text, int pos, int n, int32_t* out) {
    char buf[8] = {};
    std::memcpy(buf, text + pos, size_t(n));
    return parse_decimal_n(buf, n, out);
}

// Reads the "YYYY-MM-DD HH:MM:SS" layout; `with_time` false reads only the date.
bool read_time_text(const char* text, struct tm* out, bool with_time) {
    if (!text || !out) return false;
    const size_t need = with_time ? 19 : 10;
    if (strnlen(text, need) < need) return false;
    int32_t v = 0;
    if (!field(text, 0, 4, &v)) return false;
    out->tm_year = v - 1900;
    if (!field(text, 5, 2, &v)) return false;
    out->tm_mon = v - 1;
    if (!field(text, 8, 2, &v)) return false;
    out->tm_mday = v;
    if (with_time) {
        const int pos[3] = {11, 14, 17};
        int* dst[3] = {&out->tm_hour, &out->tm_min, &out->tm_sec};
        for (int i = 0; i < 3; ++i) {
            if (!field(text, pos[i], 2, &v)) return false;
            *dst[i] = v;
        }
    } else {
        out->tm_hour = out->tm_min = out->tm_sec = 0;
    }
    out->tm_isdst = 0;
    nutext_tm_to_seconds(out);
    return true;
}

// The calendar value read as UTC; -1 outside the years 1970..3000, as the original's
// conversion answers.
int64_t utc_value(struct tm* t) {
    const int64_t s = nutext_tm_to_seconds(t);
    const int64_t year = int64_t(t->tm_year) + 1900;
    if (year < 1970 || year > 3000) return -1;
    return s;
}

bool text_to_utc(const char* text, int64_t* out, bool with_time) {
    struct tm t{};
    if (!read_time_text(text, &t, with_time)) return false;
    const int64_t v = utc_value(&t);
    if (out) *out = v >= 0 ? v - kServerOffset : v;
    return true;
}

}  // namespace

int64_t nutext_tm_to_seconds(struct tm* t) {
    const int64_t mon = int64_t(t->tm_mon);
    const int64_t year = int64_t(t->tm_year) + 1900 + floor_div(mon, 12);
    const int64_t m = mon - floor_div(mon, 12) * 12;
    const int64_t days = days_from_civil(year, m + 1, 1) + int64_t(t->tm_mday) - 1;
    const int64_t s = days * 86400 + int64_t(t->tm_hour) * 3600 + int64_t(t->tm_min) * 60 + int64_t(t->tm_sec);
    nutext_seconds_to_tm(s, t);
    return s;
}

void nutext_seconds_to_tm(int64_t seconds, struct tm* out) {
    const int64_t days = floor_div(seconds, 86400);
    const int64_t rem = seconds - days * 86400;
    int64_t y = 0;
    int m = 0, d = 0;
    civil_from_days(days, &y, &m, &d);
    out->tm_year = int(y - 1900);
    out->tm_mon = m - 1;
    out->tm_mday = d;
    out->tm_hour = int(rem / 3600);
    out->tm_min = int(rem / 60 % 60);
    out->tm_sec = int(rem % 60);
    out->tm_wday = int(days + 4 - floor_div(days + 4, 7) * 7);  // 1970-01-01 was a Thursday
    out->tm_yday = int(days - days_from_civil(y, 1, 1));
    out->tm_isdst = 0;
}

bool parse_decimal_n(const char* text, int max_chars, int32_t* out) {
    if (!text) return false;
    int taken = 0;
    bool neg = false;
    if (*text == '-' && max_chars > 0) {
        neg = true;
        ++text;
        ++taken;
    }
    uint32_t v = 0;
    while (*text && taken < max_chars) {
        if (*text < '0' || *text > '9') return false;
        v = v * 10u + uint32_t(*text - '0');
        ++text;
        ++taken;
    }
    if (neg) v = 0u - v;
    if (out) *out = int32_t(v);
    return true;
}

uint32_t base64_decode_capped(uint8_t* dst, const char* text, uint32_t length, uint32_t capacity) {
    if (!dst || !text || length < 4) return 0;
    uint32_t size = length / 4 * 3;
    if (text[length - 2] == '=') size -= 2;
    else if (text[length - 1] == '=') size -= 1;
    size_t n = capacity;
    if (capacity >= size) {
        base64_decode(dst, &n, text, length);
        return uint32_t(n);
    }
    const uint32_t whole = capacity - capacity % 3;
    n = whole;
    base64_decode(dst, &n, text, whole / 3 * 4);
    uint32_t total = uint32_t(n);
    const uint32_t used = whole / 3 * 4;
    if (capacity % 3 != 0 && length - used >= 4) {
        uint8_t scratch[3];
        size_t m = 3;
        base64_decode(scratch, &m, text + used, 4);
        const uint32_t extra = std::min<uint32_t>(capacity % 3, uint32_t(m));
        std::memcpy(dst + total, scratch, extra);
        total += extra;
    }
    return total;
}

int32_t fixed16_from_float(float value) {
    if (std::isnan(value)) return 0;
    if (std::fabs(value) > 2048.0f) value = value < 0 ? -2048.0f : 2048.0f;
    return int32_t(16.0f * value);
}

bool time_text_to_tm(const char* text, struct tm* out) { return read_time_text(text, out, true); }
bool date_text_to_tm(const char* text, struct tm* out) { return read_time_text(text, out, false); }
bool time_text_to_utc(const char* text, int64_t* out) { return text_to_utc(text, out, true); }
bool date_text_to_utc(const char* text, int64_t* out) { return text_to_utc(text, out, false); }

bool time_text_to_month_hour(const char* text, uint8_t out[2]) {
    struct tm t{};
    if (!time_text_to_tm(text, &t)) return false;
    out[0] = uint8_t(((t.tm_mday - 1) * 24 + t.tm_hour) & 0xFF);
    out[1] = uint8_t(t.tm_min);
    return true;
}

bool pair_text_to_u16(const char* text, uint16_t* out) {
    if (!text || strnlen(text, 5) < 5) return false;
    int32_t a = 0, b = 0;
    if (!field(text, 0, 2, &a) || !field(text, 3, 2, &b)) return false;
    if (out) *out = uint16_t(uint32_t(a) * 256u + uint32_t(b));
    return true;
}

bool tm_to_time_text(const struct tm* in, char out[22]) {
    struct tm copy = *in;
    const int64_t v = utc_value(&copy);
    if (v < 0 || v - kServerOffset < 0) {
        copy = {};
        copy.tm_mday = 1;
    }
    // Fields are kept to their widths so the text always fits its 22 bytes.
    auto width = [](int v, unsigned mod) { return unsigned(v < 0 ? 0 : v) % mod; };
    std::snprintf(out, 22, "%04u-%02u-%02u %02u:%02u:%02u.0", width(copy.tm_year + 1900, 10000), width(copy.tm_mon + 1, 100),
                  width(copy.tm_mday, 100), width(copy.tm_hour, 100), width(copy.tm_min, 100), width(copy.tm_sec, 100));
    return true;
}

std::string utc_to_time_text(int64_t utc_seconds) {
    struct tm t{};
    nutext_seconds_to_tm(utc_seconds + kServerOffset, &t);
    char buf[22];
    tm_to_time_text(&t, buf);
    return buf;
}

std::string nutext_printable(const char* text, size_t max_chars) {
    std::string out;
    if (!text) return out;
    for (size_t i = 0; i < max_chars && text[i]; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F || c == '\\') {
            char buf[5];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    return out;
}

// ---- CSV ------------------------------------------------------------------------------

iCsvStreamReader::~iCsvStreamReader() = default;

bool csvStreamReader::read_field(char* buf, int* cap) {
    if (!buf || !cap) return false;
    const int capacity = *cap;
    const char* end = data_ + size_;
    const char* start = cursor_;
    int n = 0;
    while (cursor_ < end && capacity - n > 1) {
        const char c = *cursor_;
        if (c == ',') {
            ++cursor_;
            break;
        }
        if (c == '\\') {
            ++cursor_;
            if (cursor_ >= end) break;
        }
        buf[n++] = *cursor_++;
    }
    if (capacity > 0) buf[n] = 0;
    if (cursor_ == start) return false;
    *cap = n + 1;
    return true;
}

bool csvStreamReader::read_field(char* buf, int cap) { return read_field(buf, &cap); }

bool csvStreamReader::read_number(int32_t* out) {
    char buf[256];
    int cap = sizeof buf;
    if (!read_field(buf, &cap)) return false;
    int32_t v = 0;
    if (!parse_decimal_n(buf, cap - 1, &v)) return false;
    if (out) *out = v;
    return true;
}

bool csvStreamReader::read_int32(int32_t* out) {
    int32_t v = 0;
    if (!read_number(&v)) return false;
    *out = v;
    return true;
}

bool csvStreamReader::read_int16(int16_t* out) {
    int32_t v = 0;
    if (!read_number(&v)) return false;
    *out = int16_t(v);
    return true;
}

bool csvStreamReader::read_int16(uint16_t* out) {
    int32_t v = 0;
    if (!read_number(&v)) return false;
    *out = uint16_t(v);
    return true;
}

bool csvStreamReader::read_int8(int8_t* out) {
    int32_t v = 0;
    if (!read_number(&v)) return false;
    *out = int8_t(v);
    return true;
}

csvStreamReader* csv_reader_create(const char* text, uint32_t size) {
    return new (std::nothrow) csvStreamReader(text ? text : "", text ? size : 0);
}
