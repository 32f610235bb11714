// Field lists of the commands of session opening, attendance, keep-alive, events, parameters and advertising.
#include "titlecmd/cmd_engine.h"
#include "titlecmd/netdata_commands.h"

template <class S, class V> void NetDataInitRequest::fields(S& s, V& v) {
    v.text("title_version", s.title_version, 13);
    v.text("chip_serial", s.chip_serial, 11);
    v.i32("startup_mode", s.startup_mode);
    v.i32("satellite_id", s.satellite_id);
}
QVD_NETDATA_DEFINE(NetDataInitRequest, "init_request")

template <class S, class V> void NetDataInitResponse::fields(S& s, V& v) {
    v.i32("local_uid", s.local_uid);
    v.text("db_start_time", s.db_start_time, 21);
    v.text("db_stop_time", s.db_stop_time, 21);
}
QVD_NETDATA_DEFINE(NetDataInitResponse, "init_response")

template <class S, class V> void NetDataAttendRequest::fields(S& s, V& v) {
    v.text("errer_time", s.errer_time, 21);
    v.i32("bonus_adder_type", s.bonus_adder_type);
    v.i32("condition_flag", s.condition_flag);
}
QVD_NETDATA_DEFINE(NetDataAttendRequest, "attend_request")

template <class S, class V> void NetDataAttendResponse::fields(S& s, V& v) {
    v.text("ms_url", s.ms_url, 128);
    v.i32("ms_port", s.ms_port);
    v.i32("ms_ping", s.ms_ping);
    v.text("ms_close", s.ms_close, 21);
    v.text("ms_open", s.ms_open, 21);
    v.text("ms_maintenance_time", s.ms_maintenance_time, 21);
    v.i32("ms_maintenance_week", s.ms_maintenance_week);
    v.i32("ms_match_flag", s.ms_match_flag);
    v.i32("dl_start", s.dl_start);
    v.i32("dl_interval", s.dl_interval);
    v.i32("time_offpeak_sta", s.time_offpeak_sta);
    v.i32("time_offpeak_end", s.time_offpeak_end);
    v.i32("time_global_b_sta", s.time_global_b_sta);
    v.i32("time_global_b_end", s.time_global_b_end);
    v.i32s("map_id", s.map_id);
    v.i32s("map_id_b", s.map_id_b);
    v.recs("rules", s.rules);
    v.i32("illegal_delay", s.illegal_delay);
    v.i32("illegal_recovery", s.illegal_recovery);
    v.i32("exchange_rate", s.exchange_rate);
    v.i32("max_exchange_rearity", s.max_exchange_rearity);
    v.i32("material_daily_bonus_table", s.material_daily_bonus_table);
    v.i32("material_daily_bonus_num", s.material_daily_bonus_num);
    v.i32("material_bonus_probability", s.material_bonus_probability);
    v.i32("material_multi_ratio", s.material_multi_ratio);
    v.i32("bonus_adder_open", s.bonus_adder_open);
    v.i32("gp_by_1credit", s.gp_by_1credit);
    v.i32("gp_by_2credit", s.gp_by_2credit);
    v.i32("gp_by_3credit", s.gp_by_3credit);
    v.i32("gp_by_5credit", s.gp_by_5credit);
    v.i32("gp_continue_bonus", s.gp_continue_bonus);
    v.i32("gp_bonus_count", s.gp_bonus_count);
    v.i32("gp_tutorial1", s.gp_tutorial1);
    v.i32("gp_tutorial2", s.gp_tutorial2);
    v.i32("gp_color_change", s.gp_color_change);
    v.i32("gp_character_change", s.gp_character_change);
    v.f32("gp_rate_tempmap", s.gp_rate_tempmap);
    v.f32("cp_rate_on_time", s.cp_rate_on_time);
    v.i32("cp_rate_by_gp", s.cp_rate_by_gp);
    v.i32("cp_max", s.cp_max);
    v.i32("chip_max_battle_time", s.chip_max_battle_time);
    v.i32("chip_max_point", s.chip_max_point);
    v.i32("new_material_probability", s.new_material_probability);
    v.i32("sv_setting_version", s.sv_setting_version);
    v.i32("rank_battle_count_max", s.rank_battle_count_max);
    v.i32("max_scrm_rank", s.max_scrm_rank);
    v.i32("max_team_scrm_rank", s.max_team_scrm_rank);
    v.i32("token_have_max", s.token_have_max);
    v.i32("token_battle_bonus_num", s.token_battle_bonus_num);
    v.i32("token_battle_bonus_table", s.token_battle_bonus_table);
    v.i32("token_battle_bonus_change_prob", s.token_battle_bonus_change_prob);
    v.i32("rank_up_bonus_table", s.rank_up_bonus_table);
    v.i32("win_bonus_daily_kind", s.win_bonus_daily_kind);
    v.i32("win_bonus_daily_num", s.win_bonus_daily_num);
    v.i32("win_bonus_weekly_kind", s.win_bonus_weekly_kind);
    v.i32("win_bonus_weekly_num", s.win_bonus_weekly_num);
    v.i32("max_advanced_ace_round", s.max_advanced_ace_round);
    v.i32("advanced_base_point", s.advanced_base_point);
    v.i32("max_token_kind", s.max_token_kind);
    v.text("ngword_update", s.ngword_update, 21);
    v.text("ranking_update", s.ranking_update, 21);
    v.text("event_update", s.event_update, 21);
    v.text("seal_update", s.seal_update, 21);
    v.text("cap_update", s.cap_update, 21);
    v.text("paramadjust_update", s.paramadjust_update, 21);
    v.text("placelist_update", s.placelist_update, 21);
    v.text("nickname_update", s.nickname_update, 21);
    v.text("attend_update", s.attend_update, 21);
    v.text("book_keep_flg", s.book_keep_flg, 16);
    v.i32("ms_stop_flag", s.ms_stop_flag);
    v.i32("pushed_flag", s.pushed_flag);
    v.i32("extra_flag", s.extra_flag);
    v.rec("ranking_coefficient", s.ranking_coefficient);
    v.recs("tradeItem", s.tradeItem);
    v.recs("event_attr", s.event_attr);
    v.recs("event_param", s.event_param);
    v.recs("event_result", s.event_result);
    v.recs("ranking", s.ranking);
}
QVD_NETDATA_DEFINE(NetDataAttendResponse, "attend_response")

