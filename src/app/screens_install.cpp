// Start-up: the screens' imports from the system modes; the card entry's sub-screens.
#include "attract/rank_cache.h"
#include "base/imports_rows.h"
#include "card/pdata.h"
#include "modes/sysmode.h"
#include "result/entry_sub_card.h"
#include "result/entry_write.h"
#include "screens/entry/entry_sub_chara.h"
#include "screens/entry/entry_sub_confirm.h"
#include "screens/entry/entry_sub_gp.h"
#include "screens/entry/entry_sub_name.h"
#include "screens/entry/entry_sub_update.h"
#include "screens/gameseq/end_play.h"
#include "customize/gs_loading.h"
#include "screens/screens_imports.h"

namespace {
void rows(ImportsRows& r) {
    ScreensImports& t = r.table("screens", screens_imports());
    r.row("unused_gp_mark_purchase", t.unused_gp_mark_purchase, unused_gp_mark_purchase);
    r.row("unused_gp_start_requested", t.unused_gp_start_requested, unused_gp_start_requested);
    r.row("rank_for_score", t.rank_for_score, rank_cache_rank_for_score);
    r.row("rank_entry_of_event", t.rank_entry_of_event, rank_cache_find_event);
    // The title server's entries start as the real client, the clocks as the real clocks.
    const ScreensImports& d = screens_imports_defaults();
    r.row("title_online", t.title_online, d.title_online);
    r.row("send_cardinfo", t.send_cardinfo, d.send_cardinfo);
    r.row("recv_cardinfo", t.recv_cardinfo, d.recv_cardinfo);
    r.row("send_netentry", t.send_netentry, d.send_netentry);
    r.row("recv_netentry", t.recv_netentry, d.recv_netentry);
    r.row("send_reissued", t.send_reissued, d.send_reissued);
    r.row("recv_reissued", t.recv_reissued, d.recv_reissued);
    r.row("send_carddata", t.send_carddata, d.send_carddata);
    r.row("recv_carddata", t.recv_carddata, d.recv_carddata);
    r.row("net_battle_possible", t.net_battle_possible, d.net_battle_possible);
    r.row("title_link_level", t.title_link_level, d.title_link_level);
    r.row("now_usec", t.now_usec, d.now_usec);
    r.row("local_time", t.local_time, d.local_time);
}

}  // namespace

void screens_install() {
    ImportsRows r(ImportsRows::kInstall);
    rows(r);
    entry_sub_confirm_register();  // the touch screens of the PIN keypad and the confirmation
    entry_sub_update_register();   // the card-writing screen
    entry_sub_gp_register();       // the game-point screen
    entry_sub_chara_register();    // the character screen
    entry_sub_name_register();     // the name keyboard
    entry_sub_card_register();     // the check-card screen
    entry_write_register();        // the card-writing modes (registration, transfer, version-up)
}

void screens_imports_check(ImportsRows& r) { rows(r); }
