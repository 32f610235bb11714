/*
 * Draws reward seeds from weighted tier tables and works out which play-count milestones the own
 * player has reached. Single draws feed two kinds of set: one sized by the points of a battle, the
 * other drawn in advance from a shared random list. The tables are file-wide state, built on first
 * use through ensure() and restored by reward_tables_reset. The milestone part is independent of
 * the draws and leaves its findings in the record's result block, where the class point
 * calculation picks up the bonus count.
 */
#include "score/score_reward.h"

#include <algorithm>
#include <cstring>

#include "base/log.h"
#include "base/rand.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "core/genparam.h"
#include "score/score_bytes.h"
#include "score/score_env.h"
#include "score/score_internal.h"
#include "score/score_record.h"
#include "score/score_tables.h"

using namespace scorebytes;

namespace {

// Columns 1 to 6 are the weights of tiers 0 to 5; the draw skips column 0. Row 0 also stands in
// for a row number out of range.
constexpr int8_t kRewardDefaults[kRewardRows][7] = {
    {0, 60, 30, 10, 0, 0, 0},  {1, 50, 30, 20, 0, 0, 0},  {1, 30, 60, 10, 0, 0, 0},  {1, 0, 80, 20, 0, 0, 0},
    {1, 0, 70, 30, 0, 0, 0},   {1, 40, 45, 15, 0, 0, 0},  {1, 20, 60, 20, 0, 0, 0},  {0, 55, 30, 10, 5, 0, 0},
    {1, 40, 30, 10, 20, 0, 0}, {1, 0, 50, 30, 20, 0, 0},  {1, 75, 0, 25, 0, 0, 0},   {1, 0, 100, 0, 0, 0, 0},
    {1, 0, 0, 100, 0, 0, 0},   {1, 0, 0, 0, 100, 0, 0},   {0, 55, 40, 5, 0, 0, 0},   {1, 33, 60, 7, 0, 0, 0},
    {1, 10, 80, 10, 0, 0, 0},  {0, 54, 40, 5, 1, 0, 0},   {1, 31, 60, 7, 2, 0, 0},   {1, 7, 80, 10, 3, 0, 0},
    {0, 60, 25, 10, 5, 0, 0},  {1, 39, 38, 15, 8, 0, 0},  {1, 20, 50, 20, 10, 0, 0}, {1, 0, 55, 30, 15, 0, 0},
    {0, 62, 25, 10, 3, 0, 0},  {1, 24, 50, 20, 6, 0, 0},  {1, 0, 61, 30, 9, 0, 0},   {1, 35, 30, 20, 15, 0, 0},
    {1, 0, 50, 30, 20, 0, 0},  {0, 58, 25, 10, 5, 2, 0},  {1, 37, 37, 15, 8, 3, 0},  {1, 16, 50, 20, 10, 4, 0},
    {1, 0, 49, 30, 15, 6, 0},  {0, 35, 45, 15, 5, 0, 0},  {1, 0, 69, 23, 8, 0, 0},   {1, 0, 60, 30, 10, 0, 0},
    {1, 0, 40, 45, 15, 0, 0},  {0, 37, 45, 15, 3, 0, 0},  {1, 0, 64, 30, 6, 0, 0},   {1, 0, 46, 45, 9, 0, 0},
    {0, 38, 40, 15, 5, 2, 0},  {1, 0, 66, 23, 8, 3, 0},   {1, 0, 56, 30, 10, 4, 0},
};
constexpr int32_t kRewardKinds[6] = {29, 30, 31, 32, 33, 34};

int8_t g_reward[kRewardRows][7];
int8_t g_predraw_counts[6][11];
// The extra slot holds an end row with threshold 0, where the scans over the table stop.
BandMilestone g_milestones[kBandMilestones + 1];
bool g_ready = false;

// Milestone rows: the class-point bonus and band rewards as given; our own thresholds
// and ids for kinds 3 and 4 (evenly spread between their first and last values).
void build_milestones() {
    BandMilestone rows[kBandMilestones];
    int n = 0;
    auto add = [&](int threshold, int band, int kind, int id) {
        rows[n++] = BandMilestone{uint16_t(threshold), int8_t(band), uint8_t(kind), uint16_t(id)};
    };
    add(800, 0, 1, 0), add(150, 1, 1, 0), add(250, 2, 1, 0), add(600, 2, 1, 0);
    add(300, 3, 1, 0), add(900, 3, 1, 0), add(1550, 4, 1, 0);
    const int k2[5] = {1900, 2150, 1650, 1900, 1550};
    for (int b = 0; b < 5; ++b) add(k2[b], b, 2, 200 + b);
    for (int b = 0; b < 5; ++b) {
        const int first = 250 + b * 30, last = 17650 + b * 470;
        // Dividing by 11 makes the twelfth row land exactly on the last value. In band 0 the
        // thresholds run 250, 1831 and so on up to 17650.
        for (int i = 0; i < 12; ++i) add(first + (last - first) * i / 11, b, 3, 300 + b * 12 + i);
    }
    for (int b = 0; b < 5; ++b) {
        const int count = b < 2 ? 22 : 23;
        const int first = 50 + b * 10, last = 19150 + b * 130;
        // Ids advance by 23 per band although bands 0 and 1 have 22 rows, so ids of different
        // bands don't collide.
        for (int i = 0; i < count; ++i) add(first + (last - first) * i / (count - 1), b, 4, 400 + b * 23 + i);
    }
    for (int t = 50; t <= 50000; t += 50) add(t, 0, 5, 0);
    // The milestone scan stops at the first threshold above the counter, so ascending order is
    // required. Results store row indexes, and the stable sort fixes the order of rows with equal
    // thresholds.
    std::stable_sort(rows, rows + n, [](const BandMilestone& a, const BandMilestone& b) {
        return a.threshold < b.threshold;
    });
    for (int i = 0; i < n; ++i) g_milestones[i] = rows[i];
    g_milestones[n] = BandMilestone{};
}

void ensure() {
    if (!g_ready) reward_tables_reset();
}

int8_t gp_s8(int offset) { return int8_t(gen_param_get(nullptr)[offset]); }

}  // namespace

