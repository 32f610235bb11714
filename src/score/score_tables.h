// The scoring tables: classes, mission rows, the aether/tuning block, the weights and
// caps of the score adder, and the guarded saturating adders every lifetime counter
// uses. score_tables_reset restores them all from their built-in defaults.
#pragma once
#include <cstddef>
#include <cstdint>

#include "score/score_box.h"

constexpr int kClassCount = 46;
constexpr int kMissionRows = 119;
constexpr int kWeightCount = 123;
constexpr int kLimitCount = 21;
constexpr int kStatsCopySize = 1012;
constexpr int kAchievementCount = 168;

struct ClassRow {
    int32_t flags = 0;
    int32_t max_points = 0;
    int32_t min_points = 0;
    int32_t group = 0;
    int32_t mission_row = 0;
    const char* name = "";
    int32_t id_a = 0, id_b = 0;
};

struct MissionSlot {
    int8_t reward = 0;   // points for each achievement
    int8_t kind = 0;     // condition kind 1..25, 0 unused
    int16_t value = 0;   // threshold
};
struct MissionRowDef {
    uint8_t count = 0;
    MissionSlot cond[3];
    float time_limit = 0;  // seconds, 0 or less: untimed
    int32_t goal = 0;      // points goal
    int32_t spare = 0;
};

// The player tuning values the player code reads.
struct PlayerTuningSet {
    int32_t a = 0;
    float b = 0;
    int32_t c = 0;
    int32_t d = 0;
};

// The aether parameters of battle kinds 5 and 6 (also the score tuning block).
struct AetherParams {
    uint8_t sortie_bonus = 0;
    uint8_t topup_floor = 0;
    uint8_t drop2_amount = 0;
    uint8_t drop_min = 0;
    float drop3_rate = 0, drop4_rate = 0, drop5_rate = 0, drop6_rate = 0;
    uint8_t drop5_amount = 0, drop6_amount = 0, drop3_cap = 0, drop4_cap = 0;
    uint16_t kind5_limit = 0;  // also the kind-5 completion threshold
    uint16_t aether_max = 0;
    uint16_t loss_min = 0;
    uint16_t transfer_base = 0;
    int32_t rate_delay = 30;
    PlayerTuningSet sets[2];
    int32_t damage_amount = 2;
    float cpu_factor = 0.8f;
};

// The second tuning block (its readers are outside scoring).
struct ScoreBlock68 {
    uint16_t w[2] = {400, 10};
    float r[16] = {};
};

// ---- tables (process-wide; main thread) ----
const ClassRow& class_row(int cls);           // clamped to 0..45
const MissionRowDef* mission_row(int row);    // 0..118, else null
const AetherParams& aether_params();
AetherParams& aether_params_mut();
const ScoreBlock68& score_block68();
int16_t score_weight(int index);              // W0..W122, 0 outside
const int16_t* score_weights();               // all kWeightCount of them
int32_t score_limit(int index);               // L0..L20, 0 outside
void score_set_weight(int index, int16_t value);
// The six minimum kind sums of the per-kind best player, the award count limit and
// the setting that lists computer players.
int32_t score_kind_threshold(int kind);
int32_t score_award_limit();
bool score_lists_cpu();
void score_set_lists_cpu(bool on);
// The seed cap and the highest seed kind on offer (general-parameter values).
void score_set_seed_limits(int cap, int highest_kind);
int score_seed_max_kind();  // the highest seed kind on offer
float score_reward_factor(bool won);  // reward points: 0.7 won, 0.5 lost (tuning kinds 67, 68)

// Restores the class, mission, material, seed, weight, limit and threshold tables and
// the aether block (second default set when alt is set).
void score_static_tables_reset(bool alt);

// ---- table operations ----
bool score_tuning_apply(int kind, int row, uint32_t value_bits);
bool score_get_table_row(int cls, uint8_t out[32]);
bool stats_clamp_class_points(uint8_t* stats);
int class_group(int cls);
int class_position_in_group(int cls);
int32_t class_emblem_sprite(int cls);
int class_grade_band(int cls);
int coop_grade_sum(const uint8_t* stats);
int grade_band_of_sum(int sum);
int pdata_get_grade_band(const uint8_t* stats);
bool level_allows_mode(int mode, int level);
// The text of a condition of a mission row: the kind's template with its value.
bool mission_condition_text(int condition, char* buffer, size_t size, int row);
// The template of a condition kind 1..25 (kind 24 has no value), "" otherwise.
const char* mission_kind_text(int kind);
bool stats_add_achievement(uint8_t* stats, int index, int amount);
void score_player_tuning(int32_t* a, float* b, bool alternative, int32_t* c, int32_t* d);

// ---- guarded adders: no change while recording is off (game-flow flag bits 31 or 8,
// or play type 4) ----
bool score_recording_allowed();
void stats_add_i32(uint8_t* p, int32_t amount);
void stats_add_u8(uint8_t* p, int32_t amount);
void stats_add_u32(uint8_t* p, int32_t amount);
void stats_inc_u16(uint8_t* p);
// Unguarded: adds a signed amount to an unsigned 16-bit value, stopping at 0 and 65535.
uint16_t u16_add_signed(uint16_t v, int32_t amount);

// Little-endian field access of a stats copy.
int32_t stats_i32(const uint8_t* stats, int offset);
void stats_set_i32(uint8_t* stats, int offset, int32_t v);
uint16_t stats_u16(const uint8_t* stats, int offset);
void stats_set_u16(uint8_t* stats, int offset, uint16_t v);
