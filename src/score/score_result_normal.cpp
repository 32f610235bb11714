// Class points of a normal battle.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/log.h"
#include "card/card_services.h"
#include "card/pdata.h"
#include "core/gameflow.h"
#include "core/genparam.h"
#include "player/player.h"
#include "score/score.h"
#include "score/score_bytes.h"
#include "score/score_internal.h"
#include "score/score_results.h"
#include "score/score_tables.h"

using namespace scorebytes;

namespace {

// Each row holds the values of one class group. Columns 0 and 1 are the ceilings for time and
// score, 2 to 4 the outcome of a win (crushing, ordinary, end reason 1), and 5 to 7 the outcome of
// a loss in the same order. Column 7 also serves an unfinished battle.
constexpr int8_t kCpGroups[8][8] = {
    {18, 30, 17, 12, 7, -28, -23, -18}, {18, 30, 17, 12, 7, -28, -23, -18}, {18, 30, 17, 12, 7, -28, -23, -18},
    {18, 30, 17, 12, 7, -28, -23, -18}, {18, 25, 22, 17, 12, -28, -23, -18}, {18, 25, 22, 17, 12, -28, -23, -18},
    {18, 25, 22, 17, 12, -28, -23, -18}, {18, 25, 22, 17, 12, -28, -23, -18},
};
constexpr int32_t kClassBase[kClassCount] = {45,  40,  35,  35,  35,  30,  25,  20,  20,  15,  10,  4,
                                             0,   -4,  -8,  -12, -17, -21, -26, -28, -28, -29, -29, -30,
                                             -30, -31, -32, -33, -34, -35, -36, -38, -39, -40, -41, -42,
                                             -42, -42, -42, -42, -42, -42, -42, -42, -42, -42};
// Pairs of inclusive upper limit and penalty. The search stops at the first limit not exceeded, so
// the limits must stay ascending.
constexpr int16_t kRankPenalty[30][2] = {
    {4, -1},    {9, -1},    {14, -2},   {19, -3},   {24, -4},   {29, -4},   {34, -5},   {39, -5},
    {44, -6},   {49, -6},   {54, -7},   {59, -7},   {64, -8},   {69, -8},   {74, -9},   {79, -9},
    {84, -10},  {89, -10},  {94, -11},  {99, -11},  {109, -12}, {119, -13}, {129, -14}, {139, -15},
    {149, -16}, {159, -17}, {169, -18}, {179, -19}, {189, -20}, {200, -21},
};

StreakRecord g_streak_store;

float round2(float x) { return std::round(x * 100.0f) / 100.0f; }
bool bit(uint32_t w, int b) { return (w >> b) & 1u; }

bool read_streak(StreakRecord& s) {
    s = g_streak_store;
    return true;
}
void write_streak(StreakRecord& s) { g_streak_store = s; }

}  // namespace

StreakRecord& score_streak_record() { return g_streak_store; }

int32_t cp_class_base(int cls) { return kClassBase[std::clamp(cls, 0, kClassCount - 1)]; }

// Rank value 12 passes limits 4 and 9 and stops at 14, giving -2. Values above 200 take the last
// row's -21.
int cp_rank_penalty(int rank_value) {
    for (const auto& p : kRankPenalty)
        if (p[0] >= rank_value) return p[1];
    return kRankPenalty[29][1];
}

bool score_store_stats(const PlayerStats& st) {
    if (!pdata_is_loaded()) {
        if (!(score_env().flow_flags & cflag::HAS_CARD)) return true;
        log_print(3, "score: the player data refused the stats block (no player data)\n");
        return false;
    }
    pdata_set_stats(st);
    return true;
}

