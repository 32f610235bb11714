#include "objective/objective_imports.h"

namespace {

bool always_visible() { return true; }
bool no_cutscene() { return false; }

ObjectiveImports g_imports = {always_visible, no_cutscene};

}  // namespace

ObjectiveImports& objective_imports() { return g_imports; }
