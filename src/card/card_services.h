// What other subsystems use of the IC card and the player data: one interface,
// a null default (no card task, no card, the default player data, every answer
// neutral) and the real one that start-up installs. Callers use the free functions
// below (operations whose name the card module also declares at global scope, such as
// card_classify or the card_session ones, are called as card_services().x()); tests
// install a fake (tests/fakes/fake_card_services.h).
#pragma once
#include <cstddef>
#include <cstdint>

struct CardSlot;
struct CardRecord;
struct PlayerData;
struct PlayerStats;
struct CustomData;
struct CustomItemWork;
struct PlayerSaveRecord;
struct CardSession;
using Slot = int;
// Slot ids 0, 24, -2 and -3 name the one slot (0); others none (-1).
int resolve_card_slot(int slot);
using CardWriteDoneFn = void (*)(bool ok, void* user);

class CardServices {
public:
    virtual ~CardServices() = default;
    virtual const CardSlot* card_get_slot(Slot) = 0;
    virtual uint32_t card_task_flags() = 0;
    virtual bool card_is_busy(Slot) = 0;
    virtual bool card_is_processing(Slot) = 0;
    virtual bool card_is_reading(Slot) = 0;
    virtual bool card_is_detected(Slot) = 0;
    virtual bool card_is_in_use(Slot) = 0;
    virtual bool card_is_usable(Slot) = 0;
    virtual bool card_is_blank(Slot) = 0;
    virtual bool card_is_sealed(Slot) = 0;
    virtual bool card_is_old_format(Slot) = 0;
    virtual int card_get_data_count(Slot) = 0;
    virtual uint32_t card_get_block_status(int block) = 0;
    virtual uint32_t card_get_slot_status(Slot) = 0;
    virtual bool card_write_failed(Slot) = 0;
    virtual bool card_slot_set_flag(Slot, bool) = 0;
    virtual bool card_slot_set_hold(Slot, bool) = 0;
    virtual bool card_slot_set_bit14(Slot, bool) = 0;
    virtual bool card_request_eject(Slot) = 0;
    virtual bool card_request_write(Slot, CardWriteDoneFn, bool keep, void* user) = 0;
    virtual bool card_get_record(Slot, CardRecord& out) = 0;
    virtual int card_make_access_code(uint32_t id, char (&out)[21]) = 0;
    virtual PlayerData& pdata_current() = 0;
    virtual bool pdata_is_loaded() = 0;
    virtual float pdata_get_game_points() = 0;
    virtual bool save_slot_load_pdata(Slot, bool keep_version_up) = 0;
    virtual int closing_seconds_to_national_end() = 0;
    virtual int closing_seconds_to_data_end() = 0;
    virtual int op_setting_get_price(int set, int play_kind) = 0;
    // Card slot and operator writes.
    virtual uint32_t card_task_second_word() = 0;
    virtual bool card_is_unlocked(Slot) = 0;
    virtual void card_clear_data(Slot) = 0;
    virtual void card_slot_seal(Slot) = 0;
    virtual bool card_set_current_record(const CardRecord&, Slot, bool keep_stamp, bool keep_version) = 0;
    virtual bool card_request_test_write() = 0;
    virtual bool card_format() = 0;
    virtual bool card_blank() = 0;
    virtual bool card_request_takeover() = 0;
    virtual bool card_request_copy() = 0;
    virtual bool card_raw_copy() = 0;
    virtual int card_classify() = 0;
    virtual bool card_backup_write_start() = 0;
    virtual int card_access_code_check(const char* code, uint32_t& id_out) = 0;
    // Server card session and the save store.
    virtual const CardSession& card_session() = 0;
    virtual bool card_session_send_card() = 0;
    virtual bool card_session_send_save() = 0;
    virtual bool card_session_close() = 0;
    virtual bool save_store_entry(int index, PlayerSaveRecord& out, uint32_t& card_id) = 0;
    virtual void save_slot_store_pdata(Slot, int mode) = 0;
    // Player data (the current player's, or the default record).
    virtual void pdata_get_name(char* buf, size_t cap) = 0;
    virtual void pdata_get_second_name(char* buf, size_t cap) = 0;
    virtual void pdata_set_name(const char* name) = 0;
    virtual void pdata_get_stats(PlayerStats& out) = 0;
    virtual void pdata_set_stats(const PlayerStats& in) = 0;
    virtual bool pdata_get_custom(CustomData& out) = 0;
    virtual void pdata_set_custom(const CustomData& in) = 0;
    virtual void pdata_copy_custom_block(CustomItemWork& out) = 0;
    virtual void pdata_set_items(const CustomItemWork& in) = 0;
    virtual void pdata_expend_game_points(float amount, bool count_as_spent, PlayerData* pd) = 0;
    virtual void pdata_forfeit_game_points(float amount) = 0;
    virtual bool pdata_take_unused_gp(float* amount_out) = 0;
    virtual void pdata_set_session_flag(bool on) = 0;
    virtual void pdata_set_customise_flag(bool on) = 0;
    virtual void pdata_set_forced_rename(bool on) = 0;
    virtual void pdata_set_orvix_applied(bool on) = 0;
    virtual bool pdata_session_open() = 0;
    virtual float pdata_get_free_time() = 0;
    virtual int pdata_friend_capacity() = 0;
    virtual int pdata_friend_count() = 0;
    virtual bool pdata_friend_can_add(uint32_t id) = 0;
    virtual bool pdata_friend_add(uint32_t id) = 0;
    virtual bool pdata_friend_remove(uint32_t id) = 0;
    virtual void pdata_friend_compact() = 0;
    virtual bool pdata_add_material_total(int index, int amount) = 0;
    virtual int pdata_counter_allowance(int index) = 0;
    virtual bool card_write_suppressed() = 0;
    virtual bool card_record_is_sealed(Slot) = 0;   // the current block's record status bit 3
};

