// The stages' imports: the field equipment's item owners (the collision world's ignore mode
// 1) and the effects' surface marks on a mesh that goes away, both of the battle layer above
// the engine. Defaults: no item has an owner, no marks to remove. Start-up puts the real ones
// in (stage_install.cpp). No test replaces them: the stage suites run without items and
// effects.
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
