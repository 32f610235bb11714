// Inside the sessions: the context record, the channel list, the command table and the
// session connection, shared by the connection layer and the session files.
#pragma once
#include <cstdint>

#include "gamenet/esctp.h"
#include "gamenet/qu_cipher.h"
#include "gamenet/qu_session.h"
#include "gamenet/qu_sif.h"
#include "gamenet/qu_timer.h"
#include "gamenet/sbuf.h"

// Records the library's error code and answers -1, the API's failure value.
int qu_fail(int code);
inline int32_t qu_pad4(int32_t n) { return (n + 3) & ~3; }

constexpr int QU_SYS_CHANNELS = 8;
constexpr int QU_MAX_CHANNELS = QU_SYS_CHANNELS + 114;
constexpr int QU_CMD_ENTRIES = 8;

struct QWS_CHANNEL {
    uint8_t number;
    void* user;
    QuCallback func;
    QWS_SBUF_QUEUE queue;
};

struct QWS_CMD {
    uint32_t sender;
    uint8_t status;
    int32_t kind;
    uint16_t id;
    uint8_t channel;
    uint8_t flags;
    uint32_t word;  // first reply word (the room's game-server id)
    uint32_t lobby;
    int32_t state;  // 0 free, 1 sent, 2 held, 3 available, 4 partly read, 5 finished
    int32_t min_read;
    int32_t remaining;
    int32_t read_pos;
    QWS_SBUF* reply;  // attached reply data (application command)
};

// Session connection and its transport connection.
struct QWS_CONN {
    int32_t state;  // 2 matching request sent, 3 join sent, 4 open, 5 closing, 0 closed
    uint32_t player_word;
    QuEndpoint remote;
    uint16_t local_port;
    uint16_t transport;  // 1 ESCTP, 0 TCP
    uint16_t kind;       // 1 distributor join, 2 matching
    uint8_t request_type;
    QWS_SBUF_QUEUE first;
    QWS_CONTEXT* session;
    QWS_SBUF_POOL* pool;
    int32_t tstate;  // transport: 0 down, 2 up
    QWS_SBUF_QUEUE sendq;
    QWS_TIMER timer_a;  // receive idle
    QWS_TIMER timer_b;  // send idle
    int32_t a_ms;
    int32_t b_ms;
    int32_t ka_limit;
    int32_t ka_count;
    bool timers_made;
    bool queues_made;
    QWS_CIPHER_CONN cipher;
    QWS_ESCTP_TCB* tcb;
    QWS_SIF_SOCKET* tcp;
    QWS_ESCTP_TCB tcb_storage;
    QWS_SIF_SOCKET tcp_storage;
};

struct QWS_CONTEXT {
    QWS_CONTEXT* next;
    QWS_CONTEXT* prev;
    uint8_t in_use;
    uint8_t state;
    int16_t transport;
    int32_t rejoin;
    uint32_t own_id;
    uint32_t peer_id;
    uint32_t lobby_id;
    uint32_t room_id;
    uint32_t attribute;
    int32_t kind;  // 1 distributor, 2 matching
    uint16_t local_port;  // host order, 0 when none is held
    QWS_CHANNEL channels[QU_MAX_CHANNELS];
    int32_t channel_count;
    bool has_cmd_table;
    QWS_CMD cmds[QU_CMD_ENTRIES];
    int32_t pending[QU_CMD_ENTRIES];  // entry indices in issue order
    int32_t pending_count;
    uint16_t next_cmd_id;
    QWS_CONN conn;
    QWS_SBUF_POOL* pool;  // session pool (null: the library pool)
    QWS_TIMER timer;
    bool timer_made;
    QWS_SBUF_QUEUE control;
    // A disconnect posted by the library itself: read after every queued event.
    bool local_disc;
    int32_t local_disc_reason;
    // The session's connection settings, kept for a retry on another local port.
    QWS_SESSION_INFO info;
};

