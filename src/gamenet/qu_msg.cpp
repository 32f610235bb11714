// Session messages: channel lists and their queues, game data, events, the command
// table with its replies, closing a session, the delivery pass and the session view.
#include <cstring>
#include <vector>

#include "base/bytes.h"
#include "gamenet/qu_session_internal.h"

using bytes::get_u16be;
using bytes::get_u32be;
using bytes::put_u16be;
using bytes::put_u32be;

namespace {

bool game_channel(int ch) { return ch == 6 || ch == 7 || (ch >= 16 && ch <= 127); }

void put_host32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
void put_host16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }

QWS_CMD* oldest(QWS_CONTEXT* ctx) {
    if (!ctx->has_cmd_table || ctx->pending_count == 0) return nullptr;
    return &ctx->cmds[ctx->pending[0]];
}

// Largest value length per attribute tag of event 198; -1 for a tag not allowed.
int attr_limit(int tag) {
    switch (tag) {
        case 16: return 255;
        case 32: case 33: case 34: case 50: case 64: case 65: case 67: case 68: case 69: case 82: return 2;
        case 48: return 64;
        case 49: case 80: case 81: return 4;
        case 66: return 16;
        default: return -1;
    }
}

bool attr_host16(int tag) {
    return tag == 32 || tag == 33 || tag == 34 || tag == 64 || tag == 65 || tag == 67 || tag == 68 || tag == 69;
}

// Decoded size of an attribute block, -1 when it is malformed.
int32_t attr_decoded(const uint8_t* p, int32_t n) {
    if (n < 4) return -1;
    int32_t size = 4;
    int32_t i = 4;
    while (i < n) {
        if (i + 2 > n) return -1;
        int tag = p[i];
        int len = p[i + 1];
        int lim = attr_limit(tag);
        if (lim < 0 || len > lim || i + 2 + len > n) return -1;
        size += len == 0 ? 8 : 4 + qu_pad4(len);
        i += 2 + len;
    }
    return size;
}

// Event kind of a queued event, 0 when it is not one we report.
int event_kind(QWS_SBUF* m) {
    uint8_t id[4] = {};
    qmsg_read(m, 0, id, 4);
    uint32_t nib = get_u32be(id) >> 28;
    uint32_t snib = qmsg_sender(m) >> 28;
    auto by_id = [&](int lobby, int room) { return nib == 4 ? lobby : nib == 5 ? room : 0; };
    switch (qmsg_type(m)) {
        case 192: return by_id(37, 38);
        case 193: return by_id(39, 40);
        case 194: return by_id(41, 42);
        case 195: return by_id(43, 44);
        case 197: return snib == 3 ? 45 : snib == 4 ? 46 : snib == 5 ? 47 : snib == 1 ? 48 : 0;
        case 198: return snib == 3 ? 49 : snib == 4 ? 50 : snib == 5 ? 51 : snib == 1 ? 52 : 0;
        case 199: return 53;
        case 207: return 54;
        default: return 0;
    }
}

std::vector<uint8_t> message_bytes(const QWS_SBUF* m) {
    std::vector<uint8_t> v(qmsg_len(const_cast<QWS_SBUF*>(m)));
    qmsg_read(m, 0, v.data(), int32_t(v.size()));
    return v;
}

// Ends a session whose end has been read: the connection, queues and pool go.
void end_session(QWS_CONTEXT* ctx, bool port_step) {
    if (port_step && ctx->local_port != 0) {
        qport_return(ctx->local_port);
        ctx->local_port = 0;
    }
    qs_release(ctx);
}

}  // namespace

// ---- messages ----

bool qmsg_read(const QWS_SBUF* m, int32_t off, void* dst, int32_t n) {
    if (n <= 0) return n == 0;
    auto* out = static_cast<uint8_t*>(dst);
    const QWS_SBUF* b = m;
    do {
        if (off >= b->len) {
            off -= b->len;
        } else {
            int32_t take = b->len - off < n ? b->len - off : n;
            std::memcpy(out, b->data + off, size_t(take));
            out += take;
            n -= take;
            off = 0;
            if (n == 0) return true;
        }
        b = b->next;
    } while (b != m);
    return false;
}

