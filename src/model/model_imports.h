// What the model layer asks of higher layers: the effect renderer's drawing of a queued
// effect batch. One table (docs/architecture.md): every entry starts as a working answer
// for a program without the higher layer; start-up puts the real ones in
// (model_install.cpp).
#pragma once

struct ObjEffectBatch;

struct ModelImports {
    // Draws an effect batch queued into object drawing; `before` is the batch of the entry
    // before it when that one is a batch too.
    void (*effect_draw)(const ObjEffectBatch* batch, const ObjEffectBatch* before);
};

ModelImports& model_imports();
const ModelImports& model_imports_defaults();

// Start-up (model_install.cpp): the real functions, and the check of each entry.
class ImportsRows;
void model_install();
void model_imports_check(ImportsRows& rows);
