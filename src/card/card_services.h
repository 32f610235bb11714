// What other subsystems use of the IC card and the player data, as plain calls into the card
// module (the card task's slot and record, the records, the save slot and the player data).
// The server card session is card/cardsession.h; the card backup record and the prices are
// card/cardbackup.h and card/prices.h.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct CardSlot;
struct CardRecord;
struct PlayerData;
struct PdataTeam;
struct PdataTransfer;
struct PlayerStats;
struct CustomData;
struct CustomItemWork;
struct PlayerSaveRecord;
struct CardSession;
struct CardBackupRecord;
struct ServerParamRecord;
struct TitleDataVersions;
struct PriceSet;
struct GpCostEntry;
struct GpTutorialPrices;
struct VersionNotices;
struct SaveUploadState;
struct DateRec;
struct BoostList;
struct BoostEntry;
struct MissionBlock;
struct MissionRow;
struct RankMission;
struct EventResult;
struct RankingRecord;
struct PdataFriend;
using Slot = int;
// Slot ids 0, 24, -2 and -3 name the one slot (0); others none (-1).
int resolve_card_slot(int slot);
// Completion of a card write: true when the card holds the record (acknowledged
// and read back with the same image CRC and card id).
using CardWriteDoneFn = void (*)(bool ok, void* user);

// The card slot and the current record (the card task's state).
const CardSlot* card_get_slot(Slot s = 0);
uint32_t card_task_flags();
bool card_is_busy(Slot s = 0);
bool card_is_processing(Slot s = 0);
bool card_is_detected(Slot s = 0);
bool card_is_in_use(Slot s = 0);
bool card_is_usable(Slot s = 0);
bool card_is_blank(Slot s = 0);
bool card_is_sealed(Slot s = 0);
bool card_is_old_format(Slot s = 0);
int card_get_data_count(Slot s = 0);
uint32_t card_get_block_status(int block = -1);
uint32_t card_get_slot_status(Slot s = 0);
bool card_write_failed(Slot s = 0);
bool card_slot_set_bit14(Slot s, bool on);
// Gives the card back; false when the slot is not idle or holds no card (nothing is sent
// then). A held card is given back once the hold ends (true).
bool card_request_eject(Slot s = 0);
// Queues a write of the current record (sealed first; its write count raised).
// False when there is no slot, it is sealed, not idle, or no usable current block.
bool card_request_write(Slot s = 0, CardWriteDoneFn cb = nullptr, bool keep = false, void* user = nullptr);
bool card_get_record(Slot s, CardRecord& out);
void card_slot_seal(Slot s = 0);
bool card_request_test_write();
// Player data, records and the save slot.
void pdata_set_stats(const PlayerStats& in);
bool card_needs_version_up(Slot s = 0);
bool card_make_new_record();
bool card_decode_current_record(CardRecord& out);
bool card_reload_current_record();
bool card_reissue_record(const CardRecord& data, uint32_t card_id, int game_version);
bool save_slot_to_card_record(const PlayerSaveRecord* rec = nullptr, Slot s = 0);
bool save_slot_send(int mode);
bool save_slot_write_card(const PlayerSaveRecord* rec = nullptr);
bool save_slot_upload_start();
const SaveUploadState& save_upload_state();


