// Start-up: the real functions of the model layer's imports (model_imports.h).
#include "base/imports_rows.h"
#include "customize/chip_table.h"
#include "customize/cstm_table.h"
#include "effect/efc_oso.h"
#include "effect/particle_draw.h"
#include "model/model_imports.h"

namespace {

void rows(ImportsRows& r) {
    ModelImports& t = r.table("model", model_imports());
    r.row("effect_draw", t.effect_draw, particle_effect_draw);
    r.row("avatar_part", t.avatar_part, cstm_avatar_part);
    r.row("avatar_item", t.avatar_item, cstm_avatar_item);
    r.row("emblem_definition", t.emblem_definition, cstm_emblem_definition);
    r.row("part_of_item", t.part_of_item, cstm_part_of_item);
    r.row("oso_effect_spawn", t.oso_effect_spawn, efc_oso_link_spawn);
    r.row("oso_effect_detach", t.oso_effect_detach, efc_oso_link_detach);
    r.row("oso_effect_enable", t.oso_effect_enable, efc_oso_link_enable);
    r.row("chip_values", t.chip_values, chip_table_values);
}

}  // namespace

void model_install() {
    ImportsRows r(ImportsRows::kInstall);
    rows(r);
}

void model_imports_check(ImportsRows& r) { rows(r); }
