// The battle prize page's plan: how many boxes the battle earned (score, win bonus, the
// double-up chance, boost tickets), which prize table and box tier fill them, and the
// scan-bonus campaign kept in the stats block. The plan is a pure function of its inputs,
// which prize_plan_inputs gathers from the game flow, the rule, the score record and the
// player data. Main thread only.
#pragma once
#include <cstdint>

#include "base/localtime.h"

// General parameters the prize pages read (ours: signed bytes of the gen_param header, 0
// in the built-in image): the battle lottery's IC chance, the scan-bonus chance (percent)
// and the lottery quantity factor (tenths).
constexpr int kGpIcChance = 0x70;
constexpr int kGpScanBonusChance = 0x71;
constexpr int kGpQuantityFactor = 0x72;

// Writes the results' demo values into a gen_param block (romtool's server parameters): the
// original's defaults for the IC chance (10) and the quantity factor (0), a scan-bonus
// chance of 5 percent.
void rslt_demo_gen_param(uint8_t* block);

struct PrizePlanInputs {
    int winner = 255;          // battle-result summary (255: none)
    int factor = 0;            // result factor
    uint32_t result_flags = 0; // the summary's flag bits (bit 2 "decided")
    int own_team = -1;
    uint32_t flow_flags = 0;   // game-flow flags
    int play_type = 1;
    uint32_t rule_flags = 0;
    int battle_kind = 0;
    bool solo = false;         // is_play_type_3_or_solo_flag
    bool own_missing = false;  // no own player or record
    bool void_mark = false;
    int rank_class = 0;
    int32_t score_sum = 0;     // the three score categories
    int32_t kind5_score = 0;
    int boost_boxes = 0;       // value of the first kind-5 boost ticket (0 none)
    bool scan_active = false;  // scan_bonus_is_active on the stats block
};

struct PrizePlan {
    uint8_t won = 0, decided = 0, consolation = 0, scan = 0;
    uint8_t break_chance = 0, doubleup = 0, sp_break = 0, sp_doubleup = 0;
    int32_t score_boxes = 0, bonus_boxes = 0, boost_boxes = 0;
    int32_t total = 0, after_double = 0, final_count = 0;
    int32_t table = 0, tier = 0;
};

PrizePlan prize_plan(const PrizePlanInputs& in);
// The inputs of this battle (the own player through the results links).
PrizePlanInputs prize_plan_inputs();

// ---- the scan-bonus campaign (ours: remaining plays at stats byte 1710, the packed grant
// date at 1712) ----
constexpr int kScanPlaysOffset = 1710;
constexpr int kScanDateOffset = 1712;
constexpr double kScanWindowSeconds = 604800.0;
bool scan_bonus_is_active(const uint8_t* stats, const DateRec& now);
// Writes the grant date and 5 plays.
void scan_bonus_grant(uint8_t* stats, const DateRec& now);
// Consumes one play while inside the window; true when the block changed.
bool scan_bonus_consume(uint8_t* stats, const DateRec& now);
// "%4d/%02d/%02d(%s曜日)まで": the grant date plus 6 days when granted after 06:59, else
// plus 5; false (empty text) without a valid date.
bool prize_scan_bonus_date_text(const uint8_t* stats, char* out, int size);
// The roll for a new campaign: false while one is active; else rand() x 100 / 32767 against
// the chance (percent), times 0.2 within 259200 s of the last grant's day, times 1 + v/100
// with a kind-4 boost ticket of value v (boost < 0: none), clamped to 0..100.
bool scan_bonus_roll(const uint8_t* stats, const DateRec& now, int chance, int boost, int random);
