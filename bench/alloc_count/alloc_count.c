// Allocation counter: a preload library that counts heap allocations (malloc, calloc, realloc,
// the aligned forms; operator new comes through malloc) per thread and per frame of the
// program, without changing what the program does.
//
//   ALLOC_COUNT_OUT=FILE LD_PRELOAD=.../liballoc_count.so qvd
//
// A main-thread frame ends at each SDL_PollEvent that answers "no more events" (the main loop
// drains the queue once a frame); a render frame at each SDL_GL_SwapWindow. At every main
// frame's end the cumulative count of every thread is kept; at exit FILE gets the threads
// ("T slot tid name") and one line a frame ("F frame swaps count0 count1 ..."), the swaps
// being the render frames presented so far. ALLOC_COUNT_STACKS=N samples every Nth allocation
// of every thread from frame ALLOC_COUNT_FROM (0 unless set) on, with its callers ("S slot
// count module+offset ..."); bench/alloc_count/alloc_report.py reads the file with the frame
// benchmark's per-frame lines and names the callers.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

extern void* __libc_malloc(size_t);
extern void* __libc_calloc(size_t, size_t);
extern void* __libc_realloc(void*, size_t);
extern void* __libc_memalign(size_t, size_t);

enum { kSlots = 64, kMaxFrames = 1 << 18, kDepth = 24, kStackRows = 1 << 14 };

struct Slot {
    _Atomic uint64_t count;
    _Atomic uint64_t swaps;
    int tid;
    char name[16];
};

struct StackRow {
    uint64_t count;
    int slot;
    void* pc[kDepth];
    // Each caller as its module and offset, named when the row is made: the GL driver's
    // modules are gone by the time the file is written.
    short module[kDepth];
    uintptr_t offset[kDepth];
};

enum { kModules = 128 };
static char g_module_names[kModules][256];
static int g_nmodules;

static struct Slot g_slots[kSlots];
static _Atomic int g_nslots;
static uint64_t* g_frames;  // kMaxFrames rows of (swaps, kSlots counts)
static _Atomic long g_nframes;
static long g_stack_every, g_stack_from = 0;
static struct StackRow* g_stacks;  // open addressing by the callers' hash
static pthread_mutex_t g_stack_mu = PTHREAD_MUTEX_INITIALIZER;
static int g_ready;

static __thread int t_slot __attribute__((tls_model("initial-exec"))) = -1;
static __thread int t_inside __attribute__((tls_model("initial-exec")));
static __thread uint64_t t_seen __attribute__((tls_model("initial-exec")));

static pthread_mutex_t g_module_mu = PTHREAD_MUTEX_INITIALIZER;

static short module_of(void* pc, uintptr_t* offset) {
    Dl_info info;
    struct link_map* map = NULL;
    if (!pc || !dladdr1(pc, &info, (void**)&map, RTLD_DL_LINKMAP) || !map) return -1;
    *offset = (uintptr_t)pc - 1 - map->l_addr;  // the call, not the return
    const char* name = map->l_name[0] ? map->l_name : "exe";
    short found = -1;
    pthread_mutex_lock(&g_module_mu);
    for (int i = 0; i < g_nmodules && found < 0; ++i)
        if (strcmp(g_module_names[i], name) == 0) found = (short)i;
    if (found < 0 && g_nmodules < kModules) {
        strncpy(g_module_names[g_nmodules], name, sizeof g_module_names[0] - 1);
        found = (short)g_nmodules++;
    }
    pthread_mutex_unlock(&g_module_mu);
    return found;
}

static int my_slot(void) {
    if (t_slot >= 0) return t_slot;
    int s = atomic_fetch_add(&g_nslots, 1);
    if (s >= kSlots) s = kSlots - 1;  // the rest share the last slot
    else g_slots[s].tid = (int)syscall(SYS_gettid);
    t_slot = s;
    return s;
}

static void sample_stack(int slot) {
    void* pc[kDepth + 2];
    t_inside = 1;
    int n = backtrace(pc, kDepth + 2);
    // The first two are this library's own frames. The modules are named outside the table's
    // lock: the loader's lock is taken there, and a thread holding it may be allocating.
    struct StackRow key;
    memset(&key, 0, sizeof key);
    key.slot = slot;
    for (int i = 2; i < n; ++i) key.pc[i - 2] = pc[i];
    for (int d = 0; d < kDepth; ++d) key.module[d] = module_of(key.pc[d], &key.offset[d]);
    t_inside = 0;
    uint64_t h = (uint64_t)slot * 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < kDepth; ++i) h = (h ^ (uintptr_t)key.pc[i]) * 0x100000001B3ull;
    pthread_mutex_lock(&g_stack_mu);
    for (uint64_t i = 0; i < kStackRows; ++i) {
        struct StackRow* r = &g_stacks[(h + i) & (kStackRows - 1)];
        if (r->count == 0) {
            *r = key;
            r->count = 1;
            break;
        }
        if (r->slot == slot && memcmp(r->pc, key.pc, sizeof key.pc) == 0) {
            ++r->count;
            break;
        }
    }
    pthread_mutex_unlock(&g_stack_mu);
}

static void counted(void) {
    if (t_inside) return;
    const int s = my_slot();
    atomic_fetch_add_explicit(&g_slots[s].count, 1, memory_order_relaxed);
    if (g_stacks && g_stack_every > 0 && atomic_load_explicit(&g_nframes, memory_order_relaxed) >= g_stack_from &&
        ++t_seen % (uint64_t)g_stack_every == 0)
        sample_stack(s);
}

