// The `Mvr*` records of the title-server protocol: the structured values that commands
// carry. Each is declared once, by its field table; the class (public data plus the
// operations of QVD_MVR_RECORD) and every operation derive from that table.
#pragma once
#include <cstdint>
#include <string>

#include "titleproto/mvr_record.h"

// ---- Music and boost tickets -----------------------------------------------------------
#define QVD_FIELDS_MvrBgmPack(F) \
    F(i32, info_num) F(i32s, bgm_id, 5) F(i32s, bgm_final, 5)
QVD_MVR_CLASS(MvrBgmPack);

#define QVD_FIELDS_MvrBgmSetting(F) \
    F(i32, flag) F(recs, pack, MvrBgmPack, 2)
QVD_MVR_CLASS(MvrBgmSetting);

#define QVD_FIELDS_MvrBoostTicket(F) \
    F(i32, id) F(i32, kind) F(i32, boost_ratio) F(text, limit_time, 21)
QVD_MVR_CLASS(MvrBoostTicket);

// ---- Emblems and robot parts ------------------------------------------------------------
#define QVD_FIELDS_MvrEmblemParts(F) \
    F(i32, emblem_id) F(i32, emblem_color) F(i32, emblem_edge_color)
QVD_MVR_CLASS(MvrEmblemParts);

#define QVD_FIELDS_MvrEmblem(F) \
    F(recs, emblem_parts, MvrEmblemParts, 2)
QVD_MVR_CLASS(MvrEmblem);

#define QVD_FIELDS_MvrRoboUnit(F) \
    F(i32, parts) F(i32, color)
QVD_MVR_CLASS(MvrRoboUnit);

#define QVD_FIELDS_MvrRoboArmsUnit(F) \
    F(i32s, arm_id, 4)
QVD_MVR_CLASS(MvrRoboArmsUnit);

#define QVD_FIELDS_MvrRoboCustums(F) \
    F(i32s, parts, 4) F(recs, arms, MvrRoboArmsUnit, 4) F(i32s, request_arms, 2) F(i32s, chip, 16)
QVD_MVR_CLASS(MvrRoboCustums);

// ---- Customise -------------------------------------------------------------------------
#define QVD_FIELDS_MvrCstmItmSoldier(F) \
    F(i32s, parts_head, 3) F(i32s, parts_body, 3) F(i32s, parts_arm, 3) F(i32s, parts_leg, 3) \
    F(i32s, arms_main, 3) F(i32s, arms_sub, 3) F(i32s, arms_ext, 3) F(i32s, arms_spec, 3) F(i32s, chip_abl, 3) \
    F(i32s, chip_adv, 3) F(i32s, chip_act, 3) F(i32s, req_arm, 3)
QVD_MVR_CLASS(MvrCstmItmSoldier);

#define QVD_FIELDS_MvrCustom(F) \
    F(recs, robot_unit, MvrRoboUnit, 4) F(i32s, avatar_item, 6) F(recs, soldier_arms, MvrRoboArmsUnit, 4) \
    F(i32s, request_arms, 2) F(i32s, chip_item, 16) F(recs, emblem_parts, MvrEmblem, 8) \
    F(i32s, nick_name_parts, 2) F(i32, personal_mouse) F(i32, personal_volume) F(i32, personal_flg) \
    F(i32, personal_voice_pitch) F(text, have_item, 2048) F(text, have_avater, 1024) F(i32, avater_type)
QVD_MVR_CLASS(MvrCustom);

// ---- Names and friends ------------------------------------------------------------------
#define QVD_FIELDS_MvrName(F) \
    F(text, name, 32) F(text, nick_name, 32)
QVD_MVR_CLASS(MvrName);

#define QVD_FIELDS_MvrFriendId(F) \
    F(i32, card_id) F(i32, flag)
QVD_MVR_CLASS(MvrFriendId);

