// The own player's results at the end of a battle: class points of a normal battle, the
// results of battle kinds 5 and 6, co-operative results and reward points, and the
// end-of-battle tally that runs them. All write the record's result block.
#pragma once
#include <cstdint>

struct ScoreRecord;

bool score_result_normal(ScoreRecord* record);
bool score_result_reward_points(ScoreRecord* record);
bool score_result_coop(ScoreRecord* record);

// The win/loss streak record of the player data (streak: positive wins, negative losses).
struct StreakRecord {
    int32_t streak = 0;
    int32_t shortfall = 0;
};

// Settles the battle for the own player once; a second call for the same battle answers
// the stored result and changes nothing. Cleared by the score task's start.
bool score_end_tally();
void score_tally_reset();
bool score_tally_done();

// Stores a block through the player data and reports a refused store (logged).
struct PlayerStats;
bool score_store_stats(const PlayerStats& stats);
