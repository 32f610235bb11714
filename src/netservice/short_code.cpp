#include "netservice/short_code.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "base/datetime.h"

namespace {
const char kSymbols[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-_";
static_assert(sizeof(kSymbols) == 65);

// Reads up to `width` digits starting at `pos`; the text may end earlier.
uint32_t digits_at(const char* text, size_t len, size_t pos, size_t width) {
    char buf[8] = {};
    for (size_t i = 0; i < width && pos + i < len; ++i) buf[i] = text[pos + i];
    return uint32_t(std::strtoul(buf, nullptr, 10));
}

uint32_t letter_at(const char* text, size_t len, size_t pos) {
    if (pos >= len) return 0;
    return uint32_t(uint8_t(text[pos]) - uint8_t('A')) & 31u;
}

int64_t calendar_seconds(const struct tm& t) {
    return day_number(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday) * 86400 + t.tm_hour * 3600 + t.tm_min * 60 +
           t.tm_sec;
}

void put_symbols(uint32_t v, char* out) {
    for (int i = 0; i < 5; ++i) {
        out[i] = kSymbols[v & 63];
        v >>= 6;
    }
}
}  // namespace

uint32_t main_id_to_code(const char* main_id) {
    if (!main_id) return 0;
    size_t len = std::strlen(main_id);
    uint32_t number = (digits_at(main_id, len, 8, 4) * 100 + digits_at(main_id, len, 5, 2)) & 0xFFFFF;
    return number | (letter_at(main_id, len, 3) << 20) | (letter_at(main_id, len, 7) << 25);
}

uint32_t cabinet_identity_word(const char* main_id, int cabinet_id) {
    uint32_t top = 0;
    if (cabinet_id == 2) top = 1;
    else if (cabinet_id >= 3) top = (cabinet_id % 2) ? 2 : 3;
    return top << 30 | (main_id_to_code(main_id) & 0x3FFFFFFFu);
}

uint32_t short_code_time_word(const struct tm& local) {
    struct tm base = {};
    base.tm_year = 106;
    base.tm_mday = 1;
    // Both times are in the same zone, so their difference needs no offset.
    return uint32_t(calendar_seconds(local) - calendar_seconds(base)) & 0x1FFFFFFF;
}

void short_code_time_symbols(bool flag, const struct tm& local, char out[6]) {
    uint32_t w = short_code_time_word(local) | (flag ? (1u << 29) : 0);
    put_symbols(w, out);
    out[5] = 0;
}

int short_code_make(const struct tm& local, const char* main_id, char out[11], bool flag) {
    put_symbols(main_id_to_code(main_id), out);
    short_code_time_symbols(flag, local, out + 5);
    out[10] = 0;
    return std::strlen(out) == 10 ? 0 : -1;
}
