// Interface table and TCP connection lookups for the link monitor (Linux: getifaddrs,
// if_nameindex and /proc/net/tcp).
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cstdio>
#include <cstring>

#include "platform/net.h"

bool plat_tcp_local_addr_for_remote_port(uint16_t port, uint8_t out[4]) {
    FILE* f = std::fopen("/proc/net/tcp", "r");
    if (!f) return false;
    char line[512];
    bool found = false;
    if (std::fgets(line, sizeof line, f)) {   // header
        while (!found && std::fgets(line, sizeof line, f)) {
            unsigned laddr = 0, lport = 0, raddr = 0, rport = 0;
            if (std::sscanf(line, " %*d: %8x:%4x %8x:%4x", &laddr, &lport, &raddr, &rport) != 4) continue;
            if (rport != port) continue;
            // The kernel prints the address in host byte order of the raw network word.
            uint32_t net = uint32_t(laddr);
            std::memcpy(out, &net, 4);
            found = true;
        }
    }
    std::fclose(f);
    return found;
}

int plat_iface_index_for_addr(const uint8_t addr[4]) {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return 0;
    int index = 0;
    for (ifaddrs* i = list; i && index == 0; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !i->ifa_name) continue;
        sockaddr_in sin;
        std::memcpy(&sin, i->ifa_addr, sizeof sin);
        if (std::memcmp(&sin.sin_addr.s_addr, addr, 4) == 0) index = int(if_nametoindex(i->ifa_name));
    }
    freeifaddrs(list);
    return index;
}

int plat_iface_count() {
    struct if_nameindex* names = if_nameindex();
    if (!names) return 0;
    int n = 0;
    int top = 0;
    for (struct if_nameindex* p = names; p->if_index != 0; ++p) {
        ++n;
        if (int(p->if_index) > top) top = int(p->if_index);
    }
    if_freenameindex(names);
    return top > n ? top : n;   // indices may have gaps; the highest one bounds the table
}

bool plat_iface_oper_status(int index, int* status) {
    if (index <= 0) return false;
    char name[IF_NAMESIZE + 1] = {};
    if (!if_indextoname(unsigned(index), name)) return false;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool seen = false;
    unsigned flags = 0;
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        if (i->ifa_name && std::strcmp(i->ifa_name, name) == 0) {
            flags |= i->ifa_flags;
            seen = true;
        }
    }
    freeifaddrs(list);
    if (!seen) return false;
    *status = (flags & IFF_UP) ? ((flags & IFF_RUNNING) ? 5 : 2) : 0;
    return true;
}
