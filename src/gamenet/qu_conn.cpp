// Connection layer: one connection per session over an ESCTP association or a TCP
// connection. Frames every session message with its 4-byte channel header, pads and
// enciphers frames, keeps the connection alive, performs the connection's part of the
// join and matching handshakes and turns transport events into session events. Also
// the key store that connection keys come from.
#include <cstring>
#include <vector>

#include "base/bytes.h"
#include "gamenet/qu_session_internal.h"

namespace {

using bytes::get_u16be;
using bytes::get_u32be;
using bytes::put_u16be;

// One record serves the whole layer: only one connection's event waits at a time, and the busy
// flags cover all connections.
struct ConnGlobal {
    bool init = false;
    bool send_busy = false;
    bool recv_busy = false;
    // Transport events that arrive inside the transports' own processing are acted on
    // after their pass, so an association is never torn down under its own feet.
    int32_t fail_reason = 0;
    bool closed = false;
    bool close_req = false;
    QWS_CONN* deferred = nullptr;
};
ConnGlobal cg;

// The open session's connection when `owner` is it; transports may still report on a
// connection whose session has ended.
QWS_CONN* live_conn(void* owner) {
    QWS_CONTEXT* ctx = quContextCurrent();
    // The owner is only compared as a pointer, never read, so a stale one from an ended session
    // does no harm here.
    if (ctx == nullptr || owner == nullptr || owner != static_cast<void*>(&ctx->conn)) return nullptr;
    return &ctx->conn;
}

void stop_timers(QWS_CONN* c) {
    if (!c->timers_made) return;
    quTmrMngStop(&c->timer_a);
    quTmrMngStop(&c->timer_b);
}

void delete_timers(QWS_CONN* c) {
    if (!c->timers_made) return;
    quTmrMngDelete(&c->timer_a);
    quTmrMngDelete(&c->timer_b);
    c->timers_made = false;
}

// Unsent frames are dropped, but the opening message in `first` is left for the caller to keep or
// clear.
void transport_down(QWS_CONN* c) {
    stop_timers(c);
    sbufQueueClear(&c->sendq);
    c->tstate = 0;
}

// Even channels get bit 0 and channels from 64 up get bit 2: 12 gives 1, 64 gives 5, 65 gives 4.
// Stream setup and outgoing buffers both use this value, so they agree.
uint32_t channel_flags(int ch) { return (ch % 2 == 0 ? 1u : 0u) | (ch >= 64 ? 4u : 0u); }

void send_keepalive(QWS_CONN* c) {
    uint8_t body[4] = {0x30, 0, uint8_t(c->ka_count), 0};
    // Channel 12 marks a keep-alive on a keyed connection and channel 4 one in clear;
    // frame_received swallows both.
    qconn_send(c, body, 4, (c->cipher.keyed & 1) != 0 ? 12 : 4, true);
}

// Both timers end here: timer_a when nothing was received for a_ms, timer_b when nothing was sent
// for b_ms. Any frame received resets the count. With a limit of 3, three expiries each send a
// keep-alive and the fourth drops the connection.
void ka_timer(void* user) {
    auto* c = static_cast<QWS_CONN*>(user);
    if (c->ka_count < c->ka_limit) {
        ++c->ka_count;
        send_keepalive(c);
        quTmrMngStart(&c->timer_a, int32_t(quMsToTicks(uint32_t(c->a_ms))));
        return;
    }
    stop_timers(c);
    if (c->transport == 1) {
        if (c->tcb != nullptr) quEsctpAbort(c->tcb);
    } else {
        if (c->tcp != nullptr) quSifCloseTcp(c->tcp);
    }
    // The connection counts as down at once, so qconn_send drops further frames, while the session
    // hears of it from run_deferred. The reason is set after the abort or close and so replaces
    // one noted during it.
    c->tstate = 0;
    cg.deferred = c;
    cg.fail_reason = -684;
}

// Transport reason -> connection reason; -683 for anything unknown.
int32_t map_reason(int32_t r) {
    static const int32_t table[][2] = {
        {-887, -693}, {-891, -692}, {-889, -694}, {-793, -687}, {-792, -691}, {-791, -690},
        {-788, -685}, {-787, -686}, {-786, -689}, {-784, -688}, {-684, -684},
    };
    for (const auto& row : table) {
        if (row[0] == r) return row[1];
    }
    return -683;
}

void transport_up(QWS_CONN* c) {
    // Must come before the first qconn_send, which drops frames in any other transport state.
    c->tstate = 2;
    QWS_CONTEXT* ctx = c->session;
    QWS_SBUF* first = sbufQueuePeek(&c->first);
    // These are the states qconn_create sets, so the opening message goes out only while its
    // answer is still awaited.
    if (first != nullptr && ((c->kind == 1 && c->state == 3) || (c->kind == 2 && c->state == 2))) {
        int32_t n = sbufMessageLength(first);
        std::vector<uint8_t> img(size_t(n > 0 ? n : 0));
        // The message is copied, not popped, so it stays queued and a failure that maps to -688
        // can leave it in place.
        sbufMessageRead(first, img.data(), n);
        if (c->kind == 2 && n > 0) c->request_type = img[0];
        qconn_send(c, img.data(), n, first->stream, true);
    }
    QuKeepAlive ka = quGetKeepAlive();
    c->ka_limit = ka.limit;
    c->a_ms = ka.recv_idle_ms;
    c->b_ms = ka.send_idle_ms;
    c->ka_count = 0;
    if (c->kind == 2) qmc_on_up(ctx); else qds_on_up(ctx);
    // From here timer_a is restarted by each received frame and timer_b by each sent one.
    quTmrMngStart(&c->timer_a, int32_t(quMsToTicks(uint32_t(c->a_ms))));
    quTmrMngStart(&c->timer_b, int32_t(quMsToTicks(uint32_t(c->b_ms))));
}

void transport_failed(QWS_CONN* c, int32_t reason) {
    int32_t mapped = map_reason(reason);
    transport_down(c);
    // For -688 alone the opening message survives the failure; for other reasons it is discarded
    // before the session is told.
    if (mapped != -688) sbufQueueClear(&c->first);
    qs_on_lost(c->session, mapped);
}

void transport_closed(QWS_CONN* c) {
    // The association is destroyed here, which is why this must run after the transport's own pass
    // and not from its callback.
    if (c->transport == 1 && c->tcb != nullptr) {
        quEsctpDestroy(c->tcb);
        c->tcb = nullptr;
    }
    transport_down(c);
    // State 5 comes from qconn_close_graceful; only such a close is reported as finished to the
    // handler for the connection's kind.
    if (c->state == 5) {
        c->state = 0;
        sbufQueueClear(&c->first);
        if (c->kind == 2) qmc_on_closed(c->session); else qds_on_closed(c->session);
    }
}

bool keyed_cipher(QWS_CONN* c, uint32_t id) {
    uint8_t rec[QU_KEY_RECORD_BYTES];
    if (quKeyLookup(id, rec) != 0) return false;
    return quCipherSetKey(&c->cipher, rec);
}

// Checks and deciphers one frame, strips both headers, advances the handshake state and passes the
// message to the handler for the connection's kind. Each early return gives the buffers back
// first.
void frame_received(QWS_CONN* c, QWS_SBUF* m) {
    QWS_CONTEXT* ctx = c->session;
    uint8_t fh[4];
    if (!qmsg_read(m, 0, fh, 4)) {
        qmsg_give_back(ctx, m);
        return;
    }
    int channel = fh[0] & 0x7F;
    uint16_t word = get_u16be(fh + 2);
    // Any frame proves the peer alive, even one refused below. The transport state is checked so
    // that a late frame cannot restart a stopped timer.
    if (c->timers_made && c->tstate == 2) quTmrMngStart(&c->timer_a, int32_t(quMsToTicks(uint32_t(c->a_ms))));
    c->ka_count = 0;
    if (channel == 4 || channel == 12) {
        qmsg_give_back(ctx, m);
        return;
    }
    int32_t have = sbufMessageLength(m) - 4;
    // The low 15 bits give the body length with padding; bit 15 says that 4 of those bytes are
    // padding.
    int32_t body = word & 0x7FFF;
    if (body > have) {
        quErrSet(QU_ERR_MESSAGE);
        qmsg_give_back(ctx, m);
        return;
    }
    if ((word & 0x8000) != 0) body -= 4;
    qmsg_skip(m, 4);
    if ((c->cipher.keyed & 1) != 0) {
        // Restores the length that was enciphered. A 20-byte message is sent as 24 bytes with word
        // 0x8018; here body becomes 20 and whole 24 again.
        int32_t whole = (body + 7) & ~7;
        if (whole > have) whole = have & ~7;
        std::vector<uint8_t> img(static_cast<size_t>(whole));
        qmsg_read(m, 0, img.data(), whole);
        std::vector<uint8_t> out(static_cast<size_t>(whole));
        // Each frame starts from the initial chaining words, as in qconn_send, so a lost or
        // reordered frame does not spoil the next one.
        quCipherDecrypt(&c->cipher.ctx, out.data(), img.data(), size_t(whole), 0);
        // Write the clear text back over the message's buffers.
        int32_t off = 0;
        QWS_SBUF* b = m;
        // The buffers form a ring, so the walk ends on returning to m or when all the clear text
        // is placed.
        do {
            int32_t n = b->len < whole - off ? b->len : whole - off;
            if (n > 0) std::memcpy(b->data, out.data() + off, size_t(n));
            off += n > 0 ? n : 0;
            b = b->next;
        } while (b != m && off < whole);
    }
    uint8_t h[12];
    // The message header holds the type at byte 0, the length at 2, the sender at 4 and the
    // addressee at 8, all big-endian.
    if (body < 12 || !qmsg_read(m, 0, h, 12)) {
        quErrSet(QU_ERR_MESSAGE);
        qmsg_give_back(ctx, m);
        return;
    }
    int32_t mlen = get_u16be(h + 2);
    // A stated length beyond the frame's body is refused, so handlers never see a length the frame
    // did not bring.
    if (mlen > body - 12) {
        quErrSet(QU_ERR_MESSAGE);
        qmsg_give_back(ctx, m);
        return;
    }
    qmsg_skip(m, 12);
    qmsg_type(m) = h[0];
    qmsg_len(m) = uint32_t(mlen);
    qmsg_sender(m) = get_u32be(h + 4);
    qmsg_to(m) = get_u32be(h + 8);
    m->stream = uint8_t(channel);
    uint8_t type = h[0];
    // The top four bits of the sender word decide below which senders may answer or end a join.
    uint32_t snib = qmsg_sender(m) >> 28;
    uint8_t st[4] = {};
    qmsg_read(m, 0, st, mlen < 4 ? mlen : 4);
    // A zero status byte accepts: the addressee word serves as the key id and the state becomes 4.
    // The key is set only after this message was read, so it applies from the next frame on. Any
    // other status starts a close.
    if (c->state == 2 && type == 162) {
        if (mlen >= 1 && st[0] == 0) {
            keyed_cipher(c, qmsg_to(m));
            c->state = 4;
        } else {
            qconn_close_graceful(c);
        }
    } else if (c->state == 3 && type == 131 && snib == 3) {
        if (mlen >= 3 && st[2] == 0) {
            keyed_cipher(c, qmsg_to(m));
            c->state = 4;
        } else {
            qconn_close_graceful(c);
        }
    } else if (c->state == 4 && type == 132 && (snib == 3 || snib == 11)) {
        qconn_close_graceful(c);
    }
    // The handler also gets refusals and endings; on an association the close begun above is only
    // noted, so it comes after this call.
    if (c->kind == 2) qmc_on_message(ctx, channel, m); else qds_on_message(ctx, channel, m);
}

// ---- transport callbacks ----

void esctp_up(void* owner, QWS_ESCTP_ADDR* rec) {
    (void)rec;  // a cabinet accepts no association
    if (QWS_CONN* c = live_conn(owner)) transport_up(c);
}

void esctp_data(int stream, QWS_SBUF* m) {
    (void)stream;
    QWS_CONN* c = live_conn(m->owner);
    if (c == nullptr) {
        // With no live session there is no context to give the message back to, so the buffer is
        // freed directly.
        sbufFree(m);
        return;
    }
    frame_received(c, m);
}

void esctp_lost(void* owner, int code) {
    if (QWS_CONN* c = live_conn(owner)) {
        cg.deferred = c;
        cg.fail_reason = code;
    }
}

void esctp_closed(void* owner, int how) {
    (void)how;
    if (QWS_CONN* c = live_conn(owner)) {
        cg.deferred = c;
        cg.closed = true;
    }
}

void tcp_connected(void* owner, int code) {
    (void)code;
    if (QWS_CONN* c = live_conn(owner)) transport_up(c);
}

void tcp_data(int channel, QWS_SBUF* m) {
    (void)channel;
    QWS_CONN* c = live_conn(m->owner);
    if (c == nullptr) {
        sbufFree(m);
        return;
    }
    frame_received(c, m);
}

void tcp_error(void* owner, int code) {
    if (QWS_CONN* c = live_conn(owner)) {
        cg.deferred = c;
        // A zero reason would read as "no failure" in run_deferred, so it is replaced by -889,
        // which maps to -694.
        cg.fail_reason = code != 0 ? code : -889;
    }
}

void tcp_closed(void* owner, int code) {
    (void)code;
    if (QWS_CONN* c = live_conn(owner)) {
        cg.deferred = c;
        cg.closed = true;
    }
}

void run_deferred() {
    QWS_CONN* c = cg.deferred;
    if (c == nullptr) return;
    int32_t reason = cg.fail_reason;
    bool closed = cg.closed;
    bool close_req = cg.close_req;
    // The record is emptied before acting, so a handler called below can note a new event without
    // it being wiped afterwards.
    cg.deferred = nullptr;
    cg.fail_reason = 0;
    cg.closed = false;
    cg.close_req = false;
    // The session may have ended since the event was noted.
    if (live_conn(c) == nullptr) return;
    // A failure outranks a finished close, and that outranks a close request.
    if (reason != 0) {
        transport_failed(c, reason);
    } else if (closed) {
        transport_closed(c);
    } else if (close_req && c->transport == 1) {
        if (c->tcb != nullptr && c->tcb->state == QWE_ESCTP_STAT_ESTABLISHED) {
            quEsctpFlush(c->tcb);
            quEsctpShutdown(c->tcb);
        } else {
            // An association that is not established has nothing to shut down, so the close is
            // treated as finished at once. The nested call takes the closed branch and goes no
            // deeper.
            cg.deferred = c;
            cg.closed = true;
            run_deferred();
        }
    }
}

}  // namespace

