// The customise links table (see cstm_links.h).
#include "customize/cstm_links.h"

#include "card/card_services.h"
#include "card/pdata.h"
#include "model/robparts.h"

namespace {
CstmLinks g_links;
}

// Copies the table, so the caller's CstmLinks may go away afterwards; references from cstm_links()
// see the new hooks.
void cstm_set_links(const CstmLinks& links) { g_links = links; }
const CstmLinks& cstm_links() { return g_links; }

bool cstm_set_bonus(const uint16_t part_items[4], float out[26]) {
    // rob_parts_full_set takes 32-bit ids, so the 16-bit ones are widened first.
    const uint32_t items[4] = {part_items[0], part_items[1], part_items[2], part_items[3]};
    return rob_parts_full_set(items, out);
}

bool cstm_save_record(PlayerSaveRecord& out) {
    if (!pdata_is_loaded()) return false;
    out = cardimpl::save_slot_record();
    return true;
}
