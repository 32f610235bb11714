// CRC-32 of zlib and PNG (reflected 0xEDB88320, initial 0xFFFFFFFF, final complement).
#pragma once
#include <cstdint>

// Finished CRC-32 of `length` bytes; 0 for a length of 0 or less.
uint32_t calc_crc32(int64_t length, const void* data);
// Feeds bytes into a running register (start with 0xFFFFFFFF); complements the
// result when `finish` is set. Null data or a length of 0 or less feeds nothing.
uint32_t crc32_update(uint32_t reg, int64_t length, const void* data, bool finish);
// True when the CRC-32 equals `expected`, or when its complement does.
bool crc32_check(int64_t length, const void* data, uint32_t expected);