int qconn_init() {
    if (cg.init) return 0;
    int32_t heap = 0;
    int32_t largest = 0;
    int32_t free_bufs = sbufPoolStat(sbufGlobalPool(), &heap, &largest);
    // This comes to 960.4 bytes per free buffer: one buffer gives 960 and is refused, two give
    // 1920 and pass. The product needs 64 bits from 22361 buffers on.
    int64_t budget = int64_t(free_bufs) * 96040 / 100;
    if (budget < 1500) {
        quErrSet(-697);
        return -697;
    }
    int err = 0;
    if (!quEsctpIsInit()) quEsctpInit(uint32_t(budget), &err);
    quEsctpSetCallbacks(esctp_up, esctp_data, esctp_lost, esctp_closed);
    if (quSifInit(&err) != 0) {
        quErrSet(-680);
        return -680;
    }
    QuSifTcpHandlers th;
    th.connected = tcp_connected;
    th.data = tcp_data;
    th.error = tcp_error;
    th.closed = tcp_closed;
    quSifSetTcpHandlers(th);
    // Drops any event left from an earlier run before the layer is marked ready.
    cg = ConnGlobal{};
    cg.init = true;
    return 0;
}

void qconn_exit() {
    if (!cg.init) return;
    // The callbacks go first, so nothing the transports do while ending can reach this layer.
    quEsctpSetCallbacks(nullptr, nullptr, nullptr, nullptr);
    quSifSetTcpHandlers(QuSifTcpHandlers{});
    quEsctpExit();
    quSifExit();
    cg = ConnGlobal{};
}

