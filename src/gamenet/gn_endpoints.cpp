// The addresses of this cabinet and of the stand-in servers on a shared machine.
#include "gamenet/gn_endpoints.h"

#include <cstdio>
#include <cstdlib>

#include "core/launch.h"
#include "gamenet/net_links.h"

namespace {

uint16_t env_port(const char* name, uint16_t fallback) {
    const char* v = std::getenv(name);
    if (v == nullptr || *v == '\0') return fallback;
    char* end = nullptr;
    unsigned long n = std::strtoul(v, &end, 10);
    return (end != nullptr && *end == '\0' && n > 0 && n < 65536) ? uint16_t(n) : fallback;
}

GnEndpoints g_applied;  // what the links of gn_endpoints_apply read

}  // namespace

GnEndpoints gn_endpoints() {
    const GnEndpoints d;
    int32_t mode = net_launch_defaults.server_mode;
    int32_t k = net_launch_defaults.net_param;
    return gn_endpoints_of(mode >= 0 && mode <= 2 ? mode : d.server_mode, k >= 1 && k <= 200 ? k : d.cabinet,
                           env_port("QVD_GN_MATCH_PORT", d.matching_port), env_port("QVD_GN_PING_PORT", d.ping_port));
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

void gn_endpoints_apply(NetSessionLinks& l, const GnEndpoints& e) {
    g_applied = e;
    l.session_mode = [] { return int(g_applied.server_mode); };
    l.startup_mode = [] { return 0; };
    l.cabinet_id = [] { return int(g_applied.cabinet); };
    l.service_ready = [] { return true; };
    l.local_address = [](char* text, int size) {
        if (size <= 0) return false;
        const uint8_t* a = g_applied.local_addr;
        std::snprintf(text, size_t(size), "%u.%u.%u.%u", unsigned(a[0]), unsigned(a[1]), unsigned(a[2]), unsigned(a[3]));
        return true;
    };
    l.matching_server_info = [](char* address, int size, int* mport, int* pport) {
        if (size <= 0) return false;
        std::snprintf(address, size_t(size), "%s", g_applied.server_text);
        *mport = g_applied.matching_port;
        *pport = g_applied.ping_port;
        return true;
    };
}