// ---- Event status -----------------------------------------------------------------------
#define QVD_FIELDS_MvrEventAttr(F) \
    F(i32, event_id) F(i32, event_attr) F(i32, event_update)
QVD_MVR_CLASS(MvrEventAttr);

#define QVD_FIELDS_MvrEventResult(F) \
    F(i32, event_stat) F(i32, event_entry) F(i32s, event_result, 5) F(i32, division)
QVD_MVR_CLASS(MvrEventResult);

#define QVD_FIELDS_MvrEventScore(F) \
    F(i32, event_id) F(i32, score) F(i32, rnkbtl_day_id) F(i32, rnkbtl_div)
QVD_MVR_CLASS(MvrEventScore);

#define QVD_FIELDS_MvrNextStage(F) \
    F(i32s, stage_id, 4) F(i32, flag) F(i32, extra_flag)
QVD_MVR_CLASS(MvrNextStage);

#define QVD_FIELDS_MvrFriendInfo(F) \
    F(i32, card_id) F(i32, flag) F(text, name, 32) F(i32s, nickname, 2) F(i32s, avatar, 6) F(i32, rank) \
    F(i32, rank_point) F(i32, level) F(i32, scrm_rank) F(i32, adv_ace_round) F(i32s, ribbon, 3) \
    F(i32, condition) F(i32, mode) F(i32, mode_id) F(recs, event_score, MvrEventScore, 6) \
    F(text, clan_name, 32) F(i32, favorite_soldier)
QVD_MVR_CLASS(MvrFriendInfo);

// ---- Ranking, trade and material --------------------------------------------------------
#define QVD_FIELDS_MvrRankingCoefficient(F) \
    F(i32, rank_delta) F(i32, scramble_rank_delta) F(i32, result_win) F(i32, result_lose) F(i32, mode_normal) \
    F(i32, mode_event) F(i32, mode_coop) F(i32, mode_scramble) F(i32, mode_team_scramble)
QVD_MVR_CLASS(MvrRankingCoefficient);

#define QVD_FIELDS_MvrRankingScore(F) \
    F(i32, score) F(i32, added_part_today)
QVD_MVR_CLASS(MvrRankingScore);

#define QVD_FIELDS_MvrRnkbtlStatus(F) \
    F(i32, rank) F(i32, point) F(i32, grade) F(i32, ribbon)
QVD_MVR_CLASS(MvrRnkbtlStatus);

#define QVD_FIELDS_MvrRnkbtlStatusList(F) \
    F(recs, division, MvrRnkbtlStatus, 3)
QVD_MVR_CLASS(MvrRnkbtlStatusList);

#define QVD_FIELDS_MvrTradeItem(F) \
    F(i32, kind) F(i32, id) F(i32, limit)
QVD_MVR_CLASS(MvrTradeItem);

#define QVD_FIELDS_MvrTransferMaterial(F) \
    F(i32, type) F(i32, num)
QVD_MVR_CLASS(MvrTransferMaterial);

// ---- Event parameters -------------------------------------------------------------------
#define QVD_FIELDS_MvrEventParam(F) \
    F(text, event_start_day, 11) F(text, event_end_day, 11) F(text, event_open_time, 10) \
    F(text, event_close_time, 10) F(i32, evetn_qualify) F(i32, event_prize_duration) \
    F(i32, event_announcement) F(i32, event_image_id) F(text, event_string_s, 61) F(text, event_string_m, 121) \
    F(text, event_string_l, 385) F(text, event_string_auther, 159) F(i32, event_stage_rule) \
    F(i32s, event_point, 22) F(i32s, evenet_balance_add, 2) F(i32s, event_rade_win, 4) \
    F(i32s, event_rade_lose, 4) F(i32s, event_b_border, 4) F(i32s, event_c_border, 4) \
    F(i32s, event_raid_threshold, 3) F(i32, event_raid_bonus_ratio) F(i32, zako_battle_time) F(i32, unit) \
    F(i32s, vital_ratio, 3) F(i32, down_ratio) F(i32s, bot_level, 3) F(i32, max_level) F(i32s, diff_ratio, 3) \
    F(i32, point_ratio) F(i32s, point_battle, 4) F(i32, point_base_time) F(i32, point_base_vital_frd) \
    F(i32, point_base_vital_emy) F(i32, point_base_zako) F(i32, point_base_boss) F(i32, stamp_ratio) \
    F(i32, new_material_probability) F(i32, token_rarity_table) F(i32, token_base_event_point) \
    F(i32s, token_kind, 7) F(i32s, token_num, 7) F(i32, token_num_table) F(i32s, div_time_start, 3) \
    F(i32s, div_time_end, 3) F(i32, day_id) F(i32, high_rank_room_bonus)