template <class S, class V> void NetDataPingRequest::fields(S& s, V& v) {
    v.i32("bk_save_count", s.bk_save_count);
    v.i32s("http_error_code", s.http_error_code);
    v.i32s("http_error_count", s.http_error_count);
    v.text("book_keep1", s.book_keep1, 5125);
    v.i32("book_keep_id", s.book_keep_id);
    v.i32("opcmd_id", s.opcmd_id);
    v.i32("opcmd_exec_stat", s.opcmd_exec_stat);
    v.i32("opcmd_response_code", s.opcmd_response_code);
}
QVD_NETDATA_DEFINE(NetDataPingRequest, "ping_request")

template <class S, class V> void NetDataPingResponse::fields(S& s, V& v) {
    v.text("attend_update", s.attend_update, 21);
    v.text("book_keep_flg", s.book_keep_flg, 16);
    v.i32("ms_stop_flag", s.ms_stop_flag);
    v.i32("client_stat", s.client_stat);
    v.text("news_text", s.news_text, 388);
    v.i32("news_kind", s.news_kind);
    v.text("news_update", s.news_update, 21);
    v.i32("book_keep_id", s.book_keep_id);
    v.text("book_keep_req_time", s.book_keep_req_time, 21);
    v.i32("file_type", s.file_type);
    v.text("file_file_name", s.file_file_name, 256);
    v.i32("file_command_id", s.file_command_id);
    v.i32("file_unit_size", s.file_unit_size);
    v.i32("file_interval", s.file_interval);
    v.i32("opcmd_id", s.opcmd_id);
    v.i32("opcmd_command", s.opcmd_command);
    v.i32("opcmd_param", s.opcmd_param);
}
QVD_NETDATA_DEFINE(NetDataPingResponse, "ping_response")

template <class S, class V> void NetDataParamsRequest::fields(S& s, V& v) {
    (void)s;
    (void)v;
}
QVD_NETDATA_DEFINE(NetDataParamsRequest, "params_request")

template <class S, class V> void NetDataParamsResponse::fields(S& s, V& v) {
    v.text("update_timestamp", s.update_timestamp, 21);
    v.i32("param_update", s.param_update);
    v.f32s("param_floatval", s.param_floatval);
    v.i32s("param_intbal", s.param_intbal);
}
QVD_NETDATA_DEFINE(NetDataParamsResponse, "params_response")

template <class S, class V> void NetDataSealRequest::fields(S& s, V& v) {
    (void)s;
    (void)v;
}
QVD_NETDATA_DEFINE(NetDataSealRequest, "seal_request")

template <class S, class V> void NetDataSealResponse::fields(S& s, V& v) {
    v.text("update_timestamp", s.update_timestamp, 21);
    v.i32("param_update", s.param_update);
    v.i32s("seal_item_id", s.seal_item_id);
}
QVD_NETDATA_DEFINE(NetDataSealResponse, "seal_response")

template <class S, class V> void NetDataCapRequest::fields(S& s, V& v) {
    (void)s;
    (void)v;
}
QVD_NETDATA_DEFINE(NetDataCapRequest, "cap_request")

template <class S, class V> void NetDataCapResponse::fields(S& s, V& v) {
    v.text("update_timestamp", s.update_timestamp, 21);
    v.i32("cap_update", s.cap_update);
    v.text("have_item", s.have_item, 2049);
    v.text("have_avater", s.have_avater, 1025);
    v.i32("cap_open_rank", s.cap_open_rank);
}
QVD_NETDATA_DEFINE(NetDataCapResponse, "cap_response")

template <class S, class V> void NetDataEventinfoRequest::fields(S& s, V& v) {
    v.i32s("event_id", s.event_id);
    v.i32s("event_division", s.event_division);
}
QVD_NETDATA_DEFINE(NetDataEventinfoRequest, "eventinfo_request")

template <class S, class V> void NetDataEventinfoResponse::fields(S& s, V& v) {
    v.recs("event_attr", s.event_attr);
    v.recs("event_result", s.event_result);
}
QVD_NETDATA_DEFINE(NetDataEventinfoResponse, "eventinfo_response")

template <class S, class V> void NetDataMatchingstatRequest::fields(S& s, V& v) {
    v.i32("client_stat", s.client_stat);
}
QVD_NETDATA_DEFINE(NetDataMatchingstatRequest, "matchingstat_request")

template <class S, class V> void NetDataAdvertiseinfoRequest::fields(S& s, V& v) {
    (void)s;
    (void)v;
}
QVD_NETDATA_DEFINE(NetDataAdvertiseinfoRequest, "advertiseinfo_request")

template <class S, class V> void NetDataAdvertiseinfoResponse::fields(S& s, V& v) {
    v.i32s("publicity_image_id", s.publicity_image_id);
    v.recs("next_stage", s.next_stage);
    v.i32s("next_stage_rank_border", s.next_stage_rank_border);
    v.text("next_stage_start", s.next_stage_start, 21);
}
QVD_NETDATA_DEFINE(NetDataAdvertiseinfoResponse, "advertiseinfo_response")
