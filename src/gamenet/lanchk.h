// The LAN checker: the task "NTCK" answers the venue's small UDP query protocol
// (44-byte queries, 120-byte answers, port 33334) so that an operator's tool can find
// the cabinets of a venue, read what each runs and send a few maintenance commands.
// It is off unless the operator setting "NetCheckerEnable" turns it on, and it
// answers only the sources the setting allows (loopback unless "NetCheckerAllowFrom"
// names more). Nothing it receives runs a program or names a path: the commands are
// the cabinet's own reboot (the session's imports), quit and image-install requests; the
// alternate server mode and the screen capture have no owner here and are refused.
// Also the facts a cabinet tells about itself (shared with the UDP probe tool).
#pragma once
#include <cstddef>
#include <cstdint>

// What a cabinet tells about itself (the checker's answer, the probe tool's datagram):
// its IPv4 address once the platform knows it (a<<24|b<<16|c<<8|d), this process's
// version, the maker's system version text, the board's identity, the launch block's
// 60-Hz ticks, the operator setting's start-up mode (0 SATELLITE, 1 SERVER, 2 TITLE
// SERVER, 3 LIVE) and cabinet id (1-based), the current top-level game mode and whether
// the system flag word lets the checker run (bit 0x2000).
struct LanCabinetFacts {
    bool has_address = false;
    uint32_t address = 0;
    const char* game_version = "";
    const char* system_version = "";
    const char* main_id = "";
    const char* serial = "";
    int32_t build_number = 0;
    int32_t frame_ticks = 0;
    int startup_mode = 0;
    int cabinet_id = 0;
    int game_mode = 0;
    bool run_allowed = false;
};
LanCabinetFacts lanchk_cabinet_facts();

// Who may talk to the checker, and where it listens.
constexpr uint16_t LANCHK_PORT = 33334;
constexpr int LANCHK_MAX_ALLOWED = 8;
struct LanCheckConfig {
    bool enabled = false;
    bool allow_any = false;                      // "NetCheckerAllowFrom" = "any"
    int allowed_count = 0;                       // further sources beside 127.0.0.0/8
    uint32_t allowed[LANCHK_MAX_ALLOWED] = {};   // a<<24|b<<16|c<<8|d
    uint16_t port = LANCHK_PORT;
    uint8_t bind_addr[4] = {0, 0, 0, 0};         // all local addresses
};
// Reads "NetCheckerEnable" (bool) and "NetCheckerAllowFrom" (comma-separated dotted
// addresses, or "any") from the configuration file; the port stays 33334.
LanCheckConfig lanchk_config_from_settings();
void lanchk_set_config(const LanCheckConfig& config);  // read at the next task init
void lanchk_reset_config();   // back to the settings' (tests)
bool lanchk_source_allowed(const LanCheckConfig& config, uint32_t addr);

// Roles from "NetCheckerClientMask" for a cabinet id: bit 0 server, bit 1 client.
int lanchk_mask_roles(const char* mask, int cabinet_id);

constexpr size_t LANCHK_QUERY_BYTES = 44;
constexpr size_t LANCHK_ANSWER_BYTES = 120;
// One query from a source (already allowed): applies filters and commands in order.
// True when the answer is to be sent; false for a filter that did not hold, a
// command that sends nothing, or a malformed query. `cabinet_addr` as above.
bool lanchk_handle_query(const uint8_t* query, size_t length, uint32_t source_addr,
                         uint32_t cabinet_addr, uint8_t answer[LANCHK_ANSWER_BYTES]);

void lanchk_open();   // opens the task "NTCK" (the network session's construction)
int lanchk_state();   // bit 0 server record, bit 1 client record; 0 without the task
// The server socket's bound port, or -1 when it is not open (tests).
int lanchk_server_port();
// A datagram socket with broadcast on, or -1 (logged); shared with the UDP probe.
int lanchk_broadcast_socket();
