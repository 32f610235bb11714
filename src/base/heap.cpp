// Tagged heaps over malloc: block headers, guards, per-heap lists and statistics.
#include "base/heap.h"

#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "base/log.h"

namespace {

// Hands out malloc blocks with a header in front and a guard word behind, each linked into the
// ring of its heap so that it can be listed, counted and checked. Allocation, freeing, statistics
// and dumps take g_mutex and then work through the _locked helpers, which expect it held; the
// mutex is not recursive, so code holding it must not call a public function that locks. The first
// allocation creates the heaps if mem_init has not run. After mem_exit allocation fails until
// mem_init is called again, while blocks still out can be freed.
struct MemHeapRec;

struct MemBlock {
    uint32_t tag;
    uint32_t size;  // bytes from malloc
    uint16_t flags;
    uint16_t id;
    MemBlock* prev;
    MemBlock* next;
    MemHeapRec* heap;
    // Bytes the caller asked for; it also locates the guard word, so changing it calls for a new
    // write_guard.
    uint32_t requested;
    // Last field of the header, next to the data, so a write just before the data tends to spoil
    // it.
    uint32_t check;
};
// The data follows the header, so the header keeps malloc's alignment.
static_assert(sizeof(MemBlock) % alignof(std::max_align_t) == 0);
constexpr size_t kHeader = sizeof(MemBlock);
constexpr size_t kGuard = 4;
// Block sizes are rounded to the data alignment.
constexpr size_t kRound = alignof(std::max_align_t);
// Keeps the rounded total within 32 bits, because the header stores size as uint32_t.
constexpr size_t kMaxRequest = 0xFFFFFFFFu - kHeader - kGuard - kRound;

// The root area holds only the two fixed headers of the ring and serves as the arena in the
// statistics; callers' blocks come from malloc.
struct MemHeapRec {
    uint8_t* root_area;
    uint32_t root_size;
    // Fixed start and end of the circular list; each walk stops on coming back to it.
    MemBlock* anchor;
    // Counts callers' blocks only, not the root or the spare block.
    int32_t block_count;
    uint32_t min_block;
    uint32_t spare;
    uint32_t stats[3];
    uint32_t name;  // 0: the heap does not exist
    int32_t index;
    uint32_t flags;  // bit 0: the root area is ours to free
    // Set by mem_exit while blocks are still out; the mem_free that brings block_count to 0 then
    // releases the heap.
    bool release_when_empty;
};

struct HeapRow {
    int index;
    uint32_t nominal;
    uint32_t min_block;
    uint32_t name;
};
const HeapRow kHeapTable[] = {
    {1, 0x100000, 0, make_tag("MHTX")},  {2, 0x100000, 0, make_tag("MHTM")},
    {3, 0x10000, 0, make_tag("MHDB")},   {0, 0xC000000, 0, make_tag("MHDF")},
    {4, 0x1000000, 0, make_tag("MHND")},
};

enum class HeapsState { Never, Active, Exited };

std::mutex g_mutex;
MemHeapRec g_heaps[kMemHeapCount];
HeapsState g_state = HeapsState::Never;
MemHeapRec* g_default = nullptr;

// With a 48-byte header and 16-byte rounding, a request for 10 bytes gives 10 + 48 + 4 = 62,
// rounded up to 64.
size_t round_size(size_t n) { return (n + kHeader + kGuard + kRound - 1) & ~(kRound - 1); }

MemBlock* block_of(const void* p) {
    // Exact inverse of data_of: p must be a data pointer handed out here, as no check is made.
    return reinterpret_cast<MemBlock*>(const_cast<uint8_t*>(static_cast<const uint8_t*>(p)) - kHeader);
}
uint8_t* data_of(MemBlock* b) { return reinterpret_cast<uint8_t*>(b) + kHeader; }

void write_guard(MemBlock* b) {
    uint32_t g = kMemGuardWord;
    // Copied bytewise because the guard sits right after the requested bytes and may be unaligned.
    std::memcpy(data_of(b) + b->requested, &g, kGuard);
}

bool guard_ok(MemBlock* b) {
    uint32_t g;
    std::memcpy(&g, data_of(b) + b->requested, kGuard);
    return g == kMemGuardWord && b->check == kMemCheckWord;
}

bool create_heap_locked(int index, uint32_t min_block, uint32_t name) {
    if (index < 0 || index >= kMemHeapCount) return false;
    MemHeapRec& h = g_heaps[index];
    // An existing heap keeps its name and minimum block size; the arguments are ignored and the
    // call succeeds.
    if (h.name != 0) {  // kept alive across an exit: live again
        h.release_when_empty = false;
        return true;
    }
    auto* area = static_cast<uint8_t*>(std::calloc(1, kMemRootAreaSize));
    if (!area) return false;
    h = MemHeapRec{};
    h.root_area = area;
    h.root_size = kMemRootAreaSize;
    h.min_block = min_block < kHeader ? uint32_t(kHeader) : min_block;
    h.name = name;
    h.index = index;
    h.flags = 1;
    // The area starts with two headers: the root, one header long, and a spare block covering the
    // rest. The spare has no flags set, so the walks treat it as free.
    auto* root = reinterpret_cast<MemBlock*>(area);
    auto* spare = reinterpret_cast<MemBlock*>(area + kHeader);
    root->tag = make_tag("ROOT");
    root->size = uint32_t(kHeader);
    root->flags = kMemRoot;
    root->heap = &h;
    root->check = kMemCheckWord;
    spare->size = uint32_t(kMemRootAreaSize - kHeader);
    spare->heap = &h;
    spare->check = kMemCheckWord;
    // Two blocks linked both ways close the ring, so later inserts and removals need no null
    // checks.
    root->next = spare;
    root->prev = spare;
    spare->next = root;
    spare->prev = root;
    h.anchor = root;
    return true;
}

void release_heap_locked(MemHeapRec& h) {
    if (h.flags & 1) std::free(h.root_area);
    // Clearing the record sets name to 0, which marks the slot as free for create_heap_locked.
    h = MemHeapRec{};
}

void init_locked() {
    if (g_state == HeapsState::Active) return;
    for (const auto& row : kHeapTable) create_heap_locked(row.index, row.min_block, row.name);
    g_default = g_heaps[0].name ? &g_heaps[0] : nullptr;
    g_state = HeapsState::Active;
}

void* heap_alloc_locked(MemHeapRec* h, size_t n, uint32_t tag) {
    // A request for 0 bytes is allowed and gets a block of its own with just a header and guard.
    if (!h || h->name == 0 || n > kMaxRequest) return nullptr;
    size_t size = round_size(n);
    auto* b = static_cast<MemBlock*>(std::malloc(size));
    if (!b) return nullptr;
    // Only the header is cleared; the data is left as malloc gave it.
    std::memset(b, 0, kHeader);
    b->size = uint32_t(size);
    b->requested = uint32_t(n);
    b->heap = h;
    b->check = kMemCheckWord;
    b->tag = tag;
    b->flags = kMemAllocated;
    write_guard(b);
    // Inserting before the root appends to the ring, so walks from the root meet blocks in order
    // of allocation.
    MemBlock* root = h->anchor;
    b->prev = root->prev;
    b->next = root;
    root->prev->next = b;
    root->prev = b;
    ++h->block_count;
    return data_of(b);
}

MemHeapRec* heap_at(int index) {
    if (index < 0 || index >= kMemHeapCount || g_heaps[index].name == 0) return nullptr;
    return &g_heaps[index];
}

void tag_text(uint32_t tag, char out[5]) {
    // The lowest byte of the tag is the first character.
    for (int i = 0; i < 4; ++i) out[i] = char(tag >> (8 * i));
    out[4] = '\0';
}

void stats_locked(MemHeapRec& h, MemStats& s) {
    s = MemStats{};
    // Starts past the root, so its header is in no total except the arena size.
    for (MemBlock* b = h.anchor->next; b != h.anchor; b = b->next) {
        if (b->flags & kMemAllocated) {
            s.real += b->requested;
            if (b->flags & 0x100) ++s.flagged;
        } else {
            ++s.free_blocks;
            s.free += b->size;
            if (b->size > s.largest_free) s.largest_free = b->size;
            if (b->size <= h.min_block) ++s.small_free_blocks;
        }
    }
    s.arena = h.root_size;
    s.used = s.arena - s.free;
    s.block_count = h.block_count;
    s.spare = h.spare;
    s.name = h.name;
}

void dump_stats_locked(MemHeapRec& h) {
    MemStats s;
    stats_locked(h, s);
    char name[5];
    tag_text(h.name, name);
    const double mib = 1048576.0;
    dbg_print("-- HEAP(%d) [%4s] --\n", h.index, name);
    dbg_print("ARENA:%08" PRIX64 "(%5.1f)\n", s.arena, double(s.arena) / mib);
    dbg_print("FREE :%08" PRIX64 "(%5.1f)  ", s.free, double(s.free) / mib);
    dbg_print("MAX  :%08" PRIX64 "(%5.1f)\n", s.largest_free, double(s.largest_free) / mib);
    dbg_print("USED :%08" PRIX64 "(%5.1f)  ", s.used, double(s.used) / mib);
    dbg_print("REAL :%08" PRIX64 "(%5.1f)\n", s.real, double(s.real) / mib);
    dbg_print("FLAGM:%-8d  ", int(s.free_blocks - s.small_free_blocks));
    dbg_print("MEMCT:%-8d\n", s.block_count);
    dbg_print("RATIO:%.1f%%\n", s.arena ? double(s.used) * 100.0 / double(s.arena) : 0.0);
}

}  // namespace

