// ESCTP data path: chunks from messages, packing under the peer's window, SACKs and
// the gap list, retransmission, per-stream order, reassembly and delivery.
#include <cstring>

#include "base/bytes.h"
#include "gamenet/esctp_internal.h"
#include "gamenet/qu_core.h"

using bytes::get_u16be;
using bytes::get_u32be;
using bytes::put_u16be;
using bytes::put_u32be;

namespace esctp {

namespace {

constexpr int kLargeChunk = 652;
constexpr int kBundleLimit = 1304;

bool s16_le(uint16_t a, uint16_t b) { return int16_t(uint16_t(a - b)) <= 0; }
bool s16_lt(uint16_t a, uint16_t b) { return int16_t(uint16_t(a - b)) < 0; }

// A queued packet's early resends (by SACK reports and probes) are kept in its run
// count, which only received fragments use otherwise; they do not count as tries.
uint16_t& early_resends(QWS_SBUF* p) { return p->run_count; }

// Only a packet sent once gives a round-trip sample: the acknowledgement of a resent
// one cannot be told apart from the acknowledgement of its first sending.
bool sent_once(QWS_SBUF* p) { return p->tx_count == 0 && early_resends(p) == 0; }

// Sends a duplicate of a queued packet now, without touching the timer or its tries.
bool resend(QWS_ESCTP_TCB* a, QWS_SBUF* p) {
    QWS_SBUF* dupb = sbufCopy(p);
    if (dupb == nullptr) return false;  // its earlier copy still waits in the socket's queue
    if (early_resends(p) < 0xFFFF) early_resends(p)++;
    p->send_time = quClockTicks();
    send_buffer(a, dupb);
    return true;
}

QWS_ORDER_SLOT* slot_of(QWS_ESCTP_TCB* a, int stream) {
    if (a->order.slots == nullptr || stream < 0 || stream > 255) return nullptr;
    uint8_t i = a->order.map[stream];
    if (i == 0xFF || i >= a->order.count) return nullptr;
    return &a->order.slots[i];
}

uint16_t next_ssn(QWS_ESCTP_TCB* a, int stream) {
    QWS_ORDER_SLOT* s = slot_of(a, stream);
    if (s == nullptr || (s->flags & 4) != 0) return 0;
    return s->next_ssn++;
}

// ---- gap list ----
// Blocks are kept ascending in two arrays; lookups are binary searches, since a lossy
// path can hold hundreds of gaps.

// Index of the first block starting above t.
int block_index(const QWS_GAPMAN* g, uint32_t t) {
    int lo = 0;
    int hi = g->count;
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (sle(g->start[mid], t)) lo = mid + 1; else hi = mid;
    }
    return lo;
}

bool in_block(const QWS_GAPMAN* g, uint32_t t) {
    int i = block_index(g, t);
    return i > 0 && sle(t, g->end[i - 1]);
}

bool is_dup(const QWS_GAPMAN* g, uint32_t t) { return sle(t, g->cum) || in_block(g, t); }

void remove_blocks(QWS_GAPMAN* g, int at, int n) {
    int rest = g->count - at - n;
    if (rest > 0) {
        std::memmove(g->start + at, g->start + at + n, size_t(rest) * sizeof g->start[0]);
        std::memmove(g->end + at, g->end + at + n, size_t(rest) * sizeof g->end[0]);
    }
    g->count -= n;
}

bool needs_block(const QWS_GAPMAN* g, uint32_t t) {
    if (t == g->cum + 1) return false;
    int i = block_index(g, t);
    bool join_prev = i > 0 && g->end[i - 1] + 1 == t;
    bool join_next = i < g->count && g->start[i] == t + 1;
    return !join_prev && !join_next;
}

// 0 recorded, 1 duplicate, -1 the gap list is full.
int record_tsn(QWS_ESCTP_TCB* a, uint32_t t) {
    QWS_GAPMAN* g = &a->gaps;
    if (is_dup(g, t)) return 1;
    if (t != a->expected_tsn) a->ooo_seen++;
    if (t == g->cum + 1) {
        g->cum = t;
        if (g->count > 0 && g->start[0] == t + 1) {
            g->cum = g->end[0];
            remove_blocks(g, 0, 1);
        }
        if (slt(g->highest, g->cum)) g->highest = g->cum;
        return 0;
    }
    int i = block_index(g, t);
    bool join_prev = i > 0 && g->end[i - 1] + 1 == t;
    bool join_next = i < g->count && g->start[i] == t + 1;
    if (join_prev && join_next) {
        g->end[i - 1] = g->end[i];
        remove_blocks(g, i, 1);
    } else if (join_prev) {
        g->end[i - 1] = t;
    } else if (join_next) {
        g->start[i] = t;
    } else {
        if (g->count >= g->capacity) return -1;
        int rest = g->count - i;
        if (rest > 0) {
            std::memmove(g->start + i + 1, g->start + i, size_t(rest) * sizeof g->start[0]);
            std::memmove(g->end + i + 1, g->end + i, size_t(rest) * sizeof g->end[0]);
        }
        g->start[i] = t;
        g->end[i] = t;
        g->count++;
    }
    if (slt(g->highest, t)) g->highest = t;
    return 0;
}

// ---- delivery ----

void deliver(QWS_ESCTP_TCB* a, int stream, QWS_SBUF* m) {
    m->owner = a->owner;
    if (g_work.data != nullptr) {
        g_work.data(stream, m);
    } else {
        quEsctpRelease(a, m);
    }
}

void drop(QWS_ESCTP_TCB* a, QWS_SBUF* m) { quEsctpRelease(a, m); }

int deliver_ordered(QWS_ESCTP_TCB* a, QWS_SBUF* m) {
    int stream = m->stream;
    if ((m->reliability & 4) != 0) {
        deliver(a, stream, m);
        return 1;
    }
    QWS_ORDER_SLOT* s = slot_of(a, stream);
    if (s == nullptr || !s->has_queue) {
        drop(a, m);
        return -1;
    }
    uint16_t ssn = m->ssn;
    if (ssn == uint16_t(s->last_ssn + 1)) {
        s->last_ssn = ssn;
        deliver(a, stream, m);
        int n = 1;
        while (QWS_SBUF* f = sbufQueuePeek(&s->reorder)) {
            if (s16_le(f->ssn, s->last_ssn)) {  // a repeated SSN from a faulty peer
                sbufQueuePop(&s->reorder);
                a->held--;
                drop(a, f);
                continue;
            }
            if (f->ssn != uint16_t(s->last_ssn + 1)) break;
            sbufQueuePop(&s->reorder);
            a->held--;
            s->last_ssn = f->ssn;
            deliver(a, stream, f);
            ++n;
        }
        return n;
    }
    if (s16_le(ssn, s->last_ssn)) {
        drop(a, m);
        return -2;
    }
    if (m->next == m) m = sbufCompact(m);
    QWS_SBUF* pos = s->reorder.last;
    while (pos != nullptr && s16_lt(ssn, pos->ssn)) pos = pos->qprev;
    sbufQueueInsertAfter(&s->reorder, pos, m);
    a->held++;
    return 0;
}

int deliver_latest(QWS_ESCTP_TCB* a, QWS_SBUF* m) {
    int stream = m->stream;
    if ((m->reliability & 4) != 0) {
        deliver(a, stream, m);
        return 1;
    }
    QWS_ORDER_SLOT* s = slot_of(a, stream);
    if (s == nullptr) {
        drop(a, m);
        return -1;
    }
    uint16_t behind = uint16_t(s->last_ssn - m->ssn);
    if (behind <= 0x7FFE) {
        drop(a, m);
        return 0;
    }
    s->last_ssn = m->ssn;
    deliver(a, stream, m);
    return 1;
}

// Inserts a fragment and returns a complete message (fragments chained in TSN
// order) when one is now whole, else null.
QWS_SBUF* reassemble(QWS_ESCTP_TCB* a, QWS_SBUF* f) {
    f = sbufCompact(f);
    QWS_SBUF* pos = a->reasm.last;
    while (pos != nullptr && slt(f->tsn, pos->tsn)) pos = pos->qprev;
    sbufQueueInsertAfter(&a->reasm, pos, f);
    a->held++;
    QWS_SBUF* first = f;
    while ((first->chunk_flags & F_B) == 0) {
        QWS_SBUF* prev = first->qprev;
        if (prev == nullptr || prev->tsn != first->tsn - 1 || (prev->chunk_flags & F_E) != 0) return nullptr;
        first = prev;
    }
    QWS_SBUF* last = first;
    int n = 1;
    while ((last->chunk_flags & F_E) == 0) {
        QWS_SBUF* next = last->qnext;
        if (next == nullptr || next->tsn != last->tsn + 1 || (next->chunk_flags & F_B) != 0) return nullptr;
        last = next;
        ++n;
    }
    QWS_SBUF* b = first->qnext;
    sbufQueueRemove(&a->reasm, first);
    for (int i = 1; i < n && b != nullptr; ++i) {
        QWS_SBUF* nx = b->qnext;
        sbufQueueRemove(&a->reasm, b);
        sbufRingAppend(first, b);
        b = nx;
    }
    a->held -= n;
    first->run_count = uint16_t(n);
    return first;
}

// Takes the payload of a chunk: in the packet's own buffer or copied.
QWS_SBUF* take_payload(QWS_ESCTP_TCB* a, const uint8_t* chunk, int plen, QWS_SBUF* inplace) {
    if (inplace != nullptr) {
        inplace->data = const_cast<uint8_t*>(chunk) + 12;
        inplace->len = plen;  // the payload as received, without chunk padding
        inplace->next = inplace->prev = inplace;
        inplace->qnext = inplace->qprev = nullptr;
        return inplace;
    }
    QWS_SBUF* b = sbufAllocFrom(a->pool, plen);
    if (b == nullptr) b = sbufAlloc(plen);
    if (b == nullptr) return nullptr;
    std::memcpy(b->data, chunk + 12, size_t(plen));
    b->len = plen;
    return b;
}

}  // namespace

