/*
 * Checks the events, semaphore, mutex and clock against short real-time waits. A timeout of 0
 * polls the state without blocking, and helper threads are joined before the object they use is
 * destroyed.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "platform/clock.h"
#include "platform/sync.h"

TEST(PlatEvent, AutoResetIsConsumedByOneWait) {
    // The first argument selects manual reset and the second the starting state, so this event
    // starts set and one wait clears it.
    PlatEvent* e = plat_event_create(false, true);
    EXPECT_TRUE(plat_event_wait(e, 0));
    EXPECT_FALSE(plat_event_wait(e, 0));
    plat_event_set(e);
    EXPECT_TRUE(plat_event_wait(e, 10));
    plat_event_destroy(e);
}

TEST(PlatEvent, ManualResetStaysSetUntilReset) {
    PlatEvent* e = plat_event_create(true, false);
    EXPECT_FALSE(plat_event_wait(e, 5));
    plat_event_set(e);
    EXPECT_TRUE(plat_event_wait(e, 0));
    EXPECT_TRUE(plat_event_wait(e, 0));
    plat_event_reset(e);
    EXPECT_FALSE(plat_event_wait(e, 0));
    plat_event_destroy(e);
}

TEST(PlatEvent, TimedWaitHonoursTimeoutAndWakesAcrossThreads) {
    PlatEvent* e = plat_event_create(false, false);
    uint64_t t0 = plat_usec();
    EXPECT_FALSE(plat_event_wait(e, 30));
    // The 30 ms wait is allowed to measure as little as 25 ms, leaving room for timer rounding.
    EXPECT_GE(plat_usec() - t0, 25000u);
    PlatThread* t = plat_thread_start([e] { plat_sleep_us(5000); plat_event_set(e); }, 0, "setter");
    EXPECT_TRUE(plat_event_wait(e, 5000));
    plat_thread_join(t);
    plat_event_destroy(e);
}

TEST(PlatSemaphore, CountsAndRefusesPastMaximum) {
    // Starts at 1 with a maximum of 2: one release makes 2, the next is refused, two waits bring
    // it to 0 and the third times out. Releasing 0 is refused too.
    PlatSemaphore* s = plat_sem_create(1, 2);
    EXPECT_TRUE(plat_sem_release(s, 1));
    EXPECT_FALSE(plat_sem_release(s, 1));
    EXPECT_TRUE(plat_sem_wait(s, 0));
    EXPECT_TRUE(plat_sem_wait(s, 0));
    EXPECT_FALSE(plat_sem_wait(s, 5));
    EXPECT_FALSE(plat_sem_release(s, 0));
    plat_sem_destroy(s);
}

TEST(PlatMutex, TimedLockFailsWhileHeldElsewhere) {
    PlatMutex* m = plat_mutex_create();
    ASSERT_TRUE(plat_mutex_lock(m, PLAT_INFINITE));
    // Starts at -1 so that a thread that never stored a result can't pass for a failed lock.
    std::atomic<int> got{-1};
    PlatThread* t = plat_thread_start([&] {
        got = plat_mutex_lock(m, 10) ? 1 : 0;
        if (got == 1) plat_mutex_unlock(m);
    });
    plat_thread_join(t);
    EXPECT_EQ(got.load(), 0);
    plat_mutex_unlock(m);
    plat_mutex_destroy(m);
}

TEST(PlatClock, MonotonicAndSleeps) {
    uint64_t a = plat_usec();
    plat_sleep_us(2000);
    uint64_t b = plat_usec();
    EXPECT_GE(b - a, 2000u);
    EXPECT_GT(plat_wall_time(), 1600000000);
    // The counter ticks in nanoseconds, while plat_usec counts microseconds.
    EXPECT_EQ(plat_counter_frequency(), 1000000000u);
}
