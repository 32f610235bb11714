// Results of battle kinds 5 and 6: level rank points and event points.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/log.h"
#include "card/card_services.h"
#include "card/pdata.h"
#include "core/gamerule.h"
#include "core/genparam.h"
#include "player/player.h"
#include "score/event_sched.h"
#include "score/score.h"
#include "score/score_bytes.h"
#include "score/score_internal.h"
#include "score/score_results.h"
#include "score/score_reward.h"
#include "score/score_tables.h"
#include "score/score_tally.h"

using namespace scorebytes;

namespace {

// Works out what a battle of kind 5 or 6, or an event battle, is worth, and writes each part and
// the total into the record's result bytes. The two grade functions turn placing or outcome, level
// and share into a change of rank points, passed through common overrides and a clamp. The kind 5
// and kind 6 results clear the block, run their grade function first and then need an event record
// to go on to event points; score_result_event takes the same record but changes no rank points.
// The tuning values are shared by all of them through g_params.
constexpr int8_t kind5_grade_pts[4] = {35, 20, -20, -35};
// Indexed by the level byte, clamped to 0..49: low levels gain, level 8 is neutral and higher ones
// lose, so the same result is worth less the higher the player stands.
constexpr int8_t kind5_level_pts[50] = {45,  35,  30,  25,  20,  15,  10,  5,   0,   -2,  -4,  -6,  -8,
                                       -10, -10, -12, -14, -16, -20, -20, -21, -22, -23, -25, -25, -26,
                                       -27, -28, -30, -30, -30, -30, -30, -31, -31, -31, -31, -31, -32,
                                       -32, -32, -32, -32, -33, -33, -33, -33, -33, -34, -34};
// Order: crushing win, win, loss, crushing loss.
constexpr int32_t kind6_outcome_pts[4] = {30, 20, -20, -30};
constexpr int32_t kind6_level_pts[26] = {40, 32, 25, 20, 15, 12, 9,   6,   3,   0,   -2,  -4,  -6,
                                        -8, -10, -12, -14, -16, -17, -17, -18, -18, -19, -19, -20, -20};

// One mutable set for the whole program; event_result_params hands out a reference to it, so a
// change affects every later result until the reset.
EventResultParams g_params;

bool bit(uint32_t w, int b) { return (w >> b) & 1u; }
int own_of(const ScoreRecord* r) { return r->player_id >= 0 ? r->player_id : scoreimpl::own_index(); }
bool practice_play() {
    const ScoreEnv& e = score_env();
    return bit(e.flow_flags, 6) || e.play_type == 3 || e.play_type == 4 || e.play_type == 5;
}

// First disconnect of this card: marks the stats block once.
bool first_dc_mark() {
    const ScoreEnv& e = score_env();
    if (bit(e.rule_flags, 3) || !bit(e.flow_flags, 8)) return false;
    PlayerStats st;
    pdata_get_stats(st);
    // Read before the 0x10 mark is set on the next line; the other way round it could never be
    // true. A set bit 2 in the first parameter byte turns the forgiveness off, yet the mark is
    // still stored.
    const bool first = !(gen_param_get(nullptr)[0] & 4) && !(st.b[0] & 0x10);
    st.b[0] |= 0x10;
    score_store_stats(st);
    return first;
}

// The order matters: the fixed award comes first, then a first disconnect or a practice play wipes
// out even that, and last a loss is forgiven for a short play that joined early.
int32_t change_overrides(int32_t change, bool first_dc, const ScoreWork& w) {
    const ScoreEnv& e = score_env();
    // Such plays ignore the computed change once finished: 20 points when rule_byte53 is 0,
    // otherwise none.
    if (bit(e.rule_flags, 3) && w.finished && !bit(e.flow_flags, 8)) change = e.rule_byte53 == 0 ? 20 : 0;
    if (first_dc || practice_play()) change = 0;
    if (change < 0 && w.joined_early && w.finished && w.played_s <= 180.0f) change = 0;
    return change;
}

void rank_point_clamp(uint8_t* res, int32_t change, int level_byte, int highest, bool first_dc, const ScoreWork& w) {
    PlayerStats st;
    pdata_get_stats(st);
    const int L = st.b[level_byte];
    // The points follow the level byte as a signed byte and stay within -100..100.
    const int P = int8_t(st.b[level_byte + 1]);
    // With 90 points held and a change of 25, v is 100: offset 36 keeps the raw 25, offset 40 gets
    // the 10 really applied, and promotion is set. The stored stats are not touched here; only the
    // result block carries the outcome.
    int v = std::clamp(change + P, -100, 100);
    // Levels 0 and 3 are floors: their points cannot fall below 0, so neither can be demoted.
    if ((L == 0 || L == 3) && v < 0) v = 0;
    put_i32(res, 36, change);
    put_i32(res, 40, v - P);
    uint8_t promote = v >= 100, demote = v <= -100;
    put_i32(res, 48, std::max(L - 1, 0));
    put_i32(res, 52, std::min(L + 1, highest));
    // No promotion from the highest level, after a first disconnect, or in a flagged play whose
    // rule_byte53 is not 0.
    if (L >= highest || (bit(score_env().rule_flags, 3) && score_env().rule_byte53 != 0) || first_dc) promote = 0;
    if (L == 0) demote = 0;
    res[44] = promote, res[45] = demote;
    put_i32(res, 68, P);
    res[88] = first_dc;
    put_i32(res, 64, w.avg_grade);
}

// Any team but 0 or 1 counts as 0 points, which keeps a player without a team from indexing
// outside the array.
int team_points(int team) {
    const ScoreEnv& e = score_env();
    return team == 0 || team == 1 ? e.team_points[team] : 0;
}

// The event record of the play's code; false when it is not found.
bool event_record(uint8_t rec[888]) {
    const ScoreWork* w = score_work();
    // The tests run left to right: no work block or code 0 stops before the search. `rec` may be
    // used only when this returns true.
    return w && w->event_code != 0 && gen_param_find_event(rec, w->event_code) >= 0;
}

// Writes an int32, a 16-byte slot and the last 32 bytes of the event record at the caller's
// offsets. In all three callers the 32 bytes end exactly where the cleared prefix ends (300, 192
// and 292), so a bigger tail needs a bigger clear.
void event_tail(uint8_t* res, const uint8_t* rec, int o856, int oslot, int oextra) {
    const ScoreWork* w = score_work();
    PlayerStats st;
    pdata_get_stats(st);
    put_i32(res, o856, get_i32(st.b, 856));
    // Zeroed so that 16 defined bytes are copied even if the lookup writes nothing.
    uint8_t slot[16] = {};
    find_pair_by_key(slot, st.b + 756, w->event_code);
    std::memcpy(res + oslot, slot, 16);
    std::memcpy(res + oextra, rec + 856, 32);
}

float time_factor(float f, float t) {
    if (t <= 0) return 1.0f;  // no reference length: full time
    // A battle shorter than the reference length may score less, never below the minimum factor;
    // above 1 the factor is cut, so a long battle earns no extra.
    const float T = std::pow(f / t, g_params.time_exponent);
    return std::max(std::min(T, 1.0f), g_params.time_factor_min);
}

}  // namespace

