// The co-operative experience page's counting.
#include "result/results/rslt_coop_exp.h"

#include <algorithm>

int coop_exp_need(int level) { return level >= 0 && level <= 998 ? 210 + 30 * level : -1; }

void coop_exp_split_time(int seconds, int* minutes, int* secs) {
    int m = -1, s = -1;
    if (seconds >= 0) m = std::min(seconds / 60, 99), s = seconds % 60;
    if (minutes) *minutes = m;
    if (secs) *secs = s;
}

void CoopExpRun::begin(const CoopExpInputs& in) {
    *this = CoopExpRun{};
    const int cap = std::max(in.cap, 0);
    gained = std::min(in.gained, 99999);
    count_length = gained > 0 ? std::min(gained, 120) : 0;
    bonus = in.bonus > 0 ? std::min(in.bonus, 999) : 0;
    before = std::clamp(in.level_before, 0, cap);
    after = std::clamp(in.level_after, 0, cap);
    level = before;
    into = in.into_before;
    needed = coop_exp_need(before);
    into_after_ = in.into_after;
    total = int64_t(in.into_after) - in.into_before;
    for (int k = before; k < after; ++k) total += std::max(coop_exp_need(k), 0);
    gauge_length = total > 0 ? int32_t(std::min<int64_t>(total, 120)) : 0;
    if (in.no_gauge && (before > cap / 2 || (before == cap / 2 && in.into_before == coop_exp_need(before)))) {
        no_exp = 1;
        bonus = 0;
    }
    // The level-up voice belongs to the last level-up.
    voice_at = after > before ? after - before : -1;
    cap_ = cap;
    no_gauge_ = in.no_gauge;
    at_max = level >= cap;
}

bool CoopExpRun::count_step(int frames) {
    if (count_length <= 0) {
        shown = std::max(gained, 0);
        return true;
    }
    count_frames = std::min(count_frames + std::max(frames, 0), count_length);
    shown = int32_t(int64_t(count_frames) * gained / count_length);
    return count_frames >= count_length;
}

void CoopExpRun::level_up() {
    ++level;
    needed = coop_exp_need(level);
    ++level_ups;
    if (level == after) final_reached = 1;
}

bool CoopExpRun::gauge_step(int frames) {
    const int limit = no_gauge_ ? cap_ / 2 : cap_;
    int64_t target = total;
    if (gauge_length > 0) {
        gauge_frames = std::min(gauge_frames + std::max(frames, 0), gauge_length);
        target = int64_t(gauge_frames) * total / gauge_length;
    }
    if (total > 0) {
        into += int32_t(target - progress);
        progress = target;
        // An unsigned need of -1 never fills: no level past the table.
        while (level < limit && needed >= 0 && into >= needed && level < after) {
            into -= needed;
            level_up();
        }
    }
    if (level == after) final_reached = 1;
    if (level >= cap_) at_max = 1;
    return gauge_length <= 0 || gauge_frames >= gauge_length;
}

void CoopExpRun::complete() {
    shown = std::max(gained, 0);
    count_frames = count_length;
    progress = total;
    gauge_frames = gauge_length;
    while (level < after) level_up();
    into = into_after_;
    needed = coop_exp_need(after);
    final_reached = 1;
    at_max = after >= cap_;
}
