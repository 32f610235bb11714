// The title-server command classes: one request and (for most commands) one response
// class per command, each with the common members of its base and its own fields as
// public data, in the order of the text form, the dump and the binary form.
#pragma once
#include <cstdint>
#include <string>

#include "titlecmd/netdata_cmd.h"
#include "titleproto/mvr_records.h"

class NetDataInitRequest : public NetDataRequestBase {
    QVD_NETDATA_COMMAND(NetDataInitRequest, 0)
    std::string title_version;  // 13-byte field
    std::string chip_serial;  // 11-byte field
    int32_t startup_mode;
    int32_t satellite_id;
};

class NetDataInitResponse : public NetDataResponseBase {
    QVD_NETDATA_COMMAND(NetDataInitResponse, 1)
    int32_t local_uid;
    std::string db_start_time;  // 21-byte field
    std::string db_stop_time;  // 21-byte field
};

class NetDataAttendRequest : public NetDataRequestBase {
    QVD_NETDATA_COMMAND(NetDataAttendRequest, 2)
    std::string errer_time;  // 21-byte field
    int32_t bonus_adder_type;
    int32_t condition_flag;
};

class NetDataAttendResponse : public NetDataResponseBase {
    QVD_NETDATA_COMMAND(NetDataAttendResponse, 3)
    std::string ms_url;  // 128-byte field
    int32_t ms_port;
    int32_t ms_ping;
    std::string ms_close;  // 21-byte field
    std::string ms_open;  // 21-byte field
    std::string ms_maintenance_time;  // 21-byte field
    int32_t ms_maintenance_week;
    int32_t ms_match_flag;
    int32_t dl_start;
    int32_t dl_interval;
    int32_t time_offpeak_sta;
    int32_t time_offpeak_end;
    int32_t time_global_b_sta;
    int32_t time_global_b_end;
    int32_t map_id[46];
    int32_t map_id_b[46];
    MvrRule rules[16];
    int32_t illegal_delay;
    int32_t illegal_recovery;
    int32_t exchange_rate;
    int32_t max_exchange_rearity;
    int32_t material_daily_bonus_table;
    int32_t material_daily_bonus_num;
    int32_t material_bonus_probability;
    int32_t material_multi_ratio;
    int32_t bonus_adder_open;
    int32_t gp_by_1credit;
    int32_t gp_by_2credit;
    int32_t gp_by_3credit;
    int32_t gp_by_5credit;
    int32_t gp_continue_bonus;
    int32_t gp_bonus_count;
    int32_t gp_tutorial1;
    int32_t gp_tutorial2;
    int32_t gp_color_change;
    int32_t gp_character_change;
    float gp_rate_tempmap;
    float cp_rate_on_time;
    int32_t cp_rate_by_gp;
    int32_t cp_max;
    int32_t chip_max_battle_time;
    int32_t chip_max_point;
    int32_t new_material_probability;
    int32_t sv_setting_version;
    int32_t rank_battle_count_max;
    int32_t max_scrm_rank;
    int32_t max_team_scrm_rank;
    int32_t token_have_max;
    int32_t token_battle_bonus_num;
    int32_t token_battle_bonus_table;
    int32_t token_battle_bonus_change_prob;
    int32_t rank_up_bonus_table;
    int32_t win_bonus_daily_kind;
    int32_t win_bonus_daily_num;
    int32_t win_bonus_weekly_kind;
    int32_t win_bonus_weekly_num;
    int32_t max_advanced_ace_round;
    int32_t advanced_base_point;
    int32_t max_token_kind;
    std::string ngword_update;  // 21-byte field
    std::string ranking_update;  // 21-byte field
    std::string event_update;  // 21-byte field
    std::string seal_update;  // 21-byte field
    std::string cap_update;  // 21-byte field
    std::string paramadjust_update;  // 21-byte field
    std::string placelist_update;  // 21-byte field
    std::string nickname_update;  // 21-byte field
    std::string attend_update;  // 21-byte field
    std::string book_keep_flg;  // 16-byte field
    int32_t ms_stop_flag;
    int32_t pushed_flag;
    int32_t extra_flag;
    MvrRankingCoefficient ranking_coefficient;
    MvrTradeItem tradeItem[64];
    MvrEventAttr event_attr[6];
    MvrEventParam event_param[6];
    MvrEventResult event_result[6];
    MvrCstmItmSoldier ranking[4];
};

