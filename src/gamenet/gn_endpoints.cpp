// The addresses of this cabinet and of the stand-in servers on a shared machine.
#include "gamenet/gn_endpoints.h"

#include <cstdlib>

#include "core/launch.h"

namespace {

uint16_t env_port(const char* name, uint16_t fallback) {
    const char* v = std::getenv(name);
    if (v == nullptr || *v == '\0') return fallback;
    char* end = nullptr;
    unsigned long n = std::strtoul(v, &end, 10);
    return (end != nullptr && *end == '\0' && n > 0 && n < 65536) ? uint16_t(n) : fallback;
}

}  // namespace

GnEndpoints gn_endpoints() {
    GnEndpoints e;
    int32_t mode = net_launch_defaults.server_mode;
    if (mode >= 0 && mode <= 2) e.server_mode = mode;
    int32_t k = net_launch_defaults.net_param;
    if (k >= 1 && k <= 200) e.cabinet = k;
    e.local_addr[3] = uint8_t(10 + e.cabinet);
    e.matching_port = env_port("QVD_GN_MATCH_PORT", e.matching_port);
    e.ping_port = env_port("QVD_GN_PING_PORT", e.ping_port);
    return e;
}
