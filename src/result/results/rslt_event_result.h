// The final result of an ended event as the results' windows read it: what the scoring
// service's event result holds for this player (the rewards it already applied, the counts
// they started from, the ranking periods). Plain record; main thread only.
#pragma once
#include <cstdint>

struct RankingPeriodResult {
    uint8_t took_part = 0;
    int32_t score = 0;
    int32_t place = -1;          // 0-based, -1 none
    uint16_t award_id = 0;       // counter id of the award
    uint16_t award_amount = 0;
    int8_t ribbon_kind = -1;     // -1 none, 0..2
    int32_t tier = 0;
};

struct EventFinalResult {
    uint16_t event_id = 0;
    uint16_t event_code = 0;     // sub-type in the upper four bits (5: ranking event)
    int32_t rank_tier = 0;       // 0..3 (solo)
    int32_t team_outcome = 0;    // 0 win, 1 draw, 2 loss
    int32_t team_tier = 0, player_tier = 0;
    int32_t ep_gained = 0;
    uint16_t reward_id[2] = {};  // counter ids; 29..34 with an amount above 0 are seed rewards
    uint16_t reward_amount[2] = {};
    int32_t place = -1;
    int32_t previous_score = 0;
    uint16_t ribbons[3] = {};
    uint8_t ranking_month = 0, ranking_day = 1;
    RankingPeriodResult periods[3];
    uint16_t counts[35] = {};    // the player's counter values before the rewards
};
