// The end-of-battle tally of the own player and the battle report the play-end upload
// sends. It settles a battle once: a second call for the same battle answers the stored
// result and changes nothing.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/log.h"
#include "base/log_levels.h"
#include "card/card_services.h"
#include "card/pdata.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "core/genparam.h"
#include "player/player.h"
#include "score/score.h"
#include "score/score_bytes.h"
#include "score/score_internal.h"
#include "score/score_results.h"
#include "score/score_reward.h"
#include "score/score_tables.h"
#include "score/event_sched.h"
#include "score/score_tally.h"
#include "score/score_chips.h"

using namespace scorebytes;

namespace {

// One settled battle. battle_id is the key: done alone does not block a tally, since
// score_end_tally and score_battle_rank_move also compare the id with the current environment.
struct TallyState {
    bool done = false;
    uint32_t battle_id = 0;
    bool result = false;
    int store_failures = 0;
    bool has_move = false;  // the result block is a class or an Aether level result
    BattleRankMove move;
};
TallyState g_tally;
// Lives apart from g_tally, so score_tally_reset leaves a built report in place; only
// score_clear_battle_report or the next tally wipes it.
uint8_t g_report[kBattleReportBytes];

bool bit(uint32_t w, int b) { return (w >> b) & 1u; }

// The sum is formed in 64 bits, so neither a negative amount nor a large total wraps. 5 plus -8
// gives -3: 0 is stored and stopped_at_zero is set. A sum of exactly 0 does not set it.
void sat_add_u32_signed(uint8_t* p, int o, int64_t amount, bool* stopped_at_zero = nullptr) {
    int64_t v = int64_t(get_u32(p, o)) + amount;
    if (stopped_at_zero) *stopped_at_zero = v < 0;
    put_u32(p, o, uint32_t(std::clamp<int64_t>(v, 0, 4294967295LL)));
}
void sat_add_i32(uint8_t* p, int o, int64_t amount) {
    put_i32(p, o, int32_t(std::clamp<int64_t>(int64_t(get_i32(p, o)) + amount, INT32_MIN, INT32_MAX)));
}
// Holds at 255 instead of wrapping to 0, and does nothing while recording is off.
void inc_u8(uint8_t* p, int o) {
    if (score_recording_allowed() && p[o] < 255) ++p[o];
}
void inc_u32(uint8_t* p, int o) {
    if (score_recording_allowed()) sat_add_u32_signed(p, o, 1);
}
void inc_i32(int32_t& v) {
    if (score_recording_allowed() && v < INT32_MAX) ++v;
}
// Both ends are included and the offsets are the same on both sides: from 610 to 621 copies 12
// bytes. It overwrites the destination, so changes made directly to the stored block in such a
// range would be lost.
void carry(uint8_t* dst, const uint8_t* copy, int from, int to_inclusive) {
    std::memcpy(dst + from, copy + from, size_t(to_inclusive - from + 1));
}

// Places count from 0, so callers add 1 for display values. -1 means the player is not in list 2.
int human_place_of(int own) {
    const RankList& l = score_rank_table().lists[2];
    for (int i = 0; i < l.count; ++i)
        if (l.entries[i].player == own) return l.entries[i].human_place;
    return -1;
}

// Criteria 1..4 in which the player tops its team (bits 0..3).
uint8_t kind_awards_of(const ScoreRecord& r, int own) {
    uint8_t bits = 0;
    const int32_t values[4] = {r.battle_score, r.capture_score, r.contrib_score, r.core_pts};
    for (int k = 1; k <= 4; ++k) {
        // The first three criteria need at least 1 point, while the fourth only needs to be
        // nonzero, so a negative core_pts still competes.
        if (k < 4 ? values[k - 1] < 1 : values[3] == 0) continue;
        RankTable t;
        if (score_rank_build(t, k) < 1) continue;
        const int team = get_player_team(own);
        if (team < 0 || team > 1) continue;
        const RankList& l = t.lists[team];
        // Heading the list is not enough; the entry must also hold place 0. Bit k - 1 stands for
        // criterion k, so criterion 3 sets value 4.
        if (l.count > 0 && l.entries[0].player == own && l.entries[0].place == 0) bits |= uint8_t(1u << (k - 1));
    }
    return bits;
}

// Nine 32-bit values take 36 bytes, which is why the report's two times sit at 4 and 40.
void write_tm(uint8_t* p, int o, const int32_t tm9[9]) {
    for (int i = 0; i < 9; ++i) put_i32(p, o + 4 * i, tm9[i]);
}

int16_t coeff(int i) { return get_i16(gen_param_get(nullptr), 1664 + 2 * i); }

// The rank move a class or Aether level result holds: rise and fall at 44 and 45, the rank
// after a fall and after a rise at 48 and 52; `rank` is the one the result started from.
BattleRankMove rank_move_of(const uint8_t* res, int rank, int mission) {
    BattleRankMove m;
    m.rise = res[44] != 0;
    m.fall = res[45] != 0;
    m.rank = rank;
    m.after_fall = get_i32(res, 48);
    m.after_rise = get_i32(res, 52);
    m.rank_mission = mission;
    log_print(LOG_SEV_NOTICE, "score: rank %d %s (%d after a rise, %d after a fall)\n", rank,
              m.rise ? "rises" : m.fall ? "falls" : "stays", m.after_rise, m.after_fall);
    return m;
}

}  // namespace

