// The null card services: no card task, no card, every answer neutral (false, 0, -1,
// 0x80000000 for a block status); the player data is always the card module's own. Fakes
// derive from it and override what their tests need.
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
    bool card_slot_set_bit14(Slot, bool) override { return false; }
    bool card_request_eject(Slot) override { return false; }
    bool card_request_write(Slot, CardWriteDoneFn, bool, void*) override { return false; }
    bool card_get_record(Slot, CardRecord&) override { return false; }
    void card_slot_seal(Slot) override {}
    bool card_request_test_write() override { return false; }
   // no card data
    const CardSession& card_session() override { return session_; }
    bool card_session_send_card() override { return false; }
    bool card_session_send_save() override { return false; }
    bool card_session_close() override { return false; }
    void pdata_set_stats(const PlayerStats&) override {}
    bool card_needs_version_up(Slot) override { return false; }
    bool card_make_new_record() override { return false; }
    bool card_decode_current_record(CardRecord&) override { return false; }
    bool card_reload_current_record() override { return false; }
    bool card_reissue_record(const CardRecord&, uint32_t, int) override { return false; }
    bool save_slot_to_card_record(const PlayerSaveRecord*, Slot) override { return false; }
    bool save_slot_send(int) override { return false; }
    bool save_slot_write_card(const PlayerSaveRecord*) override { return false; }
    bool save_slot_upload_start() override { return false; }
    const SaveUploadState& save_upload_state() override { return upload_; }

private:
    CardSession session_;
    SaveUploadState upload_;
};
