// The local stand-in of the network service (tools/nsstand), when the operator names
// one: QVD_NS_STANDIN in the environment, else NetServiceStandIn in qvd.conf, as
// "A.B.C.D:PORT" (e.g. "127.0.0.1:39080"). The setting says that stand-in is trusted:
// the service's three host names are that address (no name server is asked), the
// authentication connects to its port instead of 80, and that one address is taken
// although the authentication refuses loopback addresses otherwise. Without the setting
// nothing changes.
#pragma once
#include <cstdint>
#include <string>

struct NsStandIn {
    uint32_t address = 0;   // network byte order
    uint16_t port = 0;
    std::string text;       // "A.B.C.D"
};
// False without the setting, or for a malformed one (logged once).
bool ns_standin(NsStandIn* out);
