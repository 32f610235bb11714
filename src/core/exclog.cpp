#include "core/exclog.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "platform/paths.h"

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kSignalCount = int(sizeof kSignals / sizeof kSignals[0]);
constexpr size_t kBufBytes = 1024;
constexpr size_t kAltStackBytes = 128 * 1024;
constexpr int kMaxFrames = 64;

struct LoggerState {
    struct sigaction previous[kSignalCount];
    bool have_previous = false;
    char name[128] = {};         // the game path as given
    char host_path[4096] = {};   // where the report goes
    int fd = -1;
    size_t fill = 0;
    size_t written = 0;
    char buf[kBufBytes + 4] = {};
    int result = 1;
};

LoggerState g_state;
std::atomic<int> g_install_count{0};
std::atomic<int> g_reporting{0};       // one report per process: 0 none, 1 writing, 2 written
std::atomic<uint32_t> g_raised_code{0};
alignas(16) char g_main_alt_stack[kAltStackBytes];

// ---- async-signal-safe line formatting ----

struct Line {
    char s[320];
    size_t n = 0;
    Line& put(const char* t) {
        while (t && *t && n < sizeof s - 1) s[n++] = *t++;
        s[n] = 0;
        return *this;
    }
    Line& ch(char c) {
        if (n < sizeof s - 1) s[n++] = c;
        s[n] = 0;
        return *this;
    }
    Line& hex(uint64_t v, int width, bool prefix = false) {
        char tmp[17];
        int k = 0;
        do {
            tmp[k++] = "0123456789abcdef"[v & 15];
            v >>= 4;
        } while (v && k < 16);
        if (prefix) put("0x");
        for (int i = k; i < width; ++i) ch('0');
        while (k) ch(tmp[--k]);
        return *this;
    }
    Line& dec(long v, int width = 0) {
        char tmp[24];
        int k = 0;
        unsigned long u = v < 0 ? 0ul - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
        do {
            tmp[k++] = char('0' + u % 10);
            u /= 10;
        } while (u);
        if (v < 0) ch('-');
        for (int i = k; i < width; ++i) ch('0');
        while (k) ch(tmp[--k]);
        return *this;
    }
    void emit() { exception_log_append(s); }
};

void write_all(int fd, const char* p, size_t len) {
    while (len > 0) {
        ssize_t w = write(fd, p, len);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        p += w;
        len -= size_t(w);
        g_state.written += size_t(w);
    }
}

uint32_t code_for(int sig, int si_code) {
    switch (sig) {
        case SIGSEGV: return EXC_ACCESS_VIOLATION;
        case SIGBUS: return EXC_DATATYPE_MISALIGNMENT;
        case SIGILL: return EXC_ILLEGAL_INSTRUCTION;
        case SIGFPE:
            if (si_code == FPE_INTDIV) return EXC_INT_DIVIDE_BY_ZERO;
            if (si_code == FPE_INTOVF) return EXC_INT_OVERFLOW;
            return EXC_FLT_INVALID;
        default: return EXC_FATAL_APP_EXIT;
    }
}

uint64_t context_pc(const ucontext_t* uc) {
#if defined(__x86_64__)
    return uc ? uint64_t(uc->uc_mcontext.gregs[REG_RIP]) : 0;
#elif defined(__aarch64__)
    return uc ? uint64_t(uc->uc_mcontext.pc) : 0;
#else
    (void)uc;
    return 0;
#endif
}

uint64_t context_frame(const ucontext_t* uc) {
#if defined(__x86_64__)
    return uc ? uint64_t(uc->uc_mcontext.gregs[REG_RBP]) : 0;
#else
    (void)uc;
    return 0;
#endif
}

