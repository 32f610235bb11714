// Platform sockets over loopback only: error mapping, bounded connect, datagram size, the link
// monitor's look-ups.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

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

// A listening socket on 127.0.0.1 with an ephemeral port (0 on failure).
int listen_loopback(uint16_t* port) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(s, 4) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) != 0) {
        if (s >= 0) ::close(s);
        return -1;
    }
    *port = ntohs(a.sin_port);
    return s;
}

// A connection to 127.0.0.1:port from the loopback address `from` (host order).
int connect_from(uint32_t from, uint16_t port) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local{}, remote{};
    local.sin_family = remote.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(from);
    remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    remote.sin_port = htons(port);
    if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(s, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
        if (s >= 0) ::close(s);
        return -1;
    }
    return s;
}

// The link monitor's look-ups: this process's own connection to the port gives its local
// address, another program's connection to the same port does not (it made a local battle
// read its link as lost), and an address of the loopback's network that the interface does not
// list (127.0.0.11) is still the loopback's.
TEST(PlatNet, TheLinkMonitorFindsItsOwnConnectionAndItsInterface) {
    uint16_t port = 0;
    const int server = listen_loopback(&port);
    ASSERT_GE(server, 0);
    uint8_t addr[4] = {};
    EXPECT_FALSE(plat_tcp_local_addr_for_remote_port(port, addr)) << "no connection yet";
    // Another process's connection, held until the parent has looked.
    int up[2], down[2];  // the child's word that it connected; the parent's end of the wait
    ASSERT_EQ(::pipe(up), 0);
    ASSERT_EQ(::pipe(down), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(down[1]);
        const int c = connect_from(0x7F00000Bu, port);  // 127.0.0.11
        char b = c >= 0 ? 1 : 0;
        if (::write(up[1], &b, 1) != 1) _exit(2);
        _exit(::read(down[0], &b, 1) == 0 ? 0 : 3);  // held until the parent closes its end
    }
    ::close(down[0]);
    char ok = 0;
    ASSERT_EQ(::read(up[0], &ok, 1), 1);
    ASSERT_EQ(ok, 1) << "the other process could not connect";
    EXPECT_FALSE(plat_tcp_local_addr_for_remote_port(port, addr)) << "another process's connection";
    const int own = connect_from(0x7F00000Bu, port);
    ASSERT_GE(own, 0);
    EXPECT_TRUE(plat_tcp_local_addr_for_remote_port(port, addr));
    EXPECT_EQ(addr[0], 127);
    EXPECT_EQ(addr[3], 11);
    const uint8_t lo[4] = {127, 0, 0, 1};
    const int lo_index = plat_iface_index_for_addr(lo);
    EXPECT_GT(lo_index, 0);
    EXPECT_EQ(plat_iface_index_for_addr(addr), lo_index) << "127.0.0.11 is on the loopback";
    int status = 0;
    EXPECT_TRUE(plat_iface_oper_status(lo_index, &status));
    EXPECT_EQ(status, 5);
    const uint8_t nowhere[4] = {203, 0, 113, 9};
    EXPECT_EQ(plat_iface_index_for_addr(nowhere), 0);
    ::close(own);
    ::close(down[1]);
    ::close(up[0]);
    ::close(up[1]);
    int st = 0;
    ::waitpid(child, &st, 0);
    ::close(server);
}

}  // namespace
