// Building and moving card records: new, registered, re-issued and upgraded records,
// the save slot <-> card record copies, web-service registration, the save slot's
// counters and its upload. The card task carries the writes out.
#pragma once
#include <cstddef>
#include <cstdint>

#include "card/cardrec.h"

struct DateRec;

// The three notices a record of an older game version shows.
struct VersionNotices {
    bool renewal = false;
    bool chip = false;
    bool class_point = false;
};

// The save slot's upload to the title server (card first, then the server).
struct SaveUploadState {
    int32_t state = 1;     // 1 idle, 2 sending
    int32_t step = 0;
    uint8_t result = 0;    // 1: the server holds the record
    uint8_t send_backup = 0;
    float timer = 0.0f;
};

namespace cardimpl {
// The upload state's send-backup request byte (its timer restarts at 0 when raised).
void save_upload_set_send_backup(bool on);
bool card_needs_version_up(int slot = 0);
void card_select_version_record();
bool card_upgrade();
bool card_reseal_with_errors(uint32_t faults, uint32_t rec_version, uint32_t game_id, bool keep_stamp,
                             uint32_t game_version);
void card_build_update_record();
bool card_make_new_record();
bool card_record_fill_new();
bool card_record_mark_registered();
bool card_decode_current_record(CardRecord& out);
bool card_reload_current_record();
bool card_reissue_record(const CardRecord& server_data, uint32_t card_id, int game_version);
const char* card_time_text(uint32_t packed, char (&out)[256]);
bool card_record_to_save_slot();
bool save_slot_to_card_record(const PlayerSaveRecord* rec = nullptr, int slot = 0);
bool card_compute_access_code(int slot = 0);
// The 10-character code computed above; false when none is cached for the card in.
bool card_access_code_short(char (&out)[11]);
void card_store_pin(int pin);
bool card_register_check(const uint8_t (&id)[32], uint32_t reg_no);
void card_register_orvix(uint32_t reg_no, const uint8_t (&id)[32]);
void card_unregister_orvix();
void save_slot_store_card_record(const CardRecord& rec);
void save_slot_count_day_play();
void save_slot_count_play();
// Forced national-battle ends of the player in play today (the day-play window).
int save_slot_day_ends();
void save_slot_count_day_end();
void save_slot_set_record_kept();
void save_slot_clear_record_kept();
int save_slot_record_index();
bool save_slot_send(int mode);
bool save_slot_write_card(const PlayerSaveRecord* rec = nullptr);
bool save_slot_upload_start();
const SaveUploadState& save_upload_state();
void save_slot_set_mode(uint8_t mode, int index);
uint8_t save_slot_mode();
void save_record_convert_from_card(const CardRecord& rec, uint32_t lo, uint32_t hi);
void save_record_convert_old(int version, VersionNotices& out);
bool save_get_date(const PlayerSaveRecord* rec, DateRec& out);
}  // namespace cardimpl