void qmsg_skip(QWS_SBUF* m, int32_t n) {
    QWS_SBUF* b = m;
    do {
        int32_t take = b->len < n ? b->len : n;
        sbufPull(b, take);
        n -= take;
        b = b->next;
    } while (b != m && n > 0);
}

QWS_SBUF* qmsg_build(QWS_SBUF_POOL* pool, const uint8_t* data, int32_t len) {
    QWS_SBUF* m = pool != nullptr ? sbufAllocMessageFrom(pool, len, false) : sbufAllocMessage(len);
    if (m == nullptr) {
        quErrSet(QU_ERR_NO_BUFFER);
        return nullptr;
    }
    sbufMessageWrite(m, data, len);
    return m;
}

void qmsg_give_back(QWS_CONTEXT* ctx, QWS_SBUF* m) {
    if (m == nullptr) return;
    if (ctx != nullptr) qconn_credit(&ctx->conn, m); else sbufFree(m);
}

void qmsg_header(uint8_t* p, uint8_t type, int32_t body, uint32_t sender, uint32_t to) {
    p[0] = type;
    p[1] = 0;
    put_u16be(p + 2, uint16_t(body));
    put_u32be(p + 4, sender);
    put_u32be(p + 8, to);
}

// ---- channels and commands ----

int qs_check_handle(const QWS_CONTEXT* h) {
    if (!quIsInit()) return QU_ERR_NOT_INIT;
    if (h == nullptr) return QU_ERR_NULL;
    if (!quContextValid(h)) return QU_ERR_HANDLE;
    return 0;
}

QWS_CHANNEL* qs_channel(QWS_CONTEXT* ctx, int number) {
    for (int i = 0; i < ctx->channel_count; ++i) {
        if (ctx->channels[i].number == number) return &ctx->channels[i];
    }
    return nullptr;
}

int qs_build_channels(QWS_CONTEXT* ctx) {
    static const uint8_t sys[QU_SYS_CHANNELS] = {0, 1, 2, 4, 12, 8, 6, 7};
    ctx->channel_count = 0;
    for (uint8_t n : sys) {
        QWS_CHANNEL& c = ctx->channels[ctx->channel_count++];
        c.number = n;
        const QWS_CALLBACK* cb = quFindCallback(n);
        c.func = cb != nullptr ? cb->func : nullptr;
        c.user = cb != nullptr ? cb->user : nullptr;
        sbufQueueCreate(&c.queue, 0);
    }
    for (int32_t i = 0; i < quUsrCallbackCount(); ++i) {
        const QWS_CALLBACK* e = quUsrCallbackEntry(i);
        int ch = e->channel;
        if (ch == 6 || ch == 7) {
            QWS_CHANNEL* c = qs_channel(ctx, ch);
            c->func = e->func;
            c->user = e->user;
            continue;
        }
        if (!game_channel(ch) || qs_channel(ctx, ch) != nullptr || ctx->channel_count >= QU_MAX_CHANNELS) {
            for (int j = 0; j < ctx->channel_count; ++j) sbufQueueDestroy(&ctx->channels[j].queue, 0);
            ctx->channel_count = 0;
            return QU_ERR_CHANNEL;
        }
        QWS_CHANNEL& c = ctx->channels[ctx->channel_count++];
        c.number = uint8_t(ch);
        c.func = e->func;
        c.user = e->user;
        sbufQueueCreate(&c.queue, 0);
    }
    return 0;
}

void qs_empty_queues(QWS_CONTEXT* ctx) {
    for (int i = 0; i < ctx->channel_count; ++i) {
        QWS_SBUF_QUEUE& q = ctx->channels[i].queue;
        while (QWS_SBUF* m = sbufQueuePop(&q)) qmsg_give_back(ctx, m);
    }
    while (QWS_SBUF* m = sbufQueuePop(&ctx->control)) qmsg_give_back(ctx, m);
}

void qs_empty_commands(QWS_CONTEXT* ctx) {
    for (auto& c : ctx->cmds) {
        if (c.reply != nullptr) qmsg_give_back(ctx, c.reply);
        c = QWS_CMD{};
    }
    ctx->pending_count = 0;
}

