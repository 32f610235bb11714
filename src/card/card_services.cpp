// The card module's calls for other subsystems.
#include "card/card_services.h"

#include "base/log_redact.h"
#include "card/cardbuild.h"
#include "card/cardpin.h"
#include "card/cardrecover.h"
#include "card/cardsession.h"
#include "card/savestore.h"
#include "card/cardtask.h"
#include "card/deadline.h"
#include "card/pdata.h"
#include "card/prices.h"

const CardSlot* card_get_slot(Slot s) { return cardimpl::card_get_slot(s); }
uint32_t card_task_flags() { return cardimpl::card_task_flags(); }
bool card_is_busy(Slot s) { return cardimpl::card_is_busy(s); }
bool card_is_processing(Slot s) { return cardimpl::card_is_processing(s); }
bool card_is_detected(Slot s) { return cardimpl::card_is_detected(s); }
bool card_is_in_use(Slot s) { return cardimpl::card_is_in_use(s); }
bool card_is_usable(Slot s) { return cardimpl::card_is_usable(s); }
bool card_is_blank(Slot s) { return cardimpl::card_is_blank(s); }
bool card_is_sealed(Slot s) { return cardimpl::card_is_sealed(s); }
bool card_is_old_format(Slot s) { return cardimpl::card_is_old_format(s); }
int card_get_data_count(Slot s) { return cardimpl::card_get_data_count(s); }
uint32_t card_get_block_status(int block) { return cardimpl::card_get_block_status(block); }
uint32_t card_get_slot_status(Slot s) { return cardimpl::card_get_slot_status(s); }
bool card_write_failed(Slot s) { return cardimpl::card_write_failed(s); }
bool card_slot_set_bit14(Slot s, bool on) { return cardimpl::card_slot_set_bit14(s, on); }
bool card_request_eject(Slot s) { return cardimpl::card_request_eject(s); }
bool card_request_write(Slot s, CardWriteDoneFn cb, bool keep, void* user) {
    return cardimpl::card_request_write(s, cb, keep, user);
}
bool card_get_record(Slot s, CardRecord& out) { return cardimpl::card_get_record(s, out); }
void card_slot_seal(Slot s) { cardimpl::card_slot_seal(s); }
bool card_request_test_write() { return cardimpl::card_request_test_write(); }
void pdata_set_stats(const PlayerStats& in) { cardimpl::pdata_set_stats(in); }
bool card_needs_version_up(Slot s) { return cardimpl::card_needs_version_up(s); }
bool card_make_new_record() { return cardimpl::card_make_new_record(); }
bool card_decode_current_record(CardRecord& out) { return cardimpl::card_decode_current_record(out); }
bool card_reload_current_record() { return cardimpl::card_reload_current_record(); }
bool card_reissue_record(const CardRecord& data, uint32_t card_id, int game_version) {
    return cardimpl::card_reissue_record(data, card_id, game_version);
}
bool save_slot_to_card_record(const PlayerSaveRecord* rec, Slot s) { return cardimpl::save_slot_to_card_record(rec, s); }
bool save_slot_send(int mode) { return cardimpl::save_slot_send(mode); }
bool save_slot_write_card(const PlayerSaveRecord* rec) { return cardimpl::save_slot_write_card(rec); }
bool save_slot_upload_start() { return cardimpl::save_slot_upload_start(); }
const SaveUploadState& save_upload_state() { return cardimpl::save_upload_state(); }

