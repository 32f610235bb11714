// The 2D layer's imports with their working defaults: the touch-panel device task's state.
#include "ui2d/ui2d_imports.h"

#include "ui2d/touch_panel.h"

namespace {

Ui2dImports make_defaults() {
    Ui2dImports t{};
    t.touch_state = tpdev_device_state;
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