// Every second packet with DATA is acknowledged by the end of the receive pass, a lone
// one after the delay. One SACK covers every packet the pass read, so a burst in order
// is not answered packet by packet (each SACK is two more datagrams through the path);
// only a very long pass gets one every 64 packets, to keep clocking the sender. A packet
// that leaves a gap, arrives out of order or repeats data is acknowledged by the end of
// the pass too, and while a gap is open every fourth packet at once: the sender's fast
// retransmission counts these reports.
void ack_policy(QWS_ESCTP_TCB* a) {
    if (!a->data_in_packet) return;
    a->data_in_packet = false;
    if (a->state == QWE_ESCTP_STAT_SHUTDOWN_SENT) {
        a->sd_retries = 0;
        arm_timer(a, TK_SHUTDOWN, uint32_t(a->rto));
        send_sack(a);
        return;
    }
    if (a->data_since_sack < 0xFF) a->data_since_sack++;
    const bool gap = a->gaps.count > 0 || a->ooo_seen != 0;
    if (a->data_since_sack >= 64 || (gap && a->data_since_sack >= 4)) {
        send_sack(a);
        return;
    }
    if (a->data_since_sack >= 2 || a->gaps.count > 0 || a->ooo_seen != 0 || a->dup_seen != 0) a->sack_owed = true;
    // The delayed timer also stands behind an owed SACK: an owner that never ends its
    // pass with quEsctpPoll still gets its acknowledgements.
    if (!quTmrMngRunning(&a->sack_timer)) quTmrMngStart(&a->sack_timer, int32_t(a->sack_delay));
}

