// Server parameter conversion.
#include "core/gamerule.h"
#include "netservice/nupl_params.h"

#include <cstring>

#include "base/bytes.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "netservice/nutext.h"
#include "titlecmd/netdata_commands.h"

using namespace bytes;

namespace {

void u8(uint8_t* b, uint32_t ofs, int32_t v) { b[ofs] = uint8_t(v); }
void u16(uint8_t* b, uint32_t ofs, int32_t v) { put_u16le(b + ofs, uint16_t(v)); }
void u32(uint8_t* b, uint32_t ofs, int32_t v) { put_u32le(b + ofs, uint32_t(v)); }
void f32(uint8_t* b, uint32_t ofs, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    put_u32le(b + ofs, bits);
}

void text(uint8_t* b, uint32_t ofs, uint32_t size, const std::string& s) {
    std::memset(b + ofs, 0, size);
    std::memcpy(b + ofs, s.data(), s.size() < size - 1 ? s.size() : size - 1);
}

void write_rule(uint8_t* r, const MvrRule& m) {
    u32(r, 0, m.flag);
    for (int i = 0; i < 4; ++i) u8(r, 4 + i, m.stage_id[i]);
    u16(r, 8, m.battle_time);
    u8(r, 10, m.map_member);
    u8(r, 11, m.respawn_interval);
    const int32_t bytes12[] = {m.break_chance_rate, m.doubleup_rate, m.cp_bounus_rate, m.ev_bonus_rate,
                               m.map_limit_time, m.map_limit_core, m.tmp_limit_time, m.tmp_limit_core,
                               m.map_to_truemap, m.map_to_tempmap, m.map_close_team_diff, m.battle_kind,
                               m.bot_member, m.disp_info_dist_ratio, m.lockon_dist_ratio, m.cp_vital_ratio,
                               m.cp_conquer_ratio, m.sp_bonus_rate, m.rotation_repeat_count[0],
                               m.tb_bonus_probability};
    for (uint32_t i = 0; i < 20; ++i) u8(r, 12 + i, bytes12[i]);
    u16(r, 32, m.cp_conquest_damage);
    u8(r, 34, m.cp_player_damage_ratio);
    u8(r, 35, m.stage_ext_index);
    u8(r, 36, m.low_rank_cli_end);
    u8(r, 37, m.low_num_cli_end_anteroom);
    u8(r, 38, m.low_num_cli_end_room);
    u32(r, 56, m.extra_flag);
    u32(r, 60, m.battle_kind);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) u16(r, 64 + uint32_t(8 * i + 2 * j), m.arms[i].arm_id[j]);
    for (int i = 0; i < 4; ++i) {
        u16(r, 96 + uint32_t(4 * i), m.parts[i].parts);
        u16(r, 98 + uint32_t(4 * i), m.parts[i].color);
    }
    for (int i = 0; i < 16; ++i) u16(r, 112 + uint32_t(2 * i), m.chip[i]);
    u16(r, 144, m.request_arms[0]);
    u16(r, 146, m.request_arms[1]);
    for (int i = 0; i < 5; ++i) {
        const MvrHappening& h = m.happening_param[i];
        const int32_t v[7] = {h.kind, h.prob, h.time_min, h.time_max, h.schedule_sta, h.schedule_end, h.param};
        for (int j = 0; j < 7; ++j) u8(r, 148 + uint32_t(8 * i + j), v[j]);
    }
    u8(r, 188, m.happening_occur_min);
    u8(r, 189, m.happening_occur_max);
    u8(r, 190, m.happening_occur_prob);
    const int32_t* v = m.extra_rule_value_i;
    switch (m.battle_kind) {
    case kBattleKindFrontLine:
        u8(r, 216, v[0]);
        break;
    case kBattleKindCoop:
        for (int i = 0; i <= 4; ++i) u8(r, 216 + uint32_t(i), v[i]);
        u8(r, 221, v[33]);
        for (int i = 5; i <= 8; ++i) u8(r, 222 + uint32_t(i - 5), v[i]);
        u8(r, 226, v[34]);
        u16(r, 228, v[9]);
        for (int i = 10; i <= 12; ++i) u8(r, 230 + uint32_t(i - 10), v[i]);
        u8(r, 233, v[35]);
        for (int i = 13; i <= 32; ++i) u8(r, 234 + uint32_t(i - 13), v[i]);
        for (int i = 36; i <= 43; ++i) u8(r, 254 + uint32_t(i - 36), v[i]);
        break;
    case kBattleKindSolo:
    case kBattleKindTeamAether:
        u16(r, 216, v[0]);
        u8(r, 218, v[7]);
        u8(r, 219, v[9]);
        for (int i = 1; i <= 6; ++i) u8(r, 220 + uint32_t(i - 1), v[i]);
        for (int i = 12; i <= 19; ++i) u8(r, 226 + uint32_t(i - 12), v[i]);
        break;
    default:
        break;
    }
}