// In the count table the column is the number of seeds and the value its weight: tier 0 gives 10,
// tier 1 gives 2 to 6 with equal chance. A call discards changes made through predraw_count_row.
void reward_tables_reset() {
    std::memcpy(g_reward, kRewardDefaults, sizeof g_reward);
    std::memset(g_predraw_counts, 0, sizeof g_predraw_counts);
    g_predraw_counts[0][10] = 100;
    for (int c = 2; c <= 6; ++c) g_predraw_counts[1][c] = 20;
    g_predraw_counts[2][1] = 33, g_predraw_counts[2][2] = 33, g_predraw_counts[2][3] = 34;
    g_predraw_counts[3][1] = 50, g_predraw_counts[3][2] = 50;
    g_predraw_counts[4][1] = 100, g_predraw_counts[5][1] = 100;
    build_milestones();
    g_ready = true;
}

const int8_t* reward_table_row(int row) {
    ensure();
    return row >= 0 && row < kRewardRows ? g_reward[row] : nullptr;
}
int8_t* predraw_count_row(int tier) {
    ensure();
    return tier >= 0 && tier < 6 ? g_predraw_counts[tier] : nullptr;
}
// Index kBandMilestones is accepted too, so a caller can read up to the end row.
const BandMilestone* band_milestone(int index) {
    ensure();
    return index >= 0 && index <= kBandMilestones ? &g_milestones[index] : nullptr;
}