void send_owed_sack(QWS_ESCTP_TCB* a) {
    if (!a->sack_owed) return;
    if (a->state == QWE_ESCTP_STAT_CLOSED || a->sock == nullptr) {
        a->sack_owed = false;
        return;
    }
    send_sack(a);
}

namespace {

// ---- sending ----

void discharge(QWS_ESCTP_TCB* a, QWS_SBUF* pkt, int pattern) {
    if (pkt == nullptr) return;
    if (pattern < 0 || pattern > 3 || !sbufPush(pkt, 4)) {
        sbufFree(pkt);
        stat_inc(ESTAT_BAD_BUNDLE);
        return;
    }
    pkt->send_time = quClockTicks();
    pkt->tx_count = 0;
    pkt->miss_count = 0;
    early_resends(pkt) = 0;
    put_u32be(pkt->data, a->peer_tag);
    bool rel = pattern == 1 || pattern == 2 || (pattern == 0 && (pkt->reliability & 1) != 0);
    QWS_SBUF* out = pkt;
    if (rel) {
        out = sbufCopy(pkt);
        if (a->rtx.count == 0) {
            a->timer_tsn = pkt->tsn;
            arm_timer(a, TK_RTX, uint32_t(a->rto));
        }
        if (pattern == 2) pkt->len = pkt->rel_len + 4;
        sbufQueueAppend(&a->rtx, pkt);
        if (out == nullptr) return;  // the retransmission timer sends it
    }
    int sb = sack_bytes(a);
    if (quTmrMngRunning(&a->sack_timer) && out->sack_room > 0 && out->len + sb <= ESCTP_MAX_PACKET &&
        sbufTailRoom(out) >= sb + ESCTP_CHECK_BYTES) {
        out->len += write_sack(a, out->data + out->len);
        a->data_since_sack = 0;
        a->sack_owed = false;
        quTmrMngStop(&a->sack_timer);
        stat_inc(ESTAT_SACK_SENT);
    }
    send_buffer(a, out);
}

void write_chunk_header(QWS_SBUF* b, uint8_t type, uint8_t flags, uint32_t tsn, uint16_t stream, uint16_t ssn) {
    int32_t plen = b->len;
    sbufPush(b, 12);
    uint8_t* p = b->data;
    p[0] = type;
    p[1] = flags;
    put_u16be(p + 2, uint16_t(12 + plen));
    put_u32be(p + 4, tsn);
    put_u16be(p + 8, stream);
    put_u16be(p + 10, ssn);
    int32_t padded = (b->len + 3) & ~3;
    std::memset(p + b->len, 0, size_t(padded - b->len));
    b->len = padded;
    b->tsn = tsn;
    b->last_tsn = tsn;
    b->chunk_flags = flags;
    b->ssn = ssn;
}

void make_chunks(QWS_ESCTP_TCB* a, QWS_SBUF* m) {
    if (a->state != QWE_ESCTP_STAT_ESTABLISHED) {
        sbufFree(m);
        stat_inc(ESTAT_NOT_ESTABLISHED);
        return;
    }
    bool rel = (m->reliability & 1) != 0;
    bool unordered = (m->reliability & 4) != 0;
    uint16_t stream = m->stream;
    uint8_t u = unordered ? F_U : 0;
    int n = sbufMessageBuffers(m);
    if (!rel) {
        if (n > 1) {
            sbufFree(m);
            stat_inc(ESTAT_BAD_BUNDLE);
            return;
        }
        uint16_t ssn = unordered ? 0 : next_ssn(a, stream);
        write_chunk_header(m, CT_UNREL, uint8_t(F_B | F_E | u), 0, stream, ssn);
        m->reliability = unordered ? 4 : 0;
        m->rel_len = 0;
        sbufQueueAppend(&a->outbound, m);
        stat_inc(ESTAT_UNREL_SENT);
        return;
    }
    uint16_t ssn = next_ssn(a, stream);
    QWS_SBUF* cur = m;
    for (int i = 0; i < n; ++i) {
        QWS_SBUF* nxt = cur->next;
        sbufRingUnlink(cur);
        uint8_t flags = uint8_t(u | (i == 0 ? F_B : 0) | (i == n - 1 ? F_E : 0));
        write_chunk_header(cur, CT_DATA, flags, a->next_tsn++, stream, ssn);
        cur->reliability = uint32_t(1 | (unordered ? 4 : 0));
        cur->rel_len = uint16_t(cur->len);
        sbufQueueAppend(&a->outbound, cur);
        cur = nxt;
    }
    stat_inc(ESTAT_REL_SENT);
}

struct Packer {
    QWS_ESCTP_TCB* a;
    int64_t credit;
    bool charged_any = false;
    bool probed = false;
    QWS_SBUF* single = nullptr;
    QWS_SBUF* bundle = nullptr;
    bool bundle_unrel = false;
    int32_t open_rel = 0;  // reliable bytes in the open packet

