// The model layer's imports: the effect renderer (battle layer, above the engine) draws an
// effect batch queued into object drawing. Default: the batch is not drawn (a program
// without effects). Start-up puts the real one in (model_install.cpp). Tests replace
// `effect_draw` to see the batches object drawing hands over
// (tests/support/scoped_imports.h).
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
