// The material lotteries (the results screens' prizes, the game sequence's gift and its game
// points exchange; the seed draws are score_reward.h's) and the questions about the battle
// that just ended they and the results pages ask. The lotteries read the player data and the game flow and never write them:
// the callers add the materials and expend the game points. Every draw takes its random
// numbers from the game generator (game_rand), so a seed replays them. Main thread only.
#pragma once
#include <cstdint>

// One row of a weighted pick.
struct RsltWeightRow {
    float weight;  // percent
    int32_t value;
};
struct RsltWeightRowInt {
    int32_t weight;
    int32_t value;
};

// A material and how many of it; material -1 = empty.
struct MaterialPair {
    int32_t material;
    int32_t count;
};

constexpr int MATERIAL_CHANCE_ROWS = 38;
constexpr int MATERIAL_GRADES = 7;
constexpr int MATERIAL_CATEGORIES = 4;

// The chance-table entry at (row, category, grade position); null outside the table.
const RsltWeightRow* material_chance_entries(int row, int category);

// Weighted picks: false (nothing written) when no row can be picked.
bool rslt_pick_weighted(int count, const RsltWeightRow* rows, int32_t* out);
bool rslt_pick_weighted_int(int count, const RsltWeightRowInt* rows, int32_t* out);

int material_draw_count();
int material_draw(MaterialPair* pairs);  // three pairs
int material_pick_by_class(int category);
int material_pick_by_stage(int n);

bool rslt_is_result_void();
bool rslt_has_chip_develop();

// The battle that just ended, as several results pages ask about it.
bool rslt_battle_started();  // the battle set-up's started byte
int rslt_play_source();      // the game flow's play source (1: the tutorial's battle)
int rslt_own_class();        // class of this cabinet's player record, else the card's class
bool rslt_own_void_mark();   // the void mark of this cabinet's player record

// Where the chip under development sits in the stats block (a 16-bit item id).
constexpr int PDATA_STATS_CHIP_CURRENT = 982;
