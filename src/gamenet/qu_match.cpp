// Matching session: one request to the matching server over TCP, the response that
// assigns this cabinet its user id, the matching result naming the distributor, and
// the leave. Also what both session kinds share: opening a context, the session
// timer and the end of a session whose connection was lost.
#include <cstring>
#include <vector>

#include "base/bytes.h"
#include "gamenet/qu_session_internal.h"

using bytes::get_u16be;
using bytes::get_u32be;

namespace {

// Set by quMcMatching and not cleared again, so it holds for the rest of the process.
bool g_matching_opened = false;

// The caller's records are in the machine's own byte order, while the messages are big-endian.
// Copying the bytes also works where the record is not aligned.
void put_host32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
void put_host16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }

// An id of 0 means not known yet and matches nothing. Until the matching response has set peer_id,
// a message whose sender is 0 is therefore not mistaken for one from the server.
bool from_peer_or_to_us(QWS_CONTEXT* ctx, QWS_SBUF* m) {
    return (ctx->peer_id != 0 && qmsg_sender(m) == ctx->peer_id) || (ctx->own_id != 0 && qmsg_to(m) == ctx->own_id);
}

}  // namespace

uint32_t qs_matching_opened() { return g_matching_opened ? 1 : 0; }

// Takes the bytes as they lie in memory and reads them as big-endian. Bytes 12 34 56 78 (hex) give
// 0x12345678 on any machine.
uint32_t qs_net32(uint32_t v) {
    uint8_t b[4];
    std::memcpy(b, &v, 4);
    return get_u32be(b);
}

// Uses the first two bytes in memory, not the low half of the number. Bytes 1F 90 00 00 (hex) give
// 8080.
uint16_t qs_net16(uint32_t v) {
    uint8_t b[4];
    std::memcpy(b, &v, 4);
    return get_u16be(b);
}

// Ends a session that did not get its answer in time, for both kinds. The context is checked first
// because the pointer was stored when the timer was made.
void qs_session_timer(void* user) {
    auto* ctx = static_cast<QWS_CONTEXT*>(user);
    if (!quContextValid(ctx)) return;
    quTmrMngStop(&ctx->timer);
    qconn_shutdown(&ctx->conn);
    ctx->state = 0;
    int32_t reason = QU_ERR_MATCH_TIMEOUT;
    // Only distributor sessions, kind 1, hold commands and a port from the local pool, so only
    // they have these to give up.
    if (ctx->kind == 1) {
        reason = QU_ERR_JOIN_TIMEOUT;
        qs_empty_commands(ctx);
        if (ctx->local_port != 0) qport_return(ctx->local_port);
        ctx->local_port = 0;
    }
    quErrSet(reason);
    qs_post_disconnect(ctx, reason);
}

// Shared by both session kinds: 1 for the distributor, 2 for matching. Returns a context with its
// pool, channels and timer made but no connection yet, or null after undoing whatever had been
// built.
QWS_CONTEXT* qs_open_context(const QWS_SESSION_INFO* info, int kind, int pool_kind) {
    QWS_CONTEXT* ctx = quContextAcquire();
    if (ctx == nullptr) return nullptr;
    // The context is already linked to its neighbours. Its links are saved across the memset,
    // which would otherwise cut the list at this point.
    QWS_CONTEXT* next = ctx->next;
    QWS_CONTEXT* prev = ctx->prev;
    std::memset(static_cast<void*>(ctx), 0, sizeof *ctx);
    ctx->next = next;
    ctx->prev = prev;
    ctx->in_use = 1;
    ctx->kind = kind;
    ctx->next_cmd_id = 1;
    ctx->info = *info;
    sbufQueueCreate(&ctx->control, 0);
    ctx->pool = sbufPoolCreate(info->work, int32_t(info->buffer_count), int32_t(info->heap_size), pool_kind);
    if (ctx->pool == nullptr) {
        sbufQueueDestroy(&ctx->control, 0);
        quContextRelease(ctx);
        quErrSet(QU_ERR_RANGE);
        return nullptr;
    }
    int r = qs_build_channels(ctx);
    if (r != 0) {
        sbufQueueDestroy(&ctx->control, 0);
        sbufPoolRelease(ctx->pool);
        ctx->pool = nullptr;
        quContextRelease(ctx);
        quErrSet(r);
        return nullptr;
    }
    quTmrMngCreate(&ctx->timer, qs_session_timer, ctx);
    ctx->timer_made = true;
    return ctx;
}

