// The matching slot's ping over real datagram sockets: a responder like the stand-in's
// echoes the probe, and the slot becomes usable within a few seconds of the client's start,
// also while another program on the cabinet's address holds the ping's own port (cabinets
// sharing a host: the ping then never started while the other ran).
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>

#include "gamenet/gn_endpoints.h"
#include "gamenet/net_cli.h"
#include "platform/net.h"
#include "platform/clock.h"

namespace {

// Echoes each probe's id and send time in a 12-byte answer (count 0, status 0).
struct Responder {
    PlatSocket sock = PLAT_INVALID_SOCKET;
    int answered = 0;
    Responder() {
        const uint8_t lo[4] = {127, 0, 0, 1};
        sock = plat_sock_open(PlatSockKind::datagram);
        if (sock != PLAT_INVALID_SOCKET && plat_sock_bind_addr(sock, lo, 0) != 0) {
            plat_sock_close(sock);
            sock = PLAT_INVALID_SOCKET;
        }
    }
    ~Responder() {
        if (sock != PLAT_INVALID_SOCKET) plat_sock_close(sock);
    }
    void step() {
        uint8_t buf[64], addr[4];
        uint16_t port = 0;
        for (;;) {
            const long r = plat_sock_recvfrom(sock, buf, sizeof buf, addr, &port);
            if (r < 0) return;
            if (r < 8) continue;
            uint8_t reply[12] = {};
            std::memcpy(reply, buf, 8);
            plat_sock_sendto(sock, reply, sizeof reply, addr, port);
            ++answered;
        }
    }
};

}  // namespace

TEST(MatchingSlotPing, TheFirstPingAnsweredMakesTheSlotUsableWithinSecondsThoughItsPortIsTaken) {
    Responder responder;
    ASSERT_NE(responder.sock, PLAT_INVALID_SOCKET);
    const uint8_t own[4] = {127, 0, 0, 71};
    PlatSocket taken = plat_sock_open(PlatSockKind::datagram);
    ASSERT_NE(taken, PLAT_INVALID_SOCKET);
    // Another test's cabinet may hold the port already (a wildcard bind covers this
    // address too); the port is taken either way, which is what this test needs.
    plat_sock_bind_addr(taken, own, 23456);
    GnEndpoints e = gn_endpoints_of(1, 61, 50001, uint16_t(plat_sock_local_port(responder.sock)));
    gn_endpoints_use(e);
    {
        ncli::NetCli cli(1, -1, 0);
        cli.set_local_address(int32_t(inet_addr("127.0.0.71")));
        const uint64_t start = plat_usec();
        uint64_t usable_at = 0;
        while (plat_usec() - start < 20000000u && !usable_at) {
            cli.update();
            responder.step();
            if (cli.is_slot_usable(0)) usable_at = plat_usec();
            plat_sleep_us(2000);
        }
        ASSERT_NE(usable_at, 0u) << "no ping answered in 20 s (" << responder.answered << " probes answered)";
        EXPECT_LT(usable_at - start, 6000000u) << "the slot became usable only after " << (usable_at - start) / 1000 << " ms";
    }
    gn_endpoints_reset();
    plat_sock_close(taken);
}
