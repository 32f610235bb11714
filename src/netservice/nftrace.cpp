// Set-up of the net-form trace record.
#include "netservice/nftrace.h"

#include <cstring>

#include "platform/clock.h"

namespace {
// Kinds never traced: the high-rate forms (pings, players, shots, hits, items, enemies).
const int kQuietKinds[] = {9, 31, 38, 39, 40, 41, 49, 51, 58, 67, 82, 86, 87, 88, 101, 112, 113, 114, 115, 116, 119, 132, 133};
}  // namespace

uint32_t net_form_trace_usec() { return uint32_t(plat_usec()); }

// Leaves the timer, the sequence and the flags alone, so calling it later does not change which
// kinds are traced.
void net_form_trace_clear(NetFormTraceRecord* rec) {
    std::memset(rec->reserved_a, 0, sizeof rec->reserved_a);
    std::memset(rec->reserved_b, 0, sizeof rec->reserved_b);
    std::memset(rec->reserved_c, 0xFF, sizeof rec->reserved_c);
    std::memset(rec->reserved_d, 0, sizeof rec->reserved_d);
}

NetFormTraceRecord* net_form_trace_init(int32_t period_s, NetFormTraceRecord* rec) {
    if (!rec) return rec;
    rec->timer.m_mode = 2;
    rec->timer.clock = net_form_trace_usec;
    // The 32-bit product holds periods up to 4294 s; a longer one wraps. A negative period also
    // wraps here, but the next line disables the timer for it.
    rec->timer.m_time = uint32_t(period_s) * 1000000u;
    rec->timer.m_enable = period_s < 0 ? 0 : 1;
    rec->timer.m_start_time = rec->timer.m_now = rec->timer.clock();
    rec->sequence = 0;
    net_form_trace_clear(rec);
    // Kinds 0 to 133 start with all four bits and 134 with none. The quiet kinds are zeroed
    // afterwards, as this loop would overwrite them.
    for (int k = 0; k < NET_FORM_TRACE_KINDS; ++k) rec->flags[k] = k < 134 ? 15u : 0u;
    for (int k : kQuietKinds) rec->flags[k] = 0;
    return rec;
}

bool net_form_trace_admits(const NetFormTraceRecord& rec, int kind, bool server_side, bool sending) {
    if (kind < 0 || kind >= NET_FORM_TRACE_KINDS) return false;
    const uint32_t w = rec.flags[kind];
    // Flags of 3 pass on the client side in both directions; on the server side 3 & 12 is 0, so
    // the form is refused.
    return (w & (server_side ? 12u : 3u)) != 0 && (w & (sending ? 5u : 10u)) != 0;
}
