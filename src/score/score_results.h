// The own player's results at the end of a battle: class points of a normal battle, the
// results of battle kinds 5 and 6, co-operative results and reward points, and the
// end-of-battle tally that runs them. All write the record's result block.
#pragma once
#include <cstdint>

struct ScoreRecord;

bool score_result_normal(ScoreRecord* record);
bool score_result_kind5_grade(ScoreRecord* record);
bool score_result_kind6_grade(ScoreRecord* record);
bool score_result_kind5(ScoreRecord* record);
bool score_result_kind6(ScoreRecord* record);

// The constants of the event results (restored with the score tables; tuning kinds 37, 38,
// 40, 41, 42, 46, 47, 48).
struct EventResultParams {
    int16_t time_base = 400;
    int16_t gauge_weight = 10;
    int16_t occupation_weight = 30;
    int16_t personal_cap = 300;
    float time_exponent = 2.0f;
    float class_step = 0.08f;
    float counter_factor = 0.5f;
    float point_battle_factor = 1.3f;
    float all_points_factor = 1.0f;
    float personal_rate = 0.8f;
    float speed_rate = 0.001f;
    int16_t share_weight = 250;
    int16_t early_weight = 20;
    float grade_step = 0.11f;
    float team_rate = 0.06f;
    float kind6_personal_rate = 0.07f;
    int16_t kind6_personal_cap = 300;
    float time_factor_min = 0;
    float participation_min = 0;
    float sub5_factor_min = 0;
};
EventResultParams& event_result_params();
void event_result_params_reset();
bool score_result_reward_points(ScoreRecord* record);
bool score_result_coop(ScoreRecord* record);

// The win/loss streak record of the player data (streak: positive wins, negative losses).
struct StreakRecord {
    int32_t streak = 0;
    int32_t shortfall = 0;
};
// The player data keeps no streak record of its own: this module's serves the card's pilot.
StreakRecord& score_streak_record();

// Settles the battle for the own player once; a second call for the same battle answers
// the stored result and changes nothing. Cleared by the score task's start.
bool score_end_tally();
void score_tally_reset();
bool score_tally_done();

// Stores a block through the player data and reports a refused store (logged). A credit
// without a card has no player data and keeps no stats: nothing is lost, so that is no
// refusal (true, nothing logged).
struct PlayerStats;
bool score_store_stats(const PlayerStats& stats);
