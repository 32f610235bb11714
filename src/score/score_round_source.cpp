/*
 * Unpacks the tally's battle report, one flat byte block, into a NuplRoundResult. The offsets
 * written here are the layout: small lambdas assemble little-endian values at a byte position, and
 * score_round_result assigns them to named fields from the front of the block to its end. The
 * return value tells whether a round was played, and score_round_clear drops the report so that a
 * later query finds none.
 */
#include "score/score_round_source.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "netservice/nupl_cardcmds.h"
#include "score/score_tally.h"

// The battle report read field by field.
bool score_round_result(NuplRoundResult* out) {
    uint8_t b[kBattleReportBytes];
    if (!score_take_battle_report(b)) return false;
    // The report is fetched before out is looked at, because the fetch is what answers whether
    // there is a round.
    if (!out) return true;
    auto i32 = [&](int o) {
        // Bytes are widened to uint32_t before the shift, so a top byte of 0x80 or more is not
        // shifted into the sign bit of an int.
        return int32_t(uint32_t(b[o]) | uint32_t(b[o + 1]) << 8 | uint32_t(b[o + 2]) << 16 | uint32_t(b[o + 3]) << 24);
    };
    auto u16 = [&](int o) { return uint16_t(b[o] | b[o + 1] << 8); };
    auto f32 = [&](int o) {
        const uint32_t u = uint32_t(i32(o));
        float f;
        std::memcpy(&f, &u, 4);
        return f;
    };
    auto tm_at = [&](int o) {
        // Nine 32-bit fields make 36 bytes: the start time fills 4..39 and the end time 40..75.
        struct tm t = {};
        t.tm_sec = i32(o), t.tm_min = i32(o + 4), t.tm_hour = i32(o + 8), t.tm_mday = i32(o + 12);
        t.tm_mon = i32(o + 16), t.tm_year = i32(o + 20), t.tm_wday = i32(o + 24), t.tm_yday = i32(o + 28);
        t.tm_isdst = i32(o + 32);
        return t;
    };
    NuplRoundResult& r = *out;
    r = NuplRoundResult{};
    r.played = 1;
    r.start = tm_at(4), r.end = tm_at(40);
    r.score = uint32_t(i32(76)), r.ranking_score = uint32_t(i32(80));
    r.event_join_id = u16(84), r.event_join_score = uint32_t(i32(88)), r.event_point = uint32_t(i32(92));
    r.battle_id = uint32_t(i32(96)), r.event_power_move = i32(100), r.event_join_day_id = u16(104);
    r.event_join_division = uint32_t(i32(108));
    r.difficulty = int8_t(b[112]), r.winner = int8_t(b[113]), r.factor = int8_t(b[114]), r.unplug = int8_t(b[115]);
    for (int i = 0; i < 9; ++i) r.result_flags[i] = b[116 + i];
    r.team = int8_t(b[128]), r.interval = int8_t(b[129]), r.rule_time = int16_t(u16(130));
    r.ctrl_point_num = int8_t(b[134]), r.stage = int8_t(b[135]), r.rule_id = int8_t(b[136]), r.mvp_flag = b[137];
    // The cap is applied to the unsigned value: 40000 becomes 120, where narrowing first would
    // turn it negative. It also keeps the loop inside the snap area, since 140 + 36 * 120 = 4460
    // is where the kill totals begin.
    r.snap_count = int16_t(std::min<int>(u16(138), 120));
    for (int i = 0; i < r.snap_count; ++i) {
        const int o = 140 + 36 * i;
        NuplRoundSnap& s = r.snaps[i];
        s.battle_points = int16_t(u16(o)), s.support_points = int16_t(u16(o + 2));
        s.conquer_points = int16_t(u16(o + 4)), s.coop_points = int16_t(u16(o + 6));
        s.soldier = int8_t(b[o + 8]), s.x = f32(o + 12), s.y = f32(o + 16);
        std::memcpy(s.ctrl_points, b + o + 20, 10);
        s.team_vital[0] = u16(o + 30), s.team_vital[1] = u16(o + 32);
    }
    r.kill = uint32_t(i32(4460)), r.downed = uint32_t(i32(4464)), r.destroyed = uint32_t(i32(4468));
    r.clan_kill = uint32_t(i32(4472)), r.clan_downed = uint32_t(i32(4476)), r.clan_destroyed = uint32_t(i32(4480));
    r.ranking = int8_t(b[4484]), r.clan = uint32_t(i32(4488));
    for (int i = 0; i < 4; ++i) {
        r.soldiers[i].sortie = uint32_t(i32(4492 + 12 * i)), r.soldiers[i].point = uint32_t(i32(4496 + 12 * i));
        r.soldiers[i].time = int16_t(u16(4500 + 12 * i));
    }
    // The order of these pointers is the order in the report: entry i comes from 4540 + 4 * i, so
    // swapping two of them swaps two totals.
    uint32_t* coop[13] = {&r.coop_total_kill_ace_bot, &r.coop_total_kill_sma_bot, &r.coop_total_kill_emy_bot,
                          &r.coop_total_kill_zako,    &r.coop_total_unit,         &r.coop_invasion,
                          &r.coop_invasion_failure,   &r.coop_core_damage,        &r.coop_boss_down_count,
                          &r.coop_kill_ace_bot,       &r.coop_kill_sma_bot,       &r.coop_kill_emy_bot,
                          &r.coop_kill_zako};
    for (int i = 0; i < 13; ++i) *coop[i] = uint32_t(i32(4540 + 4 * i));
    r.coop_zako_phase_time = f32(4592), r.coop_boss_phase_time = f32(4596);
    r.coop_named_bot_id = int8_t(b[4600]);
    r.coop_appear_named_bot = uint32_t(i32(4604)), r.coop_repulse_named_bot = uint32_t(i32(4608));
    for (int i = 0; i < 9; ++i) r.chat_mute_cid[i] = uint32_t(i32(4616 + 4 * i));
    return true;
}

void score_round_clear() { score_clear_battle_report(); }
