// Settling an ended event for the own player: the standing it reached (place and score
// tiers, team result, category-5 rows), the rewards into the material counters, the
// lifetime counters and the achievements, and the 448-byte report the results screens show.
#pragma once
#include <cstdint>

constexpr int kEventReportBytes = 448;

struct EventReportRow {  // category 5, one per entry row
    uint8_t valid = 0;
    uint32_t value = 0;
    int32_t count_less_one = 0;
    int16_t seed_kind = 0, seed_count = 0;
    int32_t sub_tier = 0;  // -1 none (valid rows)
    int32_t tier = 0;
};

struct EventReport {
    uint16_t event_code = 0;
    int32_t place_pts = 0;
    int32_t place_bracket = 0;  // 1, 10, 50 or 0
    int32_t tier_pts = 0;
    int32_t score_tier = 0;
    int32_t team_pts = 0;
    int32_t team_result = 0;  // 0 win, 1 draw, 2 loss
    int32_t counter_bonus = 0;
    int32_t counter_tier = 0;
    float personal_factor = 0;
    int32_t personal_tier = 0;
    int32_t total = 0;
    int16_t reward_a[2] = {-1, 0};  // seed kind (-1 none), count
    int16_t reward_b[2] = {-1, 0};
    int32_t place_less_one = 0;
    uint8_t awards[180] = {};  // per achievement id: awards made now
    int32_t stats_856 = 0;
    uint8_t slot[16] = {};
    uint8_t result_extra[32] = {};
    uint16_t materials[35] = {};  // material counters before the rewards
    uint16_t sub_tiers[3] = {};   // sub-tier counters before the settlement
    uint8_t date[8] = {};         // year (16 bits), month 0..11, day, hour, minute, second, 0
    EventReportRow rows[3];
};

void event_report_write(const EventReport& r, uint8_t out[kEventReportBytes]);
void event_report_read(const uint8_t in[kEventReportBytes], EventReport& r);

// Settles the own player's standing in an ended event once; true when settled now (the
// rewards are then stored and the caller closes the event). out may be null.
bool score_event_record_check(uint16_t code, EventReport* out);
// The first of the player's event slots whose event settles now: closes that event in the
// player data and writes its report to out (may be null).
bool score_event_pending_report(uint8_t out[kEventReportBytes]);
