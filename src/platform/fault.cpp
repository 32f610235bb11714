// Signal contexts, /proc/self/maps, dladdr and backtrace behind plat_fault_*.
#include "platform/fault.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

PlatFaultKind kind_of(int sig, int code) {
    switch (sig) {
        case SIGSEGV: return PlatFaultKind::access;
        case SIGBUS: return PlatFaultKind::misaligned;
        case SIGILL: return PlatFaultKind::illegal;
        case SIGFPE:
            if (code == FPE_INTDIV) return PlatFaultKind::int_divide;
            if (code == FPE_INTOVF) return PlatFaultKind::int_overflow;
            return PlatFaultKind::float_op;
        case SIGABRT: return PlatFaultKind::abort;
        default: return PlatFaultKind::other;
    }
}

uint64_t parse_hex(const char*& p) {
    uint64_t v = 0;
    for (;; ++p) {
        char c = *p;
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (d < 0) break;
        v = v << 4 | uint64_t(d);
    }
    return v;
}

}  // namespace

void plat_fault_read(int sig, const void* info_p, const void* uctx, PlatFault* out) {
    *out = PlatFault{};
    const auto* si = static_cast<const siginfo_t*>(info_p);
    const auto* uc = static_cast<const ucontext_t*>(uctx);
    out->sig = sig;
    out->code = si ? si->si_code : 0;
    out->kind = kind_of(sig, out->code);
    out->addr = uint64_t(uintptr_t(si ? si->si_addr : nullptr));
    out->thread = long(syscall(SYS_gettid));
    if (!uc) return;
#if defined(__x86_64__)
    const greg_t* g = uc->uc_mcontext.gregs;
    static const int kRegs[PFR_COUNT] = {REG_RAX, REG_RBX, REG_RCX, REG_RDX, REG_RSI, REG_RDI,
                                         REG_RIP, REG_RSP, REG_RBP, REG_R8,  REG_R9,  REG_R10,
                                         REG_R11, REG_R12, REG_R13, REG_R14, REG_R15};
    for (int i = 0; i < PFR_COUNT; ++i) out->reg[i] = uint64_t(g[kRegs[i]]);
    out->has_regs = true;
    out->pc = uint64_t(g[REG_RIP]);
    out->frame = uint64_t(g[REG_RBP]);
    out->flags = uint64_t(g[REG_EFL]);
    out->segs = uint64_t(g[REG_CSGSFS]);
    // Page-fault error code: bit 1 write, bit 4 instruction fetch.
    const uint64_t err = uint64_t(g[REG_ERR]);
    out->access = (err & 16) ? 8 : (err & 2) ? 1 : 0;
    if (const auto* fp = uc->uc_mcontext.fpregs) {
        out->has_fp = true;
        for (int i = 0; i < 8; ++i) {
            out->st_exp[i] = fp->_st[i].exponent;
            for (int w = 0; w < 4; ++w) out->st_sig[i][w] = fp->_st[i].significand[w];
        }
        out->fpcw = fp->cwd;
        out->fpsw = fp->swd;
        out->fptw = fp->ftw;
        out->mxcsr = fp->mxcsr;
        out->fp_ip = fp->rip;
        out->fp_dp = fp->rdp;
    }
#elif defined(__aarch64__)
    out->pc = uint64_t(uc->uc_mcontext.pc);
#endif
}

void plat_fault_modules(PlatFaultModuleFn each, void* ctx) {
    int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    char chunk[4096];
    char line[512];
    size_t ln = 0;
    char cur_path[384] = {};
    uint64_t cur_lo = 0, cur_hi = 0;
    auto emit_module = [&] {
        if (cur_path[0]) each(cur_lo, cur_hi, cur_path, ctx);
    };
    auto handle_line = [&](char* s) {
        const char* p = s;
        uint64_t lo = parse_hex(p);
        if (*p == '-') ++p;
        uint64_t hi = parse_hex(p);
        const char* path = std::strchr(s, '/');
        if (!path) return;  // anonymous memory, heap, stack
        if (std::strncmp(path, cur_path, sizeof cur_path - 1) == 0 && std::strlen(path) == std::strlen(cur_path)) {
            if (hi > cur_hi) cur_hi = hi;
            return;
        }
        emit_module();
        size_t k = 0;
        for (; path[k] && k < sizeof cur_path - 1; ++k) cur_path[k] = path[k];
        cur_path[k] = 0;
        cur_lo = lo;
        cur_hi = hi;
    };
    for (;;) {
        ssize_t r = read(fd, chunk, sizeof chunk);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        for (ssize_t i = 0; i < r; ++i) {
            if (chunk[i] == '\n') {
                line[ln] = 0;
                handle_line(line);
                ln = 0;
            } else if (ln < sizeof line - 1) {
                line[ln++] = chunk[i];
            }
        }
    }
    close(fd);
    emit_module();
}

bool plat_fault_symbol(uint64_t pc, const char** symbol, const char** module, uint64_t* base) {
    *symbol = *module = nullptr;
    *base = 0;
    Dl_info info{};
    // dladdr reads the loader's tables without allocating; it sees exported symbols,
    // otherwise the module and the offset inside it.
    if (!dladdr(reinterpret_cast<void*>(uintptr_t(pc)), &info) || !info.dli_fname) return false;
    if (info.dli_sname) {
        *symbol = info.dli_sname;
        *base = uint64_t(uintptr_t(info.dli_saddr));
    } else {
        const char* slash = std::strrchr(info.dli_fname, '/');
        *module = slash ? slash + 1 : info.dli_fname;
        *base = uint64_t(uintptr_t(info.dli_fbase));
    }
    return true;
}

int plat_fault_backtrace(uint64_t* frames, int max) {
    constexpr int kMax = 128;
    void* raw[kMax];
    int n = backtrace(raw, max < kMax ? max : kMax);
    for (int i = 0; i < n; ++i) frames[i] = uint64_t(uintptr_t(raw[i]));
    return n;
}

void plat_fault_prepare() {
    void* warm[2];
    backtrace(warm, 2);
}

int plat_fault_file_open(const char* host_path) {
    return open(host_path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
}

size_t plat_fault_file_write(int fd, const char* p, size_t len) {
    size_t done = 0;
    while (len > 0) {
        ssize_t w = write(fd, p, len);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) break;
        p += w;
        len -= size_t(w);
        done += size_t(w);
    }
    return done;
}

void plat_fault_file_close(int fd) {
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

void plat_fault_watchdog(unsigned seconds) {
    if (seconds) signal(SIGALRM, SIG_DFL);
    alarm(seconds);
}

void plat_fault_sleep_ms(unsigned ms) {
    struct timespec ts{time_t(ms / 1000), long(ms % 1000) * 1000000L};
    nanosleep(&ts, nullptr);
}
