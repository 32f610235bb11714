// Start-up: scoring's imports from the customise item table and the game-sequence screens.
#include "customize/cstm_table.h"
#include "customize/custom_data.h"
#include "score/score_imports.h"
#include "screens/gameseq/gs_info.h"

void score_install() {
    ScoreImports& i = score_imports();
    i.item_is_chip = [](int id) { return cstm_item_is_chip(uint32_t(id)); };
    i.item_owned = [](const uint8_t* info, int id) { return cstm_item_is_owned(uint32_t(id), info); };
    i.item_set_owned = [](uint8_t* info, int id) { return cstm_owned_set(uint32_t(id), true, info); };
    i.misconduct_warning = [] { gsha_open(); };
}
