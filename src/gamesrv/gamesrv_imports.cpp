// The lobby's and the game setting's imports: a program without the front end.
#include "gamesrv/gamesrv_imports.h"

namespace {
void no_loading_screen() {}
}  // namespace

const GamesrvImports& gamesrv_imports_defaults() {
    static const GamesrvImports t = {no_loading_screen, no_loading_screen, no_loading_screen};
    return t;
}

GamesrvImports& gamesrv_imports() {
    static GamesrvImports t = gamesrv_imports_defaults();
    return t;
}
