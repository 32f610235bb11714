// Start-up: the screens' imports from the system modes.
#include "base/imports_rows.h"
#include "core/sysmode.h"
#include "enemy/boss/ene_boss.h"
#include "screens/gameseq/gsrw.h"
#include "screens/screens_imports.h"

namespace {
// Both entry points below run this one list, and the ImportsRows they pass carries the mode. An
// import added here therefore reaches installing and checking alike, in the same order.
void rows(ImportsRows& r) {
    ScreensImports& t = r.table("screens", screens_imports());
    r.row("unused_gp_mark_purchase", t.unused_gp_mark_purchase, unused_gp_mark_purchase);
    r.row("unused_gp_start_requested", t.unused_gp_start_requested, unused_gp_start_requested);
    // The title server's entries start as the real client.
    const ScreensImports& d = screens_imports_defaults();
    // From here on the values come out of the defaults table instead of being named directly, so a
    // default changed there is also the one used here.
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
}
}  // namespace

void screens_install() {
    ImportsRows r(ImportsRows::kInstall);
    rows(r);
    // Set outside rows(), so screens_imports_check() does not touch this link; only installing
    // writes it.
    gsrw_links().self_record = ene_boss_self_record;  // the record window's co-operative self record
}

void screens_imports_check(ImportsRows& r) { rows(r); }
