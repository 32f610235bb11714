// The stage layer's imports with their working defaults: no items, no surface marks.
#include "stage/stage_imports.h"

namespace {

int no_item(uint32_t) { return -1; }
void no_marks(uint32_t) {}

StageImports make_defaults() {
    StageImports t{};
    t.item_owner_player = no_item;
    t.effect_marks_remove = no_marks;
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
