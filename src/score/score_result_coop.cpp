// Reward points of every battle and the co-operative result.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/log.h"
#include "card/card_services.h"
#include "card/pdata.h"
#include "core/gamerule.h"
#include "core/genparam.h"
#include "player/player.h"
#include "score/score.h"
#include "score/score_bytes.h"
#include "enemy/ene_event.h"
#include "score/score_internal.h"
#include "score/score_results.h"
#include "score/score_tables.h"

using namespace scorebytes;

namespace {

// Turns a finished or abandoned battle into reward points, co-op experience and a co-op grade,
// writing them into the record's result bytes. score_result_reward_points handles each battle kind
// and may spend a bonus held in the player's stored stats. score_result_coop combines battle, kill
// and boss points, scales them by difficulty and participation, raises the level in the record's
// stats copy and then pushes a grade into its five-entry history. That second function adds to
// what it finds, so run it once per battle.
constexpr float coop_difficulty_factors[4] = {1.0f, 1.5f, 2.0f, 2.0f};
constexpr int32_t coop_difficulty_bonus[4] = {0, 0, 0, 2};
// Rows are the outcome (crushing win, win, loss, crushing loss), columns the difficulty 0..3.
constexpr int32_t coop_grade_base[4][4] = {{2, 4, 4, 5}, {1, 2, 2, 4}, {0, 1, 1, 3}, {-1, 0, 0, 2}};
constexpr int32_t coop_grade_cap[4] = {4, 9, 10, 10};
constexpr int32_t coop_grade_cap_low[4] = {6, 9, 10, 10};
constexpr int32_t coop_grade_fixed[4] = {3, 5, 5, 5};

bool bit(uint32_t w, int b) { return (w >> b) & 1u; }
int own_of(const ScoreRecord* r) { return r->player_id >= 0 ? r->player_id : scoreimpl::own_index(); }
// End reasons other than 0 and 1 have no winner here, so -1 comes back even if outcome_winner is
// set.
int winner_team() {
    const ScoreEnv& e = score_env();
    return (e.outcome_end_reason == 0 || e.outcome_end_reason == 1) ? e.outcome_winner : -1;
}

}  // namespace

// The experience needed to leave a level: 210 at level 0, 240 at level 1. Outside 0..998 it is 0,
// so a loop that spends experience must stop by level as well, or it would never end.
uint32_t coop_level_table(int level) { return level >= 0 && level < 999 ? uint32_t(30 * (level + 7)) : 0; }

// A co-op difficulty outside the four-entry tables: -1 (logged).
int coop_difficulty_checked() {
    const int d = score_env().rule_difficulty;
    if (d >= 0 && d <= 3) return d;
    log_print(3, "score: co-op difficulty %d outside 0..3 refused\n", d);
    return -1;
}

bool score_result_reward_points(ScoreRecord* r) {
    if (!r) return false;
    const ScoreEnv& e = score_env();
    const ScoreWork* w = score_work();
    const int own = own_of(r);
    const int s = score_get_points_sum(own);
    const bool coop = score_is_coop();
    const bool k56 = is_aether_battle_kind(e.battle_kind);
    const bool won = winner_team() >= 0 && winner_team() == get_player_team(own);
    // Single precision throughout, as the factors are tuned.
    float v;
    // Co-op pays 0.8 per point and reaches its ceiling at 500 points; other battles count at most
    // 150 points, and kinds 5 and 6 pay half the aether held.
    if (coop) v = std::min(float(s) * 0.8f, 400.0f);
    else if (k56) v = float(r->aether) * 0.5f;
    else v = float(std::min(s, 150));
    if (bit(e.rule_flags, 3)) v *= 0.25f;
    if (bit(e.flow_flags, 8)) v *= 0.5f;
    v *= score_reward_factor(won && !k56);
    float class_factor = 1.0f, coop_factor = 1.0f;
    if (!bit(e.flow_flags, 8) && w) {
        if (!coop && !k56) class_factor = float(w->avg_class + 10) * 0.1f;
        else if (k56) class_factor = float(w->avg_grade + 6) * 0.2f;
        v *= class_factor;
    }
    if (coop) {
        // An unknown difficulty leaves the factor at 1 here, whereas score_result_coop gives up on
        // it.
        const int d = coop_difficulty_checked();
        if (d >= 0) coop_factor = coop_difficulty_factors[d];
        v *= coop_factor;
    }
    v = std::max(v, 0.0f);
    uint8_t bonus = 0;
    // These plays earn nothing and skip the stored stats, so a waiting bonus is kept for a later
    // battle.
    if (bit(e.flow_flags, 7) || e.play_type == 3 || e.play_type == 4 || e.play_type == 5) {
        v = 0;
    } else {
        PlayerStats st;
        pdata_get_stats(st);
        // Added after all the factors, so the 200 is never scaled. The flag is cleared only when
        // the word at 982 is not 0; otherwise it pays again next time.
        if (st.b[0] & 8) v += 200, bonus = 1;
        if (get_u16(st.b, 982) != 0) st.b[0] &= uint8_t(~8u);
        score_store_stats(st);
    }
    put_i32(r->result, 300, int32_t(std::min(v, 9999.0f)));
    r->result[304] = bonus;
    r->result[305] = class_factor > 1.0f;
    r->result[306] = coop_factor > 1.0f;
    return true;
}

