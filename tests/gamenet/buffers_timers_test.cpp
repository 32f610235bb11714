// Packet buffer pools, the timer lists and the library core's bookkeeping.
#include <gtest/gtest.h>

#include <vector>

#include "gamenet/qu_core.h"
#include "gamenet/qu_memnet.h"
#include "gamenet/qu_timer.h"
#include "gamenet/sbuf.h"

namespace {

// Both pools hold 8 buffers and 16384 bytes, so a free count of 8 in these tests means that
// nothing is still out. The last argument is 1 for the global pool's size and 2 for `paired`, the
// pool the duplicate tests draw from. The two vectors own the memory the pools live in.
class PoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        mem.resize(sbufPoolBytes(8, 16384, 1));
        sbufPoolReset(mem.data(), 8, 16384);
        paired_mem.resize(sbufPoolBytes(8, 16384, 2));
        paired = sbufPoolCreate(paired_mem.data(), 8, 16384, 2);
    }
    // The pools have to go while the vectors still hold their memory; the members are destroyed
    // only after this has run.
    void TearDown() override { sbufPoolReleaseAll(); }
    std::vector<uint8_t> mem;
    std::vector<uint8_t> paired_mem;
    QWS_SBUF_POOL* paired = nullptr;
};

// The cases sit on both sides of two limits. Up to 1024 bytes, size 0 included, the data is a heap
// block; from 1025 to 1472 it takes a fixed slot; 1473 gets null.
TEST_F(PoolTest, SizeDecidesBetweenHeapBlockAndFixedSlot) {
    struct Case {
        int32_t size;
        bool some;
        bool fixed;
    } cases[] = {{1473, false, false}, {1024, true, false}, {1025, true, true}, {1472, true, true}, {0, true, false}};
    for (const Case& c : cases) {
        QWS_SBUF* b = sbufAlloc(c.size);
        ASSERT_EQ(b != nullptr, c.some) << c.size;
        if (b == nullptr) continue;
        EXPECT_EQ((b->flags & SBUF_F_FIXED) != 0, c.fixed) << c.size;
        EXPECT_GE(b->capacity, c.size);
        sbufFree(b);
    }
    int32_t free_heap = 0;
    int32_t largest = 0;
    EXPECT_EQ(sbufPoolStat(sbufGlobalPool(), &free_heap, &largest), 8);
    EXPECT_EQ(free_heap, largest);  // every block merged back into one
}

TEST_F(PoolTest, DuplicateKeepsDataUntilBothHeadersAreReleased) {
    QWS_SBUF* p = sbufAllocFrom(paired, 1400);
    ASSERT_NE(p, nullptr);
    QWS_SBUF* d = sbufCopy(p);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->data, p->data);
    EXPECT_EQ(sbufCopy(p), nullptr);  // its duplicate is still out
    sbufFree(p);
    // Releasing p first must not return its slot, because d still points at the same data: 7 of 8
    // are free until d goes as well.
    EXPECT_EQ(sbufPoolStat(paired, nullptr, nullptr), 7);  // data stays for the duplicate
    sbufFree(d);
    EXPECT_EQ(sbufPoolStat(paired, nullptr, nullptr), 8);
    // The same, released in the other order, and for a heap block.
    p = sbufAllocFrom(paired, 100);
    d = sbufCopy(p);
    sbufFree(d);
    EXPECT_NE(sbufCopy(p), nullptr);  // free again after the duplicate went
    // The copy made just above was not stored, so it is reached through `partner`, and that has to
    // be read before p itself is released.
    sbufFree(p->partner);
    sbufFree(p);
    int32_t free_heap = 0;
    int32_t largest = 0;
    sbufPoolStat(paired, &free_heap, &largest);
    EXPECT_EQ(free_heap, largest);
}

