// The title-server command classes: one request and (for most commands) one response
// class per command. Each is declared once: a row of the registry below and its field
// table QVD_FIELDS_NetData<Name><Kind> (entries as in titleproto/mvr_record.h; the flags
// are those of titlecmd/cmd_engine.h). The class, with the common members of its base and
// its own fields as public data, and every operation derive from those two.
#pragma once
#include <cstdint>
#include <string>

#include "titlecmd/netdata_cmd.h"
#include "titleproto/mvr_records.h"

// The registry: command enum, name (the class is NetData<Name><Kind>), the stem of the
// command's wire name ("<stem>_request" / "<stem>_response") and the kind.
#define NETDATA_COMMANDS(X) \
    X( 0, Init,            init,           Request) \
    X( 1, Init,            init,           Response) \
    X( 2, Attend,          attend,         Request) \
    X( 3, Attend,          attend,         Response) \
    X( 4, Ping,            ping,           Request) \
    X( 5, Ping,            ping,           Response) \
    X( 6, Start,           start,          Request) \
    X( 7, Start,           start,          Response) \
    X( 8, End,             end,            Request) \
    X( 9, End,             end,            Response) \
    X(10, Imginfo,         imginfo,        Request) \
    X(11, Imginfo,         imginfo,        Response) \
    X(12, Image,           image,          Request) \
    X(13, Image,           image,          Response) \
    X(14, Ngword,          ngword,         Request) \
    X(15, Ngword,          ngword,         Response) \
    X(16, Rank,            rank,           Request) \
    X(17, Rank,            rank,           Response) \
    X(20, Params,          params,         Request) \
    X(21, Params,          params,         Response) \
    X(22, Seal,            seal,           Request) \
    X(23, Seal,            seal,           Response) \
    X(24, Cap,             cap,            Request) \
    X(25, Cap,             cap,            Response) \
    X(26, File,            file,           Request) \
    X(27, File,            file,           Response) \
    X(28, Places,          places,         Request) \
    X(29, Places,          places,         Response) \
    X(30, Cardinfo,        cardinfo,       Request) \
    X(31, Cardinfo,        cardinfo,       Response) \
    X(32, Netentry,        netentry,       Request) \
    X(33, Netentry,        netentry,       Response) \
    X(34, Carddata,        carddata,       Request) \
    X(35, Carddata,        carddata,       Response) \
    X(36, Reissued,        reissued,       Request) \
    X(37, Reissued,        reissued,       Response) \
    X(38, Eventinfo,       eventinfo,      Request) \
    X(39, Eventinfo,       eventinfo,      Response) \
    X(40, Nickname,        nickname,       Request) \
    X(41, Nickname,        nickname,       Response) \
    X(42, Matchingstat,    matchingstat,   Request) \
    X(44, Advertiseinfo,   advertiseinfo,  Request) \
    X(45, Advertiseinfo,   advertiseinfo,  Response) \
    X(46, Modein,          modein,         Request) \
    X(48, Delivinst,       delivinst,      Request) \
    X(49, Delivinst,       delivinst,      Response) \
    X(50, Delivreport,     delivreport,    Request) \
    X(52, Purchace,        purchace,       Request) \
    X(53, Purchace,        purchace,       Response) \
    X(54, Unlock,          unlock,         Request) \
    X(55, Unlock,          unlock,         Response) \
    X(56, Friend,          friend,         Request) \
    X(57, Friend,          friend,         Response)

// Own fields of each class, in the order of the text form, the dump and the binary form.
#define QVD_FIELDS_NetDataInitRequest(F) \
    F(text, title_version, 13) F(text, chip_serial, 11) F(i32, startup_mode) F(i32, satellite_id)

#define QVD_FIELDS_NetDataInitResponse(F) \
    F(i32, local_uid) F(text, db_start_time, 21) F(text, db_stop_time, 21)

#define QVD_FIELDS_NetDataAttendRequest(F) \
    F(text, errer_time, 21) F(i32, bonus_adder_type) F(i32, condition_flag)