int qconn_create(QWS_CONTEXT* ctx, const QConnParams& p) {
    QWS_CONN* c = &ctx->conn;
    if (!cg.init) return -498;
    // Clears the keyed bit too, so the handshake starts in clear until an answer brings a key.
    std::memset(static_cast<void*>(&c->cipher), 0, sizeof c->cipher);
    c->session = ctx;
    c->pool = ctx->pool;
    c->player_word = p.player_word;
    c->remote = p.remote;
    c->local_port = p.local_port;
    c->transport = p.transport;
    c->kind = p.kind;
    // The starting state selects the answer awaited: type 162 in state 2, type 131 in state 3.
    c->state = p.kind == 2 ? 2 : 3;
    c->tstate = 0;
    c->ka_count = 0;
    // Queues and timers can outlast one connection; the flags keep a second create from making
    // them twice.
    if (!c->queues_made) {
        sbufQueueCreate(&c->first, 0);
        sbufQueueCreate(&c->sendq, 0);
        c->queues_made = true;
    }
    if (p.first != nullptr) sbufQueueAppend(&c->first, p.first);
    if (!c->timers_made) {
        quTmrMngCreate(&c->timer_a, ka_timer, c);
        quTmrMngCreate(&c->timer_b, ka_timer, c);
        c->timers_made = true;
    }
    // Each cabinet binds its own address (the player word), so several can share a host.
    QuEndpoint local{qs_net32(p.player_word), p.local_port};
    if (p.transport == 1) {
        int streams = ctx->channel_count;
        c->tcb = quEsctpCreate(c, &c->tcb_storage, streams, streams, p.remote, local, ctx->pool);
        if (c->tcb == nullptr) return -498;
        for (int i = 0; i < ctx->channel_count; ++i) {
            int ch = ctx->channels[i].number;
            if (quEsctpAddStream(c->tcb, ch, channel_flags(ch)) != 0) {
                quEsctpDestroy(c->tcb);
                c->tcb = nullptr;
                return -498;
            }
        }
        int r = quEsctpOpen(c->tcb);
        if (r != 0) {
            quEsctpDestroy(c->tcb);
            c->tcb = nullptr;
            delete_timers(c);
            // Bind failures keep their own code so the caller can tell them from the general -498.
            return (r == QU_SIF_BIND || r == QU_SIF_ADDR_IN_USE) ? r : -498;
        }
        // Success only means that opening has begun; the connected callback leads to transport_up,
        // and until then sends are dropped.
        return 0;
    }
    int err = 0;
    c->tcp = quSifOpenTcp(c, &c->tcp_storage, p.remote, local, &err);
    if (c->tcp == nullptr) {
        delete_timers(c);
        return -498;
    }
    return 0;
}

