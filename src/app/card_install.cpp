// Start-up: the card's imports (the title server's upload session and the closing time's
// override that the network service sets, the screens' continue overlay).
#include "base/imports_rows.h"
#include "card/card_imports.h"
#include "card/lifecycle.h"
#include "app/app_main.h"
#include "netservice/card_upload.h"
#include "screens/gameseq/end_play.h"

namespace {

void rows(ImportsRows& r) {
    CardImports& t = r.table("card", card_imports());
    r.row("send_save", t.send_save, card_upload_send_save);
    r.row("send_unlock", t.send_unlock, card_upload_send_unlock);
    r.row("poll", t.poll, card_upload_poll);
    r.row("closing_override_remaining", t.closing_override_remaining, app_closing_override_remaining);
    r.row("continue_phase", t.continue_phase, gsct_follow_continue);
}

}  // namespace

void card_imports_check(ImportsRows& r) { rows(r); }

void card_install() {
    ImportsRows r(ImportsRows::kInstall);
    rows(r);
}
