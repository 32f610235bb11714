// Field lists of the commands of card information, card data, web-service entry, reissue, unlock, purchases and friends.
#include "titlecmd/cmd_engine.h"
#include "titlecmd/netdata_commands.h"

template <class S, class V> void NetDataCardinfoRequest::fields(S& s, V& v) {
    v.i32("card_id", s.card_id);
    v.text("launch_code", s.launch_code, 10, cmd::kSecret);
    v.text("access_code", s.access_code, 20, cmd::kSecret);
    v.i32("card_flg", s.card_flg);
    v.i32("card_reissued_count", s.card_reissued_count);
    v.i32("is_used_stat", s.is_used_stat);
}
QVD_NETDATA_DEFINE(NetDataCardinfoRequest, "cardinfo_request")

template <class S, class V> void NetDataCardinfoResponse::fields(S& s, V& v) {
    v.i32("command_flag", s.command_flag);
    v.i32("ms_stop_flag", s.ms_stop_flag);
    v.i32("card_id", s.card_id);
    v.text("launch_code", s.launch_code, 10, cmd::kSecret);
    v.text("access_code", s.access_code, 20, cmd::kSecret);
    v.rec("card", s.card);
    v.text("card_loard_time", s.card_loard_time, 21);
    v.i32("advanced_ace_class", s.advanced_ace_class);
    v.text("card_bin", s.card_bin, 4096);
    v.rec("name", s.name);
    v.i32("card_reissued_count", s.card_reissued_count);
    v.i32("card_status", s.card_status);
    v.i32("card_veresion", s.card_veresion);
    v.rec("custom", s.custom);
    v.i32s("event_id", s.event_id);
    v.text("carddata_update_text", s.carddata_update_text, 512);
    v.recs("friend_list", s.friend_list, cmd::kRestAllowed);
    v.recs("friend_id_list", s.friend_id_list, cmd::kRestAllowed);
    v.text("orvix_timestamp", s.orvix_timestamp, 21);
    v.i32("orvix_guid", s.orvix_guid);
    v.i32("security_code", s.security_code, cmd::kSecret);
    v.text("orvix_name", s.orvix_name, 32);
    v.text("clan_name", s.clan_name, 32);
    v.i32("clan_id", s.clan_id);
    v.i32("clan_flag", s.clan_flag);
    v.i32("clan_rule_index", s.clan_rule_index);
    v.i32("clan_rule_difficulty", s.clan_rule_difficulty);
    v.text("clangroup_name", s.clangroup_name, 32);
    v.i32("clangroup_id", s.clangroup_id);
    v.i32("clangroup_flag", s.clangroup_flag);
    v.i32("clangroup_rule_index", s.clangroup_rule_index);
    v.i32("clangroup_rule_difficulty", s.clangroup_rule_difficulty);
    v.i32("orvix_flag", s.orvix_flag);
    v.i32("marge_flag", s.marge_flag);
    v.recs("orvix_custom", s.orvix_custom, cmd::kRestAllowed);
    v.i32s("wish_list", s.wish_list);
    v.i32s("chip_reserv", s.chip_reserv);
    v.recs("boostticket", s.boostticket, cmd::kRestAllowed);
    v.rec("bgm_setting", s.bgm_setting);
    v.i32("loading_type", s.loading_type);
    v.i32s("event_stat", s.event_stat);
    v.i32s("event_tmp_rank", s.event_tmp_rank);
    v.i32s("evene_tmp_score", s.evene_tmp_score);
    v.i32s("event_day_id", s.event_day_id);
    v.recs("event_rnkbtl_score", s.event_rnkbtl_score, cmd::kRestAllowed);
    v.recs("ranking_tmp_score", s.ranking_tmp_score, cmd::kRestAllowed);
    v.i32("coop_tmp_score_id", s.coop_tmp_score_id);
    v.rec("coop_tmp_score", s.coop_tmp_score);
    v.i32s("ev_tmp_score_id", s.ev_tmp_score_id);
    v.recs("ev_tmp_score", s.ev_tmp_score, cmd::kRestAllowed);
    v.i32("penalty_flag", s.penalty_flag);
    v.text("penalty_message", s.penalty_message, 21);
    v.i32s("round_penalty_flag_count", s.round_penalty_flag_count);
    v.i32("mattrans_seq", s.mattrans_seq);
    v.recs("mattrans_materials", s.mattrans_materials, cmd::kRestAllowed);
    v.i32("mattrans_netitems", s.mattrans_netitems);
    v.i32s("max_purchase_num", s.max_purchase_num);
}
QVD_NETDATA_DEFINE(NetDataCardinfoResponse, "cardinfo_response")

