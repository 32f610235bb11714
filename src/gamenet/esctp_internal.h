// Shared between the association and its data path.
#pragma once
#include <cstdint>

#include "gamenet/esctp.h"

namespace esctp {

enum : uint8_t {
    CT_DATA = 0, CT_INIT = 1, CT_INIT_ACK = 2, CT_SACK = 3, CT_ABORT = 6, CT_SHUTDOWN = 7, CT_SHUTDOWN_ACK = 8,
    CT_ERROR = 9, CT_COOKIE_ECHO = 10, CT_COOKIE_ACK = 11, CT_SHUTDOWN_COMPLETE = 14, CT_UNREL = 191,
};
enum : uint8_t { F_E = 0x01, F_B = 0x02, F_U = 0x04 };
enum : int { TK_INIT = 0, TK_COOKIE = 1, TK_SHUTDOWN = 2, TK_SHUTDOWN_ACK = 3, TK_RTX = 4 };

struct Work {
    bool init = false;
    uint32_t a_rwnd = 0;
    int hs_tries = 8;
    int sd_tries = 10;
    int rtx_tries = 5;
    uint32_t rto_max_ms = 60000;
    uint32_t rto_min_ms = 1000;
    uint32_t rto_init_ms = 1000;  // the first handshake retry after 1 s (see docs/decisions/gamenet.md)
    uint32_t cookie_life_ms = 60000;
    uint32_t sack_delay_ms = 200;
    uint32_t idle_limit_ms = 25000;
    bool offer_checksum = true;
    EsctpUp up = nullptr;
    EsctpData data = nullptr;
    EsctpLost lost = nullptr;
    EsctpClosed closed = nullptr;
    QWS_ESCTP_TCB* registry = nullptr;
    uint32_t cur[ESCTP_STAT_WORDS] = {};
    uint32_t total[ESCTP_STAT_WORDS] = {};
};
extern Work g_work;

inline bool sle(uint32_t a, uint32_t b) { return int32_t(a - b) <= 0; }  // a <= b, serial
inline bool slt(uint32_t a, uint32_t b) { return int32_t(a - b) < 0; }

void stat_inc(int word, uint32_t by = 1);
void stat_set(int word, uint32_t v);
uint32_t backoff(const QWS_ESCTP_TCB* a, int n);
void arm_timer(QWS_ESCTP_TCB* a, int kind, uint32_t ticks);
// Sends a packet image (tag first) through the association's socket, adding the
// integrity trailer when agreed; `room` bytes past len must be writable.
void send_image(QWS_ESCTP_TCB* a, uint8_t* data, int32_t len);
void send_buffer(QWS_ESCTP_TCB* a, QWS_SBUF* pkt);
void fail_assoc(QWS_ESCTP_TCB* a, int code);
void update_rto(QWS_ESCTP_TCB* a, uint32_t r);
void send_shutdown(QWS_ESCTP_TCB* a);
void send_shutdown_ack(QWS_ESCTP_TCB* a, const uint8_t* cause, int cause_len);
void progress(QWS_ESCTP_TCB* a);
void fold_stats();

// Data path
int write_sack(QWS_ESCTP_TCB* a, uint8_t* out);  // bytes written
int sack_bytes(const QWS_ESCTP_TCB* a);
void send_sack(QWS_ESCTP_TCB* a);
void sack_timer_cb(void* user);
// After the chunks of one received packet: decides when its DATA is acknowledged.
void ack_policy(QWS_ESCTP_TCB* a);
// The SACKs owed at the end of a receive pass (one per association however many
// packets the pass read).
void send_owed_sack(QWS_ESCTP_TCB* a);
int recv_data(QWS_ESCTP_TCB* a, const uint8_t* chunk, int len, QWS_SBUF* inplace);
int recv_unrel(QWS_ESCTP_TCB* a, const uint8_t* chunk, int len, QWS_SBUF* inplace);
int recv_sack(QWS_ESCTP_TCB* a, const uint8_t* chunk, int len);
void rtx_expired(QWS_ESCTP_TCB* a);
void probe_expired(QWS_ESCTP_TCB* a);
// The measured round trip and its variation (ticks), unclamped: what early loss
// recovery waits for. At least 1 ms, so that scheduling noise on a fast path does
// not make every packet a resend.
int32_t round_trip(const QWS_ESCTP_TCB* a);
void data_reset(QWS_ESCTP_TCB* a);    // gap manager, held data
void data_destroy(QWS_ESCTP_TCB* a);  // stream table and held data
void gap_reset(QWS_GAPMAN* g, uint32_t cum);

}  // namespace esctp