EventResultParams& event_result_params() { return g_params; }
void event_result_params_reset() { g_params = EventResultParams(); }

bool score_result_kind5_grade(ScoreRecord* r) {
    ScoreWork* w = score_work();
    const ScoreEnv& e = score_env();
    if (!r || !w || e.battle_kind != kBattleKindSolo) return false;
    uint8_t* res = r->result;
    const int own = own_of(r);
    const bool first_dc = first_dc_mark();
    const RankList& all = score_rank_table().lists[2];
    int top = 0, grade_pts = 0;
    // Looks for the own player among the humans of the overall list. If it is not there, the grade
    // points stay 0 and no letter is written, which score_result_kind5 uses as a sign.
    for (int i = 0; i < all.count; ++i) {
        if (all.entries[i].player != own || all.entries[i].human_place < 0) continue;
        const int h = all.entries[i].human_place;
        const char* s = score_kind56_grade_string(all.human_count);
        // The string gives one letter per human place; a place past its end has letter 0 and
        // scores like the lowest grade.
        const char letter = h < int(std::strlen(s)) ? s[h] : 0;
        int index = letter == 'S' ? 0 : letter == 'A' ? 1 : letter == 'B' ? 2 : 3;
        res[76] = uint8_t(letter);
        // An unfinished play takes the lowest grade points, but the letter already written stays
        // as earned.
        if (!w->finished) index = 3;
        grade_pts = kind5_grade_pts[index];
        put_i32(res, 72, h);
        if (h == 0) top = 5;
    }
    int H = 0;
    // 64-bit sums over the present players: N over all of them, Nh over the humans alone.
    int64_t N = 0, Nh = 0;
    for (int i = 0; i < kScorePlayers; ++i) {
        if (!scoreimpl::present(i)) continue;
        const int a = score_record(i)->aether;
        N += a;
        if (scoreimpl::human(i)) ++H, Nh += a;
    }
    const float human_ratio = e.rule_players > 0 ? float(H) / float(e.rule_players) : 0.0f;
    float share = N < 1 ? 0.0f : float(r->aether) / float(N);
    float share_h = Nh < 1 ? 0.0f : float(r->aether) / float(Nh);
    put_f32(res, 136, human_ratio);
    // The raw share is kept at 148 before an unfinished play zeroes the two shares that are
    // written at 140 and 144.
    put_f32(res, 148, share);
    if (!w->finished) share = share_h = 0;
    put_f32(res, 140, share), put_f32(res, 144, share_h);
    // A human share of 0.25 with half the seats held by humans gives (12.5 - 10) * 0.5 = 1.25, cut
    // to 1. A share of 0 gives -5, so an unfinished play always loses these points.
    const int headcount = std::clamp(int((share_h * 100.0f * human_ratio - 10.0f) * 0.5f), -5, 5);
    const int level = std::min<int>(r->stats[682], 49);
    const int level_pts = kind5_level_pts[level];
    int full = r->aether >= aether_params().kind5_limit ? 5 : 0;
    if (!w->finished) top = full = 0;
    put_i32(res, 0, grade_pts), put_i32(res, 124, headcount), put_i32(res, 128, top), put_i32(res, 132, full);
    put_i32(res, 32, level_pts);
    // Example: S grade (35), first place (5), headcount 1, below the aether limit and at level 8
    // (0) makes 41 before the overrides.
    const int32_t change = change_overrides(top + grade_pts + headcount + full + level_pts, first_dc, *w);
    rank_point_clamp(res, change, 682, int8_t(gen_param_get(nullptr)[92]), first_dc, *w);
    return true;
}

