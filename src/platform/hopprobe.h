// Hop probes for the route tracer: one UDP datagram per socket, sent with a chosen
// time-to-live; the ICMP answers it provokes (time exceeded, unreachable) come back on
// the socket's error queue, which needs no special rights (raw ICMP sockets would).
#pragma once
#include <cstdint>

// A probe socket with the time-to-live set and the error queue on; -1 on failure.
int plat_probe_open(int ttl);
void plat_probe_close(int fd);
// Zero-timeout readiness: 1 ready, 0 not, -1 failure.
int plat_probe_writable(int fd);
int plat_probe_readable(int fd);
// Sends the probe datagram to target:port (both in network byte order for the address).
bool plat_probe_send(int fd, uint32_t target_net_order, uint16_t port);
// One answer: 1 with the ICMP type and the answering address, 0 nothing to read
// (or something that is no ICMP answer, drained), -1 failure.
int plat_probe_read(int fd, int* icmp_type, uint32_t* from_net_order);
