// Medal conditions: the table of 168 conditions (which statistic, which threshold, under
// which rules, which grade and icon), the check run after every score event, and the
// career counters that earn a medal again each time they refill. Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct ScoreRecord;

constexpr int MEDAL_ROWS = 168;
constexpr int MEDAL_ROW_BYTES = 32;

struct MedalRow {
    int32_t index = -1;
    uint32_t flags = 0;
    uint32_t display = 0;  // bits 16..31 order, 0..15 rank
    uint32_t icon = 0;
    int32_t threshold = 0;
    uint32_t text[3] = {0, 0, 0};
};

// Flag bits of a row.
enum : uint32_t {
    MEDAL_COPPER = 1u << 0,
    MEDAL_SILVER = 1u << 1,
    MEDAL_GOLD = 1u << 2,
    MEDAL_GRADED = 1u << 3,
    MEDAL_UNGRADED = 1u << 4,
    MEDAL_HIDDEN = 1u << 11,
    MEDAL_COOP_OK = 1u << 17,
    MEDAL_KIND5 = 1u << 20,
    MEDAL_KIND6 = 1u << 22,
};

// The built-in table (our own icons, display order and text ids; the thresholds of the
// conditions), and the table in use: the built-in one until a file replaces it.
const std::vector<MedalRow>& medal_default_table();
// Reads a table image (32-byte big-endian rows, index word first, ended by a row whose
// index word is -1): rows must come in index order 0..167. False (and a log line) for a
// bad image; the table in use is then left as it was.
bool medal_table_read(const uint8_t* data, size_t size);
std::vector<uint8_t> medal_table_write(const std::vector<MedalRow>& rows);
void medal_table_reset();  // back to the built-in table
// Reads rom/medal.bin once (the first medal check); without it the built-in table stays.
void medal_table_load();
// The row of an index 0..167; null for any other index.
const MedalRow* medal_row(int index);

// The career counters of a player (one per row; rows without a counter keep 0).
struct MedalCareer {
    int32_t counter[MEDAL_ROWS] = {};
};

// What one check needs besides the row.
struct MedalContext {
    int8_t rule_level = 0;
    int play_type = 0;
    int battle_kind = 0;
    int kind5_level = 0, kind6_level = 0;
    float side_points = 0;  // the battle point value of the player's side
};

// What an award does besides the count: the decoration bits and cue of the row's grade.
struct MedalAward {
    uint32_t decoration = 0;
    int cue = -1;
};
MedalAward medal_award_style(const MedalRow& row);

// Whether a row's career counter exists, and its threshold (0: none).
bool medal_is_career_row(int index);
// The battle condition of a row on a statistics record.
bool medal_test_battle(const MedalRow& row, const ScoreRecord& r, const MedalContext& ctx);
// Consumes the row's career counter: when it has reached the threshold, the threshold
// is taken from it and the row passes.
bool medal_consume_counter(const MedalRow& row, MedalCareer& career);
// One row for one player's record: true when the medal is awarded (counted in the
// record's award counts). `career` may be null (no counters).
bool medal_check(int index, ScoreRecord& r, const MedalContext& ctx, MedalCareer* career);
// Every row for a player; the number awarded.
int medal_check_all(int player);

// The career counters a stats block holds (the player data's, or a score record's copy).
void medal_career_from_stats(const uint8_t* stats, MedalCareer& career);
int medal_counter_remaining(int index, const MedalCareer& career);
int medal_fold_counter(int index, MedalCareer& career);
int medal_rank_row(int value);
bool medal_summary(uint32_t filter, int count, const int32_t* awards);

