// Exception logger: when a thread faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT),
// a handler running on an alternate stack writes a crash report before the process
// ends: the exception record, the registers and floating-point state, the loaded
// modules (/proc/self/maps) and a symbolised stack walk. Everything the handler
// does is async-signal-safe (own formatting, write(2)); the report file's host path
// is resolved at install time. Not a general log: one report per process.
#pragma once
#include <cstdint>

// Windows-style exception codes the report uses for the signals.
constexpr uint32_t EXC_ACCESS_VIOLATION = 0xC0000005u;       // SIGSEGV
constexpr uint32_t EXC_DATATYPE_MISALIGNMENT = 0x80000002u;  // SIGBUS
constexpr uint32_t EXC_INT_DIVIDE_BY_ZERO = 0xC0000094u;     // SIGFPE, integer division
constexpr uint32_t EXC_INT_OVERFLOW = 0xC0000095u;
constexpr uint32_t EXC_FLT_INVALID = 0xC0000090u;            // SIGFPE, floating point
constexpr uint32_t EXC_ILLEGAL_INSTRUCTION = 0xC000001Du;    // SIGILL
constexpr uint32_t EXC_FATAL_APP_EXIT = 0x40000015u;         // SIGABRT
constexpr uint32_t EXC_INVALID_PARAMETER = 0xC0000417u;      // exception_raise from a parameter check

// Installs the handler for the five signals (remembering the handlers in place
// before) and an alternate stack for the calling thread; path is a game path
// ("Y:/err.log") mapped under the storage root, at most 127 characters; null or
// empty means "err.log" in the current directory. 0 on success, -1 on failure.
int exception_logger_install(const char* path);
// Gives the calling thread its own alternate stack so that a stack overflow on it
// can still be reported. Threads without one report every other fault.
void exception_logger_thread_init();

// The filter: writes the report for a signal (info and uctx as the handler got
// them) and hands the signal to the previous handler. 1 when there was none (the
// caller lets the default action end the process), 0 when it was passed on.
int exception_logger(int sig, void* info, void* uctx);

// Ends the process through the logger with the given exception code (reported in
// place of the signal's), for conditions such as invalid run-time parameters.
[[noreturn]] void exception_raise(uint32_t code);

// The report buffer (1024 bytes): a text that does not fit behind the buffered
// text flushes it first; a text of 1024 characters or more is dropped.
void exception_log_append(const char* text);
void exception_log_flush();
