// sigaction and sigaltstack behind plat_crash_*.
#include "platform/crash.h"

#include <signal.h>

#include <cerrno>
#include <cstdlib>
#include <new>

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kSignalCount = int(sizeof kSignals / sizeof kSignals[0]);

struct sigaction g_previous[kSignalCount];
bool g_have_previous = false;
PlatCrashFilter g_filter = nullptr;

int index_of(int sig) {
    for (int i = 0; i < kSignalCount; ++i)
        if (kSignals[i] == sig) return i;
    return -1;
}

void handler(int sig, siginfo_t* info, void* uctx) {
    int saved_errno = errno;
    if (!g_filter || g_filter(sig, info, uctx) == 1) {
        // Nothing took it: the default action ends the process once this returns (a
        // fault re-executes; a raised signal is delivered when unblocked).
        signal(sig, SIG_DFL);
        if (sig == SIGABRT || (info && info->si_code <= 0)) raise(sig);
    }
    errno = saved_errno;
}

}  // namespace

int plat_crash_install(PlatCrashFilter filter, void* stack, size_t stack_bytes) {
    g_filter = filter;
    if (stack && stack_bytes) {
        stack_t ss{};
        ss.ss_sp = stack;
        ss.ss_size = stack_bytes;
        if (sigaltstack(&ss, nullptr) != 0) return -1;
    }
    struct sigaction sa{};
    sa.sa_sigaction = handler;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    for (int i = 0; i < kSignalCount; ++i)
        if (sigaction(kSignals[i], &sa, &g_previous[i]) != 0) return -1;
    g_have_previous = true;
    return 0;
}

void plat_crash_thread_init(size_t stack_bytes) {
    stack_t cur{};
    if (sigaltstack(nullptr, &cur) == 0 && !(cur.ss_flags & SS_DISABLE) && cur.ss_size >= stack_bytes) return;
    // The stack lives for the thread's life and beyond; a small fixed leak per thread.
    void* mem = ::operator new(stack_bytes, std::nothrow);
    if (!mem) return;
    stack_t ss{};
    ss.ss_sp = mem;
    ss.ss_size = stack_bytes;
    if (sigaltstack(&ss, nullptr) != 0) ::operator delete(mem);
}

int plat_crash_chain(int sig, void* info, void* uctx) {
    int i = index_of(sig);
    if (i < 0 || !g_have_previous) return 1;
    const struct sigaction& prev = g_previous[i];
    if (prev.sa_flags & SA_SIGINFO) {
        if (prev.sa_sigaction) {
            prev.sa_sigaction(sig, static_cast<siginfo_t*>(info), uctx);
            return 0;
        }
    } else if (prev.sa_handler != SIG_DFL && prev.sa_handler != SIG_IGN && prev.sa_handler) {
        prev.sa_handler(sig);
        return 0;
    }
    return 1;
}

void plat_crash_abort() { std::abort(); }
