// Library core: error ring, clock, lock, initialisation, callback tables, contexts,
// poll steps, statistics and the ping service.
#include "gamenet/qu_core.h"

#include <cstring>
#include <mutex>

#include "base/rand.h"
#include "gamenet/esctp.h"
#include "gamenet/qu_session_internal.h"
#include "gamenet/qu_sif.h"
#include "gamenet/qu_timer.h"
#include "gamenet/sbuf.h"
#include "platform/clock.h"

namespace {

// ---- error ring ----
int32_t g_ring[8] = {};
int g_ring_idx = 0;

// ---- clock ----
QuCounterFn g_counter = nullptr;
uint64_t g_frequency = 0;
int g_shift = 0;
long double g_ticks_per_sec = 0;

void clock_setup() {
    uint64_t f = g_counter != nullptr ? g_frequency : plat_counter_frequency();
    if (f == 0) f = 1000000;
    uint64_t q = (8 * f) / 1000000;
    int s = 0;
    while (q != 0 && s < 31) { ++s; q >>= 1; }
    g_shift = s;
    g_ticks_per_sec = static_cast<long double>(f) / static_cast<long double>(uint64_t(1) << s);
}

// ---- lock ----
std::recursive_mutex& lib_mutex() {
    static std::recursive_mutex m;
    return m;
}

// ---- global record ----
struct Global {
    bool init = false;
    bool base_done = false;
    bool poll_busy = false;
    QuKeepAlive keep;
    int32_t join_timeout_ms = 30000;
    int32_t session_timeout_ms = 0;
    int32_t match_timeout_ms = 15000;
    QWS_CALLBACK cb[3] = {};
    int cb_count = 0;
    uint8_t* usr_table = nullptr;  // count, then 12 bytes per entry (in the caller's memory)
    int32_t usr_count = 0;
    QWS_CALLBACK usr[114] = {};
    QWS_CONTEXT ctx_storage{};
    QWS_CONTEXT* ctx_list = nullptr;
    uint8_t* conn_area = nullptr;
    int32_t conn_size = 0;
    // ping service
    bool ping_started = false;
    QuPingCallback ping_cb = nullptr;
    void* ping_user = nullptr;
    uint32_t ping_identity = 0;
};
Global g;

int ping_map(int r) {
    switch (r) {
        case 0: return 0;
        case 1: return 3;
        case 2: return 2;
        case 3: return 1;
        default: return -1;
    }
}

void ping_handler(QWS_SIF_PING_TARGET* t, int result, uint32_t rtt, uint32_t n, const uint8_t* data) {
    (void)t;
    if (n > 255 || (n > 0 && data == nullptr)) {
        quErrSet(QU_ERR_INTERNAL);
        return;
    }
    int mapped = ping_map(result);
    if (mapped < 0) {
        quErrSet(QU_ERR_INTERNAL);
        return;
    }
    if (g.ping_cb != nullptr) g.ping_cb(g.ping_identity, mapped, quTicksToUs(rtt), g.ping_user);
}

}  // namespace

// ---- error ring ----

void quErrSet(int code) {
    QuLockGuard lock;
    if (g_ring[g_ring_idx] == 0) {
        g_ring[g_ring_idx] = code;
        return;
    }
    if (g_ring[g_ring_idx] == code) return;
    g_ring_idx = (g_ring_idx + 1) % 8;
    g_ring[g_ring_idx] = code;
}

int quErrGet() { return g_ring[g_ring_idx]; }

void quErrCopy(int32_t out[8]) {
    QuLockGuard lock;
    out[0] = g_ring[g_ring_idx];
    for (int i = 1; i < 8; ++i) out[i] = g_ring[(g_ring_idx + i) % 8];
}

void quErrClear() {
    QuLockGuard lock;
    std::memset(g_ring, 0, sizeof g_ring);
    g_ring_idx = 0;
}

// ---- clock ----

void quClockSetSource(QuCounterFn counter, uint64_t frequency) {
    g_counter = counter;
    g_frequency = frequency;
    clock_setup();
}

uint32_t quClockTicks() {
    if (g_ticks_per_sec == 0) clock_setup();
    uint64_t c = g_counter != nullptr ? g_counter() : plat_counter();
    return uint32_t(c >> g_shift);
}

uint32_t quMsToTicks(uint32_t ms) {
    if (g_ticks_per_sec == 0) clock_setup();
    return uint32_t(g_ticks_per_sec * ms / 1000);
}

uint32_t quTicksToMs(uint32_t ticks) {
    if (g_ticks_per_sec == 0) clock_setup();
    return uint32_t(static_cast<long double>(ticks) * 1000 / g_ticks_per_sec);
}

uint32_t quTicksToUs(uint32_t ticks) {
    if (g_ticks_per_sec == 0) clock_setup();
    return uint32_t(static_cast<long double>(ticks) * 1000000 / g_ticks_per_sec);
}

