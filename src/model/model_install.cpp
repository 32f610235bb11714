// Start-up: the real functions of the model layer's imports (model_imports.h).
#include "base/imports_rows.h"
#include "effect/particle_draw.h"
#include "model/model_imports.h"

namespace {

void rows(ImportsRows& r) {
    ModelImports& t = r.table("model", model_imports());
    r.row("effect_draw", t.effect_draw, particle_effect_draw);
}

}  // namespace

void model_install() {
    ImportsRows r(ImportsRows::kInstall);
    rows(r);
}

void model_imports_check(ImportsRows& r) { rows(r); }
