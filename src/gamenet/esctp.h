// ESCTP: the library's reliable-datagram association over UDP, after SCTP: one local
// and one peer endpoint, a four-way handshake with a state cookie, reliable and
// unreliable messages on numbered streams, SACK-driven retransmission of packets,
// and graceful shutdown. It runs inside the library's poll and the owner's calls.
#pragma once
#include <cstdint>

#include "gamenet/qu_sif.h"
#include "gamenet/qu_timer.h"
#include "gamenet/sbuf.h"

enum : int {
    QWE_ESCTP_STAT_CLOSED = 0,
    QWE_ESCTP_STAT_COOKIE_WAIT = 1,
    QWE_ESCTP_STAT_COOKIE_ECHOED = 2,
    QWE_ESCTP_STAT_ESTABLISHED = 3,
    QWE_ESCTP_STAT_SHUTDOWN_PENDING = 4,
    QWE_ESCTP_STAT_SHUTDOWN_SENT = 5,
    QWE_ESCTP_STAT_SHUTDOWN_RECEIVED = 6,
    QWE_ESCTP_STAT_SHUTDOWN_ACK_SENT = 7,
};

enum : int {
    ESCTP_ERR_RESTART = -784,
    ESCTP_ERR_DUP = -785,
    ESCTP_ERR_STREAM = -786,
    ESCTP_ERR_STALE = -787,
    ESCTP_ERR_ABORT = -788,
    ESCTP_ERR_MALFORMED = -789,
    ESCTP_ERR_NO_BUFFER = -790,
    ESCTP_ERR_GAPS = -791,
    ESCTP_ERR_RETRIES = -792,
    ESCTP_ERR_SOCKET = -793,
    ESCTP_ERR_SHUTDOWN_STATE = -795,
    ESCTP_ERR_OPEN_STATE = -796,
    ESCTP_ERR_TWICE = -798,
};

// Statistics words (43 counters).
enum : int {
    ESTAT_NOBUF_SEND = 0, ESTAT_NOBUF_RECV, ESTAT_REL_SENT, ESTAT_DATA_RECV, ESTAT_UNREL_SENT, ESTAT_UNREL_RECV,
    ESTAT_SACK_RECV, ESTAT_SACK_SENT, ESTAT_FRAG_RECV, ESTAT_WINDOW_STOP, ESTAT_ABORT_SENT, ESTAT_ABORT_RECV,
    ESTAT_FAST_RTX, ESTAT_TIMER_RTX, ESTAT_INIT_EXHAUSTED, ESTAT_COOKIE_EXHAUSTED, ESTAT_SHUTDOWN_EXHAUSTED,
    ESTAT_DATA_EXHAUSTED, ESTAT_SHUTDOWN_ACK_EXHAUSTED, ESTAT_MAX_GAPS, ESTAT_GAP_OVERFLOW, ESTAT_DUP_RECV,
    ESTAT_NOT_ESTABLISHED, ESTAT_WRONG_TAG, ESTAT_MALFORMED, ESTAT_BAD_BUNDLE, ESTAT_NO_STREAM, ESTAT_NO_STREAM_UNREL,
    ESTAT_RTT_MAX, ESTAT_RTT_MIN, ESTAT_ESTABLISHED, ESTAT_LAST_ERROR, ESTAT_RTO, ESTAT_RTO_MAX, ESTAT_RTO_MIN,
    ESTAT_PENDING_N, ESTAT_PENDING_B, ESTAT_OUT_N, ESTAT_OUT_B, ESTAT_RTX_N, ESTAT_RTX_B, ESTAT_REASM_N,
    ESTAT_REASM_B,
    ESCTP_STAT_WORDS
};
static_assert(ESCTP_STAT_WORDS == 43, "the statistics record has 43 words");

constexpr int ESCTP_GAP_BLOCKS = 12;  // gap blocks one SACK carries (the lowest ones)
constexpr int ESCTP_MAX_PACKET = 1372;
constexpr int ESCTP_CHECK_BYTES = 4;    // integrity trailer of associations that agreed on it
constexpr int ESCTP_HELD_LIMIT = 4096;  // fragments and out-of-order messages held per association
// Gap blocks the receiver keeps: more than a SACK can carry, so that data received
// beyond the twelfth gap is kept (and reported once the lower gaps fill) instead of
// being dropped.
constexpr int ESCTP_GAP_TRACK = ESCTP_HELD_LIMIT;

struct QWS_GAPMAN {
    uint32_t cum;      // highest TSN with nothing missing below it
    uint32_t highest;  // highest TSN seen
    int32_t capacity;
    int32_t count;
    uint32_t start[ESCTP_GAP_TRACK];
    uint32_t end[ESCTP_GAP_TRACK];
};

struct QWS_ORDER_SLOT {
    uint16_t next_ssn;
    uint16_t last_ssn;
    uint32_t flags;  // bit 0 reliable with a reorder queue, bit 2 unordered
    bool has_queue;
    QWS_SBUF_QUEUE reorder;
};