QVD_MVR_CLASS(MvrEventParam);

// ---- Battle rule ------------------------------------------------------------------------
#define QVD_FIELDS_MvrHappening(F) \
    F(i32, kind) F(i32, prob) F(i32, time_min) F(i32, time_max) F(i32, schedule_sta) F(i32, schedule_end) \
    F(i32, param)
QVD_MVR_CLASS(MvrHappening);

#define QVD_FIELDS_MvrRule(F) \
    F(i32s, stage_id, 4) F(i32s, rotation_repeat_count, 4) F(i32, map_member) F(i32, bot_member) \
    F(i32, map_limit_time) F(i32, map_limit_core) F(i32, tmp_limit_time) F(i32, tmp_limit_core) \
    F(i32, battle_time) F(i32, respawn_interval) F(i32, map_to_truemap) F(i32, map_to_tempmap) \
    F(i32, map_close_team_diff) F(i32, low_rank_cli_end) F(i32, low_num_cli_end_anteroom) \
    F(i32, low_num_cli_end_room) F(i32, break_chance_rate) F(i32, doubleup_rate) F(i32, cp_bounus_rate) \
    F(i32, ev_bonus_rate) F(i32, sp_bonus_rate) F(i32, tb_bonus_probability) F(i32, battle_kind) F(i32, flag) \
    F(i32, extra_flag) F(i32, disp_info_dist_ratio) F(i32, lockon_dist_ratio) F(i32, cp_vital_ratio) \
    F(i32, cp_conquer_ratio) F(i32, cp_conquest_damage) F(i32, cp_player_damage_ratio) \
    F(recs, parts, MvrRoboUnit, 4) F(recs, arms, MvrRoboArmsUnit, 4) F(i32s, chip, 16) \
    F(i32s, request_arms, 2) F(i32, happening_occur_min) F(i32, happening_occur_max) \
    F(i32, happening_occur_prob) F(recs, happening_param, MvrHappening, 5) F(i32, stage_ext_index) \
    F(i32s, extra_rule_value_i, 50) F(f32s, extra_rule_value_f, 10)
QVD_MVR_CLASS(MvrRule);

