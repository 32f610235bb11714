// Start-up: the screens' imports from the system modes.
#include "base/imports_rows.h"
#include "core/sysmode.h"
#include "screens/screens_imports.h"

namespace {
void rows(ImportsRows& r) {
    ScreensImports& t = r.table("screens", screens_imports());
    r.row("unused_gp_mark_purchase", t.unused_gp_mark_purchase, unused_gp_mark_purchase);
    r.row("unused_gp_start_requested", t.unused_gp_start_requested, unused_gp_start_requested);
}
}  // namespace

void screens_install() {
    ImportsRows r(ImportsRows::kInstall);
    rows(r);
}

void screens_imports_check(ImportsRows& r) { rows(r); }