void mem_init() {
    std::lock_guard<std::mutex> lock(g_mutex);
    init_locked();
}

void mem_exit() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_state = HeapsState::Exited;
    g_default = nullptr;
    // A heap with blocks out must outlive the exit: their headers hold a pointer to its record,
    // and the ring runs through its root area.
    for (auto& h : g_heaps) {
        if (h.name == 0) continue;
        if (h.block_count == 0)
            release_heap_locked(h);
        else
            h.release_when_empty = true;  // blocks still point at it
    }
}

bool mem_create_heap(int index, uint32_t min_block_size, uint32_t name) {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Name 0 is refused because it marks an unused slot.
    return name != 0 && create_heap_locked(index, min_block_size, name);
}

void* mem_alloc_tagged(size_t bytes, uint32_t tag) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_state == HeapsState::Never) init_locked();
    if (g_state != HeapsState::Active) return nullptr;
    return heap_alloc_locked(heap_at(0), bytes, tag);
}

void* mem_calloc_tagged(size_t count, size_t size, uint32_t tag) {
    // Rejects a product that would wrap; testing size first avoids dividing by zero.
    if (size != 0 && count > SIZE_MAX / size) return nullptr;
    // No lock is taken here, since mem_alloc_tagged takes it.
    void* p = mem_alloc_tagged(count * size, tag);
    if (p) std::memset(p, 0, count * size);
    return p;
}