bool score_result_kind6_grade(ScoreRecord* r) {
    ScoreWork* w = score_work();
    const ScoreEnv& e = score_env();
    if (!r || !w || e.battle_kind != kBattleKindTeamAether) return false;
    uint8_t* res = r->result;
    const int own = own_of(r);
    const bool first_dc = first_dc_mark();
    const int s = score_get_points_sum(own);
    // Kind 6 accepts end reasons 1 and 4 as having a winner, unlike the event result, which
    // accepts 0 and 1.
    const int winner = (e.outcome_end_reason == 1 || e.outcome_end_reason == 4) ? e.outcome_winner : -1;
    const int team = get_player_team(own);
    int index = (winner >= 0 && winner == team) ? (e.outcome_crushing ? 0 : 1) : (e.outcome_crushing ? 3 : 2);
    if (!w->finished) index = 3;
    const int outcome = kind6_outcome_pts[index];
    // Nothing below 150 points; 150 gives 5 and 300 or more gives the full 10.
    int score_pts = s < 150 ? 0 : std::min(10, s / 30);
    if (!w->finished) score_pts = 0;
    const int level_pts = kind6_level_pts[std::min<int>(r->stats[692], 25)];
    int gauge = 0;
    if (e.rule_kind5_word > 0 && w->finished) {
        const int other = team == 0 ? 1 : 0;
        // Only a lead pays, rounded up: 250 points ahead with a rule word of 1000 is 2.5, so 3. A
        // team that is behind gets 0, not a loss.
        gauge = int(std::ceil(std::max(0.0f, float(team_points(team) - team_points(other)) * 10.0f /
                                                 float(e.rule_kind5_word))));
    }
    put_i32(res, 4, score_pts), put_i32(res, 8, outcome), put_i32(res, 32, level_pts), put_i32(res, 124, gauge);
    const int32_t change = change_overrides(outcome + gauge + level_pts + score_pts, first_dc, *w);
    rank_point_clamp(res, change, 692, int8_t(gen_param_get(nullptr)[93]), first_dc, *w);
    return true;
}