void write_event(uint8_t* e, const MvrEventAttr& at, const MvrEventParam& p) {
    u16(e, 0x000, at.event_id);
    text(e, 0x002, 64, p.event_string_s);
    text(e, 0x042, 128, p.event_string_m);
    text(e, 0x0C2, 384, p.event_string_l);
    text(e, 0x242, 160, p.event_string_auther);
    int64_t t = 0;
    put_u64le(e + 0x2E4, uint64_t(date_text_to_utc(p.event_start_day.c_str(), &t) ? t : 0));
    t = 0;
    put_u64le(e + 0x2EC, uint64_t(date_text_to_utc(p.event_end_day.c_str(), &t) ? t : 0));
    uint16_t pair = 0;
    u16(e, 0x2F4, pair_text_to_u16(p.event_open_time.c_str(), &pair) ? pair : 0);
    pair = 0;
    u16(e, 0x2F6, pair_text_to_u16(p.event_close_time.c_str(), &pair) ? pair : 0);
    u16(e, 0x304, at.event_attr);
    u8(e, 0x306, p.evetn_qualify);
    u8(e, 0x307, p.event_prize_duration);
    u8(e, 0x308, p.event_image_id);
    u8(e, 0x309, p.event_announcement);
    u8(e, 0x311, p.event_stage_rule);
    u8(e, 0x312, p.token_rarity_table);
    u8(e, 0x313, at.event_update);
    const int32_t flags = at.event_attr;
    if (flags & 0x10) {
        u8(e, 0x314, p.stamp_ratio);
        u8(e, 0x315, p.new_material_probability);
        u8(e, 0x316, p.token_num_table);
    } else if (flags & 0x02) {
        for (int i = 0; i < 22; ++i) u16(e, 0x314 + uint32_t(2 * i), p.event_point[i]);
        u16(e, 0x340, p.token_base_event_point);
        for (int i = 0; i < 2; ++i) u8(e, 0x342 + uint32_t(i), p.evenet_balance_add[i]);
        for (int i = 0; i < 4; ++i) u8(e, 0x344 + uint32_t(i), p.event_rade_win[i]);
        for (int i = 0; i < 4; ++i) u8(e, 0x348 + uint32_t(i), p.event_rade_lose[i]);
        for (int i = 0; i < 3; ++i) u8(e, 0x34C + uint32_t(i), p.event_raid_threshold[i]);
        u8(e, 0x34F, p.event_raid_bonus_ratio);
        for (int i = 0; i < 4; ++i) u8(e, 0x350 + uint32_t(i), p.event_b_border[i]);
        for (int i = 0; i < 4; ++i) u8(e, 0x354 + uint32_t(i), p.event_c_border[i]);
    } else if (flags & 0x80) {
        for (int i = 0; i < 3; ++i) {
            u16(e, 0x2F8 + uint32_t(4 * i), p.div_time_start[i]);
            u16(e, 0x2FA + uint32_t(4 * i), p.div_time_end[i]);
        }
        u16(e, 0x30A, p.day_id);
        for (int i = 0; i < 7; ++i) u8(e, 0x314 + uint32_t(i), p.token_kind[i]);
        for (int i = 0; i < 7; ++i) u8(e, 0x31C + uint32_t(i), p.token_num[i]);
        u8(e, 0x324, p.high_rank_room_bonus);
    } else {
        for (int i = 0; i < 22; ++i) u16(e, 0x314 + uint32_t(2 * i), p.event_point[i]);
        u16(e, 0x340, p.token_base_event_point);
        for (int i = 0; i < 7; ++i) u8(e, 0x342 + uint32_t(i), p.token_kind[i]);
        for (int i = 0; i < 7; ++i) u8(e, 0x34A + uint32_t(i), p.token_num[i]);
    }
}

}  // namespace

void nupl_event_result_write(uint8_t* block, int event, const MvrEventResult& r) {
    if (event < 0 || event > 5 || r.event_stat == 0) return;
    uint8_t* e = block + NUPL_EVENT_OFS + NUPL_EVENT_BYTES * uint32_t(event);
    uint8_t* p = e + 0x358;
    const uint8_t flags = e[0x304];
    u8(p, 0, r.event_stat);
    if (flags & 0x61) {
        u32(p, 4, r.event_entry);
        for (int i = 0; i < 5; ++i) u32(p, 8 + uint32_t(4 * i), r.event_result[i]);
    } else if (flags & 0x02) {
        u32(p, 4, r.event_entry);
        u32(p, 8, r.event_result[0]);
        u32(p, 12, r.event_result[1]);
    } else if (flags & 0x10) {
    } else if (flags & 0x80) {
        u32(p, 4, r.event_entry);
        for (int i = 0; i < 5; ++i) u32(p, 8 + uint32_t(4 * i), r.event_result[i]);
        u8(p, 28, r.division);
    }
}

