// The real and the null card services.
#include "card/card_services.h"

#include "card/card_services_null.h"
#include "card/cardpin.h"
#include "card/cardrecover.h"
#include "card/cardsession.h"
#include "card/savestore.h"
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
    uint32_t card_task_second_word() override { return cardimpl::card_task_second_word(); }
    bool card_is_unlocked(Slot s) override {
        const CardSlot* c = cardimpl::card_get_slot(s);
        return c && c->record_count > 0 && !(c->flags & cardflag::READING);
    }
    void card_clear_data(Slot s) override { cardimpl::card_clear_data(s); }
    void card_slot_seal(Slot s) override { cardimpl::card_slot_seal(s); }
    bool card_set_current_record(const CardRecord& r, Slot s, bool ks, bool kv) override {
        return cardimpl::card_set_current_record(r, s, ks, kv);
    }
    bool card_request_test_write() override { return cardimpl::card_request_test_write(); }
    bool card_format() override { return cardimpl::card_format(); }
    bool card_blank() override { return cardimpl::card_blank(); }
    bool card_request_takeover() override { return cardimpl::card_request_takeover(); }
    bool card_request_copy() override { return cardimpl::card_request_copy(); }
    bool card_raw_copy() override { return cardimpl::card_raw_copy(); }
    int card_classify() override { return ::card_classify(); }
    bool card_backup_write_start() override { return ::card_backup_write_start(); }
    int card_access_code_check(const char* code, uint32_t& id) override { return ::card_access_code_check(code, id); }
    const CardSession& card_session() override { return ::card_session(); }
    bool card_session_send_card() override { return ::card_session_send_card(); }
    bool card_session_send_save() override { return ::card_session_send_save(); }
    bool card_session_close() override { return ::card_session_close(); }
    bool save_store_entry(int i, PlayerSaveRecord& out, uint32_t& id) override { return ::save_store_entry(i, out, id); }
    void save_slot_store_pdata(Slot s, int mode) override { cardimpl::save_slot_store_pdata(s, mode); }
    void pdata_get_name(char* buf, size_t cap) override { cardimpl::pdata_get_name(buf, cap); }
    void pdata_get_second_name(char* buf, size_t cap) override { cardimpl::pdata_get_second_name(buf, cap); }
    void pdata_set_name(const char* name) override { cardimpl::pdata_set_name(name); }
    void pdata_get_stats(PlayerStats& out) override { cardimpl::pdata_get_stats(out); }
    void pdata_set_stats(const PlayerStats& in) override { cardimpl::pdata_set_stats(in); }
    bool pdata_get_custom(CustomData& out) override { return cardimpl::pdata_get_custom(out); }
    void pdata_set_custom(const CustomData& in) override { cardimpl::pdata_set_custom(in); }
    void pdata_copy_custom_block(CustomItemWork& out) override { cardimpl::pdata_copy_custom_block(out); }
    void pdata_set_items(const CustomItemWork& in) override { cardimpl::pdata_set_items(in); }
    void pdata_expend_game_points(float a, bool c, PlayerData* pd) override { cardimpl::pdata_expend_game_points(a, c, pd); }
    void pdata_forfeit_game_points(float a) override { cardimpl::pdata_forfeit_game_points(a); }
    bool pdata_take_unused_gp(float* out) override { return cardimpl::pdata_take_unused_gp(out); }
    void pdata_set_session_flag(bool on) override { cardimpl::pdata_set_session_flag(on); }
    void pdata_set_customise_flag(bool on) override { cardimpl::pdata_set_customise_flag(on); }
    void pdata_set_forced_rename(bool on) override { cardimpl::pdata_set_forced_rename(on); }
    void pdata_set_orvix_applied(bool on) override { cardimpl::pdata_set_orvix_applied(on); }
    bool pdata_session_open() override { return cardimpl::pdata_session_open(); }
    float pdata_get_free_time() override { return cardimpl::pdata_get_free_time(); }
    int pdata_friend_capacity() override { return cardimpl::pdata_friend_capacity(); }
    int pdata_friend_count() override { return cardimpl::pdata_friend_count(); }
    bool pdata_friend_can_add(uint32_t id) override { return cardimpl::pdata_friend_can_add(id); }
    bool pdata_friend_add(uint32_t id) override { return cardimpl::pdata_friend_add(id); }
    bool pdata_friend_remove(uint32_t id) override { return cardimpl::pdata_friend_remove(id); }
    void pdata_friend_compact() override { cardimpl::pdata_friend_compact(); }
    bool pdata_add_material_total(int i, int a) override { return cardimpl::pdata_add_material_total(i, a); }
    int pdata_counter_allowance(int i) override { return cardimpl::pdata_counter_allowance(i); }
    bool card_write_suppressed() override { return cardimpl::card_write_suppressed(); }
    bool card_record_is_sealed(Slot s) override { return cardimpl::card_record_is_sealed(s); }
};

NullCardServices g_null;
RealCardServices g_real;
CardServices* g_current = &g_null;

}  // namespace

CardServices& card_services() { return *g_current; }
void install_card_services(CardServices* s) { g_current = s ? s : &g_null; }
CardServices& card_services_real() { return g_real; }
CardServices& card_services_null() { return g_null; }