// The card module's operations, called directly.
bool card_is_reading(Slot s = 0);
bool card_slot_set_flag(Slot s, bool on);
bool card_slot_set_hold(Slot s, bool on);
// Loads the player data from save slot 0; false (default record kept) when the
// slot's record does not check out.
bool save_slot_load_pdata(Slot s = 0, bool keep = false);
int closing_seconds_to_national_end();
int closing_seconds_to_data_end();
int op_setting_get_price(int set, int play_kind);
uint32_t card_task_second_word();
bool card_is_unlocked(Slot s = 0);
void card_clear_data(Slot s = 0);
// Operator operations of the card test, each a verified write. Format: the current
// block gets an all-zero record; blank: its image zeroed; raw copy: with two blocks of
// which exactly one is blank, the blank one gets the other's image; test write: the
// current block's image written back as read. Takeover and copy need two blocks and a
// current one: copy writes the current record onto the other block (that block's card
// id, stamps kept); takeover does the same and then blanks the source block. False when
// the slot cannot take the operation now (missing, sealed, busy, no such blocks).
bool card_format();
bool card_blank();
bool card_request_takeover();
bool card_request_copy();
bool card_raw_copy();
void pdata_get_second_name(char* buf, size_t cap);
void pdata_set_customise_flag(bool on);  // status bit 11
void pdata_set_forced_rename(bool on);  // status 0x80000
void pdata_set_orvix_applied(bool on);  // status 0x100000 (web data applied)
float pdata_get_free_time();
// Friends: ids are card ids; 0 marks a free entry. Capacity is 0, 4 or 10.
int pdata_friend_capacity();
int pdata_friend_count();
bool pdata_friend_can_add(uint32_t id);
bool pdata_friend_remove(uint32_t id);
// Counters by material/kind index 0..34; false (or -1) outside.
bool pdata_add_material_total(int index, int amount);
// The play's counter statistics (row 0 gained in battle, 1 spent on exchanges, 2 gained in
// the shop), counter 0..34; false without player data or for another row or index.
bool pdata_add_counter_stat(int row, int index, int amount);
// The current block's record is sealed (status bit 3): no more writes to it.
bool card_record_is_sealed(Slot s = 0);
// 2 reader ready, 4 still starting, 8 failed; 0 without the task.
int card_reader_result();
void card_select_version_record();
void card_build_update_record();
bool card_record_fill_new();
bool card_record_mark_registered();
const char* card_time_text(uint32_t packed, char (&out)[256]);
bool card_record_to_save_slot();
bool card_compute_access_code(Slot s = 0);
bool card_register_check(const uint8_t (&id)[32], uint32_t reg_no);
void card_unregister_orvix();
void save_slot_count_day_play();
void save_slot_count_play();
void save_slot_set_record_kept();
void save_slot_clear_record_kept();
void save_slot_set_mode(uint8_t mode, int index);
void save_record_convert_from_card(const CardRecord& r, uint32_t lo, uint32_t hi);
void save_record_convert_old(int version, VersionNotices& out);
bool save_get_date(const PlayerSaveRecord* rec, DateRec& out);
bool op_setting_get_price_set(PriceSet& out);
void pdata_recompute_custom();  // the customise block's item info from the item block
bool pdata_has_selected_item();
void pdata_game_points_update();
bool pdata_game_points_step();
void pdata_game_points_reset();
void pdata_begin_play();
void pdata_end_play();  // settles the play's game points, clears per-play state
void pdata_reset_play();  // per-play blocks cleared, status 0x80000 set
void pdata_clear_entry();  // per-entry blocks cleared (left without a credit)
bool pdata_is_continuing();  // state bit 1 or 2 without bit 3
void gp_continue_step();
bool pdata_recalc_stats();
void pdata_update_events();
void pdata_history_cleanup();
bool pdata_count_rule_played(int rule);
void pdata_mark_result_write();
void boost_items_start(bool counted);
int boost_ticket_find_type(const BoostList& l, int type);
int boost_find_kind(BoostEntry* out, int kind, const BoostList& l);
bool boost_get_kind(BoostEntry* out, int kind, const BoostList& l);
void pdata_add_exp(int event_code, int count, int amount);
void pdata_set_misconduct_mark();
bool stats_to_prev_head(const PlayerStats* stats, void* dest);
int pdata_team_music_variant(int team);
int pdata_friend_status(uint32_t id);
void pdata_apply_friend_results();
int pdata_get_friend_entries(PdataFriend (&out)[4]);
bool pdata_get_friend_list(uint8_t (&out)[80]);
bool pdata_get_cart(uint16_t (&out)[5]);
bool pdata_get_requested_items(uint8_t (&out)[12]);
bool pdata_session_open();
void pdata_set_session_flag(bool on);  // status bit 9
bool card_set_current_record(const CardRecord& r, Slot s = 0, bool keep_stamp = false, bool keep_version = false);
bool pdata_friend_add(uint32_t id);
int pdata_event_result_find(EventResult& out, int event_id);
void pdata_close_event(int event_id);
PlayerData& pdata_current();
bool pdata_is_loaded();
float pdata_get_game_points();
// Copies at most cap-1 bytes of the name, always NUL-terminated.
void pdata_get_name(char* buf, size_t cap);
// Sets the name (at most 31 characters; an empty or missing name is refused and marks
// the name refused, 0x8000).
void pdata_set_name(const char* name);
void pdata_get_stats(PlayerStats& out);
int pdata_get_class();
bool pdata_end_requested();
bool pdata_quest_flag();
bool pdata_has_penalty();
// The pilot's clan (card/pdata.h): set from the card information; the team word (the clan
// id, 0 none), the 24 team-record words and the clan entry's flags in force.
void pdata_set_team(const PdataTeam& team);
uint32_t pdata_team_word();
void pdata_team_record(int32_t out[24]);
uint32_t pdata_clan_entry_flags();
// The material transfer request (card/pdata.h): set from the card information; false while
// none is present.
void pdata_set_transfer(const PdataTransfer& request);
bool pdata_get_transfer(PdataTransfer* out);
// The web service's net sets (card/pdata.h), from the card information's web-service customs
// (42 16-bit words each); false while no answer gave them.
void pdata_set_net_sets(const uint16_t words[4][42]);
bool pdata_get_net_sets(uint8_t out[4][84]);
int& pdata_misconduct_count();
int32_t* pdata_seed_totals();
bool pdata_get_ranking(int kind, RankingRecord* out);
// The card information's ranking of that kind (0..3; others ignored); a record without its
// valid byte takes the ranking away.
void pdata_set_ranking(int kind, const RankingRecord& record);
bool pdata_auto_title_enabled();
// The continue phase: asked for (per-play 0x4) when charged time finds no points left,
// ended by a booked purchase (cost entry 4), the countdown running out (per-play 0x10000:
// the play ends) or the play's end; the card's imports (continue_phase) tell the screens
// of its opening and end.
int pdata_get_continue_state();
int pdata_get_continue_countdown();
bool pdata_continue_confirm();
bool pdata_continue_hurry();
int pdata_event_unreported_count();
bool pdata_event_is_reported(int event_id);
bool pdata_event_mark_reported(int event_id);
int pdata_get_mission_block(MissionBlock& out);
void pdata_set_rank_mission(int mission);
int pdata_team_music(int team);
int pdata_bgm_kind_for_side(int side);
RankMission pdata_rank_mission();
int pdata_counter_allowance(int index);
void pdata_friend_compact();
// All game points when amount <= 0.
void pdata_forfeit_game_points(float amount);
void pdata_add_counter(int material, int amount, PlayerStats& stats);
// Subtracts, never below 0; a negative or non-finite amount does nothing.
void pdata_expend_game_points(float amount, bool count_as_spent = true, PlayerData* pd = nullptr);
bool pdata_buy_game_points(int entry);
// The game points the previous play left unused (the prompt's amount; false: none), and
// their start: taken into the current player data, once.
bool pdata_unused_game_points(float* out);
bool pdata_take_unused_gp(float* amount_out = nullptr);
bool card_write_suppressed();
bool pdata_get_custom(CustomData& out);
void pdata_set_custom(const CustomData& in);
void pdata_copy_custom_block(CustomItemWork& out);
void pdata_set_items(const CustomItemWork& in);
void card_register_orvix(uint32_t reg_no, const uint8_t (&id)[32]);
// Stores the PIN's digest in save slot 0 (0: no PIN).
void card_store_pin(int pin);
void save_slot_store_card_record(const CardRecord& r);
bool card_upgrade();
bool card_reseal_with_errors(uint32_t faults, uint32_t rec_version, uint32_t game_id, bool keep_stamp, uint32_t game_version);
// Builds save slot 0's record from the player data.
void save_slot_store_pdata(Slot s = 0, int mode = 0);
// The record's name as shown: control characters escaped.
std::string card_record_shown_name(const CardRecord& r);

// The save slot's record and its day counters, the upload's backup copy.
PlayerSaveRecord& save_slot_record();
int save_slot_record_index();
// Forced national-battle ends of the player in play today (the day-play window).
int save_slot_day_ends();
void save_slot_count_day_end();
// The upload state's send-backup request byte (its timer restarts at 0 when raised).
void save_upload_set_send_backup(bool on);
// The card task's slot for its editors (the test menu's card tools, the system modes), and
// the work flag that enables card entry (set in idle).
CardSlot* card_slot_edit(int slot = 0);
void card_task_set_entry(bool on);
// The player data: back to a fresh default record; the play's new items, tokens and friends.
void pdata_unload();
// What the play-end upload takes: the new items, tokens 29..34 of the three rows, the
// first ten friends. The token rows are cleared after the upload was acknowledged.
bool pdata_new_items(uint16_t out[24]);
bool pdata_end_tokens(uint32_t gained[6], uint32_t paid[6], uint32_t bought[6]);
void pdata_clear_tokens();
int pdata_friend_ids(uint32_t ids[10], uint8_t flags[10]);
// The rank missions' table row (null outside 1..118) and a music setting's title.
const MissionRow* mission_table_row(int mission);
const char* bgm_title(int setting);
