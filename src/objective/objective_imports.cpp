#include "objective/objective_imports.h"

namespace {

bool always_visible() { return true; }

ObjectiveImports g_imports = {always_visible};

}  // namespace

ObjectiveImports& objective_imports() { return g_imports; }
