// Where this cabinet and the game network's servers are when several cabinets share
// one machine: cabinet k binds 127.0.0.(10+k); the matching server, the ping responder
// and the distributor stand-ins listen on 127.0.0.1 (the matching server names the
// distributor). The session mode and cabinet come from the command line
// ("-svrmd-normal", "-svrmd-emu", "-svrmd-local"; "-p<k>"); the matching server and the
// ports from qvd.conf (MatchingServer = "A.B.C.D[:PORT]", MatchingPort, PingPort) and
// the environment, which wins (QVD_GN_MATCH_ADDRESS, QVD_GN_MATCH_PORT,
// QVD_GN_PING_PORT), so that parallel test runs do not collide.
#pragma once
#include <cstdint>

struct NetSessionLinks;

struct GnEndpoints {
    int32_t server_mode = 0;  // 0 normal, 1 emulation, 2 local
    int32_t cabinet = 1;      // k: the cabinet's own address is 127.0.0.(10+k)
    uint8_t local_addr[4] = {127, 0, 0, 11};
    uint8_t server_addr[4] = {127, 0, 0, 1};
    char server_text[16] = "127.0.0.1";
    uint16_t matching_port = 50001;
    uint16_t ping_port = 50101;
};

// Reads the launch settings, qvd.conf and the environment; out-of-range values keep the
// defaults (logged once).
GnEndpoints gn_endpoints();
// True when qvd.conf or the environment names the matching server (its address or a port).
bool gn_endpoints_configured();

// The endpoints of cabinet `cabinet` (1..200, its own address 127.0.0.(10+k)) in session
// mode `mode` against stand-ins on these ports.
GnEndpoints gn_endpoints_of(int32_t mode, int32_t cabinet, uint16_t matching_port, uint16_t ping_port);

// Points the session's links at the stand-ins: the session mode, the cabinet number, its
// own address and the matching server's address and ports, a client's start-up mode (0)
// and a network service ready at once (the stand-ins ask for no authentication). The
// links read a copy of `e` kept here (one cabinet a process).
void gn_endpoints_apply(NetSessionLinks& links, const GnEndpoints& e);

// The running program's links as start-up made them, pointed at the servers its settings
// name: while gn_endpoints_configured(), the matching server and ports, the session mode
// (-svrmd-*, else emulation: a stand-in hosts no game server) and a service ready at once
// come from gn_endpoints(); "-p<k>" is the cabinet number. Otherwise the links answer as
// before. The cabinet's own address stays the board's (127.0.0.(10+k) for "-p<k>").
void gn_endpoints_apply_settings(NetSessionLinks& links);