QWS_CMD* qs_take_command(QWS_CONTEXT* ctx, int kind, int min_read) {
    if (!ctx->has_cmd_table) return nullptr;
    for (int i = 0; i < QU_CMD_ENTRIES; ++i) {
        QWS_CMD& c = ctx->cmds[i];
        if (c.state != 0) continue;
        c = QWS_CMD{};
        c.kind = kind;
        c.min_read = min_read;
        c.id = ctx->next_cmd_id++;
        if (ctx->next_cmd_id == 0) ctx->next_cmd_id = 1;
        c.state = 1;
        ctx->pending[ctx->pending_count++] = i;
        return &c;
    }
    quErrSet(QU_ERR_CMD_FULL);
    return nullptr;
}

void qs_free_command(QWS_CONTEXT* ctx, QWS_CMD* cmd) {
    int idx = int(cmd - ctx->cmds);
    for (int i = 0; i < ctx->pending_count; ++i) {
        if (ctx->pending[i] != idx) continue;
        for (int j = i + 1; j < ctx->pending_count; ++j) ctx->pending[j - 1] = ctx->pending[j];
        --ctx->pending_count;
        break;
    }
    if (cmd->reply != nullptr) qmsg_give_back(ctx, cmd->reply);
    *cmd = QWS_CMD{};
}

QWS_CMD* qs_find_command(QWS_CONTEXT* ctx, uint16_t id) {
    for (int i = 0; i < ctx->pending_count; ++i) {
        QWS_CMD& c = ctx->cmds[ctx->pending[i]];
        if (c.id == id) return &c;
    }
    return nullptr;
}

void qs_post_disconnect(QWS_CONTEXT* ctx, int32_t reason) {
    ctx->local_disc = true;
    ctx->local_disc_reason = reason;
    if (reason == QU_ERR_CLOSED_BY_APP) return;
    QWS_CHANNEL* c = qs_channel(ctx, 2);
    if (c != nullptr && c->func != nullptr) c->func(ctx, c->user);
}

void qs_release(QWS_CONTEXT* ctx) {
    if (ctx->timer_made) {
        quTmrMngDelete(&ctx->timer);
        ctx->timer_made = false;
    }
    qconn_release(&ctx->conn);
    qs_empty_commands(ctx);
    qs_empty_queues(ctx);
    for (int i = 0; i < ctx->channel_count; ++i) sbufQueueDestroy(&ctx->channels[i].queue, 0);
    sbufQueueDestroy(&ctx->control, 0);
    ctx->channel_count = 0;
    if (ctx->pool != nullptr) sbufPoolRelease(ctx->pool);
    ctx->pool = nullptr;
    ctx->own_id = 0;
    ctx->local_disc = false;
    ctx->state = 0;
    ctx->kind = 0;
    quContextRelease(ctx);
}

// ---- game data ----

void qs_queue_game_data(QWS_CONTEXT* ctx, int channel, QWS_SBUF* m) {
    QWS_CHANNEL* c = game_channel(channel) ? qs_channel(ctx, channel) : nullptr;
    if (c == nullptr || qmsg_len(m) < 4) {
        qmsg_give_back(ctx, m);
        return;
    }
    qmsg_skip(m, 4);
    qmsg_len(m) -= 4;
    sbufQueueAppend(&c->queue, m);
}

