// Packet buffers of the game-network library: 128-byte headers over data in a fixed
// 1472-byte slot or in a block of a 64-byte-unit heap, carved from caller memory.
// A message is a ring of buffers; messages travel through queues. Paired pools give
// each buffer a duplicate header, so a packet can be sent through the duplicate while
// the same data waits in a retransmission queue.
#pragma once
#include <cstddef>
#include <cstdint>

struct QWS_SBUF_POOL;

enum : uint16_t {
    SBUF_F_OUT = 1,      // handed out
    SBUF_F_PRIMARY = 2,  // primary of a pair
    SBUF_F_FIXED = 4,    // data in a fixed slot
};

constexpr int SBUF_SLOT_BYTES = 1472;
constexpr int SBUF_HEADER_BYTES = 128;
constexpr int SBUF_HEAP_LIMIT = 1024;
constexpr int SBUF_SINGLE_BYTES = 1600;  // memory per fixed buffer, single pool
constexpr int SBUF_PAIRED_BYTES = 1728;  // memory per fixed buffer, paired pool
constexpr int SBUF_POOL_EXTRA = 128;     // pool record and alignment

struct QWS_SBUF {
    QWS_SBUF* next;  // message ring
    QWS_SBUF* prev;
    QWS_SBUF* qnext;  // queue links (first buffer of a message)
    QWS_SBUF* qprev;
    uint8_t* start;
    int32_t capacity;
    int32_t len;
    uint8_t* data;
    QWS_SBUF_POOL* pool;
    QWS_SBUF* partner;
    uint16_t sack_room;
    uint16_t flags;
    // Fields of the transport and the layers above; a duplicate copies them all.
    uint32_t send_time;
    uint32_t tsn;       // first TSN of a packet / TSN of a chunk
    uint32_t last_tsn;  // last reliable TSN of a packet
    uint8_t tx_count;
    uint8_t miss_count;
    uint16_t rel_len;
    uint16_t run_count;
    uint16_t ssn;
    uint8_t chunk_flags;
    uint8_t stream;
    uint16_t sack_pos;
    int32_t credit;
    uint32_t reliability;  // bit 0 reliable, bit 2 unordered
    uint32_t src_addr;     // network order
    uint32_t local_addr;
    uint16_t src_port;  // network order
    uint16_t local_port;
    void* owner;
};
static_assert(sizeof(QWS_SBUF) <= SBUF_HEADER_BYTES, "buffer header exceeds its 128 bytes");

struct QWS_SBUF_QUEUE {
    QWS_SBUF_QUEUE* reg_next;
    QWS_SBUF_QUEUE* reg_prev;
    QWS_SBUF* first;
    QWS_SBUF* last;
    int32_t count;
    int32_t bytes;
};

struct QWS_SBUF_LAYOUT {
    int32_t transport_headroom = 16;
    int32_t frame_headroom = 16;
    int32_t largest = 1372;
    int32_t sack_room = 64;
    int32_t exact = 0;
};

// Pools
void sbufPoolReset(void* memory, int32_t count, int32_t heap_bytes);
size_t sbufPoolBytes(int32_t count, int32_t heap_bytes, int kind);  // memory a pool needs
QWS_SBUF_POOL* sbufPoolCreate(void* memory, int32_t count, int32_t heap_bytes, int kind);
int sbufPoolRelease(QWS_SBUF_POOL* pool);
int sbufPoolReleaseAll();
int sbufPoolStat(QWS_SBUF_POOL* pool, int32_t* free_heap, int32_t* largest_block);
QWS_SBUF_POOL* sbufGlobalPool();
void sbufSetLayout(const QWS_SBUF_LAYOUT& layout);
const QWS_SBUF_LAYOUT& sbufLayout();

// Buffers
QWS_SBUF* sbufAlloc(int32_t size);
QWS_SBUF* sbufAllocFrom(QWS_SBUF_POOL* pool, int32_t size);
QWS_SBUF* sbufAllocMessage(int32_t payload);
QWS_SBUF* sbufAllocMessageFrom(QWS_SBUF_POOL* pool, int32_t payload, bool single);
QWS_SBUF* sbufCopy(QWS_SBUF* buf);
void sbufFree(QWS_SBUF* ring);
void sbufFreeOne(QWS_SBUF* buf);
QWS_SBUF* sbufCompact(QWS_SBUF* buf);

// Message ring helpers
void sbufRingUnlink(QWS_SBUF* buf);                     // take one buffer out of its ring
void sbufRingAppend(QWS_SBUF* head, QWS_SBUF* buf);     // buf (alone) after the ring's last
int32_t sbufMessageLength(const QWS_SBUF* msg);         // sum of the buffer lengths
int32_t sbufMessageBuffers(const QWS_SBUF* msg);
// Copies bytes into / out of a message laid out by sbufAllocMessage*; returns bytes copied.
int32_t sbufMessageWrite(QWS_SBUF* msg, const uint8_t* src, int32_t len);
int32_t sbufMessageRead(const QWS_SBUF* msg, uint8_t* dst, int32_t cap);
// Headroom: grow the data to the front / cut it from the front.
bool sbufPush(QWS_SBUF* buf, int32_t n);
bool sbufPull(QWS_SBUF* buf, int32_t n);
int32_t sbufTailRoom(const QWS_SBUF* buf);

// Queues
void sbufQueueCreate(QWS_SBUF_QUEUE* q, int registry);
void sbufQueueDestroy(QWS_SBUF_QUEUE* q, int registry);
void sbufQueueAppend(QWS_SBUF_QUEUE* q, QWS_SBUF* msg);
void sbufQueuePushFront(QWS_SBUF_QUEUE* q, QWS_SBUF* msg);
void sbufQueueInsertAfter(QWS_SBUF_QUEUE* q, QWS_SBUF* pos, QWS_SBUF* msg);
void sbufQueueInsertBefore(QWS_SBUF_QUEUE* q, QWS_SBUF* pos, QWS_SBUF* msg);
void sbufQueueRemove(QWS_SBUF_QUEUE* q, QWS_SBUF* msg);
QWS_SBUF* sbufQueuePop(QWS_SBUF_QUEUE* q);
QWS_SBUF* sbufQueuePeek(const QWS_SBUF_QUEUE* q);
int32_t sbufQueueCount(const QWS_SBUF_QUEUE* q, int32_t* buffers);
void sbufQueueClear(QWS_SBUF_QUEUE* q);  // releases every message, keeps the queue
// Bytes of a message as counted in queue totals.
void sbufQueueAdjustBytes(QWS_SBUF_QUEUE* q, int32_t delta);
