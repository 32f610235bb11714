// The lobby's and the game setting's imports: a program without the front end.
#include "battle/battle_imports.h"

namespace {
void no_loading_screen() {}
}  // namespace

const BattleImports& battle_imports_defaults() {
    static const BattleImports t = {no_loading_screen, no_loading_screen, no_loading_screen};
    return t;
}

BattleImports& battle_imports() {
    static BattleImports t = battle_imports_defaults();
    return t;
}