class NetDataPingRequest : public NetDataRequestBase {
    QVD_NETDATA_COMMAND(NetDataPingRequest, 4)
    int32_t bk_save_count;
    int32_t http_error_code[4];
    int32_t http_error_count[4];
    std::string book_keep1;  // 5125-byte field
    int32_t book_keep_id;
    int32_t opcmd_id;
    int32_t opcmd_exec_stat;
    int32_t opcmd_response_code;
};

class NetDataPingResponse : public NetDataResponseBase {
    QVD_NETDATA_COMMAND(NetDataPingResponse, 5)
    std::string attend_update;  // 21-byte field
    std::string book_keep_flg;  // 16-byte field
    int32_t ms_stop_flag;
    int32_t client_stat;
    std::string news_text;  // 388-byte field
    int32_t news_kind;
    std::string news_update;  // 21-byte field
    int32_t book_keep_id;
    std::string book_keep_req_time;  // 21-byte field
    int32_t file_type;
    std::string file_file_name;  // 256-byte field
    int32_t file_command_id;
    int32_t file_unit_size;
    int32_t file_interval;
    int32_t opcmd_id;
    int32_t opcmd_command;
    int32_t opcmd_param;
};

class NetDataStartRequest : public NetDataRequestBase {
    QVD_NETDATA_COMMAND(NetDataStartRequest, 6)
    int32_t card_id;
    std::string launch_code;  // 10-byte field
    std::string access_code;  // 20-byte field
    int32_t update_count;
    int32_t card_flg;
};

class NetDataStartResponse : public NetDataResponseBase {
    QVD_NETDATA_COMMAND(NetDataStartResponse, 7)
    int32_t ms_stop_flag;
    int32_t card_id;
    int32_t new_items[24];
};

class NetDataEndRequest : public NetDataRequestBase {
    QVD_NETDATA_COMMAND(NetDataEndRequest, 8)
    int32_t command_flag;
    int32_t card_id;
    std::string launch_code;  // 10-byte field
    std::string access_code;  // 20-byte field
    MvrCard card;
    std::string card_loard_time;  // 21-byte field
    int32_t final_flag;
    MvrFriendId friend_id_list[10];
    std::string round_start;  // 21-byte field
    std::string round_end;  // 21-byte field
    int32_t round_score;
    int32_t round_event_point;
    int32_t round_ranking_score;
    int32_t round_battle_id;
    int32_t round_stage;
    int32_t round_rile_id;
    int32_t round_rule_time;
    int32_t round_in_count;
    int32_t round_winner;
    int32_t round_factor;
    int32_t round_result_flag;
    int32_t round_team;
    int32_t round_interval;
    int32_t round_ctrl_point_num;
    int32_t raoud_snap_count;
    int32_t round_snap_pts_battle[120];
    int32_t round_snap_pts_support[120];
    int32_t round_snap_pts_conquer[120];
    int32_t round_snap_soldier[120];
    int32_t round_snap_pos[240];
    int32_t round_snap_ctrl_point[1200];
    int32_t round_snap_team_vital[240];
    int32_t round_kill;
    int32_t round_downed;
    int32_t round_destoryed;
    int32_t round_clan_kill;
    int32_t round_clan_downed;
    int32_t round_clan_destoryed;
    int32_t round_ranking;
    int32_t round_mvp_flag;
    int32_t round_clan;
    RoundSoldier round_soldier_result[4];
    int32_t round_difficulty;
    int32_t round_coop_total_kill_emy_bot;
    int32_t round_coop_total_kill_sma_bot;
    int32_t round_coop_total_kill_ace_bot;
    int32_t round_coop_total_kill_zako;
    int32_t round_coop_total_unit;
    int32_t round_coop_invasion;
    int32_t round_coop_invasion_failure;
    int32_t round_coop_core_damage;
    int32_t round_coop_boss_down_count;
    int32_t round_coop_kill_emy_bot;
    int32_t round_coop_kill_sma_bot;
    int32_t round_coop_kill_ace_bot;
    int32_t round_coop_kill_zako;
    int32_t round_coop_named_bot_id;
    int32_t round_coop_appear_named_bot;
    int32_t round_coop_repulse_named_bot;
    float round_coop_zako_phase_time;
    float round_coop_boss_phase_time;
    int32_t round_unplug;
    int32_t round_chat_mute_cid[9];
    int32_t token_get_count[6];
    int32_t token_pay_count[6];
    int32_t token_buy_count[6];
    int32_t new_items[24];
    int32_t new_items_add_flag;
    int32_t event_join_id;
    int32_t event_join_score;
    int32_t event_join_day_id;
    int32_t event_join_division;
    int32_t event_battle_id;
    int32_t event_power_move;
};

