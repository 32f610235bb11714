// What the stages, scenes and collision ask of higher layers: who placed an item (the
// collision world's ignore mode 1) and the effects' surface marks on a mesh that goes
// away. One table (docs/architecture.md): every entry starts as a working answer for a
// program without the higher layer; start-up puts the real ones in (stage_install.cpp).
#pragma once
#include <cstdint>

struct StageImports {
    int (*item_owner_player)(uint32_t key);     // -1 when none
    void (*effect_marks_remove)(uint32_t field_body);
};

StageImports& stage_imports();
const StageImports& stage_imports_defaults();

// Start-up (stage_install.cpp): the real functions, and the check of each entry.
class ImportsRows;
void stage_install();
void stage_imports_check(ImportsRows& rows);
