#include "platform/hopprobe.h"

#include <arpa/inet.h>
#include <linux/errqueue.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

int plat_probe_open(int ttl) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_UDP);
    if (fd < 0) return -1;
    const int on = 1;
    if (setsockopt(fd, IPPROTO_IP, IP_TTL, &ttl, sizeof ttl) != 0 ||
        setsockopt(fd, IPPROTO_IP, IP_RECVERR, &on, sizeof on) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

void plat_probe_close(int fd) {
    if (fd >= 0) close(fd);
}

static int ready(int fd, short events) {
    pollfd p{fd, events, 0};
    const int r = poll(&p, 1, 0);
    if (r < 0) return errno == EINTR ? 0 : -1;
    if (r == 0) return 0;
    return (p.revents & (events | POLLERR)) ? 1 : 0;
}

int plat_probe_writable(int fd) { return ready(fd, POLLOUT); }
int plat_probe_readable(int fd) { return ready(fd, POLLIN); }

bool plat_probe_send(int fd, uint32_t target, uint16_t port) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = target;
    to.sin_port = htons(port);
    const uint8_t payload[8] = {};
    const ssize_t n = sendto(fd, payload, sizeof payload, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    return n == ssize_t(sizeof payload);
}

int plat_probe_read(int fd, int* icmp_type, uint32_t* from) {
    uint8_t data[64];
    alignas(cmsghdr) uint8_t control[256];
    sockaddr_in peer{};
    iovec iov{data, sizeof data};
    msghdr m{};
    m.msg_name = &peer;
    m.msg_namelen = sizeof peer;
    m.msg_iov = &iov;
    m.msg_iovlen = 1;
    m.msg_control = control;
    m.msg_controllen = sizeof control;
    ssize_t n = recvmsg(fd, &m, MSG_ERRQUEUE | MSG_DONTWAIT);
    if (n < 0) {
        if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
        // No error queued: drain an ordinary datagram (a reply from a listening peer).
        n = recv(fd, data, sizeof data, MSG_DONTWAIT);
        return n < 0 && errno != EAGAIN && errno != EWOULDBLOCK ? -1 : 0;
    }
    for (cmsghdr* c = CMSG_FIRSTHDR(&m); c; c = CMSG_NXTHDR(&m, c)) {
        if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_RECVERR) continue;
        sock_extended_err ee;
        std::memcpy(&ee, CMSG_DATA(c), sizeof ee);
        if (ee.ee_origin != SO_EE_ORIGIN_ICMP) return 0;
        sockaddr_in off{};
        std::memcpy(&off, CMSG_DATA(c) + sizeof ee, sizeof off);
        *icmp_type = ee.ee_type;
        *from = off.sin_addr.s_addr;
        return 1;
    }
    return 0;
}
