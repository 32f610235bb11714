// Closing schedule queries over the live operator settings.
#include "card/closing.h"

#include "base/localtime.h"
#include "card/opsetting.h"
#include "card/card_imports.h"
#include "core/launch.h"

namespace {

constexpr int kDayStartHour = 7;
constexpr uint16_t kNoClosing = 0xFFFF;

// The closing time (hour * 256 + minute) for the venue day holding `now`, and the
// start of that day in local seconds; 0xFFFF when none applies.
uint16_t closing_for(int64_t now, int64_t* day_start_local) {
    const OperatorSetting& op = operator_settings();
    int64_t local = now + kLocalTimeOffset;
    int64_t day = local - kDayStartHour * 3600;
    int64_t day_index = day >= 0 ? day / 86400 : (day - 86399) / 86400;
    *day_start_local = day_index * 86400;  // local midnight of the venue day
    int weekday = int(((day_index % 7) + 7 + 4) % 7);  // 1970-01-01 was a Thursday
    switch (op.schedule_type) {
    case 1: return op.close_everyday;
    case 2: return op.close_weekday[weekday];
    default: return kNoClosing;
    }
}

bool valid_time(uint16_t t) {
    int hour = t >> 8, minute = t & 0xFF;
    return t != kNoClosing && hour <= 31 && minute < 60;
}

}  // namespace

bool closing_schedule_active_at(int64_t now) {
    int64_t start;
    return valid_time(closing_for(now, &start));
}

bool closing_schedule_active() { return closing_schedule_active_at(time_now_utc()); }

int32_t closing_seconds_to_close_at(int64_t now) {
    int64_t start;
    uint16_t t = closing_for(now, &start);
    if (!valid_time(t)) return -1;
    int64_t close_local = start + (t >> 8) * 3600 + (t & 0xFF) * 60;
    int64_t left = close_local - (now + kLocalTimeOffset);
    return left > 0 ? int32_t(left) : 0;
}

int32_t closing_seconds_to_close() { return closing_seconds_to_close_at(time_now_utc()); }

int closing_time_display() {
    if (launch_block.closing_override >= 0) return card_imports().closing_override_remaining();
    return closing_seconds_to_close();
}