// 2000 bytes become a first body of 1340 and a second of 660. The 12 bytes counted with the first
// body give 12 + 1340 = 1352, which is 169 whole blocks of 8.
TEST_F(PoolTest, MessageLayoutKeepsBodiesOnWholeBlocks) {
    QWS_SBUF* m = sbufAllocMessageFrom(paired, 2000, false);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(sbufMessageBuffers(m), 2);
    EXPECT_EQ(m->len, 1340);
    EXPECT_EQ(m->data - m->start, 32);
    EXPECT_EQ((12 + m->len) % 8, 0);
    EXPECT_EQ(m->sack_room, 0);
    EXPECT_EQ(m->next->len, 660);
    EXPECT_EQ(m->next->data - m->next->start, 16);
    EXPECT_EQ(m->next->sack_room, 64);
    // 1341 is one byte more than the first buffer takes. Six buffers are still free here, so it is
    // the single-buffer demand that fails and not an empty pool.
    EXPECT_EQ(sbufAllocMessageFrom(paired, 1341, true), nullptr);  // single buffer demanded
    std::vector<uint8_t> in(2000);
    // The pattern repeats every 256 bytes, and the join at 1340 is no multiple of that, so a body
    // read from the wrong place would not match.
    for (size_t i = 0; i < in.size(); ++i) in[i] = uint8_t(i * 7);
    EXPECT_EQ(sbufMessageWrite(m, in.data(), 2000), 2000);
    std::vector<uint8_t> out(2000);
    EXPECT_EQ(sbufMessageRead(m, out.data(), 2000), 2000);
    EXPECT_EQ(out, in);
    sbufFree(m);
    // A message that cannot be had whole gives back what it took.
    EXPECT_EQ(sbufAllocMessageFrom(paired, 1352 * 9, false), nullptr);
    // The request was for 12168 bytes, while eight buffers of at most 1472 hold 11776. A count of
    // 8 shows that the partial chain went back, and that freeing m released both of its buffers.
    EXPECT_EQ(sbufPoolStat(paired, nullptr, nullptr), 8);
}

TEST_F(PoolTest, ReleasingAPoolCollectsBuffersLeftInQueues) {
    QWS_SBUF_QUEUE q;
    sbufQueueCreate(&q, 0);
    for (int i = 0; i < 3; ++i) sbufQueueAppend(&q, sbufAllocFrom(paired, 1200));
    int32_t bufs = 0;
    EXPECT_EQ(sbufQueueCount(&q, &bufs), 3);
    EXPECT_EQ(bufs, 3);
    QWS_SBUF* loose = sbufAllocFrom(paired, 1200);
    // Buffers in a queue do not block the release, since the pool can find and unlink them, but
    // one held only by a caller does. After the refusal the pool is still usable, so `loose` can
    // be freed and the release tried again.
    EXPECT_EQ(sbufPoolRelease(paired), -1);  // one buffer is in nobody's queue
    sbufFree(loose);
    EXPECT_EQ(sbufPoolRelease(paired), 0);
    EXPECT_EQ(sbufQueueCount(&q, nullptr), 0);
    sbufQueueDestroy(&q, 0);
}

// ---- timers ----

class TimerTest : public ::testing::Test {
protected:
    // The in-memory network supplies the clock that the timers and now_us() read, so it is
    // installed before the timer lists are set up.
    void SetUp() override {
        net.install();
        quTmrMngInit();
    }
    void TearDown() override { net.uninstall(); }
    // Runs the tick every millisecond until `fired` or the limit; returns elapsed ms.
    uint64_t run_until_fired(const int& fired, uint64_t limit_ms) {
        // `fired` is a reference that the handler changes through its user pointer during a tick.
        // If nothing fires, the result is simply limit_ms, which the callers' range checks then
        // reject.
        uint64_t t0 = MemNet::now_us();
        for (uint64_t i = 0; i < limit_ms && fired == 0; ++i) {
            net.advance(1000);
            quTmrMngTick();
        }
        return (MemNet::now_us() - t0) / 1000;
    }
    MemNet net;
};

void count_fire(void* user) { ++*static_cast<int*>(user); }

// The expected times are the delays rounded up to a multiple of 200 ms: 50 becomes 200, 1500
// becomes 1600, and 1000 stays as it is. The 2 ms of slack covers the 1 ms step of the clock.
TEST_F(TimerTest, DelaysAreServedInSegments) {
    struct Case {
        uint32_t ms;
        uint64_t fires_after;
    } cases[] = {{50, 200}, {199, 200}, {200, 200}, {1000, 1000}, {1500, 1600}, {3000, 3000}};
    for (const Case& c : cases) {
        int fired = 0;
        QWS_TIMER t;
        quTmrMngCreate(&t, count_fire, &fired);
        ASSERT_EQ(quTmrMngStart(&t, int32_t(quMsToTicks(c.ms))), 0);
        uint64_t took = run_until_fired(fired, 10000);
        EXPECT_NEAR(double(took), double(c.fires_after), 2.0) << c.ms;
        EXPECT_EQ(quTmrMngCount(0) + quTmrMngCount(1), 0);
        quTmrMngDelete(&t);
    }
}