// ---- Card record ------------------------------------------------------------------------
// The security code is a credential: its debug text is masked.
#define QVD_FIELDS_MvrCard(F) \
    F(i32, card_form_version) F(i32, card_flg) F(i32, card_last_count) F(i32, card_use_count) \
    F(i64, card_first_time) F(i64, card_last_time) F(i32, location) F(i32, card_condition) \
    F(rec, card_name, MvrName) F(i32, card_reissued_count) F(i32, cheat_count) F(i64, cheat_date) \
    F(i64, orvix_date) F(i32, security_code, mvr::kSecret) F(i32, quit_count) F(i32, quit_date) \
    F(i32, orvix_param) F(rec, custom, MvrCustom) F(i32, career_flag) F(i32s, total_point, 4) \
    F(i32, rank_point) F(i32s, materials, 40) F(i32, total_playtime) F(i32s, total_battletime, 4) \
    F(i32, avatar_total_battle) F(i32, global_match_time) F(i32s, honor, 256) F(i32s, total_round, 4) \
    F(i32s, total_win, 4) F(i32s, total_lose, 4) F(i32s, total_kill, 4) F(i32s, total_downed, 4) \
    F(i32s, total_destroyed, 4) F(i32s, total_conquer, 4) F(i32, rank) F(i32, submission) \
    F(i32, mission_timelimit) F(i32, mission_point) F(i32, kill_knife) F(i32, kill_combat) \
    F(i32, kill_headshot) F(i32, kill_item) F(i32, kill_bombard) F(i32, kill_machine) F(i32, kill_vehicle) \
    F(i32, kill_riding) F(i32, dest_plant) F(i32, dest_machine) F(i32, count_assist) F(i32, count_support) \
    F(i32, count_deffense) F(i32, count_revive) F(i32, count_driver_bonus) F(i32, count_dest_item) \
    F(i32, count_conquer_exclusive) F(i32, count_conquer_thwarted) F(i32, count_backattack) \
    F(i32, count_backattack_thwarted) F(i32, count_landfall) F(i32, count_deadbeat) \
    F(i32, count_win_continuous) F(i32, count_ranking_leader) F(i32, count_battle_leader) \
    F(i32, count_conquer_leader) F(i32, count_support_leader) F(i32, rank_highest) F(i32s, prize, 2) \
    F(i32s, event_id, 6) F(i32s, event_count, 6) F(i32s, event_record, 36) F(i32, event_stat_point) \
    F(i32, event_stat_entry) F(i32s, soldier_tolal_play, 4) F(i32s, soldier_total_sortie, 4) \
    F(i32s, soldier_total_point, 4) F(i32s, soldier_clan_total_point, 4) F(i32s, soldier_event_total_point, 4) \
    F(i32s, soldier_team_total_point, 4) F(i32s, favorite_point, 4) F(i32, chipdev_point) \
    F(i32, chipdev_battletime) F(i32, chipdev_devpoint) F(i32, chipdev_chip) F(i32s, chipdev_reserve, 2) \
    F(i32, count_core_attack_leader) F(i32, kill_zako) F(i32, kill_emy_bot) F(i32, kill_ace_bot) \
    F(i32, count_marker_boss_attack) F(i32, count_coop_win) F(i32, count_coop_landfall) F(i32, experience) \
    F(i32, level) F(i32, stamp) F(i32s, eval_point_history, 5) F(i32, material_bonus_count) \
    F(i32, material_bonus_start) F(i32s, rank_battle_count, 5) F(i32, count_scrm_kill) \
    F(i32, count_scrm_kill_lv2) F(i32, count_scrm_ranking_leader) F(i32, count_scrm_ranking_leader_lv2) \
    F(i32, count_scrm_qualified) F(i32, count_scrm_qualified_lv2) F(i32, scrm_rank) F(i32, scrm_rankpoint) \
    F(i32, scrm_battle_round) F(i32, scrm_battle_destroyed) F(i32, scrm_rank_highest) F(i32, team_scrm_rank) \
    F(i32, team_scrm_rank_highest) F(i32, team_scrm_rankpoint) F(i32, count_coop_win_lv2) \
    F(i32, count_coop_landfall_lv2) F(i32s, count_ev_result, 4) F(i32, count_coop_win_subsp) \
    F(i32, count_coop_landfall_subsp) F(i32s, count_mvp, 6) F(i32, first_win_daily) F(i32, first_win_weekly) \
    F(i32, advanced_ace_round) F(i32, advanced_ace_round_highest) F(i32, count_rnkbtl_result) \
    F(i32, count_rnkbtl_result_bronze) F(i32, count_rnkbtl_result_sliver) F(i32, count_rnkbtl_result_gold) \
    F(i32s, ribbon, 3) F(i32s, favorite_chip, 12) F(i32, condition)
QVD_MVR_CLASS(MvrCard);