void write_record(int sig, const siginfo_t* si, const ucontext_t* uc) {
    uint32_t raised = g_raised_code.load();
    uint32_t code = (sig == SIGABRT && raised) ? raised : code_for(sig, si ? si->si_code : 0);
    bool access = sig == SIGSEGV || sig == SIGBUS;
    exception_log_append("\n");
    Line().put("ExceptionAddress: ").hex(context_pc(uc), 16).put("\n").emit();
    Line().put("   ExceptionCode: ").hex(code, 8).put("\n").emit();
    Line().put("    Assoc Record: ").hex(0, 16).put("\n").emit();
    Line().put("  ExceptionFlags: ").hex(1, 8).put("\n").emit();  // not continuable
    Line().put("NumberParameters: ").dec(access ? 2 : 0).put("\n").emit();
    if (access) {
        uint64_t rw = 0;
#if defined(__x86_64__)
        // Page-fault error code: bit 1 write, bit 4 instruction fetch.
        uint64_t err = uc ? uint64_t(uc->uc_mcontext.gregs[REG_ERR]) : 0;
        rw = (err & 16) ? 8 : (err & 2) ? 1 : 0;
#endif
        Line().put("    Parameter[0]: ").hex(rw, 8).put("\n").emit();
        Line().put("    Parameter[1]: ").hex(uint64_t(uintptr_t(si ? si->si_addr : nullptr)), 16).put("\n").emit();
    }
    Line().put("          Signal: ").dec(sig).put(" code ").dec(si ? si->si_code : 0).put(" thread ")
        .dec(long(syscall(SYS_gettid))).put("\n").emit();
    exception_log_flush();
}

void write_registers(const ucontext_t* uc) {
    exception_log_append("\n");
#if defined(__x86_64__)
    const greg_t* g = uc->uc_mcontext.gregs;
    auto reg = [&](Line& l, const char* name, int r) -> Line& { return l.put(name).put("=").hex(uint64_t(g[r]), 16); };
    { Line l; reg(l, "rax", REG_RAX).ch(' '); reg(l, "rbx", REG_RBX).ch(' '); reg(l, "rcx", REG_RCX).put("\n").emit(); }
    { Line l; reg(l, "rdx", REG_RDX).ch(' '); reg(l, "rsi", REG_RSI).ch(' '); reg(l, "rdi", REG_RDI).put("\n").emit(); }
    { Line l; reg(l, "rip", REG_RIP).ch(' '); reg(l, "rsp", REG_RSP).ch(' '); reg(l, "rbp", REG_RBP).put("\n").emit(); }
    { Line l; reg(l, " r8", REG_R8).ch(' '); reg(l, " r9", REG_R9).ch(' '); reg(l, "r10", REG_R10).put("\n").emit(); }
    { Line l; reg(l, "r11", REG_R11).ch(' '); reg(l, "r12", REG_R12).ch(' '); reg(l, "r13", REG_R13).put("\n").emit(); }
    uint64_t efl = uint64_t(g[REG_EFL]);
    {
        Line l;
        reg(l, "r14", REG_R14).ch(' ');
        reg(l, "r15", REG_R15).put("\n");
        l.put("iopl=").dec(long((efl >> 12) & 3)).put("         ");
        struct Flag { int bit; const char* on; const char* off; };
        const Flag flags[] = {{11, "ov", "nv"}, {10, "dn", "up"}, {9, "ei", "di"}, {7, "ng", "pl"},
                              {6, "zr", "nz"}, {4, "ac", "na"}, {2, "pe", "po"}, {0, "cy", "nc"}};
        for (int i = 0; i < 8; ++i) l.put(i ? " " : "").put((efl >> flags[i].bit) & 1 ? flags[i].on : flags[i].off);
        l.put("\n").emit();
    }
    {
        // cs, gs and fs are packed into one word; ss, ds and es are not in the context.
        uint64_t csgsfs = uint64_t(g[REG_CSGSFS]);
        Line l;
        l.put("cs=").hex(csgsfs & 0xFFFF, 4).put("  ss=      ds=      es=      ");
        l.put("fs=").hex((csgsfs >> 32) & 0xFFFF, 4).put("  gs=").hex((csgsfs >> 16) & 0xFFFF, 4);
        l.put("             efl=").hex(efl, 8).put("\n").emit();
    }
    if (const auto* fp = uc->uc_mcontext.fpregs) {
        for (int row = 0; row < 3; ++row) {
            Line l;
            for (int i = row * 3; i < row * 3 + 3 && i < 8; ++i) {
                if (i != row * 3) l.ch(' ');
                l.put("st").dec(i).ch('=').hex(fp->_st[i].exponent, 4);
                for (int w = 3; w >= 0; --w) l.hex(fp->_st[i].significand[w], 4);
            }
            l.put("\n").emit();
        }
        Line().put("fpcw=").hex(fp->cwd, 4).put(" fpsw=").hex(fp->swd, 4).put(" fptw=").hex(fp->ftw, 4)
            .put(" mxcsr=").hex(fp->mxcsr, 8).put("\n").emit();
        Line().put("FP(ErrOfs=").hex(fp->rip, 16).put(" DataOfs=").hex(fp->rdp, 16).put(")\n").emit();
    }
#else
    Line().put("pc=").hex(context_pc(uc), 16).put("\n").emit();
#endif
    exception_log_flush();
}

