// Worker threads: start/stop/kick/join and the destructor order, and the shim.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "base/thread.h"
#include "platform/clock.h"
#include "platform/sync.h"

namespace {

// A worker that sleeps until kicked, as the render and serial threads do.
class KickedWorker : public prj::Thread {
public:
    std::mutex m;
    std::condition_variable cv;
    bool woken = false;
    std::atomic<int> kicks{0};
    std::atomic<int> loops{0};
    std::atomic<uint32_t> seen_arg{0};

    ~KickedWorker() override { stop_and_join(); }

    int run(uint32_t arg) override {
        seen_arg = arg;
        while (!stop_requested()) {
            std::unique_lock<std::mutex> l(m);
            cv.wait(l, [this] { return woken; });
            woken = false;
            ++loops;
        }
        return 7;
    }
    void kick() override {
        ++kicks;
        {
            std::lock_guard<std::mutex> l(m);
            woken = true;
        }
        cv.notify_one();
    }
};

template <class F>
bool eventually(F cond) {
    for (int i = 0; i < 2000; ++i) {
        if (cond()) return true;
        plat_sleep_us(1000);
    }
    return cond();
}

TEST(PrjThread, StartStopKickAndRestart) {
    KickedWorker w;
    EXPECT_FALSE(w.stop());  // idle: no kick
    EXPECT_EQ(w.kicks, 0);

    ASSERT_TRUE(w.start(42, 0));
    ASSERT_TRUE(eventually([&] { return w.seen_arg == 42u; }));
    EXPECT_EQ(w.state(), prj::Thread::kRunning);
    EXPECT_EQ(w.applied_ideal_processor(), 0);
    EXPECT_FALSE(w.start(99, 0));  // running: refused, nothing changes
    EXPECT_EQ(w.state(), prj::Thread::kRunning);

    w.kick();
    ASSERT_TRUE(eventually([&] { return w.loops >= 1; }));

    EXPECT_TRUE(w.stop());
    w.join();
    EXPECT_EQ(w.state(), prj::Thread::kIdle);
    EXPECT_EQ(w.kicks, 2);

    // A stopped object starts again; an ideal processor beyond the machine's count
    // gives a thread without one.
    ASSERT_TRUE(w.start(5, plat_cpu_count() + 3));
    ASSERT_TRUE(eventually([&] { return w.seen_arg == 5u; }));
    EXPECT_EQ(w.applied_ideal_processor(), -1);
}

TEST(PrjThread, DestroyingARunningWorkerReturnsAfterRunEnded) {
    std::atomic<bool> returned{false};
    struct Flagging : KickedWorker {
        std::atomic<bool>* flag;
        int run(uint32_t arg) override {
            int r = KickedWorker::run(arg);
            plat_sleep_us(20000);  // the destructor must still wait for this
            *flag = true;
            return r;
        }
        ~Flagging() override { stop_and_join(); }
    };
    {
        Flagging f;
        f.flag = &returned;
        ASSERT_TRUE(f.start(0, -1));
        ASSERT_TRUE(eventually([&] { return f.state() == prj::Thread::kRunning; }));
    }
    EXPECT_TRUE(returned);

    // An object whose worker already ended is destroyed at once.
    struct Quick : prj::Thread {
        int run(uint32_t) override { return 0; }
    };
    auto* q = new Quick;
    ASSERT_TRUE(q->start(0, -1));
    ASSERT_TRUE(eventually([&] { return q->state() == prj::Thread::kIdle; }));
    uint64_t t0 = plat_usec();
    delete q;
    EXPECT_LT(plat_usec() - t0, 100000u);
}

TEST(PrjThread, StopWhileStartingLeavesTheRequest) {
    struct Gate : prj::Thread {
        std::atomic<int32_t> state_at_run{-1};
        int run(uint32_t) override {
            state_at_run = state();
            return 0;
        }
        ~Gate() override { stop_and_join(); }
    } g;
    // stop() right after start() may land before thread_entry; either way run sees
    // "stop requested" or "running" and never a cleared request.
    ASSERT_TRUE(g.start(0, -1));
    g.stop();
    g.join();
    EXPECT_TRUE(g.state_at_run == prj::Thread::kStopRequested || g.state_at_run == prj::Thread::kRunning);
    EXPECT_EQ(g.state(), prj::Thread::kIdle);
}

void* returns_five(void* arg) {
    plat_sleep_us(20000);  // finish after the caller reached join
    ++*static_cast<int*>(arg);
    return reinterpret_cast<void*>(uintptr_t(5));
}

TEST(PrjPthread, JoinFetchesTheRoutinesResultOnce) {
    int calls = 0;
    PrjPthread rec;
    ASSERT_EQ(prj_pthread_create(&rec, returns_five, &calls), 0);
    PrjPthread copy = rec;
    void* out = nullptr;
    EXPECT_EQ(prj_pthread_join(rec, &out), 0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(out), 5u);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(prj_pthread_join(rec, &out), -1);  // handle cleared
    (void)copy;
    PrjPthread empty;
    EXPECT_EQ(prj_pthread_join(empty, nullptr), -1);
    EXPECT_EQ(prj_pthread_create(&empty, nullptr, nullptr), -1);
}

TEST(PrjPthread, SemaphorePairCounts) {
    PlatSemaphore* req = nullptr;
    PlatSemaphore* done = nullptr;
    ASSERT_EQ(sem_pair_init(&req, &done), 0);
    EXPECT_FALSE(plat_sem_wait(req, 0));
    EXPECT_TRUE(plat_sem_release(req, 2));
    EXPECT_TRUE(plat_sem_wait(req, 0));
    EXPECT_TRUE(plat_sem_wait(req, 0));
    EXPECT_FALSE(plat_sem_wait(done, 0));
    sem_pair_close(&req, &done);
    EXPECT_EQ(req, nullptr);
}

}  // namespace
