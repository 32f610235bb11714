// The event schedule's clock for one test (the scoring's imported wall clock, fixed at `now`),
// and an event record that is open at that time, in a gen_param event slot.
#pragma once
#include <cstdint>

#include "base/bytes.h"
#include "core/genparam.h"
#include "score/event_sched.h"
#include "score/score_imports.h"
#include "support/scoped_imports.h"

class EventClock {
public:
    // 2027-01-02 12:00 game time (03:00 UTC).
    static constexpr int64_t kNoon = 1798772400 + 86400;
    explicit EventClock(int64_t at = kNoon) : imp_(score_imports()) {
        now = at;
        imp_->now_utc = [](int64_t* out) {
            *out = now;
            return true;
        };
    }
    // Slot `slot` holds event `id`, open all day from a day before `now` to a day after (its
    // other fields as they were).
    static void open_event(int slot, uint16_t id, uint8_t flags = 0) {
        uint8_t* rec = gen_param_live() + GP_EVENT_OFS + GP_EVENT_SIZE * size_t(slot);
        EventRecord e;
        event_record_parse(rec, GP_EVENT_SIZE, e);
        e.id = id;
        e.start = now - 86400;
        e.end = now + 86400;
        e.open_time = 7 << 8;       // 07:00
        e.close_time = 6 << 8 | 59; // 06:59 the next morning
        e.flags = flags;
        event_record_write(e, rec, GP_EVENT_SIZE);
    }
    static inline int64_t now = kNoon;

private:
    ScopedImports<ScoreImports> imp_;
};
