// Distributor session: join the distributor the matching result names, create or
// join a room, carry the battle's game data, leave. Also the local port pool its
// connections are made from and the key store of connection keys.
#include <cstring>
#include <vector>

#include "base/bytes.h"
#include "gamenet/qu_session_internal.h"

using bytes::put_u16be;
using bytes::put_u32be;


namespace {

// ---- local port pool ----
constexpr int kFirstPort = 30000;
constexpr int kPorts = 16;
// A set flag means the port is lent out. The cursor moves past each port it looks at, so a port
// just returned is not handed out again until the others have had their turn.
struct PortPool {
    bool used[kPorts] = {};
    int next = 0;
};
PortPool g_ports;

// ---- key store ----
struct KeyRec {
    bool live;
    // Set by the first successful lookup. From then on the record no longer expires and stays
    // until it is removed, replaced or the store is reset.
    bool used;
    uint32_t id;
    uint8_t key[QU_KEY_RECORD_BYTES];
    uint32_t stamp;
    uint32_t life;
};
constexpr int kKeys = 16;
KeyRec g_keys[kKeys];

// Runs at the start of every add and lookup, so no timer is needed. The age is taken as a tick
// difference, and a key whose age equals its lifetime already counts as expired.
void expire_keys() {
    uint32_t now = quClockTicks();
    for (auto& k : g_keys) {
        if (k.live && !k.used && quTickDiff(now, k.stamp) >= int32_t(k.life)) k.live = false;
    }
}

// Starts the connection, moving on to the next free local port while the current one
// is taken. 0, or the session error.
int start_connection(QWS_CONTEXT* ctx, QWS_SBUF* first) {
    // On entry ctx->local_port is a port taken from the pool. On failure the first message has
    // been freed, and local_port holds either the port still owned, which the caller must return,
    // or 0 when none is left.
    for (int tries = 0; tries <= kPorts; ++tries) {
        QConnParams p;
        p.first = first;
        p.player_word = ctx->info.player_word;
        p.local_port = ctx->local_port;
        p.remote = QuEndpoint{qs_net32(ctx->info.server_addr), qs_net16(ctx->info.server_port)};
        p.transport = uint16_t(ctx->transport);
        p.kind = 1;
        int r = qconn_create(ctx, p);
        if (r == 0) return 0;
        // The message was queued on the connection by the failed attempt. It is taken back so that
        // the next attempt can send it, or so that it can be freed here.
        first = sbufQueuePop(&ctx->conn.first);
        if (r != QU_SIF_ADDR_IN_USE) {
            sbufFree(first);
            return QU_ERR_CONNECT;
        }
        // Returning before taking is harmless because the cursor has moved on. With 30003 refused
        // and the cursor at index 4, the next take gives 30004 if that is free, and 30003 comes up
        // again only after a full turn.
        qport_return(ctx->local_port);
        int port = qport_take();
        ctx->local_port = uint16_t(port > 0 ? port : 0);
        if (port < 0) break;
    }
    if (first != nullptr) sbufFree(first);
    return QU_ERR_PORTS;
}

}  // namespace

void qport_init() { g_ports = PortPool{}; }

// Looks at each port once, starting at the cursor, and returns -1 when all are lent out. With the
// cursor at 15 and that port free it returns 30015 and the cursor wraps to 0.
int qport_take() {
    for (int i = 0; i < kPorts; ++i) {
        int idx = g_ports.next;
        g_ports.next = (g_ports.next + 1) % kPorts;
        if (!g_ports.used[idx]) {
            g_ports.used[idx] = true;
            return kFirstPort + idx;
        }
    }
    return -1;
}

// Numbers outside 30000 to 30015 are ignored, so a local_port of 0, meaning none held, cannot
// touch the table.
void qport_return(int port) {
    if (port >= kFirstPort && port < kFirstPort + kPorts) g_ports.used[port - kFirstPort] = false;
}

int quPortTake() { return qport_take(); }
void quPortReturn(int port) { qport_return(port); }
// Changes only the flags; the cursor stays where it is, so a later take continues from there.
void quPortMarkAll(bool used) {
    for (bool& u : g_ports.used) u = used;
}

void qkey_init() { std::memset(g_keys, 0, sizeof g_keys); }
void qkey_exit() { std::memset(g_keys, 0, sizeof g_keys); }

// Returns 0, or -1 for a null record or a full table. A null record is turned down before anything
// is removed, so an existing key with that id survives the call.
int quKeyAdd(uint32_t id, const uint8_t record[QU_KEY_RECORD_BYTES], uint32_t lifetime_ms) {
    if (record == nullptr) return -1;
    expire_keys();
    // Keeps at most one live record per id, which lookup and remove rely on because they stop at
    // the first match. It also frees a slot, so replacing a key works even when all 16 are in use.
    quKeyRemove(id);
    for (auto& k : g_keys) {
        if (k.live) continue;
        k.live = true;
        k.used = false;
        k.id = id;
        std::memcpy(k.key, record, QU_KEY_RECORD_BYTES);
        k.stamp = quClockTicks();
        k.life = quMsToTicks(lifetime_ms);
        return 0;
    }
    return -1;
}