#define QVD_FIELDS_NetDataAttendResponse(F) \
    F(text, ms_url, 128) F(i32, ms_port) F(i32, ms_ping) F(text, ms_close, 21) F(text, ms_open, 21) \
    F(text, ms_maintenance_time, 21) F(i32, ms_maintenance_week) F(i32, ms_match_flag) F(i32, dl_start) \
    F(i32, dl_interval) F(i32, time_offpeak_sta) F(i32, time_offpeak_end) F(i32, time_global_b_sta) \
    F(i32, time_global_b_end) F(i32s, map_id, 46) F(i32s, map_id_b, 46) F(recs, rules, MvrRule, 16) \
    F(i32, illegal_delay) F(i32, illegal_recovery) F(i32, exchange_rate) F(i32, max_exchange_rearity) \
    F(i32, material_daily_bonus_table) F(i32, material_daily_bonus_num) F(i32, material_bonus_probability) \
    F(i32, material_multi_ratio) F(i32, bonus_adder_open) F(i32, gp_by_1credit) F(i32, gp_by_2credit) \
    F(i32, gp_by_3credit) F(i32, gp_by_5credit) F(i32, gp_continue_bonus) F(i32, gp_bonus_count) \
    F(i32, gp_tutorial1) F(i32, gp_tutorial2) F(i32, gp_color_change) F(i32, gp_character_change) \
    F(f32, gp_rate_tempmap) F(f32, cp_rate_on_time) F(i32, cp_rate_by_gp) F(i32, cp_max) \
    F(i32, chip_max_battle_time) F(i32, chip_max_point) F(i32, new_material_probability) \
    F(i32, sv_setting_version) F(i32, rank_battle_count_max) F(i32, max_scrm_rank) F(i32, max_team_scrm_rank) \
    F(i32, token_have_max) F(i32, token_battle_bonus_num) F(i32, token_battle_bonus_table) \
    F(i32, token_battle_bonus_change_prob) F(i32, rank_up_bonus_table) F(i32, win_bonus_daily_kind) \
    F(i32, win_bonus_daily_num) F(i32, win_bonus_weekly_kind) F(i32, win_bonus_weekly_num) \
    F(i32, max_advanced_ace_round) F(i32, advanced_base_point) F(i32, max_token_kind) \
    F(text, ngword_update, 21) F(text, ranking_update, 21) F(text, event_update, 21) F(text, seal_update, 21) \
    F(text, cap_update, 21) F(text, paramadjust_update, 21) F(text, placelist_update, 21) \
    F(text, nickname_update, 21) F(text, attend_update, 21) F(text, book_keep_flg, 16) F(i32, ms_stop_flag) \
    F(i32, pushed_flag) F(i32, extra_flag) F(rec, ranking_coefficient, MvrRankingCoefficient) \
    F(recs, tradeItem, MvrTradeItem, 64) F(recs, event_attr, MvrEventAttr, 6) \
    F(recs, event_param, MvrEventParam, 6) F(recs, event_result, MvrEventResult, 6) \
    F(recs, ranking, MvrCstmItmSoldier, 4)

#define QVD_FIELDS_NetDataPingRequest(F) \
    F(i32, bk_save_count) F(i32s, http_error_code, 4) F(i32s, http_error_count, 4) F(text, book_keep1, 5125) \
    F(i32, book_keep_id) F(i32, opcmd_id) F(i32, opcmd_exec_stat) F(i32, opcmd_response_code)

#define QVD_FIELDS_NetDataPingResponse(F) \
    F(text, attend_update, 21) F(text, book_keep_flg, 16) F(i32, ms_stop_flag) F(i32, client_stat) \
    F(text, news_text, 388) F(i32, news_kind) F(text, news_update, 21) F(i32, book_keep_id) \
    F(text, book_keep_req_time, 21) F(i32, file_type) F(text, file_file_name, 256) F(i32, file_command_id) \
    F(i32, file_unit_size) F(i32, file_interval) F(i32, opcmd_id) F(i32, opcmd_command) F(i32, opcmd_param)

#define QVD_FIELDS_NetDataStartRequest(F) \
    F(i32, card_id) F(text, launch_code, 10, cmd::kSecret) F(text, access_code, 20, cmd::kSecret) \
    F(i32, update_count) F(i32, card_flg)

#define QVD_FIELDS_NetDataStartResponse(F) \
    F(i32, ms_stop_flag) F(i32, card_id) F(i32s, new_items, 24)