TEST_F(TimerTest, StartStopAndDeleteResults) {
    int fired = 0;
    QWS_TIMER t;
    EXPECT_EQ(quTmrMngCreate(&t, nullptr, nullptr), nullptr);
    quTmrMngCreate(&t, count_fire, &fired);
    EXPECT_EQ(quTmrMngStop(&t), 2);  // idle
    EXPECT_EQ(quTmrMngStart(&t, -1), -1);
    EXPECT_EQ(quTmrMngStart(&t, int32_t(quMsToTicks(1000))), 0);
    // 600 ms pass without a tick. Had the restart kept the old due time, the timer would fire 400
    // ms later; the test wants the full 1000.
    net.advance(600 * 1000);
    EXPECT_EQ(quTmrMngStart(&t, int32_t(quMsToTicks(1000))), 1);  // restarted: the due time moves
    uint64_t took = run_until_fired(fired, 5000);
    EXPECT_NEAR(double(took), 1000.0, 2.0);
    EXPECT_EQ(quTmrMngStart(&t, int32_t(quMsToTicks(1000))), 0);
    EXPECT_EQ(quTmrMngStop(&t), 0);
    EXPECT_EQ(quTmrMngDelete(&t), 0);
    EXPECT_EQ(quTmrMngStop(&t), -2);
    EXPECT_EQ(quTmrMngStart(&t, 10), -2);
    EXPECT_EQ(quTmrMngDelete(nullptr), 0);
}

struct SelfRestart {
    QWS_TIMER t;
    int fired = 0;
};
// Only the first firing restarts the timer, so the count stops at 2 and the test ends with an idle
// timer.
void restart_self(void* user) {
    auto* s = static_cast<SelfRestart*>(user);
    if (++s->fired == 1) quTmrMngStart(&s->t, int32_t(quMsToTicks(1000)));
}

TEST_F(TimerTest, HandlerRestartingItsOwnTimerGetsAFullDelay) {
    SelfRestart s;
    quTmrMngCreate(&s.t, restart_self, &s);
    quTmrMngStart(&s.t, int32_t(quMsToTicks(1000)));
    int dummy = 0;
    uint64_t first = run_until_fired(s.fired, 5000);
    EXPECT_NEAR(double(first), 1000.0, 2.0);
    // The first run stopped at the very tick whose handler restarted the timer, so this is the
    // restart time. run_until_fired() cannot measure the second delay, because `fired` is already
    // nonzero and it would return at once.
    uint64_t t0 = MemNet::now_us();
    while (s.fired < 2 && MemNet::now_us() - t0 < 5000000) {
        net.advance(1000);
        quTmrMngTick();
    }
    (void)dummy;
    EXPECT_NEAR(double(MemNet::now_us() - t0) / 1000, 1000.0, 2.0);
    quTmrMngDelete(&s.t);
}

// ---- library core ----

class CoreTest : public ::testing::Test {
protected:
    void TearDown() override {
        quExit();
        quErrClear();
    }
    // Room for 4 buffers of 1600 bytes, a 4096-byte heap and 456 bytes more, 10952 in all, which
    // is the exact minimum InitChecksItsWorkArea tests. The last 64 bytes are slack for alignment.
    std::vector<uint8_t> area = std::vector<uint8_t>(4 * 1600 + 4096 + 456 + 64);
    uint8_t* aligned() {
        auto v = reinterpret_cast<uintptr_t>(area.data());
        // Moves up to the next 4-byte boundary: an address ending in 1 moves by 3, and an aligned
        // one by 0 thanks to the outer mask. Callers that pass area.size() - 4 leave room for this
        // shift.
        return area.data() + ((4 - (v & 3)) & 3);
    }
};

