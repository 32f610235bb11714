// Packet buffer pools, the unit heap and the buffer queues.
#include "gamenet/sbuf.h"

#include <cstring>
#include <new>

#include "gamenet/qu_core.h"

namespace {

constexpr int kUnit = 64;

struct HeapBlock {   // lives in the block's 64-byte head unit
    HeapBlock* next;  // next free block in address order
    int32_t units;    // block size in units, head included
};

struct UnitHeap {
    uint8_t* base = nullptr;  // first 64-byte boundary
    int32_t total_units = 0;
    HeapBlock* free_list = nullptr;
};

}  // namespace

struct QWS_SBUF_POOL {
    QWS_SBUF_POOL* next;
    QWS_SBUF_POOL* prev;
    QWS_SBUF* free_fixed;  // free fixed buffers, linked through qnext
    int32_t free_count;
    UnitHeap heap;
    uint16_t count;
    uint16_t kind;  // 1 single, 2 paired
    QWS_SBUF* headers;
    uint8_t* slots;
};

namespace {

QWS_SBUF_POOL* g_pools = nullptr;  // pool list; the first is the global pool
QWS_SBUF_QUEUE* g_registry[2] = {nullptr, nullptr};
QWS_SBUF_LAYOUT g_layout;

uint8_t* align_up(uint8_t* p, size_t a) {
    uintptr_t v = reinterpret_cast<uintptr_t>(p);
    return reinterpret_cast<uint8_t*>((v + a - 1) & ~(uintptr_t(a) - 1));
}

void heap_init(UnitHeap& h, uint8_t* mem, size_t bytes) {
    h = UnitHeap{};
    if (mem == nullptr || bytes < size_t(2 * kUnit)) return;
    uint8_t* base = align_up(mem, kUnit);
    size_t waste = size_t(base - mem);
    if (bytes <= waste) return;
    int32_t units = int32_t((bytes - waste) / kUnit);
    if (units < 2) return;
    h.base = base;
    h.total_units = units;
    auto* b = reinterpret_cast<HeapBlock*>(base);
    b->next = nullptr;
    b->units = units;
    h.free_list = b;
}

void* heap_alloc(UnitHeap& h, int32_t bytes) {
    if (h.base == nullptr || bytes <= 0) return nullptr;
    int32_t u = (bytes + kUnit - 1) / kUnit + 1;
    HeapBlock* best = nullptr;
    HeapBlock* best_prev = nullptr;
    HeapBlock* prev = nullptr;
    for (HeapBlock* b = h.free_list; b != nullptr; prev = b, b = b->next) {
        if (b->units >= u && (best == nullptr || b->units < best->units)) {
            best = b;
            best_prev = prev;
        }
    }
    if (best == nullptr) return nullptr;
    HeapBlock* out;
    if (best->units == u) {
        if (best_prev != nullptr) best_prev->next = best->next; else h.free_list = best->next;
        out = best;
    } else {
        best->units -= u;
        out = reinterpret_cast<HeapBlock*>(reinterpret_cast<uint8_t*>(best) + size_t(best->units) * kUnit);
        out->units = u;
    }
    out->next = nullptr;
    return reinterpret_cast<uint8_t*>(out) + kUnit;
}

void heap_free(UnitHeap& h, void* p) {
    if (p == nullptr) return;
    auto* b = reinterpret_cast<HeapBlock*>(static_cast<uint8_t*>(p) - kUnit);
    HeapBlock* prev = nullptr;
    HeapBlock* cur = h.free_list;
    while (cur != nullptr && cur < b) { prev = cur; cur = cur->next; }
    b->next = cur;
    if (prev != nullptr) prev->next = b; else h.free_list = b;
    auto end_of = [](HeapBlock* x) { return reinterpret_cast<uint8_t*>(x) + size_t(x->units) * kUnit; };
    if (cur != nullptr && end_of(b) == reinterpret_cast<uint8_t*>(cur)) {
        b->units += cur->units;
        b->next = cur->next;
    }
    if (prev != nullptr && end_of(prev) == reinterpret_cast<uint8_t*>(b)) {
        prev->units += b->units;
        prev->next = b->next;
    }
}

// Usable bytes of an allocated block (the head unit excluded).
int32_t block_capacity(const uint8_t* blk) {
    return kUnit * (reinterpret_cast<const HeapBlock*>(blk - kUnit)->units - 1);
}

void heap_stat(const UnitHeap& h, int32_t* free_bytes, int32_t* largest) {
    int32_t sum = 0;
    int32_t big = 0;
    for (HeapBlock* b = h.free_list; b != nullptr; b = b->next) {
        sum += kUnit * (b->units - 1);
        if (kUnit * (b->units - 1) > big) big = kUnit * (b->units - 1);
    }
    if (free_bytes != nullptr) *free_bytes = sum;
    if (largest != nullptr) *largest = big;
}

void header_init(QWS_SBUF* b, QWS_SBUF_POOL* pool, uint8_t* data, int32_t capacity, uint16_t flags, QWS_SBUF* partner) {
    std::memset(static_cast<void*>(b), 0, sizeof(QWS_SBUF));
    b->next = b;
    b->prev = b;
    b->start = data;
    b->data = data;
    b->capacity = capacity;
    b->pool = pool;
    b->partner = partner;
    b->flags = flags;
}

bool is_heap_buffer(const QWS_SBUF* b) {
    const QWS_SBUF_POOL* p = b->pool;
    const auto* addr = reinterpret_cast<const uint8_t*>(b);
    return p->heap.base != nullptr && addr >= p->heap.base &&
           addr < p->heap.base + size_t(p->heap.total_units) * kUnit;
}

void release_primary(QWS_SBUF* p) {
    QWS_SBUF_POOL* pool = p->pool;
    p->data = p->start;
    p->len = 0;
    if (is_heap_buffer(p)) {
        heap_free(pool->heap, p);
        return;
    }
    // Fixed slot: the header returns to the free list (a pair keeps its duplicate).
    p->flags = SBUF_F_FIXED;
    p->next = p->prev = p;
    p->qprev = nullptr;
    p->qnext = pool->free_fixed;
    pool->free_fixed = p;
    pool->free_count++;
    if (p->partner != nullptr) p->partner->flags = 0;
}

int32_t message_bytes(const QWS_SBUF* m) { return sbufMessageLength(m); }

}  // namespace