// Sums time, score, outcome and class points into L, then adjusts L in steps that truncate and
// build on each other, so their order affects the result. The points in the record's stats are
// only read; the change goes into the result block. Without a record or score work it returns
// false and writes nothing.
bool score_result_normal(ScoreRecord* r) {
    ScoreWork* w = score_work();
    if (!r || !w) return false;
    const ScoreEnv& e = score_env();
    const uint8_t* gp = gen_param_get(nullptr);
    uint8_t* res = r->result;
    // Clears only the bytes this function owns. The bonus count at offset 336, read further down,
    // comes from score_grade_band_rewards and must survive, so that function has to run first.
    std::memset(res, 0, 124);
    const uint32_t ff = e.flow_flags, rf = e.rule_flags;
    const bool second4 = bit(e.flow_flags2, 12);  // bit 4 of the second flag byte
    const int pt = e.play_type;
    const int own = r->player_id >= 0 ? r->player_id : scoreimpl::own_index();
    const int c = std::clamp(get_player_class(own), 0, kClassCount - 1);
    const ClassRow& row = class_row(c);
    const int8_t* g = kCpGroups[std::clamp(int(row.group), 0, 7)];

    bool no_rank = bit(ff, 14) || bit(ff, 8) || r->penalty_stop;
    // These battle kinds lift the no-rank state even after a penalty stop, while rule bit 3 lifts
    // it only without one.
    if (bit(ff, 6) || pt == 3 || pt == 4 || (bit(rf, 3) && !r->penalty_stop)) no_rank = false;
    const bool practice = bit(ff, 6) || pt == 3 || pt == 4 || pt == 5;
    const bool low_record = (bit(ff, 7) || bit(rf, 3) || bit(ff, 31) || second4) && c >= 10;
    bool first_dc = false;
    // Flag 0x10 in the stats remembers that this case has happened once. The first time, unless
    // parameter bit 4 forbids it, the final change becomes 0. The flag is stored here, so a second
    // run for the same battle would no longer count as the first.
    if (no_rank && bit(ff, 8)) {
        PlayerStats st;
        pdata_get_stats(st);
        if (!(gp[0] & 4) && !(st.b[0] & 0x10)) first_dc = true;
        if (!(st.b[0] & 0x10)) {
            st.b[0] |= 0x10;
            score_store_stats(st);
        }
    }

    res[28] = w->from_start, res[29] = w->finished;
    const float p = round2(w->played_s);
    const float f = round2(w->finished ? w->final_s : e.scene_seconds);
    // The floor of 180 seconds keeps a short battle from paying in full: 90 seconds played in a
    // 90-second battle gives f / T = 0.5.
    const float T = std::max(p, 180.0f);
    // Won: the own team is the outcome's winner of end reason 0 or 1.
    const int team = get_player_team(own);
    const int winner = (e.outcome_end_reason == 0 || e.outcome_end_reason == 1) ? e.outcome_winner : -1;
    const bool won = winner >= 0 && winner == team;

    const RankList& all = score_rank_table().lists[2];
    // Stays 0 when the player has no human place in the list, which leaves no time points. Place 0
    // of 4 gives 1.0 and place 1 gives 0.75.
    float v = 0;
    for (int i = 0; i < all.count; ++i)
        if (all.entries[i].player == own && all.human_count > 0 && all.entries[i].human_place >= 0)
            v = float(all.human_count - all.entries[i].human_place) / float(all.human_count);
    const float time_factor = std::min(1.0f, f / T * v);
    const int time_cp = int(g[0] * time_factor);
    // The factor is capped at 1 but not at 0, so a negative points sum yields negative score
    // points.
    const int s = std::clamp(score_get_points_sum(own), -20, 120);
    const float score_factor = std::min(1.0f, float(e.rule_time_s) / T * float(s) / 120.0f);
    const int score_cp = int(g[1] * score_factor);
    int outcome_cp;
    if (!w->finished) outcome_cp = g[7];
    else if (won) outcome_cp = e.outcome_crushing ? g[2] : e.outcome_end_reason == 1 ? g[4] : g[3];
    else outcome_cp = e.outcome_crushing ? g[5] : e.outcome_end_reason == 1 ? g[7] : g[6];
    int penalty_cp = 0;
    // The -45 is kept apart from L, so the later scaling, halving and minimum gain don't soften
    // it.
    if (no_rank) {
        if (!bit(ff, 8)) outcome_cp = g[7];
        if ((bit(ff, 14) && pt != 5) || bit(ff, 8) || r->penalty_stop) penalty_cp = -45;
    }
    // Anything but a win counts only for the share of the battle played: 60 of 240 seconds turns
    // -28 into -7.
    if (!won && f > 0) outcome_cp = int(float(outcome_cp) * std::clamp(p / f, 0.0f, 1.0f));
    const int sum_cp = time_cp + score_cp + outcome_cp;
    int class_cp = kClassBase[c];
    const int diff = c - w->avg_class;
    // A player below the average class gets up to 3 points back; class 10 against an average of 13
    // gives 2.
    class_cp += diff <= -4 ? 3 : diff <= -2 ? 2 : diff < 0 ? 1 : 0;
    int64_t L = int64_t(sum_cp) + class_cp;
    if (!won && e.rank_value >= 1) L += cp_rank_penalty(e.rank_value);
    int64_t halved = 0;
    float M = 1.0f;
    if (won && L < 0) {
        // Keeps the part of the loss that was taken away, for the result block. With L = -7, L
        // becomes -3 and halved -4.
        halved = L - L / 2;
        L /= 2;
    } else if (!won && !no_rank && !practice && !bit(rf, 3)) {
        // Cuts the balance factor to three decimals and floors it at 0.2. A loss shrinks only with
        // a count of at least 3 and a factor up to 0.8: a sum of 0.5 turns -40 into -20.
        float b = float(int((1.0f - w->balance_sum) * 1000.0f)) * 0.001f;
        b = std::max(b, 0.2f);
        if (w->balance_count >= 3 && b <= 0.8f && L < 0) {
            const int64_t l2 = int64_t(b * float(L));
            halved = L - l2;
            L = l2;
        }
        M = b;
    }
    if (c < 10 && (pt == 3 || pt == 4 || bit(ff, 6))) L /= 2;
    if (p <= 180.0f && c >= 10 && w->joined_early && w->finished && L < 0) L = 0, halved = 0;
    int event_cp = 0;
    if (!bit(ff, 8) && !bit(ff, 31) && !bit(ff, 7) && !bit(rf, 3) && !second4 && bit(rf, 6)) {
        const int S = won ? (bit(rf, 7) ? 15 : 10) : 0;
        // The extra 0.05 seconds absorbs small timing differences before truncation: 239.96 of 240
        // seconds still pays the full 10 instead of 9.
        if (f > 0) event_cp = int(std::clamp((p + 0.05f) / f, 0.0f, 1.0f) * float(S));
        if (w->finished && p < 180.0f) M = 0;
        if (event_cp < 0) event_cp = int(float(event_cp) * M);
        L += event_cp;
    }
    L += get_i32(res, 336);  // the band bonus count
    if (r->kind_awards != 0) {
        put_i32(res, 112, 1);
        L += 1;
    }
    int handicap_cp = 0;
    if (w->handicap_mode == 1) {
        if (!w->finished || no_rank) handicap_cp = -w->handicap_class;
        else if (!won) handicap_cp = 5 - int(float(w->handicap_class) * w->handicap_factor);
        else {
            res[104] = 1;
            handicap_cp = int(float(w->handicap_class) * w->headcount_ratio * w->handicap_factor);
        }
        L += handicap_cp;
    } else if (w->handicap_mode == 2 && w->finished && won) {
        handicap_cp = 3, res[104] = 1;
        L += 3;
    }
    const bool timed_mission = r->mission_id != 0 && !r->mission_untimed;
    if ((pt == 1 || pt == 2) && !bit(rf, 3) && !first_dc && !low_record) {
        StreakRecord sr;
        read_streak(sr);
        if (no_rank || !w->finished) {
            // An unfinished or unranked battle wipes the streak and the shortfall. A timed
            // mission, by contrast, leaves both as they were.
            sr = StreakRecord();
        } else if (!timed_mission) {
            if (!won) {
                if (sr.streak > 0) sr.streak = 0, sr.shortfall = 0;
                if (sr.streak > INT32_MIN) --sr.streak;
                // The shortfall collects how far each lost battle fell below a full-score win by
                // end reason 1. With group row 0, class base 0 and L = -20 the gap is 7 + 30 + 18
                // + 20 = 75. L must already hold the adjustments above.
                const int64_t gap = int64_t(g[4]) + g[1] + g[0] + kClassBase[c] - L;
                sr.shortfall = int32_t(std::clamp<int64_t>(int64_t(sr.shortfall) + gap, INT32_MIN, INT32_MAX));
            } else if (sr.streak >= 0) {
                if (sr.streak < INT32_MAX) ++sr.streak;
                sr.shortfall = 0;
                // The streak already includes this win, so the first win pays nothing, the second
                // 4 and later ones 3.
                const int streak_cp = sr.streak == 2 ? 4 : sr.streak >= 3 ? 3 : 0;
                put_i32(res, 120, streak_cp);
                L += streak_cp;
            } else {
                // The first win after losses returns a tenth of the shortfall, between 1 and 20
                // points; 75 gives 7.
                const int comeback = std::clamp(int(float(sr.shortfall) * 0.1f), 1, 20);
                put_i32(res, 116, comeback);
                sr.streak = 1, sr.shortfall = 0;
                L += comeback;
            }
        }
        write_streak(sr);
    }
    if ((row.flags & 1) && L < 10) L = 10;
    // A low record drops the battle's points, gains included, but still takes the penalty.
    int64_t final_cp = penalty_cp + (low_record ? 0 : L);
    if (timed_mission || (c >= 10 && (bit(ff, 6) || pt == 3 || pt == 4 || pt == 5)) ||
        (practice && (!w->finished || e.rule_word6 == 0)) || first_dc)
        final_cp = 0;
    const int32_t current = get_i32(r->stats, 8);
    // Offset 36 reports the change before this clamp and offset 40 the change after it. With 80
    // points, a maximum of 100 and a change of 35, they hold 35 and 20.
    const int64_t clamped = std::clamp<int64_t>(int64_t(current) + final_cp, row.min_points, row.max_points);
    const int highest = int8_t(gp[5]);
    uint8_t promote = 0, demote = 0, top_promote = 0, top_demote = 0;
    int32_t low = 0, high = 0;
    // Rows with flag 4 move by the top flags and the rank value, and their class range starts at
    // 35. Other rows move one class at a time.
    if (row.flags & 4) {
        top_promote = clamped >= row.max_points;
        top_demote = clamped <= row.min_points;
        if (e.rank_value < 2 && top_demote) demote = 1;
        if (e.rank_value == 0) top_demote = 0;
        if (e.rank_value >= int(gp[108])) top_promote = 0;
        low = 35, high = c;
    } else {
        promote = clamped >= row.max_points;
        demote = clamped <= row.min_points;
        // Must precede the class 35 test, so that a promotion barred by the highest class doesn't
        // set top_promote either.
        if (c >= highest) promote = 0;
        if (c == 35 && promote) top_promote = 1;
        low = std::max(c - 1, 0), high = std::min(c + 1, highest);
    }
    if ((row.flags & 2) || r->mission_done > 0) demote = 0;
    put_i32(res, 0, time_cp), put_i32(res, 4, score_cp), put_i32(res, 8, outcome_cp);
    put_i32(res, 12, penalty_cp), put_i32(res, 16, class_cp), put_f32(res, 20, 1.0f);
    put_i32(res, 24, event_cp), put_i32(res, 32, sum_cp);
    put_i32(res, 36, int32_t(std::clamp<int64_t>(final_cp, INT32_MIN, INT32_MAX)));
    put_i32(res, 40, int32_t(clamped - current));
    res[44] = promote, res[45] = demote;
    put_i32(res, 48, low), put_i32(res, 52, high);
    res[56] = top_promote, res[57] = top_demote;
    put_f32(res, 60, p), put_i32(res, 64, w->avg_class), put_i32(res, 68, current);
    put_f32(res, 80, time_factor), put_f32(res, 84, score_factor);
    res[88] = first_dc;
    put_i32(res, 96, int32_t(std::clamp<int64_t>(halved, INT32_MIN, INT32_MAX)));
    put_i32(res, 100, w->handicap_mode), put_i32(res, 108, handicap_cp);
    return true;
}
