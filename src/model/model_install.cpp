// Start-up: the real functions of the model layer's imports (model_imports.h).
#include "base/imports_rows.h"
#include "customize/cstm_table.h"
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
}

}  // namespace

void model_install() {
    ImportsRows r(ImportsRows::kInstall);
    rows(r);
}

void model_imports_check(ImportsRows& r) { rows(r); }