// ---- pools ----

size_t sbufPoolBytes(int32_t count, int32_t heap_bytes, int kind) {
    size_t per = kind == 2 ? SBUF_PAIRED_BYTES : SBUF_SINGLE_BYTES;
    return size_t(count) * per + size_t(heap_bytes > 0 ? heap_bytes : 0) + SBUF_POOL_EXTRA;
}

void sbufPoolReset(void* memory, int32_t count, int32_t heap_bytes) {
    QuLockGuard lock;
    g_pools = nullptr;
    g_registry[0] = g_registry[1] = nullptr;
    g_layout = QWS_SBUF_LAYOUT{};
    sbufPoolCreate(memory, count, heap_bytes, 1);
}

QWS_SBUF_POOL* sbufPoolCreate(void* memory, int32_t count, int32_t heap_bytes, int kind) {
    if (memory == nullptr || count < 0 || count > 0xFFFF || (kind != 1 && kind != 2)) return nullptr;
    QuLockGuard lock;
    auto* mem = static_cast<uint8_t*>(memory);
    size_t total = sbufPoolBytes(count, heap_bytes, kind);
    uint8_t* p = align_up(mem, alignof(QWS_SBUF_POOL));
    auto* pool = new (p) QWS_SBUF_POOL{};
    p += sizeof(QWS_SBUF_POOL);
    p = align_up(p, alignof(QWS_SBUF));
    int per = kind == 2 ? 2 : 1;
    pool->headers = reinterpret_cast<QWS_SBUF*>(p);
    p += size_t(count) * per * SBUF_HEADER_BYTES;
    p = align_up(p, kUnit);
    pool->slots = p;
    p += size_t(count) * SBUF_SLOT_BYTES;
    pool->count = uint16_t(count);
    pool->kind = uint16_t(kind);
    // Build the free list back to front so buffers go out in address order.
    for (int i = count - 1; i >= 0; --i) {
        auto* h = reinterpret_cast<QWS_SBUF*>(reinterpret_cast<uint8_t*>(pool->headers) + size_t(i) * per * SBUF_HEADER_BYTES);
        QWS_SBUF* dup = nullptr;
        if (kind == 2) {
            dup = reinterpret_cast<QWS_SBUF*>(reinterpret_cast<uint8_t*>(h) + SBUF_HEADER_BYTES);
            header_init(dup, pool, pool->slots + size_t(i) * SBUF_SLOT_BYTES, SBUF_SLOT_BYTES, 0, h);
        }
        header_init(h, pool, pool->slots + size_t(i) * SBUF_SLOT_BYTES, SBUF_SLOT_BYTES, SBUF_F_FIXED, dup);
        h->qnext = pool->free_fixed;
        pool->free_fixed = h;
    }
    pool->free_count = count;
    uint8_t* end = mem + total;
    if (heap_bytes > 0 && end > p) heap_init(pool->heap, p, size_t(end - p));
    // Append to the pool list.
    if (g_pools == nullptr) {
        g_pools = pool;
        pool->next = pool->prev = nullptr;
    } else {
        QWS_SBUF_POOL* last = g_pools;
        while (last->next != nullptr) last = last->next;
        last->next = pool;
        pool->prev = last;
    }
    return pool;
}

