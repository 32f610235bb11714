// Material lotteries and results queries.
#include "score/material_lottery.h"

#include <cmath>
#include <cstring>

#include "base/rand.h"
#include "card/card_services.h"
#include "card/pdata.h"
#include "card/prices.h"
#include "core/battlesetup.h"
#include "core/gameflow.h"
#include "core/modes.h"
#include "core/gamerule.h"
#include "hud/battle_clock.h"
#include "player/player.h"
#include "player/player_work.h"

namespace {

// Prizes are drawn in two steps: a category is picked or given, then a grade within it, both by
// running sum over weighted rows. Grade weights come from a table of rows by category by grade,
// built on first use from the compact lists below, and the caller's situation (class, stage or
// retry screen) chooses the row. The game points set how many exchange draws count. The remaining
// functions answer questions about the last battle from game flow, outcome and player data.
// Nothing here credits a prize or spends points.
constexpr float kSmallWeight = 0.00001f;
constexpr float kRandScale = 0.00003051851f;  // 1 / 32767

// The materials of each category in grade order.
constexpr int32_t kCategoryMaterials[MATERIAL_CATEGORIES][MATERIAL_GRADES] = {
    {1, 2, 3, 4, 5, 16, 17},
    {6, 7, 8, 9, 10, 18, 19},
    {11, 12, 13, 14, 15, 20, 21},
    {22, 23, 24, 25, 26, 27, 28},
};

// The seven grade weights of each row (the same in every column of a row).
constexpr float kRowWeights[MATERIAL_CHANCE_ROWS][MATERIAL_GRADES] = {
    {59.75f, 35, 5, 0.2f, 0.05f, 0, 0}, {56.5f, 35, 8, 0.4f, 0.1f, 0, 0},
    {52.5f, 34, 12, 1.2f, 0.3f, 0, 0},  {48, 34, 16, 1.6f, 0.4f, 0, 0},
    {44, 32, 20.4f, 2.8f, 0.8f, 0, 0},  {40, 30, 24.5f, 4, 1.5f, 0, 0},
    {52.5f, 34, 12, 1.2f, 0.3f, 0, 0},  {48, 34, 16, 1.6f, 0.4f, 0, 0},
    {46, 33, 17, 3.4f, 0.6f, 0, 0},     {44.2f, 33, 18, 4, 0.8f, 0, 0},
    {39.5f, 30, 24, 5, 1.5f, 0, 0},     {36, 28, 28, 6, 2, 0, 0},
    {49.3f, 35, 10, 4, 1, 0.5f, 0.2f},  {45, 32, 14, 6, 2, 0.8f, 0.2f},
    {38.5f, 30, 19, 8, 3, 1, 0.5f},     {34, 27, 23, 10, 4, 1.5f, 0.5f},
    {26, 24, 28, 13, 6, 2, 1},          {22, 20, 28.5f, 16, 8.5f, 4, 1},
    {60, 40, 0, 0, 0, 0, 0},            {0, 0, 0, 50, 30, 15, 5},
    {0, 0, 0, 0, 60, 30, 10},           {0, 0, 0, 0, 0, 100, 0},
    {15.5f, 19, 29, 19, 10, 6, 1.5f},   {0, 0, 41, 32, 17, 8, 2},
    {0, 0, 28, 35, 23, 12, 2},          {0, 0, 0, 0, 60, 30, 10},
    {0, 0, 0, 0, 60, 30, 10},           {0, 0, 0, 0, 60, 30, 10},
    {0, 0, 0, 0, 60, 30, 10},           {0, 0, 0, 0, 0, 100, 0},
    {0, 0, 0, 0, 0, 100, 0},            {0, 0, 0, 0, 0, 100, 0},
    {0, 0, 0, 0, 0, 100, 0},            {0, 0, 0, 0, 0, 0, 100},
    {0, 0, 0, 0, 0, 0, 100},            {0, 0, 0, 0, 0, 0, 100},
    {0, 0, 0, 0, 0, 0, 100},            {0, 0, 0, 0, 0, 0, 100},
};

// The category every column of a row holds: rows 25..36 hold one category in all four
// columns; the others hold category c in column c (-1).
int row_fixed_category(int row) {
    // Row 27 gives (27 - 25) % 4 = 2, so category 2; row 29 wraps round to the first entry,
    // category 1.
    if (row < 25 || row > 36) return -1;
    static constexpr int kFixed[4] = {1, 0, 2, 3};  // rows 25, 26, 27, 28 and every fourth after
    return kFixed[(row - 25) % 4];
}

struct ChanceTable {
    RsltWeightRow e[MATERIAL_CHANCE_ROWS][MATERIAL_CATEGORIES][MATERIAL_GRADES];
    ChanceTable() {
        for (int r = 0; r < MATERIAL_CHANCE_ROWS; ++r)
            for (int c = 0; c < MATERIAL_CATEGORIES; ++c) {
                // For rows 25..36 the column no longer matters: a caller's category draw still
                // uses a random number there but cannot change the materials.
                const int held = row_fixed_category(r) < 0 ? c : row_fixed_category(r);
                for (int k = 0; k < MATERIAL_GRADES; ++k) e[r][c][k] = {kRowWeights[r][k], kCategoryMaterials[held][k]};
            }
    }
};

const ChanceTable& chance_table() {
    // Built on the first call and kept for the whole run, so the entry pointers handed out stay
    // valid.
    static const ChanceTable t;
    return t;
}

constexpr RsltWeightRow kExchangeCategories[4] = {{30, 0}, {30, 1}, {30, 2}, {10, 3}};
constexpr RsltWeightRow kEvenCategories[4] = {{25, 0}, {25, 1}, {25, 2}, {25, 3}};
// The chance-table row of the retry screen's exchange by class tier.
constexpr int kClassTierRows[3] = {0, 6, 12};

// Classes 0..4 give tier 0, 5..9 tier 1, and 10 upwards tier 2.
int class_tier(int cls) { return cls < 5 ? 0 : cls < 10 ? 1 : 2; }

// Uses one random number. A row or category outside the table gives a null entry list, which the
// pick refuses, so *out keeps the caller's fallback.
bool pick_material(int row, int category, int32_t* out) {
    return rslt_pick_weighted(MATERIAL_GRADES, material_chance_entries(row, category), out);
}

}  // namespace