// The output may be null. The call then only tests for the key, but it still marks it used and so
// ends its expiry.
int quKeyLookup(uint32_t id, uint8_t out[QU_KEY_RECORD_BYTES]) {
    expire_keys();
    for (auto& k : g_keys) {
        if (!k.live || k.id != id) continue;
        if (out != nullptr) std::memcpy(out, k.key, QU_KEY_RECORD_BYTES);
        k.used = true;
        return 0;
    }
    return -1;
}

int quKeyRemove(uint32_t id) {
    for (auto& k : g_keys) {
        if (k.live && k.id == id) {
            // Keys are secrets: nothing of them stays in memory once removed.
            std::memset(&k, 0, sizeof k);
            return 0;
        }
    }
    return -1;
}

// ---- distributor ----

int quJoinToDistributor(const QWS_SESSION_INFO* info, QWS_CONTEXT** out, uint16_t* cmd_id) {
    // All checks come before the context is opened, so a refused call has nothing to undo. Later
    // failures give back the port and the context, and the two outputs are written only on
    // success.
    if (!quIsInit()) return qu_fail(QU_ERR_NOT_INIT);
    if (info == nullptr || info->work == nullptr) return qu_fail(QU_ERR_NULL);
    // A user id has 1 as its top hex digit and a nonzero low half; a distributor id has 3 as its
    // top digit. So 0x10000001 passes as a user id, while 0x10010000 fails because its low 16 bits
    // are zero.
    if ((info->user_id & 0xFFFF) == 0 || info->user_id < 0x10000000u || info->user_id > 0x1FFFFFFFu ||
        info->distributor_id < 0x30000000u || info->distributor_id > 0x3FFFFFFFu)
        return qu_fail(QU_ERR_ID_KIND);
    if (info->buffer_count == 0 || info->heap_size == 0 || info->work_size == 0 || info->player_word == 0 ||
        info->server_addr == 0)
        return qu_fail(QU_ERR_RANGE);
    if (out == nullptr || cmd_id == nullptr) return qu_fail(QU_ERR_NULL);
    QWS_CONTEXT* cur = quContextCurrent();
    if (cur != nullptr && cur->own_id == info->user_id) return qu_fail(QU_ERR_ID_KIND);
    // The work area has to hold what quSessionWorkBytes computes from the callback count, heap
    // size and buffer count. The comparison is made in 64 bits so that a large work_size does not
    // turn negative.
    if (int64_t(info->work_size) <
        quSessionWorkBytes(quUsrCallbackCount(), int32_t(info->heap_size), int32_t(info->buffer_count)))
        return qu_fail(QU_ERR_RANGE);
    QWS_CONTEXT* ctx = qs_open_context(info, 1, 2);
    if (ctx == nullptr) return -1;
    ctx->attribute = info->attribute;
    ctx->own_id = info->user_id;
    ctx->peer_id = info->distributor_id;
    ctx->transport = int16_t(info->transport);
    int port = qport_take();
    if (port < 0) {
        qs_release(ctx);
        return qu_fail(QU_ERR_PORTS);
    }
    ctx->local_port = uint16_t(port);
    ctx->has_cmd_table = true;
    QWS_CMD* cmd = qs_take_command(ctx, QU_KIND_JOIN, 8);
    uint8_t msg[24] = {};
    qmsg_header(msg, 3, 12, ctx->own_id, ctx->peer_id);
    put_u16be(msg + 12, cmd->id);
    // The player word goes in the cabinet's own (little-endian) byte order.
    msg[16] = uint8_t(info->player_word);
    msg[17] = uint8_t(info->player_word >> 8);
    msg[18] = uint8_t(info->player_word >> 16);
    msg[19] = uint8_t(info->player_word >> 24);
    put_u32be(msg + 20, info->attribute);
    QWS_SBUF* first = qmsg_build(ctx->transport == 1 ? ctx->pool : nullptr, msg, 24);
    if (first == nullptr) {
        qport_return(ctx->local_port);
        qs_release(ctx);
        return qu_fail(QU_ERR_NO_BUFFER);
    }
    first->stream = 0;
    int r = start_connection(ctx, first);
    if (r != 0) {
        // The port may differ from the one taken above, since start_connection can have moved on.
        // It is 0 if the pool ran out, and then there is nothing to return.
        if (ctx->local_port != 0) qport_return(ctx->local_port);
        qs_release(ctx);
        return qu_fail(r);
    }
    ctx->rejoin = 0;
    ctx->state = QU_ST_DS_CONNECTING;
    // Limits the wait for the join. If it runs out, qs_session_timer shuts the connection, returns
    // the port and reports a join timeout.
    quTmrMngStart(&ctx->timer, int32_t(quMsToTicks(uint32_t(quGetJoinDistTimeoutMs()))));
    *out = ctx;
    *cmd_id = cmd->id;
    return 0;
}