class NetDataEndResponse : public NetDataResponseBase {
    QVD_NETDATA_COMMAND(NetDataEndResponse, 9)
    int32_t ms_stop_flag;
    int32_t card_id;
    int32_t card_status;
    MvrFriendId friend_id_list[10];
    int32_t orvix_flag;
};

class NetDataImginfoRequest : public NetDataRequestBase {
    QVD_NETDATA_COMMAND(NetDataImginfoRequest, 10)
};

class NetDataImginfoResponse : public NetDataResponseBase {
    QVD_NETDATA_COMMAND(NetDataImginfoResponse, 11)
    int32_t image_list_id;
    std::string image_open_time;  // 21-byte field
    std::string image_close_time;  // 21-byte field
    std::string image_release_time;  // 21-byte field
    int32_t image_dl_interval;
    std::string image_filelist;  // 1024-byte field
};

class NetDataImageRequest : public NetDataRequestBase {
    QVD_NETDATA_COMMAND(NetDataImageRequest, 12)
    int32_t image_file_id;
    int32_t image_file_section;
    int32_t image_file_size;
};

class NetDataImageResponse : public NetDataResponseBase {
    QVD_NETDATA_COMMAND(NetDataImageResponse, 13)
    std::string image_file_binary;  // 65535-byte field
    int32_t image_file_size;
    int32_t image_crc;
};

class NetDataNgwordRequest : public NetDataRequestBase {
    QVD_NETDATA_COMMAND(NetDataNgwordRequest, 14)
};

class NetDataNgwordResponse : public NetDataResponseBase {
    QVD_NETDATA_COMMAND(NetDataNgwordResponse, 15)
    std::string ng_word;  // 16384-byte field
};

class NetDataRankRequest : public NetDataRequestBase {
    QVD_NETDATA_COMMAND(NetDataRankRequest, 16)
    std::string ranking_flag;  // 8-byte field
};

class NetDataRankResponse : public NetDataResponseBase {
    QVD_NETDATA_COMMAND(NetDataRankResponse, 17)
    std::string ranking_flag;  // 8-byte field
    int32_t ranking_data_version;
    std::string ranking_start;  // 21-byte field
    std::string ranking_end;  // 21-byte field
    int32_t ranking_is_compleat;
    int32_t ranking_month;
    std::string ranking_param;  // 65536-byte field
};

class NetDataParamsRequest : public NetDataRequestBase {
    QVD_NETDATA_COMMAND(NetDataParamsRequest, 20)
};

class NetDataParamsResponse : public NetDataResponseBase {
    QVD_NETDATA_COMMAND(NetDataParamsResponse, 21)
    std::string update_timestamp;  // 21-byte field
    int32_t param_update;
    float param_floatval[256];
    int32_t param_intbal[256];
};

class NetDataSealRequest : public NetDataRequestBase {
    QVD_NETDATA_COMMAND(NetDataSealRequest, 22)
};

class NetDataSealResponse : public NetDataResponseBase {
    QVD_NETDATA_COMMAND(NetDataSealResponse, 23)
    std::string update_timestamp;  // 21-byte field
    int32_t param_update;
    int32_t seal_item_id[256];
};

class NetDataCapRequest : public NetDataRequestBase {
    QVD_NETDATA_COMMAND(NetDataCapRequest, 24)
};

class NetDataCapResponse : public NetDataResponseBase {
    QVD_NETDATA_COMMAND(NetDataCapResponse, 25)
    std::string update_timestamp;  // 21-byte field
    int32_t cap_update;
    std::string have_item;  // 2049-byte field
    std::string have_avater;  // 1025-byte field
    int32_t cap_open_rank;
};

class NetDataFileRequest : public NetDataRequestBase {
    QVD_NETDATA_COMMAND(NetDataFileRequest, 26)
    std::string file_file_name;  // 256-byte field
    int32_t file_command_id;
    std::string file_date;  // 21-byte field
    int32_t file_file_index;
    int32_t file_file_count;
    int32_t file_index;
    int32_t file_all_count;
    int32_t file_crc;
    std::string file_image;  // 65536-byte field
};

class NetDataFileResponse : public NetDataResponseBase {
    QVD_NETDATA_COMMAND(NetDataFileResponse, 27)
    int32_t file_file_index;
    int32_t file_index;
};

