// Start-up: the weapon code's imports from the cut-scene player and the network.
#include "arms/arms_imports.h"
#include "base/imports_rows.h"
#include "gamenet/net_session.h"

namespace {

void rows(ImportsRows& r) {
    ArmsImports& t = r.table("arms", arms_imports());
    r.row("queue_form", t.queue_form, net_queue_form);
}

}  // namespace

void arms_install() {
    ImportsRows r(ImportsRows::kInstall);
    rows(r);
}

void arms_imports_check(ImportsRows& r) { rows(r); }
