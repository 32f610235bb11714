// The battle prize page's plan and the scan-bonus campaign.
#include "result/results/rslt_prize_plan.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "base/bytes.h"
#include "base/log.h"
#include "card/card_services.h"
#include "card/pdata.h"
#include "core/battlesetup.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "player/player.h"
#include "player/player_work.h"
#include "result/results/rslt_task.h"
#include "score/score.h"

namespace {

// Rows 0..7 of the group table (index by group 0..2) and the scan-bonus rows.
const int8_t kGroupIndex[8][3] = {{0, 6, 12}, {1, 7, 13}, {2, 8, 14}, {3, 9, 15},
                                  {4, 10, 16}, {5, 11, 17}, {10, 16, 23}, {11, 17, 24}};
// Tier per row of kGroupIndex. Rows 0 and 1 share tier 0, and rows 6 and 7 share tier 5, though
// their tables differ.
const int8_t kGroupTier[8] = {0, 0, 1, 2, 3, 4, 5, 5};
// Uses the same row number as kGroupIndex but has no rank group. Rows come in pairs, so whether
// the battle was decided makes no difference to a scan-bonus prize.
const int8_t kScanIndex[8] = {16, 16, 17, 17, 22, 22, 24, 24};
const int8_t kScanTier[8] = {6, 6, 7, 7, 8, 8, 9, 9};

bool bit(uint32_t v, uint32_t m) { return (v & m) != 0; }

// Turns the score into a box count by steps that depend on the battle and play type. A missing own
// record scores 0, which still earns the lowest step except in the solo kind, while a negative
// score sum earns nothing.
int score_boxes_of(const PrizePlanInputs& in) {
    if (in.battle_kind == kBattleKindSolo) {
        const int s = in.own_missing ? 0 : in.kind5_score;
        return s < 50 ? 0 : s < 200 ? 1 : s < 500 ? 2 : 3;
    }
    if (in.battle_kind == kBattleKindTeamAether) {
        if (in.own_missing) return 2;
        const int j = in.score_sum;
        return j < 0 ? 0 : j < 50 ? 2 : j < 200 ? 3 : j < 500 ? 4 : 5;
    }
    int j = in.own_missing ? 0 : in.score_sum;
    // Scaled before the steps are applied: 230 becomes 184 and earns 4 boxes instead of 5.
    if (bit(in.flow_flags, 0x40) || in.play_type == 3 || in.play_type == 4) j = int(float(j) * 0.8f);
    if (bit(in.rule_flags, 8) && (in.play_type == 1 || in.play_type == 2))
        return j < 0 ? 0 : j < 50 ? 4 : j < 100 ? 5 : j < 200 ? 6 : 7;
    if (in.play_type == 5) return j < 0 ? 0 : j < 100 ? 2 : 3;
    return j < 0 ? 0 : j < 50 ? 2 : j < 100 ? 3 : j < 200 ? 4 : 5;
}

bool valid_date(const DateRec& d) { return d.year >= 2000 && d.month >= 0 && d.month < 12 && d.day >= 1 && d.day <= 31; }

// A packed value of 0 means no grant was ever stored. The unpacked date is checked as well, with
// months counted from 0, before any caller calculates with it.
bool grant_date(const uint8_t* stats, DateRec* out) {
    const uint32_t packed = bytes::get_u32le(stats + kScanDateOffset);
    return packed != 0 && date_unpack(out, packed) && valid_date(*out);
}

}  // namespace

void rslt_demo_gen_param(uint8_t* block) {
    if (!block) return;
    block[kGpIcChance] = 10;
    block[kGpScanBonusChance] = 5;
    block[kGpQuantityFactor] = 0;
}