#define QVD_FIELDS_NetDataEndRequest(F) \
    F(i32, command_flag) F(i32, card_id) F(text, launch_code, 10, cmd::kSecret) \
    F(text, access_code, 20, cmd::kSecret) F(rec, card, MvrCard) F(text, card_loard_time, 21) \
    F(i32, final_flag) F(recs, friend_id_list, MvrFriendId, 10) F(text, round_start, 21) \
    F(text, round_end, 21) F(i32, round_score) F(i32, round_event_point) F(i32, round_ranking_score) \
    F(i32, round_battle_id) F(i32, round_stage) F(i32, round_rile_id) F(i32, round_rule_time) \
    F(i32, round_in_count) F(i32, round_winner) F(i32, round_factor) F(i32, round_result_flag) \
    F(i32, round_team) F(i32, round_interval) F(i32, round_ctrl_point_num) F(i32, raoud_snap_count) \
    F(i32s, round_snap_pts_battle, 120) F(i32s, round_snap_pts_support, 120) \
    F(i32s, round_snap_pts_conquer, 120) F(i32s, round_snap_soldier, 120) F(i32s, round_snap_pos, 240) \
    F(i32s, round_snap_ctrl_point, 1200) F(i32s, round_snap_team_vital, 240) F(i32, round_kill) \
    F(i32, round_downed) F(i32, round_destoryed) F(i32, round_clan_kill) F(i32, round_clan_downed) \
    F(i32, round_clan_destoryed) F(i32, round_ranking) F(i32, round_mvp_flag) F(i32, round_clan) \
    F(recs, round_soldier_result, RoundSoldier, 4) F(i32, round_difficulty) \
    F(i32, round_coop_total_kill_emy_bot) F(i32, round_coop_total_kill_sma_bot) \
    F(i32, round_coop_total_kill_ace_bot) F(i32, round_coop_total_kill_zako) F(i32, round_coop_total_unit) \
    F(i32, round_coop_invasion) F(i32, round_coop_invasion_failure) F(i32, round_coop_core_damage) \
    F(i32, round_coop_boss_down_count) F(i32, round_coop_kill_emy_bot) F(i32, round_coop_kill_sma_bot) \
    F(i32, round_coop_kill_ace_bot) F(i32, round_coop_kill_zako) F(i32, round_coop_named_bot_id) \
    F(i32, round_coop_appear_named_bot) F(i32, round_coop_repulse_named_bot) \
    F(f32, round_coop_zako_phase_time) F(f32, round_coop_boss_phase_time) F(i32, round_unplug) \
    F(i32s, round_chat_mute_cid, 9) F(i32s, token_get_count, 6) F(i32s, token_pay_count, 6) \
    F(i32s, token_buy_count, 6) F(i32s, new_items, 24) F(i32, new_items_add_flag) F(i32, event_join_id) \
    F(i32, event_join_score) F(i32, event_join_day_id) F(i32, event_join_division) F(i32, event_battle_id) \
    F(i32, event_power_move)

#define QVD_FIELDS_NetDataEndResponse(F) \
    F(i32, ms_stop_flag) F(i32, card_id) F(i32, card_status) F(recs, friend_id_list, MvrFriendId, 10) \
    F(i32, orvix_flag)

#define QVD_FIELDS_NetDataImginfoRequest(F)

#define QVD_FIELDS_NetDataImginfoResponse(F) \
    F(i32, image_list_id) F(text, image_open_time, 21) F(text, image_close_time, 21) \
    F(text, image_release_time, 21) F(i32, image_dl_interval) F(text, image_filelist, 1024)

#define QVD_FIELDS_NetDataImageRequest(F) \
    F(i32, image_file_id) F(i32, image_file_section) F(i32, image_file_size)

#define QVD_FIELDS_NetDataImageResponse(F) \
    F(text, image_file_binary, 65535, cmd::kContent) F(i32, image_file_size) F(i32, image_crc)

#define QVD_FIELDS_NetDataNgwordRequest(F)

#define QVD_FIELDS_NetDataNgwordResponse(F) \
    F(text, ng_word, 16384)

#define QVD_FIELDS_NetDataRankRequest(F) \
    F(text, ranking_flag, 8)

#define QVD_FIELDS_NetDataRankResponse(F) \
    F(text, ranking_flag, 8) F(i32, ranking_data_version) F(text, ranking_start, 21) F(text, ranking_end, 21) \
    F(i32, ranking_is_compleat) F(i32, ranking_month) F(text, ranking_param, 65536)

#define QVD_FIELDS_NetDataParamsRequest(F)

#define QVD_FIELDS_NetDataParamsResponse(F) \
    F(text, update_timestamp, 21) F(i32, param_update) F(f32s, param_floatval, 256) F(i32s, param_intbal, 256)