CardServices& card_services();                 // never null
void install_card_services(CardServices* s);   // start-up; null restores the null one
CardServices& card_services_real();            // the card task's implementation
CardServices& card_services_null();

inline const CardSlot* card_get_slot(Slot s = 0) { return card_services().card_get_slot(s); }
inline uint32_t card_task_flags() { return card_services().card_task_flags(); }
inline bool card_is_busy(Slot s = 0) { return card_services().card_is_busy(s); }
inline bool card_is_processing(Slot s = 0) { return card_services().card_is_processing(s); }
inline bool card_is_reading(Slot s = 0) { return card_services().card_is_reading(s); }
inline bool card_is_detected(Slot s = 0) { return card_services().card_is_detected(s); }
inline bool card_is_in_use(Slot s = 0) { return card_services().card_is_in_use(s); }
inline bool card_is_usable(Slot s = 0) { return card_services().card_is_usable(s); }
inline bool card_is_blank(Slot s = 0) { return card_services().card_is_blank(s); }
inline bool card_is_sealed(Slot s = 0) { return card_services().card_is_sealed(s); }
inline bool card_is_old_format(Slot s = 0) { return card_services().card_is_old_format(s); }
inline int card_get_data_count(Slot s = 0) { return card_services().card_get_data_count(s); }
inline uint32_t card_get_block_status(int block = -1) { return card_services().card_get_block_status(block); }
inline uint32_t card_get_slot_status(Slot s = 0) { return card_services().card_get_slot_status(s); }
inline bool card_write_failed(Slot s = 0) { return card_services().card_write_failed(s); }
inline bool card_slot_set_flag(Slot s, bool on) { return card_services().card_slot_set_flag(s, on); }
inline bool card_slot_set_hold(Slot s, bool on) { return card_services().card_slot_set_hold(s, on); }
inline bool card_slot_set_bit14(Slot s, bool on) { return card_services().card_slot_set_bit14(s, on); }
inline bool card_request_eject(Slot s = 0) { return card_services().card_request_eject(s); }
inline bool card_request_write(Slot s = 0, CardWriteDoneFn cb = nullptr, bool keep = false, void* user = nullptr) {
    return card_services().card_request_write(s, cb, keep, user);
}
inline bool card_get_record(Slot s, CardRecord& out) { return card_services().card_get_record(s, out); }
inline PlayerData& pdata_current() { return card_services().pdata_current(); }
inline bool pdata_is_loaded() { return card_services().pdata_is_loaded(); }
inline float pdata_get_game_points() { return card_services().pdata_get_game_points(); }
inline bool save_slot_load_pdata(Slot s = 0, bool keep = false) { return card_services().save_slot_load_pdata(s, keep); }
inline int closing_seconds_to_national_end() { return card_services().closing_seconds_to_national_end(); }
inline int closing_seconds_to_data_end() { return card_services().closing_seconds_to_data_end(); }
inline int op_setting_get_price(int set, int play_kind) { return card_services().op_setting_get_price(set, play_kind); }
inline uint32_t card_task_second_word() { return card_services().card_task_second_word(); }
inline bool card_is_unlocked(Slot s = 0) { return card_services().card_is_unlocked(s); }
inline void card_clear_data(Slot s = 0) { card_services().card_clear_data(s); }
inline void card_slot_seal(Slot s = 0) { card_services().card_slot_seal(s); }
inline bool card_set_current_record(const CardRecord& r, Slot s = 0, bool keep_stamp = false, bool keep_version = false) {
    return card_services().card_set_current_record(r, s, keep_stamp, keep_version);
}
inline bool card_request_test_write() { return card_services().card_request_test_write(); }
inline bool card_format() { return card_services().card_format(); }
inline bool card_blank() { return card_services().card_blank(); }
inline bool card_request_takeover() { return card_services().card_request_takeover(); }
inline bool card_request_copy() { return card_services().card_request_copy(); }
inline bool card_raw_copy() { return card_services().card_raw_copy(); }
inline void save_slot_store_pdata(Slot s = 0, int mode = 0) { card_services().save_slot_store_pdata(s, mode); }
inline void pdata_get_name(char* buf, size_t cap) { card_services().pdata_get_name(buf, cap); }
inline void pdata_get_second_name(char* buf, size_t cap) { card_services().pdata_get_second_name(buf, cap); }
inline void pdata_set_name(const char* name) { card_services().pdata_set_name(name); }
inline void pdata_get_stats(PlayerStats& out) { card_services().pdata_get_stats(out); }
inline void pdata_set_stats(const PlayerStats& in) { card_services().pdata_set_stats(in); }
inline bool pdata_get_custom(CustomData& out) { return card_services().pdata_get_custom(out); }
inline void pdata_set_custom(const CustomData& in) { card_services().pdata_set_custom(in); }
inline void pdata_copy_custom_block(CustomItemWork& out) { card_services().pdata_copy_custom_block(out); }
inline void pdata_set_items(const CustomItemWork& in) { card_services().pdata_set_items(in); }
inline void pdata_expend_game_points(float amount, bool count_as_spent = true, PlayerData* pd = nullptr) {
    card_services().pdata_expend_game_points(amount, count_as_spent, pd);
}
inline void pdata_forfeit_game_points(float amount) { card_services().pdata_forfeit_game_points(amount); }
inline bool pdata_take_unused_gp(float* amount_out = nullptr) { return card_services().pdata_take_unused_gp(amount_out); }
inline void pdata_set_session_flag(bool on) { card_services().pdata_set_session_flag(on); }
inline void pdata_set_customise_flag(bool on) { card_services().pdata_set_customise_flag(on); }
inline void pdata_set_forced_rename(bool on) { card_services().pdata_set_forced_rename(on); }
inline void pdata_set_orvix_applied(bool on) { card_services().pdata_set_orvix_applied(on); }
inline bool pdata_session_open() { return card_services().pdata_session_open(); }
inline float pdata_get_free_time() { return card_services().pdata_get_free_time(); }
inline int pdata_friend_capacity() { return card_services().pdata_friend_capacity(); }
inline int pdata_friend_count() { return card_services().pdata_friend_count(); }
inline bool pdata_friend_can_add(uint32_t id) { return card_services().pdata_friend_can_add(id); }
inline bool pdata_friend_add(uint32_t id) { return card_services().pdata_friend_add(id); }
inline bool pdata_friend_remove(uint32_t id) { return card_services().pdata_friend_remove(id); }
inline void pdata_friend_compact() { card_services().pdata_friend_compact(); }
inline bool pdata_add_material_total(int index, int amount) { return card_services().pdata_add_material_total(index, amount); }
inline int pdata_counter_allowance(int index) { return card_services().pdata_counter_allowance(index); }
inline bool card_write_suppressed() { return card_services().card_write_suppressed(); }
inline bool card_record_is_sealed(Slot s = 0) { return card_services().card_record_is_sealed(s); }