PrizePlan prize_plan(const PrizePlanInputs& in) {
    PrizePlan p;
    // 255 stands for no winner and a negative team for no own player; neither can count as a win.
    p.won = in.winner != 255 && in.own_team >= 0 && in.winner == in.own_team;
    // Shared condition of the four chance flags below: one blocking flag switches all of them off.
    const bool a = !bit(in.flow_flags, 0x100) && !bit(in.flow_flags, 0x4000) && !bit(in.flow_flags, 0x80000000u) &&
                   !bit(in.rule_flags, 8);
    p.break_chance = a && bit(in.rule_flags, 0x10) && p.won;
    p.doubleup = a && bit(in.rule_flags, 0x100) && p.won;
    p.sp_break = a && bit(in.rule_flags, 0x10) && bit(in.rule_flags, 0x20) && p.won;
    p.sp_doubleup = a && bit(in.rule_flags, 0x100) && bit(in.rule_flags, 0x200) && p.won;
    // Without a battle summary the factor keeps its default 0, so the battle counts as decided.
    p.decided = bit(in.result_flags, 4) || in.factor == 0;
    const bool k56 = is_aether_battle_kind(in.battle_kind);
    // Battle kinds 5 and 6 never get the scan bonus.
    if (!bit(in.rule_flags, 8) && !in.solo && in.play_type != 4 && in.play_type != 5 && !bit(in.flow_flags, 0x100) &&
        !bit(in.flow_flags, 0x80000000u) && !k56)
        p.scan = in.scan_active;
    // An active scan bonus outranks these reasons for a consolation prize, except flow flag 0x100,
    // which also keeps the scan bonus off above.
    p.consolation = bit(in.flow_flags, 0x100) ||
                    (!p.scan && (bit(in.flow_flags, 0x4000) || in.factor == 2 || in.void_mark));
    p.score_boxes = score_boxes_of(in);
    if (!bit(in.flow_flags, 0x4000) && !bit(in.flow_flags, 0x10000) && !in.void_mark && !bit(in.rule_flags, 8) &&
        !in.solo && in.play_type != 4) {
        if (in.play_type == 5) {
            if (p.won && in.battle_kind != kBattleKindSolo) p.bonus_boxes = 2;
        } else if (!k56) {
            // A win adds 3 boxes; a loss adds 1 unless the result was decided.
            p.bonus_boxes = p.won ? 3 : !bit(in.result_flags, 4) ? 1 : 0;
        }
    }
    p.total = p.score_boxes + p.bonus_boxes;
    if (k56) {
        p.after_double = p.final_count = std::clamp(p.total, 0, 18);
    } else {
        // The triple replaces the double instead of stacking on it. A total of 8 gives 16 when
        // doubled and 24, held to 18, when tripled; boost boxes are added afterwards and the sum
        // is held to 18 again.
        const int64_t mult = p.sp_doubleup ? 3 : p.doubleup ? 2 : 1;
        p.after_double = int32_t(std::clamp<int64_t>(int64_t(p.total) * mult, 0, 18));
        p.boost_boxes = std::max(in.boost_boxes, 0);
        p.final_count = int32_t(std::clamp<int64_t>(int64_t(p.after_double) + p.boost_boxes, 0, 18));
    }
    // A loss is row 1. A win starts at 2, 4 with the break chance or 6 with its special form, plus
    // 1 if decided. An undecided plain win at rank class 7 gives row 2, group 1: table 8, tier 1.
    const int row = p.won ? (p.break_chance ? (p.sp_break ? 6 : 4) : 2) + (p.decided ? 1 : 0) : 1;
    const int group = bit(in.flow_flags, 0x80000000u) ? 0 : in.play_type == 5 ? 1 : in.rank_class >= 10 ? 2
                                                                                   : in.rank_class >= 5   ? 1
                                                                                                          : 0;
    // The order is the priority: consolation first, then battle kinds 5 and 6, then the scan
    // bonus, then solo play, and the group table last.
    if (p.consolation) {
        p.table = 18, p.tier = 0;
    } else if (k56) {
        p.table = in.play_type == 5 ? 6 : 1, p.tier = 0;
    } else if (p.scan) {
        p.table = kScanIndex[row], p.tier = kScanTier[row];
    } else if (in.solo || in.play_type == 4) {
        p.table = 1, p.tier = 0;
    } else {
        // Flow flag 0x10000 forces row 0, whatever the outcome.
        const int r = bit(in.flow_flags, 0x10000) ? 0 : row;
        p.table = kGroupIndex[r][group], p.tier = kGroupTier[r];
    }
    return p;
}

