// The null card services: no card task, no card, the default player data, every answer
// neutral (false, 0, -1, 0x80000000 for a block status). Fakes derive from it and
// override what their tests need.
#pragma once
#include "base/localtime.h"
#include "card/card_services.h"
#include "card/cardbackup.h"
#include "card/cardbuild.h"
#include "card/cardsession.h"
#include "card/pdata.h"
#include "card/prices.h"
#include "card/servparam.h"

class NullCardServices : public CardServices {
public:
    const CardSlot* card_get_slot(Slot) override { return nullptr; }
    uint32_t card_task_flags() override { return 0; }
    bool card_is_busy(Slot) override { return false; }
    bool card_is_processing(Slot) override { return false; }
    bool card_is_reading(Slot) override { return false; }
    bool card_is_detected(Slot) override { return false; }
    bool card_is_in_use(Slot) override { return false; }
    bool card_is_usable(Slot) override { return false; }
    bool card_is_blank(Slot) override { return false; }
    bool card_is_sealed(Slot) override { return false; }
    bool card_is_old_format(Slot) override { return false; }
    int card_get_data_count(Slot) override { return 0; }
    uint32_t card_get_block_status(int) override { return 0x80000000u; }
    uint32_t card_get_slot_status(Slot) override { return 0; }
    bool card_write_failed(Slot) override { return false; }
    bool card_slot_set_flag(Slot, bool) override { return false; }
    bool card_slot_set_hold(Slot, bool) override { return false; }
    bool card_slot_set_bit14(Slot, bool) override { return false; }
    bool card_request_eject(Slot) override { return false; }
    bool card_request_write(Slot, CardWriteDoneFn, bool, void*) override { return false; }
    bool card_get_record(Slot, CardRecord&) override { return false; }
    int card_make_access_code(uint32_t, char (&out)[21]) override {
        out[0] = 0;
        return 1;
    }
    PlayerData& pdata_current() override {
        pd_ = PlayerData();   // a write never reaches the next reader
        return pd_;
    }
    bool pdata_is_loaded() override { return false; }
    float pdata_get_game_points() override { return 0.0f; }
    bool save_slot_load_pdata(Slot, bool) override { return false; }
    int closing_seconds_to_national_end() override { return -1; }
    int closing_seconds_to_data_end() override { return -1; }
    int op_setting_get_price(int, int) override { return 0; }
    uint32_t card_task_second_word() override { return 0; }
    bool card_is_unlocked(Slot) override { return false; }
    void card_clear_data(Slot) override {}
    void card_slot_seal(Slot) override {}
    bool card_set_current_record(const CardRecord&, Slot, bool, bool) override { return false; }
    bool card_request_test_write() override { return false; }
    bool card_format() override { return false; }
    bool card_blank() override { return false; }
    bool card_request_takeover() override { return false; }
    bool card_request_copy() override { return false; }
    bool card_raw_copy() override { return false; }
    int card_classify() override { return 5; }   // no card data
    bool card_backup_write_start() override { return false; }
    int card_access_code_check(const char*, uint32_t&) override { return 2; }
    const CardSession& card_session() override { return session_; }
    bool card_session_send_card() override { return false; }
    bool card_session_send_save() override { return false; }
    bool card_session_close() override { return false; }
    bool save_store_entry(int, PlayerSaveRecord&, uint32_t&) override { return false; }
    void save_slot_store_pdata(Slot, int) override {}
    void pdata_get_name(char* buf, size_t cap) override {
        if (buf && cap) buf[0] = 0;
    }
    void pdata_get_second_name(char* buf, size_t cap) override {
        if (buf && cap) buf[0] = 0;
    }
    void pdata_set_name(const char*) override {}
    void pdata_get_stats(PlayerStats& out) override { out = PlayerStats(); }
    void pdata_set_stats(const PlayerStats&) override {}
    bool pdata_get_custom(CustomData& out) override {
        out = CustomData();
        return true;
    }
    void pdata_set_custom(const CustomData&) override {}
    void pdata_copy_custom_block(CustomItemWork& out) override { out = CustomItemWork(); }
    void pdata_set_items(const CustomItemWork&) override {}
    void pdata_expend_game_points(float, bool, PlayerData*) override {}
    void pdata_forfeit_game_points(float) override {}
    bool pdata_take_unused_gp(float* amount_out) override {
        if (amount_out) *amount_out = 0.0f;
        return false;
    }
    void pdata_set_session_flag(bool) override {}
    void pdata_set_customise_flag(bool) override {}
    void pdata_set_forced_rename(bool) override {}
    void pdata_set_orvix_applied(bool) override {}
    bool pdata_session_open() override { return false; }
    float pdata_get_free_time() override { return 0.0f; }
    int pdata_friend_capacity() override { return 0; }
    int pdata_friend_count() override { return 0; }
    bool pdata_friend_can_add(uint32_t) override { return false; }
    bool pdata_friend_add(uint32_t) override { return false; }
    bool pdata_friend_remove(uint32_t) override { return false; }
    void pdata_friend_compact() override {}
    bool pdata_add_material_total(int, int) override { return false; }
    int pdata_counter_allowance(int) override { return -1; }
    bool card_write_suppressed() override { return false; }
    bool card_record_is_sealed(Slot) override { return false; }
    void card_task_create() override {}
    bool card_needs_version_up(Slot) override { return false; }
    int card_reader_result() override { return 0; }
    void card_select_version_record() override {}
    void card_seal(CardRecord&, bool, bool) override {}
    bool card_reseal_with_errors(uint32_t, uint32_t, uint32_t, bool, uint32_t) override { return false; }
    bool card_upgrade() override { return false; }
    void card_build_update_record() override {}
    bool card_make_new_record() override { return false; }
    bool card_record_fill_new() override { return false; }
    bool card_record_mark_registered() override { return false; }
    bool card_decode_current_record(CardRecord&) override { return false; }
    bool card_reload_current_record() override { return false; }
    bool card_reissue_record(const CardRecord&, uint32_t, int) override { return false; }
    std::string card_record_name(const CardRecord&) override { return std::string(); }
    const char* card_time_text(uint32_t packed, char (&out)[256]) override { return cardimpl::card_time_text(packed, out); }
    bool card_record_to_save_slot() override { return false; }
    bool save_slot_to_card_record(const PlayerSaveRecord*, Slot) override { return false; }
    bool card_compute_access_code(Slot) override { return false; }
    void card_store_pin(int) override {}
    bool card_register_check(const uint8_t (&)[32], uint32_t) override { return false; }
    void card_register_orvix(uint32_t, const uint8_t (&)[32]) override {}
    void card_unregister_orvix() override {}
    void save_slot_store_card_record(const CardRecord&) override {}
    void save_slot_count_day_play() override {}
    void save_slot_count_play() override {}
    void save_slot_set_record_kept() override {}
    void save_slot_clear_record_kept() override {}
    bool save_slot_send(int) override { return false; }
    bool save_slot_write_card(const PlayerSaveRecord*) override { return false; }
    bool save_slot_upload_start() override { return false; }
    const SaveUploadState& save_upload_state() override { return upload_; }
    void save_slot_set_mode(uint8_t, int) override {}
    void save_record_convert_from_card(const CardRecord&, uint32_t, uint32_t) override {}
    void save_record_convert_old(int, VersionNotices& out) override { out = VersionNotices(); }
    bool save_set_name(const char*, PlayerSaveRecord*) override { return false; }
    bool save_set_nick_name(const char*, PlayerSaveRecord*) override { return false; }
    bool save_get_date(const PlayerSaveRecord*, DateRec&) override { return false; }
    void save_record_init(PlayerSaveRecord&) override {}
    void card_backup_clear(CardBackupRecord&) override {}
    void card_backup_load(CardBackupRecord&) override {}
    bool card_backup_seal(CardBackupRecord&) override { return false; }
    bool card_backup_remove(CardBackupRecord&, int) override { return false; }
    bool server_param_record_store(const ServerParamRecord&) override { return false; }
    bool server_param_record(ServerParamRecord&) override { return false; }
    TitleDataVersions title_data_versions() override { return TitleDataVersions(); }
    bool op_setting_get_price_set(PriceSet& out) override { out = PriceSet(); return false; }
    int gp_price_mode() override { return 0; }
    bool gp_cost_entry(int, GpCostEntry& out) override { out = GpCostEntry(); return false; }
    bool gp_cost_open(int) override { return false; }
    bool gp_cost_affordable(int) override { return false; }
    GpTutorialPrices gp_price_settings() override { return GpTutorialPrices(); }
    bool gp_exchange_off() override { return false; }
    void pdata_recompute_custom() override {}
    bool pdata_has_selected_item() override { return false; }
    bool pdata_buy_game_points(int) override { return false; }
    void pdata_game_points_update() override {}
    bool pdata_game_points_step() override { return false; }
    void pdata_game_points_reset() override {}
    void pdata_begin_play() override {}
    void pdata_end_play() override {}
    void pdata_reset_play() override {}
    void pdata_clear_entry() override {}
    bool pdata_is_continuing() override { return false; }
    bool pdata_end_requested() override { return false; }
    bool pdata_auto_title_enabled() override { return false; }
    bool pdata_quest_flag() override { return false; }
    bool pdata_has_penalty() override { return false; }
    int pdata_get_class() override { return 0; }
    int pdata_get_continue_state() override { return -1; }
    int pdata_get_continue_countdown() override { return 0; }
    bool pdata_continue_confirm() override { return false; }
    bool pdata_continue_hurry() override { return false; }
    void gp_continue_step() override {}
    bool pdata_recalc_stats() override { return false; }
    void pdata_update_events() override {}
    void pdata_history_cleanup() override {}
    bool pdata_count_rule_played(int) override { return false; }
    void pdata_mark_result_write() override {}
    void boost_items_start(bool) override {}
    int boost_ticket_find_type(const BoostList& l, int type) override { return cardimpl::boost_ticket_find_type(l, type); }
    int boost_find_kind(BoostEntry* out, int kind, const BoostList& l) override { return cardimpl::boost_find_kind(out, kind, l); }
    bool boost_get_kind(BoostEntry* out, int kind, const BoostList& l) override { return cardimpl::boost_get_kind(out, kind, l); }
    int pdata_get_mission_block(MissionBlock& out) override { out = MissionBlock(); return 0; }
    void pdata_set_rank_mission(int) override {}
    RankMission pdata_rank_mission() override { return RankMission(); }
    const MissionRow* mission_table_row(int) override { return nullptr; }
    const char* bgm_title(int) override { return nullptr; }
    int pdata_event_unreported_count() override { return 0; }
    int pdata_event_result_find(EventResult&, int) override { return -1; }
    bool pdata_event_is_reported(int) override { return false; }
    bool pdata_event_mark_reported(int) override { return false; }
    void pdata_close_event(int) override {}
    void pdata_add_exp(int, int, int) override {}
    void pdata_add_counter(int material, int amount, PlayerStats& stats) override { cardimpl::pdata_add_counter(material, amount, stats); }
    void pdata_set_misconduct_mark() override {}
    int& pdata_misconduct_count() override { scratch_ = 0; return scratch_; }
    int32_t* pdata_seed_totals() override {
        for (int32_t& v : totals_) v = 0;   // a write never reaches the next reader
        return totals_;
    }
    bool stats_to_prev_head(const PlayerStats* stats, void* dest) override { return cardimpl::stats_to_prev_head(stats, dest); }
    int pdata_team_music(int) override { return -1; }
    int pdata_team_music_variant(int) override { return 0; }
    int pdata_bgm_kind_for_side(int) override { return 0; }
    bool pdata_get_ranking(int, RankingRecord*) override { return false; }
    int pdata_friend_status(uint32_t) override { return 0; }
    void pdata_apply_friend_results() override {}
    int pdata_get_friend_entries(PdataFriend (&out)[4]) override { for (PdataFriend& f : out) f = PdataFriend(); return 0; }
    bool pdata_get_friend_list(uint8_t (&out)[80]) override { for (uint8_t& b : out) b = 0; return true; }
    bool pdata_get_cart(uint16_t (&out)[5]) override { for (uint16_t& v : out) v = 0; return false; }
    bool pdata_get_requested_items(uint8_t (&out)[12]) override { for (uint8_t& b : out) b = 0; return false; }
    bool date_unpack(DateRec& out, uint32_t packed) override { return ::date_unpack(&out, packed); }

private:
    PlayerData pd_;
    CardSession session_;
    SaveUploadState upload_;
    int scratch_ = 0;
    int32_t totals_[PDATA_COUNTERS] = {};
};
