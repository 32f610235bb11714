// Start-up: scoring's imports from the customise item table and the game-sequence screens.
#include "base/imports_rows.h"
#include "customize/cstm_table.h"
#include "customize/custom_data.h"
#include "score/score_imports.h"
#include "screens/gameseq/gs_info.h"

namespace {

// These adapters bridge scoring's signed ids to the item table's unsigned ones; a negative id is
// not filtered here, so -1 arrives there as 4294967295.
bool item_is_chip(int id) { return cstm_item_is_chip(uint32_t(id)); }
int32_t chip_cost(int id) { return cstm_chip_develop_cost(uint32_t(id)); }
bool item_owned(const uint8_t* info, int id) { return cstm_item_is_owned(uint32_t(id), info); }
// The fixed true means scoring can only grant an item through this entry, not take one away.
bool item_set_owned(uint8_t* info, int id) { return cstm_owned_set(uint32_t(id), true, info); }
void misconduct_warning() { gsha_open(); }

// Both score_install and score_imports_check walk this one list, so a row added here is covered by
// the install and the check alike.
void rows(ImportsRows& r) {
    ScoreImports& t = r.table("score", score_imports());
    r.row("item_is_chip", t.item_is_chip, item_is_chip);
    r.row("chip_cost", t.chip_cost, chip_cost);
    r.row("item_owned", t.item_owned, item_owned);
    r.row("item_set_owned", t.item_set_owned, item_set_owned);
    r.row("misconduct_warning", t.misconduct_warning, misconduct_warning);
    r.row("now_utc", t.now_utc, score_machine_clock);
}

}  // namespace

void score_install() {
    ImportsRows r(ImportsRows::kInstall);
    rows(r);
}

void score_imports_check(ImportsRows& r) { rows(r); }