bool card_is_reading(Slot s) { return cardimpl::card_is_reading(s); }
bool card_slot_set_flag(Slot s, bool on) { return cardimpl::card_slot_set_flag(s, on); }
bool card_slot_set_hold(Slot s, bool on) { return cardimpl::card_slot_set_hold(s, on); }
bool save_slot_load_pdata(Slot s, bool keep) { return cardimpl::save_slot_load_pdata(s, keep); }
int closing_seconds_to_national_end() { return cardimpl::closing_seconds_to_national_end(); }
int closing_seconds_to_data_end() { return cardimpl::closing_seconds_to_data_end(); }
int op_setting_get_price(int set, int play_kind) { return cardimpl::op_setting_get_price(set, play_kind); }
uint32_t card_task_second_word() { return cardimpl::card_task_second_word(); }
bool card_is_unlocked(Slot s) {
    const CardSlot* c = cardimpl::card_get_slot(s);
    return c && c->record_count > 0 && !(c->flags & cardflag::READING);
}
void card_clear_data(Slot s) { cardimpl::card_clear_data(s); }
bool card_format() { return cardimpl::card_format(); }
bool card_blank() { return cardimpl::card_blank(); }
bool card_request_takeover() { return cardimpl::card_request_takeover(); }
bool card_request_copy() { return cardimpl::card_request_copy(); }
bool card_raw_copy() { return cardimpl::card_raw_copy(); }
void pdata_get_second_name(char* buf, size_t cap) { cardimpl::pdata_get_second_name(buf, cap); }
void pdata_set_customise_flag(bool on) { cardimpl::pdata_set_customise_flag(on); }
void pdata_set_forced_rename(bool on) { cardimpl::pdata_set_forced_rename(on); }
void pdata_set_orvix_applied(bool on) { cardimpl::pdata_set_orvix_applied(on); }
float pdata_get_free_time() { return cardimpl::pdata_get_free_time(); }
int pdata_friend_capacity() { return cardimpl::pdata_friend_capacity(); }
int pdata_friend_count() { return cardimpl::pdata_friend_count(); }
bool pdata_friend_can_add(uint32_t id) { return cardimpl::pdata_friend_can_add(id); }
bool pdata_friend_remove(uint32_t id) { return cardimpl::pdata_friend_remove(id); }
bool pdata_add_material_total(int index, int amount) { return cardimpl::pdata_add_material_total(index, amount); }
bool pdata_add_counter_stat(int row, int index, int amount) { return cardimpl::pdata_add_counter_stat(row, index, amount); }
bool card_record_is_sealed(Slot s) { return cardimpl::card_record_is_sealed(s); }
int card_reader_result() { return cardimpl::card_reader_result(); }
void card_select_version_record() { cardimpl::card_select_version_record(); }
void card_build_update_record() { cardimpl::card_build_update_record(); }
bool card_record_fill_new() { return cardimpl::card_record_fill_new(); }
bool card_record_mark_registered() { return cardimpl::card_record_mark_registered(); }
const char* card_time_text(uint32_t packed, char (&out)[256]) { return cardimpl::card_time_text(packed, out); }
bool card_record_to_save_slot() { return cardimpl::card_record_to_save_slot(); }
bool card_compute_access_code(Slot s) { return cardimpl::card_compute_access_code(s); }
bool card_register_check(const uint8_t (&id)[32], uint32_t reg_no) { return cardimpl::card_register_check(id, reg_no); }
void card_unregister_orvix() { cardimpl::card_unregister_orvix(); }
void save_slot_count_day_play() { cardimpl::save_slot_count_day_play(); }
void save_slot_count_play() { cardimpl::save_slot_count_play(); }
void save_slot_set_record_kept() { cardimpl::save_slot_set_record_kept(); }
void save_slot_clear_record_kept() { cardimpl::save_slot_clear_record_kept(); }
void save_slot_set_mode(uint8_t mode, int index) { cardimpl::save_slot_set_mode(mode, index); }
void save_record_convert_from_card(const CardRecord& r, uint32_t lo, uint32_t hi) { cardimpl::save_record_convert_from_card(r, lo, hi); }
void save_record_convert_old(int version, VersionNotices& out) { cardimpl::save_record_convert_old(version, out); }
bool save_get_date(const PlayerSaveRecord* rec, DateRec& out) { return cardimpl::save_get_date(rec, out); }
bool op_setting_get_price_set(PriceSet& out) { return cardimpl::op_setting_get_price_set(out); }
void pdata_recompute_custom() { cardimpl::pdata_recompute_custom(); }
bool pdata_has_selected_item() { return cardimpl::pdata_has_selected_item(); }
void pdata_game_points_update() { cardimpl::pdata_game_points_update(); }
bool pdata_game_points_step() { return cardimpl::pdata_game_points_step(); }
void pdata_game_points_reset() { cardimpl::pdata_game_points_reset(); }
void pdata_begin_play() { cardimpl::pdata_begin_play(); }
void pdata_end_play() { cardimpl::pdata_end_play(); }
void pdata_reset_play() { cardimpl::pdata_reset_play(); }
void pdata_clear_entry() { cardimpl::pdata_clear_entry(); }
bool pdata_is_continuing() { return cardimpl::pdata_is_continuing(); }
void gp_continue_step() { cardimpl::gp_continue_step(); }
bool pdata_recalc_stats() { return cardimpl::pdata_recalc_stats(); }
void pdata_update_events() { cardimpl::pdata_update_events(); }
void pdata_history_cleanup() { cardimpl::pdata_history_cleanup(); }
bool pdata_count_rule_played(int rule) { return cardimpl::pdata_count_rule_played(rule); }
void pdata_mark_result_write() { cardimpl::pdata_mark_result_write(); }
void boost_items_start(bool counted) { cardimpl::boost_items_start(counted); }
int boost_ticket_find_type(const BoostList& l, int type) { return cardimpl::boost_ticket_find_type(l, type); }
int boost_find_kind(BoostEntry* out, int kind, const BoostList& l) { return cardimpl::boost_find_kind(out, kind, l); }
bool boost_get_kind(BoostEntry* out, int kind, const BoostList& l) { return cardimpl::boost_get_kind(out, kind, l); }
void pdata_add_exp(int event_code, int count, int amount) { cardimpl::pdata_add_exp(event_code, count, amount); }
void pdata_set_misconduct_mark() { cardimpl::pdata_set_misconduct_mark(); }
bool stats_to_prev_head(const PlayerStats* stats, void* dest) { return cardimpl::stats_to_prev_head(stats, dest); }
int pdata_team_music_variant(int team) { return cardimpl::pdata_team_music_variant(team); }
int pdata_friend_status(uint32_t id) { return cardimpl::pdata_friend_status(id); }
void pdata_apply_friend_results() { cardimpl::pdata_apply_friend_results(); }
int pdata_get_friend_entries(PdataFriend (&out)[4]) { return cardimpl::pdata_get_friend_entries(out); }
bool pdata_get_friend_list(uint8_t (&out)[80]) { return cardimpl::pdata_get_friend_list(out); }
bool pdata_get_cart(uint16_t (&out)[5]) { return cardimpl::pdata_get_cart(out); }
bool pdata_get_requested_items(uint8_t (&out)[12]) { return cardimpl::pdata_get_requested_items(out); }
bool card_set_current_record(const CardRecord& r, Slot s, bool keep_stamp, bool keep_version) {
    return cardimpl::card_set_current_record(r, s, keep_stamp, keep_version);
}
bool pdata_friend_add(uint32_t id) { return cardimpl::pdata_friend_add(id); }
int pdata_event_result_find(EventResult& out, int event_id) { return cardimpl::pdata_event_result_find(out, event_id); }
void pdata_close_event(int event_id) { cardimpl::pdata_close_event(event_id); }
std::string card_record_shown_name(const CardRecord& r) {
    char shown[160];
    text_escape_controls(::card_record_name(r).c_str(), shown, sizeof shown);
    return shown;
}
void pdata_set_session_flag(bool on) { cardimpl::pdata_set_session_flag(on); }
bool pdata_session_open() { return cardimpl::pdata_session_open(); }
PlayerData& pdata_current() { return cardimpl::pdata_current(); }
bool pdata_is_loaded() { return cardimpl::pdata_is_loaded(); }
float pdata_get_game_points() { return cardimpl::pdata_get_game_points(); }
void pdata_get_name(char* buf, size_t cap) { cardimpl::pdata_get_name(buf, cap); }
void pdata_set_name(const char* name) { cardimpl::pdata_set_name(name); }
void pdata_get_stats(PlayerStats& out) { cardimpl::pdata_get_stats(out); }
int pdata_get_class() { return cardimpl::pdata_get_class(); }
bool pdata_end_requested() { return cardimpl::pdata_end_requested(); }
bool pdata_quest_flag() { return cardimpl::pdata_quest_flag(); }
bool pdata_has_penalty() { return cardimpl::pdata_has_penalty(); }
void pdata_set_team(const PdataTeam& team) { cardimpl::pdata_set_team(team); }
uint32_t pdata_team_word() { return cardimpl::pdata_team_word(); }
void pdata_team_record(int32_t out[24]) { cardimpl::pdata_team_record(out); }
uint32_t pdata_clan_entry_flags() { return cardimpl::pdata_clan_entry_flags(); }
int& pdata_misconduct_count() { return cardimpl::pdata_misconduct_count(); }
int32_t* pdata_seed_totals() { return cardimpl::pdata_seed_totals(); }
bool pdata_get_ranking(int kind, RankingRecord* out) { return cardimpl::pdata_get_ranking(kind, out); }
void pdata_set_ranking(int kind, const RankingRecord& record) { cardimpl::pdata_set_ranking(kind, record); }
bool pdata_auto_title_enabled() { return cardimpl::pdata_auto_title_enabled(); }
int pdata_get_continue_state() { return cardimpl::pdata_get_continue_state(); }
int pdata_get_continue_countdown() { return cardimpl::pdata_get_continue_countdown(); }
bool pdata_continue_confirm() { return cardimpl::pdata_continue_confirm(); }
bool pdata_continue_hurry() { return cardimpl::pdata_continue_hurry(); }
int pdata_event_unreported_count() { return cardimpl::pdata_event_unreported_count(); }
bool pdata_event_is_reported(int event_id) { return cardimpl::pdata_event_is_reported(event_id); }
bool pdata_event_mark_reported(int event_id) { return cardimpl::pdata_event_mark_reported(event_id); }
int pdata_get_mission_block(MissionBlock& out) { return cardimpl::pdata_get_mission_block(out); }
void pdata_set_rank_mission(int mission) { cardimpl::pdata_set_rank_mission(mission); }
int pdata_team_music(int team) { return cardimpl::pdata_team_music(team); }
int pdata_bgm_kind_for_side(int side) { return cardimpl::pdata_bgm_kind_for_side(side); }
RankMission pdata_rank_mission() { return cardimpl::pdata_rank_mission(); }
int pdata_counter_allowance(int index) { return cardimpl::pdata_counter_allowance(index); }
void pdata_friend_compact() { cardimpl::pdata_friend_compact(); }
void pdata_forfeit_game_points(float amount) { cardimpl::pdata_forfeit_game_points(amount); }
void pdata_add_counter(int material, int amount, PlayerStats& stats) { cardimpl::pdata_add_counter(material, amount, stats); }
void pdata_expend_game_points(float amount, bool count_as_spent, PlayerData* pd) { cardimpl::pdata_expend_game_points(amount, count_as_spent, pd); }
bool pdata_buy_game_points(int entry) { return cardimpl::pdata_buy_game_points(entry); }
bool pdata_unused_game_points(float* out) { return cardimpl::pdata_unused_game_points(out); }
bool pdata_take_unused_gp(float* out) { return cardimpl::pdata_take_unused_gp(out); }
bool card_write_suppressed() { return cardimpl::card_write_suppressed(); }
bool pdata_get_custom(CustomData& out) { return cardimpl::pdata_get_custom(out); }
void pdata_set_custom(const CustomData& in) { cardimpl::pdata_set_custom(in); }
void pdata_copy_custom_block(CustomItemWork& out) { cardimpl::pdata_copy_custom_block(out); }
void pdata_set_items(const CustomItemWork& in) { cardimpl::pdata_set_items(in); }
void card_register_orvix(uint32_t reg_no, const uint8_t (&id)[32]) { cardimpl::card_register_orvix(reg_no, id); }
void card_store_pin(int pin) { cardimpl::card_store_pin(pin); }
void save_slot_store_card_record(const CardRecord& r) { cardimpl::save_slot_store_card_record(r); }
bool card_upgrade() { return cardimpl::card_upgrade(); }
bool card_reseal_with_errors(uint32_t faults, uint32_t rec_version, uint32_t game_id, bool keep_stamp, uint32_t game_version) { return cardimpl::card_reseal_with_errors(faults, rec_version, game_id, keep_stamp, game_version); }
void save_slot_store_pdata(Slot s, int mode) { cardimpl::save_slot_store_pdata(s, mode); }
PlayerSaveRecord& save_slot_record() { return cardimpl::save_slot_record(); }
int save_slot_record_index() { return cardimpl::save_slot_record_index(); }
int save_slot_day_ends() { return cardimpl::save_slot_day_ends(); }
void save_slot_count_day_end() { cardimpl::save_slot_count_day_end(); }
void save_upload_set_send_backup(bool on) { cardimpl::save_upload_set_send_backup(on); }
CardSlot* card_slot_edit(int slot) { return cardimpl::card_slot_edit(slot); }
void card_task_set_entry(bool on) { cardimpl::card_task_set_entry(on); }
void pdata_unload() { cardimpl::pdata_unload(); }
bool pdata_new_items(uint16_t out[24]) { return cardimpl::pdata_new_items(out); }
bool pdata_end_tokens(uint32_t gained[6], uint32_t paid[6], uint32_t bought[6]) {
    return cardimpl::pdata_end_tokens(gained, paid, bought);
}
void pdata_clear_tokens() { cardimpl::pdata_clear_tokens(); }
int pdata_friend_ids(uint32_t ids[10], uint8_t flags[10]) { return cardimpl::pdata_friend_ids(ids, flags); }
const MissionRow* mission_table_row(int mission) { return cardimpl::mission_table_row(mission); }
const char* bgm_title(int setting) { return cardimpl::bgm_title(setting); }
