// Battle clock synchronisation with the game server.
#include "gamenet/net_sender.h"
#include "gamenet/net_session.h"
#include "gamenet/network_task.h"
#include "netform/forms.h"

namespace {
uint32_t now_ms() { return net_get_monotonic_msec32(); }
}  // namespace

TimeSync::TimeSync() : ReceiverIF(0), sender_(&net_null_sender()) {
    answer_timer_.m_mode = 1;
    answer_timer_.clock = net_get_timeout_msec32;
}

void TimeSync::send_query(uint32_t now) {
    NetForm_QueryTime q;
    q.pid = -1;
    q.hdr_flag = kNetFlagReliable;
    q.src_spid = sender_->own_spid();
    q.cli_spid = sender_->own_spid();
    q.client_time = now;
    q.time_stamp = 0;
    sender_->send_to_peer(kNetDestGameServer, q);
    net_timer_start(answer_timer_, 10000);
    state_ = 1;
}

bool TimeSync::on_ResponseTime(NetSource, NetForm_ResponseTime& f) {
    if (f.cli_spid != sender_->own_spid()) return false;
    const uint32_t now = now_ms();
    // Half the round trip, halved as an unsigned value, plus the server's time.
    const int32_t estimate = int32_t(((now - f.client_time) >> 1) + f.server_time - now);
    if (state_ == 1) {
        last_step_ = now;
        offset_ = estimate;
        base_offset_ = estimate;
        pending_us_ = 0;
        next_ = 0;
        count_ = 0;
        answer_timer_.m_enable = false;
        state_ = 2;
        return true;
    }
    if (state_ != 2) return false;
    samples_[next_] = estimate - base_offset_;
    next_ = (next_ + 1) % 10;
    if (count_ < 10) ++count_;
    answer_timer_.m_enable = false;
    int64_t sum = 0;
    for (int i = 0; i < count_; ++i) sum += samples_[i];
    const int64_t mean = sum / count_;
    pending_us_ = int32_t((mean + base_offset_ - offset_) * 1000);
    return true;
}

void TimeSync::step() {
    if (answer_timer_.m_enable && net_timer_expired(answer_timer_) && state_ == 1) {
        state_ = 0;
        offset_ = 0;
        pending_us_ = 0;
        answer_timer_.m_enable = false;
    }
    const uint32_t now = now_ms();
    const uint32_t elapsed = now - last_step_;
    if (state_ == 2 && (now / 1000) % 15 == 0 && (last_step_ / 1000) % 15 != 0) {
        send_query(net_get_monotonic_msec32());
        state_ = 2;  // still synchronised while the answer is awaited
    }
    if (pending_us_ != 0) {
        const int32_t old = pending_us_;
        const uint32_t s = elapsed > 100 ? 100 : elapsed;
        const uint32_t mag = old < 0 ? uint32_t(-int64_t(old)) : uint32_t(old);
        if (s >= mag) pending_us_ = 0;
        else pending_us_ = old < 0 ? old + int32_t(s) : old - int32_t(s);
        offset_ += old / 1000 - pending_us_ / 1000;
    }
    last_step_ = now;
}

uint32_t net_get_sync_time() {
    NetworkTask* t = net_get_task();
    if (!t) return 0;
    if (t->time_sync.state() == 2) return uint32_t(net_get_monotonic_msec32() + uint32_t(t->time_sync.offset()));
    return net_get_monotonic_msec32() - t->start_time;
}

bool net_is_time_synced() {
    NetworkTask* t = net_get_task();
    return t && t->time_sync.state() == 2;
}

void net_start_time_sync() {
    if (NetworkTask* t = net_get_task()) t->time_sync.send_query(net_get_monotonic_msec32());
}
