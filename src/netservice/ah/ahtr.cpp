#include "netservice/ah/ahtr.h"

#include <netinet/in.h>

#include <chrono>
#include <mutex>
#include <vector>

#include "platform/hopprobe.h"

namespace {

enum : int32_t { kFree = 0, kOpen = 1, kSent = 2, kAnswered = 3, kTimedOut = 4 };
constexpr int kNoAnswer = 42;
constexpr uint16_t kBasePort = 33434;  // the usual traceroute port range

struct Probe {
    int32_t state = kFree;
    int32_t ttl = 1;
    int fd = -1;
    uint32_t from = 0;
    int32_t answer = kNoAnswer;
    int32_t sequence = 0;
    uint32_t sent_ms = 0, recv_ms = 0;
};

struct Trace {
    int32_t state = AHTR_STATE_NONE;
    uint32_t target = 0;
    int32_t max_ttl = 10;
    int32_t probes_in_effect = 3;
    int32_t cur_ttl = 1;
    uint32_t timeout_ms = 5000;
    int32_t probes = 3;
    std::vector<Probe> table;  // capacity from the work area's size
};

std::mutex g_lock;
Trace* g = nullptr;

uint32_t now_ms() {
    using namespace std::chrono;
    return static_cast<uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void close_entry(Probe& p) {
    plat_probe_close(p.fd);
    p.fd = -1;
}

void close_all() {
    for (Probe& p : g->table) close_entry(p);
}

// Capacity as the original lays the area out: the table starts at the first 32-byte
// boundary at least 2079 bytes in; 60 bytes an entry.
int capacity_for(const void* work, uint32_t bytes) {
    const uintptr_t base = reinterpret_cast<uintptr_t>(work);
    const uintptr_t table = (base + 2079 + 31) & ~uintptr_t(31);
    const uintptr_t end = base + bytes;
    return table >= end ? 0 : static_cast<int>((end - table) / 60);
}

// One step of a running trace: 0 fine, 1 bad state, 2 socket failure.
int step() {
    Trace& t = *g;
    if (t.cur_ttl < 1 || t.cur_ttl > t.max_ttl) return 1;
    const size_t first = size_t(t.cur_ttl - 1) * size_t(t.probes_in_effect);
    const size_t last = first + size_t(t.probes_in_effect);
    if (last > t.table.size()) return 1;
    Probe* s = nullptr;
    for (size_t i = first; i < last && !s; ++i)
        if (t.table[i].state == kOpen) s = &t.table[i];
    for (size_t i = first; i < last && !s; ++i)
        if (t.table[i].state == kFree) s = &t.table[i];
    if (s) {
        if (s->state == kFree) {
            s->fd = plat_probe_open(s->ttl);
            if (s->fd < 0) return 2;
            s->state = kOpen;
        }
        const int w = plat_probe_writable(s->fd);
        if (w < 0) {
            close_entry(*s);
            return 2;
        }
        if (w > 0) {
            if (!plat_probe_send(s->fd, t.target, uint16_t(kBasePort + s->sequence))) {
                close_entry(*s);
                return 2;
            }
            s->sent_ms = now_ms();
            s->state = kSent;
        }
    }
    for (size_t i = first; i < last; ++i) {
        Probe& p = t.table[i];
        if (p.state != kSent) continue;
        const int r = plat_probe_readable(p.fd);
        if (r == 0) continue;
        int type = 0;
        uint32_t from = 0;
        const int got = r < 0 ? -1 : plat_probe_read(p.fd, &type, &from);
        if (got < 0) {
            close_entry(p);
            return 2;
        }
        if (got == 0) continue;
        p.recv_ms = now_ms();
        p.from = from;
        // Our probes are datagrams: the target's "port unreachable" is what an echo
        // reply is to an ICMP probe (the target was reached).
        if (type == 3 && from == t.target) p.answer = 0;
        else if (type == 3 || type == 11) p.answer = type;
        else continue;
        close_entry(p);
        p.state = kAnswered;
    }
    const uint32_t now = now_ms();
    for (size_t i = first; i < last; ++i) {
        Probe& p = t.table[i];
        if (p.state == kSent && uint32_t(now - p.sent_ms) > t.timeout_ms) {
            close_entry(p);
            p.state = kTimedOut;
        }
    }
    bool complete = true, reached = false;
    for (size_t i = first; i < last; ++i) {
        const Probe& p = t.table[i];
        if (p.state != kAnswered && p.state != kTimedOut) complete = false;
        if (p.state == kAnswered && (p.answer == 0 || p.answer == 3)) reached = true;
    }
    if (!complete) return 0;
    for (size_t i = first; i < last; ++i) close_entry(t.table[i]);
    if (reached || t.cur_ttl == t.max_ttl) t.state = AHTR_STATE_FINISHED;
    else ++t.cur_ttl;
    return 0;
}

}  // namespace

int ahtrInit(void* work, uint32_t bytes) {
    std::lock_guard<std::mutex> lk(g_lock);
    if (!work || bytes < AHTR_MIN_WORK_BYTES) return AHTR_ERR_ARG;
    if (g) return AHTR_ERR_ALREADY;
    g = new Trace;
    g->table.resize(size_t(capacity_for(work, bytes)));
    g->state = AHTR_STATE_READY;
    return AHTR_OK;
}

int ahtrSetMaxTimeToLive(int ttl) {
    std::lock_guard<std::mutex> lk(g_lock);
    if (!g || g->state == AHTR_STATE_NONE) return AHTR_ERR_NOINIT;
    if (g->state == AHTR_STATE_RUNNING) return AHTR_ERR_BUSY;
    if (ttl < 1 || ttl > 99) return AHTR_ERR_ARG;
    g->max_ttl = ttl;
    return AHTR_OK;
}

int ahtrSetProbes(int probes) {
    std::lock_guard<std::mutex> lk(g_lock);
    if (!g || g->state == AHTR_STATE_NONE) return AHTR_ERR_NOINIT;
    if (g->state == AHTR_STATE_RUNNING) return AHTR_ERR_BUSY;
    if (probes < 1) return AHTR_ERR_ARG;
    g->probes = probes;
    return AHTR_OK;
}

int ahtrSetEachTimeout(int ms) {
    std::lock_guard<std::mutex> lk(g_lock);
    if (ms < 1000 || ms > 10000) return AHTR_ERR_ARG;
    if (!g || g->state == AHTR_STATE_NONE) return AHTR_ERR_NOINIT;
    if (g->state == AHTR_STATE_RUNNING) return AHTR_ERR_BUSY;
    g->timeout_ms = uint32_t(ms);
    return AHTR_OK;
}

int ahtrStartTraceroute(const sockaddr_in* target) {
    std::lock_guard<std::mutex> lk(g_lock);
    if (!target) return AHTR_ERR_ARG;
    if (target->sin_family != AF_INET) return AHTR_ERR_FAMILY;
    if (!g || g->state == AHTR_STATE_NONE) return AHTR_ERR_NOINIT;
    if (g->state == AHTR_STATE_RUNNING) return AHTR_ERR_BUSY;
    const int64_t used = int64_t(g->probes) * g->max_ttl;
    if (used > int64_t(g->table.size())) return AHTR_ERR_TABLE;
    g->target = target->sin_addr.s_addr;
    g->probes_in_effect = g->probes;
    g->cur_ttl = 1;
    for (int64_t i = 0; i < used; ++i) {
        Probe& p = g->table[size_t(i)];
        close_entry(p);
        p = Probe{};
        p.ttl = int32_t(1 + i / g->probes);
        p.sequence = int32_t(i);
    }
    g->state = AHTR_STATE_RUNNING;
    return AHTR_OK;
}

int ahtrProcess() {
    std::lock_guard<std::mutex> lk(g_lock);
    if (!g) return AHTR_STATE_NONE;
    if (g->state == AHTR_STATE_RUNNING && step() != 0 && g->state == AHTR_STATE_RUNNING) {
        close_all();
        g->state = AHTR_STATE_READY;
    }
    return g->state;
}

int ahtrGetHops(int* out) {
    std::lock_guard<std::mutex> lk(g_lock);
    if (!out) return 0;
    if (!g) return AHTR_STATE_NONE;
    if (g->state != AHTR_STATE_FINISHED) return g->state;
    const Trace& t = *g;
    auto row_has = [&](int ttl, int type) {
        const size_t first = size_t(ttl - 1) * size_t(t.probes_in_effect);
        for (size_t i = first; i < first + size_t(t.probes_in_effect) && i < t.table.size(); ++i)
            if (t.table[i].state == kAnswered && t.table[i].answer == type) return true;
        return false;
    };
    int hops = 0;
    const int l = t.cur_ttl;
    if (row_has(l, 0) && (l == 1 || row_has(l - 1, 11))) hops = l;
    *out = hops;
    return t.state;
}

void ahtrStopTraceroute() {
    std::lock_guard<std::mutex> lk(g_lock);
    if (!g) return;
    if (g->state == AHTR_STATE_RUNNING) {
        close_all();
        g->state = AHTR_STATE_READY;
    }
}

void ahtrExit() {
    std::lock_guard<std::mutex> lk(g_lock);
    if (!g) return;
    close_all();
    delete g;
    g = nullptr;
}

int ahtrTableCapacity() {
    std::lock_guard<std::mutex> lk(g_lock);
    return g ? int(g->table.size()) : 0;
}
