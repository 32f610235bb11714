// What the effects ask of the cut-scene player above them: whether a cut-scene plays and
// where a scene actor stands. Every entry starts as the answer of a game without cut-scenes
// (none plays, no actor); start-up installs the real ones (effect_install).
#pragma once
#include <cstdint>

#include "base/mat.h"

struct EffectImports {
    bool (*cutscene_playing)();
    bool (*actor_matrix)(int32_t actor, Mat4* out);  // false: no such actor
};

EffectImports& effect_imports();
// Start-up: the real implementations of the layers above.
// Start-up: the real functions, and the check of each entry.
class ImportsRows;
void effect_install();
void effect_imports_check(ImportsRows& rows);