void score_tally_reset() { g_tally = TallyState(); }
bool score_tally_done() { return g_tally.done; }
int score_tally_store_failures() { return g_tally.store_failures; }
const uint8_t* score_battle_report() { return g_report; }
// Copies without consuming: the report stays until it is cleared. A null out just asks whether
// there is one, and byte 0 is the marker that score_end_tally sets to 1.
bool score_take_battle_report(uint8_t out[kBattleReportBytes]) {
    if (!g_report[0]) return false;
    if (out) std::memcpy(out, g_report, kBattleReportBytes);
    return true;
}
void score_clear_battle_report() { std::memset(g_report, 0, sizeof g_report); }

// Answers only for the current battle, and only when the tally stored a move. Co-op battles and
// events other than kinds 5 and 6 leave has_move false.
bool score_battle_rank_move(BattleRankMove* out) {
    if (!g_tally.done || !g_tally.has_move || g_tally.battle_id != score_env().battle_id) return false;
    if (out) *out = g_tally.move;
    return true;
}

// Works on two stats blocks: the record's copy (r.stats), where the lifetime counters are raised,
// and the player's stored block, fetched anew in step 13, into which chosen ranges of the copy are
// carried. The steps depend on their order, as later ones read the result block, the mission state
// and the stored stats left by earlier ones.
bool score_end_tally() {
    ScoreWork* w = score_work();
    const ScoreEnv& e = score_env();
    const int own = scoreimpl::own_index();
    // Nothing is marked as done here, so a later call can still settle the battle.
    if (!w || own < 0 || own >= kScorePlayers) return false;
    if (g_tally.done && g_tally.battle_id == e.battle_id) {
        log_print(11, "score: the battle is already tallied\n");
        return g_tally.result;
    }
    ScoreRecord& r = *score_record(own);
    const uint32_t ff = e.flow_flags, rf = e.rule_flags;
    const int pt = e.play_type;
    // Classification.
    bool no_record = bit(ff, 14) || bit(ff, 8) || r.penalty_stop;
    // Rule bit 3 overrides the flow flags but not a penalty stop.
    if (bit(rf, 3) && !r.penalty_stop) no_record = false;
    const bool event = w->event_code != 0;
    const bool pt5 = pt == 5;
    const bool coop = score_is_coop();
    const bool k5 = e.battle_kind == kBattleKindSolo, k6 = e.battle_kind == kBattleKindTeamAether;
    const bool recordable = !bit(rf, 3) && !bit(ff, 7) && !bit(ff, 6) && pt != 3 && pt != 4;
    // The narrowest class: a recordable battle that is no event, co-op, play type 5 or aether
    // kind. Streaks, grade bands and the trend depend on it.
    const bool ranked = recordable && !event && !pt5 && !coop && !k5 && !k6;
    const bool uploadable = recordable && !bit(ff, 31) && !(e.pdata_status & 0x8000);
    const bool finished = w->finished != 0;
    const bool valid = finished && !bit(ff, 14) && !bit(ff, 16) && e.pending_stage_current;
    const int team = get_player_team(own);
    int store_failures = 0;

    // 1, 2: win.
    std::memset(r.result, 0, sizeof r.result);
    r.won_flag = 0, r.streak_next = 0;
    // The test for 0 or more keeps a battle without a winner from matching a player whose team is
    // negative.
    const bool won = valid && e.outcome_winner >= 0 && team == e.outcome_winner;
    if (won) {
        r.won_flag = 1;
        if (!bit(ff, 8) && ranked) r.streak_next = get_i32(r.stats, 632) + 1;
    }
    // 3: grade bands.
    if (finished && !no_record && e.pending_stage_current && ranked && !bit(ff, 31)) {
        const int band = class_grade_band(r.stats[609]);
        if (band < 5) {
            const int threshold = get_u16(gen_param_get(nullptr), 6);
            // The mask records which bands had reached the threshold before this battle. With a
            // threshold of 10 and a count of 9, the bit stays clear although the count becomes 10
            // below.
            uint32_t mask = 0;
            for (int i = 0; i < 5; ++i) {
                int c = get_u16(r.stats, 660 + 2 * i);
                if (c >= threshold) mask |= 1u << i;
                // A player in band 3 advances the counters of bands 0 to 3; higher bands are left
                // alone.
                if (i <= band) {
                    if (score_recording_allowed() && c < 65535) ++c;
                    // Counts stop at the threshold, and one above it is brought down to it.
                    if (c > threshold) c = threshold;
                    put_u16(r.stats, 660 + 2 * i, uint16_t(c));
                }
            }
            score_grade_band_rewards(&r, band, mask);
        }
    }
    // The chip development points the results' chip panel adds to the chip under development.
    r.chip_points = recordable && finished ? score_chip_points(w->played_s) : 0;
    // 4: kind-5 completion.
    const bool k5_complete = finished && e.pending_stage_current && k5 && r.aether >= aether_params().kind5_limit;
    // 5: favourite sortie types.
    int top_type = -1, second_type = -1;
    bool prefs = false;
    if (recordable && (ranked || (event && e.battle_kind == 0))) {
        float sum = 0;
        for (const TypeRow& t : r.type_rows) sum += t.type_score;
        // The type scores must add up to at least 30% of the rule time: with a rule time of 300
        // the sum must reach 90. Without a positive rule time the test is skipped.
        if (!(e.rule_time_s > 0 && sum < 0.3f * float(e.rule_time_s))) {
            prefs = true;
            // Bubble sort of row indexes, highest score first; three passes suffice for four rows.
            // The strict comparison keeps equal scores in index order, so the lower type wins a
            // tie.
            int order[4] = {0, 1, 2, 3};
            for (int pass = 0; pass < 3; ++pass)
                for (int i = 0; i < 3; ++i)
                    if (r.type_rows[order[i + 1]].type_score > r.type_rows[order[i]].type_score)
                        std::swap(order[i], order[i + 1]);
            // A type with no score is not a favourite, so top_type or second_type can stay -1 even
            // when prefs is set.
            if (r.type_rows[order[0]].type_score > 0) top_type = order[0];
            if (r.type_rows[order[1]].type_score > 0) second_type = order[1];
        }
    }
    // 6.
    score_sample_teams(*w);
    // The closing sample has to be taken before step 17, where score_timeline_write copies the
    // timeline into the report.
    score_timeline_sample(*w, true);
    score_mark_team_places();
    // 7: trend.
    const int trend = (ranked && !bit(ff, 8)) ? (won ? 1 : -1) : 0;
    // 8: results.
    r.kind_awards = won ? kind_awards_of(r, own) : 0;
    // Cleared first because a co-op battle or a plain event sets no move, and one from an earlier
    // battle must not remain.
    g_tally.has_move = false;
    if (event) {
        if (k5) score_result_kind5(&r);
        else if (k6) score_result_kind6(&r);
        else score_result_event(&r);
        if (k5 || k6) {
            PlayerStats st;
            pdata_get_stats(st);
            // For kinds 5 and 6 the starting rank is the aether level in the player's stats, not
            // the class, and there is no rank mission, hence 0.
            g_tally.move = rank_move_of(r.result, st.b[k5 ? 682 : 692], 0);
            g_tally.has_move = true;
        }
    } else if (coop) {
        score_result_coop(&r);
    } else {
        score_result_normal(&r);
        // Has to follow score_result_normal, whose result fields it sums into its own base points.
        score_event_result_points(&r);
        const int cls = std::clamp(get_player_class(own), 0, kClassCount - 1);
        g_tally.move = rank_move_of(r.result, cls, class_row(cls).mission_row);
        g_tally.has_move = true;
    }
    score_result_reward_points(&r);
    // 9: mission conditions and the pre-drawn rewards.
    const int hp = human_place_of(own);
    if (finished) {
        // Condition kind 23 gets the place counted from 1, or 0 when the player has no place.
        mission_progress(&r, 23, hp >= 0 ? hp + 1 : 0);
        mission_progress(&r, 24, won ? 1 : 0);
        mission_progress(&r, 25, r.destroyed);
        RewardSet pre;
        reward_set_read(r.reward_predraw, pre);
        // A win lifts the forfeit from the pre-drawn rewards and a finished battle without a win
        // leaves them as they were. An unfinished battle, in the branch below, forfeits them all.
        if (won)
            for (RewardEntry& en : pre.entries) en.forfeit = 0;
        reward_set_write(pre, r.reward_predraw);
    } else {
        RewardSet pre;
        reward_set_read(r.reward_predraw, pre);
        for (RewardEntry& en : pre.entries) en.forfeit = 1;
        reward_set_write(pre, r.reward_predraw);
    }
    // 10: rank mission clock.
    if ((no_record || bit(ff, 16)) && r.mission_id && !r.mission_untimed && r.mission_done == 0) {
        // A battle that does not count costs 60 off the mission clock. With 45 left the clock
        // stops at 0 and the mission ends as failed (-1), which the next block handles at once.
        r.mission_time = std::max(0.0f, r.mission_time - 60.0f);
        if (r.mission_time <= 0) r.mission_done = -1;
    }
    if (r.mission_done != 0) {
        if (r.mission_done == -1) {
            const int64_t mx = class_row(r.stats[609]).max_points;
            r.mission_bonus_flag = 1;
            // The bonus is a share of the class's max_points by mission points: 9 or more give 8
            // tenths, 8 give 7, 7 give 6, fewer give 5 and clear the flag. With max_points 1000
            // and 8 mission points the bonus is 700. The 64-bit mx keeps the product from
            // overflowing.
            const int tenths = r.mission_points >= 9 ? 8 : r.mission_points == 8 ? 7 : r.mission_points == 7 ? 6 : 5;
            if (tenths == 5) r.mission_bonus_flag = 0;
            r.mission_bonus = int32_t(mx * tenths / 10);
        }
        // An ended mission clears byte 608 in both blocks. No carry in step 13 covers that byte,
        // so the stored block is changed here directly.
        r.stats[608] = 0;
        PlayerStats st;
        pdata_get_stats(st);
        st.b[608] = 0;
        if (!score_store_stats(st)) ++store_failures;
    }
    // 11: reward items.
    for (auto& it : r.reward_items) it[0] = -1, it[1] = 0;
    bool item_winner;
    // Kind 5 goes by the grade letter in its result, the other kinds by the decided winner.
    if (k5) item_winner = r.result[76] == 'A' || r.result[76] == 'S';
    else item_winner = e.hud_decided && e.winner_team >= 0 && e.winner_team == team;
    if (bit(ff, 24) && item_winner && valid && !(bit(rf, 3) && e.outcome_end_reason == 2) && pt != 3 && pt != 4 &&
        pt != 5) {
        const uint8_t* gp = gen_param_get(nullptr);
        for (int s = 0; s < 2; ++s) {
            const int kind = int8_t(gp[104 + 2 * s]), count = int8_t(gp[105 + 2 * s]);
            // A slot is filled only while its stats byte at 708 or 709 is below 1. The kind is
            // lowered to the parameter at 109: kind 33 with a limit of 31 gives 31.
            if (r.stats[708 + s] < 1 && kind >= 29 && kind <= 34 && count > 0)
                r.reward_items[s][0] = int16_t(std::min(kind, int(int8_t(gp[109])))), r.reward_items[s][1] = int16_t(count);
        }
    }
    // 12: lifetime counters in the record's copy.
    uint8_t* cp = r.stats;
    // Wins and losses below follow the decided HUD winner and do not ask for a finished battle,
    // unlike `won`, which follows the outcome. An undecided battle counts as neither.
    const bool hud_winner = e.hud_decided && e.winner_team >= 0;
    if (recordable) {
        if (finished && hp == 0) {
            inc_i32(r.first_place_count), inc_u8(cp, 633);
            if (k5) {
                inc_u8(cp, 678);
                if (cp[682] >= 6) inc_u8(cp, 679);
            }
        }
        if (hud_winner && e.winner_team != team) {
            inc_i32(r.loss_count), inc_u32(cp, 476);
            if (e.outcome_crushing) inc_i32(r.crush_loss_count), inc_u8(cp, 631);
        }
        if (hud_winner && e.winner_team == team) {
            inc_i32(r.win_count), inc_u32(cp, 472);
            if (coop) {
                inc_u8(cp, 645);
                if (e.rule_difficulty >= 3) inc_u8(cp, 694);
                if (bit(rf, 22)) inc_u8(cp, 700);
            }
            if (e.outcome_crushing) {
                inc_i32(r.crush_win_count), inc_u8(cp, 630);
                if (coop) {
                    inc_u8(cp, 646);
                    if (e.rule_difficulty >= 3) inc_u8(cp, 695);
                    if (bit(rf, 22)) inc_u8(cp, 701);
                }
            }
        }
        // streak_next is nonzero only after a ranked win with flow bit 8 clear, so other wins
        // neither extend nor break the streak.
        if (won && r.streak_next != 0) inc_u8(cp, 632);
        if (won)
            for (int k = 0; k < 4; ++k)
                if (r.kind_awards & (1u << k)) inc_u8(cp, k < 3 ? 634 + k : 640);
        // Breaks the streak in the copy. Step 13 carries byte 632 only for battles that are no
        // event, play type 5 or co-op, so in those the stored streak survives.
        if (!won && score_recording_allowed()) cp[632] = 0;
        if (k5_complete) {
            inc_u8(cp, 680);
            if (cp[682] >= 6) inc_u8(cp, 681);
        }
        for (int k = 0; k < 6; ++k)
            if (r.team_place_bits & (1u << k)) inc_u8(cp, 702 + k);
        if (ranked || coop || k5 || k6) scoreimpl::achievement(&r);
    }
    // 13: the stats block.
    PlayerStats st;
    // Fetched again so that the changes stored by the earlier steps are the starting point.
    pdata_get_stats(st);
    uint8_t* sb = st.b;
    const int32_t P = int32_t(r.points_real);
    sat_add_u32_signed(sb, 96, P), sat_add_u32_signed(sb, 100, P);
    bool stopped = false;
    sat_add_u32_signed(sb, 976, P, &stopped);
    const uint32_t score_cap = get_u32(gen_param_get(nullptr), 8);
    // A cap of 0 means no cap. The cap is also passed over when the sum stopped at zero.
    if (!stopped && score_cap > 0 && get_u32(sb, 976) > score_cap) put_u32(sb, 976, score_cap);
    const int32_t change = get_i32(r.result, 40);
    if (k5 || k6) {
        const int o = k5 ? 683 : 693;
        // The points are a signed byte. Clamping the change first keeps the sum small, and the
        // result saturates: 120 plus 20 is stored as 127.
        const int v = int8_t(sb[o]) + std::clamp(change, -255, 255);
        sb[o] = uint8_t(int8_t(std::clamp(v, -128, 127)));
        log_print(LOG_SEV_NOTICE, "score: kind-%d rank-point change %d, level %d, points now %d\n", k5 ? 5 : 6, int(change),
                  int(sb[o - 1]), int(int8_t(sb[o])));
    } else if (!event && !coop) {
        sat_add_i32(sb, 8, change);
    }
    const ClassRow& row = class_row(sb[609]);
    // Runs for every kind of battle, so the rank points fit the range of the class in byte 609
    // even when this battle did not change them.
    put_i32(sb, 8, std::clamp(get_i32(sb, 8), row.min_points, row.max_points));
    if (!k5 && !k6 && !event && !coop)
        log_print(LOG_SEV_NOTICE, "score: rank-point change %d, rank points now %d\n", int(change), int(get_i32(sb, 8)));
    if (!(row.flags & 4)) sb[710] = 0;
    // A signed running trend from -5 to 8: a loss at -5 leaves it at -5, and battles that are not
    // ranked add 0.
    sb[722] = uint8_t(int8_t(std::clamp(int(int8_t(sb[722])) + trend, -5, 8)));
    if (recordable) {
        // Updates one 36-byte mode block: points at +4, battles at +8, wins at +12, losses at +16.
        // The carry comes after the additions, as it is what brings them into the stored block.
        auto mode_row = [&](int base) {
            if (score_recording_allowed()) {
                sat_add_u32_signed(cp, base + 4, P), sat_add_u32_signed(cp, base + 8, 1);
                sat_add_u32_signed(cp, base + 12, r.win_count), sat_add_u32_signed(cp, base + 16, r.loss_count);
            }
            carry(sb, cp, base, base + 35);
        };
        if (event) mode_row(532);
        if (pt5) mode_row(496);
        if (coop && !pt5) {
            mode_row(568);
            carry(sb, cp, 641, 646), carry(sb, cp, 694, 695), carry(sb, cp, 700, 701);
        }
        if (!event && !pt5 && !coop) {
            if (score_recording_allowed()) {
                sat_add_u32_signed(cp, 104, P), sat_add_u32_signed(cp, 468, 1);
                if (r.total >= 1) {
                    // Only a positive total is added, so this value cannot fall through a bad
                    // battle. A cap of 0 or less is ignored.
                    sat_add_i32(cp, 972, r.total);
                    const int32_t best_cap = get_i32(gen_param_get(nullptr), 12);
                    if (best_cap > 0 && get_i32(cp, 972) > best_cap) put_i32(cp, 972, best_cap);
                }
            }
            for (int o : {4, 104, 468, 472, 476, 480, 484, 488, 492}) carry(sb, cp, o, o + 3);
            // The gaps are kept: bytes 622 and 637 to 639 are not copied, so the stored block
            // holds its own values there.
            carry(sb, cp, 610, 621), carry(sb, cp, 623, 636), carry(sb, cp, 640, 640), carry(sb, cp, 702, 707);
            carry(sb, cp, 660, 669), carry(sb, cp, 972, 975);
        }
        if (k5 && !pt5) {
            inc_u32(cp, 684);
            // Skips 682 and 683, the level and its points. The new points were written straight
            // into the stored block above, and a copy across the gap would undo them.
            carry(sb, cp, 676, 681), carry(sb, cp, 684, 691);
        }
    }
    if (coop) carry(sb, cp, 648, 651), carry(sb, cp, 652, 653), carry(sb, cp, 655, 659);
    for (int i = 0; i < 4; ++i) {
        const int o = 860 + 28 * i;
        const TypeRow& t = r.type_rows[i];
        sat_add_u32_signed(sb, o, int64_t(t.type_score));
        sat_add_u32_signed(sb, o + 4, t.sorties);
        if (recordable) {
            if (ranked) sat_add_i32(sb, o + 8, t.points);
            if (pt5) sat_add_i32(sb, o + 12, t.points);
            if (event) sat_add_i32(sb, o + 16, t.points);
            if (coop && !pt5) sat_add_i32(sb, o + 20, t.points);
            // The preference bytes fade by 15% and the favourites gain: 100 becomes 115 for the
            // top type, 100 for the second and 85 for the others. Without a top type nothing
            // fades.
            if (prefs && top_type >= 0) {
                sb[o + 24] = uint8_t(int(float(sb[o + 24]) * 0.85f));
                if (i == top_type) sb[o + 24] = uint8_t(std::min(255, sb[o + 24] + 30));
                if (i == second_type) sb[o + 24] = uint8_t(std::min(255, sb[o + 24] + 15));
            }
        }
    }
    for (int i = 0; i < kAchievementCount; ++i) {
        if (r.medal_counts[i] < 1) continue;
        const int o = 108 + 2 * i;
        // Medal counts stop at 9999: 9990 plus 20 gives 9999. The 64-bit sum is limited before it
        // is cut to 16 bits.
        put_u16(sb, o, uint16_t(std::min<int64_t>(int64_t(get_u16(sb, o)) + r.medal_counts[i], 9999)));
        if (get_u16(sb, o) > 9999) put_u16(sb, o, 9999);
    }
    if (r.mission_id) {
        // Rounds to whole seconds, as the stored field is an integer, and writes the rounded time
        // back so that record and stats agree.
        const int secs = int(r.mission_time + 0.5f);
        r.mission_time = float(secs);
        put_u16(sb, 604, uint16_t(std::clamp(secs, 0, 65535)));
        put_u16(sb, 606, uint16_t(std::clamp(r.mission_points, 0, 65535)));
    }
    if (!score_store_stats(st)) ++store_failures;
    // 14: item points.
    // The customise items take no points of their own yet: nothing to credit or store.
    // 15: event records.
    if (w->event_code != 0) score_event_record_update();
    // The code at 344 is nonzero only if score_event_result_points accepted the battle in step 8.
    if ((pt == 1 || pt == 2) && get_u16(r.result, 344) != 0) score_sub5_record_update();
    // 16: reward value (stats as stored).
    {
        int64_t C[12];
        bool all_zero = true;
        for (int i = 0; i < 12; ++i) all_zero &= (C[i] = coeff(i)) == 0;
        // With no coefficients set, 2 to 7 become 100 and the class weight C[0] stays 0. A normal
        // battle then yields its own total: 100 * 100 * 10000 * 500 / 100000000 = 500.
        if (all_zero)
            for (int i = 2; i <= 7; ++i) C[i] = 100;
        PlayerStats now;
        pdata_get_stats(now);
        int64_t value;
        if (k5) value = (int64_t(now.b[682]) * C[1] + 1) * C[7] * r.aether / 1000000;
        else if (k6) value = (won ? C[2] : C[3]) * C[8] * (int64_t(now.b[692]) * C[1] + 1) * r.total / 100000000;
        else {
            const int64_t M = coop ? C[6] : event ? C[5] : C[4];
            // All factors are multiplied before the one division, so precision is lost only once.
            // This needs 64 bits, as the product in the example is already 50000000000.
            value = M * (won ? C[2] : C[3]) * (int64_t(now.b[609]) * C[0] + 10000) * r.total / 100000000;
        }
        r.reward_value = int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
        // The value stays in the record in any case, but only an uploadable battle credits it here
        // and reports it in step 17.
        if (uploadable) {
            pdata_add_exp(0, 1, r.reward_value);
            // The card's experience then differs from the co-op page's gain by this much.
            log_print(LOG_SEV_NOTICE, "score: battle reward %d credited as experience\n", int(r.reward_value));
        }
    }
    // 17: the report.
    std::memset(g_report, 0, sizeof g_report);
    uint8_t* b = g_report;
    b[0] = 1;
    write_tm(b, 4, w->start_tm), write_tm(b, 40, w->end_tm);
    if (uploadable) put_i32(b, 76, k5 ? r.aether : r.total), put_i32(b, 80, r.reward_value);
    uint16_t id = 0;
    int32_t A = 0, B = 0, Cv = 0, E = 0;
    uint16_t D = 0;
    uint8_t evrec[888];
    // These blocks run from general to specific and overwrite one another, so for kinds 5 and 6
    // the last two lines have the final say on id, A and B.
    if (event && !bit(ff, 31) && pt != 3 && gen_param_find_event(evrec, w->event_code) >= 0)
        id = w->event_code, A = get_i32(r.result, 148), B = get_i32(r.result, 36), Cv = get_i32(r.result, 152);
    if ((pt == 1 || pt == 2) && get_u16(r.result, 344) != 0)
        id = get_u16(r.result, 344), A = get_i32(r.result, 368), B = get_i32(r.result, 364), Cv = 0,
        D = get_u16(r.result, 346), E = get_i32(r.result, 348);
    if (coop)
        id = (pt == 7 && (e.event_code >> 12) == 2) ? e.event_code : 0, A = B = get_i32(r.result, 140);
    if (k5) id = get_u16(r.result, 152), A = get_i32(r.result, 156), B = get_i32(r.result, 160);
    if (k6) id = get_u16(r.result, 128), A = get_i32(r.result, 132), B = get_i32(r.result, 136);
    put_u16(b, 84, id), put_i32(b, 88, A), put_i32(b, 92, B), put_i32(b, 96, e.rule_word44), put_i32(b, 100, Cv);
    put_u16(b, 104, D), put_i32(b, 108, E);
    b[112] = uint8_t(e.rule_difficulty), b[113] = uint8_t(e.outcome_winner), b[114] = uint8_t(e.outcome_end_reason);
    b[115] = uint8_t(r.link_warn_count), b[116] = e.outcome_crushing, b[117] = bit(rf, 3), b[118] = bit(ff, 8);
    b[119] = e.battle_kind == kBattleKindFrontLine, b[120] = pt == 4, b[121] = coop, b[122] = k5, b[123] = k6;
    b[124] = r.penalty_warnings > 0;
    // Must come before the writes to 128 and up: it clears its whole area, and the report then
    // fills the first ten bytes. The sample count at 138 is left alone.
    score_timeline_write(*w, b + 128);
    b[128] = uint8_t(team), b[129] = 10, put_u16(b, 130, uint16_t(std::max(0, e.rule_time_s)));
    b[134] = e.ctpt_state, b[135] = e.flow_stage, b[136] = uint8_t(e.rule_byte60), b[137] = r.team_place_bits;
    const int32_t counters[6] = {r.kills, r.downed, r.destroyed, r.group_kills, r.group_downed, r.group_destroyed};
    for (int i = 0; i < 6; ++i) put_i32(b, 4460 + 4 * i, counters[i]);
    // 255 stands for no place, be it an unlisted player or an unfinished battle.
    b[4484] = (hp >= 0 && finished) ? uint8_t(hp) : 255;
    for (int i = 0; i < 4; ++i) {
        const TypeRow& t = r.type_rows[i];
        put_i32(b, 4492 + 12 * i, t.sorties), put_i32(b, 4496 + 12 * i, t.points);
        put_u16(b, 4500 + 12 * i, uint16_t(int16_t(t.type_score)));
    }
    if (coop) {
        const CoopTally& ct = score_coop_tally();
        const int32_t words[9] = {ct.coop_aces, ct.coop_specials, ct.coop_others, ct.coop_drones, r.coop_units, 0, 0,
                                  ct.coop_bunker_hits, ct.coop_bosses};
        for (int i = 0; i < 9; ++i) put_i32(b, 4540 + 4 * i, words[i]);
        put_i32(b, 4576, r.linked_ready_kills), put_i32(b, 4580, r.special_unit_kills);
        // What remains of the linked kills once the ready and special-unit ones, reported in the
        // two words before, are taken off.
        put_i32(b, 4584, r.linked_kills - r.linked_ready_kills - r.special_unit_kills), put_i32(b, 4588, r.drone_kills);
        put_i32(b, 4604, r.named_appearances), put_i32(b, 4608, r.special_kills);
    }
    // A failed store is only counted and logged. The battle still ends as settled with a true
    // result, so a second call does not try again and experience is not credited twice.
    g_tally.store_failures = store_failures;
    if (store_failures) log_print(3, "score: the tally could not store %d block(s)\n", store_failures);
    g_tally.done = true;
    g_tally.battle_id = e.battle_id;
    g_tally.result = true;
    return true;
}

