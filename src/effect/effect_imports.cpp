#include "effect/effect_imports.h"

namespace {

bool no_cutscene() { return false; }
bool no_actor(int32_t, Mat4*) { return false; }

EffectImports g_imports = {no_cutscene, no_actor};

}  // namespace

EffectImports& effect_imports() { return g_imports; }
