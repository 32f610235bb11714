// CRC-32 of zlib and PNG (reflected 0xEDB88320, initial 0xFFFFFFFF, final complement).
#pragma once
#include <cstdint>

void crc32_init_table();
uint32_t calc_crc32(long length, const void* data);
uint32_t crc32_update(uint32_t reg, long length, const void* data, bool finish);
bool crc32_check(long length, const void* data, uint32_t expected);