const RsltWeightRow* material_chance_entries(int row, int category) {
    if (row < 0 || row >= MATERIAL_CHANCE_ROWS || category < 0 || category >= MATERIAL_CATEGORIES) return nullptr;
    return chance_table().e[row][category];
}

bool rslt_pick_weighted(int count, const RsltWeightRow* rows, int32_t* out) {
    if (!rows || count <= 0) return false;
    // Only weights of at least 0.00001 take part: a negative weight would shrink the sum and
    // let a draw pass every row.
    float sum = 0.0f;
    int last = -1;
    // A NaN weight fails this comparison too and stays out of the sum.
    for (int i = 0; i < count; ++i)
        if (rows[i].weight >= kSmallWeight) {
            sum += rows[i].weight;
            last = i;
        }
    if (last < 0 || !(sum >= kSmallWeight)) return false;
    // Scales the draw onto 0..sum, so the weights need not add up to 100. With weights 30, 30, 30,
    // 10 a draw of 16384 gives about 50.0, and the second row takes it because 30 < 50 <= 60.
    const float d = float(game_rand()) * sum * kRandScale;
    float run = 0.0f;
    for (int i = 0; i < count; ++i) {
        // Must be the same test as in the sum. Without it a draw of 0 would pick a leading row of
        // weight zero, since run >= d already holds there.
        if (!(rows[i].weight >= kSmallWeight)) continue;
        run += rows[i].weight;
        if (run >= d) {
            if (out) *out = rows[i].value;
            return true;
        }
    }
    // Rounding can leave the top draw a little above the sum: the last usable row takes it.
    if (out) *out = rows[last].value;
    return true;
}

bool rslt_pick_weighted_int(int count, const RsltWeightRowInt* rows, int32_t* out) {
    if (!rows || count <= 0) return false;
    int64_t sum = 0;
    for (int i = 0; i < count; ++i)
        if (rows[i].weight > 0) sum += rows[i].weight;
    if (sum <= 0) return false;
    // d stays below the sum, hence the strict comparison below: weights 1 and 3 give the first row
    // for d = 0 and the second for 1..3. The 64-bit sum keeps large weights from overflowing.
    const int64_t d = int64_t(game_rand()) % sum;
    int64_t run = 0;
    for (int i = 0; i < count; ++i) {
        if (rows[i].weight <= 0) continue;
        run += rows[i].weight;
        if (run > d) {
            if (out) *out = rows[i].value;
            return true;
        }
    }
    return false;
}