int qconn_send(QWS_CONN* c, const uint8_t* msg, int32_t len, int channel, bool flush) {
    if (c->tstate != 2) return 0;  // a frame sent while the transport is down is dropped
    int32_t pad = (len % 8) != 0 ? 4 : 0;
    int32_t body = len + pad;
    // Bit 15 of the length word is the padding flag, which leaves 15 bits for the length.
    if (body > 0x7FFF) return QU_ERR_RANGE;
    // Zero-filled, so the padding of a frame sent in clear is zero.
    std::vector<uint8_t> frame(size_t(4 + body), 0);
    frame[0] = uint8_t(channel & 0x7F);
    put_u16be(frame.data() + 2, uint16_t(body | (pad != 0 ? 0x8000 : 0)));
    if ((c->cipher.keyed & 1) != 0) {
        quCipherEncrypt(&c->cipher.ctx, frame.data() + 4, msg, size_t(len), 0);
    } else if (len > 0) {
        std::memcpy(frame.data() + 4, msg, size_t(len));
    }
    // The message and frame headers go into the buffers' headroom, so a body that fits
    // one buffer keeps the frame in one (an unreliable frame cannot be split). A frame
    // shorter than both headers (the 12-byte keep-alive) lies in the headroom alone.
    const int32_t head = int32_t(frame.size()) < 16 ? int32_t(frame.size()) : 16;
    // A 24-byte body makes a 28-byte frame: 16 bytes go into the headroom and 12 are allocated as
    // payload.
    int32_t payload = int32_t(frame.size()) - head;
    QWS_SBUF* m = c->transport == 1 ? sbufAllocMessageFrom(c->pool, payload, false) : sbufAllocMessage(payload);
    if (m == nullptr || !sbufPush(m, head)) {
        if (m != nullptr) sbufFree(m);
        quErrSet(QU_ERR_NO_BUFFER);
        return QU_ERR_NO_BUFFER;
    }
    sbufMessageWrite(m, frame.data(), int32_t(frame.size()));
    m->stream = uint8_t(channel);
    m->reliability = channel_flags(channel);
    // From here the queue owns the buffer; without flush it waits for the next qconn_flush.
    sbufQueueAppend(&c->sendq, m);
    if (flush) qconn_flush(c);
    return 0;
}

