// The `Mvr*` records of the title-server protocol: the structured values that commands
// carry. Each is plain public data with the operations of QVD_MVR_RECORD (text block,
// debug text, binary form, reset, separator count, binary size), all derived from one
// field list per record (records_*.cpp).
#pragma once
#include <cstdint>
#include <string>

#include "titleproto/mvr_record.h"

// ---- Music and boost tickets -----------------------------------------------------------
class MvrBgmPack {
    QVD_MVR_RECORD(MvrBgmPack)
    int32_t info_num;
    int32_t bgm_id[5];
    int32_t bgm_final[5];
};

class MvrBgmSetting {
    QVD_MVR_RECORD(MvrBgmSetting)
    int32_t flag;
    MvrBgmPack pack[2];
};

class MvrBoostTicket {
    QVD_MVR_RECORD(MvrBoostTicket)
    int32_t id;
    int32_t kind;
    int32_t boost_ratio;
    std::string limit_time;  // 21-byte field
};

// ---- Emblems and robot parts ------------------------------------------------------------
class MvrEmblemParts {
    QVD_MVR_RECORD(MvrEmblemParts)
    int32_t emblem_id;
    int32_t emblem_color;
    int32_t emblem_edge_color;
};

class MvrEmblem {
    QVD_MVR_RECORD(MvrEmblem)
    MvrEmblemParts emblem_parts[2];
};

class MvrRoboUnit {
    QVD_MVR_RECORD(MvrRoboUnit)
    int32_t parts;
    int32_t color;
};

class MvrRoboArmsUnit {
    QVD_MVR_RECORD(MvrRoboArmsUnit)
    int32_t arm_id[4];
};

class MvrRoboCustums {
    QVD_MVR_RECORD(MvrRoboCustums)
    int32_t parts[4];
    MvrRoboArmsUnit arms[4];
    int32_t request_arms[2];
    int32_t chip[16];
};

// ---- Customise -------------------------------------------------------------------------
class MvrCstmItmSoldier {
    QVD_MVR_RECORD(MvrCstmItmSoldier)
    int32_t parts_head[3];
    int32_t parts_body[3];
    int32_t parts_arm[3];
    int32_t parts_leg[3];
    int32_t arms_main[3];
    int32_t arms_sub[3];
    int32_t arms_ext[3];
    int32_t arms_spec[3];
    int32_t chip_abl[3];
    int32_t chip_adv[3];
    int32_t chip_act[3];
    int32_t req_arm[3];
};

class MvrCustom {
    QVD_MVR_RECORD(MvrCustom)
    MvrRoboUnit robot_unit[4];
    int32_t avatar_item[6];
    MvrRoboArmsUnit soldier_arms[4];
    int32_t request_arms[2];
    int32_t chip_item[16];
    MvrEmblem emblem_parts[8];
    int32_t nick_name_parts[2];
    int32_t personal_mouse;
    int32_t personal_volume;
    int32_t personal_flg;
    int32_t personal_voice_pitch;
    std::string have_item;    // 2048-byte field
    std::string have_avater;  // 1024-byte field
    int32_t avater_type;
};

// ---- Names and friends ------------------------------------------------------------------
class MvrName {
    QVD_MVR_RECORD(MvrName)
    std::string name;       // 32-byte field
    std::string nick_name;  // 32-byte field
};

class MvrFriendId {
    QVD_MVR_RECORD(MvrFriendId)
    int32_t card_id;
    int32_t flag;
};

// ---- Event status -----------------------------------------------------------------------
class MvrEventAttr {
    QVD_MVR_RECORD(MvrEventAttr)
    int32_t event_id;
    int32_t event_attr;
    int32_t event_update;
};

class MvrEventResult {
    QVD_MVR_RECORD(MvrEventResult)
    int32_t event_stat;
    int32_t event_entry;
    int32_t event_result[5];
    int32_t division;
};

class MvrEventScore {
    QVD_MVR_RECORD(MvrEventScore)
    int32_t event_id;
    int32_t score;
    int32_t rnkbtl_day_id;
    int32_t rnkbtl_div;
};

class MvrNextStage {
    QVD_MVR_RECORD(MvrNextStage)
    int32_t stage_id[4];
    int32_t flag;
    int32_t extra_flag;
};

class MvrFriendInfo {
    QVD_MVR_RECORD(MvrFriendInfo)
    int32_t card_id;
    int32_t flag;
    std::string name;  // 32-byte field
    int32_t nickname[2];
    int32_t avatar[6];
    int32_t rank;
    int32_t rank_point;
    int32_t level;
    int32_t scrm_rank;
    int32_t adv_ace_round;
    int32_t ribbon[3];
    int32_t condition;
    int32_t mode;
    int32_t mode_id;
    MvrEventScore event_score[6];
    std::string clan_name;  // 32-byte field
    int32_t favorite_soldier;
};