void* mem_alloc(size_t bytes) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_state == HeapsState::Never) init_locked();
    if (g_state != HeapsState::Active) return nullptr;
    return heap_alloc_locked(g_default, bytes, 0);
}

void* mem_realloc(void* p, size_t bytes) {
    // Must come before the lock, because mem_alloc locks the same mutex.
    if (!p) return mem_alloc(bytes);
    if (bytes > kMaxRequest) return nullptr;
    std::lock_guard<std::mutex> lock(g_mutex);
    MemBlock* b = block_of(p);
    size_t size = round_size(bytes);
    auto* nb = static_cast<MemBlock*>(std::realloc(b, size));
    // On failure realloc leaves the old block alone, and nothing in its header has been changed
    // yet, so p stays valid and linked.
    if (!nb) return nullptr;
    nb->flags |= kMemResized;
    nb->size = uint32_t(size);
    nb->requested = uint32_t(bytes);
    write_guard(nb);  // the guard follows the data to its new end
    // The moved header brought its own links along, but the neighbours still point at the old
    // address.
    if (nb != b) {
        nb->prev->next = nb;
        nb->next->prev = nb;
    }
    return data_of(nb);
}

void mem_free(void* p) {
    if (!p) return;
    std::lock_guard<std::mutex> lock(g_mutex);
    MemBlock* b = block_of(p);
    // Damage is only logged; the block is freed all the same.
    if (!guard_ok(b)) {
        char tag[5];
        tag_text(b->tag, tag);
        log_print(11, "heap: block [%.4s] of %u bytes overran its end\n", tag, unsigned(b->requested));
    }
    // Read before std::free, since the header goes with the block.
    MemHeapRec* h = b->heap;
    b->prev->next = b->next;
    b->next->prev = b->prev;
    std::free(b);
    if (h) {
        --h->block_count;
        // Runs after the unlinking above, which may write to the root header inside the area
        // released here.
        if (h->release_when_empty && h->block_count == 0) release_heap_locked(*h);
    }
}

MemStats* mem_heap_stats(MemStats* out, int heap) {
    std::lock_guard<std::mutex> lock(g_mutex);
    MemHeapRec* h = heap_at(heap);
    if (!h || !out) return nullptr;
    stats_locked(*h, *out);
    return out;
}

MemStats* mem_get_stats(MemStats* out, int heap) {
    // Used when out is null; each such call overwrites the previous result.
    static MemStats shared;
    return mem_heap_stats(out ? out : &shared, heap);
}

void mem_dump_stats(int heap) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (MemHeapRec* h = heap_at(heap)) dump_stats_locked(*h);
}

