// Progress upkeep between battles: the decay of rank points, kind-5 progress and the rank
// mission clock, the union order reward, the class material bonus, the co-operative reward
// draw and the timed bonus period (the game day changes at 07:00 local time, UTC+9).
#pragma once
#include <cstdint>

struct DateRec;
struct PlayerStats;
struct RewardSet;

struct DecayCounts {
    int32_t periods[4] = {0, 0, 0, 0};  // unused, rank points, kind 5, rank mission
};

int play_decay_mask(const uint8_t* stats);
bool stats_apply_decay(uint8_t* stats, const DecayCounts& counts);
bool order_success_reward(int* value_a, int* value_b, bool bonus);
bool class_material_bonus(uint8_t out[80], int key);
bool coop_reward_draw(RewardSet* out);
int8_t* coop_reward_count_row(int k);  // 11 bytes, k 0..2

bool bonus_period_active(const uint8_t* stats);
bool bonus_period_roll(const uint8_t* stats);
bool bonus_period_start(uint8_t* stats);
// The same with the clock given (tests, and callers that hold the time already).
bool bonus_period_active_at(const uint8_t* stats, const DateRec& now);
bool bonus_period_start_at(uint8_t* stats, const DateRec& now);
void upkeep_tables_reset();

// The monthly ranking award, run when a credit starts while the card task holds a usable
// card: the caller gives the month of the last period's national ranking (1..12, 0 or less
// when unknown) and the player ids of its ranks 1..50.
bool ranking_month_award(int board_month, const uint32_t ids[50]);
bool stats_take_flag_bit5();
// The stats block in the previous game version's layout (1616 bytes): the converted head
// (856 bytes) and the 760 bytes from offset 1012 as they are; false for a null argument or
// a head that does not convert.
constexpr int kPrevStatsBytes = 1616;
bool stats_to_prev_layout(const PlayerStats* stats, uint8_t* dest);
