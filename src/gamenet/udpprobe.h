// The UDP probe tool: the task "NTTS" that the network test screen opens. It sends a
// 96-byte identification probe to a host (or the local /24 broadcast address) on port
// 33335 and waits up to 5 s for the 12-byte answer of a LAN test responder, keeping
// the answer and the round trip for the screen. Main thread only.
#pragma once
#include <cstdint>

constexpr uint16_t UDPPROBE_PORT = 33335;
constexpr int UDPPROBE_BYTES = 96;
constexpr int UDPPROBE_ANSWER_BYTES = 12;

struct UdpProbeResult {
    uint8_t answer[UDPPROBE_ANSWER_BYTES];
    uint8_t source_addr[4];
    uint16_t source_port;
    float round_trip;          // seconds
};

void udpprobe_open();          // opens the task "NTTS"
// "a.b.c.d" or "a.b.c.d:port"; true when all 96 bytes went out.
bool udpprobe_send(const char* host);
bool udpprobe_waiting();
bool udpprobe_started();
float udpprobe_result(UdpProbeResult* out);   // the time since the probe
// One update with the frame step in seconds (the task calls it with the frame's step).
void udpprobe_update(float step);
// Fills a probe (tests and the sender): flags and send time as given.
void udpprobe_fill(uint8_t out[UDPPROBE_BYTES], uint32_t flags, uint32_t send_time);
// Parses the host text; false for anything but a dotted address with an optional port.
bool udpprobe_parse_host(const char* host, uint32_t* addr, uint16_t* port);