bool score_result_coop(ScoreRecord* r) {
    ScoreWork* w = score_work();
    if (!r || !w) return false;
    const ScoreEnv& e = score_env();
    uint8_t* res = r->result;
    std::memset(res, 0, 192);
    const int d = coop_difficulty_checked();
    if (d < 0) return false;
    const int own = own_of(r);
    const int t = get_player_team(own);
    const int en = t == 0 ? 1 : 0;
    const float p = w->played_s, f = w->final_s;
    const int s = score_get_points_sum(own);
    const bool practice = bit(e.flow_flags, 6) || e.play_type == 3 || e.play_type == 4 || e.play_type == 5;
    const uint8_t* row = gen_param_rule(e.rule_byte60);
    // At least 1, because boss_pts divides by it.
    const int P = std::max(1, scoreworld::owned_point_count());
    res[28] = w->from_start, res[29] = w->finished;
    float part = 0;
    // Share of the battle played: 300 of 600 seconds gives 0.5. A length near zero gives 0 instead
    // of a division by zero.
    if (w->finished) part = std::fabs(f) < 0.00001f ? 0.0f : p / f;
    else if (e.rule_time_s > 0) part = p / float(e.rule_time_s);
    put_f32(res, 20, part);
    auto gauge = [&](int team) { return team == 0 || team == 1 ? e.team_gauge[team] : 0.0f; };
    EneBossGauge ga, gb;
    scoreworld::boss_gauge(0, &ga), scoreworld::boss_gauge(1, &gb);
    int64_t battle = int64_t(double(s) * row[18] * 0.1);
    if (w->finished) {
        const int wt = winner_team();
        battle += (t == wt) ? (e.outcome_crushing ? row[19] : row[20]) : (e.outcome_crushing ? row[22] : row[21]);
        if (gb.id >= 0 && gb.limit > 0) battle += int64_t(e.coop_remain_s / float(gb.limit) * row[23]);
        battle += int64_t(row[24] * gauge(t));
        battle += int64_t((1.0f - gauge(en)) * row[25]);
    }
    put_i32(res, 8, int32_t(battle));
    const CoopTally& ct = score_coop_tally();
    const int kill_pts = std::min(300, ct.coop_drones / 10 + ct.coop_specials + ct.coop_others + 10 * ct.coop_aces);
    put_i32(res, 128, kill_pts);
    auto boss_pts = [&](const EneBossGauge& g, int byte) -> int {
        if (g.id < 0 || g.limit <= 0) return 0;
        // The gauge part gives at most half, the count part the rest. With 1 of 2 points, a gauge
        // of 75 out of 100 and a byte of 40 it is (0.25 + 0.25) * 40 = 20.
        const float x = std::clamp(1.0f - g.running / float(g.limit), 0.0f, 0.5f);
        return int((float(g.count) / float(P) * 0.5f + x) * float(byte));
    };
    const int ba = boss_pts(ga, row[26]), bb = boss_pts(gb, row[27]);
    put_i32(res, 132, ba), put_i32(res, 136, bb);
    double k = row[14 + d] * 0.1 * part;
    if (bit(e.flow_flags, 8)) k *= 0.25;
    if (bit(e.rule_flags, 3)) k *= 0.25;
    int32_t ova = r->order_value_a, ovb = r->order_value_b, dbonus = coop_difficulty_bonus[d];
    int32_t vbonus = (bit(e.rule_flags, 22) && t == winner_team()) ? 3 : 0;
    if (practice || bit(e.rule_flags, 3)) dbonus = vbonus = 0;
    if (!w->finished) ova = ovb = dbonus = vbonus = 0;
    put_i32(res, 176, ova), put_i32(res, 180, ovb), put_i32(res, 184, dbonus), put_i32(res, 188, vbonus);
    const double u = 1.0;  // timed boost tickets are not carried by the player data yet
    const int32_t coop_pts = int32_t(((double(battle) + kill_pts + ba + bb) * k + r->order_value_a) * u);
    put_i32(res, 140, coop_pts);
    const uint16_t event_id = (e.play_type == 7 && (e.event_code >> 12) == 2) ? e.event_code : 0;
    put_u16(res, 124, event_id);
    put_f32(res, 60, p);
    // Level.
    uint8_t* st = r->stats;
    // Capped at 998 so the level table still has an entry; practice plays can climb only half as
    // far.
    int cap = std::max(int(get_u16(row, 12)) - 1, 0);
    if (practice) cap /= 2;
    cap = std::min(cap, 998);
    int64_t exp = get_i32(st, 648);
    int L = get_u16(st, 652);
    put_i32(res, 148, int32_t(exp)), put_i32(res, 156, L), put_i32(res, 160, -1);
    // A level already above the cap gains nothing. Below it, 500 experience at level 0 pays 210
    // and then 240, ending at level 2 with 50 left.
    if (L <= cap) {
        if (coop_pts > 0) exp += coop_pts;
        while (L <= 998 && exp >= coop_level_table(L)) exp -= coop_level_table(L), ++L;
        // Passing the cap sets the level back to it with a full experience bar, so later gains do
        // not pile up.
        if (L > cap) L = cap, exp = coop_level_table(cap);
        if (L < cap - 1) put_i32(res, 160, int32_t(coop_level_table(L + 1) - exp));
    }
    put_i32(st, 648, int32_t(std::min<int64_t>(exp, INT32_MAX)));
    put_u16(st, 652, uint16_t(L));
    pdata_add_exp(event_id, 1, coop_pts);
    put_i32(res, 144, int32_t(std::min<int64_t>(exp, INT32_MAX))), put_i32(res, 152, L);
    // Grade.
    int sum = 0;
    // The old sum goes to both offsets; 168 is replaced at the end, so each early return below
    // reports an unchanged grade sum.
    for (int i = 0; i < 5; ++i) sum += int8_t(st[655 + i]);
    put_i32(res, 168, sum), put_i32(res, 172, sum);
    const int band = sum < 15 ? 0 : sum <= 21 ? 1 : 2;
    // True only at difficulty 0 with a grade sum of 22 or more; it raises the cap from 4 to 6 and
    // the score part by half.
    const bool low = d <= band - 2;
    if (practice) return true;
    const int wt = winner_team();
    auto outcome_index = [&]() { return t == wt ? (e.outcome_crushing ? 0 : 1) : (e.outcome_crushing ? 3 : 2); };
    int index;
    if (bit(e.rule_flags, 3)) {
        if (!(d < 2 && w->finished && e.outcome_end_reason != 2)) return true;
        index = outcome_index();
    } else if (!w->finished) {
        index = 2;
    } else {
        if (p < 240.0f) return true;
        index = outcome_index();
    }
    // Scales the score to the full rule time: 160 points in 300 of 600 seconds count as 320, which
    // gives q = 3.
    const double rr = (e.rule_time_s > 0 && p > 0) ? double(e.rule_time_s) / p : 1.0;
    int q = int(s * 0.01 * rr);
    if (low) q = int(q * 1.5);
    q = std::clamp(q, 0, 5);
    int grade = std::min(coop_grade_base[index][d] + q, low ? coop_grade_cap_low[d] : coop_grade_cap[d]);
    if (bit(e.rule_flags, 3)) grade = coop_grade_fixed[d];
    put_i32(res, 164, grade);
    // Runs from the oldest slot down, so each grade is moved before it is overwritten; the oldest
    // one drops out.
    for (int i = 4; i > 0; --i) st[655 + i] = st[655 + i - 1];
    st[655] = uint8_t(int8_t(grade));
    sum = 0;
    for (int i = 0; i < 5; ++i) sum += int8_t(st[655 + i]);
    put_i32(res, 168, sum);
    return true;
}
