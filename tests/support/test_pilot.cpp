#include "support/test_pilot.h"

#include <gtest/gtest.h>

#include "card/cardrec.h"
#include "card/pdata.h"

PlayerData& test_pilot_load(uint32_t card_id, const char* name) {
    cardimpl::pdata_unload();
    PlayerSaveRecord& rec = cardimpl::save_slot_record();
    save_record_init(rec);
    save_rec_set_u32(rec, cardofs::CARD_ID, card_id);
    EXPECT_TRUE(save_set_name(name, rec)) << name;
    save_record_seal(rec);
    EXPECT_TRUE(cardimpl::save_slot_load_pdata());
    return cardimpl::pdata_current();
}

void test_pilot_unload() {
    cardimpl::pdata_unload();
    save_record_init(cardimpl::save_slot_record());
}
