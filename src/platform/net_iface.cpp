// Interface table and TCP connection lookups for the link monitor (Linux: getifaddrs,
// if_nameindex and /proc/net/tcp).
#include <arpa/inet.h>
#include <dirent.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/net.h"

namespace {
// The inodes of this process's own sockets (/proc/self/fd links "socket:[N]").
std::vector<unsigned long> own_socket_inodes() {
    std::vector<unsigned long> out;
    DIR* d = opendir("/proc/self/fd");
    if (!d) return out;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        char path[64], target[64];
        std::snprintf(path, sizeof path, "/proc/self/fd/%.32s", e->d_name);
        const ssize_t n = readlink(path, target, sizeof target - 1);
        if (n <= 0) continue;
        target[n] = '\0';
        unsigned long inode = 0;
        if (std::sscanf(target, "socket:[%lu]", &inode) == 1) out.push_back(inode);
    }
    closedir(d);
    return out;
}
}  // namespace

// The machine's table lists every process's connections: only this process's own count (a
// test's cabinet on another loopback address connected to the same port made the link read
// down), and only established ones (a closed connection's TIME_WAIT entry has no owner).
bool plat_tcp_local_addr_for_remote_port(uint16_t port, uint8_t out[4]) {
    const std::vector<unsigned long> own = own_socket_inodes();
    FILE* f = std::fopen("/proc/net/tcp", "r");
    if (!f) return false;
    char line[512];
    bool found = false;
    if (std::fgets(line, sizeof line, f)) {   // header
        while (!found && std::fgets(line, sizeof line, f)) {
            unsigned laddr = 0, lport = 0, raddr = 0, rport = 0, state = 0;
            unsigned long inode = 0;
            if (std::sscanf(line, " %*d: %8x:%4x %8x:%4x %2x %*x:%*x %*x:%*x %*x %*u %*u %lu", &laddr, &lport, &raddr,
                            &rport, &state, &inode) != 6)
                continue;
            if (rport != port || state != 1 /* ESTABLISHED */) continue;
            if (std::find(own.begin(), own.end(), inode) == own.end()) continue;
            // The kernel prints the address in host byte order of the raw network word.
            uint32_t net = uint32_t(laddr);
            std::memcpy(out, &net, 4);
            found = true;
        }
    }
    std::fclose(f);
    return found;
}

// The interface whose address equals `addr`, else the one whose network holds it (the
// loopback interface lists 127.0.0.1 and carries all of 127.0.0.0/8).
int plat_iface_index_for_addr(const uint8_t addr[4]) {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return 0;
    uint32_t want = 0;
    std::memcpy(&want, addr, 4);
    int exact = 0, network = 0;
    for (ifaddrs* i = list; i && exact == 0; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !i->ifa_name) continue;
        sockaddr_in sin, mask{};
        std::memcpy(&sin, i->ifa_addr, sizeof sin);
        if (sin.sin_addr.s_addr == want) exact = int(if_nametoindex(i->ifa_name));
        else if (network == 0 && i->ifa_netmask) {
            std::memcpy(&mask, i->ifa_netmask, sizeof mask);
            const uint32_t m = mask.sin_addr.s_addr;
            if (m != 0 && (sin.sin_addr.s_addr & m) == (want & m)) network = int(if_nametoindex(i->ifa_name));
        }
    }
    freeifaddrs(list);
    return exact != 0 ? exact : network;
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
