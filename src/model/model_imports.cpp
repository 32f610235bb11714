// The model layer's imports with their working defaults: no effects drawn or started, no
// item names a part.
#include "model/model_imports.h"

namespace {

void no_effect(const ObjEffectBatch*, const ObjEffectBatch*) {}
int32_t no_part(uint16_t) { return -1; }
uint16_t no_item(int32_t) { return 0; }
bool no_part_item(uint32_t, uint32_t*) { return false; }
void* no_node_effect(uint32_t, int, const float*, int) { return nullptr; }
void node_effect_left(void*) {}
void node_effect_shown(void*, bool) {}
bool no_chip(int, float*, int*) { return false; }

ModelImports make_defaults() {
    ModelImports t{};
    t.effect_draw = no_effect;
    t.avatar_part = no_part;
    t.avatar_item = no_item;
    t.emblem_definition = no_part;
    t.part_of_item = no_part_item;
    t.oso_effect_spawn = no_node_effect;
    t.oso_effect_detach = node_effect_left;
    t.oso_effect_enable = node_effect_shown;
    t.chip_values = no_chip;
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