QWS_SBUF_POOL* sbufGlobalPool() { return g_pools; }

static bool pool_all_home(const QWS_SBUF_POOL* pool) {
    if (pool->free_count != pool->count) return false;
    if (pool->heap.base == nullptr) return true;
    const HeapBlock* b = pool->heap.free_list;
    return b != nullptr && b->next == nullptr && b->units == pool->heap.total_units;
}

int sbufPoolRelease(QWS_SBUF_POOL* pool) {
    if (pool == nullptr) return -1;
    QuLockGuard lock;
    if (!pool_all_home(pool)) {
        for (QWS_SBUF_QUEUE* q = g_registry[0]; q != nullptr; q = q->reg_next) {
            QWS_SBUF* m = q->first;
            while (m != nullptr) {
                QWS_SBUF* nx = m->qnext;
                if (m->pool == pool) {
                    sbufQueueRemove(q, m);
                    sbufFree(m);
                }
                m = nx;
            }
        }
        if (!pool_all_home(pool)) return -1;
    }
    if (pool->prev != nullptr) pool->prev->next = pool->next; else g_pools = pool->next;
    if (pool->next != nullptr) pool->next->prev = pool->prev;
    pool->next = pool->prev = nullptr;
    return 0;
}

int sbufPoolReleaseAll() {
    QuLockGuard lock;
    while (g_pools != nullptr) {
        // Session pools first, the global pool last.
        QWS_SBUF_POOL* last = g_pools;
        while (last->next != nullptr) last = last->next;
        if (sbufPoolRelease(last) != 0) return -1;
    }
    return 0;
}

int sbufPoolStat(QWS_SBUF_POOL* pool, int32_t* free_heap, int32_t* largest_block) {
    if (pool == nullptr) return 0;
    QuLockGuard lock;
    heap_stat(pool->heap, free_heap, largest_block);
    return pool->free_count;
}

void sbufSetLayout(const QWS_SBUF_LAYOUT& layout) { g_layout = layout; }
const QWS_SBUF_LAYOUT& sbufLayout() { return g_layout; }

// ---- buffers ----

QWS_SBUF* sbufAllocFrom(QWS_SBUF_POOL* pool, int32_t size) {
    if (pool == nullptr || size < 0 || size > SBUF_SLOT_BYTES) return nullptr;
    QuLockGuard lock;
    bool paired = pool->kind == 2;
    if (size <= SBUF_HEAP_LIMIT && pool->heap.base != nullptr) {
        const int32_t hdrs = paired ? 2 * SBUF_HEADER_BYTES : SBUF_HEADER_BYTES;
        // A few bytes of slack past the size: chunk padding and the integrity trailer.
        auto* blk = static_cast<uint8_t*>(heap_alloc(pool->heap, size + hdrs + 8));
        if (blk != nullptr) {
            auto* h = reinterpret_cast<QWS_SBUF*>(blk);
            const int32_t cap = block_capacity(blk) - hdrs;
            if (paired) {
                auto* dup = reinterpret_cast<QWS_SBUF*>(blk + SBUF_HEADER_BYTES);
                uint8_t* data = blk + 2 * SBUF_HEADER_BYTES;
                header_init(dup, pool, data, cap, 0, h);
                header_init(h, pool, data, cap, SBUF_F_OUT | SBUF_F_PRIMARY, dup);
            } else {
                header_init(h, pool, blk + SBUF_HEADER_BYTES, cap, 0, nullptr);
            }
            return h;
        }
    }
    QWS_SBUF* h = pool->free_fixed;
    if (h == nullptr) return nullptr;
    pool->free_fixed = h->qnext;
    pool->free_count--;
    QWS_SBUF* dup = h->partner;
    uint8_t* data = h->start;
    header_init(h, pool, data, SBUF_SLOT_BYTES, paired ? SBUF_F_OUT | SBUF_F_PRIMARY | SBUF_F_FIXED : SBUF_F_FIXED, dup);
    if (dup != nullptr) header_init(dup, pool, data, SBUF_SLOT_BYTES, 0, h);
    return h;
}

