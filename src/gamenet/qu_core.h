// Core of the game-network library: initialisation over a caller's work area, the
// error ring, the tick clock, the library lock, the random generator, the callback
// tables, the poll steps, the statistics record and the ping service. The library
// allocates nothing itself and starts no thread: the caller's poll steps do the work.
#pragma once
#include <cstddef>
#include <cstdint>

enum : int {
    QU_ERR_NOT_INIT = -399,
    QU_ERR_NO_BUFFER = -398,
    QU_ERR_CHANNEL = -397,
    QU_ERR_NULL = -396,
    QU_ERR_RANGE = -395,
    QU_ERR_ID_KIND = -394,
    QU_ERR_ALREADY = -393,
    QU_ERR_STATE = -392,
    QU_ERR_HANDLE = -391,
    QU_ERR_CMD_FULL = -390,
    QU_ERR_NO_CONTEXT = -389,
    QU_ERR_NO_CHANNEL = -387,
    QU_ERR_MESSAGE = -385,
    QU_ERR_INTERNAL = -384,
    QU_ERR_PORTS = -383,
    QU_ERR_CONNECT = -382,
    QU_ERR_OPTION = -381,
    QU_ERR_TRANSPORT = -380,
    QU_ERR_CB_FULL = -378,
    QU_ERR_MATCH_TIMEOUT = -200,
    QU_ERR_JOIN_TIMEOUT = -199,
    QU_ERR_CLOSED_BY_APP = -194,
};

// ---- error ring (8 entries, newest kept) ----
void quErrSet(int code);
int quErrGet();
void quErrCopy(int32_t out[8]);  // newest, then oldest to second newest
void quErrClear();

// ---- tick clock ----
// Ticks are the counter shifted right so that one tick lasts 8..16 microseconds.
// A test or benchmark may replace the counter (null restores the platform one).
using QuCounterFn = uint64_t (*)();
void quClockSetSource(QuCounterFn counter, uint64_t frequency);
uint32_t quClockTicks();
uint32_t quMsToTicks(uint32_t ms);
uint32_t quTicksToMs(uint32_t ticks);
uint32_t quTicksToUs(uint32_t ticks);
// Signed distance a - b of two 32-bit tick values (survives the counter's wrap).
inline int32_t quTickDiff(uint32_t a, uint32_t b) { return int32_t(a - b); }

// Random value in 1..n from the library's generator.
int quRand(int n);

// ---- library lock (recursive, one for the whole library) ----
void quLock();
void quUnlock();
struct QuLockGuard {
    QuLockGuard() { quLock(); }
    ~QuLockGuard() { quUnlock(); }
    QuLockGuard(const QuLockGuard&) = delete;
    QuLockGuard& operator=(const QuLockGuard&) = delete;
};

// ---- initialisation ----
constexpr int QU_GLOBAL_BYTES = 84;
constexpr int QU_CONTEXT_BYTES = 152;
constexpr int QU_PORTPOOL_BYTES = 84;
constexpr int QU_BUFFER_BYTES = 1600;
constexpr int QU_POOL_EXTRA_BYTES = 128;

int quInit(void* area, int32_t size, int32_t buffer_count, int32_t heap_size);
void quExit();
bool quIsInit();
// The part of the work area left over for the connection layer (null before quInit).
void* quConnArea(int32_t* size);

// Library-wide settings kept in the global record.
struct QuKeepAlive {
    int32_t limit = 5;
    int32_t send_idle_ms = 7500;
    int32_t recv_idle_ms = 5000;
};
QuKeepAlive quGetKeepAlive();
int quSetJoinDistTimeout(int32_t seconds);
int quMcSetTimeout(int32_t seconds);
int32_t quGetJoinDistTimeoutMs();
int32_t quGetMatchTimeoutMs();

// ---- session set-up records ----
struct QWS_SESSION_INFO {
    void* work = nullptr;
    uint32_t work_size = 0;
    uint32_t buffer_count = 0;
    uint32_t heap_size = 0;
    uint16_t transport = 0;  // 1 ESCTP over UDP, 0 TCP
    uint32_t player_word = 0;
    uint32_t distributor_id = 0;
    uint32_t user_id = 0;
    uint32_t attribute = 0;
    uint32_t server_addr = 0;  // network order
    uint32_t server_port = 0;  // network order, low 16 bits
};
int quSetWorkInfo(void* work, int32_t size, int32_t buffer_count, int32_t heap_size, QWS_SESSION_INFO* info);
int quSetUserInfo(uint32_t player_word, uint32_t user_id, uint32_t attribute, QWS_SESSION_INFO* info);
int quSetDistributorInfo(uint32_t addr, uint32_t port, uint32_t distributor_id, QWS_SESSION_INFO* info);
// Bytes a session work area must hold.
int64_t quSessionWorkBytes(int32_t user_channels, int32_t heap_size, int32_t buffer_count);

// ---- callback tables ----
using QuCallback = void (*)(void* arg, void* user);
struct QWS_CALLBACK {
    QuCallback func = nullptr;
    void* user = nullptr;
    int32_t channel = 0;
};
struct QWS_SYS_CALLBACK {
    QuCallback match_func = nullptr;
    void* match_user = nullptr;
    QuCallback event_func = nullptr;
    void* event_user = nullptr;
};
int quSetCmdCallback(QuCallback func, void* user);
int quSetEvtCallback(QuCallback func, void* user);
int quMcSetSysCallback(const QWS_SYS_CALLBACK* rec);
int quSetUsrCallback(void* memory, int32_t count, const QWS_CALLBACK* entries);
// Lookup for the session's channel list: the system table entry for a channel.
const QWS_CALLBACK* quFindCallback(int32_t channel);
int quCallbackCount();
// The registered user table (count 0 when none).
int32_t quUsrCallbackCount();
const QWS_CALLBACK* quUsrCallbackEntry(int32_t index);

// ---- session contexts (the work area holds exactly one) ----
struct QWS_CONTEXT;
QWS_CONTEXT* quContextAcquire();           // null with -389 when it is in use
void quContextRelease(QWS_CONTEXT* ctx);
bool quContextValid(const QWS_CONTEXT* ctx);
bool quAnyContextInUse();
QWS_CONTEXT* quContextCurrent();  // the open session, null when none

// ---- poll steps ----
void quPollRecv();
void quPollSend();

// ---- statistics ----
constexpr int QU_STAT_WORDS = 66;
int quGetStatistics(const QWS_CONTEXT* handle, int flag, uint32_t out[QU_STAT_WORDS]);

// ---- ping service ----
using QuPingCallback = void (*)(uint32_t identity, int result, uint32_t usec, void* user);
struct QWS_PING_PARAM {
    int32_t target_count = 0;
    void* work = nullptr;
    int32_t work_size = 0;
    uint32_t identity = 0;
    uint32_t local_addr = 0;  // network order
    uint16_t local_port = 0;  // network order
    int32_t kind = 0;         // tries per start
    QuPingCallback callback = nullptr;
    void* user = nullptr;
};
struct QWS_PING_TARGET_REC {
    uint32_t addr = 0;  // network order
    uint32_t port = 0;  // network order, low 16 bits
    int32_t timeout_ms = 0;
    int32_t probe_id = 0;
};
struct QWS_SIF_PING_TARGET;
int quPingInit(const QWS_PING_PARAM* param);
int quPingExit();
int quPingSetTarget(const QWS_PING_TARGET_REC* rec, QWS_SIF_PING_TARGET** out);
int quPingStart();
int quPingStop();
int quPingGetResult(QWS_SIF_PING_TARGET* target, int* result, uint32_t* usec);