int material_draw_count() {
    if (gp_exchange_off()) return 0;
    const float gp = pdata_get_game_points();
    if (!std::isfinite(gp)) return 0;
    const GameFlowState& g = game_flow();
    // Any one of these cases lowers the entry price from 100 points to 1. With 50 points an
    // ordinary battle gives no draw, but a retry gives one.
    const bool low = !rslt_battle_started() || g.mode == RETRY || (g.flags & 0x40) || g.play_type == 3 || rslt_play_source() == 1;
    const float threshold = low ? 1.0f : 100.0f;
    if (gp < threshold) return 0;
    // From here the price no longer matters: below 301 points one draw, below 601 two, otherwise
    // three.
    if (gp < 301.0f) return 1;
    if (gp < 601.0f) return 2;
    return 3;
}

int material_draw(MaterialPair* pairs) {
    if (!pairs) return 0;
    int row = 18;
    const int n = material_draw_count();
    if (game_flow().mode == RETRY) row = kClassTierRows[class_tier(rslt_own_class())];
    int32_t drawn[3];
    // All three draws are made even when n is smaller, so the call takes the same count of random
    // numbers whatever the points are, and a replayed seed stays in step.
    for (int i = 0; i < 3; ++i) {
        int32_t category = 0, material = 6;
        rslt_pick_weighted(4, kExchangeCategories, &category);
        pick_material(row, category, &material);
        drawn[i] = material;
    }
    for (int i = 0; i < 3; ++i) pairs[i] = {-1, 0};
    int total = 0;
    // Equal materials share a pair. Pairs fill from the front, so a match is met before the first
    // empty one: draws 1, 1, 6 with n = 3 give {1, 2}, {6, 1}, {-1, 0} and a total of 3.
    for (int i = 0; i < n && i < 3; ++i) {
        for (int p = 0; p < 3; ++p) {
            if (pairs[p].material == drawn[i]) {
                ++pairs[p].count;
                ++total;
                break;
            }
            if (pairs[p].material == -1) {
                pairs[p] = {drawn[i], 1};
                ++total;
                break;
            }
        }
    }
    return total;
}

int material_pick_by_class(int category) {
    int32_t result = -1;
    if (category < 0 || category >= MATERIAL_CATEGORIES) return result;
    PlayerStats stats;
    pdata_get_stats(stats);
    const int cls = stats.b[pdstats::RANK];
    // These are the fifth rows of the three six-row class blocks. The class comes from the player
    // data's stats, not from the live player record that rslt_own_class prefers.
    const int row = cls < 5 ? 4 : cls < 10 ? 10 : 16;
    if (!pick_material(row, category, &result)) return -1;
    return result;
}

int material_pick_by_stage(int n) {
    // Stage n uses row n - 1; a number outside 1..38 falls back to row 15.
    const int row = n >= 1 && n <= MATERIAL_CHANCE_ROWS ? n - 1 : 15;
    int32_t category = 0, result = -1;
    rslt_pick_weighted(4, kEvenCategories, &category);
    if (!pick_material(row, category, &result)) return -1;
    return result;
}

bool rslt_is_result_void() {
    const GameFlowState& g = game_flow();
    if (g.flags & 0x4000) return true;
    if (g.flags & 0x100) return true;
    if (const BattleOutcome* o = get_battle_outcome(); o && o->valid && o->factor == 2) return true;
    return rslt_own_void_mark();
}

bool rslt_has_chip_develop() {
    PlayerStats stats;
    pdata_get_stats(stats);
    const uint8_t* p = stats.b + PDATA_STATS_CHIP_CURRENT;
    // The id is stored low byte first; zero means that no chip is under development.
    return (p[0] | p[1] << 8) != 0;
}

bool rslt_battle_started() { return battle_setup().active != 0; }

int rslt_play_source() { return game_flow().play_source; }

int rslt_own_class() {
    // The live record wins while a local player exists; without a player or a work record the
    // class comes from the player data.
    if (has_local_player())
        if (const PlayerWork* w = get_player_work(get_local_player_index())) return w->rank;
    return pdata_get_class();
}

// No subsystem marks a player's result void yet (the score record keeps no such byte).
bool rslt_own_void_mark() { return false; }
