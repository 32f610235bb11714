// The screens' imports: answers for a program without the unused-game-point prompt.
#include "screens/screens_imports.h"

namespace {
bool no_prompt() { return false; }
}  // namespace

const ScreensImports& screens_imports_defaults() {
    static const ScreensImports t = {no_prompt, no_prompt};
    return t;
}

ScreensImports& screens_imports() {
    static ScreensImports t = screens_imports_defaults();
    return t;
}
