#include "base/thread.h"

#include <functional>
#include <new>
#include <system_error>
#include <thread>

#include "base/log.h"
#include "platform/sync.h"

namespace prj {

struct ThreadHandle {
    std::thread t;
};

namespace {

// Waits for the thread unless it is the caller itself (a worker cannot join itself).
void join_handle(ThreadHandle*& h) {
    if (!h) return;
    if (h->t.joinable()) {
        if (h->t.get_id() == std::this_thread::get_id()) {
            log_print(11, "prj::Thread: a worker cannot join itself\n");
            h->t.detach();
        } else {
            h->t.join();
        }
    }
    delete h;
    h = nullptr;
}

}  // namespace

Thread::Thread() : mutex_(plat_mutex_create()) {}

Thread::~Thread() {
    // The worker must be gone before this point (stop_and_join in the derived
    // destructor); a worker still running now may be touching destroyed members.
    if (state() != kIdle) {
        log_print(11, "prj::Thread: destroyed while its worker runs; the derived destructor must stop and join it\n");
    }
    stop();
    join_handle(handle_);
    if (mutex_) plat_mutex_destroy(mutex_);
}

void Thread::lock() {
    if (mutex_) plat_mutex_lock(mutex_, PLAT_INFINITE);
}

void Thread::unlock() {
    if (mutex_) plat_mutex_unlock(mutex_);
}

bool Thread::start(uint32_t arg, int ideal_processor) {
    lock();
    if (state() != kIdle) {
        unlock();
        return false;
    }
    state_.store(kStarting, std::memory_order_release);
    run_arg_ = arg;
    ideal_processor_ = ideal_processor;
    // A previous worker has returned from run(); let its thread end before the
    // handle is replaced.
    join_handle(handle_);
    auto* h = new (std::nothrow) ThreadHandle;
    bool ok = h != nullptr;
    if (ok) {
        try {
            h->t = std::thread(&Thread::thread_entry, this);
        } catch (const std::system_error&) {
            ok = false;
        }
    }
    if (!ok) {
        delete h;
        state_.store(kIdle, std::memory_order_release);
        unlock();
        return false;
    }
    handle_ = h;
    unlock();
    return true;
}

void Thread::thread_entry(Thread* self) {
    int ideal = self->ideal_processor_;
    if (ideal >= 0 && ideal < plat_cpu_count() && plat_thread_set_ideal_processor(ideal))
        self->applied_ideal_.store(ideal);
    else
        self->applied_ideal_.store(-1);
    self->lock();
    int32_t expected = kStarting;
    self->state_.compare_exchange_strong(expected, kRunning, std::memory_order_acq_rel);
    uint32_t arg = self->run_arg_;
    self->unlock();
    self->run(arg);
    self->state_.store(kIdle, std::memory_order_release);
}

bool Thread::stop() {
    lock();
    bool was_active = state() != kIdle;
    if (was_active) state_.store(kStopRequested, std::memory_order_release);
    unlock();
    if (was_active) kick();
    return was_active;
}

void Thread::join() { join_handle(handle_); }

void Thread::stop_and_join() {
    stop();
    join();
}

}  // namespace prj

// ---- POSIX-style shim ----

struct PrjThreadCtl {
    std::thread t;
    void* (*routine)(void*) = nullptr;
    void* arg = nullptr;
    void* result = nullptr;
};

int prj_pthread_create(PrjPthread* rec, void* (*routine)(void*), void* arg) {
    if (!rec || !routine) return -1;
    rec->routine = routine;
    rec->arg = arg;
    rec->result = nullptr;
    rec->handle = nullptr;
    rec->id = 0;
    auto* ctl = new (std::nothrow) PrjThreadCtl;
    if (!ctl) return -1;
    ctl->routine = routine;
    ctl->arg = arg;
    try {
        ctl->t = std::thread([ctl] { ctl->result = ctl->routine(ctl->arg); });
    } catch (const std::system_error&) {
        delete ctl;
        return -1;
    }
    rec->handle = ctl;
    rec->id = std::hash<std::thread::id>()(ctl->t.get_id());
    std::this_thread::yield();
    return 0;
}

int prj_pthread_join(PrjPthread& rec, void** out) {
    PrjThreadCtl* ctl = rec.handle;
    if (!ctl || !ctl->t.joinable()) return -1;
    if (ctl->t.get_id() == std::this_thread::get_id()) return -1;
    ctl->t.join();
    rec.result = ctl->result;
    if (out) *out = ctl->result;
    delete ctl;
    rec.handle = nullptr;
    return 0;
}

int sem_pair_init(PlatSemaphore** first, PlatSemaphore** second) {
    *first = plat_sem_create(0, 0x7FFFFFFF);
    *second = *first ? plat_sem_create(0, 0x7FFFFFFF) : nullptr;
    if (!*second) {
        if (*first) plat_sem_destroy(*first);
        *first = nullptr;
        return -1;
    }
    return 0;
}

void sem_pair_close(PlatSemaphore** first, PlatSemaphore** second) {
    if (*first) plat_sem_destroy(*first);
    if (*second) plat_sem_destroy(*second);
    *first = nullptr;
    *second = nullptr;
}
