// Events, mutexes, semaphores and thread start of the platform layer, with the
// semantics the game expects of its original platform (manual- and auto-reset
// events, waits with time-outs in milliseconds, an ideal-processor hint).
#pragma once
#include <cstdint>
#include <functional>

constexpr uint32_t PLAT_INFINITE = 0xFFFFFFFFu;

struct PlatEvent;
PlatEvent* plat_event_create(bool manual_reset, bool initially_set);
void plat_event_destroy(PlatEvent* e);
void plat_event_set(PlatEvent* e);
void plat_event_reset(PlatEvent* e);
// true when signalled within timeout_ms (PLAT_INFINITE waits for ever); an
// auto-reset event is consumed by the wait that sees it.
bool plat_event_wait(PlatEvent* e, uint32_t timeout_ms);

struct PlatMutex;
PlatMutex* plat_mutex_create();
void plat_mutex_destroy(PlatMutex* m);
bool plat_mutex_lock(PlatMutex* m, uint32_t timeout_ms);
void plat_mutex_unlock(PlatMutex* m);

struct PlatSemaphore;
PlatSemaphore* plat_sem_create(int initial, int maximum);
void plat_sem_destroy(PlatSemaphore* s);
bool plat_sem_release(PlatSemaphore* s, int count);  // false when it would pass the maximum
bool plat_sem_wait(PlatSemaphore* s, uint32_t timeout_ms);

struct PlatThread;
// Starts fn on a new thread; ideal_processor < 0 gives no hint.
PlatThread* plat_thread_start(std::function<void()> fn, int ideal_processor = -1, const char* name = nullptr);
void plat_thread_join(PlatThread* t);  // waits and frees the handle
bool plat_thread_set_ideal_processor(int processor);  // for the calling thread; a hint only
int plat_cpu_count();