// Ends a session whose connection failed, except that a distributor session whose local port was
// taken, -688, first tries another port. The raw reason goes to quErrSet, while the disconnect
// carries the session reason it maps to.
void qs_on_lost(QWS_CONTEXT* ctx, int32_t reason) {
    if (!quContextValid(ctx)) return;
    quTmrMngStop(&ctx->timer);
    // The unsent first message has to be saved before the shutdown, because a retry on another
    // port sends it again.
    QWS_SBUF* first = reason == -688 ? sbufQueuePop(&ctx->conn.first) : nullptr;
    qconn_shutdown(&ctx->conn);
    ctx->state = 0;
    int32_t session_reason = reason;
    switch (reason) {
        case -693: case -685: session_reason = -195; break;
        case -692: case -687: case -686: session_reason = -198; break;
        case -688:
            if (ctx->kind == 1 && first != nullptr) {
                // qds_retry_port takes the message from this queue itself, so it is put back
                // before the call.
                sbufQueueAppend(&ctx->conn.first, first);
                if (qds_retry_port(ctx) == 0) {
                    ctx->state = QU_ST_DS_CONNECTING;
                    // The timer was stopped above, so each retry gets the full join time again.
                    // Returning here leaves the commands alone, and the join id the caller holds
                    // stays good.
                    quTmrMngStart(&ctx->timer, int32_t(quMsToTicks(uint32_t(quGetJoinDistTimeoutMs()))));
                    return;
                }
            } else if (first != nullptr) {
                sbufFree(first);
            }
            session_reason = -196;
            break;
        default:
            // The remaining connection errors share one session reason: -690 becomes -197. A
            // reason outside -694 to -684 is passed on as it is.
            if (reason >= -694 && reason <= -684) session_reason = -197;
            break;
    }
    if (ctx->kind == 1 && ctx->local_port != 0) {
        qport_return(ctx->local_port);
        ctx->local_port = 0;
    }
    // The key is kept when the reason is -196, where the session ended for want of a usable local
    // port; any other loss removes it.
    if (session_reason != -196) quKeyRemove(ctx->own_id);
    qs_empty_commands(ctx);
    quErrSet(reason);
    qs_post_disconnect(ctx, session_reason);
}

// ---- matching ----

int quMcMatching(const QWS_SESSION_INFO* info, const void* data, int32_t len, QWS_CONTEXT** out) {
    // Null data means no data, whatever length came with it, so this has to precede the range
    // check.
    if (data == nullptr) len = 0;
    if (len < 0 || len > 48) return qu_fail(QU_ERR_RANGE);
    if (!quIsInit()) return qu_fail(QU_ERR_NOT_INIT);
    if (info == nullptr || out == nullptr) return qu_fail(QU_ERR_NULL);
    if (info->work == nullptr || info->heap_size == 0 || info->buffer_count == 0 || info->work_size == 0 ||
        info->player_word == 0 || info->server_addr == 0)
        return qu_fail(QU_ERR_RANGE);
    if (int64_t(info->work_size) <
        quSessionWorkBytes(quUsrCallbackCount(), int32_t(info->heap_size), int32_t(info->buffer_count)))
        return qu_fail(QU_ERR_RANGE);
    QWS_CONTEXT* ctx = qs_open_context(info, 2, 1);
    if (ctx == nullptr) return -1;
    ctx->transport = 0;
    g_matching_opened = true;
    // The size is fixed: a 12-byte header and a 68-byte body. The data starts at offset 32, which
    // leaves 48 bytes, the limit checked above, and the unused part stays zero.
    std::vector<uint8_t> msg(12 + 68, 0);
    // Both ids are 0 because the user id and the server's id become known only with the response.
    qmsg_header(msg.data(), 34, 68, 0, 0);
    msg[13] = uint8_t(len);
    if (len > 0) std::memcpy(msg.data() + 32, data, size_t(len));
    QWS_SBUF* first = qmsg_build(nullptr, msg.data(), int32_t(msg.size()));
    if (first == nullptr) {
        qs_release(ctx);
        return qu_fail(QU_ERR_NO_BUFFER);
    }
    // The answers are read from channel 8 as well, by quMcGetCmdInfo and the getters below.
    first->stream = 8;
    QConnParams p;
    p.first = first;
    p.player_word = info->player_word;
    p.remote = QuEndpoint{qs_net32(info->server_addr), qs_net16(info->server_port)};
    p.transport = 0;
    p.kind = 2;
    if (qconn_create(ctx, p) != 0) {
        qs_release(ctx);
        return qu_fail(QU_ERR_TRANSPORT);
    }
    ctx->state = QU_ST_MC_CONNECTING;
    quTmrMngStart(&ctx->timer, int32_t(quMsToTicks(uint32_t(quGetMatchTimeoutMs()))));
    *out = ctx;
    return 0;
}

