// The effects' imports: the cut-scene player of the front end above (the battle layer may not
// include it), asked whether a cut-scene plays and where a scene actor stands. Defaults: a
// game without cut-scenes (none plays, no actor). Start-up installs the real ones
// (effect_install). Tests replace both entries (tests/support/scoped_imports.h).
#pragma once
#include <cstdint>

#include "base/mat.h"

struct EffectImports {
    bool (*cutscene_playing)();
    bool (*actor_matrix)(int32_t actor, Mat4* out);  // false: no such actor
};

EffectImports& effect_imports();
// Start-up: the real functions, and the check of each entry.
class ImportsRows;
void effect_install();
void effect_imports_check(ImportsRows& rows);