bool score_result_kind5(ScoreRecord* r) {
    ScoreWork* w = score_work();
    const ScoreEnv& e = score_env();
    if (!r || !w || e.battle_kind != kBattleKindSolo) return false;
    uint8_t* res = r->result;
    // Must come before the grade call, which writes into this same block.
    std::memset(res, 0, 300);
    score_result_kind5_grade(r);
    uint8_t rec[888];
    // Returning false here still leaves the rank point figures in place, so the caller can find a
    // valid grade without event points.
    if (!event_record(rec)) return false;
    const float p = w->played_s;
    const float f = w->finished ? w->final_s : e.scene_seconds;
    const int A = e.rule_time_s > 0 ? e.rule_time_s : 600;
    res[28] = w->from_start, res[29] = w->finished;
    const uint8_t letter = res[76];
    const int gi = letter == 'S' ? 0 : letter == 'A' ? 1 : letter == 'B' ? 2 : 3;
    const int G = get_i16(rec, 796 + 2 * gi);
    // The share counts up to one half and is cut to a whole percent first: 0.25 with a weight of
    // 80 gives 20.
    const int C = int(int(std::min(std::max(get_f32(res, 140), 0.0f), 0.5f) * 100.0f) * g_params.share_weight / 100);
    const int t = e.rule_time_s > 0 ? g_params.time_base * e.rule_time_s / 600 : g_params.time_base;
    int E = 0;
    if (r->aether >= aether_params().kind5_limit && w->finished && !bit(e.flow_flags, 8)) {
        // Guards the division. With a length of 600, an end at 500, a reference of 400 and a
        // weight of 20, the early points are 100 * 20 / 200 = 10.
        if (A - t > 0) {
            E = int((float(A) - f) * float(g_params.early_weight) / float(A - t));
        } else {
            log_print(11, "score: kind-5 early points skipped: reference length %d not below %d\n", t, A);
        }
    }
    // Place 0 is also what the cleared block holds, so the letter is tested too: without one the
    // player was not ranked and gets no first-place points.
    const int F = (w->finished && !bit(e.flow_flags, 8) && get_i32(res, 72) == 0 && res[76] != 0) ? 10 : 0;
    const int base = E + F + C + G;
    float part = 0;
    if (w->finished) part = std::fabs(f) < 0.00001f ? 0.0f : p / f;
    else part = p / float(A);
    part = std::max(part, g_params.participation_min);
    put_f32(res, 20, part);
    const float T = time_factor(f, float(t) * float(A) / 600.0f);
    const float Lf = 1.0f + float(std::clamp(w->avg_grade, 0, 10)) * g_params.grade_step;
    int present = 0;
    // Counts computer players as well, unlike the human ratio in the grade function.
    for (int i = 0; i < kScorePlayers; ++i) present += scoreimpl::present(i);
    const float Hf = e.rule_players > 0 ? float(present) / float(e.rule_players) : 0.0f;
    int Q = std::max(0, int(float(base) * part * Hf * Lf * T * float(A) / 600.0f));
    // Rounded up so that a small positive total does not vanish: 25 becomes 6.25 and then 7.
    if (!w->finished) Q = int(std::ceil(float(Q) * 0.25f));
    put_i32(res, 160, Q), put_f32(res, 60, p), put_u16(res, 152, w->event_code);
    RewardSet set;
    reward_draw_set(get_i16(rec, 832), Q, &set, rec[786], w->finished != 0);
    // The set has the 84 bytes from 164 up to the tail at 248.
    reward_set_write(set, res + 164);
    event_tail(res, rec, 248, 252, 268);
    return true;
}