bool nupl_params_from_attend(uint8_t* b, const NetDataAttendResponse& a) {
    u32(b, 0x00, a.extra_flag);
    u8(b, 0x04, a.illegal_delay);
    u16(b, 0x06, a.rank_battle_count_max);
    u32(b, 0x08, a.chip_max_battle_time);
    u32(b, 0x0C, a.chip_max_point);
    f32(b, 0x10, float(a.illegal_recovery) * 86400.0f);
    f32(b, 0x18, a.gp_rate_tempmap);
    const int32_t u16s[] = {a.gp_color_change, a.gp_character_change, a.gp_tutorial1, a.gp_tutorial2,
                            a.gp_by_1credit,   a.gp_by_2credit,       a.gp_by_3credit, a.gp_by_5credit,
                            a.gp_by_1credit,   a.gp_by_5credit,       a.gp_bonus_count, a.gp_continue_bonus};
    for (uint32_t i = 0; i < 12; ++i) u16(b, 0x1C + 2 * i, u16s[i]);
    f32(b, 0x34, a.cp_rate_on_time);
    u16(b, 0x38, a.cp_rate_by_gp);
    u16(b, 0x3A, a.cp_max);
    const std::string* times[3] = {&a.ms_close, &a.ms_open, &a.ms_maintenance_time};
    for (uint32_t i = 0; i < 3; ++i) {
        uint8_t mh[2];
        if (!time_text_to_month_hour(times[i]->c_str(), mh)) return false;
        u16(b, 0x3C + 2 * i, int32_t(int8_t(mh[0])) * 100 + int32_t(int8_t(mh[1])));
    }
    u8(b, 0x42, a.ms_maintenance_week);
    u8(b, 0x43, a.new_material_probability);
    u16(b, 0x4A, a.time_offpeak_sta);
    u16(b, 0x4C, a.time_offpeak_end);
    u16(b, 0x4E, a.time_global_b_sta);
    u16(b, 0x50, a.time_global_b_end);
    const int32_t b52[] = {a.exchange_rate, a.max_exchange_rearity, a.material_daily_bonus_table,
                           a.material_daily_bonus_num, a.material_bonus_probability, a.material_multi_ratio};
    for (uint32_t i = 0; i < 6; ++i) u8(b, 0x52 + i, b52[i]);
    u32(b, 0x58, a.sv_setting_version);
    u8(b, 0x5C, a.max_scrm_rank);
    u8(b, 0x5D, a.max_team_scrm_rank);
    u16(b, 0x5E, a.token_have_max);
    u32(b, 0x60, a.bonus_adder_open);
    const int32_t b64[] = {a.token_battle_bonus_num, a.token_battle_bonus_table, a.token_battle_bonus_change_prob,
                           a.rank_up_bonus_table,    a.win_bonus_daily_kind,     a.win_bonus_daily_num,
                           a.win_bonus_weekly_kind,  a.win_bonus_weekly_num,     a.max_advanced_ace_round};
    for (uint32_t i = 0; i < 9; ++i) u8(b, 0x64 + i, b64[i]);
    u8(b, 0x6D, a.max_token_kind);
    u8(b, 0x6E, a.advanced_base_point);
    const MvrRankingCoefficient& rc = a.ranking_coefficient;
    const int32_t coef[9] = {rc.rank_delta, rc.scramble_rank_delta, rc.result_win, rc.result_lose, rc.mode_normal,
                             rc.mode_event, rc.mode_coop, rc.mode_scramble, rc.mode_team_scramble};
    for (uint32_t i = 0; i < 9; ++i) u16(b, 0x680 + 2 * i, coef[i]);
    // A template without places or battle time is no rule (an answer that leaves it unset):
    // the cabinet keeps its own, so a battle never shrinks to one pilot for nothing.
    for (uint32_t k = 0; k < 16; ++k) {
        if (a.rules[k].map_member <= 0 || a.rules[k].battle_time <= 0) {
            static bool told = false;
            if (!told && k == 0)
                log_print(LOG_STAMP | LOG_SEV_NOTICE, "server parameters: rule template 0 has no places or no time; the cabinet's own is kept\n");
            told = told || k == 0;
            continue;
        }
        write_rule(b + NUPL_RULE_OFS + NUPL_RULE_BYTES * k, a.rules[k]);
    }
    // Likewise an event slot the answer leaves empty keeps the cabinet's event (the stored
    // parameters' own, ended by its own dates).
    for (uint32_t k = 0; k < 6; ++k) {
        uint8_t* e = b + NUPL_EVENT_OFS + NUPL_EVENT_BYTES * k;
        if (a.event_attr[k].event_id == 0) continue;
        write_event(e, a.event_attr[k], a.event_param[k]);
        nupl_event_result_write(b, int(k), a.event_result[k]);
    }
    for (uint32_t i = 0; i < 48; ++i) {
        b[0x30F8 + i] = i < 46 ? uint8_t(a.map_id[i]) : 0;
        b[0x3128 + i] = i < 46 ? uint8_t(a.map_id_b[i]) : 0;
    }
    return true;
}

void nupl_params_from_eventinfo(uint8_t* block, const NetDataEventinfoResponse& e) {
    for (int k = 0; k < 6; ++k) {
        const uint16_t id = get_u16le(block + NUPL_EVENT_OFS + NUPL_EVENT_BYTES * uint32_t(k));
        if (id == 0) continue;
        for (int j = 0; j < 6; ++j) {
            if (uint16_t(e.event_attr[j].event_id) != id) continue;
            nupl_event_result_write(block, k, e.event_result[j]);
            break;
        }
    }
}
