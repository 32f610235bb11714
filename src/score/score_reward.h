// Reward draws (six seed tiers, materials 29..34) and the grade-band milestones of the
// end tally. A RewardSet is stored in records as an 84-byte block (count, then ten
// 8-byte entries), read and written field by field.
#pragma once
#include <cstdint>

struct RewardEntry {
    uint8_t tier = 0;
    uint8_t shown_tier = 0;
    uint8_t chance = 0;   // percent, 100 for a sure draw
    uint8_t forfeit = 0;  // 1 = not won
    int16_t seed_kind = -1;
    int16_t seed_count = 0;
};

struct RewardSet {
    int32_t count = 0;  // 0..10
    RewardEntry entries[10];
};

constexpr int kRewardRows = 43;
constexpr int kRewardSetBytes = 84;
constexpr int kBandMilestones = 1185;

struct BandMilestone {
    uint16_t threshold = 0;
    int8_t band = 0;
    uint8_t reward_kind = 0;
    uint16_t reward_id = 0;
};

void reward_set_read(const uint8_t* block, RewardSet& out);
void reward_set_write(const RewardSet& set, uint8_t* block);

// Restores the reward table and the pre-draw count rows (also done by score_tables_reset).
void reward_tables_reset();
const int8_t* reward_table_row(int row);     // 7 bytes: group, weights of tiers 0..5; null outside
int8_t* predraw_count_row(int tier);         // 11 bytes; null outside 0..5
const BandMilestone* band_milestone(int index);  // 0..1184; the row after the last has threshold 0

int reward_clamp_kind(int kind);
bool reward_draw_one(int row, RewardEntry* out, int random);
int reward_pick_weighted(const int8_t* row11, int random);
bool reward_draw_in_advance(RewardSet* out);
bool reward_draw_set(int step, int points, RewardSet* out, int row, bool finished);
// Reports the milestones of the record's band counters (stats copy 660..669) in its result
// block (offsets 308..343).
struct ScoreRecord;
bool score_grade_band_rewards(ScoreRecord* record, int band, uint32_t mask);
