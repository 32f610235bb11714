// CRC-32, byte at a time over a 256-entry table. The table is computed at compile
// time, so no thread can ever see it half built.
#include "base/crc32.h"

#include <array>

namespace {

constexpr std::array<uint32_t, 256> make_table() {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        t[i] = c;
    }
    return t;
}

constexpr std::array<uint32_t, 256> kTable = make_table();

}  // namespace

void crc32_init_table() {}

uint32_t crc32_update(uint32_t reg, int64_t length, const void* data, bool finish) {
    if (data && length > 0) {
        const auto* p = static_cast<const uint8_t*>(data);
        for (int64_t i = 0; i < length; ++i) reg = (reg >> 8) ^ kTable[(reg ^ p[i]) & 0xFF];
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