// Tells the caller what waits at the head of channel 8 and how large a record to provide, without
// taking it off. Returns 1 when nothing waits.
int quMcGetCmdInfo(QWS_CONTEXT* h, QWS_INFO* info) {
    if (h == nullptr || info == nullptr) return qu_fail(QU_ERR_NULL);
    int e = qs_check_handle(h);
    if (e != 0) return qu_fail(e);
    QWS_CHANNEL* c = qs_channel(h, 8);
    if (c == nullptr) return qu_fail(QU_ERR_NO_CHANNEL);
    QWS_SBUF* m = sbufQueuePeek(&c->queue);
    if (m == nullptr) return 1;
    uint8_t b[24] = {};
    // A message shorter than 24 bytes leaves the rest of the buffer zero, so a length field it
    // does not contain reads as 0.
    qmsg_read(m, 0, b, qmsg_len(m) < 24 ? int32_t(qmsg_len(m)) : 24);
    switch (qmsg_type(m)) {
        case 162:
            info->kind = QU_KIND_MC_RESPONSE;
            info->length = 8 + ((b[8] + 3) & ~3);
            break;
        case 204:
            info->kind = QU_KIND_MC_RESULT;
            // The same sum that quMcGetMatchingResult demands as its size.
            info->length = QU_MC_RESULT_BYTES + get_u16be(b + 22);
            break;
        case 132:
            info->kind = QU_KIND_MC_LEAVE;
            info->length = 8;
            break;
        default:
            // An unknown message has to come off the queue, or it would stay at the head and hide
            // everything behind it.
            sbufQueueRemove(&c->queue, m);
            qmsg_give_back(h, m);
            return qu_fail(QU_ERR_MESSAGE);
    }
    info->word = 0;
    info->sender = qmsg_sender(m);
    return 0;
}

// Returns 0 with the record filled, 1 while the response is not there yet, or an error. The record
// takes 12 bytes: the result, two 16-bit values and the user id.
int quMcGetMatchingRsp(QWS_CONTEXT* h, void* record) {
    if (record == nullptr) return qu_fail(QU_ERR_NULL);
    int e = qs_check_handle(h);
    if (e != 0) return qu_fail(e);
    if (h->state == 1 || h->state == 2) return 1;
    if (h->state != 3 && h->state != 4) return qu_fail(QU_ERR_STATE);
    QWS_CHANNEL* c = qs_channel(h, 8);
    QWS_SBUF* m = c != nullptr ? sbufQueuePeek(&c->queue) : nullptr;
    if (m == nullptr || qmsg_type(m) != 162) return 1;
    uint8_t b[16] = {};
    if (!qmsg_read(m, 0, b, 16)) {
        sbufQueueRemove(&c->queue, m);
        qmsg_give_back(h, m);
        return qu_fail(QU_ERR_MESSAGE);
    }
    auto* out = static_cast<uint8_t*>(record);
    put_host32(out, b[0]);
    put_host16(out + 4, get_u16be(b + 4));
    put_host16(out + 6, get_u16be(b + 6));
    put_host32(out + 8, get_u32be(b + 12));
    // From here on messages addressed to this id pass from_peer_or_to_us, even if their sender is
    // not the known peer.
    h->own_id = get_u32be(b + 12);
    // Only result 0 establishes the session, and quMcLeave refuses to run in any other state.
    if (b[0] == 0) h->state = QU_ST_MC_ESTABLISHED;
    sbufQueueRemove(&c->queue, m);
    qmsg_give_back(h, m);
    return 0;
}