bool score_result_kind6(ScoreRecord* r) {
    ScoreWork* w = score_work();
    const ScoreEnv& e = score_env();
    if (!r || !w || e.battle_kind != kBattleKindTeamAether) return false;
    uint8_t* res = r->result;
    std::memset(res, 0, 192);
    score_result_kind6_grade(r);
    uint8_t rec[888];
    if (!event_record(rec)) return false;
    const int own = own_of(r);
    const float p = w->played_s;
    const float f = w->finished ? w->final_s : e.scene_seconds;
    res[28] = w->from_start, res[29] = w->finished;
    const int s = score_get_points_sum(own);
    const int winner = (e.outcome_end_reason == 1 || e.outcome_end_reason == 4) ? e.outcome_winner : -1;
    const int team = get_player_team(own);
    const bool won = winner >= 0 && winner == team;
    // Picks one of four 16-bit values in the event record, in the same outcome order as the rank
    // point table.
    const int O = get_i16(rec, 788 + 2 * (won ? (e.outcome_crushing ? 0 : 1) : (e.outcome_crushing ? 3 : 2)));
    const int base = int(float(std::min(s, int(g_params.kind6_personal_cap))) * g_params.kind6_personal_rate) +
                     int(float(team_points(team)) * g_params.team_rate) + O;
    const int limit = e.rule_time_s;
    const int t = limit > 0 ? g_params.time_base * limit / 600 : g_params.time_base;
    const float T = time_factor(f, float(t));
    float part = 0;
    if (w->finished) part = std::fabs(f) < 0.00001f ? 0.0f : p / f;
    else if (limit > 0) part = p / float(limit);  // no limit: nothing to measure against
    // Even a very short stay counts with at least this share.
    part = std::max(part, g_params.participation_min);
    put_f32(res, 20, part);
    const float Lf = 1.0f + float(std::clamp(w->avg_grade, 0, 10)) * g_params.grade_step;
    // A finished win earns more the earlier it ends, anything else loses by it: at 400 of 600
    // seconds with a rate of 0.001 the speed factor is 1.2 or 0.8.
    const float d = (won && w->finished) ? 1.0f : -1.0f;
    const float x = w->finished ? f : p;
    // Without a time limit the speed term has no reference: left at 1.
    const float speed = limit > 0 ? 1.0f + (float(limit) - x) * g_params.speed_rate * d : 1.0f;
    int Q = std::max(0, int(speed * float(base) * part * Lf * T));
    // The two quarters multiply, so an unfinished play under the rule flag keeps one sixteenth,
    // again rounded up.
    float factor = w->finished ? 1.0f : 0.25f;
    if (bit(e.rule_flags, 3)) factor *= 0.25f;
    if (factor < 1.0f) Q = int(std::ceil(float(Q) * factor));
    put_i32(res, 136, Q), put_f32(res, 60, p), put_u16(res, 128, w->event_code);
    event_tail(res, rec, 140, 144, 160);
    return true;
}