int quRand(int n) {
    if (n <= 0) return 1;
    return game_rand() % n + 1;
}

void quLock() { lib_mutex().lock(); }
void quUnlock() { lib_mutex().unlock(); }

// ---- initialisation ----

int quInit(void* area, int32_t size, int32_t count, int32_t heap) {
    if (g.init) return qu_fail(QU_ERR_ALREADY);
    if (area == nullptr) return qu_fail(QU_ERR_NULL);
    if (size <= 0 || count <= 0 || heap <= 0) return qu_fail(QU_ERR_RANGE);
    int64_t need = int64_t(count) * QU_BUFFER_BYTES + heap + 456;
    if (int64_t(size) < need) return qu_fail(QU_ERR_RANGE);
    auto* base = static_cast<uint8_t*>(area);
    uintptr_t mis = reinterpret_cast<uintptr_t>(base) & 3;
    if (mis != 0) {
        base += 4 - mis;
        size -= int32_t(4 - mis);
        if (int64_t(size) < need) return qu_fail(QU_ERR_RANGE);
    }
    std::memset(base, 0, size_t(size));
    QuLockGuard lock;
    Global fresh;
    g = fresh;
    if (!g.base_done) {
        clock_setup();
        game_srand(quClockTicks());
        g.base_done = true;
    }
    quTmrMngInit();
    g.ctx_storage = QWS_CONTEXT{};
    g.ctx_storage.next = g.ctx_storage.prev = &g.ctx_storage;
    g.ctx_list = &g.ctx_storage;
    uint8_t* pool_mem = base + QU_GLOBAL_BYTES + QU_CONTEXT_BYTES + QU_PORTPOOL_BYTES;
    sbufPoolReset(pool_mem, count, heap);
    QWS_SBUF_LAYOUT layout;
    layout.transport_headroom = 16;
    layout.frame_headroom = 16;
    layout.largest = 1372;
    layout.sack_room = 64;
    sbufSetLayout(layout);
    size_t used = QU_GLOBAL_BYTES + QU_CONTEXT_BYTES + QU_PORTPOOL_BYTES + sbufPoolBytes(count, heap, 1);
    g.conn_area = base + used;
    g.conn_size = size - int32_t(used);
    qport_init();
    qkey_init();
    // A pool too small for the transport leaves sessions unable to connect (-380 at
    // open); the library itself still starts, so its other services stay usable.
    qconn_init();
    g.init = true;
    return 0;
}

void quExit() {
    if (!g.init) return;
    QuLockGuard lock;
    if (g.ping_started) quPingExit();
    if (g.ctx_storage.in_use != 0) qs_release(&g.ctx_storage);
    qconn_exit();
    qkey_exit();
    sbufPoolReleaseAll();
    g.cb_count = 0;
    for (auto& c : g.cb) c = QWS_CALLBACK{};
    g.usr_count = 0;
    g.usr_table = nullptr;
    g.ctx_list = nullptr;
    g.init = false;
}

bool quIsInit() { return g.init; }

void* quConnArea(int32_t* size) {
    if (size != nullptr) *size = g.init ? g.conn_size : 0;
    return g.init ? g.conn_area : nullptr;
}

QuKeepAlive quGetKeepAlive() { return g.keep; }

int quSetJoinDistTimeout(int32_t seconds) {
    if (!g.init) return qu_fail(QU_ERR_NOT_INIT);
    g.join_timeout_ms = uint16_t(seconds * 1000);
    return 0;
}

int quMcSetTimeout(int32_t seconds) {
    if (!g.init) return qu_fail(QU_ERR_NOT_INIT);
    g.match_timeout_ms = uint16_t(seconds * 1000);
    return 0;
}

int32_t quGetJoinDistTimeoutMs() { return g.join_timeout_ms; }
int32_t quGetMatchTimeoutMs() { return g.match_timeout_ms; }

int quSetWorkInfo(void* work, int32_t size, int32_t count, int32_t heap, QWS_SESSION_INFO* info) {
    if (work == nullptr || info == nullptr) return qu_fail(QU_ERR_NULL);
    if (size <= 0 || count <= 0 || heap <= 0) return qu_fail(QU_ERR_RANGE);
    info->work = work;
    info->work_size = uint32_t(size);
    info->buffer_count = uint32_t(count);
    info->heap_size = uint32_t(heap);
    return 0;
}

int quSetUserInfo(uint32_t player_word, uint32_t user_id, uint32_t attribute, QWS_SESSION_INFO* info) {
    if (info == nullptr) return qu_fail(QU_ERR_NULL);
    info->player_word = player_word;
    info->user_id = user_id;
    info->attribute = attribute;
    return 0;
}