QWS_SBUF* sbufAlloc(int32_t size) { return sbufAllocFrom(g_pools, size); }

static QWS_SBUF* alloc_layout(QWS_SBUF_POOL* pool, int32_t payload, int32_t first_reserve, int32_t later_reserve,
                              bool sack, bool single) {
    if (payload < 0) return nullptr;
    const int32_t largest = g_layout.largest;
    // Shares keep the enciphered body (12-byte message header + payload) on whole blocks.
    const int32_t first_share = ((largest - first_reserve + 12) / 8) * 8 - 12;
    const int32_t later_share = ((largest - later_reserve) / 8) * 8;
    if (first_share <= 0 || later_share <= 0) return nullptr;
    if (single && payload > first_share) return nullptr;
    QuLockGuard lock;
    QWS_SBUF* head = nullptr;
    int32_t left = payload;
    bool first = true;
    do {
        int32_t reserve = first ? first_reserve : later_reserve;
        int32_t share = first ? first_share : later_share;
        if (left < share) share = left;
        bool last = share == left;
        int32_t room = 0;
        if (sack && last && reserve + share + g_layout.sack_room <= largest) room = g_layout.sack_room;
        QWS_SBUF* b = sbufAllocFrom(pool, reserve + share + room);
        if (b == nullptr) {
            if (head != nullptr) sbufFree(head);
            return nullptr;
        }
        b->data = b->start + reserve;
        b->len = share;
        b->sack_room = uint16_t(room);
        if (head == nullptr) head = b; else sbufRingAppend(head, b);
        left -= share;
        first = false;
    } while (left > 0);
    return head;
}

QWS_SBUF* sbufAllocMessageFrom(QWS_SBUF_POOL* pool, int32_t payload, bool single) {
    return alloc_layout(pool, payload, g_layout.transport_headroom + g_layout.frame_headroom,
                        g_layout.transport_headroom, true, single);
}

QWS_SBUF* sbufAllocMessage(int32_t payload) {
    return alloc_layout(g_pools, payload, g_layout.frame_headroom, 0, false, false);
}

QWS_SBUF* sbufCopy(QWS_SBUF* buf) {
    if (buf == nullptr) return nullptr;
    QuLockGuard lock;
    QWS_SBUF* dup = buf->partner;
    if (dup == nullptr || (dup->flags & SBUF_F_OUT) != 0) return nullptr;
    std::memcpy(static_cast<void*>(dup), buf, sizeof(QWS_SBUF));
    dup->next = dup->prev = dup;
    dup->qnext = dup->qprev = nullptr;
    dup->partner = buf;
    dup->flags = SBUF_F_OUT;
    return dup;
}

void sbufRingUnlink(QWS_SBUF* b) {
    if (b->next == b) return;
    b->prev->next = b->next;
    b->next->prev = b->prev;
    b->next = b->prev = b;
}

void sbufRingAppend(QWS_SBUF* head, QWS_SBUF* b) {
    QWS_SBUF* last = head->prev;
    b->prev = last;
    b->next = head;
    last->next = b;
    head->prev = b;
}

void sbufFreeOne(QWS_SBUF* h) {
    if (h == nullptr) return;
    QuLockGuard lock;
    sbufRingUnlink(h);
    h->qnext = h->qprev = nullptr;
    QWS_SBUF* partner = h->partner;
    if (partner != nullptr) {
        h->flags = uint16_t(h->flags & ~SBUF_F_OUT);
        if ((partner->flags & SBUF_F_OUT) != 0) return;  // the data stays until the partner goes
        release_primary((h->flags & SBUF_F_PRIMARY) != 0 ? h : partner);
        return;
    }
    release_primary(h);
}

void sbufFree(QWS_SBUF* ring) {
    if (ring == nullptr) return;
    QuLockGuard lock;
    while (ring->next != ring) {
        QWS_SBUF* b = ring->next;
        sbufFreeOne(b);
    }
    sbufFreeOne(ring);
}