// The block is a 32-bit count followed by ten 8-byte entries, 84 bytes in all; reward_set_write
// must keep the same offsets. The count is clamped so that loops over it stay within the ten
// entries. A null block gives an empty set.
void reward_set_read(const uint8_t* b, RewardSet& out) {
    out = RewardSet();
    if (!b) return;
    out.count = std::clamp(get_i32(b, 0), 0, 10);
    for (int i = 0; i < 10; ++i) {
        const int o = 4 + 8 * i;
        RewardEntry& e = out.entries[i];
        e.tier = b[o], e.shown_tier = b[o + 1], e.chance = b[o + 2], e.forfeit = b[o + 3];
        e.seed_kind = get_i16(b, o + 4), e.seed_count = get_i16(b, o + 6);
    }
}
void reward_set_write(const RewardSet& s, uint8_t* b) {
    if (!b) return;
    put_i32(b, 0, s.count);
    for (int i = 0; i < 10; ++i) {
        const int o = 4 + 8 * i;
        const RewardEntry& e = s.entries[i];
        b[o] = e.tier, b[o + 1] = e.shown_tier, b[o + 2] = e.chance, b[o + 3] = e.forfeit;
        put_u16(b, o + 4, uint16_t(e.seed_kind)), put_u16(b, o + 6, uint16_t(e.seed_count));
    }
}

// Caps the six reward kinds at the highest seed kind available and passes other kinds through.
// With a top of 31, kind 33 becomes 31.
int reward_clamp_kind(int kind) {
    const int top = score_seed_max_kind();
    return kind >= 29 && kind <= 34 && kind > top ? top : kind;
}

// Walks the weights, subtracting each until the reduced random number falls inside one. Row 0 with
// random 75: 75 is past 60, leaving 15, which is under 30, so tier 1 and kind 30 result. The entry
// is reset even when the draw fails.
bool reward_draw_one(int row, RewardEntry* out, int random) {
    ensure();
    if (!out) return false;
    *out = RewardEntry();
    if (row < 0 || row >= kRewardRows) row = 0;
    const int8_t* w = g_reward[row] + 1;
    int total = 0;
    for (int t = 0; t < 6; ++t) total += w[t];
    if (total <= 0) return false;
    int x = (random < 0 ? -random : random) % total;
    for (int t = 0; t < 6; ++t) {
        if (w[t] <= 0) continue;  // zero (and negative) weights never come up
        if (w[t] > x) {
            out->tier = out->shown_tier = uint8_t(t);
            out->chance = 100;
            out->seed_kind = int16_t(reward_clamp_kind(kRewardKinds[t]));
            out->seed_count = 1;
            return true;
        }
        x -= w[t];
    }
    return false;
}

// Returns the column itself as the count, or 0 for a missing or weightless row. Weights 33, 33, 34
// with random 70 leave 4 at the third column, so the result is 3.
int reward_pick_weighted(const int8_t* row, int random) {
    if (!row) return 0;
    int total = 0;
    for (int i = 1; i <= 10; ++i) total += row[i];
    if (total <= 0) return 0;
    int x = (random < 0 ? -random : random) % total;
    for (int i = 1; i <= 10; ++i) {
        if (row[i] <= 0) continue;
        if (row[i] > x) return i;
        x -= row[i];
    }
    return 0;
}

// Points above 100 buy one draw per full step, a finished battle adds one, and at most 8 are
// certain. The remainder becomes one more entry with a percentage chance. Step 250 with 700
// points, finished, gives three certain draws and one at 40 percent.
bool reward_draw_set(int step, int points, RewardSet* out, int row, bool finished) {
    if (!out) return false;
    *out = RewardSet();
    if (step <= 0) return true;
    const int e = points - 100;
    int n = std::max(0, e / step);
    if (finished) ++n;
    n = std::min(n, 8);
    const int rem = (e > 0 && n < 8) ? int(int64_t(e % step) * 100 / step) : 0;
    // The count grows only after a successful draw, so a failed one leaves no gap.
    for (int i = 0; i < n && out->count < 10; ++i)
        if (reward_draw_one(row, &out->entries[out->count], game_rand())) ++out->count;
    if (rem > 0 && out->count < 10 && reward_draw_one(row, &out->entries[out->count], game_rand())) {
        RewardEntry& en = out->entries[out->count];
        en.chance = uint8_t(std::min(rem, 99));
        const int roll = (game_rand() * 101 / 32768) % 101;
        // The entry stays in the set even when its roll fails; only the forfeit mark tells the
        // difference.
        en.forfeit = roll >= en.chance ? 1 : 0;
        ++out->count;
    }
    return true;
}