template <class S, class V> void NetDataNetentryRequest::fields(S& s, V& v) {
    v.i32("card_id", s.card_id);
    v.text("launch_code", s.launch_code, 10, cmd::kSecret);
    v.text("access_code", s.access_code, 20, cmd::kSecret);
    v.i32("card_reissued_count", s.card_reissued_count);
    v.text("orvix_timestamp", s.orvix_timestamp, 21);
    v.i32("orvix_guid", s.orvix_guid);
    v.i32("orvix_entry_result", s.orvix_entry_result);
}
QVD_NETDATA_DEFINE(NetDataNetentryRequest, "netentry_request")

template <class S, class V> void NetDataNetentryResponse::fields(S& s, V& v) {
    (void)s;
    (void)v;
}
QVD_NETDATA_DEFINE(NetDataNetentryResponse, "netentry_response")

template <class S, class V> void NetDataCarddataRequest::fields(S& s, V& v) {
    v.i32("card_id", s.card_id);
    v.text("launch_code", s.launch_code, 10, cmd::kSecret);
    v.text("access_code", s.access_code, 20, cmd::kSecret);
    v.rec("card", s.card);
    v.i32("card_veresion", s.card_veresion);
}
QVD_NETDATA_DEFINE(NetDataCarddataRequest, "carddata_request")

template <class S, class V> void NetDataCarddataResponse::fields(S& s, V& v) {
    v.rec("card", s.card);
    v.i32("card_veresion", s.card_veresion);
    v.text("carddata_update_text", s.carddata_update_text, 512);
}
QVD_NETDATA_DEFINE(NetDataCarddataResponse, "carddata_response")

template <class S, class V> void NetDataReissuedRequest::fields(S& s, V& v) {
    v.i32("card_id", s.card_id);
    v.text("launch_code", s.launch_code, 10, cmd::kSecret);
    v.text("access_code", s.access_code, 20, cmd::kSecret);
    v.i32("card_reissued_count", s.card_reissued_count);
    v.i32("orvix_guid", s.orvix_guid);
    v.i32("orvix_entry_result", s.orvix_entry_result);
    v.i32("marge_flag", s.marge_flag);
}
QVD_NETDATA_DEFINE(NetDataReissuedRequest, "reissued_request")

template <class S, class V> void NetDataReissuedResponse::fields(S& s, V& v) {
    (void)s;
    (void)v;
}
QVD_NETDATA_DEFINE(NetDataReissuedResponse, "reissued_response")

template <class S, class V> void NetDataPurchaceRequest::fields(S& s, V& v) {
    v.i32("card_id", s.card_id);
    v.i32("item_id", s.item_id);
    v.i32("material_id", s.material_id);
    v.i32("material_num", s.material_num);
    v.text("card_load_time", s.card_load_time, 21);
}
QVD_NETDATA_DEFINE(NetDataPurchaceRequest, "purchace_request")

template <class S, class V> void NetDataPurchaceResponse::fields(S& s, V& v) {
    (void)s;
    (void)v;
}
QVD_NETDATA_DEFINE(NetDataPurchaceResponse, "purchace_response")

template <class S, class V> void NetDataUnlockRequest::fields(S& s, V& v) {
    v.i32("card_id", s.card_id);
    v.text("launch_code", s.launch_code, 10, cmd::kSecret);
    v.text("access_code", s.access_code, 20, cmd::kSecret);
    v.text("card_loard_time", s.card_loard_time, 21);
    v.i32("card_flg", s.card_flg);
}
QVD_NETDATA_DEFINE(NetDataUnlockRequest, "unlock_request")

template <class S, class V> void NetDataUnlockResponse::fields(S& s, V& v) {
    (void)s;
    (void)v;
}
QVD_NETDATA_DEFINE(NetDataUnlockResponse, "unlock_response")

template <class S, class V> void NetDataFriendRequest::fields(S& s, V& v) {
    v.i32("card_id", s.card_id);
}
QVD_NETDATA_DEFINE(NetDataFriendRequest, "friend_request")

template <class S, class V> void NetDataFriendResponse::fields(S& s, V& v) {
    v.i32("card_id", s.card_id);
    v.recs("friend_list", s.friend_list);
}
QVD_NETDATA_DEFINE(NetDataFriendResponse, "friend_response")
