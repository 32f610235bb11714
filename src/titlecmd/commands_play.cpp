// Field lists of the commands of play start, mode entry and play end.
#include "titlecmd/cmd_engine.h"
#include "titlecmd/netdata_commands.h"

template <class S, class V> void NetDataStartRequest::fields(S& s, V& v) {
    v.i32("card_id", s.card_id);
    v.text("launch_code", s.launch_code, 10, cmd::kSecret);
    v.text("access_code", s.access_code, 20, cmd::kSecret);
    v.i32("update_count", s.update_count);
    v.i32("card_flg", s.card_flg);
}
QVD_NETDATA_DEFINE(NetDataStartRequest, "start_request")

template <class S, class V> void NetDataStartResponse::fields(S& s, V& v) {
    v.i32("ms_stop_flag", s.ms_stop_flag);
    v.i32("card_id", s.card_id);
    v.i32s("new_items", s.new_items);
}
QVD_NETDATA_DEFINE(NetDataStartResponse, "start_response")

template <class S, class V> void NetDataEndRequest::fields(S& s, V& v) {
    v.i32("command_flag", s.command_flag);
    v.i32("card_id", s.card_id);
    v.text("launch_code", s.launch_code, 10, cmd::kSecret);
    v.text("access_code", s.access_code, 20, cmd::kSecret);
    v.rec("card", s.card);
    v.text("card_loard_time", s.card_loard_time, 21);
    v.i32("final_flag", s.final_flag);
    v.recs("friend_id_list", s.friend_id_list);
    v.text("round_start", s.round_start, 21);
    v.text("round_end", s.round_end, 21);
    v.i32("round_score", s.round_score);
    v.i32("round_event_point", s.round_event_point);
    v.i32("round_ranking_score", s.round_ranking_score);
    v.i32("round_battle_id", s.round_battle_id);
    v.i32("round_stage", s.round_stage);
    v.i32("round_rile_id", s.round_rile_id);
    v.i32("round_rule_time", s.round_rule_time);
    v.i32("round_in_count", s.round_in_count);
    v.i32("round_winner", s.round_winner);
    v.i32("round_factor", s.round_factor);
    v.i32("round_result_flag", s.round_result_flag);
    v.i32("round_team", s.round_team);
    v.i32("round_interval", s.round_interval);
    v.i32("round_ctrl_point_num", s.round_ctrl_point_num);
    v.i32("raoud_snap_count", s.raoud_snap_count);
    v.i32s("round_snap_pts_battle", s.round_snap_pts_battle);
    v.i32s("round_snap_pts_support", s.round_snap_pts_support);
    v.i32s("round_snap_pts_conquer", s.round_snap_pts_conquer);
    v.i32s("round_snap_soldier", s.round_snap_soldier);
    v.i32s("round_snap_pos", s.round_snap_pos);
    v.i32s("round_snap_ctrl_point", s.round_snap_ctrl_point);
    v.i32s("round_snap_team_vital", s.round_snap_team_vital);
    v.i32("round_kill", s.round_kill);
    v.i32("round_downed", s.round_downed);
    v.i32("round_destoryed", s.round_destoryed);
    v.i32("round_clan_kill", s.round_clan_kill);
    v.i32("round_clan_downed", s.round_clan_downed);
    v.i32("round_clan_destoryed", s.round_clan_destoryed);
    v.i32("round_ranking", s.round_ranking);
    v.i32("round_mvp_flag", s.round_mvp_flag);
    v.i32("round_clan", s.round_clan);
    v.recs("round_soldier_result", s.round_soldier_result);
    v.i32("round_difficulty", s.round_difficulty);
    v.i32("round_coop_total_kill_emy_bot", s.round_coop_total_kill_emy_bot);
    v.i32("round_coop_total_kill_sma_bot", s.round_coop_total_kill_sma_bot);
    v.i32("round_coop_total_kill_ace_bot", s.round_coop_total_kill_ace_bot);
    v.i32("round_coop_total_kill_zako", s.round_coop_total_kill_zako);
    v.i32("round_coop_total_unit", s.round_coop_total_unit);
    v.i32("round_coop_invasion", s.round_coop_invasion);
    v.i32("round_coop_invasion_failure", s.round_coop_invasion_failure);
    v.i32("round_coop_core_damage", s.round_coop_core_damage);
    v.i32("round_coop_boss_down_count", s.round_coop_boss_down_count);
    v.i32("round_coop_kill_emy_bot", s.round_coop_kill_emy_bot);
    v.i32("round_coop_kill_sma_bot", s.round_coop_kill_sma_bot);
    v.i32("round_coop_kill_ace_bot", s.round_coop_kill_ace_bot);
    v.i32("round_coop_kill_zako", s.round_coop_kill_zako);
    v.i32("round_coop_named_bot_id", s.round_coop_named_bot_id);
    v.i32("round_coop_appear_named_bot", s.round_coop_appear_named_bot);
    v.i32("round_coop_repulse_named_bot", s.round_coop_repulse_named_bot);
    v.f32("round_coop_zako_phase_time", s.round_coop_zako_phase_time);
    v.f32("round_coop_boss_phase_time", s.round_coop_boss_phase_time);
    v.i32("round_unplug", s.round_unplug);
    v.i32s("round_chat_mute_cid", s.round_chat_mute_cid);
    v.i32s("token_get_count", s.token_get_count);
    v.i32s("token_pay_count", s.token_pay_count);
    v.i32s("token_buy_count", s.token_buy_count);
    v.i32s("new_items", s.new_items);
    v.i32("new_items_add_flag", s.new_items_add_flag);
    v.i32("event_join_id", s.event_join_id);
    v.i32("event_join_score", s.event_join_score);
    v.i32("event_join_day_id", s.event_join_day_id);
    v.i32("event_join_division", s.event_join_division);
    v.i32("event_battle_id", s.event_battle_id);
    v.i32("event_power_move", s.event_power_move);
}
QVD_NETDATA_DEFINE(NetDataEndRequest, "end_request")

template <class S, class V> void NetDataEndResponse::fields(S& s, V& v) {
    v.i32("ms_stop_flag", s.ms_stop_flag);
    v.i32("card_id", s.card_id);
    v.i32("card_status", s.card_status);
    v.recs("friend_id_list", s.friend_id_list);
    v.i32("orvix_flag", s.orvix_flag);
}
QVD_NETDATA_DEFINE(NetDataEndResponse, "end_response")

template <class S, class V> void NetDataModeinRequest::fields(S& s, V& v) {
    v.i32("card_id", s.card_id);
    v.i32("mode", s.mode);
    v.i32("mode_sub_id", s.mode_sub_id);
    v.i32("penalty_flag", s.penalty_flag);
}
QVD_NETDATA_DEFINE(NetDataModeinRequest, "modein_request")
