// Tagged heaps: sizes, tags, list integrity, statistics, guards, resize, exit
// and concurrent use.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "base/log.h"
#include "base/heap.h"

namespace {

// Drives the tagged heaps through their public calls and checks the statistics and the block list
// after each change. A block carries a header before the caller's bytes and a guard straight after
// the requested size; the integrity calls use the guard to find overruns. Every test begins and
// ends with mem_init, because one of them shuts the heaps down and the heaps are shared by the
// whole process. Most tests work on heap 0, the default one, whose block count must return to zero
// once everything is freed.
class HeapTest : public ::testing::Test {
protected:
    void SetUp() override { mem_init(); }
    void TearDown() override {
        mem_init();  // leave the heaps usable for whatever runs next in this process
    }
    static MemStats stats(int heap = 0) {
        MemStats s;
        EXPECT_NE(mem_get_stats(&s, heap), nullptr);
        return s;
    }
};

TEST_F(HeapTest, BlockSizesComeFromTheRealHeader) {
    const size_t h = mem_header_size();
    EXPECT_EQ(h % alignof(std::max_align_t), 0u);
    // These figures follow from a 48-byte header, a 4-byte guard and 16-byte alignment: 48 + 0 + 4
    // = 52 rounds up to 64, and 48 + 29 + 4 = 81 rounds up to 96.
    EXPECT_EQ(mem_block_size(0), 64u);   // header + guard, rounded
    EXPECT_EQ(mem_block_size(29), 96u);
    // 12 and 13 lie on either side of a rounding step: with the same header, 12 fills 64 bytes
    // exactly, while 13 needs 65 and takes 80.
    for (size_t n : {size_t(0), size_t(1), size_t(12), size_t(13), size_t(1000), size_t(65536)}) {
        size_t s = mem_block_size(n);
        EXPECT_GE(s, h + n + 4) << n;
        EXPECT_LT(s, h + n + 4 + alignof(std::max_align_t)) << n;
        EXPECT_EQ(s % alignof(std::max_align_t), 0u) << n;
    }
}

TEST_F(HeapTest, EmptyHeapStatisticsAndTables) {
    const uint32_t names[] = {make_tag("MHDF"), make_tag("MHTX"), make_tag("MHTM"), make_tag("MHDB"),
                              make_tag("MHND")};
    for (int i = 0; i < 5; ++i) {
        MemStats s = stats(i);
        EXPECT_EQ(s.name, names[i]) << i;
        EXPECT_EQ(s.arena, kMemRootAreaSize);
        // A heap with no blocks still spends one header on its root. That header counts as used,
        // but not as real, which adds up requested bytes only.
        EXPECT_EQ(s.free, kMemRootAreaSize - mem_header_size());
        EXPECT_EQ(s.largest_free, s.free);
        EXPECT_EQ(s.used, mem_header_size());
        EXPECT_EQ(s.real, 0u);
        EXPECT_EQ(s.free_blocks, 1u);
    }
    EXPECT_EQ(mem_get_stats(nullptr, 5), nullptr);  // heaps 5..7 do not exist
    EXPECT_NE(mem_get_stats(nullptr, 0), nullptr);  // a shared record
    EXPECT_EQ(mem_get_stats(nullptr, -1), nullptr);
}

TEST_F(HeapTest, TagsCountsAndListIntegrity) {
    std::vector<void*> blocks;
    const char* tags[] = {"FILE", "FARC", "NUPL", "T 01"};
    for (int i = 0; i < 40; ++i) {
        // The first request is for 0 bytes and must still give a block of its own, which is
        // counted like the others.
        void* p = mem_alloc_tagged(size_t(i * 7), make_tag(tags[i % 4][0], tags[i % 4][1], tags[i % 4][2], tags[i % 4][3]));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(std::max_align_t), 0u);
        // The fill stops just short of the guard, so the heap check below also shows that the
        // guard starts after the last requested byte.
        std::memset(p, 0x5A, size_t(i * 7));  // the whole request is usable
        blocks.push_back(p);
    }
    EXPECT_EQ(mem_block_tag(blocks[1]), make_tag("FARC"));
    EXPECT_EQ(mem_block_flags(blocks[1]), kMemAllocated);
    EXPECT_EQ(mem_block_requested(blocks[3]), 21u);
    MemStats s = stats();
    EXPECT_EQ(s.block_count, 40);
    uint64_t real = 0;
    for (int i = 0; i < 40; ++i) real += uint64_t(i * 7);
    EXPECT_EQ(s.real, real);
    EXPECT_EQ(mem_check_heap(0), 0);
    // Free in a scattered order; the list stays walkable throughout.
    for (size_t i = 0; i < blocks.size(); i += 3) mem_free(blocks[i]), blocks[i] = nullptr;
    EXPECT_EQ(mem_check_heap(0), 0);
    for (void* p : blocks) mem_free(p);  // null is a no-op
    s = stats();
    EXPECT_EQ(s.block_count, 0);
    EXPECT_EQ(s.real, 0u);
    EXPECT_EQ(s.free_blocks, 1u);  // root and the spare block linked to each other again