TEST_F(CoreTest, InitChecksItsWorkArea) {
    const int32_t exact = 4 * 1600 + 4096 + 456;
    EXPECT_EQ(quInit(aligned(), exact - 1, 4, 4096), -1);
    EXPECT_EQ(quErrGet(), QU_ERR_RANGE);
    EXPECT_EQ(quInit(nullptr, exact, 4, 4096), -1);
    EXPECT_EQ(quErrGet(), QU_ERR_NULL);
    EXPECT_EQ(quInit(aligned(), exact, 0, 4096), -1);
    EXPECT_EQ(quInit(aligned(), exact, 4, 4096), 0);
    EXPECT_EQ(quInit(aligned(), exact, 4, 4096), -1);
    EXPECT_EQ(quErrGet(), QU_ERR_ALREADY);
    EXPECT_EQ(sbufPoolStat(sbufGlobalPool(), nullptr, nullptr), 4);
}

TEST_F(CoreTest, ErrorRingKeepsTheLastEightDistinctCodes) {
    quErrSet(-1);
    quErrSet(-1);
    int32_t ring[8];
    quErrCopy(ring);
    EXPECT_EQ(ring[0], -1);
    EXPECT_EQ(ring[1], 0);  // the repeat took no slot
    // -1 already holds slot 0, so -2 to -8 fill slots 1 to 7 and -9 wraps round to overwrite slot
    // 0. The copy is in slot order, not in order of age.
    for (int c = -2; c >= -9; --c) quErrSet(c);
    quErrCopy(ring);
    const int32_t want[8] = {-9, -2, -3, -4, -5, -6, -7, -8};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(ring[i], want[i]) << i;
}

void cb_a(void*, void*) {}
void cb_b(void*, void*) {}

TEST_F(CoreTest, CallbackTableHoldsThreeChannels) {
    EXPECT_EQ(quSetCmdCallback(cb_a, nullptr), -1);  // before quInit
    EXPECT_EQ(quErrGet(), QU_ERR_NOT_INIT);
    ASSERT_EQ(quInit(aligned(), int32_t(area.size() - 4), 4, 4096), 0);
    EXPECT_EQ(quSetCmdCallback(cb_a, nullptr), 0);
    EXPECT_EQ(quSetEvtCallback(cb_a, nullptr), 0);
    int user = 0;
    QWS_SYS_CALLBACK sys{cb_b, &user, cb_b, &user};
    EXPECT_EQ(quMcSetSysCallback(&sys), 0);  // channel 8 added, channel 2 replaced
    EXPECT_EQ(quCallbackCount(), 3);
    EXPECT_EQ(quFindCallback(2)->func, cb_b);
    EXPECT_EQ(quFindCallback(2)->user, &user);
    uint32_t mem[128];
    // Channel 12 is refused with a range error, while 16 and 7 are accepted below. User channels
    // are counted apart from the three in the library's own table.
    QWS_CALLBACK bad[1] = {{cb_a, nullptr, 12}};
    EXPECT_EQ(quSetUsrCallback(mem, 1, bad), -1);
    EXPECT_EQ(quErrGet(), QU_ERR_RANGE);
    QWS_CALLBACK good[2] = {{cb_a, nullptr, 16}, {cb_b, nullptr, 7}};
    EXPECT_EQ(quSetUsrCallback(mem, 2, good), 0);
    EXPECT_EQ(quUsrCallbackCount(), 2);
}

TEST_F(CoreTest, OneSessionContextAndPingOnlyWithoutSession) {
    ASSERT_EQ(quInit(aligned(), int32_t(area.size() - 4), 4, 4096), 0);
    MemNet net;
    net.install();
    QWS_CONTEXT* c = quContextAcquire();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(quContextAcquire(), nullptr);
    EXPECT_EQ(quErrGet(), QU_ERR_NO_CONTEXT);
    std::vector<uint8_t> ping_work(36 + 2 * 352 + 8);
    QWS_PING_PARAM p;
    p.target_count = 2;
    p.work = ping_work.data();
    p.work_size = int32_t(ping_work.size());
    p.local_port = 23456;
    p.kind = 1;
    // The work area and the parameters are already valid, as the same call succeeds once the
    // context is released; only the held session context makes it fail.
    EXPECT_EQ(quPingInit(&p), -1);
    EXPECT_EQ(quErrGet(), QU_ERR_STATE);
    quContextRelease(c);
    EXPECT_EQ(quPingInit(&p), 0);
    EXPECT_EQ(quPingInit(&p), -1);
    EXPECT_EQ(quErrGet(), QU_ERR_ALREADY);
    EXPECT_EQ(quPingExit(), 0);
    net.uninstall();
}

}  // namespace
