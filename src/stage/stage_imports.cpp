// The stage layer's imports with their working defaults: no items, no surface marks, enemy
// group 0 without the variant.
#include "stage/stage_imports.h"

namespace {

int no_item(uint32_t) { return -1; }
void no_marks(uint32_t) {}
int group_0(int) { return 0; }
bool no_variant() { return false; }

StageImports make_defaults() {
    StageImports t{};
    t.item_owner_player = no_item;
    t.effect_marks_remove = no_marks;
    t.enemy_group = group_0;
    t.enemy_variant = no_variant;
    return t;
}

}  // namespace

// Made on first use: start-up and the tests may ask before static set-up is done.
const StageImports& stage_imports_defaults() {
    static const StageImports t = make_defaults();
    return t;
}

StageImports& stage_imports() {
    static StageImports t = stage_imports_defaults();
    return t;
}
