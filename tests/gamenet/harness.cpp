/*
 * Runs both ends of an ESCTP association in one process over the in-memory network. A NetEnv has
 * to exist before a Pair and outlive it, since it starts the library and registers the callbacks.
 * Those callbacks find their Side through one file-wide pointer, so only one Pair may be live at a
 * time. Nothing moves by itself: run_ms polls, flushes and advances the clock.
 */
#include "harness.h"

#include <cstring>

#include "gamenet/qu_sif.h"
#include "gamenet/qu_timer.h"

namespace {

Pair* g_pair = nullptr;

Side* side_of(void* owner) {
    if (g_pair == nullptr) return nullptr;
    if (owner == &g_pair->a) return &g_pair->a;
    if (owner == &g_pair->b) return &g_pair->b;
    return nullptr;
}

// A null owner marks a passive acceptance. B's association is built here and handed back through
// rec->assoc; otherwise the owner's side is just marked up.
void on_up(void* owner, QWS_ESCTP_ADDR* rec) {
    if (g_pair == nullptr) return;
    if (owner == nullptr) {
        // Passive acceptance: B takes the association over.
        Side& b = g_pair->b;
        QWS_ESCTP_TCB* t = quEsctpCreate(&b, &b.tcb, b.tcb.streams != 0 ? b.tcb.streams : 4, 8, rec->peer, rec->local,
                                         b.pool);
        for (int s = 0; s < 4; ++s) quEsctpAddStream(t, s, s == 3 ? 0 : 1);
        rec->assoc = t;
        b.up = true;
        return;
    }
    if (Side* s = side_of(owner)) s->up = true;
}

// The bytes are copied out first, because the message goes back to the library at once unless the
// side holds it. A message with no matching side is freed directly.
void on_data(int stream, QWS_SBUF* m) {
    Side* s = side_of(m->owner);
    if (s == nullptr) {
        sbufFree(m);
        return;
    }
    std::vector<uint8_t> bytes(size_t(sbufMessageLength(m)));
    sbufMessageRead(m, bytes.data(), int32_t(bytes.size()));
    s->got.push_back(Delivered{stream, std::move(bytes)});
    if (s->hold) {
        s->held.push_back(m);
    } else {
        quEsctpRelease(&s->tcb, m);
    }
}

void on_lost(void* owner, int code) {
    if (Side* s = side_of(owner)) s->lost = code;
}

void on_closed(void* owner, int how) {
    if (Side* s = side_of(owner)) s->closed = how;
}

}  // namespace

const QuEndpoint Pair::kA = qu_endpoint(10, 0, 0, 1, 30000);
const QuEndpoint Pair::kB = qu_endpoint(10, 0, 0, 2, 9000);

NetEnv::NetEnv(uint32_t a_rwnd, uint64_t seed) : net(seed) {
    net.install();
    const int count = 1024;
    const int heap = 256 * 1024;
    work.resize(size_t(count) * QU_BUFFER_BYTES + heap + 4096);
    quInit(work.data(), int32_t(work.size()), count, heap);
    int err = 0;
    quEsctpExit();  // quInit started it with the library's budget; these tests choose their own window
    quEsctpInit(a_rwnd, &err);
    quEsctpSetCallbacks(on_up, on_data, on_lost, on_closed);
}

NetEnv::~NetEnv() {
    quEsctpExit();
    quExit();
    quErrClear();
    net.uninstall();
}

// Only A gets an association here. B has just a socket and the wanted stream count, which on_up
// reads when A's opening arrives.
Pair::Pair(NetEnv& e, int streams) : env(e) {
    g_pair = this;
    for (Side* s : {&a, &b}) {
        const int count = 768;
        const int heap = 512 * 1024;
        s->pool_mem.resize(sbufPoolBytes(count, heap, 2));
        s->pool = sbufPoolCreate(s->pool_mem.data(), count, heap, 2);
    }
    quEsctpCreate(&a, &a.tcb, streams, 8, kB, kA, a.pool);
    for (int s = 0; s < 4; ++s) quEsctpAddStream(&a.tcb, s, s == 3 ? 0 : 1);
    b.tcb.streams = streams;
    int err = 0;
    quSifOpenUdp(nullptr, &listen_sock, kA, kB, &err);
}

// Held messages go back while their association still exists, and the pools go last because the
// messages live in them.
Pair::~Pair() {
    release_held(a);
    release_held(b);
    quEsctpDestroy(&a.tcb);
    if (b.up) quEsctpDestroy(&b.tcb);
    if (listen_sock.state == QU_SIF_OPEN) quSifCloseUdp(&listen_sock);
    sbufPoolRelease(a.pool);
    sbufPoolRelease(b.pool);
    g_pair = nullptr;
}

void Pair::release_held(Side& s) {
    for (QWS_SBUF* m : s.held) quEsctpRelease(&s.tcb, m);
    s.held.clear();
}

bool Pair::connect(uint64_t max_ms) {
    if (quEsctpOpen(&a.tcb) != 0) return false;
    return run_until([&] { return a.up && b.up; }, max_ms);
}

// False means the pool had no message to give; true means queued, not delivered. Reliable sets 1
// and unordered adds 4, so both together give 5.
bool Pair::send(Side& s, int stream, const std::vector<uint8_t>& bytes, bool reliable, bool unordered) {
    QWS_SBUF* m = sbufAllocMessageFrom(s.pool, int32_t(bytes.size()), false);
    if (m == nullptr) return false;
    sbufMessageWrite(m, bytes.data(), int32_t(bytes.size()));
    m->reliability = (reliable ? 1u : 0u) | (unordered ? 4u : 0u);
    m->stream = uint8_t(stream);
    quEsctpSend(m, &s.tcb);
    return true;
}

void Pair::run_ms(uint64_t ms) {
    for (uint64_t i = 0; i < ms; ++i) {
        quSifPoll();
        quTmrMngTick();
        quEsctpPoll();
        quEsctpFlush(&a.tcb);
        if (b.up) quEsctpFlush(&b.tcb);
        // The clock counts microseconds, so 1000 is one millisecond.
        env.net.advance(1000);
    }
}

// The same size and seed give the same bytes. Seed 0 starts x at 1, and the first byte is 198.
std::vector<uint8_t> pattern_bytes(size_t n, uint32_t seed) {
    std::vector<uint8_t> v(n);
    uint32_t x = seed * 2654435761u + 1;
    for (auto& c : v) {
        x = x * 1103515245u + 12345u;
        c = uint8_t(x >> 16);
    }
    return v;
}

uint32_t stat_word(int word) {
    uint32_t st[ESCTP_STAT_WORDS];
    quEsctpGetStat(0, st);
    return st[word];
}
