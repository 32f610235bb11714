// Start-up: the real functions of the base services' imports (base_imports.h).
#include "base/base_imports.h"
#include "base/imports_rows.h"
#include "base/log.h"
#include "app/app_main.h"
#include "core/inputbanks.h"
#include "core/platstart.h"
#include "field/field_services_adapters.h"
#include "kulib/kulib.h"
#include "netservice/ntau.h"
#include "render/camera/camera.h"
#include "render/capture.h"

namespace {

// Ties the base layer's function table to functions of higher layers, so base code can call them
// through pointers. The one list of rows serves both passes: base_install fills the table from it
// and base_imports_check compares against it, so a row added here is installed and checked alike.
void rows(ImportsRows& r) {
    BaseImports& t = r.table("base", base_imports());
    r.row("event_log_write", t.event_log_write, log_to_event_log);
    r.row("player_input", t.player_input, input_banks_player0);
    r.row("debug_drive_letter", t.debug_drive_letter, platstart_debug_drive_letter);
    r.row("dip_switch2", t.dip_switch2, platstart_dip_switch2);
    r.row("main_board_id", t.main_board_id, system_main_id);
    r.row("capture_running", t.capture_running, capture_is_open);
    r.row("capture_start", t.capture_start, capture_open_with_shot);
    r.row("capture_stop", t.capture_stop, capture_close);
    r.row("system_step", t.system_step, app_system_step);
    r.row("network_clock", t.network_clock, ntau_network_clock);
    r.row("camera", t.camera, render_current_camera);
    r.row("item_ref_find", t.item_ref_find, field_item_ref);
    r.row("machine_ref_find", t.machine_ref_find, field_machine_ref);
}

}  // namespace

void base_install() {
    ImportsRows r(ImportsRows::kInstall);
    rows(r);
    // Comes after the rows, so event_log_write is already set when the log attaches.
    log_attach_platform();
}

// Works on the caller's object, so this table counts towards the start-up totals.
void base_imports_check(ImportsRows& r) { rows(r); }
