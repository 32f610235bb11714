// The network code's one clock: monotonic (never runs backwards, even when the
// base timer steps back), with small interval records compared against it.
// Main thread only; the clock state is not locked.
#pragma once
#include <cstdint>

struct FormDumpBuffer;

// Accumulated time. The two fields are kept apart and never normalised: the
// microsecond field may leave 0..999999; readers combine them arithmetically.
struct NetMonoTime {
    int64_t sec = 0;
    int64_t usec = 0;
};

using NetClockFn = uint32_t (*)();

struct NetTimer {
    int m_mode = 0;             // the owner's; carried, not read here
    uint32_t m_start_time = 0;  // clock value when started
    uint32_t m_time = 0;        // period in the clock's unit
    uint32_t m_now = 0;         // clock value at the last check
    bool m_enable = false;
    NetClockFn clock = nullptr;
};

// Reads the clock into *out and returns its seconds; null out returns 0 and reads nothing.
int64_t net_get_monotonic_time(NetMonoTime* out);
uint32_t net_get_monotonic_usec();  // wraps at 32 bits
uint64_t net_get_monotonic_msec();  // callers take the low 32 bits
int64_t net_get_monotonic_sec();
// The low 32 bits of net_get_monotonic_msec, as a timer clock.
uint32_t net_get_monotonic_msec32();

// The clock of a connection's or an answer's time-out: the network clock, and in an unpaced
// test run (frames as fast as they are made) never ahead of the frames' time either, so that
// the time-out waits for as many frames as its time stands for however slowly a loaded
// machine makes them, and for its time however fast they come (the peer may be another
// process). Not for periodic timers. The 32-bit forms wrap.
uint64_t net_get_timeout_time_us();
uint32_t net_get_timeout_usec();
uint32_t net_get_timeout_msec32();

void net_timer_start(NetTimer& t, uint32_t period);
bool net_timer_expired(NetTimer& t);
void net_timer_dump(FormDumpBuffer& buf, const NetTimer& t);

// The base timer read by the clock: {seconds, microseconds}. Tests put a virtual one
// in; null restores the base timer. Either way the clock starts afresh.
using NetBaseTimerFn = void (*)(int64_t* sec, int32_t* usec);
void net_clock_set_base_timer(NetBaseTimerFn fn);
// Another base timer under a running clock: the clock goes on from its value at the change,
// at the new timer's rate (no step, so running timers keep their meaning). Null: the base
// timer again. Answers the base timer it replaced.
NetBaseTimerFn net_clock_switch_base_timer(NetBaseTimerFn fn);
