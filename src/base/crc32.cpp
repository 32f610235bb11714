// CRC-32 through zlib's crc32_z (the same polynomial, sliced tables). zlib works on
// finished values; the running register here is their complement.
#include "base/crc32.h"

#include <zlib.h>

void crc32_init_table() {}

uint32_t crc32_update(uint32_t reg, int64_t length, const void* data, bool finish) {
    if (data && length > 0) {
        uLong c = ~uLong(reg) & 0xFFFFFFFFu;
        c = crc32_z(c, static_cast<const Bytef*>(data), z_size_t(length));
        reg = ~uint32_t(c);
    }
    return finish ? ~reg : reg;
}

uint32_t calc_crc32(int64_t length, const void* data) {
    if (length <= 0) return 0;
    return crc32_update(0xFFFFFFFFu, length, data, true);
}

bool crc32_check(int64_t length, const void* data, uint32_t expected) {
    const uint32_t c = calc_crc32(length, data);
    return c == expected || ~c == expected;
}