int quSetDistributorInfo(uint32_t addr, uint32_t port, uint32_t distributor_id, QWS_SESSION_INFO* info) {
    if (info == nullptr) return qu_fail(QU_ERR_NULL);
    info->server_addr = addr;
    info->server_port = port;
    info->distributor_id = distributor_id;
    return 0;
}

int64_t quSessionWorkBytes(int32_t user_channels, int32_t heap, int32_t count) {
    return int64_t(user_channels) * 80 + heap + int64_t(count) * 1728 + 6836;
}

// ---- callbacks ----

static int set_callback(int32_t channel, QuCallback func, void* user) {
    for (int i = 0; i < g.cb_count; ++i) {
        if (g.cb[i].channel == channel) {
            g.cb[i].func = func;
            g.cb[i].user = user;
            return 0;
        }
    }
    if (g.cb_count >= 3) return qu_fail(QU_ERR_CB_FULL);
    g.cb[g.cb_count++] = QWS_CALLBACK{func, user, channel};
    return 0;
}

int quSetCmdCallback(QuCallback func, void* user) {
    if (!g.init) return qu_fail(QU_ERR_NOT_INIT);
    return set_callback(0, func, user);
}

int quSetEvtCallback(QuCallback func, void* user) {
    if (!g.init) return qu_fail(QU_ERR_NOT_INIT);
    return set_callback(2, func, user);
}

int quMcSetSysCallback(const QWS_SYS_CALLBACK* rec) {
    if (!g.init) return qu_fail(QU_ERR_NOT_INIT);
    if (rec == nullptr) return qu_fail(QU_ERR_NULL);
    if (set_callback(8, rec->match_func, rec->match_user) != 0) return -1;
    return set_callback(2, rec->event_func, rec->event_user);
}

int quSetUsrCallback(void* memory, int32_t count, const QWS_CALLBACK* entries) {
    if (!g.init) return qu_fail(QU_ERR_NOT_INIT);
    if (memory == nullptr || entries == nullptr || count < 1 || count > 114) return qu_fail(QU_ERR_NULL);
    for (int32_t i = 0; i < count; ++i) {
        int32_t c = entries[i].channel;
        if (!(c == 6 || c == 7 || (c >= 16 && c <= 127))) {
            g.usr_count = 0;
            g.usr_table = nullptr;
            return qu_fail(QU_ERR_RANGE);
        }
    }
    uintptr_t a = (reinterpret_cast<uintptr_t>(memory) + 3) & ~uintptr_t(3);
    g.usr_table = reinterpret_cast<uint8_t*>(a);
    for (int32_t i = 0; i < count; ++i) g.usr[i] = entries[i];
    g.usr_count = count;
    return 0;
}

const QWS_CALLBACK* quFindCallback(int32_t channel) {
    for (int i = 0; i < g.cb_count; ++i) {
        if (g.cb[i].channel == channel) return &g.cb[i];
    }
    return nullptr;
}

int quCallbackCount() { return g.cb_count; }
int32_t quUsrCallbackCount() { return g.usr_count; }
const QWS_CALLBACK* quUsrCallbackEntry(int32_t i) { return i >= 0 && i < g.usr_count ? &g.usr[i] : nullptr; }

// ---- contexts ----

QWS_CONTEXT* quContextAcquire() {
    if (!g.init) {
        quErrSet(QU_ERR_NOT_INIT);
        return nullptr;
    }
    QuLockGuard lock;
    if (g.ctx_storage.in_use != 0) {
        quErrSet(QU_ERR_NO_CONTEXT);
        return nullptr;
    }
    g.ctx_storage.in_use = 1;
    g.ctx_storage.state = 0;
    return &g.ctx_storage;
}

void quContextRelease(QWS_CONTEXT* ctx) {
    if (ctx == nullptr || ctx != &g.ctx_storage) return;
    ctx->in_use = 0;
}

bool quContextValid(const QWS_CONTEXT* ctx) { return g.init && ctx == &g.ctx_storage && ctx->in_use != 0; }
bool quAnyContextInUse() { return g.init && g.ctx_storage.in_use != 0; }
QWS_CONTEXT* quContextCurrent() { return quAnyContextInUse() ? &g.ctx_storage : nullptr; }

// ---- poll ----

void quPollRecv() {
    if (!g.init) return;
    {
        QuLockGuard lock;
        if (g.poll_busy) return;
        g.poll_busy = true;
    }
    qconn_receive_pass();
    qconn_deliver_pass();
    QuLockGuard lock;
    g.poll_busy = false;
}

void quPollSend() {
    if (!g.init) return;
    {
        QuLockGuard lock;
        if (g.poll_busy) return;
        g.poll_busy = true;
    }
    qconn_send_pass();
    QuLockGuard lock;
    g.poll_busy = false;
}

// ---- statistics ----

