// The 2D layer's imports with their working defaults: no touch panel.
#include "ui2d/ui2d_imports.h"

namespace {

bool no_panel(TouchDeviceState&) { return false; }

Ui2dImports make_defaults() {
    Ui2dImports t{};
    t.touch_state = no_panel;
    return t;
}

}  // namespace

// Made on first use: start-up and the tests may ask before static set-up is done.
const Ui2dImports& ui2d_imports_defaults() {
    static const Ui2dImports t = make_defaults();
    return t;
}

Ui2dImports& ui2d_imports() {
    static Ui2dImports t = ui2d_imports_defaults();
    return t;
}