// Copies the result into a fixed part of QU_MC_RESULT_BYTES followed by the extra bytes. Returns 1
// when no result is at the head of the queue.
int quMcGetMatchingResult(QWS_CONTEXT* h, int32_t size, void* record) {
    if (record == nullptr) return qu_fail(QU_ERR_NULL);
    int e = qs_check_handle(h);
    if (e != 0) return qu_fail(e);
    if (h->state != 3 && h->state != 4) return qu_fail(QU_ERR_STATE);
    QWS_CHANNEL* c = qs_channel(h, 8);
    QWS_SBUF* m = c != nullptr ? sbufQueuePeek(&c->queue) : nullptr;
    if (m == nullptr || qmsg_type(m) != 204) return 1;
    uint8_t b[24] = {};
    if (!qmsg_read(m, 0, b, 24)) {
        sbufQueueRemove(&c->queue, m);
        qmsg_give_back(h, m);
        return qu_fail(QU_ERR_MESSAGE);
    }
    int32_t n = b[20];
    int32_t extra = get_u16be(b + 22);
    // A record that is too small leaves the message queued, so the caller can come back with a
    // larger one.
    if (size < QU_MC_RESULT_BYTES + extra) return qu_fail(QU_ERR_RANGE);
    int32_t text_off = 24;
    // The text is padded to a multiple of four and the extra bytes follow it. With n 5 and extra
    // 10, the text starts at 24, the extra at 24 + 8 = 32, and the message must hold at least 42
    // bytes.
    int32_t extra_off = text_off + ((n + 3) & ~3);
    if (int32_t(qmsg_len(m)) < extra_off + extra) {
        sbufQueueRemove(&c->queue, m);
        qmsg_give_back(h, m);
        return qu_fail(QU_ERR_MESSAGE);
    }
    auto* out = static_cast<uint8_t*>(record);
    std::memset(out, 0, size_t(QU_MC_RESULT_BYTES));
    put_host32(out, get_u32be(b));
    // These four bytes, like those at offset 12, are copied as they came, without the change of
    // byte order their neighbours get.
    std::memcpy(out + 4, b + 4, 4);
    put_host32(out + 8, get_u32be(b + 8));
    std::memcpy(out + 12, b + 12, 4);
    put_host16(out + 16, get_u16be(b + 16));
    put_host16(out + 18, get_u16be(b + 18));
    out[20] = uint8_t(n);
    out[21] = b[21];
    put_host16(out + 22, uint16_t(extra));
    qmsg_read(m, text_off, out + 24, n);
    qmsg_read(m, extra_off, out + QU_MC_RESULT_BYTES, extra);
    sbufQueueRemove(&c->queue, m);
    qmsg_give_back(h, m);
    return 0;
}

// Starts a leave that ends in three steps: the reply is parked on the control queue, qmc_on_closed
// moves it to channel 8, and quMcGetLeaveRsp hands it out.
int quMcLeave(QWS_CONTEXT* h) {
    int e = qs_check_handle(h);
    if (e != 0) return qu_fail(e);
    if (h->state != QU_ST_MC_ESTABLISHED) return qu_fail(QU_ERR_STATE);
    uint8_t msg[16] = {};
    qmsg_header(msg, 4, 4, h->own_id, h->peer_id);
    if (qconn_send(&h->conn, msg, 16, 8, true) != 0) return qu_fail(QU_ERR_NO_BUFFER);
    h->state = QU_ST_MC_LEAVING;
    return 0;
}

