// The stages' imports: the field equipment's item owners (the collision world's ignore mode
// 1), the effects' surface marks on a mesh that goes away, and the enemy data's group of a
// stage and the rule's enemy variant (which enemies the scene data preloads), all of the
// battle layer above the engine. Defaults: no item has an owner, no marks to remove, enemy
// group 0 and no variant. Start-up puts the real ones in (stage_install.cpp). Tests replace
// the enemy entries to choose the preloaded enemy list.
#pragma once
#include <cstdint>

struct StageImports {
    int (*item_owner_player)(uint32_t key);     // -1 when none
    void (*effect_marks_remove)(uint32_t field_body);
    int (*enemy_group)(int stage);  // 0 or 1 (the stage's enemy row)
    bool (*enemy_variant)();        // the current rule's enemy variant bit
};

StageImports& stage_imports();
const StageImports& stage_imports_defaults();

// Start-up (stage_install.cpp): the real functions, and the check of each entry.
class ImportsRows;
void stage_install();
void stage_imports_check(ImportsRows& rows);
