// Machine facts of a fault, for the crash report: read from the signal handler's
// arguments, the process's mapped files, the loader's symbols and the unwinder.
// Everything here is async-signal-safe (no allocation, plain system calls), except
// plat_fault_prepare, called once at install time.
#pragma once
#include <cstddef>
#include <cstdint>

enum class PlatFaultKind { access, misaligned, illegal, int_divide, int_overflow, float_op, abort, other };

// The general registers in report order.
enum PlatFaultReg {
    PFR_RAX, PFR_RBX, PFR_RCX, PFR_RDX, PFR_RSI, PFR_RDI, PFR_RIP, PFR_RSP, PFR_RBP,
    PFR_R8, PFR_R9, PFR_R10, PFR_R11, PFR_R12, PFR_R13, PFR_R14, PFR_R15, PFR_COUNT
};

struct PlatFault {
    PlatFaultKind kind = PlatFaultKind::other;
    int sig = 0, code = 0;
    uint64_t pc = 0, frame = 0;   // faulting instruction and its frame pointer (0 unknown)
    uint64_t addr = 0;            // the address an access fault touched
    int access = 0;               // page-fault access: 0 read, 1 write, 8 instruction fetch
    long thread = 0;              // kernel thread id
    bool has_regs = false;        // the x86-64 register block below is filled
    uint64_t reg[PFR_COUNT] = {};
    uint64_t flags = 0;           // rflags
    uint64_t segs = 0;            // cs | gs << 16 | fs << 32
    bool has_fp = false;
    uint16_t st_exp[8] = {};
    uint16_t st_sig[8][4] = {};
    uint16_t fpcw = 0, fpsw = 0, fptw = 0;
    uint32_t mxcsr = 0;
    uint64_t fp_ip = 0, fp_dp = 0;
};

// info and uctx as the crash filter got them (either may be null).
void plat_fault_read(int sig, const void* info, const void* uctx, PlatFault* out);

// Mapped files of the process, consecutive mappings of one file merged.
using PlatFaultModuleFn = void (*)(uint64_t lo, uint64_t hi, const char* path, void* ctx);
void plat_fault_modules(PlatFaultModuleFn each, void* ctx);
// The exported symbol holding pc (symbol set) or else its module (module set, the
// base name); base is the symbol's or module's start. false when unknown.
bool plat_fault_symbol(uint64_t pc, const char** symbol, const char** module, uint64_t* base);
// Return addresses of the calling thread, innermost first; the count.
int plat_fault_backtrace(uint64_t* frames, int max);
// Loads the unwinder ahead of time: its first use may allocate.
void plat_fault_prepare();

// The report file: opened truncating, never through a link; -1 on failure.
int plat_fault_file_open(const char* host_path);
size_t plat_fault_file_write(int fd, const char* data, size_t len);  // bytes written
void plat_fault_file_close(int fd);                                   // synced first
// Ends the process by the alarm's default action after seconds (0 cancels): bounds a
// report that could block on a lock held by the faulting code.
void plat_fault_watchdog(unsigned seconds);
void plat_fault_sleep_ms(unsigned ms);