// Called from qs_on_lost after it has put the first message back on the connection. Returns 0 when
// a new attempt is running. At most 16 retries are made before qds_on_up resets the count; the
// 17th call gives up at once and leaves the port to the caller.
int qds_retry_port(QWS_CONTEXT* ctx) {
    if (++ctx->rejoin > kPorts) return -1;
    QWS_SBUF* first = sbufQueuePop(&ctx->conn.first);
    if (first == nullptr) return -1;
    // The port goes back first, so that with all the others lent out the take can still succeed,
    // by getting this same port again.
    qport_return(ctx->local_port);
    int port = qport_take();
    if (port < 0) {
        sbufFree(first);
        // The old port is already back in the pool. Clearing the field keeps the caller from
        // returning it a second time, when it may belong to another session.
        ctx->local_port = 0;
        return -1;
    }
    ctx->local_port = uint16_t(port);
    return start_connection(ctx, first) == 0 ? 0 : -1;
}

int quLeaveFromDistributor(QWS_CONTEXT* h, uint16_t* cmd_id) {
    if (cmd_id == nullptr) return qu_fail(QU_ERR_NULL);
    int e = qs_check_handle(h);
    if (e != 0) return qu_fail(e);
    if (h->state != 7 && h->state != 14 && h->state != 17) return qu_fail(QU_ERR_STATE);
    QWS_CMD* c = qs_take_command(h, QU_KIND_LEAVE, 8);
    if (c == nullptr) return -1;
    uint8_t msg[16] = {};
    qmsg_header(msg, 4, 4, h->own_id, h->peer_id);
    put_u16be(msg + 12, c->id);
    // The byte is 0 once quMcMatching has opened a session in this process, and 1 if it never has.
    msg[14] = uint8_t(qs_matching_opened() != 0 ? 0 : 1);
    if (qconn_send(&h->conn, msg, 16, 0, true) != 0) {
        // The command slot was taken before the send, because the message carries its id, so a
        // failed send has to give it back. The state is still unchanged here and the caller can
        // try again.
        qs_free_command(h, c);
        return qu_fail(QU_ERR_NO_BUFFER);
    }
    h->state = QU_ST_DS_LEAVING;
    *cmd_id = c->id;
    return 0;
}