int quMcGetLeaveRsp(QWS_CONTEXT* h, void* record) {
    if (record == nullptr) return qu_fail(QU_ERR_NULL);
    int e = qs_check_handle(h);
    if (e != 0) return qu_fail(e);
    QWS_CHANNEL* c = qs_channel(h, 8);
    QWS_SBUF* m = c != nullptr ? sbufQueuePeek(&c->queue) : nullptr;
    if (m == nullptr || qmsg_type(m) != 132) return 1;
    uint8_t b[4] = {};
    qmsg_read(m, 0, b, qmsg_len(m) < 4 ? int32_t(qmsg_len(m)) : 4);
    auto* out = static_cast<uint8_t*>(record);
    put_host32(out, b[2]);
    put_host32(out + 4, 0);
    sbufQueueRemove(&c->queue, m);
    qmsg_give_back(h, m);
    // The context is released with the reply, so the handle is dead once this call has returned 0.
    // The message must go back first, since that still needs the context.
    qs_release(h);
    return 0;
}

// ---- arrivals ----

void qmc_on_message(QWS_CONTEXT* ctx, int channel, QWS_SBUF* m) {
    // Each path queues the message or gives it back. Callbacks run last, when the message is
    // queued and the state set, so they can fetch it right away.
    if (qs_channel(ctx, channel) == nullptr) {
        quErrSet(QU_ERR_NO_CHANNEL);
        qmsg_give_back(ctx, m);
        return;
    }
    uint8_t t = qmsg_type(m);
    if (channel == 8) {
        QWS_CHANNEL* c = qs_channel(ctx, 8);
        // The response counts only while connecting. A second one finds the state already changed
        // and is given back, so it cannot replace the peer id.
        if (t == 162 && ctx->state == QU_ST_MC_CONNECTING) {
            quTmrMngStop(&ctx->timer);
            sbufQueueAppend(&c->queue, m);
            ctx->peer_id = qmsg_sender(m);
            ctx->state = QU_ST_MC_RESPONSE;
            if (c->func != nullptr) c->func(ctx, c->user);
        } else if (t == 204 && from_peer_or_to_us(ctx, m)) {
            sbufQueueAppend(&c->queue, m);
        } else if (t == 132 && from_peer_or_to_us(ctx, m)) {
            // The leave reply is held back from channel 8 until the connection has closed, so the
            // caller cannot release the context while the close is still to come.
            sbufQueueAppend(&ctx->control, m);
            ctx->peer_id = 0;
        } else {
            qmsg_give_back(ctx, m);
        }
        return;
    }
    // This channel takes only type 207, which ends the session: the timer stops and the state goes
    // to 0 before the callback runs.
    if (channel == 2) {
        if (t != 207) {
            qmsg_give_back(ctx, m);
            return;
        }
        quTmrMngStop(&ctx->timer);
        QWS_CHANNEL* c = qs_channel(ctx, 2);
        sbufQueueAppend(&c->queue, m);
        ctx->state = 0;
        if (c->func != nullptr) c->func(ctx, c->user);
        return;
    }
    if ((t == 0 || t == 128) && from_peer_or_to_us(ctx, m)) {
        qs_queue_game_data(ctx, channel, m);
        return;
    }
    qmsg_give_back(ctx, m);
}

void qmc_on_up(QWS_CONTEXT* ctx) { (void)ctx; }

// When leaving, the close is what makes the parked reply visible to quMcGetLeaveRsp. In any other
// state it just ends the session.
void qmc_on_closed(QWS_CONTEXT* ctx) {
    if (ctx->state == QU_ST_MC_LEAVING) {
        QWS_SBUF* m = sbufQueuePop(&ctx->control);
        if (m == nullptr) {
            quErrSet(QU_ERR_INTERNAL);
            return;
        }
        sbufQueueAppend(&qs_channel(ctx, 8)->queue, m);
        ctx->state = QU_ST_MC_LEFT;
        return;
    }
    ctx->state = 0;
}
