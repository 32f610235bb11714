// The base class of every long-lived worker thread, and a small POSIX-style
// create/join shim with a semaphore pair for the name resolver.
//
// Stopping: a worker's run() loops until it sees stop_requested(); kick() wakes a
// worker that sleeps (derived classes signal a condition variable, event or
// semaphore). A derived class whose worker uses its members or waits for a kick
// must call stop_and_join() in its own destructor: by the time the base destructor
// runs, the derived members are gone and kick() is the empty default. The base
// destructor checks that the worker already ended and logs an error otherwise.
//
// The shim's functions carry a prj_ prefix so they never clash with the C library.
#pragma once
#include <atomic>
#include <cstdint>

struct PlatMutex;
struct PlatSemaphore;

namespace prj {

struct ThreadHandle;  // owns the std::thread

class Thread {
public:
    enum State : int32_t { kIdle = 0, kStarting = 1, kRunning = 2, kStopRequested = 3 };

    Thread();
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // The worker; returns its exit code.
    virtual int run(uint32_t arg) = 0;
    // Wakes a sleeping worker; empty by default.
    virtual void kick() {}

    // true when a thread was created; false when not idle or creation failed.
    bool start(uint32_t arg, int ideal_processor);
    // true when the state was not idle: state becomes "stop requested", then kick.
    bool stop();
    // Waits for the thread and frees its handle; nothing to do when none.
    void join();

    int32_t state() const { return state_.load(std::memory_order_acquire); }
    bool stop_requested() const { return state() == kStopRequested; }
    // The ideal processor the worker applied (-1 when none was valid).
    int applied_ideal_processor() const { return applied_ideal_.load(); }

protected:
    // stop() and join(); for the destructors of derived classes.
    void stop_and_join();

private:
    static void thread_entry(Thread* self);
    void lock();
    void unlock();

    ThreadHandle* handle_ = nullptr;
    std::atomic<int32_t> state_{kIdle};
    PlatMutex* mutex_ = nullptr;
    uint32_t run_arg_ = 0;
    int ideal_processor_ = -1;
    std::atomic<int> applied_ideal_{-1};
};

}  // namespace prj

// POSIX-style shim. The control block shared with the thread holds the routine's
// result, so a join always reads the value the routine returned.
struct PrjThreadCtl;
struct PrjPthread {
    PrjThreadCtl* handle = nullptr;
    uint64_t id = 0;
    void* (*routine)(void*) = nullptr;
    void* arg = nullptr;
    void* result = nullptr;
};

// 0, or -1 when the thread could not be created.
int prj_pthread_create(PrjPthread* rec, void* (*routine)(void*), void* arg);
// 0 and the result stored at out (when given); -1 for a record without a thread.
// The record's handle is cleared, so a second join reports -1.
int prj_pthread_join(PrjPthread& rec, void** out);

// Two counting semaphores (initial 0, maximum 0x7FFFFFFF); 0, or -1 with both null.
int sem_pair_init(PlatSemaphore** first, PlatSemaphore** second);
void sem_pair_close(PlatSemaphore** first, PlatSemaphore** second);
