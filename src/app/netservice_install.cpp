// Start-up: the network service's imports. The card sits below the network service, so the
// session's calls into it (the access codes among them) are plain; the card's save uploads
// reach up to the upload session through the card's imports.
#include <ctime>

#include "base/imports_rows.h"
#include "app/app_main.h"
#include "customize/cstm_table.h"
#include "customize/custom_data.h"
#include "customize/item_work.h"
#include "netservice/ah/ahtr.h"
#include "netservice/lifecycle.h"
#include "netservice/nuct.h"
#include "netservice/netservice_imports.h"
#include "netservice/ntau.h"
#include "netservice/venuelink.h"
#include "score/score_round_source.h"
#include "venue/lfs_opcmd.h"
#include "venue/venue_task.h"

namespace {

// The operator's closing time against the server's clock (its local hours and minutes);
// a clear needs no clock.
bool request_closing_time(int32_t hhmm) {
    if (hhmm < 0) return app_set_closing_override(hhmm, -1);
    struct tm t {};
    const int now = nuct_get_server_tm(&t) == 0 ? t.tm_hour * 100 + t.tm_min : -1;
    return app_set_closing_override(hhmm, now);
}

// The nickname table's player is the player's item block.
bool nickname_owned(const void* player, uint16_t id) {
    return cstm_item_work_is_owned(static_cast<const CustomItemWork*>(player), id);
}
bool nickname_ownership_changed(const void* player, uint16_t id) {
    return cstm_item_work_owned_change(static_cast<const CustomItemWork*>(player), id) > 0;
}

void item_set_owned(uint16_t item, bool owned, uint8_t* block) { cstm_owned_set(item, owned, block); }
uint32_t item_flags(uint16_t id) {
    const CustomItem* it = cstm_get_item(id);
    return it ? it->cond.acquire : 0;
}
bool item_is_owned(uint16_t id, const uint8_t* block) { return cstm_item_is_owned(id, block); }
// A part code without an item gives the default avatar's (the merge takes the ids as given).
void avatar_items_from_codes(const uint16_t codes[6], uint16_t ids[6]) { cstm_avatar_parts_from_codes(codes, ids); }

void rows(ImportsRows& r) {
    NetserviceImports& t = r.table("netservice", netservice_imports());
    r.row("round_result", t.round_result, score_round_result);
    r.row("clear_round_result", t.clear_round_result, score_round_clear);
    r.row("nickname_item", t.nickname_item, cstm_item_nickname_words);
    r.row("nickname_owned", t.nickname_owned, nickname_owned);
    r.row("nickname_ownership_changed", t.nickname_ownership_changed, nickname_ownership_changed);
    r.row("item_set_owned", t.item_set_owned, item_set_owned);
    r.row("item_flags", t.item_flags, item_flags);
    r.row("item_is_owned", t.item_is_owned, item_is_owned);
    r.row("avatar_items_from_codes", t.avatar_items_from_codes, avatar_items_from_codes);
    r.row("request_closing_time", t.request_closing_time, request_closing_time);
    r.row("venue_available", t.venue_available, venue_task_available);
    r.row("venue_request", t.venue_request, venue_task_request);
    r.row("venue_take_response", t.venue_take_response, venue_task_take_response);
    r.row("venue_test_update_bit", t.venue_test_update_bit, venue_task_test_update_bit);
    r.row("venue_clear_update_bit", t.venue_clear_update_bit, venue_task_clear_update_bit);
    r.row("venue_clock", t.venue_clock, venue_clock_wall);
    r.row("venue_clear_folders", t.venue_clear_folders, lfs_clear_roots);
    r.row("trace_init", t.trace_init, ahtrInit);
    r.row("trace_set_max_ttl", t.trace_set_max_ttl, ahtrSetMaxTimeToLive);
    r.row("trace_set_probes", t.trace_set_probes, ahtrSetProbes);
    r.row("trace_set_each_timeout", t.trace_set_each_timeout, ahtrSetEachTimeout);
    r.row("trace_start", t.trace_start, ntau_trace_start);
    r.row("trace_process", t.trace_process, ahtrProcess);
    r.row("trace_get_hops", t.trace_get_hops, ntau_trace_hops);
    r.row("trace_stop", t.trace_stop, ahtrStopTraceroute);
    r.row("trace_exit", t.trace_exit, ahtrExit);
}

}  // namespace

void netservice_imports_check(ImportsRows& r) { rows(r); }

void netservice_install() {
    ImportsRows r(ImportsRows::kInstall);
    rows(r);
}