static int put_game_data(QWS_CONTEXT* h, uint32_t to, int channel, const void* data, int32_t len, int mode,
                         bool matching) {
    if (!quIsInit()) return qu_fail(QU_ERR_NOT_INIT);
    if (h == nullptr || data == nullptr) return qu_fail(QU_ERR_NULL);
    if (len <= 0 || len > QU_GAME_DATA_MAX || (channel % 2 == 1 && len > QU_GAME_DATA_UNREL_MAX))
        return qu_fail(QU_ERR_RANGE);
    if (mode < 0 || mode > 3 || !game_channel(channel)) return qu_fail(QU_ERR_RANGE);
    if (!quContextValid(h)) return qu_fail(QU_ERR_HANDLE);
    if (qs_channel(h, channel) == nullptr) return qu_fail(QU_ERR_RANGE);
    if (matching) to = h->peer_id;
    uint32_t nib = to >> 28;
    if (nib < 1 || nib > 11) return qu_fail(QU_ERR_ID_KIND);
    int st = h->state;
    switch (nib) {
        case 1:
            if (st != 7 && st != 14 && st != 17) return qu_fail(QU_ERR_STATE);
            mode = 0;
            break;
        case 4:
            if (st != 14 && st != 17) return qu_fail(QU_ERR_STATE);
            if (st == 17 && mode != 0) return qu_fail(QU_ERR_RANGE);
            break;
        case 5:
        case 6:
            if (st != 17) return qu_fail(QU_ERR_STATE);
            break;
        case 11:
            if (st != 4) return qu_fail(QU_ERR_STATE);
            break;
        default:
            return qu_fail(QU_ERR_ID_KIND);
    }
    static const uint16_t flags[4] = {0x0000, 0x8000, 0x4000, 0xC000};
    std::vector<uint8_t> msg(size_t(12 + qu_pad4(len + 4)), 0);
    qmsg_header(msg.data(), 0, len + 4, h->own_id, to);
    put_u16be(msg.data() + 14, flags[mode]);
    std::memcpy(msg.data() + 16, data, size_t(len));
    int r = qconn_send(&h->conn, msg.data(), int32_t(msg.size()), channel, matching);
    return r == 0 ? 0 : qu_fail(r);
}

int quPutGameData(QWS_CONTEXT* h, uint32_t to, int channel, const void* data, int32_t len, int mode) {
    return put_game_data(h, to, channel, data, len, mode, false);
}

int quMcSendGameData(QWS_CONTEXT* h, int channel, const void* data, int32_t len) {
    if (h != nullptr && quContextValid(h) && h->peer_id == 0) return qu_fail(QU_ERR_STATE);
    return put_game_data(h, 0, channel, data, len, 0, true);
}

static int game_data_checks(QWS_CONTEXT* h, int channel) {
    if (!game_channel(channel)) return QU_ERR_RANGE;
    int e = qs_check_handle(h);
    if (e != 0) return e;
    if (qs_channel(h, channel) == nullptr) return QU_ERR_RANGE;
    return 0;
}

int quGetGameDataInfo(QWS_CONTEXT* h, int channel, QWS_INFO* info) {
    if (info == nullptr) return qu_fail(QU_ERR_NULL);
    int e = game_data_checks(h, channel);
    if (e != 0) return qu_fail(e);
    QWS_CHANNEL* c = qs_channel(h, channel);
    QWS_SBUF* m = sbufQueuePeek(&c->queue);
    if (m == nullptr) return 1;
    if (qmsg_type(m) != 0 && qmsg_type(m) != 128) {
        sbufQueueRemove(&c->queue, m);
        qmsg_give_back(h, m);
        return qu_fail(QU_ERR_MESSAGE);
    }
    info->kind = QU_KIND_GAME_DATA;
    info->word = 4;
    info->length = int32_t(qmsg_len(m));
    info->sender = qmsg_sender(m);
    return 0;
}

int quRecvGameData(QWS_CONTEXT* h, int channel, int32_t size, void* buffer) {
    if (buffer == nullptr) return qu_fail(QU_ERR_NULL);
    int e = game_data_checks(h, channel);
    if (e != 0) return qu_fail(e);
    if (size < 4) return qu_fail(QU_ERR_RANGE);
    QWS_CHANNEL* c = qs_channel(h, channel);
    QWS_SBUF* m = sbufQueuePeek(&c->queue);
    if (m == nullptr) return 0;
    int32_t len = int32_t(qmsg_len(m));
    if (len <= size) {
        qmsg_read(m, 0, buffer, len);
        sbufQueueRemove(&c->queue, m);
        qmsg_give_back(h, m);
        return len;
    }
    qmsg_read(m, 0, buffer, size);
    qmsg_skip(m, size);
    qmsg_len(m) -= uint32_t(size);
    return size;
}

int quMcGetGameDataInfo(QWS_CONTEXT* h, int channel, QWS_INFO* info) { return quGetGameDataInfo(h, channel, info); }
int quMcRecvGameData(QWS_CONTEXT* h, int channel, int32_t size, void* buffer) {
    return quRecvGameData(h, channel, size, buffer);
}

// ---- events ----