void qconn_flush(QWS_CONN* c) {
    {
        QuLockGuard lock;
        // A nested or parallel call leaves its frame in the queue, where the running loop can
        // still pick it up. The lock covers only the flag, not the sending.
        if (cg.send_busy) return;
        cg.send_busy = true;
    }
    if (c->tstate == 2) {
        while (QWS_SBUF* m = sbufQueuePop(&c->sendq)) {
            if (c->transport == 1) quEsctpSend(m, c->tcb); else quSifQueueTcp(m, c->tcp);
            if (c->timers_made) quTmrMngStart(&c->timer_b, int32_t(quMsToTicks(uint32_t(c->b_ms))));
        }
        if (c->transport == 1) quEsctpFlush(c->tcb); else quSifFlushTcp(c->tcp);
    }
    QuLockGuard lock;
    cg.send_busy = false;
}

void qconn_close_graceful(QWS_CONN* c) {
    // Set first, since transport_closed reports the close only in state 5.
    c->state = 5;
    if (c->transport == 1) {
        // This can be called from within a received frame, so the association's shutdown waits for
        // run_deferred.
        cg.deferred = c;
        cg.close_req = true;
    } else {
        quSifFlushTcp(c->tcp);
        quSifRequestClose(c->tcp, false);
    }
}