#define QVD_FIELDS_NetDataSealRequest(F)

#define QVD_FIELDS_NetDataSealResponse(F) \
    F(text, update_timestamp, 21) F(i32, param_update) F(i32s, seal_item_id, 256)

#define QVD_FIELDS_NetDataCapRequest(F)

#define QVD_FIELDS_NetDataCapResponse(F) \
    F(text, update_timestamp, 21) F(i32, cap_update) F(text, have_item, 2049) F(text, have_avater, 1025) \
    F(i32, cap_open_rank)

#define QVD_FIELDS_NetDataFileRequest(F) \
    F(text, file_file_name, 256) F(i32, file_command_id) F(text, file_date, 21) F(i32, file_file_index) \
    F(i32, file_file_count) F(i32, file_index) F(i32, file_all_count) F(i32, file_crc) \
    F(text, file_image, 65536, cmd::kContent)

#define QVD_FIELDS_NetDataFileResponse(F) \
    F(i32, file_file_index) F(i32, file_index)

#define QVD_FIELDS_NetDataPlacesRequest(F)

#define QVD_FIELDS_NetDataPlacesResponse(F) \
    F(text, placelist_update, 21) F(text, placelist, 65536)

#define QVD_FIELDS_NetDataCardinfoRequest(F) \
    F(i32, card_id) F(text, launch_code, 10, cmd::kSecret) F(text, access_code, 20, cmd::kSecret) \
    F(i32, card_flg) F(i32, card_reissued_count) F(i32, is_used_stat)

#define QVD_FIELDS_NetDataCardinfoResponse(F) \
    F(i32, command_flag) F(i32, ms_stop_flag) F(i32, card_id) F(text, launch_code, 10, cmd::kSecret) \
    F(text, access_code, 20, cmd::kSecret) F(rec, card, MvrCard) F(text, card_loard_time, 21) \
    F(i32, advanced_ace_class) F(text, card_bin, 4096) F(rec, name, MvrName) F(i32, card_reissued_count) \
    F(i32, card_status) F(i32, card_veresion) F(rec, custom, MvrCustom) F(i32s, event_id, 6) \
    F(text, carddata_update_text, 512) F(recs, friend_list, MvrFriendInfo, 4, cmd::kRestAllowed) \
    F(recs, friend_id_list, MvrFriendId, 10, cmd::kRestAllowed) F(text, orvix_timestamp, 21) \
    F(i32, orvix_guid) F(i32, security_code, cmd::kSecret) F(text, orvix_name, 32) F(text, clan_name, 32) \
    F(i32, clan_id) F(i32, clan_flag) F(i32, clan_rule_index) F(i32, clan_rule_difficulty) \
    F(text, clangroup_name, 32) F(i32, clangroup_id) F(i32, clangroup_flag) F(i32, clangroup_rule_index) \
    F(i32, clangroup_rule_difficulty) F(i32, orvix_flag) F(i32, marge_flag) \
    F(recs, orvix_custom, MvrRoboCustums, 4, cmd::kRestAllowed) F(i32s, wish_list, 5) F(i32s, chip_reserv, 10) \
    F(recs, boostticket, MvrBoostTicket, 30, cmd::kRestAllowed) F(rec, bgm_setting, MvrBgmSetting) \
    F(i32, loading_type) F(i32s, event_stat, 6) F(i32s, event_tmp_rank, 6) F(i32s, evene_tmp_score, 6) \
    F(i32s, event_day_id, 6) F(recs, event_rnkbtl_score, MvrRnkbtlStatusList, 3, cmd::kRestAllowed) \
    F(recs, ranking_tmp_score, MvrRankingScore, 2, cmd::kRestAllowed) F(i32, coop_tmp_score_id) \
    F(rec, coop_tmp_score, MvrRankingScore) F(i32s, ev_tmp_score_id, 6) \
    F(recs, ev_tmp_score, MvrRankingScore, 6, cmd::kRestAllowed) F(i32, penalty_flag) \
    F(text, penalty_message, 21) F(i32s, round_penalty_flag_count, 8) F(i32, mattrans_seq) \
    F(recs, mattrans_materials, MvrTransferMaterial, 4, cmd::kRestAllowed) F(i32, mattrans_netitems) \
    F(i32s, max_purchase_num, 35)