    // A reliable chunk may go when the credit allows it; with nothing outstanding
    // one chunk goes anyway, so a closed window is probed and its reopening learnt.
    bool allow(int64_t need) {
        if (need <= credit) return true;
        // Probes are paced by the retransmission time-out.
        if (a->rtx.count == 0 && !charged_any && !probed &&
            quTickDiff(quClockTicks(), a->probe_time) >= a->rto) {
            probed = true;
            a->probe_time = quClockTicks();
            credit = need;
            return true;
        }
        return false;
    }
    void charge(int32_t len) {
        credit -= len;
        charged_any = true;
    }
    void discharge_open() {
        if (single != nullptr) {
            discharge(a, single, 0);
            single = nullptr;
        } else if (bundle != nullptr) {
            bool has_rel = bundle->rel_len > 0;
            discharge(a, bundle, !has_rel ? 3 : (bundle_unrel ? 2 : 1));
            bundle = nullptr;
        }
        bundle_unrel = false;
        open_rel = 0;
    }
    void bundle_add(QWS_SBUF* c) {
        bool rel = (c->reliability & 1) != 0;
        std::memcpy(bundle->data + bundle->len, c->data, size_t(c->len));
        bundle->len += c->len;
        if (rel) {
            if (bundle->rel_len == 0) bundle->tsn = c->tsn;
            bundle->last_tsn = c->tsn;
            bundle->rel_len = uint16_t(bundle->rel_len + c->len);
            bundle->reliability |= 1;
        } else {
            bundle_unrel = true;
        }
        sbufFree(c);
    }
    bool open_bundle(QWS_SBUF* c) {
        QWS_SBUF* b = sbufAllocFrom(a->pool, ESCTP_MAX_PACKET);
        if (b == nullptr) return false;
        b->data = b->start + 4;
        b->len = 0;
        b->sack_room = 64;
        b->rel_len = 0;
        b->reliability = 0;
        QWS_SBUF* s = single;
        single = nullptr;
        bundle = b;
        bundle_unrel = false;
        bundle_add(s);
        bundle_add(c);
        return true;
    }
};

void bundle_chunks(QWS_ESCTP_TCB* a) {
    // The window bounds the bytes in flight: what is still unacknowledged counts against it.
    const int64_t in_flight = int64_t(a->rtx.bytes) - 4 * int64_t(a->rtx.count);
    // Never more than ESCTP_FLIGHT_LIMIT in flight, whatever the peer offers: a queue
    // built behind a whole window delays every resend by the time it takes to drain.
    const int64_t wnd = a->peer_rwnd < uint32_t(ESCTP_FLIGHT_LIMIT) ? int64_t(a->peer_rwnd) : ESCTP_FLIGHT_LIMIT;
    Packer pk{a, wnd - (in_flight > 0 ? in_flight : 0)};
    while (QWS_SBUF* c = sbufQueuePop(&a->outbound)) {
        const int32_t L = c->len;
        const bool rel = (c->reliability & 1) != 0;
        if (L > kLargeChunk) {
            pk.discharge_open();
            if (rel && !pk.allow(L)) {
                sbufQueuePushFront(&a->outbound, c);
                stat_inc(ESTAT_WINDOW_STOP);
                break;
            }
            if (rel) pk.charge(L);
            discharge(a, c, 0);
            continue;
        }
        if (pk.single == nullptr && pk.bundle == nullptr) {
            if (rel) {
                if (!pk.allow(L)) {
                    sbufQueuePushFront(&a->outbound, c);
                    stat_inc(ESTAT_WINDOW_STOP);
                    break;
                }
                pk.charge(L);
                pk.open_rel = L;
            }
            pk.single = c;
            continue;
        }
        if (rel) {
            bool after_unrel = (pk.single != nullptr && (pk.single->reliability & 1) == 0) ||
                               (pk.bundle != nullptr && pk.bundle_unrel);
            if (after_unrel) {
                pk.discharge_open();
                if (!pk.allow(L)) {
                    sbufQueuePushFront(&a->outbound, c);
                    stat_inc(ESTAT_WINDOW_STOP);
                    break;
                }
                pk.charge(L);
                pk.open_rel = L;
                pk.single = c;
                continue;
            }
            if (int64_t(pk.open_rel) + L > pk.credit) {
                sbufQueuePushFront(&a->outbound, c);
                pk.discharge_open();
                stat_inc(ESTAT_WINDOW_STOP);
                break;
            }
        }
        int32_t open_len = pk.single != nullptr ? pk.single->len : pk.bundle->len;
        if (open_len + L <= kBundleLimit) {
            if (pk.single != nullptr) {
                QWS_SBUF* s = pk.single;
                if (!pk.open_bundle(c)) {
                    // No bundle buffer: each chunk goes alone.
                    pk.single = nullptr;
                    discharge(a, s, 0);
                    if (rel) pk.charge(L);
                    discharge(a, c, 0);
                    pk.open_rel = 0;
                    continue;
                }
            } else {
                pk.bundle_add(c);
            }
            if (rel) {
                pk.charge(L);
                pk.open_rel += L;
            }
            continue;
        }
        // Does not fit: the open packet goes and the chunk starts the next one.
        pk.discharge_open();
        if (rel) {
            if (!pk.allow(L)) {
                sbufQueuePushFront(&a->outbound, c);
                stat_inc(ESTAT_WINDOW_STOP);
                break;
            }
            pk.charge(L);
            pk.open_rel = L;
        }
        pk.single = c;
    }
    pk.discharge_open();
}

}  // namespace

