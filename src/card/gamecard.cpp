// The credit's card operations over the card task, the save slot and the player data.
#include "card/gamecard.h"

#include "base/log.h"
#include "base/log_levels.h"
#include "card/cardbuild.h"
#include "card/cardtask.h"
#include "card/pdata.h"


bool game_card_init() {
    if (!game_card_load()) return false;
    game_card_start_write();
    return true;
}

bool game_card_load() {
    card_slot_set_bit14(0, true);
    card_slot_set_flag(0, false);
    if (!card_is_usable(0)) return false;
    if (!card_record_to_save_slot() || !save_slot_load_pdata(0, false)) {
        log_print(LOG_SEV_ERROR, "card: the card's record could not be loaded; the credit runs without it\n");
        return false;
    }
    pdata_update_events();
    return true;
}

void game_card_start_write() {
    // The record to write is built from the player data (which also stores save slot 0
    // and puts the record into the card task), then written and kept for the credit.
    card_build_update_record();
    if (!card_request_write(0, nullptr, false)) log_print(LOG_SEV_ERROR, "card: the credit's card write was refused\n");
    save_slot_set_record_kept();
}

// The save record carries no information flag of its own yet: nothing new waits.
bool game_card_new_info() { return false; }

void game_card_store() {
    if (card_is_usable(0)) card_build_update_record();
}

bool game_card_result_write() {
    if (!card_is_usable(0)) {
        log_print(LOG_SEV_ERROR, "card: the play's result is not written (the card cannot be used)\n");
        return false;
    }
    pdata_history_cleanup();
    pdata_mark_result_write();
    card_build_update_record();
    // The card first: the upload goes out only once the card holds the record.
    if (!save_slot_upload_start()) {
        log_print(LOG_SEV_ERROR, "card: the play's result is not written (upload state %d)\n", int(save_upload_state().state));
        return false;
    }
    return true;
}

void game_card_battle_mark(bool on) { card_slot_set_hold(0, on); }
bool game_card_in_battle() { return cardimpl::card_slot_is_held(0); }

void game_card_eject() { card_request_eject(0); }

void game_card_credit_end() {
    card_request_eject(0);
    card_slot_set_flag(0, true);
    card_slot_set_hold(0, false);
    card_slot_set_bit14(0, false);
}

bool game_card_slot_busy() { return card_is_processing(0); }

bool game_card_record_kept() { return card_task_alive() && (card_task_second_word() & 0x2u); }