int quCreateJoinRoom(QWS_CONTEXT* h, const QWS_ROOM_REC* room, const QWS_ROOM_OPT* opt, uint16_t* cmd_id) {
    // Checks the arguments, lays out one message of a 12-byte header, 28 fixed bytes and four
    // variable fields, and sends it. The reply is matched to the command id at the start of the
    // body.
    if (!quIsInit()) return qu_fail(QU_ERR_NOT_INIT);
    if (h == nullptr) return qu_fail(QU_ERR_NULL);
    if (!quContextValid(h)) return qu_fail(QU_ERR_HANDLE);
    if (cmd_id == nullptr || room == nullptr || opt == nullptr) return qu_fail(QU_ERR_NULL);
    if (opt->value[1] <= 0) return qu_fail(QU_ERR_RANGE);
    // Both counts travel in a single byte each, hence the limit of 255. A null pointer is accepted
    // only with a count of zero.
    if (room->count_a < 0 || room->count_a > 255 || room->count_b < 0 || room->count_b > 255 ||
        (room->count_a > 0 && room->a == nullptr) || (room->count_b > 0 && room->b == nullptr))
        return qu_fail(QU_ERR_RANGE);
    int kind = 255;
    int32_t text_len = 0;
    // Bit 29 of the room key says that the room kind and text count. Without it both are ignored,
    // kind goes out as 255 and the text length as 0.
    if ((room->room_key & (1u << 29)) != 0) {
        if (opt->room_kind < 0 || opt->room_kind > 31 || opt->text_len < 0 || opt->text_len > 255)
            return qu_fail(QU_ERR_RANGE);
        kind = opt->room_kind;
        text_len = opt->text != nullptr ? opt->text_len : 0;
    }
    if ((room->room_key & (1u << 27)) != 0 && (opt->value[3] == 0 || opt->value[4] == 0 || opt->value[5] == 0))
        return qu_fail(QU_ERR_RANGE);
    if (h->state != QU_ST_DS_JOINED) return qu_fail(QU_ERR_STATE);
    if ((h->peer_id >> 28) != 3) return qu_fail(QU_ERR_ID_KIND);
    // Looking at 17 characters is enough to tell a name of 16 from a longer one, without reading
    // further into a string that may lack its end.
    int32_t name_len = opt->name != nullptr ? int32_t(strnlen(opt->name, 17)) : 0;
    if (name_len > 16) return qu_fail(QU_ERR_OPTION);
    QWS_CMD* c = qs_take_command(h, QU_KIND_ROOM, 20);
    if (c == nullptr) return -1;
    // Has to add up the same fields that the put calls below write, or they would run past the
    // buffer. With count_a 4, a name of 8 and nothing else, the body is 28 + 4 + 8 = 40 bytes.
    int32_t body = 28 + qu_pad4(room->count_a) + qu_pad4(room->count_b) + qu_pad4(text_len) + qu_pad4(name_len);
    std::vector<uint8_t> msg(size_t(12 + body), 0);
    qmsg_header(msg.data(), 17, body, h->own_id, h->peer_id);
    uint8_t* b = msg.data() + 12;
    put_u16be(b, c->id);
    b[2] = uint8_t(room->count_a);
    b[3] = uint8_t(room->count_b);
    put_u16be(b + 4, uint16_t(opt->value[2]));
    b[6] = uint8_t(name_len);
    put_u16be(b + 8, uint16_t(opt->value[0]));
    put_u16be(b + 10, uint16_t(opt->value[1]));
    put_u16be(b + 12, uint16_t(opt->value[3]));
    put_u16be(b + 14, uint16_t(opt->value[4]));
    put_u16be(b + 16, uint16_t(opt->value[5]));
    b[18] = uint8_t(kind);
    b[19] = uint8_t(text_len);
    put_u32be(b + 20, room->lobby_key);
    put_u32be(b + 24, room->room_key);
    int32_t off = 28;
    // Copies one field and moves on by its padded size. The gap stays zero because the whole
    // message was zeroed, and an empty field takes no room.
    auto put = [&](const void* src, int32_t n) {
        if (n > 0) std::memcpy(b + off, src, size_t(n));
        off += qu_pad4(n);
    };
    put(room->a, room->count_a);
    put(room->b, room->count_b);
    put(opt->text, text_len);
    put(opt->name, name_len);
    if (qconn_send(&h->conn, msg.data(), int32_t(msg.size()), 0, true) != 0) {
        qs_free_command(h, c);
        return qu_fail(QU_ERR_NO_BUFFER);
    }
    *cmd_id = c->id;
    return 0;
}

// ---- arrivals ----

void qds_on_message(QWS_CONTEXT* ctx, int channel, QWS_SBUF* m) {
    // Sorts by message type, and each path either passes the message on or gives it back, so it
    // must not be touched after the call that takes it.
    uint8_t t = qmsg_type(m);
    if (t == 0 || t == 128) {
        // Game data is taken only when it is addressed to us, our room or our lobby.
        uint32_t to = qmsg_to(m);
        // Room and lobby ids are 0 while there is none, so they are tested first; otherwise a
        // message addressed to 0 would be taken as ours.
        bool ours = to == ctx->own_id || (ctx->room_id != 0 && to == ctx->room_id) ||
                    (ctx->lobby_id != 0 && to == ctx->lobby_id);
        if (!ours) {
            qmsg_give_back(ctx, m);
            return;
        }
        qs_queue_game_data(ctx, channel, m);
        return;
    }
    if ((t >= 192 && t <= 195) || (t >= 197 && t <= 199) || t == 207) {
        qs_queue_event(ctx, m);
        return;
    }
    if ((t >= 131 && t <= 140) || t == 144 || t == 145 || t == 159) {
        qs_on_reply(ctx, channel, m);
        return;
    }
    quErrSet(QU_ERR_MESSAGE);
    qmsg_give_back(ctx, m);
}

// A connection that came up earns a fresh set of port retries for a later loss.
void qds_on_up(QWS_CONTEXT* ctx) { ctx->rejoin = 0; }

// Settles the command that the close answers: a join when the session was refused, a leave when it
// was leaving or had left. Pending commands of that kind move from state 2 to 3.
void qds_on_closed(QWS_CONTEXT* ctx) {
    int kind = 0;
    if (ctx->state == QU_ST_DS_REFUSED) kind = QU_KIND_JOIN;
    if (ctx->state == QU_ST_DS_LEFT || ctx->state == QU_ST_DS_LEAVING) kind = QU_KIND_LEAVE;
    // The tests above need the old state, so it is cleared only after them.
    ctx->state = 0;
    if (ctx->local_port != 0) qport_return(ctx->local_port);
    ctx->local_port = 0;
    quKeyRemove(ctx->own_id);
    for (int i = 0; i < ctx->pending_count; ++i) {
        QWS_CMD& c = ctx->cmds[ctx->pending[i]];
        if (c.kind == kind && c.state == 2) c.state = 3;
    }
}
