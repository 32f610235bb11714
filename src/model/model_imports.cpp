// The model layer's imports with their working defaults: no effects drawn.
#include "model/model_imports.h"

namespace {

void no_effect(const ObjEffectBatch*, const ObjEffectBatch*) {}

ModelImports make_defaults() {
    ModelImports t{};
    t.effect_draw = no_effect;
    return t;
}

}  // namespace

// Made on first use: start-up and the tests may ask before static set-up is done.
const ModelImports& model_imports_defaults() {
    static const ModelImports t = make_defaults();
    return t;
}

ModelImports& model_imports() {
    static ModelImports t = model_imports_defaults();
    return t;
}
