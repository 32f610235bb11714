#include "core/exclog.h"

#include <atomic>
#include <cstring>
#include <string>

#include "platform/crash.h"
#include "platform/fault.h"
#include "platform/paths.h"

namespace {

constexpr size_t kBufBytes = 1024;
constexpr size_t kAltStackBytes = 128 * 1024;
constexpr int kMaxFrames = 64;

struct LoggerState {
    char name[128] = {};         // the game path as given
    char host_path[4096] = {};   // where the report goes
    int fd = -1;
    bool no_folder = false;      // the report's folder is behind a planted link: nothing is written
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

uint32_t code_for(PlatFaultKind kind) {
    switch (kind) {
        case PlatFaultKind::access: return EXC_ACCESS_VIOLATION;
        case PlatFaultKind::misaligned: return EXC_DATATYPE_MISALIGNMENT;
        case PlatFaultKind::illegal: return EXC_ILLEGAL_INSTRUCTION;
        case PlatFaultKind::int_divide: return EXC_INT_DIVIDE_BY_ZERO;
        case PlatFaultKind::int_overflow: return EXC_INT_OVERFLOW;
        case PlatFaultKind::float_op: return EXC_FLT_INVALID;
        default: return EXC_FATAL_APP_EXIT;
    }
}

void write_record(const PlatFault& f) {
    uint32_t raised = g_raised_code.load();
    uint32_t code = (f.kind == PlatFaultKind::abort && raised) ? raised : code_for(f.kind);
    bool access = f.kind == PlatFaultKind::access || f.kind == PlatFaultKind::misaligned;
    exception_log_append("\n");
    Line().put("ExceptionAddress: ").hex(f.pc, 16).put("\n").emit();
    Line().put("   ExceptionCode: ").hex(code, 8).put("\n").emit();
    Line().put("    Assoc Record: ").hex(0, 16).put("\n").emit();
    Line().put("  ExceptionFlags: ").hex(1, 8).put("\n").emit();  // not continuable
    Line().put("NumberParameters: ").dec(access ? 2 : 0).put("\n").emit();
    if (access) {
        Line().put("    Parameter[0]: ").hex(uint64_t(f.access), 8).put("\n").emit();
        Line().put("    Parameter[1]: ").hex(f.addr, 16).put("\n").emit();
    }
    Line().put("          Signal: ").dec(f.sig).put(" code ").dec(f.code).put(" thread ").dec(f.thread).put("\n").emit();
    exception_log_flush();
}

void write_registers(const PlatFault& f) {
    exception_log_append("\n");
    if (!f.has_regs) {
        Line().put("pc=").hex(f.pc, 16).put("\n").emit();
        exception_log_flush();
        return;
    }
    static const char* const kNames[PFR_COUNT] = {"rax", "rbx", "rcx", "rdx", "rsi", "rdi", "rip", "rsp", "rbp",
                                                  " r8", " r9", "r10", "r11", "r12", "r13", "r14", "r15"};
    auto reg = [&](Line& l, int r) -> Line& { return l.put(kNames[r]).put("=").hex(f.reg[r], 16); };
    for (int row = 0; row < 5; ++row) {
        Line l;
        reg(l, row * 3).ch(' ');
        reg(l, row * 3 + 1).ch(' ');
        reg(l, row * 3 + 2).put("\n").emit();
    }
    const uint64_t efl = f.flags;
    {
        Line l;
        reg(l, PFR_R14).ch(' ');
        reg(l, PFR_R15).put("\n");
        l.put("iopl=").dec(long((efl >> 12) & 3)).put("         ");
        struct Flag { int bit; const char* on; const char* off; };
        const Flag flags[] = {{11, "ov", "nv"}, {10, "dn", "up"}, {9, "ei", "di"}, {7, "ng", "pl"},
                              {6, "zr", "nz"}, {4, "ac", "na"}, {2, "pe", "po"}, {0, "cy", "nc"}};
        for (int i = 0; i < 8; ++i) l.put(i ? " " : "").put((efl >> flags[i].bit) & 1 ? flags[i].on : flags[i].off);
        l.put("\n").emit();
    }
    {
        // cs, gs and fs are packed into one word; ss, ds and es are not in the context.
        Line l;
        l.put("cs=").hex(f.segs & 0xFFFF, 4).put("  ss=      ds=      es=      ");
        l.put("fs=").hex((f.segs >> 32) & 0xFFFF, 4).put("  gs=").hex((f.segs >> 16) & 0xFFFF, 4);
        l.put("             efl=").hex(efl, 8).put("\n").emit();
    }
    if (f.has_fp) {
        for (int row = 0; row < 3; ++row) {
            Line l;
            for (int i = row * 3; i < row * 3 + 3 && i < 8; ++i) {
                if (i != row * 3) l.ch(' ');
                l.put("st").dec(i).ch('=').hex(f.st_exp[i], 4);
                for (int w = 3; w >= 0; --w) l.hex(f.st_sig[i][w], 4);
            }
            l.put("\n").emit();
        }
        Line().put("fpcw=").hex(f.fpcw, 4).put(" fpsw=").hex(f.fpsw, 4).put(" fptw=").hex(f.fptw, 4)
            .put(" mxcsr=").hex(f.mxcsr, 8).put("\n").emit();
        Line().put("FP(ErrOfs=").hex(f.fp_ip, 16).put(" DataOfs=").hex(f.fp_dp, 16).put(")\n").emit();
    }
    exception_log_flush();
}

// Loaded modules: consecutive mappings of the same file merged into one line.
void write_modules() {
    exception_log_append("\n");
    plat_fault_modules(
        [](uint64_t lo, uint64_t hi, const char* path, void*) {
            Line().hex(lo, 16).ch(' ').hex(hi, 16).put("   ").put(path).put("\n").emit();
        },
        nullptr);
    exception_log_flush();
}

void write_symbol(Line& l, uint64_t pc) {
    const char* symbol = nullptr;
    const char* module = nullptr;
    uint64_t base = 0;
    if (!plat_fault_symbol(pc, &symbol, &module, &base)) {
        l.put("Failed to retrive symbol information: ").hex(pc, 16, true);
        return;
    }
    l.put("??? (---): ");
    if (symbol) l.put(symbol);
    else l.put(module).ch('!');
    l.put("<").hex(pc, 16, true).put(">");
    if (pc != base) l.put("+").hex(pc - base, 0, true);
}

void write_stack(const PlatFault& f) {
    exception_log_append("\n");
    exception_log_append(" # ChildEBP         RetAddr          Params\n");
    uint64_t frames[kMaxFrames];
    int n = plat_fault_backtrace(frames, kMaxFrames);
    // The unwinder passes through this handler and the signal trampoline: start at
    // the faulting instruction when it is found in the list.
    int first = 0;
    for (int i = 0; i < n; ++i) {
        if (frames[i] == f.pc) {
            first = i;
            break;
        }
    }
    for (int i = first, k = 0; i < n; ++i, ++k) {
        uint64_t at = frames[i];
        uint64_t ret = i + 1 < n ? frames[i + 1] : 0;
        Line l;
        l.dec(k, 2).ch(' ').hex(i == first ? f.frame : 0, 16).ch(' ').hex(ret, 16).ch(' ');
        write_symbol(l, at);
        l.put("\n").emit();
        if (at == ret || at == 0 || ret == 0) break;
    }
    exception_log_flush();
}

}  // namespace

int exception_logger(int sig, void* info_p, void* uctx) {
    // Only the first fault writes; a fault in another thread meanwhile, or a
    // handler chained behind us that returns, goes straight on to chaining.
    int expected = 0;
    if (!g_reporting.compare_exchange_strong(expected, 1)) {
        // Another thread is writing the report: let it finish (bounded) before this
        // signal's default action can end the process under it.
        for (int i = 0; i < 500 && g_reporting.load() == 1; ++i) plat_fault_sleep_ms(10);
    } else {
        // Bound the report: should a lock the symbol lookup needs be held by the
        // faulting code, the alarm's default action ends the process.
        plat_fault_watchdog(10);
        PlatFault fault;
        plat_fault_read(sig, info_p, uctx, &fault);
        exception_log_append("Exception Logger:\n");
        write_record(fault);
        if (uctx) {
            write_registers(fault);
            write_modules();
            write_stack(fault);
        }
        exception_log_flush();
        if (g_state.fd >= 0) {
            plat_fault_file_close(g_state.fd);
            g_state.fd = -1;
        }
        plat_fault_watchdog(0);
        g_reporting.store(2);
    }
    if (plat_crash_chain(sig, info_p, uctx) == 0) return g_state.result = 0;
    return g_state.result;
}

void exception_logger_thread_init() { plat_crash_thread_init(kAltStackBytes); }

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
    // The report's folder is a real one of the storage root; behind a planted link the
    // report is not written at all (the handler's open then fails).
    g_state.no_folder = slash != std::string::npos && slash > 0 && !plat_make_own_dirs(host.substr(0, slash));
    if (!first) return 0;

    // Load the unwinder now: its first use may allocate, which a handler must not.
    plat_fault_prepare();

    return plat_crash_install(exception_logger, g_main_alt_stack, sizeof g_main_alt_stack);
}

void exception_raise(uint32_t code) {
    g_raised_code.store(code);
    plat_crash_abort();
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
    if (g_state.fd < 0 && !g_state.no_folder) {
        const char* p = g_state.host_path[0] ? g_state.host_path : "err.log";
        // An older report in the same file is replaced.
        g_state.fd = plat_fault_file_open(p);  // never through a planted link
    }
    if (g_state.fd >= 0) g_state.written += plat_fault_file_write(g_state.fd, g_state.buf, g_state.fill);
    g_state.fill = 0;
}