void qs_queue_event(QWS_CONTEXT* ctx, QWS_SBUF* m) {
    QWS_CHANNEL* c = qs_channel(ctx, 2);
    if (c == nullptr) {
        qmsg_give_back(ctx, m);
        return;
    }
    uint8_t t = qmsg_type(m);
    if (t == 193) {
        uint8_t w[4] = {};
        qmsg_read(m, 0, w, 4);
        uint32_t id = get_u32be(w);
        if (id != 0 && id == ctx->lobby_id) {
            ctx->lobby_id = 0;
            if (ctx->state == 13 || ctx->state == 14) ctx->state = QU_ST_DS_JOINED;
        } else if (id != 0 && id == ctx->room_id) {
            ctx->room_id = 0;
            if (ctx->state == 16 || ctx->state == 17) ctx->state = QU_ST_DS_LOBBY;
            ctx->attribute &= ~(1u << 30);
        }
    } else if (t == 198) {
        std::vector<uint8_t> b = message_bytes(m);
        if (attr_decoded(b.data(), int32_t(b.size())) < 0) {
            quErrSet(QU_ERR_MESSAGE);
            qmsg_give_back(ctx, m);
            return;
        }
    }
    m->ssn = 0;  // attribute block: leading word not yet read
    sbufQueueAppend(&c->queue, m);
}

int quGetEvtInfo(QWS_CONTEXT* h, QWS_INFO* info) {
    if (h == nullptr || info == nullptr) return qu_fail(QU_ERR_NULL);
    int e = qs_check_handle(h);
    if (e != 0) return qu_fail(e);
    QWS_CHANNEL* c = qs_channel(h, 2);
    if (c == nullptr) return qu_fail(QU_ERR_INTERNAL);
    QWS_SBUF* m = sbufQueuePeek(&c->queue);
    if (m == nullptr) {
        if (!h->local_disc) return 1;
        info->kind = QU_KIND_DISCONNECT;
        info->word = 4;
        info->length = 4;
        info->sender = h->peer_id;
        return 0;
    }
    int kind = event_kind(m);
    if (kind == 0) {
        sbufQueueRemove(&c->queue, m);
        qmsg_give_back(h, m);
        return qu_fail(QU_ERR_MESSAGE);
    }
    info->kind = kind;
    info->length = int32_t(qmsg_len(m));
    info->word = info->length;
    info->sender = qmsg_sender(m);
    if (qmsg_type(m) == 198) {
        std::vector<uint8_t> b = message_bytes(m);
        int32_t dec = 0;
        if (m->ssn == 0) {
            dec = attr_decoded(b.data(), int32_t(b.size()));
        } else {
            // A partly read block: what is left holds attributes only.
            for (size_t i = 0; i + 2 <= b.size(); i += 2 + size_t(b[i + 1])) {
                int len = b[i + 1];
                dec += len == 0 ? 8 : 4 + qu_pad4(len);
            }
        }
        info->length = dec;
        info->word = dec < 268 ? dec : 268;
    }
    return 0;
}

