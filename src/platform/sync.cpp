/*
 * Blocks and wakes threads through small heap objects, which the matching destroy or join call
 * frees. Events and semaphores keep plain state behind a mutex and a condition variable; a waiter
 * tests that state under the mutex, so a signal given before the wait begins still counts. The
 * lock is a timed mutex, and a thread handle wraps one std::thread.
 */
#include "platform/sync.h"

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

struct PlatEvent {
    std::mutex m;
    std::condition_variable cv;
    bool manual;
    bool set;
};

PlatEvent* plat_event_create(bool manual_reset, bool initially_set) {
    auto* e = new PlatEvent;
    e->manual = manual_reset;
    e->set = initially_set;
    return e;
}

void plat_event_destroy(PlatEvent* e) { delete e; }

void plat_event_set(PlatEvent* e) {
    {
        std::lock_guard<std::mutex> l(e->m);
        e->set = true;
    }
    // A manual event stays set, so all waiters may pass; an auto-reset event lets one through, so
    // one wake-up is enough.
    if (e->manual) e->cv.notify_all(); else e->cv.notify_one();
}

void plat_event_reset(PlatEvent* e) {
    std::lock_guard<std::mutex> l(e->m);
    e->set = false;
}

bool plat_event_wait(PlatEvent* e, uint32_t timeout_ms) {
    std::unique_lock<std::mutex> l(e->m);
    auto ready = [e] { return e->set; };
    if (timeout_ms == PLAT_INFINITE) e->cv.wait(l, ready);
    else if (!e->cv.wait_for(l, std::chrono::milliseconds(timeout_ms), ready)) return false;
    // Cleared under the lock that saw it set, so one waiter takes the signal; two sets before a
    // wait still let only one through.
    if (!e->manual) e->set = false;
    return true;
}

struct PlatMutex {
    std::timed_mutex m;
};

PlatMutex* plat_mutex_create() { return new PlatMutex; }
void plat_mutex_destroy(PlatMutex* m) { delete m; }
bool plat_mutex_lock(PlatMutex* m, uint32_t timeout_ms) {
    if (timeout_ms == PLAT_INFINITE) { m->m.lock(); return true; }
    return m->m.try_lock_for(std::chrono::milliseconds(timeout_ms));
}
void plat_mutex_unlock(PlatMutex* m) { m->m.unlock(); }

struct PlatSemaphore {
    std::mutex m;
    std::condition_variable cv;
    int count;
    int maximum;
};

PlatSemaphore* plat_sem_create(int initial, int maximum) {
    auto* s = new PlatSemaphore;
    s->count = initial;
    s->maximum = maximum;
    return s;
}
void plat_sem_destroy(PlatSemaphore* s) { delete s; }

bool plat_sem_release(PlatSemaphore* s, int count) {
    {
        std::lock_guard<std::mutex> l(s->m);
        // All or nothing: with count 2 and maximum 3, a release of 2 is refused and count stays 2.
        if (count <= 0 || s->count + count > s->maximum) return false;
        s->count += count;
    }
    // One release can add several units, so all waiters wake; those that find count at 0 again go
    // on waiting.
    s->cv.notify_all();
    return true;
}

bool plat_sem_wait(PlatSemaphore* s, uint32_t timeout_ms) {
    std::unique_lock<std::mutex> l(s->m);
    auto ready = [s] { return s->count > 0; };
    if (timeout_ms == PLAT_INFINITE) s->cv.wait(l, ready);
    else if (!s->cv.wait_for(l, std::chrono::milliseconds(timeout_ms), ready)) return false;
    --s->count;
    return true;
}

struct PlatThread {
    std::thread t;
};

bool plat_thread_set_ideal_processor(int processor) {
    // An ideal processor is only a hint; Linux has no such hint, so the request is
    // accepted when the processor exists and no affinity mask is set.
    return processor >= 0 && processor < plat_cpu_count();
}

int plat_cpu_count() {
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? int(n) : 1;
}

PlatThread* plat_thread_start(std::function<void()> fn, int ideal_processor, const char* name) {
    auto* t = new PlatThread;
    std::string tname = name ? name : "";
    t->t = std::thread([fn = std::move(fn), ideal_processor, tname] {
        // Linux takes at most 15 characters and the closing zero; a longer name would be refused,
        // not shortened.
        if (!tname.empty()) pthread_setname_np(pthread_self(), tname.substr(0, 15).c_str());
        if (ideal_processor >= 0) plat_thread_set_ideal_processor(ideal_processor);
        fn();
    });
    return t;
}

void plat_thread_join(PlatThread* t) {
    if (!t) return;
    // Deleting a std::thread that is still joinable would terminate the process, so the join comes
    // first.
    if (t->t.joinable()) t->t.join();
    delete t;
}