// ---- Ranking, trade and material --------------------------------------------------------
class MvrRankingCoefficient {
    QVD_MVR_RECORD(MvrRankingCoefficient)
    int32_t rank_delta;
    int32_t scramble_rank_delta;
    int32_t result_win;
    int32_t result_lose;
    int32_t mode_normal;
    int32_t mode_event;
    int32_t mode_coop;
    int32_t mode_scramble;
    int32_t mode_team_scramble;
};

class MvrRankingScore {
    QVD_MVR_RECORD(MvrRankingScore)
    int32_t score;
    int32_t added_part_today;
};

class MvrRnkbtlStatus {
    QVD_MVR_RECORD(MvrRnkbtlStatus)
    int32_t rank;
    int32_t point;
    int32_t grade;
    int32_t ribbon;
};

class MvrRnkbtlStatusList {
    QVD_MVR_RECORD(MvrRnkbtlStatusList)
    MvrRnkbtlStatus division[3];
};

class MvrTradeItem {
    QVD_MVR_RECORD(MvrTradeItem)
    int32_t kind;
    int32_t id;
    int32_t limit;
};

class MvrTransferMaterial {
    QVD_MVR_RECORD(MvrTransferMaterial)
    int32_t type;
    int32_t num;
};

// ---- Event parameters -------------------------------------------------------------------
class MvrEventParam {
    QVD_MVR_RECORD(MvrEventParam)
    std::string event_start_day;
    std::string event_end_day;
    std::string event_open_time;
    std::string event_close_time;
    int32_t evetn_qualify;
    int32_t event_prize_duration;
    int32_t event_announcement;
    int32_t event_image_id;
    std::string event_string_s;
    std::string event_string_m;
    std::string event_string_l;
    std::string event_string_auther;
    int32_t event_stage_rule;
    int32_t event_point[22];
    int32_t evenet_balance_add[2];
    int32_t event_rade_win[4];
    int32_t event_rade_lose[4];
    int32_t event_b_border[4];
    int32_t event_c_border[4];
    int32_t event_raid_threshold[3];
    int32_t event_raid_bonus_ratio;
    int32_t zako_battle_time;
    int32_t unit;
    int32_t vital_ratio[3];
    int32_t down_ratio;
    int32_t bot_level[3];
    int32_t max_level;
    int32_t diff_ratio[3];
    int32_t point_ratio;
    int32_t point_battle[4];
    int32_t point_base_time;
    int32_t point_base_vital_frd;
    int32_t point_base_vital_emy;
    int32_t point_base_zako;
    int32_t point_base_boss;
    int32_t stamp_ratio;
    int32_t new_material_probability;
    int32_t token_rarity_table;
    int32_t token_base_event_point;
    int32_t token_kind[7];
    int32_t token_num[7];
    int32_t token_num_table;
    int32_t div_time_start[3];
    int32_t div_time_end[3];
    int32_t day_id;
    int32_t high_rank_room_bonus;
};

// ---- Battle rule ------------------------------------------------------------------------
class MvrHappening {
    QVD_MVR_RECORD(MvrHappening)
    int32_t kind;
    int32_t prob;
    int32_t time_min;
    int32_t time_max;
    int32_t schedule_sta;
    int32_t schedule_end;
    int32_t param;
};

class MvrRule {
    QVD_MVR_RECORD(MvrRule)
    int32_t stage_id[4];
    int32_t rotation_repeat_count[4];
    int32_t map_member;
    int32_t bot_member;
    int32_t map_limit_time;
    int32_t map_limit_core;
    int32_t tmp_limit_time;
    int32_t tmp_limit_core;
    int32_t battle_time;
    int32_t respawn_interval;
    int32_t map_to_truemap;
    int32_t map_to_tempmap;
    int32_t map_close_team_diff;
    int32_t low_rank_cli_end;
    int32_t low_num_cli_end_anteroom;
    int32_t low_num_cli_end_room;
    int32_t break_chance_rate;
    int32_t doubleup_rate;
    int32_t cp_bounus_rate;
    int32_t ev_bonus_rate;
    int32_t sp_bonus_rate;
    int32_t tb_bonus_probability;
    int32_t battle_kind;
    int32_t flag;
    int32_t extra_flag;
    int32_t disp_info_dist_ratio;
    int32_t lockon_dist_ratio;
    int32_t cp_vital_ratio;
    int32_t cp_conquer_ratio;
    int32_t cp_conquest_damage;
    int32_t cp_player_damage_ratio;
    MvrRoboUnit parts[4];
    MvrRoboArmsUnit arms[4];
    int32_t chip[16];
    int32_t request_arms[2];
    int32_t happening_occur_min;
    int32_t happening_occur_max;
    int32_t happening_occur_prob;
    MvrHappening happening_param[5];
    int32_t stage_ext_index;
    int32_t extra_rule_value_i[50];
    float extra_rule_value_f[10];
};