// Loaded modules: consecutive mappings of the same file merge into one line.
void write_modules() {
    exception_log_append("\n");
    int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    char chunk[4096];
    char line[512];
    size_t ln = 0;
    char cur_path[384] = {};
    uint64_t cur_lo = 0, cur_hi = 0;
    auto emit_module = [&] {
        if (!cur_path[0]) return;
        Line().hex(cur_lo, 16).ch(' ').hex(cur_hi, 16).put("   ").put(cur_path).put("\n").emit();
    };
    auto parse_hex = [](const char*& p) {
        uint64_t v = 0;
        for (;; ++p) {
            char c = *p;
            int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (d < 0) break;
            v = v << 4 | uint64_t(d);
        }
        return v;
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
    exception_log_flush();
}

void write_symbol(Line& l, uint64_t pc) {
    Dl_info info{};
    // dladdr reads the loader's tables without allocating; it sees exported symbols,
    // otherwise the module and the offset inside it.
    if (!dladdr(reinterpret_cast<void*>(uintptr_t(pc)), &info) || !info.dli_fname) {
        l.put("Failed to retrive symbol information: ").hex(pc, 16, true);
        return;
    }
    l.put("??? (---): ");
    uint64_t base;
    if (info.dli_sname) {
        l.put(info.dli_sname);
        base = uint64_t(uintptr_t(info.dli_saddr));
    } else {
        const char* slash = std::strrchr(info.dli_fname, '/');
        l.put(slash ? slash + 1 : info.dli_fname).ch('!');
        base = uint64_t(uintptr_t(info.dli_fbase));
    }
    l.put("<").hex(pc, 16, true).put(">");
    if (pc != base) l.put("+").hex(pc - base, 0, true);
}

void write_stack(const ucontext_t* uc) {
    exception_log_append("\n");
    exception_log_append(" # ChildEBP         RetAddr          Params\n");
    void* frames[kMaxFrames];
    int n = backtrace(frames, kMaxFrames);
    // The unwinder passes through this handler and the signal trampoline: start at
    // the faulting instruction when it is found in the list.
    uint64_t pc = context_pc(uc);
    int first = 0;
    for (int i = 0; i < n; ++i) {
        if (uint64_t(uintptr_t(frames[i])) == pc) {
            first = i;
            break;
        }
    }
    for (int i = first, k = 0; i < n; ++i, ++k) {
        uint64_t at = uint64_t(uintptr_t(frames[i]));
        uint64_t ret = i + 1 < n ? uint64_t(uintptr_t(frames[i + 1])) : 0;
        Line l;
        l.dec(k, 2).ch(' ').hex(i == first ? context_frame(uc) : 0, 16).ch(' ').hex(ret, 16).ch(' ');
        write_symbol(l, at);
        l.put("\n").emit();
        if (at == ret || at == 0 || ret == 0) break;
    }
    exception_log_flush();
}

void handler(int sig, siginfo_t* info, void* uctx) {
    int saved_errno = errno;
    if (exception_logger(sig, info, uctx) == 1) {
        // No previous handler: the default action ends the process once this returns
        // (a fault re-executes; a raised signal is delivered when unblocked).
        signal(sig, SIG_DFL);
        if (sig == SIGABRT || (info && info->si_code <= 0)) raise(sig);
    }
    errno = saved_errno;
}

int index_of(int sig) {
    for (int i = 0; i < kSignalCount; ++i)
        if (kSignals[i] == sig) return i;
    return -1;
}

}  // namespace

