// Start-up: the title server's controller and the upload session over this cabinet's card.
// The card sits below the network service, so the network service's calls into it are plain;
// the hooks stay because the controller's tests answer them with their own records, and the
// card's save uploads reach up to the upload session through the card's server seam.
#include <cstring>

#include "base/imports_rows.h"
#include "base/log.h"
#include "card/card_services.h"
#include "card/cardbackup.h"
#include "card/cardpin.h"
#include "card/cardrec.h"
#include "card/cardtask.h"
#include "card/pdata.h"
#include "card/savesync.h"
#include "customize/cstm_table.h"
#include "customize/custom_data.h"
#include "customize/item_work.h"
#include "kulib/kulib.h"
#include "netservice/card_upload.h"
#include "netservice/lifecycle.h"
#include "netservice/nuct.h"
#include "netservice/netservice_imports.h"
#include "netservice/nupl_cardcmds.h"
#include "netservice/nupl_commands.h"
#include "platform/paths.h"
#include "score/score_round_source.h"

namespace {

bool nuct_current_save(uint8_t out[NUCT_SAVE_BYTES]) {
    if (!pdata_is_loaded()) return false;
    std::memcpy(out, cardimpl::save_slot_record().b, NUCT_SAVE_BYTES);
    return true;
}
bool nuct_current_card(uint8_t out[NUCT_CARD_BYTES]) {
    CardRecord rec;
    if (!card_get_record(-2, rec)) return false;
    std::memcpy(out, rec.b, NUCT_CARD_BYTES);
    return true;
}
int64_t nuct_current_access_number() {
    CardRecord rec;
    if (!card_get_record(-2, rec)) return -1;
    return int64_t(card_rec_u32(rec, cardofs::ACCESS_NO));
}
int32_t nuct_bk_save_count() {
    CardBackupRecord list;
    card_backup_load(list);
    return card_backup_count(list);
}

// The nickname table's player is the player's item block.
bool nickname_owned(const void* player, uint16_t id) {
    return cstm_item_work_is_owned(static_cast<const CustomItemWork*>(player), id);
}
bool nickname_ownership_changed(const void* player, uint16_t id) {
    return cstm_item_work_owned_change(static_cast<const CustomItemWork*>(player), id) > 0;
}

void item_set_owned(uint16_t item, bool owned, uint8_t* block) { cstm_owned_set(item, owned, block); }

void rows(ImportsRows& r) {
    NetserviceImports& t = r.table("netservice", netservice_imports());
    r.row("round_result", t.round_result, score_round_result);
    r.row("clear_round_result", t.clear_round_result, score_round_clear);
    r.row("nickname_item", t.nickname_item, cstm_item_nickname_words);
    r.row("nickname_owned", t.nickname_owned, nickname_owned);
    r.row("nickname_ownership_changed", t.nickname_ownership_changed, nickname_ownership_changed);
    r.row("item_set_owned", t.item_set_owned, item_set_owned);
}

}  // namespace

void netservice_imports_check(ImportsRows& r) { rows(r); }

void netservice_install() {
    ImportsRows r(ImportsRows::kInstall);
    rows(r);
    card_server_seam_install(card_upload_seam());
    nupl_set_access_code_maker([](uint32_t number, char out[21]) {
        char code[21];
        card_make_access_code(number, code);
        std::memcpy(out, code, sizeof code);
    });
    NuctAppHooks h;
    h.current_save = nuct_current_save;
    h.current_card = nuct_current_card;
    h.current_access_number = nuct_current_access_number;
    h.bk_save_count = nuct_bk_save_count;
    h.tokens = cardimpl::pdata_end_tokens;
    h.clear_tokens = cardimpl::pdata_clear_tokens;
    // Game network, closing request, venue roots and error time keep their defaults (null:
    // the controller's neutral answers).
    nuct_set_app_hooks(h);
}