class NetDataPlacesRequest : public NetDataRequestBase {
    QVD_NETDATA_COMMAND(NetDataPlacesRequest, 28)
};

class NetDataPlacesResponse : public NetDataResponseBase {
    QVD_NETDATA_COMMAND(NetDataPlacesResponse, 29)
    std::string placelist_update;  // 21-byte field
    std::string placelist;  // 65536-byte field
};

class NetDataCardinfoRequest : public NetDataRequestBase {
    QVD_NETDATA_COMMAND(NetDataCardinfoRequest, 30)
    int32_t card_id;
    std::string launch_code;  // 10-byte field
    std::string access_code;  // 20-byte field
    int32_t card_flg;
    int32_t card_reissued_count;
    int32_t is_used_stat;
};

class NetDataCardinfoResponse : public NetDataResponseBase {
    QVD_NETDATA_COMMAND(NetDataCardinfoResponse, 31)
    int32_t command_flag;
    int32_t ms_stop_flag;
    int32_t card_id;
    std::string launch_code;  // 10-byte field
    std::string access_code;  // 20-byte field
    MvrCard card;
    std::string card_loard_time;  // 21-byte field
    int32_t advanced_ace_class;
    std::string card_bin;  // 4096-byte field
    MvrName name;
    int32_t card_reissued_count;
    int32_t card_status;
    int32_t card_veresion;
    MvrCustom custom;
    int32_t event_id[6];
    std::string carddata_update_text;  // 512-byte field
    MvrFriendInfo friend_list[4];
    MvrFriendId friend_id_list[10];
    std::string orvix_timestamp;  // 21-byte field
    int32_t orvix_guid;
    int32_t security_code;
    std::string orvix_name;  // 32-byte field
    std::string clan_name;  // 32-byte field
    int32_t clan_id;
    int32_t clan_flag;
    int32_t clan_rule_index;
    int32_t clan_rule_difficulty;
    std::string clangroup_name;  // 32-byte field
    int32_t clangroup_id;
    int32_t clangroup_flag;
    int32_t clangroup_rule_index;
    int32_t clangroup_rule_difficulty;
    int32_t orvix_flag;
    int32_t marge_flag;
    MvrRoboCustums orvix_custom[4];
    int32_t wish_list[5];
    int32_t chip_reserv[10];
    MvrBoostTicket boostticket[30];
    MvrBgmSetting bgm_setting;
    int32_t loading_type;
    int32_t event_stat[6];
    int32_t event_tmp_rank[6];
    int32_t evene_tmp_score[6];
    int32_t event_day_id[6];
    MvrRnkbtlStatusList event_rnkbtl_score[3];
    MvrRankingScore ranking_tmp_score[2];
    int32_t coop_tmp_score_id;
    MvrRankingScore coop_tmp_score;
    int32_t ev_tmp_score_id[6];
    MvrRankingScore ev_tmp_score[6];
    int32_t penalty_flag;
    std::string penalty_message;  // 21-byte field
    int32_t round_penalty_flag_count[8];
    int32_t mattrans_seq;
    MvrTransferMaterial mattrans_materials[4];
    int32_t mattrans_netitems;
    int32_t max_purchase_num[35];
};

class NetDataNetentryRequest : public NetDataRequestBase {
    QVD_NETDATA_COMMAND(NetDataNetentryRequest, 32)
    int32_t card_id;
    std::string launch_code;  // 10-byte field
    std::string access_code;  // 20-byte field
    int32_t card_reissued_count;
    std::string orvix_timestamp;  // 21-byte field
    int32_t orvix_guid;
    int32_t orvix_entry_result;
};

class NetDataNetentryResponse : public NetDataResponseBase {
    QVD_NETDATA_COMMAND(NetDataNetentryResponse, 33)
};

class NetDataCarddataRequest : public NetDataRequestBase {
    QVD_NETDATA_COMMAND(NetDataCarddataRequest, 34)
    int32_t card_id;
    std::string launch_code;  // 10-byte field
    std::string access_code;  // 20-byte field
    MvrCard card;
    int32_t card_veresion;
};

class NetDataCarddataResponse : public NetDataResponseBase {
    QVD_NETDATA_COMMAND(NetDataCarddataResponse, 35)
    MvrCard card;
    int32_t card_veresion;
    std::string carddata_update_text;  // 512-byte field
};

