// The addresses of this cabinet and of the stand-in servers on a shared machine.
#include "gamenet/gn_endpoints.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/config.h"
#include "base/log.h"
#include "card/opsetting.h"
#include "core/launch.h"
#include "core/platstart.h"
#include "netservice/nupl.h"
#include "netservice/ntau.h"

namespace {

// A setting: the environment's value, else qvd.conf's key, else empty.
std::string setting(const char* env, const char* key) {
    const char* v = std::getenv(env);
    if (v != nullptr && *v != '\0') return std::string(v).substr(0, 64);
    if (!config_has_key(config_holder(), key, 0)) return "";
    std::string s;
    config_get_string(config_holder(), s, key, 0);
    return s.substr(0, 64);
}

void bad_setting(const char* what, const std::string& text) {
    static bool logged[3];
    const int i = std::strcmp(what, "matching server") == 0 ? 0 : std::strcmp(what, "matching port") == 0 ? 1 : 2;
    if (logged[i]) return;
    logged[i] = true;
    log_print(11, "gamenet: %s \"%s\" is not usable; the default is kept\n", what, text.c_str());
}

bool parse_port(const std::string& text, uint16_t* out) {
    if (text.empty() || text.size() > 5) return false;
    char* end = nullptr;
    unsigned long n = std::strtoul(text.c_str(), &end, 10);
    if (end == nullptr || *end != '\0' || n == 0 || n > 65535) return false;
    *out = uint16_t(n);
    return true;
}

bool parse_ipv4(const std::string& text, uint8_t out[4]) {
    unsigned b[4];
    char tail = 0;
    if (text.size() > 15 || std::sscanf(text.c_str(), "%u.%u.%u.%u%c", &b[0], &b[1], &b[2], &b[3], &tail) != 4) return false;
    for (int i = 0; i < 4; ++i) {
        if (b[i] > 255) return false;
        out[i] = uint8_t(b[i]);
    }
    return true;
}

// A test cabinet's endpoints (gn_endpoints_use), which every answer below takes first.
bool g_used = false;
GnEndpoints g_used_endpoints;

// gn_endpoints_configured's answer and the store revision it was read at.
struct KeptAnswer {
    bool known = false;
    bool value = false;
    uint32_t revision = 0;
} g_configured;

bool address_text(char* text, int size, const uint8_t a[4]) {
    if (size <= 0) return false;
    std::snprintf(text, size_t(size), "%u.%u.%u.%u", unsigned(a[0]), unsigned(a[1]), unsigned(a[2]), unsigned(a[3]));
    return true;
}

}  // namespace

bool gn_endpoints_configured() {
    // Asked a few times a frame (is the network service ready?), while each read walks the
    // environment and looks a key up: the answer is kept until the configuration store
    // changes or the endpoints are reset.
    const uint32_t revision = config_revision();
    if (!g_configured.known || g_configured.revision != revision) {
        g_configured.value = !setting("QVD_GN_MATCH_ADDRESS", "MatchingServer").empty() ||
                             !setting("QVD_GN_MATCH_PORT", "MatchingPort").empty() ||
                             !setting("QVD_GN_PING_PORT", "PingPort").empty();
        g_configured.revision = revision;
        g_configured.known = true;
    }
    return g_configured.value;
}

GnEndpoints gn_endpoints() {
    const GnEndpoints d;
    int32_t mode = net_launch_defaults.server_mode;
    int32_t k = net_launch_defaults.net_param;
    uint16_t match = d.matching_port, ping = d.ping_port;
    uint8_t server[4];
    std::memcpy(server, d.server_addr, 4);
    std::string text = setting("QVD_GN_MATCH_ADDRESS", "MatchingServer");
    if (!text.empty()) {
        // "A.B.C.D" or "A.B.C.D:PORT"
        const size_t colon = text.find(':');
        uint8_t a[4];
        uint16_t p = match;
        if (parse_ipv4(text.substr(0, colon), a) && (colon == std::string::npos || parse_port(text.substr(colon + 1), &p))) {
            std::memcpy(server, a, 4);
            match = p;
        } else {
            bad_setting("matching server", text);
        }
    }
    text = setting("QVD_GN_MATCH_PORT", "MatchingPort");
    if (!text.empty() && !parse_port(text, &match)) bad_setting("matching port", text);
    text = setting("QVD_GN_PING_PORT", "PingPort");
    if (!text.empty() && !parse_port(text, &ping)) bad_setting("ping port", text);
    GnEndpoints e = gn_endpoints_of(mode >= 0 && mode <= 2 ? mode : d.server_mode, k >= 1 && k <= 200 ? k : d.cabinet, match,
                                    ping);
    std::memcpy(e.server_addr, server, 4);
    std::snprintf(e.server_text, sizeof e.server_text, "%u.%u.%u.%u", unsigned(server[0]), unsigned(server[1]),
                  unsigned(server[2]), unsigned(server[3]));
    return e;
}

GnEndpoints gn_endpoints_of(int32_t mode, int32_t cabinet, uint16_t matching_port, uint16_t ping_port) {
    GnEndpoints e;
    e.server_mode = mode;
    e.cabinet = cabinet;
    e.local_addr[3] = uint8_t(10 + cabinet);
    e.matching_port = matching_port;
    e.ping_port = ping_port;
    return e;
}

void gn_endpoints_use(const GnEndpoints& e) {
    g_used_endpoints = e;
    g_used = true;
}

void gn_endpoints_reset() {
    g_used = false;
    g_used_endpoints = GnEndpoints{};
    g_configured = KeptAnswer{};
}

int gn_session_mode() {
    if (g_used) return int(g_used_endpoints.server_mode);
    const int chosen = net_launch_defaults.server_mode;
    if (chosen >= 0 && chosen <= 2) return chosen;
    return gn_endpoints_configured() ? 1 : -1;
}

int gn_startup_mode() { return g_used ? 0 : int(operator_settings().startup_mode); }

int gn_cabinet_id() {
    if (g_used) return int(g_used_endpoints.cabinet);
    const int k = net_launch_defaults.net_param;
    if (k >= 1 && k <= 200) return k;
    return int(operator_settings().satellite_id);
}

// Both ready flags of the network service are set once it has authenticated.
bool gn_service_ready() { return g_used || gn_endpoints_configured() || ntau_is_authenticated(); }

bool gn_local_address(char* text, int size) {
    if (g_used) return address_text(text, size, g_used_endpoints.local_addr);
    if (!plat_state.addr_known || size <= 0) return false;
    std::snprintf(text, size_t(size), "%s", plat_state.ip_text);
    return true;
}

bool gn_matching_server_available() { return g_used || gn_endpoints_configured() || nupl_get_ms_address() != nullptr; }

bool gn_matching_server_info(char* address, int size, int* matching_port, int* ping_port) {
    if (size <= 0) return false;
    if (g_used || gn_endpoints_configured()) {
        const GnEndpoints e = g_used ? g_used_endpoints : gn_endpoints();
        std::snprintf(address, size_t(size), "%s", e.server_text);
        *matching_port = e.matching_port;
        *ping_port = e.ping_port;
        return true;
    }
    // The title server's matching server (its Attend answer, or the stored ping address),
    // while that record is fresh; the address text is 22 characters at most.
    NuplAddress a{};
    if (!nupl_copy_server_address(&a)) return false;
    a.host[sizeof a.host - 1] = '\0';
    std::snprintf(address, size_t(size), "%.22s", a.host);
    *matching_port = a.port;
    *ping_port = a.ping;
    return true;
}
