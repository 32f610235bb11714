// The network-service stand-in setting.
#include "netservice/ns_standin.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/config.h"
#include "base/log.h"

bool ns_standin(NsStandIn* out) {
    std::string text;
    if (const char* v = std::getenv("QVD_NS_STANDIN"); v && *v) {
        text = v;
    } else if (config_has_key(config_holder(), "NetServiceStandIn", 0)) {
        config_get_string(config_holder(), text, "NetServiceStandIn", 0);
    }
    if (text.empty()) return false;
    unsigned b[4], port = 0;
    char tail = 0;
    const bool ok = text.size() <= 21 &&
                    std::sscanf(text.c_str(), "%u.%u.%u.%u:%u%c", &b[0], &b[1], &b[2], &b[3], &port, &tail) == 5 &&
                    b[0] <= 255 && b[1] <= 255 && b[2] <= 255 && b[3] <= 255 && port >= 1 && port <= 65535;
    if (!ok) {
        static bool logged = false;
        if (!logged) log_print(11, "netservice: stand-in \"%.32s\" is not A.B.C.D:PORT; not used\n", text.c_str());
        logged = true;
        return false;
    }
    if (out) {
        const uint8_t a[4] = {uint8_t(b[0]), uint8_t(b[1]), uint8_t(b[2]), uint8_t(b[3])};
        std::memcpy(&out->address, a, 4);
        out->port = uint16_t(port);
        char t[16];
        std::snprintf(t, sizeof t, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
        out->text = t;
    }
    return true;
}
