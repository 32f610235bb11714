// Monotonic network clock and interval timers.
#include "gamenet/net_clock.h"

#include <algorithm>

#include "base/util.h"
#include "netform/form.h"
#include "platform/window.h"

namespace {

struct ClockState {
    bool started = false;
    NetMonoTime acc;
    int64_t last_sec = 0;
    int32_t last_usec = 0;
    NetBaseTimerFn source = nullptr;
};
ClockState g_clock;

// The time-out clock of an unpaced run: each time the frames' time has moved on, it moves on
// by the lesser of the frames' and the network clock's advance since the last time it did;
// readings within one frame add nothing (they would cut the network clock's share short).
struct TimeoutClock {
    bool started = false;
    uint64_t net_us = 0, frame_us = 0, value_us = 0;
};
TimeoutClock g_timeout;

void read_base(int64_t* s, int32_t* us) {
    if (g_clock.source) {
        g_clock.source(s, us);
        return;
    }
    get_time_of_day(s, us);  // initialises the base timer on first use
}

}  // namespace

void net_clock_set_base_timer(NetBaseTimerFn fn) {
    g_clock = ClockState{};
    g_timeout = TimeoutClock{};
    g_clock.source = fn;
}

NetBaseTimerFn net_clock_switch_base_timer(NetBaseTimerFn fn) {
    const NetBaseTimerFn before = g_clock.source;
    if (!g_clock.started) {
        g_clock.source = fn;
        return before;
    }
    // The time passed on the old timer counts; the next reading counts from the new timer's
    // present value.
    NetMonoTime now;
    net_get_monotonic_time(&now);
    g_clock.source = fn;
    int64_t s = 0;
    int32_t us = 0;
    read_base(&s, &us);
    g_clock.last_sec = s;
    g_clock.last_usec = us;
    return before;
}

int64_t net_get_monotonic_time(NetMonoTime* out) {
    if (!out) return 0;
    int64_t s = 0;
    int32_t us = 0;
    read_base(&s, &us);
    if (!g_clock.started) {
        g_clock.started = true;
        g_clock.acc.sec = s;
        g_clock.acc.usec = us;
    } else if (s > g_clock.last_sec || (s == g_clock.last_sec && us >= g_clock.last_usec)) {
        g_clock.acc.sec += s - g_clock.last_sec;
        g_clock.acc.usec += us - g_clock.last_usec;
    }
    // A backward step adds nothing; the next forward step counts from the new reading.
    g_clock.last_sec = s;
    g_clock.last_usec = us;
    *out = g_clock.acc;
    return out->sec;
}

uint32_t net_get_monotonic_usec() {
    NetMonoTime t;
    net_get_monotonic_time(&t);
    return uint32_t(uint64_t(t.sec) * 1000000u + uint64_t(t.usec));
}

uint64_t net_get_monotonic_msec() {
    NetMonoTime t;
    net_get_monotonic_time(&t);
    return uint64_t(t.sec * 1000 + t.usec / 1000);
}

uint32_t net_get_monotonic_msec32() { return uint32_t(net_get_monotonic_msec()); }

int64_t net_get_monotonic_sec() {
    NetMonoTime t;
    return net_get_monotonic_time(&t);
}

uint64_t net_get_timeout_time_us() {
    NetMonoTime t;
    net_get_monotonic_time(&t);
    const uint64_t net = uint64_t(t.sec * 1000000 + t.usec);
    int64_t s = 0;
    int32_t us = 0;
    if (!plat_unpaced_frame_time(&s, &us)) return net;
    const uint64_t frame = uint64_t(s) * 1000000u + uint64_t(us);
    TimeoutClock& c = g_timeout;
    if (!c.started) {
        c = TimeoutClock{true, net, frame, net};
        return c.value_us;
    }
    if (frame <= c.frame_us) return c.value_us;
    const uint64_t dn = net >= c.net_us ? net - c.net_us : 0;
    c.value_us += std::min(dn, frame - c.frame_us);
    c.net_us = net;
    c.frame_us = frame;
    return c.value_us;
}

uint32_t net_get_timeout_usec() { return uint32_t(net_get_timeout_time_us()); }
uint32_t net_get_timeout_msec32() { return uint32_t(net_get_timeout_time_us() / 1000u); }

void net_timer_start(NetTimer& t, uint32_t period) {
    t.m_time = period;
    t.m_enable = true;
    t.m_start_time = t.m_now = t.clock ? t.clock() : 0;
}

bool net_timer_expired(NetTimer& t) {
    if (!t.m_enable) return false;
    t.m_now = t.clock ? t.clock() : 0;
    return t.m_now - t.m_start_time >= t.m_time;
}

void net_timer_dump(FormDumpBuffer& buf, const NetTimer& t) {
    net_form_dump_append(buf, "m_mode=");
    net_form_dump_int(buf, t.m_mode);
    net_form_dump_append(buf, "m_enable=");
    net_form_dump_int(buf, t.m_enable ? 1 : 0);
    net_form_dump_append(buf, "m_start_time=");
    net_form_dump_uint(buf, t.m_start_time);
    net_form_dump_append(buf, "m_now=");
    net_form_dump_uint(buf, t.m_now);
    net_form_dump_append(buf, "m_time=");
    net_form_dump_uint(buf, t.m_time);
    net_form_dump_append(buf, "gap=");
    net_form_dump_uint(buf, t.m_now - t.m_start_time);
}
