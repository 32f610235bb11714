// Tagged heaps: every game allocation carries a four-letter tag (first character
// in the low byte) so that allocations can be listed and measured.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr uint32_t make_tag(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | (uint32_t(uint8_t(b)) << 8) | (uint32_t(uint8_t(c)) << 16) |
           (uint32_t(uint8_t(d)) << 24);
}
constexpr uint32_t make_tag(const char (&s)[5]) { return make_tag(s[0], s[1], s[2], s[3]); }

void mem_init();
void mem_exit();
void* mem_alloc_tagged(size_t bytes, uint32_t tag);
void* mem_calloc_tagged(size_t count, size_t size, uint32_t tag);
void* mem_alloc(size_t bytes);
void* mem_realloc(void* p, size_t bytes);
void mem_free(void* p);