// ---- Card record ------------------------------------------------------------------------
class MvrCard {
    QVD_MVR_RECORD(MvrCard)
    int32_t card_form_version;
    int32_t card_flg;
    int32_t card_last_count;
    int32_t card_use_count;
    int64_t card_first_time;
    int64_t card_last_time;
    int32_t location;
    int32_t card_condition;
    MvrName card_name;
    int32_t card_reissued_count;
    int32_t cheat_count;
    int64_t cheat_date;
    int64_t orvix_date;
    int32_t security_code;
    int32_t quit_count;
    int32_t quit_date;
    int32_t orvix_param;
    MvrCustom custom;
    int32_t career_flag;
    int32_t total_point[4];
    int32_t rank_point;
    int32_t materials[40];
    int32_t total_playtime;
    int32_t total_battletime[4];
    int32_t avatar_total_battle;
    int32_t global_match_time;
    int32_t honor[256];
    int32_t total_round[4];
    int32_t total_win[4];
    int32_t total_lose[4];
    int32_t total_kill[4];
    int32_t total_downed[4];
    int32_t total_destroyed[4];
    int32_t total_conquer[4];
    int32_t rank;
    int32_t submission;
    int32_t mission_timelimit;
    int32_t mission_point;
    int32_t kill_knife;
    int32_t kill_combat;
    int32_t kill_headshot;
    int32_t kill_item;
    int32_t kill_bombard;
    int32_t kill_machine;
    int32_t kill_vehicle;
    int32_t kill_riding;
    int32_t dest_plant;
    int32_t dest_machine;
    int32_t count_assist;
    int32_t count_support;
    int32_t count_deffense;
    int32_t count_revive;
    int32_t count_driver_bonus;
    int32_t count_dest_item;
    int32_t count_conquer_exclusive;
    int32_t count_conquer_thwarted;
    int32_t count_backattack;
    int32_t count_backattack_thwarted;
    int32_t count_landfall;
    int32_t count_deadbeat;
    int32_t count_win_continuous;
    int32_t count_ranking_leader;
    int32_t count_battle_leader;
    int32_t count_conquer_leader;
    int32_t count_support_leader;
    int32_t rank_highest;
    int32_t prize[2];
    int32_t event_id[6];
    int32_t event_count[6];
    int32_t event_record[36];
    int32_t event_stat_point;
    int32_t event_stat_entry;
    int32_t soldier_tolal_play[4];
    int32_t soldier_total_sortie[4];
    int32_t soldier_total_point[4];
    int32_t soldier_clan_total_point[4];
    int32_t soldier_event_total_point[4];
    int32_t soldier_team_total_point[4];
    int32_t favorite_point[4];
    int32_t chipdev_point;
    int32_t chipdev_battletime;
    int32_t chipdev_devpoint;
    int32_t chipdev_chip;
    int32_t chipdev_reserve[2];
    int32_t count_core_attack_leader;
    int32_t kill_zako;
    int32_t kill_emy_bot;
    int32_t kill_ace_bot;
    int32_t count_marker_boss_attack;
    int32_t count_coop_win;
    int32_t count_coop_landfall;
    int32_t experience;
    int32_t level;
    int32_t stamp;
    int32_t eval_point_history[5];
    int32_t material_bonus_count;
    int32_t material_bonus_start;
    int32_t rank_battle_count[5];
    int32_t count_scrm_kill;
    int32_t count_scrm_kill_lv2;
    int32_t count_scrm_ranking_leader;
    int32_t count_scrm_ranking_leader_lv2;
    int32_t count_scrm_qualified;
    int32_t count_scrm_qualified_lv2;
    int32_t scrm_rank;
    int32_t scrm_rankpoint;
    int32_t scrm_battle_round;
    int32_t scrm_battle_destroyed;
    int32_t scrm_rank_highest;
    int32_t team_scrm_rank;
    int32_t team_scrm_rank_highest;
    int32_t team_scrm_rankpoint;
    int32_t count_coop_win_lv2;
    int32_t count_coop_landfall_lv2;
    int32_t count_ev_result[4];
    int32_t count_coop_win_subsp;
    int32_t count_coop_landfall_subsp;
    int32_t count_mvp[6];
    int32_t first_win_daily;
    int32_t first_win_weekly;
    int32_t advanced_ace_round;
    int32_t advanced_ace_round_highest;
    int32_t count_rnkbtl_result;
    int32_t count_rnkbtl_result_bronze;
    int32_t count_rnkbtl_result_sliver;
    int32_t count_rnkbtl_result_gold;
    int32_t ribbon[3];
    int32_t favorite_chip[12];
    int32_t condition;
};