class NetDataReissuedRequest : public NetDataRequestBase {
    QVD_NETDATA_COMMAND(NetDataReissuedRequest, 36)
    int32_t card_id;
    std::string launch_code;  // 10-byte field
    std::string access_code;  // 20-byte field
    int32_t card_reissued_count;
    int32_t orvix_guid;
    int32_t orvix_entry_result;
    int32_t marge_flag;
};

class NetDataReissuedResponse : public NetDataResponseBase {
    QVD_NETDATA_COMMAND(NetDataReissuedResponse, 37)
};

class NetDataEventinfoRequest : public NetDataRequestBase {
    QVD_NETDATA_COMMAND(NetDataEventinfoRequest, 38)
    int32_t event_id[6];
    int32_t event_division[6];
};

class NetDataEventinfoResponse : public NetDataResponseBase {
    QVD_NETDATA_COMMAND(NetDataEventinfoResponse, 39)
    MvrEventAttr event_attr[6];
    MvrEventResult event_result[6];
};

class NetDataNicknameRequest : public NetDataRequestBase {
    QVD_NETDATA_COMMAND(NetDataNicknameRequest, 40)
};

class NetDataNicknameResponse : public NetDataResponseBase {
    QVD_NETDATA_COMMAND(NetDataNicknameResponse, 41)
    std::string nickname_update;  // 21-byte field
    std::string nickname_perts_string;  // 65535-byte field
};

class NetDataMatchingstatRequest : public NetDataRequestBase {
    QVD_NETDATA_COMMAND(NetDataMatchingstatRequest, 42)
    int32_t client_stat;
};

class NetDataAdvertiseinfoRequest : public NetDataRequestBase {
    QVD_NETDATA_COMMAND(NetDataAdvertiseinfoRequest, 44)
};

class NetDataAdvertiseinfoResponse : public NetDataResponseBase {
    QVD_NETDATA_COMMAND(NetDataAdvertiseinfoResponse, 45)
    int32_t publicity_image_id[3];
    MvrNextStage next_stage[4];
    int32_t next_stage_rank_border[2];
    std::string next_stage_start;  // 21-byte field
};

class NetDataModeinRequest : public NetDataRequestBase {
    QVD_NETDATA_COMMAND(NetDataModeinRequest, 46)
    int32_t card_id;
    int32_t mode;
    int32_t mode_sub_id;
    int32_t penalty_flag;
};

class NetDataDelivinstRequest : public NetDataRequestBase {
    QVD_NETDATA_COMMAND(NetDataDelivinstRequest, 48)
};

class NetDataDelivinstResponse : public NetDataResponseBase {
    QVD_NETDATA_COMMAND(NetDataDelivinstResponse, 49)
    int32_t instruction_id;
    std::string instruction_order_time;  // 21-byte field
    std::string instruction_release_time;  // 21-byte field
    int32_t instruction_interval[4];
    int32_t instruction_cloud[48];
    int32_t instruction_part_size;
    int32_t instruction_report_interval;
    int32_t instruction_flag;
    std::string instruction_partition;  // 65535-byte field
};

class NetDataDelivreportRequest : public NetDataRequestBase {
    QVD_NETDATA_COMMAND(NetDataDelivreportRequest, 50)
    int32_t report_type;
    std::string report_string;  // 65535-byte field
};

class NetDataPurchaceRequest : public NetDataRequestBase {
    QVD_NETDATA_COMMAND(NetDataPurchaceRequest, 52)
    int32_t card_id;
    int32_t item_id;
    int32_t material_id;
    int32_t material_num;
    std::string card_load_time;  // 21-byte field
};

class NetDataPurchaceResponse : public NetDataResponseBase {
    QVD_NETDATA_COMMAND(NetDataPurchaceResponse, 53)
};

class NetDataUnlockRequest : public NetDataRequestBase {
    QVD_NETDATA_COMMAND(NetDataUnlockRequest, 54)
    int32_t card_id;
    std::string launch_code;  // 10-byte field
    std::string access_code;  // 20-byte field
    std::string card_loard_time;  // 21-byte field
    int32_t card_flg;
};

class NetDataUnlockResponse : public NetDataResponseBase {
    QVD_NETDATA_COMMAND(NetDataUnlockResponse, 55)
};

class NetDataFriendRequest : public NetDataRequestBase {
    QVD_NETDATA_COMMAND(NetDataFriendRequest, 56)
    int32_t card_id;
};

class NetDataFriendResponse : public NetDataResponseBase {
    QVD_NETDATA_COMMAND(NetDataFriendResponse, 57)
    int32_t card_id;
    MvrFriendInfo friend_list[4];
};
