#include "card/cardrecover.h"

#include "base/bytes.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "card/cardbackup.h"
#include "card/cardrec.h"
#include "card/cardtask.h"

namespace {

CardBackupRecord g_list;
uint32_t g_writing_id = 0;

int classify(int* index, CardRecord* rec) {
    const CardSlot* s = card_get_slot(0);
    if (!s || s->record_count == 0 || !(s->flags & cardflag::DETECTED)) return CARD_CLASS_NO_CARD;
    card_backup_load(g_list);
    int i = card_backup_find(g_list, s->block[0].card_id);
    CardBackupEntry e;
    CardRecord r;
    // An unlock entry holds a play the card never got: nothing to write back.
    if (i < 0 || !card_backup_get(g_list, i, e, &r) || e.state == CB_UNLOCK) return CARD_CLASS_NO_RECORD;
    if (bytes::get_u16le(r.b + cardofs::SYS_VERSION) != CARD_RECORD_VERSION || !card_record_crc_ok(r))
        return CARD_CLASS_OTHER_FORMAT;
    if ((card_rec_u32(r, cardofs::GAME_VERSION) >> 16) != (card_running_version() >> 16)) return CARD_CLASS_OTHER_GAME;
    if (card_rec_u32(r, cardofs::PLACE_CODE) != card_place_code()) return CARD_CLASS_OTHER_CABINET;
    if (index) *index = i;
    if (rec) *rec = r;
    return CARD_CLASS_MATCH;
}

void on_written(bool ok, void*) {
    if (!ok) {
        log_print(LOG_SEV_ERROR, "card recovery: kept record not written; entry kept\n");
        return;
    }
    card_backup_load(g_list);
    if (card_backup_remove(g_list, card_backup_find(g_list, g_writing_id))) card_backup_seal(g_list);
}

}  // namespace

int card_classify() { return classify(nullptr, nullptr); }

bool card_backup_write_start() {
    if (card_is_busy(0)) return false;
    int index = -1;
    CardRecord rec;
    if (classify(&index, &rec) != CARD_CLASS_MATCH) return false;
    g_writing_id = card_get_slot(0)->block[0].card_id;
    return cardimpl::card_request_recovery_write(rec, on_written, nullptr);
}
