// The per-sender record that says which battle packet forms the network trace
// describes, per form kind and direction, and the trace timer. The game-network
// client's senders each embed one and set it up in their constructors.
#pragma once
#include <cstdint>

constexpr int NET_FORM_TRACE_KINDS = 135;

struct NetFormTraceRecord {
    struct {
        int32_t m_mode;
        uint32_t m_start_time;
        uint32_t m_time;  // period in microseconds (32-bit product)
        uint32_t m_now;
        int32_t m_enable;
        uint32_t (*clock)();
    } timer;
    uint32_t sequence;
    uint8_t reserved_a[2][1080];
    uint32_t flags[NET_FORM_TRACE_KINDS];  // bits: 1|2 client side, 4|8 server side; 1|4 send, 2|8 receive
    uint8_t reserved_b[2][1080];
    uint8_t reserved_c[192];
    uint8_t reserved_d[2][192];
};

// The trace timer's clock: the monotonic clock in microseconds, wrapping at 32 bits.
uint32_t net_form_trace_usec();
NetFormTraceRecord* net_form_trace_init(int32_t period_s, NetFormTraceRecord* rec);
void net_form_trace_clear(NetFormTraceRecord* rec);
// Whether a form of `kind` is traced on that side and in that direction.
bool net_form_trace_admits(const NetFormTraceRecord& rec, int kind, bool server_side, bool sending);