void mem_dump_blocks(int heap) {
    std::lock_guard<std::mutex> lock(g_mutex);
    MemHeapRec* h = heap_at(heap);
    if (!h) return;
    dbg_print("------------------ (START) --------------------------\n");
    dump_stats_locked(*h);
    dbg_print("-----------------------------------------------------\n");
    dbg_print(" IDX   ADDR    ID    SIZE     (ALLOC:BYTES)    ATTR  \n");
    dbg_print("----+--------+----+--------+-----------------+-------\n");
    int n = 0;
    MemBlock* b = h->anchor;
    // A do loop, so that the root itself gets the first row. The lock is held throughout the
    // printing.
    do {
        uintptr_t addr = reinterpret_cast<uintptr_t>(b);
        if (b->flags & kMemAllocated) {
            char tag[5];
            tag_text(b->tag, tag);
            dbg_print("%04d %08" PRIxPTR " %.4s %08x(%08" PRIxPTR ":%08x)%2d%c%c%c%c%c\n", n, addr,
                      b->tag ? tag : "....", unsigned(b->size), reinterpret_cast<uintptr_t>(data_of(b)),
                      unsigned(b->requested), int(b->id), (b->flags & 0x80) ? 'L' : '.',
                      (b->flags & 0x100) ? 'H' : '.', (b->flags & 0x4) ? 'S' : '.', (b->flags & 0x8) ? 'X' : '.',
                      (b->flags & 0x10) ? 'M' : '.');
        } else {
            dbg_print("%04d %08" PRIxPTR "      %08x(--------:%08x)%s\n", n, addr, unsigned(b->size),
                      unsigned(b->requested), b->size <= h->min_block ? " **" : "");
        }
        ++n;
        b = b->next;
    } while (b != h->anchor);
    dbg_print("------------------- (END) ---------------------------\n");
    dbg_print("\n");
}

int mem_dump_pages(int page, int heap, MemPageSegment* out, int max, MemPageInfo* info) {
    std::lock_guard<std::mutex> lock(g_mutex);
    MemHeapRec* h = heap_at(heap);
    if (!h) return 0;
    const uint64_t kPage = 1u << 20;
    // Rounds up to whole pages: exactly 1 MiB is one page, one byte more makes two. page is then
    // clamped to that range.
    int pages = int((h->root_size - 1) / kPage + 1);
    if (page < 0) page = 0;
    if (page >= pages) page = pages - 1;
    MemStats s;
    stats_locked(*h, s);
    if (info) {
        info->heap = h->index;
        tag_text(h->name, info->name);
        info->page = page;
        info->pages = pages;
        info->address = reinterpret_cast<uintptr_t>(h->root_area) + uintptr_t(page) * kPage;
        info->free = s.free;
        info->arena = s.arena;
        info->used = s.used;
    }
    // The page selects only what goes into info; the segments cover the whole ring. Without out,
    // or with max at 0, the result is 0.
    int n = 0;
    uint64_t offset = 0;
    MemBlock* b = h->anchor;
    do {
        uint32_t colour = 0xFF00FF00u;
        if (b->flags & kMemRoot)
            colour = 0xFF0000FFu;
        else if (b->flags & kMemAllocated)
            colour = 0xFFFF0000u;
        else if (b->next == h->anchor)
            colour = 0xFF00FFFFu;
        if (out && n < max) out[n++] = MemPageSegment{offset, b->size, colour};
        // A running sum of block sizes, not an address, since blocks from malloc lie anywhere.
        offset += b->size;
        b = b->next;
    } while (b != h->anchor);
    return n;
}

size_t mem_header_size() { return kHeader; }
size_t mem_block_size(size_t requested) { return round_size(requested); }
// This and the next two read the header without the lock, so the caller must make sure the block
// is not freed or resized meanwhile.
uint32_t mem_block_tag(const void* p) { return p ? block_of(p)->tag : 0; }
size_t mem_block_requested(const void* p) { return p ? block_of(p)->requested : 0; }
uint16_t mem_block_flags(const void* p) { return p ? block_of(p)->flags : 0; }

bool mem_check_block(const void* p) {
    if (!p) return false;
    std::lock_guard<std::mutex> lock(g_mutex);
    return guard_ok(block_of(p));
}

int mem_check_heap(int heap) {
    std::lock_guard<std::mutex> lock(g_mutex);
    MemHeapRec* h = heap_at(heap);
    if (!h) return 0;
    int bad = 0;
    for (MemBlock* b = h->anchor->next; b != h->anchor; b = b->next) {
        // Free blocks are skipped because no guard was written for them.
        if (!(b->flags & kMemAllocated) || guard_ok(b)) continue;
        char tag[5];
        tag_text(b->tag, tag);
        log_print(11, "heap: block [%.4s] of %u bytes is damaged\n", tag, unsigned(b->requested));
        ++bad;
    }
    // A result of 0 means either no damage found or no such heap.
    return bad;
}
