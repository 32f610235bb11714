// Start-up: the real functions of the base services' imports (base_imports.h).
#include "base/base_imports.h"
#include "base/imports_rows.h"
#include "core/app_main.h"
#include "core/inputbanks.h"
#include "core/platstart.h"
#include "field/field_services_adapters.h"
#include "kulib/kulib.h"
#include "netservice/ntau.h"
#include "netservice/region_link.h"
#include "render/camera/camera.h"
#include "render/capture.h"
#include "render/txt.h"

namespace {

// Pairs each entry of the base services' imports table with its real function, in one list that
// serves both installing and checking. base_install() walks the list to fill the table at
// start-up, and base_imports_check() walks it again with the caller's ImportsRows to compare.
// Because both use the same rows, an entry added to the table needs one new row here; without it,
// the entry is neither filled nor checked.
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
    // The console's text functions are not named directly but read out of the renderer's own link
    // table, so each row compares against whatever that table holds at the time of the walk.
    const ConTextLinks& txt = txt_console_links();
    ConTextLinks& con = t.console;
    r.row("console.select_layer", con.select_layer, txt.select_layer);
    r.row("console.get_cursor", con.get_cursor, txt.get_cursor);
    r.row("console.get_origin", con.get_origin, txt.get_origin);
    r.row("console.locate", con.locate, txt.locate);
    r.row("console.locate_cell", con.locate_cell, txt.locate_cell);
    r.row("console.get_color", con.get_color, txt.get_color);
    r.row("console.set_color", con.set_color, txt.set_color);
    r.row("console.get_flags", con.get_flags, txt.get_flags);
    r.row("console.get_char_size", con.get_char_size, txt.get_char_size);
    r.row("console.set_size", con.set_size, txt.set_size);
    r.row("console.get_scale", con.get_scale, txt.get_scale);
    r.row("console.set_scale", con.set_scale, txt.set_scale);
    r.row("console.get_font", con.get_font, txt.get_font);
    r.row("console.reset", con.reset, txt.reset);
    r.row("console.home_cursor", con.home_cursor, txt.home_cursor);
    r.row("console.set_remembered_cursor", con.set_remembered_cursor, txt.set_remembered_cursor);
    r.row("console.prepare_glyphs", con.prepare_glyphs, txt.prepare_glyphs);
    r.row("console.draw_box", con.draw_box, txt.draw_box);
    r.row("console.console_on", con.console_on, txt.console_on);
    // app_init_subsystems() also hands this same function to the task system directly, so a
    // replacement has to be made in both places.
    r.row("system_step", t.system_step, app_system_step);
    r.row("network_clock", t.network_clock, ntau_network_clock);
    r.row("region.own_place_id", t.region.own_place_id, net_get_place_id_word);
    r.row("region.authenticated", t.region.authenticated, ntau_is_authenticated);
    r.row("region.auth_region_name", t.region.auth_region_name, region_auth_name);
    r.row("region.place_in_japan", t.region.place_in_japan, ntau_is_country_jpn);
    r.row("region.lookup", t.region.lookup, region_place_lookup);
    r.row("camera", t.camera, render_current_camera);
    r.row("item_ref_find", t.item_ref_find, field_item_ref);
    r.row("machine_ref_find", t.machine_ref_find, field_machine_ref);
}

}  // namespace

// kInstall makes this walk the one that fills the table. Until it has run, the base services don't
// have these functions.
void base_install() {
    ImportsRows r(ImportsRows::kInstall);
    rows(r);
}

// The mode comes from the caller's object, which also gathers the results over several tables.
void base_imports_check(ImportsRows& r) { rows(r); }