bool score_result_event(ScoreRecord* r) {
    ScoreWork* w = score_work();
    if (!r || !w) return false;
    const ScoreEnv& e = score_env();
    uint8_t* res = r->result;
    std::memset(res, 0, 292);
    uint8_t rec[888];
    // Unlike the kind 5 and 6 results, a missing record leaves nothing but a cleared block.
    if (!event_record(rec)) return false;
    const int own = own_of(r);
    const float p = w->played_s;
    const float f = w->finished ? w->final_s : e.scene_seconds;
    const int winner = (e.outcome_end_reason == 0 || e.outcome_end_reason == 1) ? e.outcome_winner : -1;
    const int team = get_player_team(own);
    const int s = score_get_points_sum(own);
    const bool point_battle = e.battle_kind == kBattleKindFrontLine;
    res[28] = w->from_start, res[29] = w->finished;
    // Grade.
    int grade_pts = 0;
    const RankList& all = score_rank_table().lists[2];
    for (int i = 0; i < all.count; ++i)
        if (all.entries[i].player == own && all.entries[i].human_place >= 0) {
            // The grade is 0..3, so it indexes both the letter string and the four 16-bit grade
            // values.
            const int g = score_grade_of_player(own);
            res[76] = uint8_t("SABC"[g]);
            grade_pts = get_i16(rec, 796 + 2 * g);
        }
    // Leaving early overrides the ranking with a C worth 10 points, taken away again below when
    // flow flag 14 is set.
    if (!w->finished) res[76] = 'C', grade_pts = 10;
    // Personal and control points.
    int owned = 0, total = 0;
    // `total` is above 0 whenever this is true, which the division for the occupation points
    // relies on.
    const bool points_known = point_battle && scoreworld::point_counts(team, &owned, &total) && total > 0;
    const bool all_points = points_known && owned == total;
    int personal = int(float(std::min(s, int(g_params.personal_cap))) * g_params.personal_rate);
    if (all_points) personal = int(float(personal) * g_params.point_battle_factor);
    const bool won = winner >= 0 && winner == team;
    int outcome = get_i16(rec, 788 + 2 * (won ? (e.outcome_crushing ? 0 : 1) : (e.outcome_crushing ? 3 : 2)));
    put_i32(res, 132, won && !bit(e.rule_flags, 3) ? 1 : 0);
    // Holding 1 of 4 points with a weight of 40 gives 10.
    const int occupation = points_known ? int(float(owned) / float(total) * float(g_params.occupation_weight)) : 0;
    if (!w->finished) {
        outcome = 0;
        if (bit(e.flow_flags, 14)) grade_pts = 0;
    }
    const int base = grade_pts + outcome + personal;
    float part = 0;
    if (w->finished) part = std::fabs(f) < 0.00001f ? 0.0f : p / f;
    else if (e.rule_time_s > 0) part = p / float(e.rule_time_s);
    part = std::max(part, g_params.participation_min);
    const int t = e.rule_time_s > 0 ? g_params.time_base * e.rule_time_s / 600 : g_params.time_base;
    const float T = time_factor(f, float(t));
    auto gauge = [&](int tm) { return tm == 0 || tm == 1 ? e.team_gauge[tm] : 0.0f; };
    const float g = gauge(team), o = gauge(team == 0 ? 1 : 0), d = g - o;
    // The gauge difference can be negative. With gauges of 0.75 and 0.25 and a weight of 40 this
    // is 20; a point battle replaces it with the enemy's missing gauge, here 30, or with the own
    // gauge and its factor when every point is held.
    int gauge_pts = int(float(g_params.gauge_weight) * d);
    if (point_battle)
        gauge_pts = all_points ? int(float(g_params.gauge_weight) * g * g_params.all_points_factor)
                               : int((1.0f - o) * float(g_params.gauge_weight));
    if (!w->finished) gauge_pts = 0;
    // Class 5 and below is neutral, and each class above adds one step, up to 19 steps at class
    // 24.
    const float Lc = 1.0f + float(std::clamp(w->avg_class, 5, 24) - 5) * g_params.class_step;
    const float dir = (won && w->finished) ? 1.0f : -1.0f;
    const float x = w->finished ? f : p;
    const float speed = e.rule_time_s > 0 ? 1.0f + (float(e.rule_time_s) - x) * dir * g_params.speed_rate : 1.0f;
    int Q = int(speed * float(base + gauge_pts + occupation) * part * Lc * T);
    float factor = bit(e.rule_flags, 3) ? 0.25f : 1.0f;
    if (bit(e.flow_flags, 8)) factor *= 0.25f;
    if (factor < 1.0f) Q = int(std::ceil(float(Q) * factor));
    // A negative gauge part or speed factor can push the total below 0, so it is cut off before
    // the reward draw uses it.
    Q = std::max(Q, 0);
    put_i32(res, 0, grade_pts), put_i32(res, 4, personal), put_i32(res, 8, outcome), put_f32(res, 20, part);
    put_i32(res, 32, base), put_i32(res, 36, Q), put_f32(res, 60, p);
    put_u16(res, 124, w->event_code), put_i32(res, 128, winner), put_i32(res, 140, occupation);
    put_i32(res, 144, gauge_pts);
    RewardSet set;
    reward_draw_set(get_i16(rec, 832), Q, &set, rec[786], w->finished != 0);
    reward_set_write(set, res + 156);
    int gain = 0;
    if ((w->event_code >> 12) == 1 && winner >= 0) {
        const int b = e.outcome_crushing ? rec[835] : rec[834];
        // The gauge lead seen from the winning side, so players of both teams work from the same
        // value.
        const float ed = won ? d : -d;
        gain = int((float(rec[834]) * ed * g_params.counter_factor + float(b)) * T);
        // The gain is dropped for unfinished plays and for any of these flags, while the event
        // points above remain.
        if (!w->finished || bit(e.flow_flags, 8) || bit(e.flow_flags, 14) || bit(e.flow_flags, 16) ||
            bit(e.rule_flags, 3))
            gain = 0;
    }
    put_i32(res, 152, gain);
    event_tail(res, rec, 240, 244, 260);
    return true;
}