int exception_logger(int sig, void* info_p, void* uctx) {
    auto* info = static_cast<siginfo_t*>(info_p);
    auto* uc = static_cast<ucontext_t*>(uctx);
    // Only the first fault writes; a fault in another thread meanwhile, or a
    // handler chained behind us that returns, goes straight on to chaining.
    int expected = 0;
    if (!g_reporting.compare_exchange_strong(expected, 1)) {
        // Another thread is writing the report: let it finish (bounded) before this
        // signal's default action can end the process under it.
        for (int i = 0; i < 500 && g_reporting.load() == 1; ++i) {
            struct timespec ts{0, 10 * 1000 * 1000};
            nanosleep(&ts, nullptr);
        }
    } else {
        // Bound the report: should a lock the symbol lookup needs be held by the
        // faulting code, the alarm's default action ends the process.
        signal(SIGALRM, SIG_DFL);
        alarm(10);
        exception_log_append("Exception Logger:\n");
        write_record(sig, info, uc);
        if (uc) {
            write_registers(uc);
            write_modules();
            write_stack(uc);
        }
        exception_log_flush();
        if (g_state.fd >= 0) {
            fsync(g_state.fd);
            close(g_state.fd);
            g_state.fd = -1;
        }
        alarm(0);
        g_reporting.store(2);
    }
    int i = index_of(sig);
    if (i < 0 || !g_state.have_previous) return g_state.result;
    const struct sigaction& prev = g_state.previous[i];
    if (prev.sa_flags & SA_SIGINFO) {
        if (prev.sa_sigaction) {
            prev.sa_sigaction(sig, info, uctx);
            return g_state.result = 0;
        }
    } else if (prev.sa_handler != SIG_DFL && prev.sa_handler != SIG_IGN && prev.sa_handler) {
        prev.sa_handler(sig);
        return g_state.result = 0;
    }
    return g_state.result;
}

void exception_logger_thread_init() {
    stack_t cur{};
    if (sigaltstack(nullptr, &cur) == 0 && !(cur.ss_flags & SS_DISABLE) && cur.ss_size >= kAltStackBytes) return;
    // The stack lives for the thread's life and beyond; a small fixed leak per thread.
    void* mem = ::operator new(kAltStackBytes, std::nothrow);
    if (!mem) return;
    stack_t ss{};
    ss.ss_sp = mem;
    ss.ss_size = kAltStackBytes;
    if (sigaltstack(&ss, nullptr) != 0) ::operator delete(mem);
}

int exception_logger_install(const char* path) {
    // The first caller sets the state up; a later call only updates the path.
    bool first = g_install_count.fetch_add(1) == 0;
    const char* name = path ? path : "";
    size_t k = 0;
    for (; name[k] && k < sizeof g_state.name - 1; ++k) g_state.name[k] = name[k];
    g_state.name[k] = 0;
    std::string host = g_state.name[0] ? plat_map_path(g_state.name) : std::string("err.log");
    if (host.size() >= sizeof g_state.host_path) return -1;
    std::memcpy(g_state.host_path, host.c_str(), host.size() + 1);
    size_t slash = host.rfind('/');
    if (slash != std::string::npos && slash > 0) plat_make_dirs(host.substr(0, slash));
    if (!first) return 0;

    // Load the unwinder now: its first use may allocate, which a handler must not.
    void* warm[2];
    backtrace(warm, 2);

    stack_t ss{};
    ss.ss_sp = g_main_alt_stack;
    ss.ss_size = sizeof g_main_alt_stack;
    if (sigaltstack(&ss, nullptr) != 0) return -1;

    struct sigaction sa{};
    sa.sa_sigaction = handler;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    for (int i = 0; i < kSignalCount; ++i) {
        if (sigaction(kSignals[i], &sa, &g_state.previous[i]) != 0) return -1;
    }
    g_state.have_previous = true;
    return 0;
}

void exception_raise(uint32_t code) {
    g_raised_code.store(code);
    abort();
}

void exception_log_append(const char* text) {
    size_t len = std::strlen(text);
    if (len >= kBufBytes) return;
    if (g_state.fill + len + 1 > kBufBytes) exception_log_flush();
    std::memcpy(g_state.buf + g_state.fill, text, len + 1);
    g_state.fill += len;
}

void exception_log_flush() {
    if (g_state.fill == 0) return;
    if (g_state.fd < 0) {
        const char* p = g_state.host_path[0] ? g_state.host_path : "err.log";
        // An older report in the same file is replaced.
        g_state.fd = open(p, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);  // never through a planted link
    }
    if (g_state.fd >= 0) write_all(g_state.fd, g_state.buf, g_state.fill);
    g_state.fill = 0;
}
