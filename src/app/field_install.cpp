// Start-up: the field equipment's imports from the cut-scene player, the battle clock and the network's queue.
#include "base/imports_rows.h"
#include "field/field_imports.h"
#include "gamenet/net_session.h"

namespace {

void rows(ImportsRows& r) {
    FieldImports& t = r.table("field", field_imports());
    r.row("battle_clock_ms", t.battle_clock_ms, net_get_sync_time);
    r.row("queue_form", t.queue_form, net_queue_form);
}

}  // namespace

void field_install() {
    ImportsRows r(ImportsRows::kInstall);
    rows(r);
}

void field_imports_check(ImportsRows& r) { rows(r); }
