// Crash signals: the fault signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) are
// routed to one filter running on an alternate stack; the handlers in place before
// are kept so the filter can pass a signal on. Not here: what the filter writes
// (core/exclog).
#pragma once
#include <cstddef>

// The filter gets the signal, its siginfo_t and ucontext_t (as void*). It returns 1
// when nothing else took the signal: the default action then ends the process.
using PlatCrashFilter = int (*)(int sig, void* info, void* uctx);

// Installs the filter for the fault signals and gives the calling thread the
// alternate stack (stack_bytes at stack); 0, or -1 on failure.
int plat_crash_install(PlatCrashFilter filter, void* stack, size_t stack_bytes);
// Gives the calling thread its own alternate stack of stack_bytes unless it has one
// at least that large already (the memory is kept for the thread's life).
void plat_crash_thread_init(size_t stack_bytes);
// Hands the signal to the handler in place before plat_crash_install: 0 when one
// took it, 1 when there was none (or the signal is not a fault signal).
int plat_crash_chain(int sig, void* info, void* uctx);
// Sends SIGABRT to the process (for a raised exception).
[[noreturn]] void plat_crash_abort();