int quRecvEvent(QWS_CONTEXT* h, int32_t size, void* buffer) {
    if (buffer == nullptr) return qu_fail(QU_ERR_NULL);
    if (size <= 0) return qu_fail(QU_ERR_RANGE);
    int e = qs_check_handle(h);
    if (e != 0) return qu_fail(e);
    QWS_CHANNEL* c = qs_channel(h, 2);
    if (c == nullptr) return qu_fail(QU_ERR_INTERNAL);
    auto* out = static_cast<uint8_t*>(buffer);
    QWS_SBUF* m = sbufQueuePeek(&c->queue);
    if (m == nullptr) {
        if (!h->local_disc) return 0;
        if (size < 4) return qu_fail(QU_ERR_RANGE);
        int32_t reason = h->local_disc_reason;
        put_host32(out, uint32_t(reason));
        end_session(h, reason == QU_ERR_CLOSED_BY_APP);
        return 4;
    }
    QWS_INFO info;
    if (quGetEvtInfo(h, &info) != 0) return -1;
    uint8_t t = qmsg_type(m);
    if (t != 198) {
        if (size < int32_t(qmsg_len(m))) {
            sbufQueueRemove(&c->queue, m);
            qmsg_give_back(h, m);
            return qu_fail(QU_ERR_RANGE);
        }
        uint8_t w[12] = {};
        qmsg_read(m, 0, w, int32_t(qmsg_len(m)) < 12 ? int32_t(qmsg_len(m)) : 12);
        int words = (t == 192 || t == 195) ? 2 : (t == 194) ? 3 : 1;
        int32_t n = 0;
        if (t == 199) {
            put_host32(out, get_u16be(w));
            n = 4;
        } else {
            if (size < words * 4) {
                sbufQueueRemove(&c->queue, m);
                qmsg_give_back(h, m);
                return qu_fail(QU_ERR_RANGE);
            }
            for (int i = 0; i < words; ++i) put_host32(out + 4 * i, get_u32be(w + 4 * i));
            n = words * 4;
        }
        sbufQueueRemove(&c->queue, m);
        qmsg_give_back(h, m);
        if (t == 207) end_session(h, int32_t(get_u32be(w)) == QU_ERR_CLOSED_BY_APP);
        return n;
    }
    int32_t written = 0;
    if (m->ssn == 0) {
        if (size < info.word) {
            sbufQueueRemove(&c->queue, m);
            qmsg_give_back(h, m);
            return qu_fail(QU_ERR_RANGE);
        }
        uint8_t lead[4] = {};
        qmsg_read(m, 0, lead, 4);
        put_host32(out, lead[0]);
        written = 4;
        qmsg_skip(m, 4);
        qmsg_len(m) -= 4;
        m->ssn = 1;
    }
    while (qmsg_len(m) >= 2) {
        uint8_t head[2];
        qmsg_read(m, 0, head, 2);
        int tag = head[0];
        int len = head[1];
        int32_t need = 4 + (len == 0 ? 4 : qu_pad4(len));
        if (written + need > size) return written;
        uint8_t val[256] = {};
        qmsg_read(m, 2, val, len);
        out[written] = uint8_t(len);
        out[written + 1] = uint8_t(tag);
        out[written + 2] = 0;
        out[written + 3] = 0;
        std::memset(out + written + 4, 0, size_t(need - 4));
        if (len == 2 && attr_host16(tag)) {
            put_host16(out + written + 4, get_u16be(val));
        } else if (len > 0) {
            std::memcpy(out + written + 4, val, size_t(len));
        }
        written += need;
        qmsg_skip(m, 2 + len);
        qmsg_len(m) -= uint32_t(2 + len);
    }
    sbufQueueRemove(&c->queue, m);
    qmsg_give_back(h, m);
    return written;
}

int quMcGetEvtInfo(QWS_CONTEXT* h, QWS_INFO* info) { return quGetEvtInfo(h, info); }
int quMcRecvEvent(QWS_CONTEXT* h, int32_t size, void* buffer) { return quRecvEvent(h, size, buffer); }

// ---- commands ----

int quGetCmdInfo(QWS_CONTEXT* h, QWS_INFO* info) {
    if (h == nullptr || info == nullptr) return qu_fail(QU_ERR_NULL);
    int e = qs_check_handle(h);
    if (e != 0) return qu_fail(e);
    QWS_CMD* c = oldest(h);
    if (c == nullptr || (c->state != 3 && c->state != 4)) return 1;
    info->kind = c->kind;
    info->word = c->min_read;
    info->length = c->remaining;
    info->sender = c->sender;
    return 0;
}