void gap_reset(QWS_GAPMAN* g, uint32_t cum) {
    g->cum = cum;
    g->highest = cum;
    g->count = 0;
    g->capacity = ESCTP_GAP_TRACK;
}

namespace {
// Blocks one SACK reports, at most twelve, each within the 16-bit offset a block can
// carry: the lowest ones, and when there are more, the lowest eleven and the highest.
// The highest tells the sender what arrived last, so its round-trip samples and miss
// reports stay current while the lower gaps are being filled.
int sack_blocks(const QWS_GAPMAN* g, int idx[ESCTP_GAP_BLOCKS]) {
    int fit = g->count;
    while (fit > 0 && uint32_t(g->end[fit - 1] - g->cum) > 0xFFFFu) --fit;
    int n = 0;
    if (fit <= ESCTP_GAP_BLOCKS) {
        for (; n < fit; ++n) idx[n] = n;
        return n;
    }
    for (; n < ESCTP_GAP_BLOCKS - 1; ++n) idx[n] = n;
    idx[n++] = fit - 1;
    return n;
}
}  // namespace

// The window a SACK advertises: the free bytes, shrunk as out-of-order messages fill
// what this end may hold, so a sender of many small messages stops before they would
// be dropped (and have to come again) rather than after.
uint32_t advertised_window(const QWS_ESCTP_TCB* a) {
    const int64_t room = int64_t(ESCTP_HELD_LIMIT) - a->held;
    if (room <= 0) return 0;
    return uint32_t(uint64_t(a->own_rwnd) * uint64_t(room) / uint64_t(ESCTP_HELD_LIMIT));
}

int sack_bytes(const QWS_ESCTP_TCB* a) {
    int idx[ESCTP_GAP_BLOCKS];
    return 16 + 4 * sack_blocks(&a->gaps, idx);
}

int write_sack(QWS_ESCTP_TCB* a, uint8_t* p) {
    const QWS_GAPMAN* g = &a->gaps;
    int idx[ESCTP_GAP_BLOCKS];
    const int n = sack_blocks(g, idx);
    int len = 16 + 4 * n;
    p[0] = CT_SACK;
    p[1] = 0;
    put_u16be(p + 2, uint16_t(len));
    put_u32be(p + 4, g->cum);
    put_u32be(p + 8, advertised_window(a));
    put_u16be(p + 12, uint16_t(n));
    put_u16be(p + 14, 0);
    for (int i = 0; i < n; ++i) {
        put_u16be(p + 16 + 4 * i, uint16_t(g->start[idx[i]] - g->cum));
        put_u16be(p + 18 + 4 * i, uint16_t(g->end[idx[i]] - g->cum));
    }
    if (uint32_t(n) > g_work.cur[ESTAT_MAX_GAPS]) g_work.cur[ESTAT_MAX_GAPS] = uint32_t(n);
    return len;
}

