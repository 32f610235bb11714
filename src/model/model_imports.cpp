// The model layer's imports with their working defaults: no effects drawn, no item names a
// part.
#include "model/model_imports.h"

namespace {

void no_effect(const ObjEffectBatch*, const ObjEffectBatch*) {}
int32_t no_part(uint16_t) { return -1; }
uint16_t no_item(int32_t) { return 0; }
bool no_part_item(uint32_t, uint32_t*) { return false; }

ModelImports make_defaults() {
    ModelImports t{};
    t.effect_draw = no_effect;
    t.avatar_part = no_part;
    t.avatar_item = no_item;
    t.emblem_definition = no_part;
    t.part_of_item = no_part_item;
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
