// Start-up: the real functions of the stage layer's imports (stage_imports.h).
#include "base/imports_rows.h"
#include "effect/efc_marks.h"
#include "enemy/ene_data.h"
#include "field/field_services_adapters.h"
#include "stage/stage_imports.h"

namespace {

// One list serves both start-up and the check: stage_install passes rows in install mode,
// stage_imports_check passes the caller's own. A row added here therefore takes part in both, and
// the two cannot drift apart.
void rows(ImportsRows& r) {
    StageImports& t = r.table("stage", stage_imports());
    r.row("item_owner_player", t.item_owner_player, field_item_owner);
    r.row("effect_marks_remove", t.effect_marks_remove, efc_marks_remove_body);
    r.row("enemy_group", t.enemy_group, ene_get_stage_mode);
    r.row("enemy_variant", t.enemy_variant, ene_is_variant_rule);
}

}  // namespace

void stage_install() {
    ImportsRows r(ImportsRows::kInstall);
    rows(r);
}

void stage_imports_check(ImportsRows& r) { rows(r); }
