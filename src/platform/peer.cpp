// Loopback peers from the kernel's socket table (/proc/net/tcp): the row whose
// local end is the peer's address and whose remote end is ours.
#include "platform/peer.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

bool plat_loopback_peer(int fd, PlatLoopbackPeer* out) {
    sockaddr_in me{}, peer{};
    socklen_t a = sizeof me, b = sizeof peer;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&me), &a) != 0 ||
        ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &b) != 0 || me.sin_family != AF_INET ||
        peer.sin_family != AF_INET)
        return false;
    FILE* f = std::fopen("/proc/net/tcp", "r");
    if (!f) return false;
    char line[512];
    bool found = false;
    // The table prints addresses as the raw 32-bit value in host order, ports in host order.
    const unsigned want_local_addr = peer.sin_addr.s_addr, want_local_port = ntohs(peer.sin_port);
    const unsigned want_rem_addr = me.sin_addr.s_addr, want_rem_port = ntohs(me.sin_port);
    if (!std::fgets(line, sizeof line, f)) {  // the heading
        std::fclose(f);
        return false;
    }
    while (!found && std::fgets(line, sizeof line, f)) {
        unsigned la = 0, lp = 0, ra = 0, rp = 0, st = 0, uid = 0;
        unsigned long long inode = 0;
        if (std::sscanf(line, " %*u: %8X:%4X %8X:%4X %2X %*X:%*X %*X:%*X %*X %u %*u %llu", &la, &lp, &ra, &rp, &st,
                        &uid, &inode) != 7)
            continue;
        if (la == want_local_addr && lp == want_local_port && ra == want_rem_addr && rp == want_rem_port && inode) {
            out->uid = uid;
            out->same_user = uid == unsigned(::geteuid());
            out->inode = inode;
            found = true;
        }
    }
    std::fclose(f);
    return found;
}

bool plat_process_holds_socket(int pid, uint64_t inode) {
    if (pid <= 0 || inode == 0) return false;
    std::string dir = "/proc/" + std::to_string(pid) + "/fd";
    DIR* d = ::opendir(dir.c_str());
    if (!d) return false;
    char want[64];
    std::snprintf(want, sizeof want, "socket:[%llu]", static_cast<unsigned long long>(inode));
    bool held = false;
    while (dirent* e = ::readdir(d)) {
        if (e->d_name[0] == '.') continue;
        char target[128];
        ssize_t n = ::readlink((dir + "/" + e->d_name).c_str(), target, sizeof target - 1);
        if (n <= 0) continue;
        target[n] = '\0';
        if (std::strcmp(target, want) == 0) {
            held = true;
            break;
        }
    }
    ::closedir(d);
    return held;
}
