// Packet cipher, the socket interface (UDP and TCP on loopback, ping probes on the
// in-memory network) and two associations over real loopback UDP.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/bytes.h"
#include "gamenet/qu_cipher.h"
#include "gamenet/qu_core.h"
#include "gamenet/qu_memnet.h"
#include "gamenet/qu_sif.h"
#include "gamenet/qu_timer.h"
#include "harness.h"
#include "platform/clock.h"
#include "platform/net.h"

namespace {

// Reads two digits per byte, so "4E" gives 4 << 4 | 14 = 0x4E, and a lone last digit is dropped.
// Setting bit 0x20 makes letters lower case first. Other characters are not checked for.
std::vector<uint8_t> hex(const char* s) {
    std::vector<uint8_t> v;
    for (size_t i = 0; s[i] != 0 && s[i + 1] != 0; i += 2) {
        auto nib = [](char c) { return uint8_t(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10); };
        v.push_back(uint8_t(nib(s[i]) << 4 | nib(s[i + 1])));
    }
    return v;
}

// Blowfish test vectors, run through the same key record that connections use. The block functions
// work on 32-bit words, so the bytes are loaded big-endian on every machine, and each result is
// decrypted again to check the inverse.
TEST(Cipher, PublishedBlockVectorsHold) {
    struct Case {
        const char* key;
        const char* plain;
        const char* cipher;
    } cases[] = {
        {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
        {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
        {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
        {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
    };
    for (const Case& c : cases) {
        auto key = hex(c.key);
        uint8_t rec[QU_KEY_RECORD_BYTES] = {};
        // The key record starts with the key length as a big-endian word and has the key bytes
        // from offset 12. The two words between stay zero here.
        bytes::put_u32be(rec, uint32_t(key.size()));
        std::memcpy(rec + 12, key.data(), key.size());
        QWS_CIPHER_CONN conn{};
        ASSERT_TRUE(quCipherSetKey(&conn, rec));
        EXPECT_EQ(conn.keyed & 1, 1u);
        auto p = hex(c.plain);
        uint32_t in[2] = {bytes::get_u32be(p.data()), bytes::get_u32be(p.data() + 4)};
        uint32_t out[2];
        quCipherBlock(&conn.ctx, in, out);
        auto want = hex(c.cipher);
        EXPECT_EQ(out[0], bytes::get_u32be(want.data())) << c.key;
        EXPECT_EQ(out[1], bytes::get_u32be(want.data() + 4)) << c.key;
        uint32_t back[2];
        quCipherBlockDecrypt(&conn.ctx, out, back);
        EXPECT_EQ(back[0], in[0]);
        EXPECT_EQ(back[1], in[1]);
    }
}

TEST(Cipher, HalfBlockGrowsByFourAndChainRestartsPerMessage) {
    uint8_t rec[QU_KEY_RECORD_BYTES] = {};
    bytes::put_u32be(rec, 5);
    bytes::put_u32be(rec + 4, 0x01020304);
    bytes::put_u32be(rec + 8, 0x05060708);
    std::memcpy(rec + 12, "qvd42", 5);
    QWS_CIPHER_CONN conn{};
    ASSERT_TRUE(quCipherSetKey(&conn, rec));
    uint8_t body[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    uint8_t enc[16];
    // 12 bytes are one and a half blocks of 8, so the output takes 16 and the destination must
    // have that room. A last argument of 0 starts a new chain, which is why the second call gives
    // the same bytes.
    quCipherEncrypt(&conn.ctx, enc, body, 12, 0);
    uint8_t enc2[16];
    quCipherEncrypt(&conn.ctx, enc2, body, 12, 0);
    EXPECT_EQ(std::memcmp(enc, enc2, 16), 0);  // the same body, the same bytes
    uint8_t dec[16] = {};
    quCipherDecrypt(&conn.ctx, dec, enc, 12, 0);
    EXPECT_EQ(std::memcmp(dec, body, 12), 0);
    EXPECT_EQ(dec[12], 0);  // exactly 12 bytes were written
    // In place, across two buffers: the second continues the chain.
    uint8_t buf[24];
    std::memcpy(buf, body, 12);
    std::memcpy(buf + 16, body, 8);
    uint8_t first[16];
    std::memcpy(first, body, 12);
    quCipherEncrypt(&conn.ctx, first, first, 8, 0);
    // The 1 carries on the chain from the call before. The cut falls at 8, a whole block, so the
    // pieces of 8 and 4 must give the same 16 bytes as one call over all 12.
    quCipherEncrypt(&conn.ctx, first + 8, body + 8, 4, 1);
    uint8_t whole[16];
    quCipherEncrypt(&conn.ctx, whole, body, 12, 0);
    EXPECT_EQ(std::memcmp(first, whole, 16), 0);
    // A key length outside 1..52 is refused.
    bytes::put_u32be(rec, 53);
    EXPECT_FALSE(quCipherSetKey(&conn, rec));
    bytes::put_u32be(rec, 0);
    EXPECT_FALSE(quCipherSetKey(&conn, rec));
}

// Key bytes are repeated to fill each 32-bit word, so 5A and 5A 5A 5A 5A both give 0x5A5A5A5A.
// Equal p and s tables mean that the two keys encrypt alike.
TEST(Cipher, OneByteKeyRepeatsInEveryKeyWord) {
    QWS_CIPHER a{};
    QWS_CIPHER b{};
    const uint8_t one[1] = {0x5A};
    const uint8_t four[4] = {0x5A, 0x5A, 0x5A, 0x5A};
    quCipherSetKeyRaw(&a, one, 1, 0, 0);
    quCipherSetKeyRaw(&b, four, 4, 0, 0);
    EXPECT_EQ(std::memcmp(a.p, b.p, sizeof a.p), 0);
    EXPECT_EQ(std::memcmp(a.s, b.s, sizeof a.s), 0);
}

// ---- socket interface ----

class SifLoopback : public ::testing::Test {
protected:
    // The socket layer is started on top of the library core and TearDown takes them down in the
    // reverse order. Clearing the errors keeps one test's codes out of the next.
    void SetUp() override {
        work.resize(64 * 1600 + 65536 + 4096);
        ASSERT_EQ(quInit(work.data(), int32_t(work.size()), 64, 65536), 0);
        int err = 0;
        ASSERT_EQ(quSifInit(&err), 0);
    }
    void TearDown() override {
        quSifExit();
        quExit();
        quErrClear();
    }
    std::vector<uint8_t> work;
};

// The handler is a plain function pointer with no user argument, so what arrives is kept in a
// global that the test has to clear first.
std::vector<std::vector<uint8_t>> g_datagrams;
void keep_datagram(QWS_SBUF* b) {
    g_datagrams.emplace_back(b->data, b->data + b->len);
    // The handler owns the buffer it is given. The bytes are copied out above, and without this
    // call every datagram would cost the pool a buffer.
    sbufFree(b);
}

// Binding to port 0 lets the system choose a free port. The number is read back and the socket
// closed so that the caller can bind it; nothing reserves it in between.
uint16_t free_udp_port() {
    PlatSocket s = plat_sock_open(PlatSockKind::datagram);
    const uint8_t lo[4] = {127, 0, 0, 1};
    plat_sock_bind_addr(s, lo, 0);
    int p = plat_sock_local_port(s);
    plat_sock_close(s);
    return uint16_t(p);
}

TEST_F(SifLoopback, DatagramsReachTheHandlerAndBusyPortIsReported) {
    g_datagrams.clear();
    quSifSetDatagramHandler(keep_datagram);
    QuEndpoint a = qu_endpoint(127, 0, 0, 1, free_udp_port());
    QuEndpoint b = qu_endpoint(127, 0, 0, 1, free_udp_port());
    QWS_SIF_SOCKET sa{};
    QWS_SIF_SOCKET sb{};
    int err = 0;
    // The open calls take the remote endpoint first and the local one second, so sa is bound to a
    // and talks to b. quSifFind() below takes them the other way round, local first.
    ASSERT_NE(quSifOpenUdp(nullptr, &sa, b, a, &err), nullptr);
    ASSERT_NE(quSifOpenUdp(nullptr, &sb, a, b, &err), nullptr);
    QWS_SIF_SOCKET busy{};
    // The local endpoint a is already bound by sa, so this fails at the bind step, and the
    // recorded operation name must say so.
    EXPECT_EQ(quSifOpenUdp(nullptr, &busy, b, a, &err), nullptr);
    EXPECT_EQ(err, QU_SIF_ADDR_IN_USE);
    QWS_SIF_ERROR e;
    quSifGetLastError(&e);
    EXPECT_STREQ(e.op, "Bind");
    EXPECT_EQ(quSifFind(a, b), &sa);
    const uint8_t msg[5] = {1, 2, 3, 4, 5};
    EXPECT_EQ(quSifSendTo(msg, 5, b, a), 5);
    QWS_SBUF* m = sbufAllocMessage(3);
    std::memcpy(m->data, "xyz", 3);
    quSifSendUdp(m, &sa);
    // Delivery happens only inside quSifPoll(), so the loop polls with short sleeps and gives up
    // after 200 rounds rather than hang.
    for (int i = 0; i < 200 && g_datagrams.size() < 2; ++i) {
        quSifPoll();
        plat_sleep_us(1000);
    }
    ASSERT_EQ(g_datagrams.size(), 2u);
    EXPECT_EQ(g_datagrams[0], std::vector<uint8_t>(msg, msg + 5));
    EXPECT_EQ(g_datagrams[1], std::vector<uint8_t>({'x', 'y', 'z'}));
    EXPECT_EQ(quSifCloseUdp(&sa), 0);
    EXPECT_EQ(quSifCloseUdp(&sa), -1);
    EXPECT_EQ(quSifCloseUdp(&sb), 0);
    quSifSetDatagramHandler(nullptr);
}

struct TcpSeen {
    int connected = 0;
    int error = 0;
    std::vector<std::vector<uint8_t>> frames;
} g_tcp;
void tcp_connected(void*, int) { ++g_tcp.connected; }
void tcp_data(int, QWS_SBUF* m) {
    // A message may be a chain of buffers, so the size comes from the whole message and not from
    // the first buffer's len.
    std::vector<uint8_t> v(size_t(sbufMessageLength(m)));
    sbufMessageRead(m, v.data(), int32_t(v.size()));
    g_tcp.frames.push_back(v);
    sbufFree(m);
}
void tcp_error(void*, int code) { g_tcp.error = code; }

TEST_F(SifLoopback, TcpFramesAreReadWithTheirPadding) {
    g_tcp = TcpSeen{};
    QuSifTcpHandlers h;
    h.connected = tcp_connected;
    h.data = tcp_data;
    h.error = tcp_error;
    quSifSetTcpHandlers(h);
    PlatSocket ls = plat_sock_open(PlatSockKind::stream);
    const uint8_t lo[4] = {127, 0, 0, 1};
    ASSERT_EQ(plat_sock_bind_addr(ls, lo, 0), 0);
    ASSERT_EQ(plat_sock_listen(ls, 4), 0);
    uint16_t port = uint16_t(plat_sock_local_port(ls));
    QWS_SIF_SOCKET s{};
    int err = 0;
    ASSERT_NE(quSifOpenTcp(nullptr, &s, qu_endpoint(127, 0, 0, 1, port), QuEndpoint{}, &err), nullptr);
    PlatSocket peer = PLAT_INVALID_SOCKET;
    // Both ends run on this one thread: the client's connect advances only in quSifPoll(), and the
    // listener has to be asked again until it has a connection to accept.
    for (int i = 0; i < 500 && (g_tcp.connected == 0 || peer == PLAT_INVALID_SOCKET); ++i) {
        if (peer == PLAT_INVALID_SOCKET) peer = plat_sock_accept(ls, nullptr, nullptr);
        quSifPoll();
        plat_sleep_us(1000);
    }
    ASSERT_EQ(g_tcp.connected, 1);
    ASSERT_NE(peer, PLAT_INVALID_SOCKET);
    // Length 0x8010: the flag bit is cleared, 16 body bytes follow; then a 13-byte body padded to 16.
    std::vector<uint8_t> wire = {17, 0, 0x80, 0x10};
    for (int i = 0; i < 16; ++i) wire.push_back(uint8_t(i));
    const uint8_t h2[4] = {16, 0, 0, 13};
    wire.insert(wire.end(), h2, h2 + 4);
    for (int i = 0; i < 16; ++i) wire.push_back(uint8_t(100 + i));
    // Sent in two pieces, the second starting inside a header.
    plat_sock_send(peer, wire.data(), 22);
    for (int i = 0; i < 20; ++i) {
        quSifPoll();
        plat_sleep_us(1000);
    }
    plat_sock_send(peer, wire.data() + 22, wire.size() - 22);
    for (int i = 0; i < 500 && g_tcp.frames.size() < 2; ++i) {
        quSifPoll();
        plat_sleep_us(1000);
    }
    ASSERT_EQ(g_tcp.frames.size(), 2u);
    EXPECT_EQ(g_tcp.frames[0].size(), 4u + 16u);
    EXPECT_EQ(g_tcp.frames[0][19], 15);
    // The 4 header bytes are delivered with the body but the 3 padding bytes are not. Index 16 is
    // therefore body byte 12, the last real one, with the value 100 + 12 = 112.
    EXPECT_EQ(g_tcp.frames[1].size(), 4u + 13u);
    EXPECT_EQ(g_tcp.frames[1][16], 112);
    // The peer closing ends the connection through the error handler.
    plat_sock_close(peer);
    for (int i = 0; i < 500 && g_tcp.error == 0; ++i) {
        quSifPoll();
        plat_sleep_us(1000);
    }
    EXPECT_EQ(g_tcp.error, QU_SIF_PEER_CLOSED);
    quSifPoll();
    EXPECT_EQ(s.state, QU_SIF_CLOSED);
    plat_sock_close(ls);
    quSifSetTcpHandlers(QuSifTcpHandlers{});
}

TEST_F(SifLoopback, ConnectToAClosedPortFails) {
    g_tcp = TcpSeen{};
    QuSifTcpHandlers h;
    h.error = tcp_error;
    quSifSetTcpHandlers(h);
    uint16_t port = free_udp_port();  // nothing listens on TCP there either, most likely
    QWS_SIF_SOCKET s{};
    int err = 0;
    // A refused connect may show up at once, as a null result with err set, or later through the
    // error handler while polling. Both are accepted, and so are both operation names.
    if (quSifOpenTcp(nullptr, &s, qu_endpoint(127, 0, 0, 1, port), QuEndpoint{}, &err) != nullptr) {
        for (int i = 0; i < 500 && g_tcp.error == 0; ++i) {
            quSifPoll();
            plat_sleep_us(1000);
        }
        EXPECT_EQ(g_tcp.error, QU_SIF_CONNECT);
    } else {
        EXPECT_EQ(err, QU_SIF_CONNECT);
    }
    QWS_SIF_ERROR e;
    quSifGetLastError(&e);
    EXPECT_TRUE(std::string(e.op) == "ConnectWait" || std::string(e.op) == "ConnectRequest");
    quSifSetTcpHandlers(QuSifTcpHandlers{});
}

// ---- ping probes on the in-memory network ----

struct PingSeen {
    int calls = 0;
    int result = -1;
    uint32_t usec = 0;
} g_ping;
void on_ping(uint32_t, int result, uint32_t usec, void*) {
    ++g_ping.calls;
    g_ping.result = result;
    g_ping.usec = usec;
}

TEST(Ping, AnsweredProbesGiveRoundTripsAndBadAnswersTimeOut) {
    NetEnv env;
    g_ping = PingSeen{};
    // An answering endpoint: echoes the probe with status 0, or 2 for the second target.
    const QuEndpoint good = qu_endpoint(10, 1, 0, 1, 23456);
    const QuEndpoint bad = qu_endpoint(10, 1, 0, 2, 23456);
    // The ping work area takes 36 bytes plus 352 for each target, here for three. Only two are
    // added, so the refusals below are not caused by a full table.
    std::vector<uint8_t> work(36 + 3 * 352 + 8);
    QWS_PING_PARAM p;
    p.target_count = 3;
    p.work = work.data();
    p.work_size = int32_t(work.size());
    p.local_addr = qu_endpoint(10, 0, 0, 1, 0).addr;
    p.local_port = 5000;
    p.kind = 2;
    p.callback = on_ping;
    ASSERT_EQ(quPingInit(&p), 0);
    QWS_SIF_PING_TARGET* tg = nullptr;
    QWS_SIF_PING_TARGET* tb = nullptr;
    QWS_PING_TARGET_REC rg{good.addr, good.port, 500, 7};
    QWS_PING_TARGET_REC rb{bad.addr, bad.port, 500, 8};
    ASSERT_EQ(quPingSetTarget(&rg, &tg), 0);
    ASSERT_EQ(quPingSetTarget(&rb, &tb), 0);
    QWS_SIF_PING_TARGET* again = nullptr;
    EXPECT_EQ(quPingSetTarget(&rg, &again), -1);  // same address and port
    // This uses another port than rg so that it is no duplicate; the negative last field is what
    // is refused.
    QWS_PING_TARGET_REC neg{good.addr, 1, 500, -1};
    EXPECT_EQ(quPingSetTarget(&neg, &again), -1);
    EXPECT_EQ(quErrGet(), QU_ERR_RANGE);
    std::vector<MemNet::Record> tap;
    env.net.tap = &tap;
    EXPECT_EQ(quPingStart(), 2);
    EXPECT_EQ(quPingStart(), 0);  // both are waiting
    for (const auto& r : tap) {
        std::vector<uint8_t> reply(r.bytes.begin(), r.bytes.end());
        reply.resize(12 + 3);
        reply[8] = 3;
        reply[9] = r.to == good ? 0 : 2;
        // Nothing polls until both replies are in, so the clock has moved 2 x 20 ms when the first
        // is read. That is why the good target's round trip is expected to be 40000 us and not
        // 20000.
        env.net.advance(20000);
        env.net.inject(r.to, qu_endpoint(10, 0, 0, 1, 5000), reply.data(), reply.size());
    }
    env.net.tap = nullptr;
    // Three seconds of in-memory time, enough for the second target to use up its tries. The tap
    // is off by now, so later probes go unanswered.
    for (int i = 0; i < 3000; ++i) {
        quSifPoll();
        quTmrMngTick();
        env.net.advance(1000);
    }
    int result = -1;
    uint32_t usec = 0;
    ASSERT_EQ(quPingGetResult(tg, &result, &usec), 0);
    EXPECT_EQ(result, 1);  // status 0 is reported as 1
    EXPECT_NEAR(double(usec), 40000.0, 100.0);
    ASSERT_EQ(quPingGetResult(tb, &result, &usec), 0);
    EXPECT_EQ(result, 3);  // no usable answer after both tries
    EXPECT_EQ(usec, 0u);
    // One call per target when its result is final, not one per probe, although the second target
    // was tried twice.
    EXPECT_EQ(g_ping.calls, 2);
    EXPECT_EQ(quPingExit(), 0);
    EXPECT_EQ(quPingExit(), -1);
}

// ---- two associations over loopback UDP ----

struct LoopSide {
    QWS_ESCTP_TCB tcb{};
    std::vector<uint8_t> pool_mem;
    QWS_SBUF_POOL* pool = nullptr;
    std::vector<std::vector<uint8_t>> got;
    bool up = false;
    // Starts at -1 because 0 is a real value: it is what the side that did not ask for the
    // shutdown is told.
    int closed = -1;
    int lost = 0;
};
LoopSide* g_la = nullptr;
LoopSide* g_lb = nullptr;
// Turns the owner pointer handed to a callback back into its side, or null when it belongs to
// neither.
LoopSide* loop_side(void* o) { return o == g_la ? g_la : o == g_lb ? g_lb : nullptr; }

TEST(Loopback, TwoAssociationsTalkOverRealUdp) {
    std::vector<uint8_t> work(512 * 1600 + 262144 + 4096);
    ASSERT_EQ(quInit(work.data(), int32_t(work.size()), 512, 262144), 0);
    int err = 0;
    quEsctpExit();  // restarted with this test's window
    ASSERT_EQ(quEsctpInit(840350, &err), 0);
    LoopSide a;
    LoopSide b;
    g_la = &a;
    g_lb = &b;
    for (LoopSide* s : {&a, &b}) {
        s->pool_mem.resize(sbufPoolBytes(256, 262144, 2));
        s->pool = sbufPoolCreate(s->pool_mem.data(), 256, 262144, 2);
    }
    quEsctpSetCallbacks(
        [](void* owner, QWS_ESCTP_ADDR* rec) {
            // No owner means that a peer has reached the listening socket, which was opened with a
            // null owner. The association for side b is created here, with the addresses from the
            // record, and handed back through rec->assoc.
            if (owner == nullptr) {
                QWS_ESCTP_TCB* t = quEsctpCreate(g_lb, &g_lb->tcb, 2, 4, rec->peer, rec->local, g_lb->pool);
                quEsctpAddStream(t, 0, 1);
                rec->assoc = t;
                g_lb->up = true;
            } else if (LoopSide* s = loop_side(owner)) {
                s->up = true;
            }
        },
        [](int, QWS_SBUF* m) {
            LoopSide* s = loop_side(m->owner);
            std::vector<uint8_t> v(size_t(sbufMessageLength(m)));
            sbufMessageRead(m, v.data(), int32_t(v.size()));
            s->got.push_back(v);
            // A delivered message goes back through its association and not through sbufFree(),
            // after its bytes have been copied out.
            quEsctpRelease(&s->tcb, m);
        },
        [](void* owner, int code) { loop_side(owner)->lost = code; },
        [](void* owner, int how) { loop_side(owner)->closed = how; });
    const QuEndpoint ea = qu_endpoint(127, 0, 0, 1, free_udp_port());
    const QuEndpoint eb = qu_endpoint(127, 0, 0, 1, free_udp_port());
    QWS_SIF_SOCKET listen{};
    ASSERT_NE(quSifOpenUdp(nullptr, &listen, ea, eb, &err), nullptr);
    quEsctpCreate(&a, &a.tcb, 2, 4, eb, ea, a.pool);
    quEsctpAddStream(&a.tcb, 0, 1);
    ASSERT_EQ(quEsctpOpen(&a.tcb), 0);
    auto pump = [&](auto done, int max_ms) {
        uint64_t t0 = plat_usec();
        while (!done() && plat_usec() - t0 < uint64_t(max_ms) * 1000) {
            quSifPoll();
            quTmrMngTick();
            quEsctpFlush(&a.tcb);
            // Side b has no association until the first callback has created one, so its control
            // block must not be flushed before that.
            if (b.up) quEsctpFlush(&b.tcb);
            plat_sleep_us(200);
        }
        // The condition is tested once more, so work finished in the last round still counts when
        // the time has run out.
        return done();
    };
    ASSERT_TRUE(pump([&] { return a.up && b.up; }, 5000));
    std::vector<std::vector<uint8_t>> to_b;
    std::vector<std::vector<uint8_t>> to_a;
    for (int i = 0; i < 20; ++i) {
        // Sizes run from 50 to 810 bytes, except for message 10: its 65536 bytes need at least 45
        // buffers of up to 1472, so it is sent in pieces and put together again. Seeds differ by
        // index and by direction, so mixed-up messages show.
        to_b.push_back(pattern_bytes(i == 10 ? 65536 : 50 + size_t(i) * 40, uint32_t(i)));
        to_a.push_back(pattern_bytes(30 + size_t(i), uint32_t(100 + i)));
        // The pointers into the two lists are used only within this round, before the next
        // push_back can move the elements. Each message comes from its sender's own pool.
        for (auto [side, bytes] : {std::pair{&a, &to_b.back()}, std::pair{&b, &to_a.back()}}) {
            QWS_SBUF* m = sbufAllocMessageFrom(side->pool, int32_t(bytes->size()), false);
            ASSERT_NE(m, nullptr);
            sbufMessageWrite(m, bytes->data(), int32_t(bytes->size()));
            m->reliability = 1;
            m->stream = 0;
            quEsctpSend(m, &side->tcb);
        }
    }
    ASSERT_TRUE(pump([&] { return a.got.size() == 20 && b.got.size() == 20; }, 10000));
    // Comparing the whole lists also checks the order, and that nothing came twice.
    EXPECT_EQ(b.got, to_b);
    EXPECT_EQ(a.got, to_a);
    ASSERT_EQ(quEsctpShutdown(&b.tcb), 0);
    ASSERT_TRUE(pump([&] { return a.closed >= 0 && b.closed >= 0; }, 10000));
    // The side that called for the shutdown is told 1 and its peer 0; a clean close reports no
    // loss.
    EXPECT_EQ(b.closed, 1);
    EXPECT_EQ(a.closed, 0);
    EXPECT_EQ(a.lost, 0);
    // Taken down from the top: associations, then the socket if it is still open, then the pools
    // their messages came from, and the library last. The globals are cleared because a and b are
    // locals.
    quEsctpDestroy(&a.tcb);
    quEsctpDestroy(&b.tcb);
    if (listen.state == QU_SIF_OPEN) quSifCloseUdp(&listen);
    sbufPoolRelease(a.pool);
    sbufPoolRelease(b.pool);
    quEsctpExit();
    quExit();
    quErrClear();
    g_la = g_lb = nullptr;
}

}  // namespace