#define QVD_FIELDS_NetDataNetentryRequest(F) \
    F(i32, card_id) F(text, launch_code, 10, cmd::kSecret) F(text, access_code, 20, cmd::kSecret) \
    F(i32, card_reissued_count) F(text, orvix_timestamp, 21) F(i32, orvix_guid) F(i32, orvix_entry_result)

#define QVD_FIELDS_NetDataNetentryResponse(F)

#define QVD_FIELDS_NetDataCarddataRequest(F) \
    F(i32, card_id) F(text, launch_code, 10, cmd::kSecret) F(text, access_code, 20, cmd::kSecret) \
    F(rec, card, MvrCard) F(i32, card_veresion)

#define QVD_FIELDS_NetDataCarddataResponse(F) \
    F(rec, card, MvrCard) F(i32, card_veresion) F(text, carddata_update_text, 512)

#define QVD_FIELDS_NetDataReissuedRequest(F) \
    F(i32, card_id) F(text, launch_code, 10, cmd::kSecret) F(text, access_code, 20, cmd::kSecret) \
    F(i32, card_reissued_count) F(i32, orvix_guid) F(i32, orvix_entry_result) F(i32, marge_flag)

#define QVD_FIELDS_NetDataReissuedResponse(F)

#define QVD_FIELDS_NetDataEventinfoRequest(F) \
    F(i32s, event_id, 6) F(i32s, event_division, 6)

#define QVD_FIELDS_NetDataEventinfoResponse(F) \
    F(recs, event_attr, MvrEventAttr, 6) F(recs, event_result, MvrEventResult, 6)

#define QVD_FIELDS_NetDataNicknameRequest(F)

#define QVD_FIELDS_NetDataNicknameResponse(F) \
    F(text, nickname_update, 21) F(text, nickname_perts_string, 65535, cmd::kEscapeOnly)

#define QVD_FIELDS_NetDataMatchingstatRequest(F) \
    F(i32, client_stat)

#define QVD_FIELDS_NetDataAdvertiseinfoRequest(F)

#define QVD_FIELDS_NetDataAdvertiseinfoResponse(F) \
    F(i32s, publicity_image_id, 3) F(recs, next_stage, MvrNextStage, 4) F(i32s, next_stage_rank_border, 2) \
    F(text, next_stage_start, 21)

#define QVD_FIELDS_NetDataModeinRequest(F) \
    F(i32, card_id) F(i32, mode) F(i32, mode_sub_id) F(i32, penalty_flag)

#define QVD_FIELDS_NetDataDelivinstRequest(F)

#define QVD_FIELDS_NetDataDelivinstResponse(F) \
    F(i32, instruction_id) F(text, instruction_order_time, 21) F(text, instruction_release_time, 21) \
    F(i32s, instruction_interval, 4) F(i32s, instruction_cloud, 48) F(i32, instruction_part_size) \
    F(i32, instruction_report_interval) F(i32, instruction_flag) F(text, instruction_partition, 65535)

#define QVD_FIELDS_NetDataDelivreportRequest(F) \
    F(i32, report_type) F(text, report_string, 65535)

#define QVD_FIELDS_NetDataPurchaceRequest(F) \
    F(i32, card_id) F(i32, item_id) F(i32, material_id) F(i32, material_num) F(text, card_load_time, 21)

#define QVD_FIELDS_NetDataPurchaceResponse(F)

#define QVD_FIELDS_NetDataUnlockRequest(F) \
    F(i32, card_id) F(text, launch_code, 10, cmd::kSecret) F(text, access_code, 20, cmd::kSecret) \
    F(text, card_loard_time, 21) F(i32, card_flg)

#define QVD_FIELDS_NetDataUnlockResponse(F)

#define QVD_FIELDS_NetDataFriendRequest(F) \
    F(i32, card_id)

#define QVD_FIELDS_NetDataFriendResponse(F) \
    F(i32, card_id) F(recs, friend_list, MvrFriendInfo, 4)


#define QVD_NETDATA_CLASS(E, Name, stem, Kind)                                         \
    class NetData##Name##Kind : public NetData##Kind##Base {                         \
        QVD_NETDATA_COMMAND(NetData##Name##Kind, E, #stem QVD_NETDATA_SUFFIX_##Kind) \
    };
NETDATA_COMMANDS(QVD_NETDATA_CLASS)
#undef QVD_NETDATA_CLASS