// Ends the connection at once and calls no session handler, unlike the graceful close.
void qconn_shutdown(QWS_CONN* c) {
    if (c->transport == 1) {
        if (c->tcb != nullptr) {
            quEsctpAbort(c->tcb);
            quEsctpDestroy(c->tcb);
            c->tcb = nullptr;
        }
    } else if (c->tcp != nullptr) {
        if (c->tcp->state != QU_SIF_CLOSED) quSifCloseTcp(c->tcp);
        c->tcp = nullptr;
    }
    delete_timers(c);
    sbufQueueClear(&c->sendq);
    sbufQueueClear(&c->first);
    c->tstate = 0;
    c->state = 0;
    // Done last, so an event noted during the abort or close above is forgotten as well.
    if (cg.deferred == c) cg.deferred = nullptr;
}

void qconn_release(QWS_CONN* c) {
    // Stops the transport and timers and empties the queues before they are destroyed.
    qconn_shutdown(c);
    if (c->queues_made) {
        sbufQueueDestroy(&c->first, 0);
        sbufQueueDestroy(&c->sendq, 0);
        c->queues_made = false;
    }
}

void qconn_credit(QWS_CONN* c, QWS_SBUF* m) {
    // A received buffer goes back through its association while that is up; otherwise it is simply
    // freed.
    if (c->transport == 1 && c->tcb != nullptr && c->tstate == 2) {
        quEsctpRelease(c->tcb, m);
    } else {
        sbufFree(m);
    }
}

void qconn_receive_pass() {
    {
        QuLockGuard lock;
        // A handler that starts another pass from inside this one returns here, so the transports
        // are not polled recursively.
        if (cg.recv_busy) return;
        cg.recv_busy = true;
    }
    quSifPoll();
    // Events from the socket poll are settled before the timers tick. The second call handles what
    // the timers and the association poll noted, within the same pass.
    run_deferred();
    quTmrMngTick();
    quEsctpPoll();
    run_deferred();
    QuLockGuard lock;
    cg.recv_busy = false;
}