struct QWS_ORDER {
    uint8_t capacity;
    uint8_t count;
    uint8_t map[256];  // stream -> slot, 0xFF none
    QWS_ORDER_SLOT* slots;
};

struct QWS_ESCTP_TCB;

struct QWS_ESCTP_ADDR {
    QuEndpoint peer;
    QuEndpoint local;
    uint16_t peer_out_streams;
    uint16_t peer_in_streams;
    QWS_ESCTP_TCB* assoc;  // passive acceptance: the up handler names the association here
};

struct QWS_ESCTP_TCB {
    QWS_ESCTP_TCB* reg_next;
    QWS_ESCTP_TCB* reg_prev;
    int32_t state;
    int32_t streams;
    uint32_t peer_tag;
    uint32_t own_tag;
    uint32_t tie_b;
    uint32_t tie_a;
    QuEndpoint local;
    QuEndpoint peer;
    int32_t hs_retries;
    int32_t sd_retries;
    int32_t srtt;
    int32_t rttvar;
    int32_t rto;
    bool rtt_measured;
    uint32_t hs_sent;     // when the last COOKIE ECHO went out
    uint32_t last_sack;   // when the last valid SACK came
    QWS_TIMER timer;
    int32_t timer_kind;  // 0 INIT, 1 COOKIE ECHO, 2 SHUTDOWN, 3 SHUTDOWN ACK, 4 retransmission
    uint32_t timer_tsn;
    QWS_TIMER sack_timer;
    uint32_t sack_delay;
    QWS_TIMER idle_timer;
    uint32_t next_tsn;
    uint32_t lowest_unacked;
    uint32_t expected_tsn;
    uint16_t ooo_seen;
    uint8_t dup_seen;
    uint8_t data_since_sack;
    uint32_t peer_rwnd;
    QWS_SBUF_POOL* pool;
    QWS_SIF_SOCKET* sock;
    void* owner;
    QWS_SBUF_QUEUE pending;
    QWS_SBUF_QUEUE outbound;
    QWS_SBUF_QUEUE rtx;
    QWS_SBUF_QUEUE reasm;
    QWS_SBUF_QUEUE cookie;
    QWS_ORDER order;
    uint32_t own_rwnd;
    QWS_GAPMAN gaps;
    int32_t held;          // fragments and out-of-order messages held
    bool checksum;         // both ends agreed on the integrity trailer
    bool shutdown_both;    // both ends began the shutdown
    bool flushing;
    uint32_t probe_time;   // when the last chunk went out against a closed window
    QWS_SIF_SOCKET sock_storage;
    QWS_ORDER_SLOT slot_storage[128];
};

using EsctpUp = void (*)(void* owner, QWS_ESCTP_ADDR* addr);
using EsctpData = void (*)(int stream, QWS_SBUF* message);
using EsctpLost = void (*)(void* owner, int code);
using EsctpClosed = void (*)(void* owner, int how);

int quEsctpInit(uint32_t a_rwnd, int* error);
void quEsctpExit();
bool quEsctpIsInit();
void quEsctpSetCallbacks(EsctpUp up, EsctpData data, EsctpLost lost, EsctpClosed closed);
void quEsctpGetCallbacks(EsctpUp* up, EsctpData* data, EsctpLost* lost, EsctpClosed* closed);
// The key of the state cookie's authenticator. A random key is made at quEsctpInit.
void quEsctpSetCookieKey(const uint8_t* key, int len);
// Offer the integrity trailer to peers (on by default).
void quEsctpSetChecksumOffer(bool on);
// An established association that hears nothing from its peer for this long is lost
// (-792). 0 turns the limit off. Default 25000 ms.
void quEsctpSetIdleLimit(uint32_t ms);

QWS_ESCTP_TCB* quEsctpCreate(void* owner, QWS_ESCTP_TCB* storage, int streams, int slots, const QuEndpoint& peer,
                             const QuEndpoint& local, QWS_SBUF_POOL* pool);
int quEsctpOpen(QWS_ESCTP_TCB* a);
int quEsctpShutdown(QWS_ESCTP_TCB* a);
void quEsctpAbort(QWS_ESCTP_TCB* a);
void quEsctpDestroy(QWS_ESCTP_TCB* a);
int quEsctpAddStream(QWS_ESCTP_TCB* a, int stream, uint32_t flags);
void quEsctpSend(QWS_SBUF* message, QWS_ESCTP_TCB* a);
void quEsctpFlush(QWS_ESCTP_TCB* a);
void quEsctpReceive(QWS_SBUF* packet);
// The owner gives back the window credit of a delivered message and releases it.
void quEsctpRelease(QWS_ESCTP_TCB* a, QWS_SBUF* message);
void quEsctpGetStat(int which, uint32_t out[ESCTP_STAT_WORDS]);
// Early loss recovery of every association: resends the oldest unacknowledged packet
// when no acknowledgement came within the measured round trip (the retransmission
// timer, which counts the tries, runs unchanged). Called from the library's receive
// pass after the timers.
void quEsctpPoll();