QWS_SBUF* sbufCompact(QWS_SBUF* buf) {
    if (buf == nullptr || (buf->flags & SBUF_F_FIXED) == 0) return buf;
    QuLockGuard lock;
    QWS_SBUF_POOL* pool = buf->pool;
    if (pool->heap.base == nullptr || buf->len > SBUF_HEAP_LIMIT) return buf;
    bool paired = pool->kind == 2;
    const int32_t hdrs = paired ? 2 * SBUF_HEADER_BYTES : SBUF_HEADER_BYTES;
    auto* blk = static_cast<uint8_t*>(heap_alloc(pool->heap, buf->len + hdrs));
    if (blk == nullptr) return buf;
    auto* h = reinterpret_cast<QWS_SBUF*>(blk);
    uint8_t* data = blk + hdrs;
    const int32_t cap = block_capacity(blk) - hdrs;
    QWS_SBUF* dup = paired ? reinterpret_cast<QWS_SBUF*>(blk + SBUF_HEADER_BYTES) : nullptr;
    if (dup != nullptr) header_init(dup, pool, data, cap, 0, h);
    header_init(h, pool, data, cap, paired ? SBUF_F_OUT | SBUF_F_PRIMARY : 0, dup);
    std::memcpy(data, buf->data, size_t(buf->len));
    h->len = buf->len;
    // Header fields from the send time on travel with the data.
    const size_t off = offsetof(QWS_SBUF, send_time);
    std::memcpy(reinterpret_cast<uint8_t*>(h) + off, reinterpret_cast<const uint8_t*>(buf) + off, sizeof(QWS_SBUF) - off);
    // Take the old buffer's place in its ring.
    if (buf->next != buf) {
        h->next = buf->next;
        h->prev = buf->prev;
        buf->prev->next = h;
        buf->next->prev = h;
        buf->next = buf->prev = buf;
    }
    sbufFreeOne(buf);
    return h;
}

int32_t sbufMessageLength(const QWS_SBUF* m) {
    if (m == nullptr) return 0;
    int32_t n = 0;
    const QWS_SBUF* b = m;
    do { n += b->len; b = b->next; } while (b != m);
    return n;
}

int32_t sbufMessageBuffers(const QWS_SBUF* m) {
    if (m == nullptr) return 0;
    int32_t n = 0;
    const QWS_SBUF* b = m;
    do { ++n; b = b->next; } while (b != m);
    return n;
}

int32_t sbufMessageWrite(QWS_SBUF* m, const uint8_t* src, int32_t len) {
    if (m == nullptr || src == nullptr) return 0;
    int32_t done = 0;
    QWS_SBUF* b = m;
    do {
        int32_t n = b->len;
        if (n > len - done) n = len - done;
        if (n > 0) std::memcpy(b->data, src + done, size_t(n));
        done += n;
        b = b->next;
    } while (b != m && done < len);
    return done;
}

int32_t sbufMessageRead(const QWS_SBUF* m, uint8_t* dst, int32_t cap) {
    if (m == nullptr || dst == nullptr) return 0;
    int32_t done = 0;
    const QWS_SBUF* b = m;
    do {
        int32_t n = b->len;
        if (n > cap - done) n = cap - done;
        if (n > 0) std::memcpy(dst + done, b->data, size_t(n));
        done += n;
        b = b->next;
    } while (b != m && done < cap);
    return done;
}

bool sbufPush(QWS_SBUF* b, int32_t n) {
    if (n < 0 || b->data - b->start < n) return false;
    b->data -= n;
    b->len += n;
    return true;
}

bool sbufPull(QWS_SBUF* b, int32_t n) {
    if (n < 0 || n > b->len) return false;
    b->data += n;
    b->len -= n;
    return true;
}

int32_t sbufTailRoom(const QWS_SBUF* b) { return int32_t(b->capacity - (b->data - b->start) - b->len); }

// ---- queues ----

void sbufQueueCreate(QWS_SBUF_QUEUE* q, int registry) {
    if (q == nullptr) return;
    QuLockGuard lock;
    int r = registry != 0 ? 1 : 0;
    *q = QWS_SBUF_QUEUE{};
    q->reg_next = g_registry[r];
    q->reg_prev = nullptr;
    if (g_registry[r] != nullptr) g_registry[r]->reg_prev = q;
    g_registry[r] = q;
}

