// Platform sockets over loopback only: error mapping, bounded connect, datagram size.
#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

#include "platform/clock.h"
#include "platform/net.h"

namespace {

const uint8_t kLoopback[4] = {127, 0, 0, 1};

TEST(PlatNet, ErrnoMapsToWinsockCodes) {
    struct Case { int err; int wsa; };
    const Case cases[] = {
        {0, 0},
        {EWOULDBLOCK, PLAT_WSAEWOULDBLOCK},
        {EAGAIN, PLAT_WSAEWOULDBLOCK},
        {EINPROGRESS, PLAT_WSAEINPROGRESS},
        {ECONNREFUSED, PLAT_WSAECONNREFUSED},
        {ECONNRESET, PLAT_WSAECONNRESET},
        {EPIPE, PLAT_WSAECONNRESET},
        {ETIMEDOUT, PLAT_WSAETIMEDOUT},
        {EMSGSIZE, PLAT_WSAEMSGSIZE},
        {EADDRINUSE, PLAT_WSAEADDRINUSE},
        {ENOTCONN, PLAT_WSAENOTCONN},
        {EBADF, PLAT_WSAENOTSOCK},
    };
    for (const auto& c : cases) EXPECT_EQ(plat_errno_to_wsa(c.err), c.wsa) << "errno " << c.err;
}

TEST(PlatNet, ConnectRefusedAndBoundedWhenTheBacklogIsFull) {
    // Refused: a port that was bound and released.
    PlatSocket probe = plat_sock_open(PlatSockKind::stream);
    ASSERT_EQ(plat_sock_bind_any(probe, 0), 0);
    uint16_t dead_port = uint16_t(plat_sock_local_port(probe));
    plat_sock_close(probe);
    PlatSocket c = plat_sock_open(PlatSockKind::stream);
    EXPECT_EQ(plat_sock_connect(c, kLoopback, dead_port, 1000), -1);
    EXPECT_EQ(plat_sock_last_error(), PLAT_WSAECONNREFUSED);
    plat_sock_close(c);

    // A listener that never accepts, its queue filled: further handshakes get no
    // answer, and the connect must come back after its time-out.
    PlatSocket l = plat_sock_open(PlatSockKind::stream);
    ASSERT_EQ(plat_sock_bind_any(l, 0), 0);
    ASSERT_EQ(plat_sock_listen(l, 0), 0);
    uint16_t port = uint16_t(plat_sock_local_port(l));
    std::vector<PlatSocket> held;
    bool timed_out = false;
    for (int i = 0; i < 8 && !timed_out; ++i) {
        PlatSocket s = plat_sock_open(PlatSockKind::stream);
        uint64_t t0 = plat_usec();
        int r = plat_sock_connect(s, kLoopback, port, 300);
        uint64_t ms = (plat_usec() - t0) / 1000;
        held.push_back(s);
        if (r != 0) {
            EXPECT_EQ(plat_sock_last_error(), PLAT_WSAETIMEDOUT);
            EXPECT_GE(ms, 250u);
            EXPECT_LT(ms, 2000u);
            timed_out = true;
        }
    }
    EXPECT_TRUE(timed_out);
    for (PlatSocket s : held) plat_sock_close(s);
    plat_sock_close(l);
}

TEST(PlatNet, OversizedDatagramIsAnErrorAndNothingWaitingWouldBlock) {
    PlatSocket a = plat_sock_open(PlatSockKind::datagram);
    PlatSocket b = plat_sock_open(PlatSockKind::datagram);
    ASSERT_EQ(plat_sock_bind_any(a, 0), 0);
    ASSERT_EQ(plat_sock_bind_any(b, 0), 0);
    uint8_t buf[64];
    EXPECT_EQ(plat_sock_recvfrom(b, buf, sizeof buf, nullptr, nullptr), -1);
    EXPECT_EQ(plat_sock_last_error(), PLAT_WSAEWOULDBLOCK);

    std::vector<uint8_t> big(100, 0x5A);
    uint16_t port_b = uint16_t(plat_sock_local_port(b));
    ASSERT_EQ(plat_sock_sendto(a, big.data(), big.size(), kLoopback, port_b), 100);
    ASSERT_EQ(plat_sock_wait_readable(b, 2000), 1);
    EXPECT_EQ(plat_sock_recvfrom(b, buf, sizeof buf, nullptr, nullptr), -1);
    EXPECT_EQ(plat_sock_last_error(), PLAT_WSAEMSGSIZE);

    ASSERT_EQ(plat_sock_sendto(a, big.data(), 10, kLoopback, port_b), 10);
    ASSERT_EQ(plat_sock_wait_readable(b, 2000), 1);
    uint8_t from[4] = {};
    uint16_t from_port = 0;
    EXPECT_EQ(plat_sock_recvfrom(b, buf, sizeof buf, from, &from_port), 10);
    EXPECT_EQ(from[0], 127);
    EXPECT_EQ(from_port, plat_sock_local_port(a));
    plat_sock_close(a);
    plat_sock_close(b);
}

// Only a dotted quad is an address; anything else (host names, short or oversized parts)
// leaves the output alone. Formatting cuts to the room given and always terminates.
TEST(PlatNet, DottedQuadsParseAndFormat) {
    struct Case {
        const char* text;
        bool ok;
        uint8_t addr[4];
    } cases[] = {
        {"10.0.0.1", true, {10, 0, 0, 1}},      {"255.255.255.255", true, {255, 255, 255, 255}},
        {"10.0.0", false, {}},                  {"256.1.1.1", false, {}},
        {"host.example", false, {}},            {"10.0.0.1 ", false, {}},
        {"", false, {}},                        {nullptr, false, {}},
    };
    for (const Case& c : cases) {
        uint8_t out[4] = {9, 9, 9, 9};
        EXPECT_EQ(plat_parse_ipv4(c.text, out), c.ok) << (c.text ? c.text : "null");
        for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i], c.ok ? c.addr[i] : 9) << (c.text ? c.text : "null");
    }
    const uint8_t a[4] = {192, 168, 10, 200};
    char text[16];
    plat_format_ipv4(a, text, sizeof text);
    EXPECT_STREQ(text, "192.168.10.200");
    char small[6];
    plat_format_ipv4(a, small, sizeof small);
    EXPECT_STREQ(small, "192.1");
}

}  // namespace