int quGetStatistics(const QWS_CONTEXT* handle, int flag, uint32_t out[QU_STAT_WORDS]) {
    if (!g.init) return QU_ERR_NOT_INIT;
    if (out == nullptr) return qu_fail(QU_ERR_NULL);
    int32_t ring[8];
    quErrCopy(ring);
    for (int i = 0; i < 8; ++i) out[i] = uint32_t(ring[i]);
    int32_t heap_free = 0;
    int32_t largest = 0;
    out[8] = uint32_t(sbufPoolStat(sbufGlobalPool(), &heap_free, &largest));
    out[9] = uint32_t(heap_free);
    out[10] = uint32_t(largest);
    if (handle != nullptr && quContextValid(handle) && handle->pool != nullptr) {
        out[11] = uint32_t(sbufPoolStat(handle->pool, &heap_free, &largest));
        out[12] = uint32_t(heap_free);
        out[13] = uint32_t(largest);
    }
    uint32_t st[ESCTP_STAT_WORDS];
    quEsctpGetStat(flag, st);
    for (int i = 0; i < ESCTP_STAT_WORDS; ++i) out[14 + i] = st[i];
    QWS_SIF_ERROR e;
    quSifGetLastError(&e);
    out[57] = uint32_t(e.code);
    for (int i = 0; i < 4; ++i) {
        uint32_t w = 0;
        std::memcpy(&w, e.op + 4 * i, 4);
        out[58 + i] = w;
    }
    out[62] = uint32_t(e.transport);
    out[63] = e.local_addr;
    out[64] = e.peer_addr;
    out[65] = uint32_t(e.local_port) << 16 | e.peer_port;
    return 0;
}

// ---- ping service ----

int quPingInit(const QWS_PING_PARAM* p) {
    if (!g.init) return qu_fail(QU_ERR_NOT_INIT);
    if (p == nullptr || p->work == nullptr) return qu_fail(QU_ERR_NULL);
    if (p->target_count <= 0 || int64_t(p->work_size) < int64_t(p->target_count) * 352 + 36) return qu_fail(QU_ERR_RANGE);
    if (quAnyContextInUse()) return qu_fail(QU_ERR_STATE);
    if (g.ping_started) return qu_fail(QU_ERR_ALREADY);
    int err = 0;
    quSifInit(&err);
    QWS_SIF_PING_CONFIG cfg;
    cfg.slots = p->target_count;
    cfg.work = p->work;
    cfg.work_size = p->work_size;
    cfg.local = QuEndpoint{p->local_addr, p->local_port};
    cfg.tries = p->kind;
    cfg.handler = ping_handler;
    if (quSifInitPing(&cfg) != 0) return qu_fail(QU_ERR_TRANSPORT);
    g.ping_cb = p->callback;
    g.ping_user = p->user;
    g.ping_identity = p->identity;
    g.ping_started = true;
    return 0;
}

int quPingExit() {
    if (!g.ping_started) return qu_fail(QU_ERR_NOT_INIT);
    quSifExitPing();
    g.ping_started = false;
    g.ping_cb = nullptr;
    g.ping_user = nullptr;
    return 0;
}

int quPingSetTarget(const QWS_PING_TARGET_REC* rec, QWS_SIF_PING_TARGET** out) {
    if (!g.ping_started) return qu_fail(QU_ERR_NOT_INIT);
    if (rec == nullptr || out == nullptr) return qu_fail(QU_ERR_NULL);
    if (rec->probe_id < 0) return qu_fail(QU_ERR_RANGE);
    QWS_SIF_PING_TARGET* t =
        quSifSetPingTarget(QuEndpoint{rec->addr, uint16_t(rec->port)}, rec->timeout_ms, uint32_t(rec->probe_id), nullptr);
    if (t == nullptr) return qu_fail(QU_ERR_TRANSPORT);
    *out = t;
    return 0;
}

int quPingStart() {
    int r = quSifStartPing();
    return r >= 0 ? r : qu_fail(QU_ERR_TRANSPORT);
}

int quPingStop() { return quSifStopPing() == 0 ? 0 : qu_fail(QU_ERR_TRANSPORT); }

int quPingGetResult(QWS_SIF_PING_TARGET* t, int* result, uint32_t* usec) {
    if (!g.ping_started) return qu_fail(QU_ERR_NOT_INIT);
    if (result == nullptr) return qu_fail(QU_ERR_NULL);
    int r = 0;
    uint32_t rtt = 0;
    if (quSifGetPingResult(t, &r, &rtt) != 0) return qu_fail(QU_ERR_TRANSPORT);
    int mapped = ping_map(r);
    if (mapped < 0) return qu_fail(QU_ERR_INTERNAL);
    *result = mapped;
    if (usec != nullptr) *usec = quTicksToUs(rtt);
    return 0;
}

int qu_fail(int code) {
    quErrSet(code);
    return -1;
}
