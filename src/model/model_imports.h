// The model layer's imports: the effect renderer (battle layer, above the engine) draws an
// effect batch queued into object drawing; the customise item table (front end) names the
// avatar part, emblem definition and robot part of an item. Defaults: the batch is not drawn
// (a program without effects), no item names a part or definition. Start-up puts the real
// ones in (model_install.cpp). Tests replace `effect_draw` to see the batches object drawing
// hands over, and the item entries with their own item tables
// (tests/support/scoped_imports.h).
#pragma once
#include <cstdint>

struct ObjEffectBatch;

struct ModelImports {
    // Draws an effect batch queued into object drawing; `before` is the batch of the entry
    // before it when that one is a batch too.
    void (*effect_draw)(const ObjEffectBatch* batch, const ObjEffectBatch* before);
    int32_t (*avatar_part)(uint16_t item);       // -1 for no avatar item
    uint16_t (*avatar_item)(int32_t part);       // 0 for no item
    int32_t (*emblem_definition)(uint16_t item);  // -1 for no emblem item
    bool (*part_of_item)(uint32_t item, uint32_t* part);  // a robot part item and its part id
};

ModelImports& model_imports();
const ModelImports& model_imports_defaults();

// Start-up (model_install.cpp): the real functions, and the check of each entry.
class ImportsRows;
void model_install();
void model_imports_check(ImportsRows& rows);
