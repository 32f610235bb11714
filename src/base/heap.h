// Tagged heaps: every game allocation carries a header with a four-letter tag
// (first character in the low byte), its sizes and a check word, and a guard
// word after the data; blocks are linked into their heap's list so that they can
// be listed and measured. One mutex makes every call safe from any thread.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr uint32_t make_tag(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | (uint32_t(uint8_t(b)) << 8) | (uint32_t(uint8_t(c)) << 16) |
           (uint32_t(uint8_t(d)) << 24);
}
constexpr uint32_t make_tag(const char (&s)[5]) { return make_tag(s[0], s[1], s[2], s[3]); }

constexpr int kMemHeapCount = 8;
constexpr uint32_t kMemCheckWord = 0x207FCD2Eu;
constexpr uint32_t kMemGuardWord = 0xCDCDCDCDu;
constexpr uint32_t kMemRootAreaSize = 256;
// Block flags.
constexpr uint16_t kMemAllocated = 0x1;
constexpr uint16_t kMemRoot = 0x2;
constexpr uint16_t kMemResized = 0x20;

struct MemStats {
    uint64_t arena = 0;
    uint32_t free_blocks = 0;
    uint32_t small_free_blocks = 0;
    uint64_t used = 0;
    uint64_t free = 0;
    uint64_t real = 0;  // bytes requested by the live blocks
    uint64_t largest_free = 0;
    int32_t block_count = 0;
    uint32_t spare = 0;
    uint32_t flagged = 0;  // allocated blocks with flag 0x100
    uint32_t name = 0;
};

// Five heaps from the built-in table; heap 0 ("MHDF") is the default. The first
// allocation sets the heaps up when mem_init has not run yet.
void mem_init();
// Ends the heaps: later allocations fail. A heap whose blocks are still live is
// kept until its last block is freed, so that late frees stay safe.
void mem_exit();
bool mem_create_heap(int index, uint32_t min_block_size, uint32_t name);

void* mem_alloc_tagged(size_t bytes, uint32_t tag);
void* mem_calloc_tagged(size_t count, size_t size, uint32_t tag);  // null when count * size overflows
void* mem_alloc(size_t bytes);
void* mem_realloc(void* p, size_t bytes);
void mem_free(void* p);

MemStats* mem_heap_stats(MemStats* out, int heap);
MemStats* mem_get_stats(MemStats* out, int heap);  // null out: a shared static record
void mem_dump_stats(int heap);
void mem_dump_blocks(int heap);
// The page view of a heap: the page's figures into info (the page clamped to the area),
// and the blocks laid end to end from the area's start into out (at most max; the count is
// returned), one colour per kind (ARGB), for the caller to show.
struct MemPageSegment {
    uint64_t offset;  // from the area's start
    uint64_t length;
    uint32_t colour;
};
struct MemPageInfo {
    int heap = 0;
    char name[5] = {};
    int page = 0, pages = 0;      // the page shown (from 0) of the area's MiB pages
    uintptr_t address = 0;        // the page's first byte
    uint64_t free = 0, arena = 0, used = 0;
};
int mem_dump_pages(int page, int heap, MemPageSegment* out = nullptr, int max = 0, MemPageInfo* info = nullptr);

// Header size and the bytes a request of n takes (header + data + guard, rounded).
size_t mem_header_size();
size_t mem_block_size(size_t requested);
// Debug helpers.
uint32_t mem_block_tag(const void* p);
size_t mem_block_requested(const void* p);
uint16_t mem_block_flags(const void* p);
bool mem_check_block(const void* p);  // check word and guard intact
int mem_check_heap(int heap);         // blocks whose check word or guard is broken (logged)