    void* u = mem_alloc(10);
    EXPECT_EQ(mem_block_tag(u), 0u);
    void* z = mem_calloc_tagged(16, 4, make_tag("ZERO"));
    ASSERT_NE(z, nullptr);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(static_cast<uint8_t*>(z)[i], 0);
    // The product of count and size does not fit in size_t, so the call must fail and not allocate
    // a wrapped size.
    EXPECT_EQ(mem_calloc_tagged(SIZE_MAX / 2, 3, make_tag("OVER")), nullptr);
    // This size fits in size_t by itself, but adding the header and guard would wrap: with 52
    // extra bytes the sum comes to 43, far too small a block.
    EXPECT_EQ(mem_alloc_tagged(SIZE_MAX - 8, make_tag("HUGE")), nullptr);
    mem_free(u);
    mem_free(z);
}

TEST_F(HeapTest, GuardCatchesAnOverrun) {
    auto* p = static_cast<uint8_t*>(mem_alloc_tagged(13, make_tag("OVRN")));
    void* q = mem_alloc_tagged(8, make_tag("GOOD"));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(mem_check_block(p));
    // The guard's first byte must differ from 0 for this write to be noticed. The block is rounded
    // up past its guard, so the stray byte stays inside it and the neighbour remains intact.
    p[13] = 0;  // one byte past the request lands on the guard
    EXPECT_FALSE(mem_check_block(p));
    EXPECT_TRUE(mem_check_block(q));
    // The capture spans both the scan and the free, since each reports in its own words: the scan
    // says "is damaged", the free "overran its end".
    testing::internal::CaptureStderr();
    EXPECT_EQ(mem_check_heap(0), 1);
    mem_free(p);  // freeing it reports the overrun too
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("heap: block [OVRN] of 13 bytes is damaged"), std::string::npos) << err;
    EXPECT_NE(err.find("heap: block [OVRN] of 13 bytes overran its end"), std::string::npos) << err;
    // The damaged block left the list when it was freed, so the scan counts none.
    EXPECT_EQ(mem_check_heap(0), 0);
    mem_free(q);
}

TEST_F(HeapTest, ResizeKeepsTagAndNeighbours) {
    void* a = mem_alloc_tagged(16, make_tag("AAAA"));
    auto* b = static_cast<uint8_t*>(mem_alloc_tagged(16, make_tag("BBBB")));
    void* c = mem_alloc_tagged(16, make_tag("CCCC"));
    for (int i = 0; i < 16; ++i) b[i] = uint8_t(i);
    // This block sits between two others, so moving it means that both neighbours must be linked
    // to the new address. The heap check below walks those links.
    auto* nb = static_cast<uint8_t*>(mem_realloc(b, 1 << 20));  // large enough to move
    ASSERT_NE(nb, nullptr);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(nb[i], uint8_t(i));
    EXPECT_EQ(mem_block_tag(nb), make_tag("BBBB"));
    EXPECT_EQ(mem_block_flags(nb), kMemAllocated | kMemResized);
    EXPECT_EQ(mem_block_requested(nb), size_t(1) << 20);
    EXPECT_TRUE(mem_check_block(nb));  // the guard moved with the end
    EXPECT_EQ(mem_check_heap(0), 0);
    EXPECT_EQ(stats().block_count, 3);
    // The two untouched blocks account for 32 bytes; the resized one counts with its new size, not
    // with both sizes.
    EXPECT_EQ(stats().real, 32u + (1u << 20));
    // Shrinking also has to write a new guard, now right after byte 4.
    nb = static_cast<uint8_t*>(mem_realloc(nb, 4));
    EXPECT_TRUE(mem_check_block(nb));
    void* fresh = mem_realloc(nullptr, 5);  // null: a new untagged block
    EXPECT_EQ(mem_block_tag(fresh), 0u);
    // The null result must not overwrite the caller's pointer, because the old block still exists
    // and has to be freed later.
    EXPECT_EQ(mem_realloc(c, SIZE_MAX - 8), nullptr);  // failure keeps the old block
    EXPECT_TRUE(mem_check_block(c));
    mem_free(a);
    mem_free(nb);
    mem_free(c);
    mem_free(fresh);
    EXPECT_EQ(stats().block_count, 0);
}

