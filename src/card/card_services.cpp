// The real and the null card services.
#include "card/card_services.h"

#include "card/cardpin.h"
#include "card/cardtask.h"
#include "card/deadline.h"
#include "card/pdata.h"
#include "card/prices.h"

namespace {

class RealCardServices final : public CardServices {
public:
    const CardSlot* card_get_slot(Slot s) override { return cardimpl::card_get_slot(s); }
    uint32_t card_task_flags() override { return cardimpl::card_task_flags(); }
    bool card_is_busy(Slot s) override { return cardimpl::card_is_busy(s); }
    bool card_is_processing(Slot s) override { return cardimpl::card_is_processing(s); }
    bool card_is_reading(Slot s) override { return cardimpl::card_is_reading(s); }
    bool card_is_detected(Slot s) override { return cardimpl::card_is_detected(s); }
    bool card_is_in_use(Slot s) override { return cardimpl::card_is_in_use(s); }
    bool card_is_usable(Slot s) override { return cardimpl::card_is_usable(s); }
    bool card_is_blank(Slot s) override { return cardimpl::card_is_blank(s); }
    bool card_is_sealed(Slot s) override { return cardimpl::card_is_sealed(s); }
    bool card_is_old_format(Slot s) override { return cardimpl::card_is_old_format(s); }
    int card_get_data_count(Slot s) override { return cardimpl::card_get_data_count(s); }
    uint32_t card_get_block_status(int block) override { return cardimpl::card_get_block_status(block); }
    uint32_t card_get_slot_status(Slot s) override { return cardimpl::card_get_slot_status(s); }
    bool card_write_failed(Slot s) override { return cardimpl::card_write_failed(s); }
    bool card_slot_set_flag(Slot s, bool on) override { return cardimpl::card_slot_set_flag(s, on); }
    bool card_slot_set_hold(Slot s, bool on) override { return cardimpl::card_slot_set_hold(s, on); }
    bool card_slot_set_bit14(Slot s, bool on) override { return cardimpl::card_slot_set_bit14(s, on); }
    bool card_request_eject(Slot s) override { return cardimpl::card_request_eject(s); }
    bool card_request_write(Slot s, CardWriteDoneFn cb, bool keep, void* user) override {
        return cardimpl::card_request_write(s, cb, keep, user);
    }
    bool card_get_record(Slot s, CardRecord& out) override { return cardimpl::card_get_record(s, out); }
    int card_make_access_code(uint32_t id, char (&out)[21]) override { return ::card_make_access_code(id, out); }
    PlayerData& pdata_current() override { return cardimpl::pdata_current(); }
    bool pdata_is_loaded() override { return cardimpl::pdata_is_loaded(); }
    float pdata_get_game_points() override { return cardimpl::pdata_get_game_points(); }
    bool save_slot_load_pdata(Slot s, bool keep) override { return cardimpl::save_slot_load_pdata(s, keep); }
    int closing_seconds_to_national_end() override { return cardimpl::closing_seconds_to_national_end(); }
    int closing_seconds_to_data_end() override { return cardimpl::closing_seconds_to_data_end(); }
    int op_setting_get_price(int set, int kind) override { return cardimpl::op_setting_get_price(set, kind); }
};

class NullCardServices final : public CardServices {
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
        pd_ = PlayerData();
        return pd_;
    }
    bool pdata_is_loaded() override { return false; }
    float pdata_get_game_points() override { return 0.0f; }
    bool save_slot_load_pdata(Slot, bool) override { return false; }
    int closing_seconds_to_national_end() override { return -1; }
    int closing_seconds_to_data_end() override { return -1; }
    int op_setting_get_price(int, int) override { return 0; }

private:
    PlayerData pd_;
};

NullCardServices g_null;
RealCardServices g_real;
CardServices* g_current = &g_null;

}  // namespace

CardServices& card_services() { return *g_current; }
void install_card_services(CardServices* s) { g_current = s ? s : &g_null; }
CardServices& card_services_real() { return g_real; }
CardServices& card_services_null() { return g_null; }
