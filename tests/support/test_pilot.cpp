/*
 * Writes a sealed save record into the save slot, loads it as the current player and keeps a
 * pointer to that player, which test_pilot_set_loaded needs and without which it does nothing.
 */
#include "support/test_pilot.h"

#include <gtest/gtest.h>

#include "card/card_services.h"
#include "card/cardrec.h"
#include "card/pdata.h"

namespace {
PlayerData* g_pilot = nullptr;  // the module's record of the loaded player

void fill_slot(uint32_t card_id, const char* name) {
    PlayerSaveRecord& rec = save_slot_record();
    save_record_init(rec);
    save_rec_set_u32(rec, cardofs::CARD_ID, card_id);
    EXPECT_TRUE(save_set_name(name, rec)) << name;
    save_record_seal(rec);
}
}  // namespace

PlayerData& test_pilot_load(uint32_t card_id, const char* name) {
    pdata_unload();
    fill_slot(card_id, name);
    EXPECT_TRUE(save_slot_load_pdata());
    g_pilot = &pdata_current();
    return *g_pilot;
}

void test_pilot_set_loaded(bool on) {
    if (!g_pilot || pdata_is_loaded() == on) return;
    // Loading and unloading both change the current player's record, so its fields are copied out
    // first and written back after either switch.
    const PlayerData keep = *g_pilot;
    if (on) {
        // The slot may have been emptied or overwritten since: the pilot's record again.
        if (!save_slot_load_pdata()) {
            fill_slot(uint32_t(keep.player_id), keep.name[0] ? keep.name : "PILOT");
            EXPECT_TRUE(save_slot_load_pdata());
        }
    } else {
        pdata_unload();
    }
    *g_pilot = keep;
}

void test_pilot_unload() {
    pdata_unload();
    save_record_init(save_slot_record());
}