void score_timeline_write(const ScoreWork& w, uint8_t* out) {
    std::memset(out, 0, kTimelineBytes);
    // The report overwrites the first ten bytes; the sample count stays at 10.
    put_u16(out, 10, w.tl_count);
    // Writes all kTimelineMax slots whatever the count, so readers must go by the count. Slots are
    // 36 bytes; bytes 9 to 11 and 34 to 35 stay zero from the clearing.
    for (int i = 0; i < kTimelineMax; ++i) {
        const TimelineSample& s = w.timeline[i];
        uint8_t* p = out + 12 + 36 * i;
        // The stored order differs from the names: sum_c comes before sum_b.
        put_u16(p, 0, s.sum_a), put_u16(p, 2, s.sum_c), put_u16(p, 4, s.sum_b), put_u16(p, 6, s.aether);
        p[8] = s.status;
        put_f32(p, 12, s.x), put_f32(p, 16, s.z);
        std::memcpy(p + 20, s.points, 10);
        put_u16(p, 30, s.gauge[0]), put_u16(p, 32, s.gauge[1]);
    }
}

// Points of a normal battle played inside a category-5 event.
bool score_event_result_points(ScoreRecord* r) {
    const ScoreEnv& e = score_env();
    // The running-event note.
    const uint16_t running = event_sched_find_active(0x02, 0, 0x20);
    int window = -1;
    if (running != 0) {
        PlayerStats st;
        pdata_get_stats(st);
        if (event_can_enter(st.b, running)) {
            const uint32_t state = event_sched_eval_id(running);
            // The highest bit wins: a state with both 0x100 and 0x80 gives window 1. With none of
            // the three the window is -1 and the note is not touched.
            window = (state & 0x200) ? 2 : (state & 0x100) ? 1 : (state & 0x80) ? 0 : -1;
            if (window >= 0) {
                game_flow().running_sub5_event = running;
                game_flow().running_sub5_window = window;
            }
        }
    }
    ScoreWork* w = score_work();
    if (!r || !w) return false;
    const bool pt12 = e.play_type == 1 || e.play_type == 2;
    // The top four bits of a code are its category: 0x5012 >> 12 is 5. Other categories count as
    // no code.
    const uint16_t code = (pt12 && (e.event_code >> 12) == 5) ? e.event_code : 0;
    if (!pt12 || code == 0) return false;
    uint8_t rec[888];
    const int index = e.event_sub_index;
    if (gen_param_find_event(rec, code) < 0 || index < 0 || index > 2) return false;
    uint8_t* res = r->result;
    // Clears only 344 to 383, because the fields of the normal result in front are still needed
    // below.
    std::memset(res + 344, 0, 40);
    put_u16(res, 344, code), put_u16(res, 346, get_u16(rec, 778)), put_i32(res, 348, index);
    res[380] = res[29];
    const int own = r->player_id >= 0 ? r->player_id : scoreimpl::own_index();
    const bool won = (e.outcome_end_reason == 0 || e.outcome_end_reason == 1) && e.outcome_winner >= 0 &&
                     e.outcome_winner == get_player_team(own);
    int base = get_i32(res, 0) + get_i32(res, 4) + get_i32(res, 8) + get_i32(res, 12) + get_i32(res, 112) + 5;
    if (bit(e.flow_flags, 16)) base -= 30;
    res[378] = get_i32(res, 112) > 0;
    int bonus = 0;
    if (won) {
        // The average class gives 0 to 40 bonus points for a win: 25 gives 20, 15 or less gives 0,
        // 35 or more gives 40.
        bonus = std::clamp(2 * w->avg_class - 30, 0, 40);
        const int highest = int8_t(gen_param_get(nullptr)[5]);
        if (highest >= e.rule_byte53 && highest <= e.rule_byte52) bonus += int8_t(rec[804]);
    }
    // With byte 380 set, the points shrink with the time played: 150 of 300 seconds gives 0.5.
    // Otherwise, or without a rule time, the factor is 1.
    float factor = (res[380] && e.rule_time_s > 0) ? w->played_s / float(e.rule_time_s) : 1.0f;
    if (bit(e.rule_flags, 3)) factor *= 0.5f;
    // The minimum is applied after the halving, so the halving cannot push the factor below it.
    factor = std::max(factor, event_result_params().sub5_factor_min);
    // The cast cuts toward zero: 65 points at 0.5 give 32. The loss is then limited to 20 points,
    // or to none when rule bit 3 is set and the end reason is 2.
    int pts = int(float(bonus + base) * factor);
    pts = std::max(pts, (bit(e.rule_flags, 3) && e.outcome_end_reason == 2) ? 0 : -20);
    PlayerStats st;
    pdata_get_stats(st);
    uint8_t slot[16] = {};
    int prev = 0;
    // Without a stored entry for this event the previous points count as 0.
    if (find_pair_by_key(slot, st.b + 756, code)) prev = get_u16(slot, 6 + 2 * index);
    put_i32(res, 352, base), put_i32(res, 356, bonus), put_f32(res, 360, factor), put_i32(res, 364, pts);
    // The new total stays within 0 to 9999: 10 points and a result of -20 give 0.
    put_i32(res, 368, std::clamp(prev + pts, 0, 9999)), put_i32(res, 372, prev);
    // A window of -1 can never match, since index was checked to be 0 to 2.
    res[379] = (code == running && index == window) ? 1 : 0;
    return true;
}