TEST_F(HeapTest, ExitRefusesNewBlocksAndLateFreesStaySafe) {
    void* live = mem_alloc_tagged(32, make_tag("LATE"));
    ASSERT_NE(live, nullptr);
    mem_exit();
    EXPECT_EQ(mem_alloc_tagged(8, make_tag("NOPE")), nullptr);
    EXPECT_EQ(mem_alloc(8), nullptr);
    EXPECT_EQ(mem_get_stats(nullptr, 1), nullptr);  // an empty heap is gone
    ASSERT_NE(mem_get_stats(nullptr, 0), nullptr);  // the default heap waits for its block
    // This was the last block of the default heap, so freeing it also releases the heap, and the
    // next query returns null.
    mem_free(live);                                 // a late free neither crashes nor leaks
    EXPECT_EQ(mem_get_stats(nullptr, 0), nullptr);
    mem_init();
    void* again = mem_alloc_tagged(8, make_tag("BACK"));
    EXPECT_NE(again, nullptr);
    // A count of 1 shows that the block from before the exit is not carried into the new heap.
    EXPECT_EQ(stats().block_count, 1);
    mem_free(again);
}

TEST_F(HeapTest, DumpsListEveryBlock) {
    // The recent text is shared by all debug output, so it is cleared before each dump to keep
    // earlier lines out of the searches.
    dbg_recent_clear();
    void* p = mem_alloc_tagged(29, make_tag("FILE"));
    void* u = mem_alloc(0);
    mem_dump_stats(0);
    EXPECT_NE(dbg_recent_text().find("-- HEAP(0) [MHDF] --\n"), std::string::npos) << dbg_recent_text();
    EXPECT_NE(dbg_recent_text().find("ARENA:00000100(  0.0)\n"), std::string::npos) << dbg_recent_text();
    // 0x1D is 29, the bytes requested by both blocks together. In the block list below, the same
    // blocks appear with their full sizes, 0x60 and 0x40.
    EXPECT_NE(dbg_recent_text().find("REAL :0000001D(  0.0)\n"), std::string::npos) << dbg_recent_text();
    EXPECT_NE(dbg_recent_text().find("MEMCT:2       \n"), std::string::npos) << dbg_recent_text();
    dbg_recent_clear();
    mem_dump_blocks(0);
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(dbg_recent_text().rfind("------------------ (START)", 0), 0u);
    EXPECT_NE(dbg_recent_text().find(" FILE 00000060("), std::string::npos) << dbg_recent_text();
    EXPECT_NE(dbg_recent_text().find(" .... 00000040("), std::string::npos) << dbg_recent_text();
    EXPECT_NE(dbg_recent_text().find(":0000001d) 0.....\n"), std::string::npos) << dbg_recent_text();
    EXPECT_NE(dbg_recent_text().find("------------------- (END)"), std::string::npos);

    // The page view: the page's figures and the block map for the caller.
    MemPageSegment seg[8];
    MemPageInfo in;
    const int n = mem_dump_pages(7, 0, seg, 8, &in);  // clamped to the only page
    EXPECT_EQ(in.heap, 0);
    EXPECT_STREQ(in.name, "MHDF");
    EXPECT_EQ(in.page, 0);
    EXPECT_EQ(in.pages, 1);
    EXPECT_NE(in.address, 0u);
    EXPECT_GT(in.arena, in.free);
    // One segment each for the root, the spare block and the two allocations.
    ASSERT_EQ(n, 4);
    EXPECT_EQ(seg[0].colour, 0xFF0000FFu);  // root
    EXPECT_EQ(seg[1].colour, 0xFF00FF00u);  // spare free block
    EXPECT_EQ(seg[2].colour, 0xFFFF0000u);  // allocated
    EXPECT_EQ(seg[3].offset, seg[2].offset + seg[2].length);
    EXPECT_EQ(mem_dump_pages(0, 0, seg, 2), 2);  // bounded by the caller's room
    mem_free(p);
    mem_free(u);
}

TEST_F(HeapTest, ManyThreadsShareOneMutex) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            std::vector<void*> mine;
            for (int i = 0; i < 2000; ++i) {
                mine.push_back(mem_alloc_tagged(size_t(i % 97), make_tag('T', ' ', char('0' + t), '0')));
                // A resize may move the block, so the returned pointer must replace the stored
                // one.
                if (i % 3 == 0) mine.back() = mem_realloc(mine.back(), size_t(i % 131));
                // Freeing the oldest block every fifth round mixes frees with allocations of the
                // other threads. That makes 400 frees per thread, leaving 1600 blocks for the loop
                // below.
                if (i % 5 == 0) {
                    mem_free(mine.front());
                    mine.erase(mine.begin());
                }
            }
            for (void* p : mine) mem_free(p);
        });
    for (auto& th : threads) th.join();
    // The totals mean something only after every thread has been joined.
    EXPECT_EQ(stats().block_count, 0);
    EXPECT_EQ(mem_check_heap(0), 0);
}

}  // namespace