bool reward_draw_in_advance(RewardSet* out) {
    if (!out) return false;
    const ScoreEnv& env = score_env();
    if ((env.flow_flags & (cflag::NET_ABORT | cflag::PLAY_STOPPED | cflag::LATE_NIGHT)) ||
        (env.rule_flags & rflag::MOCK) || !(env.rule_flags & rflag::BONUS_SB))
        return false;
    *out = RewardSet();
    out->count = std::clamp(int(gp_s8(100)), 0, 10);
    if (out->count == 0) return true;
    const int row = gen_param_get(nullptr)[101];
    const int lower = gp_s8(102);
    const int32_t* list = nullptr;
    int list_n = 0;
    if (!scoreworld::shared_random(&list, &list_n)) list = nullptr;
    int k = 0;
    // Reads the shared list in a ring from index 123 % list_n; 100 values start at 23. Each call
    // uses up one value, so adding, dropping or reordering calls changes the outcome for the same
    // list. Without a list it yields 0.
    auto next = [&]() -> int {
        if (!list || list_n <= 0) return 0;
        const int v = list[((123 % list_n) + k++) % list_n];
        return v < 0 ? 0 : v;
    };
    for (int i = 0; i < out->count; ++i) {
        RewardEntry& en = out->entries[i];
        if (!reward_draw_one(row, &en, next())) continue;
        en.forfeit = 1;
        // The shown tier may be lower than the real one, never higher. Testing the tier first
        // avoids a modulo by zero and uses no random value for tier 0.
        if (en.tier > 0 && next() % 100 < lower) en.shown_tier = uint8_t(next() % en.tier);
        en.seed_count = int16_t(reward_pick_weighted(predraw_count_row(en.tier), next()));
    }
    int order[10];
    for (int i = 0; i < out->count; ++i) order[i] = i;
    // Shuffles indexes rather than entries, so the winners picked below are distinct and the
    // entries keep their places.
    for (int s = 0; s < out->count; ++s) std::swap(order[s], order[next() % out->count]);
    const int c = out->count;
    const int keep = c < 5 ? 1 : c <= 6 ? 2 : c <= 8 ? 3 : 4;
    for (int i = 0; i < keep; ++i) out->entries[order[i]].forfeit = 0;
    return true;
}

// Reports milestones hit exactly by this battle's counters and counts the bonuses of those passed
// earlier. A counter of 150 in band 1 reports its kind 1 milestone now; from 151 on it adds to the
// bonus instead. A set mask bit suppresses the report for that band and counts an equal threshold
// as already passed.
bool score_grade_band_rewards(ScoreRecord* r, int band, uint32_t mask) {
    ensure();
    if (!r) return false;
    uint8_t* res = r->result;
    std::memset(res + 308, 0, 36);
    put_i32(res, 308, band);
    res[340] = 1;
    if (band < 0 || band > 4) return false;
    int32_t count = 0, bonus = 0;
    uint32_t kinds = 0;
    for (int b = 0; b <= band; ++b) {
        const int c = get_u16(r->stats, 660 + 2 * b);
        for (int i = 0; g_milestones[i].threshold != 0 && g_milestones[i].threshold <= c; ++i) {
            const BandMilestone& m = g_milestones[i];
            if (m.band != b || m.reward_kind == 0 || m.threshold != c || ((mask >> b) & 1)) continue;
            kinds |= 1u << m.reward_kind;
            // Eight 16-bit indexes fill bytes 316 to 331, right up to the kinds at 332. Further
            // hits still set their bit in kinds.
            if (count < 8) put_u16(res, 316 + 2 * count++, uint16_t(i));
        }
    }
    // Covers all five bands whatever the band argument, because earned bonuses hold for every
    // battle.
    for (int b = 0; b < 5; ++b) {
        const int c = get_u16(r->stats, 660 + 2 * b);
        for (int i = 0; g_milestones[i].threshold != 0; ++i) {
            const BandMilestone& m = g_milestones[i];
            if (m.band != b || m.reward_kind != 1) continue;
            if (m.threshold < c || (m.threshold == c && ((mask >> b) & 1))) ++bonus;
        }
    }
    put_i32(res, 312, count);
    put_u32(res, 332, kinds);
    put_i32(res, 336, bonus);
    return kinds != 0;
}
