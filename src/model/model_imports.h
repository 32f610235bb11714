// The model layer's imports: the effect renderer (battle layer, above the engine) draws an
// effect batch queued into object drawing, and the effects start, end and show the node
// effects of scene objects; the customise item table (front end) names the avatar part,
// emblem definition and robot part of an item, and the chip table its chips' values. Defaults: the batch is not drawn and no node
// effect starts (a program without effects), no item names a part or definition, no chip. Start-up
// puts the real ones in (model_install.cpp). Tests replace `effect_draw` to see the batches
// object drawing hands over, the node-effect entries to see what starts, and the item
// entries with their own item tables (tests/support/scoped_imports.h).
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
    bool (*part_of_item)(uint32_t item, uint32_t* part);  // an item in use and its value (part id, colour)
    // A node effect from the node's locator record (an opaque pointer, null when none
    // started), its end, and its emitter shown or hidden.
    void* (*oso_effect_spawn)(uint32_t instance, int node, const float record[6], int value);
    void (*oso_effect_detach)(void* effect);
    void (*oso_effect_enable)(void* effect, bool on);
    // Chip table row 0..318: its four effect values and type code (the robot parts'
    // parameter ranges); false when absent.
    bool (*chip_values)(int chip, float values[4], int* type);
};

ModelImports& model_imports();
const ModelImports& model_imports_defaults();

// Start-up (model_install.cpp): the real functions, and the check of each entry.
class ImportsRows;
void model_install();
void model_imports_check(ImportsRows& rows);
