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
// Read once and again whenever the configuration store changes (config_revision) or after
// gn_endpoints_reset; the environment is read with it.
bool gn_endpoints_configured();

// The endpoints of cabinet `cabinet` (1..200, its own address 127.0.0.(10+k)) in session
// mode `mode` against stand-ins on these ports.
GnEndpoints gn_endpoints_of(int32_t mode, int32_t cabinet, uint16_t matching_port, uint16_t ping_port);

// Where the session stands, as it asks: the session mode (the command line's -svrmd-*, else
// emulation while a matching server is configured, since a stand-in hosts no game server;
// else -1: from the start-up mode), the start-up mode and the cabinet number ("-p<k>",
// else the operator settings'), the network service ready (at once while a matching server
// is configured, else once authenticated), the cabinet's own address (the board's) and the
// matching server's address and ports (configured, else the title server's). A buffer with no room gets
// nothing.
int gn_session_mode();
int gn_startup_mode();
int gn_cabinet_id();
bool gn_service_ready();
bool gn_local_address(char* text, int size);
bool gn_matching_server_info(char* address, int size, int* matching_port, int* ping_port);
// Whether the matching server's address is on offer now: a test cabinet's or the settings',
// else the title server's once its session holds the Attend answer's matching server.
// Without it the matching-server information is the title server's fresh record, when it has one.
bool gn_matching_server_available();

// A test cabinet against the stand-ins: until gn_endpoints_reset the answers above are
// those of `e` (kept here; one cabinet a process), a client's start-up mode (0) and a
// network service ready at once (the stand-ins ask for no authentication).
void gn_endpoints_use(const GnEndpoints& e);
void gn_endpoints_reset();
