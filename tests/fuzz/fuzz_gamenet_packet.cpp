// Fuzz target for the reliable-datagram packet reader: every input is one datagram
// delivered to an established association (or to an endpoint that has none), and
// the association then runs on for a few milliseconds of its clock. The first byte
// steers: bit 0 writes the association's own tag over the packet's tag, bit 1 sends
// the packet to the endpoint without an association.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/bytes.h"
#include "gamenet/esctp.h"
#include "gamenet/qu_core.h"
#include "gamenet/qu_memnet.h"
#include "gamenet/qu_sif.h"
#include "gamenet/qu_timer.h"
#include "gamenet/sbuf.h"

namespace {

const QuEndpoint kA = qu_endpoint(10, 0, 0, 1, 30000);
const QuEndpoint kB = qu_endpoint(10, 0, 0, 2, 9000);
const QuEndpoint kC = qu_endpoint(10, 0, 0, 3, 9000);

struct World {
    MemNet net{3};
    std::vector<uint8_t> work;
    std::vector<uint8_t> mem_a, mem_b;
    QWS_SBUF_POOL* pool_a = nullptr;
    QWS_SBUF_POOL* pool_b = nullptr;
    QWS_ESCTP_TCB a{}, b{};
    QWS_SIF_SOCKET listen_b{}, listen_c{};
    bool a_up = false, b_up = false;
};
World* w = nullptr;

void on_up(void* owner, QWS_ESCTP_ADDR* rec) {
    if (owner == nullptr) {
        if (w->b_up || !(rec->local == kB)) return;  // only B takes associations over
        QWS_ESCTP_TCB* t = quEsctpCreate(&w->b, &w->b, 4, 8, rec->peer, rec->local, w->pool_b);
        quEsctpAddStream(t, 0, 1);
        quEsctpAddStream(t, 1, 5);
        quEsctpAddStream(t, 2, 0);
        rec->assoc = t;
        w->b_up = true;
        return;
    }
    if (owner == &w->a) w->a_up = true;
}

void on_data(int, QWS_SBUF* m) { quEsctpRelease(m->owner == &w->a ? &w->a : &w->b, m); }
void on_lost(void*, int) {}
void on_closed(void*, int) {}

void step(int ms) {
    for (int i = 0; i < ms; ++i) {
        quSifPoll();
        quTmrMngTick();
        quEsctpPoll();
        quEsctpFlush(&w->a);
        if (w->b_up) quEsctpFlush(&w->b);
        w->net.advance(1000);
    }
}

void drop_pair() {
    quEsctpDestroy(&w->a);
    if (w->b_up) quEsctpDestroy(&w->b);
    w->a_up = w->b_up = false;
    if (w->listen_b.state == QU_SIF_OPEN) quSifCloseUdp(&w->listen_b);
}

void connect_pair() {
    int err = 0;
    quSifOpenUdp(nullptr, &w->listen_b, kA, kB, &err);
    quEsctpCreate(&w->a, &w->a, 4, 8, kB, kA, w->pool_a);
    quEsctpAddStream(&w->a, 0, 1);
    quEsctpAddStream(&w->a, 1, 5);
    quEsctpAddStream(&w->a, 2, 0);
    quEsctpOpen(&w->a);
    for (int i = 0; i < 200 && !(w->a_up && w->b_up); ++i) step(1);
}

void setup() {
    w = new World;
    w->net.install();
    w->work.resize(256 * 1600 + 65536 + 4096);
    quInit(w->work.data(), int32_t(w->work.size()), 256, 65536);
    int err = 0;
    quEsctpExit();  // restarted with this target's window
    quEsctpInit(65536, &err);
    quEsctpSetChecksumOffer(false);
    quEsctpSetCallbacks(on_up, on_data, on_lost, on_closed);
    w->mem_a.resize(sbufPoolBytes(256, 65536, 2));
    w->mem_b.resize(sbufPoolBytes(256, 65536, 2));
    w->pool_a = sbufPoolCreate(w->mem_a.data(), 256, 65536, 2);
    w->pool_b = sbufPoolCreate(w->mem_b.data(), 256, 65536, 2);
    quSifOpenUdp(nullptr, &w->listen_c, kA, kC, &err);
    connect_pair();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (w == nullptr) setup();
    if (size < 1) return 0;
    if (!(w->a_up && w->b_up) || w->a.state != QWE_ESCTP_STAT_ESTABLISHED ||
        w->b.state != QWE_ESCTP_STAT_ESTABLISHED) {
        drop_pair();
        connect_pair();
    }
    const uint8_t flags = data[0];
    std::vector<uint8_t> pkt(data + 1, data + size);
    const QuEndpoint to = (flags & 2) != 0 ? kC : kB;
    if ((flags & 1) != 0 && pkt.size() >= 4) bytes::put_u32be(pkt.data(), w->b.own_tag);
    w->net.inject(kA, to, pkt.data(), pkt.size());
    // Some traffic of its own keeps the data path busy around the input.
    if ((flags & 4) != 0 && w->a.state == QWE_ESCTP_STAT_ESTABLISHED) {
        QWS_SBUF* m = sbufAllocMessageFrom(w->pool_a, 1500, false);
        if (m != nullptr) {
            m->reliability = 1;
            m->stream = 0;
            quEsctpSend(m, &w->a);
        }
    }
    step(3);
    return 0;
}
