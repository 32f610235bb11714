// Round trip to the game server and the link watchdog.
#include "base/log.h"
#include "base/log_levels.h"
#include "gamenet/net_sender.h"
#include "gamenet/net_session.h"
#include "gamenet/network_task.h"
#include "netform/forms.h"

// Both timers run in mode 2 on the monotonic microsecond clock, so the periods are 1 s for sending
// and 15 s for the watchdog.
PingMng::PingMng() : ReceiverIF(0) {
    for (NetTimer* t : {&send_timer_, &watchdog_}) {
        t->m_mode = 2;
        t->clock = net_get_monotonic_usec;
    }
    send_timer_.m_time = 1000000;
    watchdog_.m_time = 15000000;
}

// The round-trip samples stay, so average_rtt() still answers from earlier pings after a stop.
void PingMng::stop() {
    active_ = false;
    send_timer_.m_enable = false;
    watchdog_.m_enable = false;
    lost_ = false;
}

void PingMng::step() {
    NetworkTask* task = net_get_task();
    SenderIF* cur = net_get_sender();
    if (!task || !cur->is_gs_connected() || !task->player_id_assigned || task->svr.mode == 2) {
        stop();
        return;
    }
    // The first step after a stop pings at once; later pings wait for the 1 s timer.
    const bool first = !active_;
    active_ = true;
    if (first || (send_timer_.m_enable && net_timer_expired(send_timer_))) {
        net_timer_start(send_timer_, 1000000);
        send_ping();
        // Started only when idle: a ping that goes unanswered must not push the deadline back.
        // Only an accepted answer in on_Ping2 does that.
        if (!watchdog_.m_enable) net_timer_start(watchdog_, 15000000);
    }
    // Cleared on every step, so a loss shows only from the step that closes the link until the
    // next one.
    lost_ = false;
    if (watchdog_.m_enable && net_timer_expired(watchdog_)) {
        // Which of the closes ended a link (its reason reads "closed by the application").
        log_print(LOG_STAMP | LOG_SEV_NOTICE,
                  "gamenet: no answer to the pings for 15 s (round trip %u ms before); the link is closed\n",
                  average_rtt() / 1000u);
        cur->close_all(0);
        lost_ = true;
        net_timer_start(watchdog_, 15000000);
    }
}

void PingMng::send_ping() {
    NetForm_Ping2 p;
    p.hdr_flag = kNetFlagReliable;
    p.timestamp = net_get_monotonic_usec();
    p.cli_spid = net_get_sender()->own_spid();
    p.average_rtt = average_rtt();
    p.synctime = 0;
    net_send_form(p, net_get_my_player_id());
}

// Mean in microseconds over at most ten samples, or 0 before the first answer.
uint32_t PingMng::average_rtt() const {
    if (samples_.empty()) return 0;
    uint64_t sum = 0;
    for (uint32_t s : samples_) sum += s;
    return uint32_t(sum / samples_.size());
}

bool PingMng::on_Ping2(NetSource, NetForm_Ping2& f) {
    SenderIF* cur = net_get_sender();
    // An answer carrying another spid neither adds a sample nor restarts the watchdog.
    if (!cur->is_gs_connected() || f.cli_spid != cur->own_spid()) return false;
    samples_.push_back(net_get_monotonic_usec() - f.timestamp);
    while (samples_.size() > 10) samples_.pop_front();
    net_timer_start(watchdog_, 15000000);
    return true;
}
