// Who is at the other end of a loopback TCP link: the owner (user id) and the
// socket of the peer's end, so that a local server can tell the program it
// serves from any other local process.
#pragma once
#include <cstdint>

struct PlatLoopbackPeer {
    uint32_t uid = 0;      // user owning the peer's socket
    bool same_user = false;  // owned by the user this process runs as
    uint64_t inode = 0;    // the peer socket's inode (names it in /proc/<pid>/fd)
};
// For a connected IPv4 loopback stream socket fd: the peer end's owner. false
// when it cannot be told (then the peer is not trusted).
bool plat_loopback_peer(int fd, PlatLoopbackPeer* out);
// True when process pid holds the socket with the given inode.
bool plat_process_holds_socket(int pid, uint64_t inode);