void send_sack(QWS_ESCTP_TCB* a) {
    uint8_t img[4 + 16 + 4 * ESCTP_GAP_BLOCKS + ESCTP_CHECK_BYTES];
    put_u32be(img, a->peer_tag);
    int32_t n = 4 + write_sack(a, img + 4);
    send_image(a, img, n);
    stat_inc(ESTAT_SACK_SENT);
    quTmrMngStop(&a->sack_timer);
    a->data_since_sack = 0;
    a->sack_owed = false;
}

void sack_timer_cb(void* user) {
    auto* a = static_cast<QWS_ESCTP_TCB*>(user);
    if (a->state == QWE_ESCTP_STAT_CLOSED || a->sock == nullptr) return;
    send_sack(a);
}

int recv_data(QWS_ESCTP_TCB* a, const uint8_t* c, int cl, QWS_SBUF* inplace) {
    int plen = cl - 12;
    if (plen <= 0) {
        stat_inc(ESTAT_MALFORMED);
        return ESCTP_ERR_MALFORMED;
    }
    const uint32_t tsn = get_u32be(c + 4);
    const uint8_t flags = c[1];
    const bool dup = is_dup(&a->gaps, tsn);
    int result = 0;
    QWS_SBUF* m = nullptr;
    if (!dup) {
        const bool in_order = tsn == a->gaps.cum + 1;
        // Out-of-order data beyond what this association holds, or needing a gap block
        // past the list, is left unacknowledged: the peer sends it again later.
        if (!in_order && a->held >= ESCTP_HELD_LIMIT) {
            stat_inc(ESTAT_NOBUF_RECV);
            result = ESCTP_ERR_NO_BUFFER;
        } else if (!in_order && a->gaps.count >= a->gaps.capacity && needs_block(&a->gaps, tsn)) {
            stat_inc(ESTAT_GAP_OVERFLOW);
            result = ESCTP_ERR_GAPS;
        } else {
            // The buffer is taken before the TSN is recorded, so a chunk dropped for
            // want of one is never acknowledged.
            m = take_payload(a, c, plen, inplace);
            if (m == nullptr) {
                stat_inc(ESTAT_NOBUF_RECV);
                stat_set(ESTAT_LAST_ERROR, uint32_t(ESCTP_ERR_NO_BUFFER));
                result = ESCTP_ERR_NO_BUFFER;
            } else {
                record_tsn(a, tsn);
                if (sle(a->expected_tsn, a->gaps.cum)) a->expected_tsn = a->gaps.cum + 1;
            }
        }
    }
    a->data_in_packet = true;
    if (dup) {
        a->dup_seen = 1;
        stat_inc(ESTAT_DUP_RECV);
        return ESCTP_ERR_DUP;
    }
    if (m == nullptr) return result;
    stat_inc(ESTAT_DATA_RECV);
    uint32_t credit = uint32_t(plen) < a->own_rwnd ? uint32_t(plen) : a->own_rwnd;
    a->own_rwnd -= credit;
    m->credit = int32_t(credit);
    m->tsn = tsn;
    m->chunk_flags = flags;
    m->reliability = uint32_t(1 | ((flags & F_U) != 0 ? 4 : 0));
    m->stream = uint8_t(get_u16be(c + 8));
    m->ssn = get_u16be(c + 10);
    m->owner = a->owner;
    if ((flags & (F_B | F_E)) != (F_B | F_E)) {
        stat_inc(ESTAT_FRAG_RECV);
        m = reassemble(a, m);
        if (m == nullptr) return 0;
    }
    int r = deliver_ordered(a, m);
    if (r == -1) {
        stat_inc(ESTAT_NO_STREAM);
        return ESCTP_ERR_STREAM;
    }
    return r;
}

int recv_unrel(QWS_ESCTP_TCB* a, const uint8_t* c, int cl, QWS_SBUF* inplace) {
    if (a->state == QWE_ESCTP_STAT_SHUTDOWN_SENT) {
        arm_timer(a, TK_SHUTDOWN, uint32_t(a->rto));
        a->sd_retries = 0;
    }
    int plen = cl - 12;
    if (cl > 1368 || plen <= 0) {
        stat_inc(ESTAT_MALFORMED);
        return ESCTP_ERR_MALFORMED;
    }
    QWS_SBUF* m = take_payload(a, c, plen, inplace);
    if (m == nullptr) {
        stat_inc(ESTAT_NOBUF_RECV);
        return ESCTP_ERR_NO_BUFFER;
    }
    stat_inc(ESTAT_UNREL_RECV);
    m->credit = 0;
    m->tsn = 0;
    m->chunk_flags = c[1];
    m->reliability = (c[1] & F_U) != 0 ? 4 : 0;
    m->stream = uint8_t(get_u16be(c + 8));
    m->ssn = get_u16be(c + 10);
    m->owner = a->owner;
    if (deliver_latest(a, m) == -1) {
        stat_inc(ESTAT_NO_STREAM_UNREL);
        return ESCTP_ERR_STREAM;
    }
    return 0;
}

