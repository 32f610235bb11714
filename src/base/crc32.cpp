// CRC-32 with a table built once, lazily (the launch set-up also builds it early).
#include "base/crc32.h"

#include <atomic>

namespace {
uint32_t g_table[256];
std::atomic<bool> g_built{false};

void ensure_table() {
    if (!g_built.load(std::memory_order_acquire)) crc32_init_table();
}
}  // namespace

void crc32_init_table() {
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        g_table[i] = c;
    }
    g_built.store(true, std::memory_order_release);
}

uint32_t crc32_update(uint32_t reg, long length, const void* data, bool finish) {
    ensure_table();
    if (data && length > 0) {
        const auto* p = static_cast<const uint8_t*>(data);
        for (long i = 0; i < length; ++i) reg = (reg >> 8) ^ g_table[(reg ^ p[i]) & 0xFF];
    }
    return finish ? ~reg : reg;
}

uint32_t calc_crc32(long length, const void* data) {
    if (length <= 0) return 0;
    return crc32_update(0xFFFFFFFFu, length, data, true);
}

bool crc32_check(long length, const void* data, uint32_t expected) {
    uint32_t c = calc_crc32(length, data);
    return c == expected || ~c == expected;
}