PrizePlanInputs prize_plan_inputs() {
    PrizePlanInputs in;
    const GameFlowState& g = game_flow();
    if (const GameResultSummary* r = g.game_result) {
        in.winner = r->winner;
        in.factor = r->factor;
        // The summary's flag bytes as bits 0..3 (bit 2 "decided").
        in.result_flags = (r->flag0 ? 1u : 0u) | (r->flag1 ? 2u : 0u) | (r->flag2 ? 4u : 0u) | (r->flag3 ? 8u : 0u);
    }
    in.flow_flags = g.flags;
    in.play_type = g.play_type;
    in.rule_flags = battle_setup().rule.flags;
    in.battle_kind = battle_setup().rule.battle_kind;
    in.solo = is_play_type_3_or_solo_flag();
    const int own = rslt_own_player();
    const PlayerWork* pw = own >= 0 && own < 24 ? get_player_work(own) : nullptr;
    const ScoreRecord* rec = own >= 0 && own < 24 ? score_record(own) : nullptr;
    // Missing data leaves the defaults of PrizePlanInputs in place, and this flag tells
    // score_boxes_of about it.
    in.own_missing = !pw || !rec;
    if (pw) {
        in.own_team = pw->team;
        in.rank_class = pw->rank;
    }
    if (rec) {
        in.void_mark = rec->penalty_stop != 0;
        in.score_sum = score_get_points_sum(own);
        in.kind5_score = in.score_sum;  // the score shown is the kind-5 score
    }
    BoostEntry e;
    if (boost_get_kind(&e, 5, pdata_current().boosts)) in.boost_boxes = e.value;
    PlayerStats st;
    pdata_get_stats(st);
    DateRec now;
    // An unreadable clock counts as no active bonus.
    in.scan_active = date_set_now(&now) && scan_bonus_is_active(st.b, now);
    return in;
}

bool scan_bonus_is_active(const uint8_t* stats, const DateRec& now) {
    DateRec granted;
    if (!stats || stats[kScanPlaysOffset] == 0 || !grant_date(stats, &granted)) return false;
    const double d = date_diff_from_day_start(granted, now, 7);
    // A negative difference means the clock stands before the grant, which does not count as
    // active.
    return d >= 0 && d <= kScanWindowSeconds;
}

void scan_bonus_grant(uint8_t* stats, const DateRec& now) {
    if (!stats) return;
    // Starts at 0, the value grant_date reads as no grant.
    uint32_t packed = 0;
    date_pack(now, &packed);
    bytes::put_u32le(stats + kScanDateOffset, packed);
    stats[kScanPlaysOffset] = 5;
}

bool scan_bonus_consume(uint8_t* stats, const DateRec& now) {
    // An active bonus has at least one play left, so the decrement below cannot wrap the byte.
    if (!scan_bonus_is_active(stats, now)) return false;
    --stats[kScanPlaysOffset];
    return true;
}

bool prize_scan_bonus_date_text(const uint8_t* stats, char* out, int size) {
    if (!out || size <= 0) return false;
    out[0] = 0;
    DateRec granted, last;
    if (!stats || !grant_date(stats, &granted)) return false;
    // Granted on the 10th at 08:00 the text names the 16th, at 05:00 the 15th: hours before 7
    // belong to the day before.
    const int days = granted.hour > 6 ? 6 : 5;
    if (!date_add_seconds(&granted, &last, float(days) * 86400.0f)) return false;
    struct tm t {};
    if (!date_to_tm(&t, last)) return false;
    // The round trip through a time value supplies the weekday that the text needs.
    const int64_t secs = tm_to_time_local(t);
    struct tm full {};
    if (secs < 0 || !time_to_local_tm(&secs, &full)) return false;
    static const char* const kDays[7] = {"日", "月", "火", "水", "木", "金", "土"};
    const int wd = std::clamp(full.tm_wday, 0, 6);
    std::snprintf(out, size_t(size), "%4d/%02d/%02d(%s曜日)まで", full.tm_year + 1900, full.tm_mon + 1, full.tm_mday,
                  kDays[wd]);
    return true;
}

bool scan_bonus_roll(const uint8_t* stats, const DateRec& now, int chance, int boost, int random) {
    if (scan_bonus_is_active(stats, now)) return false;
    float p = float(chance);
    DateRec granted;
    if (stats && grant_date(stats, &granted)) {
        const double d = date_diff_from_day_start(granted, now, 7);
        // The window is longer than these three days, so this point is reached with a recent grant
        // only after its plays were used up. A chance of 5 then drops to 1, and a boost of 50
        // raises it to 1.5.
        if (d >= 0 && d < 259200.0) p *= 0.2f;
    }
    if (boost >= 0) p *= 1.0f + float(boost) / 100.0f;
    p = std::clamp(p, 0.0f, 100.0f);
    const int roll = int(int64_t(random) * 100 / 32767);
    return p > 0 && float(roll) < p;
}