int recv_sack(QWS_ESCTP_TCB* a, const uint8_t* c, int cl) {
    if (cl < 16) {
        stat_inc(ESTAT_MALFORMED);
        return ESCTP_ERR_MALFORMED;
    }
    const uint32_t cum = get_u32be(c + 4);
    const uint32_t rwnd = get_u32be(c + 8);
    const int n = get_u16be(c + 12);
    const int d = get_u16be(c + 14);
    if (cl != 16 + 4 * n + 4 * d || n > ESCTP_GAP_BLOCKS) {
        stat_inc(ESTAT_MALFORMED);
        return ESCTP_ERR_MALFORMED;
    }
    // Every field is checked: no acknowledgement of TSNs never sent, blocks ascending.
    if (!slt(cum, a->next_tsn)) {
        stat_inc(ESTAT_MALFORMED);
        return ESCTP_ERR_MALFORMED;
    }
    uint16_t bs[ESCTP_GAP_BLOCKS];
    uint16_t be[ESCTP_GAP_BLOCKS];
    for (int i = 0; i < n; ++i) {
        bs[i] = get_u16be(c + 16 + 4 * i);
        be[i] = get_u16be(c + 18 + 4 * i);
        bool bad = bs[i] < 2 || be[i] < bs[i] || (i > 0 && bs[i] <= be[i - 1] + 1) ||
                   !slt(cum + be[i], a->next_tsn);
        if (bad) {
            stat_inc(ESTAT_MALFORMED);
            return ESCTP_ERR_MALFORMED;
        }
    }
    stat_inc(ESTAT_SACK_RECV);
    if (sle(a->lowest_unacked, cum)) a->lowest_unacked = cum + 1;
    a->peer_rwnd = rwnd;
    const uint32_t now = quClockTicks();
    a->last_sack = now;
    // Highest TSN this SACK newly acknowledges: only a SACK that acknowledges
    // something above a missing packet counts as a report that it is missing, so
    // repeated or reordered SACKs do not trigger resends.
    bool newly = false;
    uint32_t htna = 0;
    bool sample = false;  // the packet at htna was sent once
    uint32_t sample_sent = 0;
    auto acked = [&](QWS_SBUF* p) {
        if (!newly || slt(htna, p->last_tsn)) {
            htna = p->last_tsn;
            sample = sent_once(p);
            sample_sent = p->send_time;
        }
        newly = true;
        sbufQueueRemove(&a->rtx, p);
        sbufFree(p);
    };
    // Packets whose every TSN is acknowledged leave the queue.
    while (QWS_SBUF* p = sbufQueuePeek(&a->rtx)) {
        if (!sle(p->last_tsn, cum)) break;
        acked(p);
    }
    if (n != 0) {
        int bi = 0;
        QWS_SBUF* p = sbufQueuePeek(&a->rtx);
        while (p != nullptr && bi < n) {
            QWS_SBUF* next = p->qnext;
            uint32_t lo = cum + bs[bi];
            uint32_t hi = cum + be[bi];
            if (slt(hi, p->tsn)) {
                ++bi;
                continue;
            }
            if (sle(lo, p->tsn) && sle(p->last_tsn, hi)) acked(p);
            p = next;
        }
    }
    if (!newly) return 0;
    // One round-trip sample per SACK, from the latest packet it newly acknowledges: older
    // ones may have waited at the receiver beyond the twelve blocks a SACK reports. A
    // sample is taken as at most twice the current estimate, so a stale acknowledgement
    // cannot blow the estimate up at once while a path that really got slower is still
    // learnt within a few samples.
    if (sample) {
        int32_t r = quTickDiff(now, sample_sent);
        if (a->rtt_measured && int64_t(r) > 2 * int64_t(round_trip(a))) r = 2 * round_trip(a);
        update_rto(a, uint32_t(r));
    }
    if (n == 0) return 0;
    QWS_SBUF* p = nullptr;
    // Fast retransmission: a packet still queued below the highest newly acknowledged
    // TSN is reported missing; the fourth report resends it at once. A packet resent
    // this way is resent again only after a round trip without its acknowledgement,
    // so a lost resend is recovered without waiting for the timer.
    for (p = sbufQueuePeek(&a->rtx); p != nullptr && slt(p->last_tsn, htna); p = p->qnext) {
        if (p->miss_count < 0xFF) p->miss_count++;
        if (p->miss_count <= 3) continue;
        if (early_resends(p) != 0 && quTickDiff(now, p->send_time) < round_trip(a)) continue;
        if (resend(a, p)) {
            p->miss_count = 0;
            stat_inc(ESTAT_FAST_RTX);
        }
    }
    return 0;
}

