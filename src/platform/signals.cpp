/*
 * Turns SIGINT and SIGTERM into a flag that the program polls, and limits how long the teardown
 * may take. The handler stores the signal number and, once the deadline is armed, posts a
 * semaphore that wakes a detached thread. That thread looks every 50 ms and ends the process with
 * status 1 on a second signal or when the time is up, naming the last quit step noted.
 */
#include "platform/signals.h"

#include <semaphore.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <thread>

namespace {
std::atomic<int> g_signal{0};
std::atomic<bool> g_deadline_armed{false};
// Holds the pointer, not a copy, so the text must stay valid until the thread may print it; a
// string literal does.
std::atomic<const char*> g_quit_step{nullptr};
sem_t g_signal_sem;

extern "C" void on_quit_signal(int sig) {
    const int saved = errno;
    g_signal.store(sig);
    if (g_deadline_armed.load()) sem_post(&g_signal_sem);   // async-signal-safe
    errno = saved;
}

uint64_t mono_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
}

[[noreturn]] void end_now(const char* why) {
    char line[224];
    const int n = std::snprintf(line, sizeof line, "qvd: %s; ending now\n", why);
    if (n > 0) (void)!write(2, line, size_t(n));
    _exit(1);
}

void deadline_run(unsigned seconds) {
    for (;;) {
        while (sem_wait(&g_signal_sem) != 0 && errno == EINTR) {
        }
        const uint64_t end = mono_ms() + uint64_t(seconds) * 1000u;
        for (;;) {
            if (g_signal.load() == 0) break;   // cleared (tests): wait for the next one
            // The first post was used up by sem_wait above, so another one means a further signal.
            if (sem_trywait(&g_signal_sem) == 0) end_now("a second quit signal came during the teardown");
            if (mono_ms() >= end) {
                const char* step = g_quit_step.load();
                char why[160];
                std::snprintf(why, sizeof why, "the teardown did not end within %u s of the quit signal (stuck in: %s)", seconds,
                              step ? step : "the frame in hand; the main loop had not seen the signal");
                end_now(why);
            }
            timespec ts{0, 50 * 1000000L};
            nanosleep(&ts, nullptr);
        }
    }
}
}  // namespace

void plat_install_quit_signals() {
    struct sigaction sa {};
    sa.sa_handler = on_quit_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

bool plat_quit_signalled() { return g_signal.load() != 0; }
int plat_quit_signal() { return g_signal.load(); }
void plat_clear_quit_signal() { g_signal.store(0); }

void plat_note_quit_step(const char* what) { g_quit_step.store(what); }

void plat_arm_quit_deadline(unsigned seconds) {
    if (g_deadline_armed.load() || seconds == 0) return;
    if (sem_init(&g_signal_sem, 0, 0) != 0) return;
    // Set after sem_init, because the handler posts as soon as it sees the flag.
    g_deadline_armed.store(true);
    // A signal that came before arming counts as the first.
    int posted = 0;
    // The handler may already have posted since the flag was set; a second post for the same
    // signal would end the program at once.
    if (g_signal.load() != 0 && sem_getvalue(&g_signal_sem, &posted) == 0 && posted == 0) sem_post(&g_signal_sem);
    std::thread(deadline_run, seconds).detach();
}
