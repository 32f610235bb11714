// The null card services: no card task, no card, the default player data, every answer
// neutral (false, 0, -1, 0x80000000 for a block status). Fakes derive from it and
// override what their tests need.
#pragma once
#include "card/card_services.h"
#include "card/cardsession.h"
#include "card/pdata.h"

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

private:
    PlayerData pd_;
    CardSession session_;
};