// ---- received messages: the parsed header is kept on the first buffer ----
inline uint8_t& qmsg_type(QWS_SBUF* m) { return m->chunk_flags; }
inline uint32_t& qmsg_len(QWS_SBUF* m) { return m->send_time; }  // bytes still to read
inline uint32_t& qmsg_sender(QWS_SBUF* m) { return m->tsn; }
inline uint32_t& qmsg_to(QWS_SBUF* m) { return m->last_tsn; }
// Copies n bytes from offset `off` of a message's data; false when it is shorter.
bool qmsg_read(const QWS_SBUF* m, int32_t off, void* dst, int32_t n);
// Cuts n bytes from the front of a message's data.
void qmsg_skip(QWS_SBUF* m, int32_t n);
// A message built from bytes in the given pool (null: the library pool); null with -398.
QWS_SBUF* qmsg_build(QWS_SBUF_POOL* pool, const uint8_t* bytes, int32_t len);
// Gives a received message back: window credit to the connection, buffers to the pool.
void qmsg_give_back(QWS_CONTEXT* ctx, QWS_SBUF* m);
// Header of a session message (12 bytes) in front of a body of `body` bytes.
void qmsg_header(uint8_t* p, uint8_t type, int32_t body, uint32_t sender, uint32_t to);

// ---- connection layer ----
int qconn_init();
void qconn_exit();
struct QConnParams {
    QWS_SBUF* first = nullptr;
    uint32_t player_word = 0;
    uint16_t local_port = 0;
    QuEndpoint remote;
    uint16_t transport = 0;
    uint16_t kind = 0;
};
// 0, or the reason: -885 / -892 (local port), -498 otherwise.
int qconn_create(QWS_CONTEXT* ctx, const QConnParams& p);
// Queues a session message (without frame header) on the channel; flush optional.
int qconn_send(QWS_CONN* c, const uint8_t* msg, int32_t len, int channel, bool flush);
void qconn_flush(QWS_CONN* c);
void qconn_close_graceful(QWS_CONN* c);
void qconn_shutdown(QWS_CONN* c);
void qconn_release(QWS_CONN* c);  // shutdown, and the connection's queues go
void qconn_credit(QWS_CONN* c, QWS_SBUF* m);
void qconn_receive_pass();
void qconn_send_pass();
void qconn_deliver_pass();

// ---- sessions ----
// Network-order words of the session info (address; port in the low 16 bits) to numbers.
uint32_t qs_net32(uint32_t v);
uint16_t qs_net16(uint32_t v);
QWS_CONTEXT* qs_open_context(const QWS_SESSION_INFO* info, int kind, int pool_kind);
int qs_check_handle(const QWS_CONTEXT* h);  // 0 or the error code
QWS_CHANNEL* qs_channel(QWS_CONTEXT* ctx, int number);
int qs_build_channels(QWS_CONTEXT* ctx);
void qs_empty_queues(QWS_CONTEXT* ctx);
void qs_empty_commands(QWS_CONTEXT* ctx);
QWS_CMD* qs_take_command(QWS_CONTEXT* ctx, int kind, int min_read);
void qs_free_command(QWS_CONTEXT* ctx, QWS_CMD* cmd);
QWS_CMD* qs_find_command(QWS_CONTEXT* ctx, uint16_t id);
void qs_post_disconnect(QWS_CONTEXT* ctx, int32_t reason);
void qs_release(QWS_CONTEXT* ctx);  // queues, pool, context free
void qs_queue_game_data(QWS_CONTEXT* ctx, int channel, QWS_SBUF* m);
void qs_queue_event(QWS_CONTEXT* ctx, QWS_SBUF* m);
void qs_on_reply(QWS_CONTEXT* ctx, int channel, QWS_SBUF* m);
uint32_t qs_matching_opened();

// Per-kind handlers the connection layer calls.
void qmc_on_message(QWS_CONTEXT* ctx, int channel, QWS_SBUF* m);
void qmc_on_up(QWS_CONTEXT* ctx);
void qmc_on_closed(QWS_CONTEXT* ctx);
void qds_on_message(QWS_CONTEXT* ctx, int channel, QWS_SBUF* m);
void qds_on_up(QWS_CONTEXT* ctx);
void qds_on_closed(QWS_CONTEXT* ctx);
// Connection lost, with the connection reason; shared by both kinds.
void qs_on_lost(QWS_CONTEXT* ctx, int32_t conn_reason);
// Local-port retry of the distributor session; 0 when a new connection started.
int qds_retry_port(QWS_CONTEXT* ctx);

// Port pool (its storage lives with the library).
void qport_init();
int qport_take();
void qport_return(int port);
// Key store.
void qkey_init();
void qkey_exit();
