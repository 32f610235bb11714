// Socket wrappers over loopback (127.0.0.1) only.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "base/socket.h"
#include "platform/clock.h"

namespace {

// Runs the UDP, TCP and listener wrappers over real local sockets, and the IPv4 parsers over
// tables of text. Sockets are opened on port 0 and the port chosen by the system is read back, so
// no fixed number has to be free. Receives do not wait: 0 means nothing has arrived, so tests
// repeat them through eventually. Accepting and servicing clients happen only when a test calls
// for a step, and socket references are counted and released by their holders.
const uint8_t kLoopback[4] = {127, 0, 0, 1};

// Polls cond every millisecond for up to two seconds.
template <class F>
bool eventually(F cond) {
    // The condition is tried before each sleep and once more after the last one. It may have side
    // effects, and several callers step the listener inside it.
    for (int i = 0; i < 2000; ++i) {
        if (cond()) return true;
        plat_sleep_us(1000);
    }
    return cond();
}

TEST(Ipv4Parse, GroupsModulo256AndMissingGroupsZero) {
    struct Case { const char* text; uint8_t out[4]; };
    // A group is a run of digits, whatever stands between the runs. 300 is stored as 300 - 256 =
    // 44, or 2C.
    const Case cases[] = {
        {"192.168.0.10", {0xC0, 0xA8, 0x00, 0x0A}},
        {"300.1.2", {0x2C, 0x01, 0x02, 0x00}},
        {"  10 - 20x30", {10, 20, 30, 0}},
        {"", {0, 0, 0, 0}},
        {"99999999999999999999.1.2.3.4", {255, 1, 2, 3}},  // 10^20 - 1 modulo 256; fifth group ignored
    };
    for (const auto& c : cases) {
        // Filled with 9 so that a group the parser failed to write would show.
        uint8_t out[4] = {9, 9, 9, 9};
        ipv4_parse(out, c.text);
        EXPECT_EQ(0, std::memcmp(out, c.out, 4)) << c.text;
    }
}

// The strict form the LAN checker's allowed sources and the venue's addresses are read with:
// anything but four parts of one to three digits, each 0..255, is refused and leaves *out.
TEST(Ipv4Parse, StrictFormTakesOnlyFourDottedParts) {
    struct { const char* text; bool ok; uint32_t v; } cases[] = {
        {"127.0.0.1", true, 0x7F000001}, {"255.255.255.255", true, 0xFFFFFFFF}, {"010.0.0.1", true, 0x0A000001},
        {"256.0.0.1", false, 0}, {"1.2.3", false, 0}, {"1.2.3.4.5", false, 0}, {"01234.1.1.1", false, 0},
        {" 1.2.3.4", false, 0}, {"1.2.3.4 ", false, 0}, {"1..2.3", false, 0}, {"", false, 0}, {nullptr, false, 0},
    };
    for (const auto& c : cases) {
        uint32_t v = 0xDEADBEEF;
        EXPECT_EQ(ipv4_parse_strict(c.text, &v), c.ok) << (c.text ? c.text : "(null)");
        EXPECT_EQ(v, c.ok ? c.v : 0xDEADBEEF) << (c.text ? c.text : "(null)");
    }
}

TEST(Udp, ProbeRoundTripAndEmptyReceiveLeavesOutputs) {
    UdpSocket a, b;
    ASSERT_EQ(udp_open(a, 0), 0);
    ASSERT_EQ(udp_open(b, 0), 0);
    uint8_t buf[UDP_RECV_BYTES];
    uint8_t addr[4] = {1, 2, 3, 4};
    uint16_t port = 77;
    // Nothing has been sent yet, so the call must return 0 at once and leave the sender's address
    // and port as they were.
    EXPECT_EQ(udp_recv(b, buf, addr, &port), 0);
    EXPECT_EQ(addr[0], 1);
    EXPECT_EQ(port, 77);

    uint8_t probe[UDP_PROBE_BYTES];
    for (int i = 0; i < UDP_PROBE_BYTES; ++i) probe[i] = uint8_t(i * 7);
    EXPECT_EQ(udp_send_probe(uint16_t(udp_port(b)), a, probe, kLoopback), UDP_PROBE_BYTES);
    long n = 0;
    // The wait ends on any result but 0, an error included, so the size is checked separately
    // afterwards.
    ASSERT_TRUE(eventually([&] { return (n = udp_recv(b, buf, addr, &port)) != 0; }));
    EXPECT_EQ(n, UDP_PROBE_BYTES);
    EXPECT_EQ(0, std::memcmp(buf, probe, UDP_PROBE_BYTES));
    EXPECT_EQ(0, std::memcmp(addr, kLoopback, 4));
    EXPECT_EQ(port, udp_port(a));

    udp_close(b);
    EXPECT_EQ(b.sock, nullptr);
    // A closed socket answers 0 for both receiving and sending, the same as having nothing to do.
    EXPECT_EQ(udp_recv(b, buf, addr, &port), 0);
    EXPECT_EQ(udp_send_probe(1, b, probe, kLoopback), 0);
    udp_close(a);
}

// Sends back whatever arrives on one client. It holds its own reference for as long as it lives,
// but reads through the slot it is handed. The argument is the test's counter, raised on every
// step even when no data is waiting.
struct EchoWork : prj::SocketListener::SocketWorkIf {
    SocketRef* ref;
    explicit EchoWork(SocketRef* r) : ref(r) {}
    ~EchoWork() override { socket_ref_release(&ref); }
    void step(SocketRef** slot, void* arg) override {
        ++*static_cast<int*>(arg);
        uint8_t buf[256];
        long n = tcp_recv(**slot, buf, sizeof buf);
        if (n > 0) tcp_send_all(**slot, size_t(n), buf);
    }
};

// Nothing is retained here: the new object takes over the reference it is handed and releases it
// in its destructor.
prj::SocketListener::SocketWorkIf* make_echo(SocketRef* r, void*) { return new EchoWork(r); }

// Counts open sockets rather than filled slots, so a closed client drops out before an accept step
// has swept its slot.
int open_clients(const prj::SocketListener& l) {
    int n = 0;
    for (auto* s : l.slots) n += socket_ref_open(s) ? 1 : 0;
    return n;
}

class Listener : public ::testing::Test {
protected:
    prj::SocketListener* l = new prj::SocketListener;
    uint16_t port = 0;
    void SetUp() override {
        socket_listener_init(*l);
        l->factory = make_echo;
        socket_listener_listen(0, *l);
        ASSERT_NE(l->listen_sock, nullptr);
        port = uint16_t(socket_listener_port(*l));
    }
    void TearDown() override {
        socket_listener_close(*l);
        delete l;
        // The timeouts are shared settings that one test shortens, so they are set again after
        // every test, even a failed one.
        socket_set_timeouts(5000, 10000);
    }
    SocketRef* connect_client() {
        SocketRef* r = socket_ref_new(nullptr);
        // EXPECT is used because ASSERT returns without a value and cannot stand in a function
        // that returns one.
        EXPECT_EQ(tcp_connect(*r, kLoopback, port), 0);
        return r;
    }
};

TEST_F(Listener, AcceptsSixteenPerStepServicesAndSweepsClosedClients) {
    std::vector<SocketRef*> clients;
    // One client more than a single accept step takes, so the last must wait for the second step.
    for (int i = 0; i < 17; ++i) clients.push_back(connect_client());
    // Readable means only that at least one connection is waiting, hence the further sleep before
    // a step that must find sixteen.
    ASSERT_TRUE(eventually([&] { return plat_sock_wait_readable(l->listen_sock->fd, 0) == 1; }));
    plat_sleep_us(20000);  // let every handshake complete
    socket_listener_accept(*l);
    EXPECT_EQ(open_clients(*l), 16);
    socket_listener_accept(*l);
    EXPECT_EQ(open_clients(*l), 17);

    // Keep-alive and buffer options are on the accepted sockets.
    int v = 0;
    socklen_t len = sizeof v;
    ASSERT_EQ(getsockopt(l->slots[0]->sock->fd, IPPROTO_TCP, TCP_KEEPIDLE, &v, &len), 0);
    EXPECT_EQ(v, 5);
    ASSERT_EQ(getsockopt(l->slots[0]->sock->fd, IPPROTO_TCP, TCP_KEEPINTVL, &v, &len), 0);
    EXPECT_EQ(v, 3);
    EXPECT_EQ(l->slots[0]->accepted, 1u);
    EXPECT_EQ(l->slots[0]->refs, 2);  // the slot and the work object

    // Echo through the work objects.
    const char msg[] = "hello";
    // The five bytes leave out the terminator; the zeroed receive buffer supplies it for the
    // string comparison.
    ASSERT_EQ(tcp_send_all(*clients[3], 5, msg), 5);
    char got[16] = {};
    long n = 0;
    int steps = 0;
    ASSERT_TRUE(eventually([&] {
        // The echo happens only inside a service pass, so the wait has to run one before each
        // receive.
        socket_listener_service(*l, &steps);
        return (n = tcp_recv(*clients[3], got, sizeof got)) != 0;
    }));
    EXPECT_EQ(n, 5);
    EXPECT_STREQ(got, "hello");
    // A single pass steps all 17 clients, so even an echo on the first pass reaches this count.
    EXPECT_GE(steps, 17);

    // A client that goes away: its server side reads end of stream, is closed, and
    // the next accept step sweeps it; broadcast no longer counts it.
    tcp_close(*clients[0]);
    ASSERT_TRUE(eventually([&] {
        socket_listener_service(*l, &steps);
        return open_clients(*l) == 16;
    }));
    socket_listener_accept(*l);
    int count = -1;
    EXPECT_EQ(socket_listener_broadcast(3, *l, "abc", &count), 16);
    EXPECT_EQ(count, 16);

    for (auto* c : clients) socket_ref_release(&c);
}

TEST_F(Listener, FullSlotsAcceptAndCloseTheNewcomer) {
    std::vector<SocketRef*> clients;
    for (int i = 0; i < prj::SocketListener::kSlots; ++i) {
        clients.push_back(connect_client());
        // Connecting in groups of sixteen, as many as one accept step takes, keeps the queue of
        // waiting connections short.
        if (i % 16 == 15) {
            ASSERT_TRUE(eventually([&] {
                socket_listener_accept(*l);
                return open_clients(*l) == i + 1;
            }));
        }
    }
    // This connect succeeds although the slots are full, because the system completes the
    // handshake before the listener accepts. The refusal shows only later, as end of stream.
    SocketRef* extra = connect_client();
    char buf[4];
    long n = 0;
    ASSERT_TRUE(eventually([&] {
        socket_listener_accept(*l);
        return (n = tcp_recv(*extra, buf, sizeof buf)) != 0 || !socket_ref_open(extra);
    }));
    EXPECT_LE(n, 0);
    EXPECT_FALSE(socket_ref_open(extra));
    EXPECT_EQ(open_clients(*l), prj::SocketListener::kSlots);
    socket_ref_release(&extra);
    for (auto* c : clients) socket_ref_release(&c);
}

TEST_F(Listener, SendAllDeliversLargeBufferOnceInOrder) {
    // Without a factory there is no work object, so the slot holds the only reference and the
    // thread below is the only reader.
    l->factory = nullptr;
    SocketRef* c = connect_client();
    ASSERT_TRUE(eventually([&] {
        socket_listener_accept(*l);
        return open_clients(*l) == 1;
    }));
    EXPECT_EQ(l->slots[0]->refs, 1);
    std::vector<uint8_t> data(100000);
    // i * 31 alone repeats every 256 bytes; adding i >> 8 makes neighbouring blocks differ, so a
    // lost or repeated block shows.
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 31 + (i >> 8));
    std::vector<uint8_t> got;
    std::atomic<bool> done{false};
    SocketRef* server = l->slots[0];
    // The reader needs its own thread, because a send larger than the socket buffers can finish
    // only while the other side drains them. got is compared after the join, so it needs no lock,
    // and the deadline keeps a stalled transfer from hanging the test.
    std::thread reader([&] {
        uint8_t buf[8192];
        uint64_t until = plat_usec() + 5000000;
        while (got.size() < data.size() && plat_usec() < until) {
            long n = tcp_recv(*server, buf, sizeof buf);
            if (n > 0) got.insert(got.end(), buf, buf + n);
            else if (n < 0) break;
            else plat_sleep_us(200);
        }
        done = true;
    });
    EXPECT_EQ(tcp_send_all(*c, data.size(), data.data()), 100000);
    reader.join();
    EXPECT_EQ(got, data);
    socket_ref_release(&c);
}