void sbufQueueClear(QWS_SBUF_QUEUE* q) {
    if (q == nullptr) return;
    QuLockGuard lock;
    while (QWS_SBUF* m = sbufQueuePop(q)) sbufFree(m);
}

void sbufQueueDestroy(QWS_SBUF_QUEUE* q, int registry) {
    if (q == nullptr) return;
    QuLockGuard lock;
    sbufQueueClear(q);
    int r = registry != 0 ? 1 : 0;
    bool listed = false;
    for (QWS_SBUF_QUEUE* x = g_registry[r]; x != nullptr; x = x->reg_next) {
        if (x == q) { listed = true; break; }
    }
    if (listed) {
        if (q->reg_prev != nullptr) q->reg_prev->reg_next = q->reg_next; else g_registry[r] = q->reg_next;
        if (q->reg_next != nullptr) q->reg_next->reg_prev = q->reg_prev;
    }
    q->reg_next = q->reg_prev = nullptr;
}

void sbufQueueAdjustBytes(QWS_SBUF_QUEUE* q, int32_t delta) {
    q->bytes += delta;
    if (q->bytes < 0) q->bytes = 0;
}

void sbufQueueAppend(QWS_SBUF_QUEUE* q, QWS_SBUF* m) {
    if (q == nullptr || m == nullptr) return;
    QuLockGuard lock;
    m->qnext = nullptr;
    m->qprev = q->last;
    if (q->last != nullptr) q->last->qnext = m; else q->first = m;
    q->last = m;
    q->count++;
    sbufQueueAdjustBytes(q, message_bytes(m));
}

void sbufQueuePushFront(QWS_SBUF_QUEUE* q, QWS_SBUF* m) {
    if (q == nullptr || m == nullptr) return;
    QuLockGuard lock;
    m->qprev = nullptr;
    m->qnext = q->first;
    if (q->first != nullptr) q->first->qprev = m; else q->last = m;
    q->first = m;
    q->count++;
    sbufQueueAdjustBytes(q, message_bytes(m));
}

void sbufQueueInsertAfter(QWS_SBUF_QUEUE* q, QWS_SBUF* pos, QWS_SBUF* m) {
    if (pos == nullptr) { sbufQueuePushFront(q, m); return; }
    QuLockGuard lock;
    m->qprev = pos;
    m->qnext = pos->qnext;
    if (pos->qnext != nullptr) pos->qnext->qprev = m; else q->last = m;
    pos->qnext = m;
    q->count++;
    sbufQueueAdjustBytes(q, message_bytes(m));
}

void sbufQueueInsertBefore(QWS_SBUF_QUEUE* q, QWS_SBUF* pos, QWS_SBUF* m) {
    if (pos == nullptr) { sbufQueueAppend(q, m); return; }
    QuLockGuard lock;
    m->qnext = pos;
    m->qprev = pos->qprev;
    if (pos->qprev != nullptr) pos->qprev->qnext = m; else q->first = m;
    pos->qprev = m;
    q->count++;
    sbufQueueAdjustBytes(q, message_bytes(m));
}

void sbufQueueRemove(QWS_SBUF_QUEUE* q, QWS_SBUF* m) {
    if (q == nullptr || m == nullptr) return;
    QuLockGuard lock;
    if (m->qprev != nullptr) m->qprev->qnext = m->qnext; else q->first = m->qnext;
    if (m->qnext != nullptr) m->qnext->qprev = m->qprev; else q->last = m->qprev;
    m->qnext = m->qprev = nullptr;
    q->count--;
    sbufQueueAdjustBytes(q, -message_bytes(m));
}

QWS_SBUF* sbufQueuePop(QWS_SBUF_QUEUE* q) {
    if (q == nullptr) return nullptr;
    QuLockGuard lock;
    QWS_SBUF* m = q->first;
    if (m != nullptr) sbufQueueRemove(q, m);
    return m;
}

QWS_SBUF* sbufQueuePeek(const QWS_SBUF_QUEUE* q) { return q != nullptr ? q->first : nullptr; }

int32_t sbufQueueCount(const QWS_SBUF_QUEUE* q, int32_t* buffers) {
    if (q == nullptr) return 0;
    QuLockGuard lock;
    if (buffers != nullptr) {
        int32_t n = 0;
        for (const QWS_SBUF* m = q->first; m != nullptr; m = m->qnext) n += sbufMessageBuffers(m);
        *buffers = n;
    }
    return q->count;
}
