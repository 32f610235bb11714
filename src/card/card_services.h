// What other subsystems use of the IC card and the player data: one interface,
// a null default (no card task, no card, the default player data, every answer
// neutral) and the real one that start-up installs. Callers use the free functions
// below; tests install a fake.
#pragma once
#include <cstddef>
#include <cstdint>

struct CardSlot;
struct CardRecord;
struct PlayerData;
struct PlayerStats;
struct CustomData;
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