TEST_F(Listener, SendAllToAPeerThatNeverReadsGivesUp) {
    // The second value is the limit that ends the send: the elapsed time must be at least 200 ms
    // and well under the usual limit.
    socket_set_timeouts(2000, 200);
    SocketRef* c = connect_client();
    ASSERT_TRUE(eventually([&] {
        socket_listener_accept(*l);
        return open_clients(*l) == 1;
    }));
    // 32 MiB is meant to exceed what the socket buffers hold. No service pass runs here, so
    // nothing reads the data and the send stalls.
    std::vector<uint8_t> data(32u << 20, 0xAB);
    uint64_t t0 = plat_usec();
    EXPECT_EQ(tcp_send_all(*c, data.size(), data.data()), -1);
    uint64_t ms = (plat_usec() - t0) / 1000;
    EXPECT_GE(ms, 200u);
    EXPECT_LT(ms, 3000u);
    socket_ref_release(&c);
}

TEST(Tcp, ClosedAndRefusedSockets) {
    SocketRef* r = socket_ref_new(nullptr);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->refs, 1);
    char buf[4];
    EXPECT_EQ(tcp_recv(*r, buf, 4), 0);
    EXPECT_EQ(tcp_send_all(*r, 4, "abcd"), 0);
    EXPECT_EQ(tcp_close(*r), 0);

    prj::SocketListener l;
    socket_listener_init(l);
    socket_listener_listen(0, l);
    uint16_t port = uint16_t(socket_listener_port(l));
    // Closing the listener leaves a port that was valid a moment ago and now has nobody listening,
    // so the connect is refused.
    socket_listener_close(l);
    EXPECT_EQ(tcp_connect(*r, kLoopback, port), -1);
    EXPECT_FALSE(socket_ref_open(r));

    socket_ref_retain(r);
    SocketRef* second = r;
    // The count goes from 2 back to 1. Only the variable passed in is cleared, so r stays usable
    // until its own release.
    socket_ref_release(&second);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(r->refs, 1);
    socket_ref_release(&r);
    EXPECT_EQ(r, nullptr);

    // An invalid handle still yields an object that must be released; it is marked as accepted but
    // is not open.
    SocketRef* bad = socket_ref_from_accepted(nullptr, PLAT_INVALID_SOCKET);
    ASSERT_NE(bad, nullptr);
    EXPECT_FALSE(socket_ref_open(bad));
    EXPECT_EQ(bad->accepted, 1u);
    socket_ref_release(&bad);
}

}  // namespace