void* malloc(size_t n) {
    counted();
    return __libc_malloc(n);
}
void* calloc(size_t a, size_t b) {
    counted();
    return __libc_calloc(a, b);
}
void* realloc(void* p, size_t n) {
    counted();
    return __libc_realloc(p, n);
}
void* memalign(size_t a, size_t n) {
    counted();
    return __libc_memalign(a, n);
}
void* aligned_alloc(size_t a, size_t n) {
    counted();
    return __libc_memalign(a, n);
}
int posix_memalign(void** out, size_t a, size_t n) {
    counted();
    void* p = __libc_memalign(a, n);
    if (!p) return 12;  // ENOMEM
    *out = p;
    return 0;
}

int pthread_setname_np(pthread_t t, const char* name) {
    static int (*real)(pthread_t, const char*);
    if (!real) real = (int (*)(pthread_t, const char*))dlsym(RTLD_NEXT, "pthread_setname_np");
    if (pthread_equal(t, pthread_self())) {
        const int s = my_slot();
        strncpy(g_slots[s].name, name, sizeof g_slots[s].name - 1);
    }
    return real ? real(t, name) : 0;
}

int SDL_PollEvent(void* ev) {
    static int (*real)(void*);
    if (!real) real = (int (*)(void*))dlsym(RTLD_NEXT, "SDL_PollEvent");
    const int r = real ? real(ev) : 0;
    if (r == 0 && g_frames) {
        const long f = atomic_load(&g_nframes);
        if (f < kMaxFrames) {
            uint64_t* row = g_frames + (size_t)f * (kSlots + 1);
            uint64_t swaps = 0;
            for (int i = 0; i < kSlots; ++i) swaps += atomic_load_explicit(&g_slots[i].swaps, memory_order_relaxed);
            row[0] = swaps;
            for (int i = 0; i < kSlots; ++i) row[i + 1] = atomic_load_explicit(&g_slots[i].count, memory_order_relaxed);
            atomic_store(&g_nframes, f + 1);
        }
    }
    return r;
}

void SDL_GL_SwapWindow(void* w) {
    static void (*real)(void*);
    if (!real) real = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    atomic_fetch_add_explicit(&g_slots[my_slot()].swaps, 1, memory_order_relaxed);
    if (real) real(w);
}

__attribute__((constructor)) static void alloc_count_init(void) {
    const size_t bytes = (size_t)kMaxFrames * (kSlots + 1) * sizeof(uint64_t);
    void* m = mmap(NULL, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (m != MAP_FAILED) g_frames = m;
    const char* every = getenv("ALLOC_COUNT_STACKS");
    const char* from = getenv("ALLOC_COUNT_FROM");
    g_stack_every = every ? atol(every) : 0;
    g_stack_from = from ? atol(from) : 0;
    if (g_stack_every > 0) {
        void* s = mmap(NULL, sizeof(struct StackRow) * kStackRows, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (s != MAP_FAILED) g_stacks = s;
        void* pc[2];
        t_inside = 1;
        backtrace(pc, 2);  // loads the unwinder now, not inside a counted call
        t_inside = 0;
    }
    my_slot();  // the main thread is slot 0
    strcpy(g_slots[0].name, "main");
    g_ready = 1;
}

static char g_exe[512];

static void write_pc(FILE* f, const struct StackRow* r, int d) {
    const int m = r->module[d];
    if (m < 0) {
        fprintf(f, " ?");
        return;
    }
    const char* name = g_module_names[m];
    fprintf(f, " %s+0x%lx", strcmp(name, "exe") == 0 ? g_exe : name, (unsigned long)r->offset[d]);
}

__attribute__((destructor)) static void alloc_count_dump(void) {
    const char* path = getenv("ALLOC_COUNT_OUT");
    if (!g_ready || !path || !*path) return;
    t_inside = 1;
    FILE* f = fopen(path, "w");
    if (!f) return;
    const ssize_t len = readlink("/proc/self/exe", g_exe, sizeof g_exe - 1);
    g_exe[len > 0 ? len : 0] = 0;
    int n = atomic_load(&g_nslots);
    if (n > kSlots) n = kSlots;
    for (int i = 0; i < n; ++i) fprintf(f, "T %d %d %s\n", i, g_slots[i].tid, g_slots[i].name[0] ? g_slots[i].name : "-");
    const long frames = atomic_load(&g_nframes);
    for (long fr = 0; fr < frames; ++fr) {
        const uint64_t* row = g_frames + (size_t)fr * (kSlots + 1);
        fprintf(f, "F %ld %llu", fr, (unsigned long long)row[0]);
        for (int i = 0; i < n; ++i) fprintf(f, " %llu", (unsigned long long)row[i + 1]);
        fputc('\n', f);
    }
    if (g_stacks)
        for (int i = 0; i < kStackRows; ++i) {
            const struct StackRow* r = &g_stacks[i];
            if (!r->count) continue;
            fprintf(f, "S %d %llu", r->slot, (unsigned long long)r->count);
            for (int d = 0; d < kDepth && r->pc[d]; ++d) write_pc(f, r, d);
            fputc('\n', f);
        }
    fclose(f);
}