void rtx_expired(QWS_ESCTP_TCB* a) {
    if (a->state == QWE_ESCTP_STAT_CLOSED) return;
    QWS_SBUF* p = sbufQueuePeek(&a->rtx);
    if (p == nullptr) return;
    QWS_SBUF* dupb = sbufCopy(p);
    if (dupb == nullptr) {
        // The earlier copy still waits to go out: try again after the same back-off.
        a->timer_tsn = p->tsn;
        arm_timer(a, TK_RTX, backoff(a, p->tx_count));
        return;
    }
    p->tx_count++;
    if (p->tx_count > g_work.rtx_tries) {
        sbufQueueRemove(&a->rtx, p);
        sbufFree(dupb);
        sbufFree(p);
        stat_inc(ESTAT_DATA_EXHAUSTED);
        fail_assoc(a, ESCTP_ERR_RETRIES);
        return;
    }
    a->timer_tsn = p->tsn;
    arm_timer(a, TK_RTX, backoff(a, p->tx_count));
    stat_inc(ESTAT_TIMER_RTX);
    p->send_time = quClockTicks();
    p->miss_count = 0;
    send_buffer(a, dupb);
}

void probe_expired(QWS_ESCTP_TCB* a) {
    if (a->state < QWE_ESCTP_STAT_ESTABLISHED || !a->rtt_measured) return;
    QWS_SBUF* p = sbufQueuePeek(&a->rtx);
    if (p == nullptr) return;
    // The probe waits a round trip and its variation after the packet's last sending
    // and after the last SACK (while SACKs come, fast retransmission is the remedy),
    // doubled for each early resend of the packet; once the wait reaches the
    // retransmission time-out the timer alone acts.
    const int shift = early_resends(p) < 16 ? early_resends(p) : 16;
    uint64_t wait = uint64_t(uint32_t(round_trip(a))) << shift;
    if (wait >= uint64_t(uint32_t(a->rto))) return;
    const uint32_t since = slt(p->send_time, a->last_sack) ? a->last_sack : p->send_time;
    const uint32_t now = quClockTicks();
    if (quTickDiff(now, since) < int32_t(wait)) return;
    if (resend(a, p)) stat_inc(ESTAT_FAST_RTX);
    // With it go the packets SACKs already reported missing that were not resent within
    // the last round trip: near the end of a transfer too few SACKs follow to report them
    // four times, and one probe per round trip would bring them back one by one.
    const int32_t rt = round_trip(a);
    int budget = 16;
    for (QWS_SBUF* q = p->qnext; q != nullptr && budget > 0; q = q->qnext) {
        if (q->miss_count == 0 || quTickDiff(now, q->send_time) < rt) continue;
        if (resend(a, q)) {
            q->miss_count = 0;
            stat_inc(ESTAT_FAST_RTX);
            --budget;
        }
    }
}

void data_destroy(QWS_ESCTP_TCB* a) {
    for (int i = 0; a->order.slots != nullptr && i < a->order.count; ++i) {
        QWS_ORDER_SLOT& s = a->order.slots[i];
        if (s.has_queue) sbufQueueDestroy(&s.reorder, 0);
        s.has_queue = false;
    }
    a->order.count = 0;
    a->held = 0;
}

}  // namespace esctp

using namespace esctp;

int quEsctpAddStream(QWS_ESCTP_TCB* a, int stream, uint32_t flags) {
    if (a == nullptr || stream < 0 || stream > 255) return -3;
    if (a->order.map[stream] != 0xFF) return -2;
    if (a->order.slots == nullptr || a->order.count >= a->order.capacity) return -3;
    uint8_t i = a->order.count++;
    QWS_ORDER_SLOT& s = a->order.slots[i];
    s.next_ssn = 0;
    s.last_ssn = 0xFFFF;
    s.flags = flags;
    s.has_queue = (flags & 1) != 0 && (flags & 4) == 0;
    if (s.has_queue) sbufQueueCreate(&s.reorder, 0);
    a->order.map[stream] = i;
    return 0;
}

void quEsctpSend(QWS_SBUF* m, QWS_ESCTP_TCB* a) {
    if (m == nullptr) return;
    if (a == nullptr || a->state != QWE_ESCTP_STAT_ESTABLISHED || sbufMessageLength(m) <= 0) {
        sbufFree(m);
        stat_inc(ESTAT_NOT_ESTABLISHED);
        return;
    }
    sbufQueueAppend(&a->pending, m);
}

void quEsctpFlush(QWS_ESCTP_TCB* a) {
    if (a == nullptr || !g_work.init) return;
    {
        QuLockGuard lock;
        if (a->flushing) return;
        a->flushing = true;
    }
    while (QWS_SBUF* m = sbufQueuePop(&a->pending)) make_chunks(a, m);
    if (a->state >= QWE_ESCTP_STAT_ESTABLISHED && a->state != QWE_ESCTP_STAT_CLOSED) bundle_chunks(a);
    QuLockGuard lock;
    a->flushing = false;
}

void quEsctpRelease(QWS_ESCTP_TCB* a, QWS_SBUF* m) {
    if (m == nullptr) return;
    if (a != nullptr) {
        int64_t back = 0;
        const QWS_SBUF* b = m;
        do {
            back += b->credit > 0 ? b->credit : 0;
            b = b->next;
        } while (b != m);
        int64_t w = int64_t(a->own_rwnd) + back;
        a->own_rwnd = uint32_t(w > int64_t(g_work.a_rwnd) ? g_work.a_rwnd : w);
    }
    sbufFree(m);
}