int quRecvCmdRsp(QWS_CONTEXT* h, int32_t size, void* buffer) {
    if (buffer == nullptr) return qu_fail(QU_ERR_NULL);
    if (size <= 0) return qu_fail(QU_ERR_RANGE);
    int e = qs_check_handle(h);
    if (e != 0) return qu_fail(e);
    QWS_CMD* c = oldest(h);
    if (c == nullptr) return qu_fail(QU_ERR_INTERNAL);
    if (c->state == 1 || c->state == 2) return 0;
    if (c->state != 3 && c->state != 4) return qu_fail(QU_ERR_INTERNAL);
    if (size < c->min_read) return qu_fail(QU_ERR_RANGE);
    std::vector<uint8_t> rec;
    if (c->kind == QU_KIND_ROOM) {
        rec.assign(20, 0);
        put_host32(rec.data(), c->status);
        put_host16(rec.data() + 4, c->id);
        rec[6] = uint8_t(c->flags & 6);
        put_host32(rec.data() + 8, c->lobby);
        put_host32(rec.data() + 12, c->sender);
        put_host32(rec.data() + 16, c->word);
    } else {
        rec.assign(8, 0);
        put_host32(rec.data(), c->status);
        put_host16(rec.data() + 4, c->id);
        if (c->kind == QU_KIND_APP && c->reply != nullptr) {
            std::vector<uint8_t> d = message_bytes(c->reply);
            rec.insert(rec.end(), d.begin(), d.end());
        }
    }
    int32_t left = int32_t(rec.size()) - c->read_pos;
    int32_t n = left < size ? left : size;
    std::memcpy(buffer, rec.data() + c->read_pos, size_t(n));
    c->read_pos += n;
    c->remaining = int32_t(rec.size()) - c->read_pos;
    if (c->remaining > 0) {
        c->state = 4;
        return n;
    }
    int kind = c->kind;
    qs_free_command(h, c);
    if (kind == QU_KIND_LEAVE) end_session(h, false);
    return n;
}

int quSendAppCmd(QWS_CONTEXT* h, const void* data, int32_t len, uint16_t* cmd_id) {
    if (cmd_id == nullptr) return qu_fail(QU_ERR_NULL);
    if (len > 255 || len < 0) return qu_fail(QU_ERR_RANGE);
    if (len > 0 && data == nullptr) return qu_fail(QU_ERR_NULL);
    int e = qs_check_handle(h);
    if (e != 0) return qu_fail(e);
    if (h->state != 7 && h->state != 14 && h->state != 17) return qu_fail(QU_ERR_STATE);
    QWS_CMD* c = qs_take_command(h, QU_KIND_APP, 8);
    if (c == nullptr) return -1;
    std::vector<uint8_t> msg(size_t(12 + 16 + qu_pad4(len)), 0);
    qmsg_header(msg.data(), 31, len + 16, h->own_id, 0xB0000000u | (h->own_id & 0x0FC00000u));
    uint8_t* b = msg.data() + 12;
    put_u16be(b, c->id);
    b[3] = uint8_t(len);
    put_u32be(b + 12, h->own_id);
    if (len > 0) std::memcpy(b + 16, data, size_t(len));
    int r = qconn_send(&h->conn, msg.data(), int32_t(msg.size()), 0, true);
    if (r != 0) {
        qs_free_command(h, c);
        return qu_fail(QU_ERR_NO_BUFFER);
    }
    *cmd_id = c->id;
    return 0;
}

void qs_on_reply(QWS_CONTEXT* ctx, int channel, QWS_SBUF* m) {
    uint8_t t = qmsg_type(m);
    uint8_t head[4] = {};
    if (qmsg_len(m) < 3 || !qmsg_read(m, 0, head, 3)) {
        quErrSet(QU_ERR_MESSAGE);
        qmsg_give_back(ctx, m);
        return;
    }
    QWS_CMD* c = qs_find_command(ctx, get_u16be(head));
    if (c == nullptr || c->state != 1) {
        quErrSet(QU_ERR_INTERNAL);
        qmsg_give_back(ctx, m);
        return;
    }
    uint8_t status = head[2];
    auto reject = [&] {
        qs_free_command(ctx, c);
        quErrSet(QU_ERR_INTERNAL);
        qmsg_give_back(ctx, m);
    };
    if (t >= 131 && t <= 134) {
        if (t == 131 || t == 132) quTmrMngStop(&ctx->timer);
        c->sender = qmsg_sender(m);
        c->status = status;
        c->remaining = 8;
        if (c->kind == QU_KIND_JOIN) {
            qmsg_give_back(ctx, m);
            if (status == 0) {
                c->state = 3;
                ctx->state = QU_ST_DS_JOINED;
            } else {
                c->state = 2;
                ctx->state = QU_ST_DS_REFUSED;
            }
        } else if (c->kind == QU_KIND_LEAVE) {
            qmsg_give_back(ctx, m);
            if (status == 0) ctx->peer_id = 0;
            c->state = 2;
            if (ctx->state == QU_ST_DS_LEAVING) ctx->state = QU_ST_DS_LEFT;
        } else {
            reject();
        }
        return;
    }
    if (t == 145 || t == 159) {
        if (qs_channel(ctx, channel) == nullptr) {
            reject();
            return;
        }
    }
    if (t == 145 && c->kind == QU_KIND_ROOM) {
        uint8_t b[12] = {};
        if (!qmsg_read(m, 0, b, qmsg_len(m) < 12 ? int32_t(qmsg_len(m)) : 12)) {
            reject();
            return;
        }
        uint32_t sender = qmsg_sender(m);
        uint32_t nib = sender >> 28;
        if (status == 0) {
            ctx->state = QU_ST_DS_ROOM;
            ctx->lobby_id = get_u32be(b + 4);
            ctx->room_id = sender;
            if ((b[3] & 4) != 0) ctx->attribute |= 1u << 30;
        } else if (nib == 4) {
            ctx->state = QU_ST_DS_LOBBY;
            ctx->lobby_id = sender;
            ctx->room_id = 0;
        } else if (nib == 3) {
            ctx->state = QU_ST_DS_JOINED;
            ctx->lobby_id = 0;
            ctx->room_id = 0;
        } else {
            reject();
            return;
        }
        c->sender = sender;
        c->status = status;
        c->flags = b[3];
        c->lobby = get_u32be(b + 4);
        c->word = get_u32be(b + 8);
        c->state = 3;
        c->remaining = 20;
        c->min_read = 20;
        qmsg_give_back(ctx, m);
        return;
    }
    if (t == 159 && c->kind == QU_KIND_APP) {
        if (m->next != m) {
            qs_free_command(ctx, c);
            quErrSet(QU_ERR_MESSAGE);
            qmsg_give_back(ctx, m);
            return;
        }
        c->sender = qmsg_sender(m);
        c->status = status;
        qmsg_skip(m, 4);
        qmsg_len(m) = qmsg_len(m) >= 4 ? qmsg_len(m) - 4 : 0;
        c->reply = m;
        c->remaining = 8 + int32_t(qmsg_len(m));
        c->min_read = c->remaining;
        c->state = 3;
        return;
    }
    reject();
}

// ---- closing ----

int quCloseSession(QWS_CONTEXT* h) {
    if (h == nullptr) return qu_fail(QU_ERR_NULL);
    int e = qs_check_handle(h);
    if (e != 0) return qu_fail(e);
    if (h->timer_made) quTmrMngStop(&h->timer);
    qconn_shutdown(&h->conn);
    qs_post_disconnect(h, QU_ERR_CLOSED_BY_APP);
    return 0;
}

// ---- poll passes ----

void qconn_deliver_pass() {
    QWS_CONTEXT* ctx = quContextCurrent();
    if (ctx == nullptr) return;
    if (QWS_CMD* c = oldest(ctx)) {
        QWS_CHANNEL* ch0 = qs_channel(ctx, 0);
        if (ch0 != nullptr && ch0->func != nullptr && (c->state == 3 || c->state == 4)) ch0->func(ctx, ch0->user);
    }
    for (int i = 0; quContextValid(ctx) && i < ctx->channel_count; ++i) {
        QWS_CHANNEL& c = ctx->channels[i];
        if (c.func == nullptr) continue;
        // A callback that takes nothing would spin for ever: stop when the queue stops shrinking.
        int32_t before = c.queue.count;
        while (quContextValid(ctx) && c.queue.count > 0) {
            c.func(ctx, c.user);
            if (!quContextValid(ctx) || c.queue.count >= before) break;
            before = c.queue.count;
        }
    }
}

void qconn_send_pass() {
    QWS_CONTEXT* ctx = quContextCurrent();
    if (ctx != nullptr && ctx->conn.tstate == 2) qconn_flush(&ctx->conn);
}

// ---- view ----

bool quSessionView(const QWS_CONTEXT* h, QuSessionView* out) {
    if (out == nullptr || qs_check_handle(h) != 0) return false;
    out->state = h->state;
    out->conn_state = h->conn.state;
    out->own_id = h->own_id;
    out->peer_id = h->peer_id;
    out->lobby_id = h->lobby_id;
    out->room_id = h->room_id;
    out->attribute = h->attribute;
    out->local_port = h->local_port;
    out->pending_commands = h->pending_count;
    return true;
}
